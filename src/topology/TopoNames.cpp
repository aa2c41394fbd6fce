// Name generation for buses, lines and switching elements.

#include "topology/TopoNames.h"

#include "elements/kinds/Current.h"
#include "elements/kinds/vexText.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace
{
const QString CRLF = QStringLiteral("\r\n");
const QString kShield = QStringLiteral("ЩИТ");
// The brackets make a search match a whole label: "[1С]" is found, while a bare "С" in brackets is
// not, though the letter occurs in many labels.
const QString kLabels = QStringLiteral("[1С][2С][3С][4С][5С][6С][1СШ][2СШ][3СШ][4СШ][5СШ][6СШ][IСШ][IIСШ][IIIСШ]"
                                       "[IVСШ][VСШ][VIСШ][1Т][2Т][3Т][4Т]");

// The rectangle of the picture inside the control, moved into the coordinates of the drawing; it
// can be smaller than BoundsRect.
TRect pictRect(const TMyComponent *E)
{
    const int l = E->Left() + E->PctLeft(), t = E->Top() + E->PctTop();
    return TRect(l, t, l + E->PctWidth(), t + E->PctHeight());
}

TRect inflated(const TRect &R, int dx, int dy)
{
    return TRect(R.Left - dx, R.Top - dy, R.Right + dx, R.Bottom + dy);
}

// Edges count as part of a rectangle, so 0 to 10 and 10 to 20 meet.
bool meets(const TRect &A, const TRect &B)
{
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

// "ПС", "ТП" or "РП" missing: a bare name is a transformer substation.
QString objectName(const QString &Text, int Kind)
{
    // The word is looked for in upper case, but the text is returned as it was written. Kind is
    // the element's tag, and 172 picks the longer prefix: "987" becomes "КТП-987" there and
    // "ТП-987" otherwise.
    const QString up = Text.toUpper();
    if (up.contains(QStringLiteral("ПС")) || up.contains(QStringLiteral("ТП")) || up.contains(QStringLiteral("РП")))
        return Text;
    return (Kind == 172 ? QStringLiteral("КТП-") : QStringLiteral("ТП-")) + Text;
}

QString cleanText(const QString &Text)
{
    QString s = Text.trimmed();
    s.remove(u'\r');
    s.remove(u'\n');
    return s;
}

bool isPositiveInt(const QString &S)
{
    bool ok = false;
    const int v = S.toInt(&ok);
    return ok && v > 0;
}

// An empty file name means that no log is wanted. A failed write ends in a message, not in an
// exception, because the hints have been set by then and the caller still needs its result.
void writeAnsiLog(const QString &FileName, const QStringList &Lines)
{
    QString why;
    if (!FileName.isEmpty() && !writeAnsiLines(FileName, Lines, &why))
        MessageDlgAtMouse(QStringLiteral("Не удалось записать файл ") + FileName + CRLF + why, mtError, mbOK,
                          0);
}
} // namespace

QString SectionOf(const QString &Text)
{
    if (Text.isEmpty())
        return {};
    const QChar c = Text.at(0);
    // A leading digit is the section by itself, whatever follows: "2С 10" gives "2". Zero is not a
    // section.
    if (c >= u'1' && c <= u'9')
        return QString(c);
    if (c == u'I') {
        // The roman numbers share their first letters, so the order of the tests matters. "IVСШ"
        // contains "IV" but does not start with "II" and gives "IV"; "IIIСШ" starts with "II" too,
        // so "III" is asked for before "II" is returned.
        if (!Text.contains(QStringLiteral("II")) && !Text.contains(QStringLiteral("IV")))
            return QStringLiteral("I");
        if (!Text.startsWith(QStringLiteral("II")))
            return QStringLiteral("IV");
        if (Text.contains(QStringLiteral("III")))
            return QStringLiteral("III");
        return QStringLiteral("II");
    }
    if (c == u'V')
        return Text.contains(QStringLiteral("VI")) ? QStringLiteral("VI") : QStringLiteral("V");
    return {};
}

QString LineTypeName(const TMyComponent *Line)
{
    const QString v = Line->GetVoltageStr();
    // Stays solid for an element that is neither of the two line classes, which makes it "ВЛ"
    // below.
    TLineStyle style = lsSolid;
    if (auto l = dynamic_cast<const TLine *>(Line))
        style = l->StyleLineExt();
    else if (auto p = dynamic_cast<const TMyPoliLine *>(Line))
        style = p->StyleLineExt();
    QString kind;
    // The style decides just for 6, 10 and 0,4; other voltages are "ВЛ" whatever the style. A
    // dashed line of 10 gives "КЛ 10кВ", a dashed one of 35 gives "ВЛ 35кВ".
    if ((v != QLatin1String("6") && v != QLatin1String("10") && v != QLatin1String("0,4")) || style == lsSolid)
        kind = QStringLiteral("ВЛ ");
    else if (style == lsDash || style == lsDot)
        kind = QStringLiteral("КЛ ");
    else
        kind = QStringLiteral("КВЛ ");
    return kind + v + QStringLiteral("кВ");
}

QString CellOf(const TMyComponent *Point)
{
    // The leading blank lets callers append the result directly to a name. Line breaks in the
    // point's text become commas, since a hint uses the break to part the object from the own
    // name. Point must not be null.
    return QStringLiteral(" яч.") + ReplaceLineBreaks(Point->Text(), u',');
}

TMyComponent *NearerElement(const TMyComponent *E, TMyComponent *A, TMyComponent *B)
{
    // With one candidate missing the other is returned, so the result is null just when there is
    // nothing to choose. Without E there is no distance to measure and A stands.
    if (!B || !E)
        return A;
    if (!A)
        return B;
    const TRect base = E->BoundsRect();
    const TRect ra = A->BoundsRect(), rb = B->BoundsRect();
    // Beyond any drawing: the first one then.
    for (int d = 0; d < 1 << 16; d += 4) {
        // The rectangle of E grows by 4 on all sides until it touches one of the two. A is tested
        // first and wins within one step: gaps of 9 and 11 are both first reached at d = 12, so A
        // is returned.
        const TRect r = inflated(base, d, d);
        if (meets(r, ra))
            return A;
        if (meets(r, rb))
            return B;
    }
    return A;
}

// Own is changed just when the result is true. Names of transformers are turned away first, then
// the first token in list order, not in text order, is taken. All after it is replaced: "ВМ Л-5"
// with voltage 10 and cell " яч.7" becomes "ВМ-10 яч.7". The match is case-sensitive, and the
// caller passes upper case.
bool AddFeederNo(QString &Own, const QString &Voltage, const QString &Cell)
{
    for (const char *t : {" Т1", " Т2", " Т3", " Т4", " Т-", " ТН", " ТСН"})
        if (Own.contains(QString::fromUtf8(t)))
            return false;
    for (const char *t : {"ВМ", "МВ", "ВВ", "ВЭ", "ЭВ", "ШР", "РШ", "ЛР", "РЛ", "ЗН", "ЗР", "ТВ", "ВТ", "ТТ"}) {
        const QString token = QString::fromUtf8(t);
        const qsizetype at = Own.indexOf(token);
        if (at >= 0) {
            Own = Own.left(at + token.size()) + QLatin1Char('-') + Voltage + Cell;
            return true;
        }
    }
    return false;
}

void SplitHint(const QString &Hint, QString &Object, QString &Own)
{
    // "ЩИТ" as the object and a blank own part are what the generators below treat as a missing
    // name.
    SplitTwoLines(Hint, Object, Own, kShield, QStringLiteral("  "));
}

// Without an OnSelect handler the element goes into the list. A handler that answers false keeps
// it out of the list, but the hint has been set before this call and stays.
void TNameGenerator::changed(TMyComponent *E, std::vector<TMyComponent *> &List)
{
    if (!OnSelect || OnSelect(E))
        List.push_back(E);
}

// ---------------------------------------------------------------- section pairs

bool TNameGenerator::CurrentAsBusHints(int Distance, const QString &LogFileName)
{
    return pairSections(pkCurrent, Distance, LogFileName);
}

bool TNameGenerator::FigureAsBusHints(int Distance, const QString &LogFileName)
{
    return pairSections(pkFigure, Distance, LogFileName);
}

bool TNameGenerator::GenTextInBusHints(int Distance, const QString &LogFileName)
{
    return pairSections(pkTextInside, Distance, LogFileName);
}

bool TNameGenerator::pairSections(TPairKind Kind, int Distance, const QString &LogFileName)
{
    // Cleared before the test for an empty topology, so messages of an earlier run do not remain.
    // That early exit writes no log file; at the end the result is true just when nothing was
    // logged.
    FLog.clear();
    if (FTopo.Empty())
        return false;
    // One bus that may take part in a pair: the label that tells its section and the rectangle of
    // its first section, by which nearness is judged.
    struct TCand {
        TMyComponent *E;
        QString Label;
        TRect R;
    };
    std::vector<TCand> cands;
    for (const TTopoItem &it : FTopo.Items()) {
        TMyComponent *E = it.Resource;
        if (!E || it.Sections.empty())
            continue;
        QString label;
        if (Kind == pkCurrent) {
            if (!IsCurrentBus(E))
                continue;
            // IsCurrentBus has just established the class by name, which is what this static cast
            // rests on.
            label = static_cast<const TCurrent *>(E)->VFormat();
        } else if (Kind == pkFigure) {
            if (!IsFigureBus(E))
                continue;
            label = E->Text();
        } else {
            if (!IsBusKind(E) || E->Text().isEmpty() || E->AlignText() != atInside)
                continue;
            label = E->Text();
        }
        cands.push_back({E, label, it.Sections.front().TopoArea.Rect});
    }
    const QString II = QStringLiteral("II");
    // First pass: marks of an earlier pairing are taken back, so a bus that has lost its partner
    // does not keep them. Label 5 with hint "5.1" returns to "5". For texts inside a bus, label 12
    // gets "ТП-12" with "С", unless it already reads "1С". It must run before the pairing, which
    // sets the marks anew.
    for (const TCand &c : cands) {
        if (c.Label == II)
            continue;
        if (Kind != pkTextInside) {
            if (c.E->MyHint() == c.Label + QStringLiteral(".1"))
                c.E->SetMyHint(c.Label);
        } else if (isPositiveInt(c.Label)) {
            const QString tp = QStringLiteral("ТП-") + c.Label + CRLF;
            if (c.E->MyHint() != tp + QStringLiteral("1С"))
                c.E->SetMyHint(tp + QStringLiteral("С"));
        }
    }
    // Two buses are near when they line up at one edge within 3 and follow each other along the
    // other axis. The gap may be up to Distance, and an overlap of up to 4 is allowed: rows 0 to
    // 10 and 30 to 40 are near for a Distance of 20.
    auto near = [Distance](const TRect &R1, const TRect &R2) {
        auto gap = [Distance](int a1, int b1, int a2, int b2) { // R1 before/after R2 along one axis
            return (a2 + 4 >= b1 && a2 - b1 <= Distance) || (a1 >= b2 - 4 && a1 - b2 <= Distance);
        };
        const bool sideAligned = std::abs(R1.Left - R2.Left) <= 3 || std::abs(R1.Right - R2.Right) <= 3;
        const bool topAligned = std::abs(R1.Top - R2.Top) <= 3 || std::abs(R1.Bottom - R2.Bottom) <= 3;
        return (sideAligned && gap(R1.Top, R1.Bottom, R2.Top, R2.Bottom)) ||
               (topAligned && gap(R1.Left, R1.Right, R2.Left, R2.Right));
    };
    for (const TCand &second : cands) {
        if (second.Label != II)
            continue;
        int counted = 0;
        const TCand *chosen = nullptr;
        // A near bus for which FindCommonResource finds something ends the search at once. Without
        // such a bus all are tried and the last near one remains chosen, so the order of the items
        // decides.
        for (const TCand &first : cands) {
            if (first.Label == II || !near(first.R, second.R))
                continue;
            ++counted;
            chosen = &first;
            if (FTopo.FindCommonResource(first.E, second.E, -1))
                break;
        }
        // Several near candidates are logged as doubtful, yet the pair is still named below. No
        // candidate is logged too, and then nothing is set.
        const QString n = QString::number(second.E->URI());
        if (!counted)
            FLog << QStringLiteral("Не найдена I-я секция вблизи II-ой секции шин ( URI:") + n +
                        QStringLiteral(" ). Уникальное наименование II-ой секции не установлено.");
        else if (counted > 1)
            FLog << QStringLiteral("Найдено несколько I-х секций вблизи II-ой секции шин ( URI:") + n +
                        QStringLiteral(" ). Возможна неверная установка наименования секции.");
        if (!chosen)
            continue;
        // Label 5 gives "5.1" and "5.2", or for texts inside a bus "ТП-5" with "1С" and "2С". A
        // text that is no positive number leaves both hints alone.
        const QString L = chosen->Label;
        if (Kind != pkTextInside) {
            chosen->E->SetMyHint(L + QStringLiteral(".1"));
            second.E->SetMyHint(L + QStringLiteral(".2"));
        } else if (isPositiveInt(L)) {
            chosen->E->SetMyHint(QStringLiteral("ТП-") + L + CRLF + QStringLiteral("1С"));
            second.E->SetMyHint(QStringLiteral("ТП-") + L + CRLF + QStringLiteral("2С"));
        }
    }
    writeAnsiLog(LogFileName, FLog);
    return FLog.isEmpty();
}

// ---------------------------------------------------------------- transformers

void TNameGenerator::GenTransBusHints(std::vector<TMyComponent *> &ListOfSelect)
{
    // Numbered transformers are all it needs: no topology is built for it.
    const ITopoHost &host = FTopo.Host();
    for (int i = 0; i < host.ResourceCount(); ++i) {
        TMyComponent *E = host.GetResource(i);
        if (!E || !IsTransformerKind(E) || E->Text().isEmpty())
            continue;
        // One of the first two windings must be at 400; the third is not asked.
        if (E->Voltage() != 400 && E->Voltage2() != 400)
            continue;
        QString first, rest;
        SplitTwoLines(E->Text(), first, rest, QString(), QString());
        // "987" without a break gives "ТП-987" and a second line of "Т " with nothing after it.
        // The former hint is replaced without comparing, so an unchanged element is reported as
        // well.
        if (!E->Text().contains(CRLF)) { // the whole text is the first line
            first = E->Text();
            rest.clear();
        }
        E->SetMyHint(QStringLiteral("ТП-") + first + CRLF + QStringLiteral("Т ") + rest);
        changed(E, ListOfSelect);
    }
}

// ---------------------------------------------------------------- buses

void TNameGenerator::GenBusHints(int MinFont, std::vector<TMyComponent *> &ListOfSelect)
{
    if (FTopo.Empty())
        return; // the line positions come from the topology
    // N is both the smallest font size for an object name and the growth step for a bus without a
    // known direction. At least 1 is needed: a step of 0 would leave the search rectangle as it is
    // and the loops below would not end.
    const int N = std::max(1, MinFont);
    // Section numbers with no word beside them. As an own name they count as missing, so the bus
    // is still worked on; further down they are completed with "С" or "СШ".
    static const QStringList bare = {QStringLiteral("I"),  QStringLiteral("1"), QStringLiteral("II"),
                                     QStringLiteral("2"),  QStringLiteral("III"), QStringLiteral("3"),
                                     QStringLiteral("IV"), QStringLiteral("4"), QStringLiteral("V"),
                                     QStringLiteral("5"),  QStringLiteral("VI"), QStringLiteral("6")};
    static const QStringList roman = {QStringLiteral("I"),  QStringLiteral("II"), QStringLiteral("III"),
                                      QStringLiteral("IV"), QStringLiteral("V"),  QStringLiteral("VI")};
    // Visible captions with their rectangles, read once.
    struct TTextAt {
        QString Text;
        TRect R;
        int Size;
    };
    std::vector<TTextAt> texts;
    texts.reserve(Texts.size());
    for (TMyControl *t : Texts) {
        auto *vt = dynamic_cast<TvexTextAll *>(t);
        if (vt && vt->Visible())
            texts.push_back({cleanText(vt->Caption()), vt->BoundsRect(), vt->Font()->Size()});
    }
    // Texts by cells of the drawing, so that a search looks only near the bus.
    constexpr int kCell = 128;
    // From a cell to the indexes of the texts touching it. A text over several cells stands in
    // each of them, so a search that visits just the cells of its rectangle still finds it.
    std::unordered_map<std::int64_t, std::vector<int>> cells;
    // The column takes the upper 32 bits and the row the lower ones. The unsigned cast keeps a
    // negative row from spilling its sign into the column.
    auto key = [](int cx, int cy) { return (std::int64_t(cx) << 32) ^ std::uint32_t(cy); };
    // Rounds down for negative coordinates too: -1 and -128 give -1, -129 gives -2. Plain division
    // would put -1 into cell 0 together with 1.
    auto cellOf = [](int v) { return v >= 0 ? v / kCell : (v + 1) / kCell - 1; };
    for (int i = 0; i < int(texts.size()); ++i) {
        const TRect &r = texts[std::size_t(i)].R;
        for (int cx = cellOf(r.Left); cx <= cellOf(r.Right); ++cx)
            for (int cy = cellOf(r.Top); cy <= cellOf(r.Bottom); ++cy)
                cells[key(cx, cy)].push_back(i);
    }
    // The texts meeting R, in control order.
    std::vector<int> near;
    auto meeting = [&](const TRect &R) -> const std::vector<int> & {
        // The result is this one shared buffer, and the next search overwrites it. Callers must be
        // done with it before they search again.
        near.clear();
        for (int cx = cellOf(R.Left); cx <= cellOf(R.Right); ++cx)
            for (int cy = cellOf(R.Top); cy <= cellOf(R.Bottom); ++cy)
                if (auto it = cells.find(key(cx, cy)); it != cells.end())
                    for (int i : it->second)
                        if (meets(R, texts[std::size_t(i)].R))
                            near.push_back(i);
        // A text over several cells has been gathered several times. Sorting brings the copies
        // together for unique and restores control order, so the earliest control wins when
        // several match.
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        return near;
    };
    const QString S = QStringLiteral("С"), SH = QStringLiteral("СШ");
    for (const TTopoItem &it : FTopo.Items()) {
        TMyComponent *E = it.Resource;
        if (!E || it.Sections.empty() || !(IsBusLine(E) || IsFigureBus(E)))
            continue;
        const TRect R = pictRect(E);
        QString obj, own;
        SplitHint(E->MyHint(), obj, own);
        // An object of "ЩИТ" or of "Линии " does not name a place and counts as missing. A bus
        // with both a usable object and a usable own name is left as it is.
        bool hasObj = obj.toUpper() != kShield && !obj.contains(QStringLiteral("Линии "));
        const QString ownT = own.trimmed();
        const bool hasOwn = !ownT.isEmpty() && !bare.contains(ownT) && ownT.toUpper() != S && ownT.toUpper() != SH;
        if (hasObj && hasOwn)
            continue;
        const QString text = E->Text();
        if (!text.isEmpty()) {
            // A single-line text inside the bus with no outer blanks is taken as the object and
            // replaces the one in the hint. Another text can serve just as the own name, and then
            // only if that is missing.
            if (E->AlignText() == atInside && !text.contains(u'\r') && !text.contains(u'\n') &&
                text == text.trimmed()) {
                obj = objectName(text, E->MyTag_());
                hasObj = true;
            } else if (!hasOwn)
                own = cleanText(text);
        } else if (ownT.isEmpty())
            own = S;
        own = own.trimmed();
        // "II" becomes "IIСШ" and "2" becomes "2С": roman numbers take the long word, digits the
        // short one.
        if (roman.contains(own))
            own += SH;
        else if (own.size() == 1 && own.at(0) >= u'1' && own.at(0) <= u'6')
            own += S;
        const TLinePosition pos = it.Sections.front().TopoArea.LinePosition;
        // Turns steps along and across the bus into dx and dy. A horizontal bus takes them as
        // given, a vertical one swaps them, so (4, 2) grows faster along the bus in either case.
        auto steps = [&](int horzAlong, int horzAcross) {
            if (pos == lpHorz)
                return std::pair<int, int>(horzAlong, horzAcross);
            if (pos == lpVert)
                return std::pair<int, int>(horzAcross, horzAlong);
            return std::pair<int, int>(N, N);
        };
        // The mean growth on the right and bottom, used as the limit of a search. With steps of 4
        // and 2 it rises by 3 a round, so a limit of 34 allows 11 rounds, to 44 along and 22
        // across.
        auto grown = [&R](const TRect &r) { return (r.Right + r.Bottom - R.Right - R.Bottom) / 2; };
        // The own name says no more than "section", so a caption close by must tell which. The
        // search begins with the bus itself and widens, so a nearer caption is met first.
        if (own.toUpper() == S || own.toUpper() == SH) {
            const auto [dx, dy] = steps(4, 2);
            bool found = false;
            for (TRect r = R; !found && grown(r) <= 34; r = inflated(r, dx, dy))
                for (int i : meeting(r)) {
                    const TTextAt &t = texts[std::size_t(i)];
                    if (t.Text.toUpper() == QStringLiteral("З"))
                        continue;
                    const QString up = t.Text.toUpper();
                    if (up.isEmpty() || !kLabels.contains(u'[' + up + u']'))
                        continue;
                    // A transformer label is turned into the section of the same number, "1Т" into
                    // "1С". Other labels are taken as they are written on the drawing.
                    own = up.size() == 2 && up.at(1) == u'Т' ? QString(up.at(0)) + S : t.Text;
                    found = true;
                    break;
                }
        }
        QString v = E->GetVoltageStr();
        if (v.isEmpty())
            v = QStringLiteral("6");
        if (!own.contains(v))
            own += u' ' + v;
        if (!hasObj) {
            // The object name is sought much farther out than the label, up to a growth of 200,
            // and the steps are swapped so that the rectangle grows faster across the bus than
            // along it.
            const auto [dx, dy] = steps(2, 4);
            for (TRect r = R; !hasObj && grown(r) <= 200; r = inflated(r, dx, dy))
                for (int i : meeting(r)) {
                    const TTextAt &t = texts[std::size_t(i)];
                    // Small print is passed over by font size, and section labels are passed over
                    // next, as they name a part of the object and not the object.
                    if (t.Size < N || t.Text.isEmpty())
                        continue;
                    const QString up = t.Text.toUpper();
                    if (up == QStringLiteral("З") || kLabels.contains(u'[' + up + u']'))
                        continue;
                    obj = objectName(t.Text, E->MyTag_());
                    hasObj = true;
                    break;
                }
        }
        // With no object found the hint stays as it was, even if a better own name has been worked
        // out.
        if (!hasObj)
            continue;
        E->SetMyHint(CollapseSpaces(obj) + CRLF + own);
        changed(E, ListOfSelect);
    }
}

// ---------------------------------------------------------------- feeders

void TNameGenerator::GenHintsWithFiderNo(std::vector<TMyComponent *> &ListOfSelect)
{
    if (FTopo.Empty())
        return;
    // For a line of 35, 10 or 6 the cell is taken from a joined element, written into the line's
    // hint and then passed on to the elements joined to that line.
    for (const TTopoItem &it : FTopo.Items()) {
        TMyComponent *L = it.Resource;
        if (!L || !IsLineKind(L))
            continue;
        const QString V = L->GetVoltageStr();
        if (V != QLatin1String("35") && V != QLatin1String("10") && V != QLatin1String("6"))
            continue;
        QString obj, own;
        SplitTwoLines(L->MyHint().toUpper(), obj, own, QString(), QString());
        bool transformer = false;
        // A line whose own name speaks of a transformer keeps it: it is not named by its cell.
        for (const char *t : {"Т1", "Т2", "Т3", "Т4", "Т-", "ТН", "ТСН"})
            transformer = transformer || own.contains(QString::fromUtf8(t));
        if (transformer)
            continue;
        QString cell;
        // The first joined element with tag 30 and a text gives the cell, and the search ends
        // there, across all sections of the line. Without one the line and its neighbours are left
        // alone.
        for (const TTopoSection &s : it.Sections) {
            for (TMyComponent *J : s.JoinResources)
                if (J && J->MyTag_() == 30 && !J->Text().isEmpty()) {
                    cell = CellOf(J);
                    break;
                }
            if (!cell.isEmpty())
                break;
        }
        if (cell.isEmpty())
            continue;
        // The whole own part is replaced: voltage 10 and text "7" give "Л-10 яч.7". The object
        // part comes back in upper case, as the hint was raised before it was split.
        L->SetMyHint(obj + CRLF + QStringLiteral("Л-") + V + cell);
        changed(L, ListOfSelect);
        for (const TTopoSection &s : it.Sections)
            for (TMyComponent *J : s.JoinResources) {
                if (!J || IsLineKind(J) || IsBusKind(J))
                    continue;
                QString jo, jw;
                SplitTwoLines(J->MyHint().toUpper(), jo, jw, QString(), QString());
                // AddFeederNo rewrites jw, so it must run before the comparison. An element whose
                // hint comes out the same is neither set nor reported.
                if (AddFeederNo(jw, V, cell) && J->MyHint() != jo + CRLF + jw) {
                    J->SetMyHint(jo + CRLF + jw);
                    changed(J, ListOfSelect);
                }
            }
    }
}

// ---------------------------------------------------------------- lines and elements

namespace
{
// Words that mark a switch between bus sections. They are looked for anywhere in the own name, so
// a longer word containing one of them matches too.
const char *const kSectionSwitches[] = {"СМВ", "СВМ", "СВВ", "СВ", "ШОВ", "ОВ", "СР", "ШРОС"};

bool hasSectionSwitch(const QString &Own)
{
    for (const char *t : kSectionSwitches)
        if (Own.contains(QString::fromUtf8(t)))
            return true;
    return false;
}

// A bus's object part; a bus "на балансе" of another names its object in its own part.
void splitBusHint(const QString &Hint, QString &Object, QString &Own)
{
    SplitHint(Hint, Object, Own);
    if (Object.contains(QStringLiteral("на бал")))
        Object = Own;
}

// The text from the first "ТП", else "РП", else "ПС", to the end; empty without one.
QString fromObjectWord(const QString &S)
{
    for (const char *w : {"ТП", "РП", "ПС"}) {
        const qsizetype at = S.indexOf(QString::fromUtf8(w));
        if (at >= 0)
            return S.mid(at);
    }
    return {};
}

// A connection point's cell, or without the point the section of a bus's own part.
QString cellOrSection(const TMyComponent *Point, const QString &Own)
{
    // A point with an empty text gives nothing and does not fall back to the section. Without a
    // point, "2С 10" gives " 2С"; the own part must begin with a digit and "С", so roman sections
    // give nothing.
    if (Point)
        return Point->Text().isEmpty() ? QString() : CellOf(Point);
    if (Own.size() >= 2 && Own.at(0) >= u'1' && Own.at(0) <= u'9' && Own.at(1) == u'С')
        return u' ' + Own.left(2);
    return {};
}

// The separating blank is there already after "ВН-10 ".
void appendWord(QString &Own, const QString &Word)
{
    if (!Own.endsWith(u' '))
        Own += u' ';
    Own += Word;
}

bool isShield(const QString &Object)
{
    return Object.compare(kShield, Qt::CaseInsensitive) == 0;
}
} // namespace

bool TNameGenerator::setHint(TMyComponent *E, const QString &Object, const QString &Own)
{
    // Setting is skipped when the hint is already the same, and the result tells callers whether
    // there is a change to report.
    const QString hint = Object + CRLF + Own;
    if (E->MyHint() == hint)
        return false;
    E->SetMyHint(hint);
    return true;
}

TMyComponent *TNameGenerator::findOtherLine(const TMyComponent *Line) const
{
    const TTopoItem *it = FTopo.ItemOf(Line);
    if (!it)
        return nullptr;
    // The first joined line in section order is taken. A join marked tsCrossLine is passed over,
    // because there the lines merely cross and one does not continue the other.
    for (const TTopoSection &s : it->Sections)
        for (int j = 0; j < s.JoinCount; ++j) {
            TMyComponent *x = s.JoinResources[std::size_t(j)];
            if (x != Line && IsLineKind(x) && !s.JoinTopoSigns[std::size_t(j)].contains(tsCrossLine))
                return x;
        }
    return nullptr;
}

void TNameGenerator::busAbove(TMyComponent *Line, TMyComponent *Bus1, TMyComponent *&Bus2,
                              TMyComponent *&Point2) const
{
    // The lines already walked. A line cannot be entered twice, so the climb ends even where the
    // lines form a ring.
    std::vector<const TMyComponent *> visited{Line};
    TMyComponent *cur = Line;
    while (cur) {
        const TTopoItem *it = FTopo.ItemOf(cur);
        if (!it)
            break;
        // The next line up: the joined one whose join place is highest.
        TMyComponent *next = nullptr;
        int top = 0;
        for (const TTopoSection &s : it->Sections)
            for (int j = 0; j < s.JoinCount; ++j) {
                TMyComponent *x = s.JoinResources[std::size_t(j)];
                if (!IsLineKind(x) || std::find(visited.begin(), visited.end(), x) != visited.end())
                    continue;
                // Coordinates grow downwards, so the smallest Top is the highest join place. Among
                // equal ones the first met is kept.
                const int t = s.JoinPlaces[std::size_t(j)].Top;
                if (!next || t < top)
                    next = x, top = t;
            }
        if (!next)
            break;
        visited.push_back(next);
        TMyComponent *b1 = nullptr, *b2 = nullptr, *p1 = nullptr, *p2 = nullptr;
        FTopo.GetRelBus(next, b1, b2, p1, p2);
        for (auto [bus, point] : {std::pair(b1, p1), std::pair(b2, p2)}) {
            if (!bus || bus == Bus1)
                continue;
            // Bus2 and Point2 change together, so the point belongs to the bus that is held. A
            // later bus replaces the held one just when it lies wholly above it.
            if (!Bus2 || bus->BoundsRect().Bottom < Bus2->BoundsRect().Top)
                Bus2 = bus, Point2 = point;
        }
        // A line with both its buses known ends the climb; otherwise it goes on until no unvisited
        // line is joined.
        if (b1 && b2)
            break;
        cur = next;
    }
}

void TNameGenerator::GenBusToBusLineHints(std::vector<TMyComponent *> &ListOfSelect)
{
    if (FTopo.Empty())
        return;
    // Own names that say no more than kind and voltage. The bars on both sides make the search
    // match a whole entry: "ВЛ-10" is found, "ВЛ-1" is not.
    static const QString bareNames = QStringLiteral(
        "|Л 0,4|Л 6|Л 10|ВЛ 0,4|ВЛ 6|ВЛ 10|ПЛ 0,4|ПЛ 6|ПЛ 10|КЛ 0,4|КЛ 6|КЛ 10||Л-0,4|Л-6|Л-10|ВЛ-0,4|ВЛ-6|"
        "ВЛ-10|ПЛ-0,4|ПЛ-6|ПЛ-10|КЛ-0,4|КЛ-6|КЛ-10|");
    static const QStringList bareWords = {QStringLiteral("Л"), QStringLiteral("ВЛ"), QStringLiteral("КЛ"),
                                          QStringLiteral("СП")};
    for (const TTopoItem &it : FTopo.Items()) {
        TMyComponent *L = it.Resource;
        if (!L || !IsLineKind(L))
            continue;
        QString obj, own;
        SplitHint(L->MyHint().toUpper(), obj, own);
        bool hasObj = obj != kShield;
        const QString ownUp = own.trimmed();
        bool hasOwn = !ownUp.isEmpty() && !bareWords.contains(ownUp) && !bareNames.contains(u'|' + ownUp + u'|');
        if (hasObj && hasOwn)
            continue;
        // The tests above used an upper-case copy; the hint is split again to keep the original
        // spelling for what will be written. A bare own name is then dropped so that it cannot end
        // up inside a new one.
        SplitHint(L->MyHint(), obj, own);
        if (!hasOwn)
            own.clear();
        const QString V = L->GetVoltageStr();
        TMyComponent *b1 = nullptr, *b2 = nullptr, *p1 = nullptr, *p2 = nullptr;
        FTopo.GetRelBus(L, b1, b2, p1, p2);
        if (b1 && b2) {
            QString O1, S1, O2, S2;
            splitBusHint(b1->Hint(), O1, S1);
            splitBusHint(b2->Hint(), O2, S2);
            auto substation = [](const QString &O) {
                return O.contains(QStringLiteral("ПС")) || O.contains(QStringLiteral("П/ст"));
            };
            // Puts the substation first when just the second bus has one, and "РП" before "ТП".
            // The forms below depend on it: they begin with the first bus and take the line's
            // object from it.
            if ((!substation(O1) && substation(O2)) ||
                (O1.contains(QStringLiteral("ТП")) && O2.contains(QStringLiteral("РП")))) {
                std::swap(b1, b2);
                std::swap(p1, p2);
            }
            // The swap exchanged the buses and points but not the texts, so these are read again.
            // They now come from MyHint, while the order was decided by Hint.
            splitBusHint(b1->MyHint(), O1, S1);
            splitBusHint(b2->MyHint(), O2, S2);
            if (O1 == O2 && obj == O1 && (own.startsWith(QStringLiteral("СП-")) || own.startsWith(QStringLiteral("СП "))))
                continue;
            const bool toSubstation = O1.contains(QStringLiteral("ПС-")) || O2.contains(QStringLiteral("ПС-"));
            if (!hasObj) {
                // Both ends in one object, or a substation at one of them, give the line that
                // first object. A line between two other objects is filed under its type, such as
                // "КЛ 10кВ".
                obj = O1 == O2 || toSubstation ? O1 : LineTypeName(L);
                hasObj = true;
            }
            // An own name already present survives in two cases: between different objects if it
            // contains "СП ", and within one object if it does not start with it. Otherwise it is
            // written anew.
            if (!hasOwn || (O1 != O2 && !own.contains(QStringLiteral("СП "))) ||
                (O1 == O2 && own.startsWith(QStringLiteral("СП ")))) {
                // Three forms. Within one object: "СП 10". Between two objects, with cell 3 at the
                // first end and section 2С at the second: "ТП-1 яч.3 - ТП-2 2С". From a substation
                // with text "5" at its point: "Л 5 - ТП-2".
                if (O1 == O2)
                    own = QStringLiteral("СП ") + V;
                else if (!toSubstation)
                    own = O1 + cellOrSection(p1, S1) + QStringLiteral(" - ") + O2 + cellOrSection(p2, S2);
                else // a feeder of a substation: its cell names it
                    own = (p1 ? QStringLiteral("Л ") + p1->Text().trimmed() : QStringLiteral("Л")) +
                          QStringLiteral(" - ") + O2 + cellOrSection(p2, QString());
                hasOwn = true;
            }
        } else if (b1) {
            // With one bus known the other end is sought, a transformer first and another line
            // second. A transformer found sets the object from the bus even if the line had one.
            if (TMyComponent *T = FTopo.FindJoinTrans(L, true)) {
                obj = b1->GetFirstHint();
                hasObj = true;
                if (!hasOwn) {
                    own = QStringLiteral("Л ") + V + u' ' + T->GetSecondHint();
                    hasOwn = true;
                }
            } else if (TMyComponent *other = findOtherLine(L)) {
                if (!hasObj) {
                    obj = LineTypeName(L);
                    hasObj = true;
                }
                QString oo, os;
                SplitHint(other->MyHint(), oo, os);
                // A branch is named after the line it joins, so that line's hint must be usable
                // already: "ТП-1 - ТП-2" and a bus of "ТП-3" give "ТП-1 - ТП-2 отп. ТП-3". As
                // hints are written in item order, a line named earlier in this loop can serve a
                // later one.
                if (!hasOwn && !isShield(oo) && !os.toUpper().contains(QStringLiteral("СП "))) {
                    QString bo, bs;
                    splitBusHint(b1->MyHint(), bo, bs);
                    own = os + QStringLiteral(" отп. ") + bo;
                    hasOwn = true;
                }
            }
        }
        // Nothing is written unless both parts are known, so a half-solved line keeps its former
        // hint.
        if (hasObj && hasOwn && setHint(L, obj, own))
            changed(L, ListOfSelect);
    }
}

void TNameGenerator::GenTransHints(std::vector<TMyComponent *> &ListOfSelect)
{
    if (FTopo.Empty())
        return;
    // Looks at the first section alone; Not keeps a line from being returned as its own neighbour.
    auto firstLineOf = [this](const TMyComponent *E, const TMyComponent *Not) -> TMyComponent * {
        if (const TTopoSection *s = FTopo.SectionOf(E, 0))
            for (TMyComponent *x : s->JoinResources)
                if (x != Not && IsLineKind(x))
                    return x;
        return nullptr;
    };
    for (const TTopoItem &it : FTopo.Items()) {
        TMyComponent *E = it.Resource;
        if (!E || !IsTransformerKind(E) || it.Sections.empty())
            continue;
        QString obj, own;
        SplitHint(E->MyHint(), obj, own);
        // Just transformers still without an object and with one of these three marks in the own
        // name are handled; the own part is kept and the object alone is filled in.
        if (!isShield(obj) || !(own.contains(QStringLiteral("ТН-")) || own.contains(QStringLiteral("ТСН-")) ||
                                own.contains(QStringLiteral("НОМ-"))))
            continue;
        const TTopoSection &s0 = it.Sections.front();
        for (TMyComponent *line : s0.JoinResources) {
            if (!IsLineKind(line))
                continue;
            TMyComponent *b1 = nullptr, *b2 = nullptr, *p1 = nullptr, *p2 = nullptr;
            FTopo.GetRelBus(line, b1, b2, p1, p2);
            // When the joined line reaches no bus, the search goes one line further and no more.
            if (!b1 && !b2)
                if (TMyComponent *next = firstLineOf(line, line))
                    FTopo.GetRelBus(next, b1, b2, p1, p2);
            if (!b1)
                continue;
            // The nearer of the two buses lends its object. b1 is known to be set here, so the
            // choice cannot be null.
            const QString o = NearerElement(E, b1, b2)->GetFirstHint();
            if (o.isEmpty() || isShield(o))
                continue;
            if (setHint(E, o, own))
                changed(E, ListOfSelect);
            // The first line that yields a usable object settles it, even if the hint was already
            // the same. The lines that failed went on to the next one.
            break;
        }
    }
}

void TNameGenerator::GenCompHints2(const std::vector<TMyComponent *> &MyComponents, int Variant)
{
    if (FTopo.Empty())
        return;
    static const char *const roman[] = {"I", "II", "III", "IV", "V", "VI"};
    for (TMyComponent *E : MyComponents) {
        if (!E)
            continue;
        QString obj, own;
        SplitHint(E->MyHint(), obj, own);
        if (own.trimmed().isEmpty())
            own = E->Text();
        // "ВН-10 ТП-987" is a name already.
        const QString t = own.trimmed();
        const qsizetype blank = t.indexOf(u' ');
        // Two words, the first at least three characters long, count as finished: in the example
        // the blank is at index 5. In "ВМ 5" it is at index 2, so that name is still worked on.
        if (blank >= 3 && blank < t.size() - 1)
            continue;
        const QString V = E->GetVoltageStr();
        const bool low = E->GetVoltage() <= 10000;
        const bool noObj = isShield(obj) || obj.startsWith(QStringLiteral("Линии "));
        TMyComponent *line = nullptr;
        int lineSection = -1;
        if (FTopo.FindLine(E, line, lineSection, flfAll)) {
            // "ВН" becomes "ВН-10 ", or "ВН " in variant 2 up to 10000. The trailing blank is
            // meant for appendWord, which then adds none of its own.
            if (!own.contains(u'-'))
                own += Variant == 2 && low ? QStringLiteral(" ") : QString(u'-' + V + u' ');
            TMyComponent *b1 = nullptr, *b2 = nullptr, *p1 = nullptr, *p2 = nullptr;
            FTopo.GetRelBus(line, b1, b2, p1, p2);
            // The line itself leads to just one bus, so the second is sought by climbing along the
            // joined lines. If none is found, b2 stays null and the transformer branch below is
            // tried.
            if (b1 && !b2)
                busAbove(line, b1, b2, p2);
            if (b1 && b2) {
                // From here on b1 is the bus near the element, which gives the object, and b2 the
                // far one, which tells where the line leads. The points are swapped along with
                // them.
                if (NearerElement(E, b1, b2) == b2) {
                    std::swap(b1, b2);
                    std::swap(p1, p2);
                }
                QString O1, S1, O2, S2;
                SplitHint(b1->MyHint(), O1, S1);
                SplitHint(b2->MyHint(), O2, S2);
                if (noObj) {
                    // A near bus with the object "ЩИТ" may carry the real name in its own part, so
                    // it is looked for there. If nothing is found, the old object stays.
                    const QString o = !isShield(O1) ? O1 : fromObjectWord(S1);
                    if (!o.isEmpty())
                        obj = o;
                }
                if (isShield(O2))
                    own += fromObjectWord(S2);
                else if (Variant == 2)
                    appendWord(own, low || O2.contains(QStringLiteral("ТП-")) ? O2.mid(3) : O2);
                else if (hasSectionSwitch(own)) {
                    const QString s1 = SectionOf(S1), s2 = SectionOf(S2);
                    // The numbers are tried upwards against both buses, so the lower section wins:
                    // "СВ-10" between sections 1 and 2 becomes "СВ-10-1". Roman numbers are
                    // written as digits.
                    for (int d = 1; d <= 6; ++d) {
                        const QString digit = QString::number(d), r = QString::fromLatin1(roman[d - 1]);
                        if (s1 == digit || s1 == r || s2 == digit || s2 == r) {
                            own = own.trimmed() + u'-' + digit;
                            break;
                        }
                    }
                } else {
                    // With "ТП-987" and its section 2 at the far end, "ВН" at 10 becomes "ВН-10
                    // ТП-987 2С". A roman section takes "СШ" instead.
                    appendWord(own, O2);
                    const QString s2 = SectionOf(S2);
                    if (!s2.isEmpty())
                        own += u' ' + s2 + (s2.at(0).isDigit() ? QStringLiteral("С") : QStringLiteral("СШ"));
                }
                if (p2)
                    own = own.trimmed() + CellOf(p2);
                setHint(E, obj, own.trimmed());
            } else if (b1) {
                if (TMyComponent *T = FTopo.FindJoinTrans(line, true)) {
                    appendWord(own, T->GetSecondHint());
                    setHint(E, b1->GetFirstHint(), own);
                }
            }
        } else if (hasSectionSwitch(own)) {
            TMyComponent *b1 = nullptr, *b2 = nullptr, *p1 = nullptr, *p2 = nullptr;
            FTopo.GetRelBus(E, b1, b2, p1, p2);
            if (!b1 || !b2)
                continue;
            if (!own.contains(u'-'))
                own += u'-' + V;
            QString O1, S1, O2, S2;
            SplitHint(b1->MyHint(), O1, S1);
            SplitHint(b2->MyHint(), O2, S2);
            // The object is replaced just when both buses agree on it; a switch between different
            // objects keeps the one it had.
            if (O1 == O2 && !isShield(O1))
                obj = O1;
            setHint(E, obj, own);
        }
    }
}

void TNameGenerator::GenCompHints1(const std::vector<TMyComponent *> &MyComponents)
{
    if (FTopo.Empty())
        return;
    static const QString measured = QStringLiteral("(U)|(I)|(P)|(Q)");
    static const QStringList lineObjects = {QStringLiteral("ВЛ"), QStringLiteral("КЛ"),
                                            QStringLiteral("Воздушные линии"), QStringLiteral("Кабельные линии")};
    for (TMyComponent *E : MyComponents) {
        if (!E)
            continue;
        QString obj, own;
        SplitHint(E->MyHint(), obj, own);
        own = own.trimmed();
        if (own.isEmpty())
            own = E->Text();
        // A dash before the last blank marks a finished name: in the example the dash is at index
        // 2 and the last blank at index 5. "ВМ-10" has no blank and is worked on.
        const qsizetype dash = own.indexOf(u'-'), blank = own.lastIndexOf(u' ');
        if (dash >= 0 && blank >= 0 && dash < blank)
            continue; // "ВМ-10 Л-5" is a name already
        // A measured value is named after the element it is joined to, with its own sign at the
        // end. It is done after that, whether or not such an element was found, and no line is
        // sought for it.
        if (!own.isEmpty() && measured.contains(own)) {
            if (TMyComponent *J = FTopo.GetJoinResource(E, 0, 0))
                setHint(E, J->GetFirstHint(), J->GetSecondHint() + u' ' + own);
            continue;
        }
        TMyComponent *line = nullptr;
        int lineSection = -1;
        if (!FTopo.FindLine(E, line, lineSection, flfAll))
            continue;
        QString LO, LS;
        // The name is built from the line's hint as it stands now, so lines should have been named
        // before this runs. Links starting with "СП-" lend no name.
        SplitHint(line->MyHint(), LO, LS);
        if (LS.startsWith(QStringLiteral("СП-")))
            continue;
        // An object that merely groups lines by type does not tell where the element stands, so
        // the element then keeps its own object.
        if (!lineObjects.contains(LO) && !LO.contains(QStringLiteral("ВЛ-")) && !LO.contains(QStringLiteral("КЛ-")))
            obj = LO;
        // The element will carry the voltage itself, so its first occurrence is cut from the
        // line's name. "ВМ" on a line "Л-10 яч.7", both at 10, becomes "ВМ-10 Л яч.7" and not
        // "ВМ-10 Л-10 яч.7".
        const QString lv = u'-' + line->GetVoltageStr();
        if (const qsizetype at = LS.indexOf(lv); at >= 0)
            LS.remove(at, lv.size());
        if (!own.contains(u'-'))
            own += u'-' + E->GetVoltageStr();
        setHint(E, obj, own + u' ' + LS);
    }
}
