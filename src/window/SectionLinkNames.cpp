/*
 * Works out a new name for an element that lies between two buses of one object, without changing
 * the element. SectionLinkProposal combines the abbreviation rule with the canvas topology and
 * fills in both names, and Question turns them into the text shown to the user.
 */
#include "window/SectionLinkNames.h"

#include "editor/MyScrollBox.h"
#include "elements/model/MyComp.h"
#include "topology/Topology.h"

bool SectionLinkAbbreviation(const QString &S, QString &A, QString &N)
{
    const std::pair<const char *, const char *> rules[] = {
        {"ШР", "СР"}, {"ЛР", "СР"}, {"ТР", "СР"}, {"МВ", "СМВ"}, {"ВМ", "СВМ"}};
    for (const auto &[old, link] : rules) {
        const QString a = QString::fromUtf8(old);
        // The abbreviation must be the whole text or be followed by a space or dash: "ШР-110"
        // matches, "ШРС" does not. On false, A and N are left untouched.
        if (S == a || S.startsWith(a + QLatin1Char(' ')) || S.startsWith(a + QLatin1Char('-'))) {
            A = a;
            N = QString::fromUtf8(link);
            return true;
        }
    }
    return false;
}

QString TSectionLinkName::Question() const
{
    return QStringLiteral("Элемент ") + OldFirst + QLatin1Char('~') + OldOwn +
           QStringLiteral(" лежит на СП!") + QStringLiteral("\r\n") +
           QStringLiteral("Изменить наименование на ") + First + QLatin1Char('~') + Own +
           QStringLiteral(" ?");
}

bool SectionLinkProposal(TMyScrollBox *Canvas, TMyComponent *E, TSectionLinkName &Name)
{
    const QString S = E->GetSecondHint();
    QString A, N;
    if (!SectionLinkAbbreviation(S, A, N))
        return false;
    const TSchemeTopology *topo = Canvas->Topology();
    TMyComponent *line = nullptr;
    int section = 0;
    if (!topo->FindLine(E, line, section, flfAll) || !line)
        return false;
    TMyComponent *bus1 = nullptr, *bus2 = nullptr, *p1 = nullptr, *p2 = nullptr;
    topo->GetRelBus(line, bus1, bus2, p1, p2);
    // Both ends must have a bus, and the first hint lines of the two must be equal; otherwise Name
    // is not written.
    if (!bus1 || !bus2 || bus1->GetFirstHint() != bus2->GetFirstHint())
        return false;
    const QString voltage = E->GetVoltageStr();
    // With voltage "110", "МВ Т1" becomes "СМВ-110 Т1", while "МВ-110 Т1" already contains it and
    // becomes "СМВ-110 Т1" as well.
    if (!S.contains(voltage))
        N += QLatin1Char('-') + voltage;
    Name.OldFirst = E->GetFirstHint();
    Name.OldOwn = S;
    Name.First = bus1->GetFirstHint();
    Name.Own = S;
    // A stands at the start of S, so only that occurrence is replaced and a later repeat is kept.
    Name.Own.replace(S.indexOf(A), A.size(), N);
    return true;
}
