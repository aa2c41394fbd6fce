#pragma once

// "Изменить наименования элементов на СП": an element whose own name is a
// disconnector or breaker abbreviation and that lies on a line between two
// sections of one object is offered the sectional link's name.

#include <QString>

class TMyComponent;
class TMyScrollBox;

// The old abbreviation A of an own line S and the sectional one N ("ШР",
// "ЛР", "ТР" -> "СР", "МВ" -> "СМВ", "ВМ" -> "СВМ"); false for another.
bool SectionLinkAbbreviation(const QString &S, QString &A, QString &N);

struct TSectionLinkName {
    QString OldFirst, OldOwn; // the element's hint lines now
    QString First, Own;       // the offered ones
    QString Question() const;
};

// The name offered to E on the canvas's topology; false when E is passed.
bool SectionLinkProposal(TMyScrollBox *Canvas, TMyComponent *E, TSectionLinkName &Name);
