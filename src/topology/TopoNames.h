#pragma once

// Two-line names (object CR LF own name) derived from the drawing: the hints
// of neighbouring elements, nearby texts, connection points with cell
// numbers and the topology.

#include "topology/Topology.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The section number of a bus text: "1".."9", or a roman "I".."VI"; empty otherwise.
QString SectionOf(const QString &Text);
// "ВЛ ", "КЛ " or "КВЛ " with the line's voltage text and "кВ".
QString LineTypeName(const TMyComponent *Line);
// " яч." with the text of a connection point, line breaks made commas.
QString CellOf(const TMyComponent *Point);
// Of A and B, the one E's bounds meet first when widened 4 pixels at a time.
TMyComponent *NearerElement(const TMyComponent *E, TMyComponent *A, TMyComponent *B);
// Own up to its switching-device token + "-" + Voltage + Cell; false
// without a token or for a transformer's own part.
bool AddFeederNo(QString &Own, const QString &Voltage, const QString &Cell);
// The object and own parts of a hint; without a line break the object is
// "ЩИТ" (two blanks as own part for an empty hint).
void SplitHint(const QString &Hint, QString &Object, QString &Own);

class TNameGenerator
{
public:
    explicit TNameGenerator(TSchemeTopology &Topology) : FTopo(Topology) {}

    // Called for an element whose hint changed: true when it was newly
    // selected, so it goes into the result list. Unset: every one goes in.
    std::function<bool(TMyComponent *)> OnSelect;
    // The caption elements searched for names, in control order.
    std::vector<TMyControl *> Texts;

    // Second bus sections labelled "II" take their names from the first
    // section next to them; true when no warning was written to the log.
    bool CurrentAsBusHints(int Distance, const QString &LogFileName);
    bool FigureAsBusHints(int Distance, const QString &LogFileName);
    bool GenTextInBusHints(int Distance, const QString &LogFileName);

    void GenTransBusHints(std::vector<TMyComponent *> &ListOfSelect);
    // MinFont: the smallest font size of a text that names an object.
    void GenBusHints(int MinFont, std::vector<TMyComponent *> &ListOfSelect);
    void GenHintsWithFiderNo(std::vector<TMyComponent *> &ListOfSelect);
    // Lines between buses named from the buses' objects and cells.
    void GenBusToBusLineHints(std::vector<TMyComponent *> &ListOfSelect);
    // Voltage and auxiliary transformers ("ТН-", "ТСН-", "НОМ-") take the
    // object of the nearer bus of their line.
    void GenTransHints(std::vector<TMyComponent *> &ListOfSelect);
    // The elements given named from the buses of their line; Variant 1
    // gives "ВН-10 ТП-987", 2 "ВН 987".
    void GenCompHints2(const std::vector<TMyComponent *> &MyComponents, int Variant);
    // The elements given named from their line (measured values from the
    // element they are joined to).
    void GenCompHints1(const std::vector<TMyComponent *> &MyComponents);

    // The warnings of the last section-pair run.
    const QStringList &Log() const { return FLog; }

private:
    enum TPairKind { pkCurrent, pkFigure, pkTextInside };
    bool pairSections(TPairKind Kind, int Distance, const QString &LogFileName);
    void changed(TMyComponent *E, std::vector<TMyComponent *> &List);
    // Sets the hint object CR LF own; true when it differs from what it was.
    static bool setHint(TMyComponent *E, const QString &Object, const QString &Own);
    // A line joined to Line that does not cross it.
    TMyComponent *findOtherLine(const TMyComponent *Line) const;
    // The second bus of a line with one, from the lines above it.
    void busAbove(TMyComponent *Line, TMyComponent *Bus1, TMyComponent *&Bus2, TMyComponent *&Point2) const;

    TSchemeTopology &FTopo;
    QStringList FLog;
};
