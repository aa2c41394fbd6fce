// Ways through the topology: from a bus to the other buses (the bus-link
// report) and from an element to a root element (switching paths).

#include "topology/TopoWait.h"
#include "topology/Topology.h"

#include "elements/kinds/Current.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"

#include <QDir>
#include <QtDebug>

#include <algorithm>

namespace
{
// Deep enough for any drawn scheme; a deeper way is cut, not followed into a stack overflow.
constexpr int kMaxDepth = 3000;
// Searches the way enumeration may make for one element.
constexpr int kPathBudget = 20000;

const QString CRLF = QStringLiteral("\r\n");

// An element that is not a TMyCompLive counts as 0, so the filters in FindBreakers and
// FindOffSwithers treat it like a live one whose value is 0.
double ownValue(const TMyComponent *C)
{
    auto l = dynamic_cast<const TMyCompLive *>(C);
    return l ? l->OwnValue() : 0;
}

// The name is what follows the first line break of the hint: "Q1", a break and "Feeder 5" give
// "Feeder 5". A hint without a break is used whole, and one with only blanks after the break falls
// back to its first line. Without a hint a bus is named by VFormat, another element by Text.
QString wayName(const TMyComponent *E)
{
    const QString hint = E->MyHint();
    if (!hint.isEmpty()) {
        const qsizetype at = hint.indexOf(CRLF);
        if (at < 0)
            return hint.trimmed();
        const QString second = hint.mid(at + 2).trimmed();
        return second.isEmpty() ? hint.left(at).trimmed() : second;
    }
    if (IsCurrentBus(E))
        return static_cast<const TCurrent *>(E)->VFormat();
    return E->Text();
}

// Nameless elements are left out, and a name equal to the last one kept is not repeated: A, B,
// empty, B, A give "A - B - A". Equal names further apart stay, because a way may come back to the
// same line after a device.
QString wayLine(const TAMyComp &Way)
{
    QStringList names;
    for (const TMyComponent *e : Way) {
        const QString n = wayName(e);
        if (n.isEmpty() || (!names.isEmpty() && names.back() == n))
            continue;
        names << n;
    }
    return names.join(QStringLiteral(" - "));
}

bool writeReport(const QStringList &Lines)
{
    QString why;
    if (writeAnsiLines(BusTopologyFileName(), Lines, &why))
        return true;
    MessageDlgAtMouse(QStringLiteral("Не удалось записать файл ") + BusTopologyFileName() + CRLF + why,
                      mtError, mbOK, 0);
    return false;
}

// traceBus hands this point to the next level as its Entry, so it stays in the coordinates of
// JoinPlaces.
TPoint placeCentre(const TRect &R)
{
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}
} // namespace

QString BusTopologyFileName()
{
    return QDir::current().filePath(QStringLiteral("BusTopology.txt"));
}

// ---------------------------------------------------------------- bus-to-bus ways

bool TSchemeTopology::traceBus(TMyComponent *Comp, int Section, TMyComponent *From, const TPoint &Entry,
                               TAMyComp &Way, TAAMyComp &Ways, int Depth)
{
    // The length on entry. Each return below cuts Way back to it, so the caller finds its own part
    // of the way unchanged whether or not a bus was reached.
    const std::size_t mark = Way.size();
    auto push = [&Way](TMyComponent *E) {
        if (Way.empty() || Way.back() != E)
            Way.push_back(E);
    };
    if (Comp != From && IsBusTraceNode(Comp))
        push(Comp);
    // From is null only in the first call, so the starting bus does not end its own trace. Any
    // later bus closes the way: a copy goes to Ways and the search does not continue beyond that
    // bus.
    if (From && IsBusKind(Comp)) {
        Ways.push_back(Way);
        Way.resize(mark);
        return true;
    }
    TTopoSection *sec = const_cast<TTopoSection *>(SectionOf(Comp, Section));
    // A section that cannot be found and a way that is too deep both count as dead ends; the
    // warning is for the depth alone.
    if (!sec || Depth > kMaxDepth) {
        if (sec)
            qWarning("bus trace cut at depth %d (element %d)", Depth, Comp->URI());
        Way.resize(mark);
        return false;
    }
    // An exit must be a chain join whose element does not lie upon the line. Crossing lines carry
    // no tsChain and joins emptied by SplitLinesAtElements carry no signs, so neither is followed.
    // Devices upon the line are written into the way further down instead.
    auto passes = [sec](int j) {
        const TTopoSigns s = sec->JoinTopoSigns[std::size_t(j)];
        return s.contains(tsChain) && !s.contains(tsUponLine);
    };
    for (int j = 0; j < sec->JoinCount; ++j) {
        if (!passes(j))
            continue;
        TTopoSection *other = const_cast<TTopoSection *>(
            SectionOf(sec->JoinResources[std::size_t(j)], sec->JoinSections[std::size_t(j)]));
        if (!other)
            continue;
        // The neighbour's join back to this section is closed before anything is followed,
        // otherwise the next level could step straight back here.
        const int back = FindJoin(*other, Comp, Section);
        if (back >= 0)
            setChainMark(sec->JoinResources[std::size_t(j)], sec->JoinSections[std::size_t(j)], *other, back,
                         jcBackBlock);
    }
    // A section reached again by another way may have no open join left. Then the exits that led
    // to a bus before are reopened, so that the new way can use them too: jcBackBlock, jcTopo,
    // jcBusTopo becomes jcBackBlock, jcTopo, jcNotExamined. Exits marked jcTopo, dead ends or
    // still being followed, stay closed.
    if (std::all_of(sec->JoinInChain.begin(), sec->JoinInChain.end(),
                    [](TJoinChain c) { return c != jcNotExamined; }))
        for (int k = 0; k < sec->JoinCount; ++k)
            if (sec->JoinInChain[std::size_t(k)] == jcBusTopo)
                setChainMark(Comp, Section, *sec, k, jcNotExamined);
    const TLinePosition pos = sec->TopoArea.LinePosition;
    bool reached = false;
    for (int k = 0; k < sec->JoinCount; ++k) {
        if (sec->JoinInChain[std::size_t(k)] != jcNotExamined || !passes(k))
            continue;
        const std::size_t before = Way.size();
        const TRect pk = sec->JoinPlaces[std::size_t(k)];
        // The switching devices on this line between the entry and the exit.
        auto device = [&](int l) {
            const TTopoSigns s = sec->JoinTopoSigns[std::size_t(l)];
            return s.contains(tsUponLine) && s.contains(tsChain) &&
                   IsBusTraceNode(sec->JoinResources[std::size_t(l)]);
        };
        // The line is pushed again after the device, so the way reads line, device, line.
        auto insert = [&](int l) {
            push(sec->JoinResources[std::size_t(l)]);
            push(Comp);
        };
        if (pos == lpHorz || pos == lpVert) {
            const bool h = pos == lpHorz;
            const int entry = h ? Entry.X : Entry.Y;
            const int lo = h ? pk.Left : pk.Top, hi = h ? pk.Right : pk.Bottom;
            // SortJoins has put the joins in order along the line, so index order is the order of
            // travel. With the entry at X 10 and the exit from 100, devices at 40 and 70 are
            // inserted as 40, 70. Coming from the other side the list is walked from its end,
            // which keeps the devices in the order they are met.
            if (entry < lo) {
                for (int l = 0; l < k; ++l) {
                    const TRect &pl = sec->JoinPlaces[std::size_t(l)];
                    const int v = h ? pl.Left : pl.Top;
                    if (device(l) && entry < v && v < lo)
                        insert(l);
                }
            } else if (hi < entry) {
                for (int l = sec->JoinCount - 1; l > k; --l) {
                    const TRect &pl = sec->JoinPlaces[std::size_t(l)];
                    const int v = h ? pl.Right : pl.Bottom;
                    if (device(l) && hi < v && v < entry)
                        insert(l);
                }
            }
        }
        // The mark is set before the descent, so a loop that returns to this section does not take
        // the same exit again. It becomes jcBusTopo only if a bus was reached, and that is what
        // the reopening above looks for.
        setChainMark(Comp, Section, *sec, k, jcTopo);
        if (traceBus(sec->JoinResources[std::size_t(k)], sec->JoinSections[std::size_t(k)], Comp, placeCentre(pk),
                     Way, Ways, Depth + 1)) {
            setChainMark(Comp, Section, *sec, k, jcBusTopo);
            reached = true;
        }
        // Devices inserted for this exit are dropped, so the next exit starts from the same
        // beginning of the way.
        Way.resize(before);
    }
    Way.resize(mark);
    return reached;
}

int TSchemeTopology::TraceBusToBus(TMyComponent *BaseBus, const TPoint &BasePoint, QStringList *Report)
{
    if (FTopology.empty() || !BaseBus || BaseBus->URI() <= 0 || !IsBusKind(BaseBus) || !ItemOf(BaseBus))
        return 0;
    TTopoWait wait;
    // With a Report the caller collects several buses and does the clearing between them itself,
    // as AllTraceBus does.
    if (!Report)
        HideChain();
    TAMyComp way;
    TAAMyComp ways;
    traceBus(BaseBus, 0, nullptr, schemePoint(BaseBus, BasePoint), way, ways, 0);
    if (ways.empty())
        return 0;
    QStringList lines;
    for (const TAMyComp &w : ways) {
        lines << wayLine(w);
        for (TMyComponent *e : w) {
            // The colour has to be tested before it is set: an element is recorded for the later
            // reset while it is still uncoloured, so one shared by several ways is not recorded
            // for each of them.
            if (FRecordWayColours && e->NTopoColor() == 0)
                FWayColoured.push_back(e);
            e->SetNTopoColor(TopoColorChain);
        }
    }
    if (Report)
        *Report << lines;
    else
        writeReport(lines);
    FChainShown = true;
    return int(ways.size());
}

bool TSchemeTopology::AllTraceBus()
{
    if (FTopology.empty())
        return false;
    TTopoWait wait;
    QStringList report;
    // After each bus its marks and colours go, as HideChain would clear them.
    // The first clearing is a whole one (a chain shown before, colours from
    // elsewhere); after it only what the traces marked and coloured is reset,
    // so the report costs the ways' size, not buses x elements.
    bool wholeDone = false;
    FRecordWayColours = true;
    FWayColoured.clear();
    for (const TTopoItem &it : FTopology) {
        TMyComponent *e = it.Resource;
        if (!e || !IsBusKind(e) || it.Sections.empty())
            continue;
        const TRect &a = it.Sections.front().TopoArea.Rect;
        // The base point is counted from the bus's own corner, and TraceBusToBus converts it with
        // schemePoint. An area of (100,50,300,60) gives the point (100,5).
        TraceBusToBus(e, TPoint((a.Right - a.Left) / 2, (a.Bottom - a.Top) / 2), &report);
        if (!FChainShown)
            continue;
        if (!wholeDone) {
            HideChain();
            wholeDone = true;
        } else {
            resetRecordedMarks();
            for (TMyComponent *c : FWayColoured)
                if (c->NTopoColor() != 0)
                    c->SetNTopoColor(0);
            FShowChainList.clear();
            FChainShown = false;
        }
        FWayColoured.clear();
    }
    FRecordWayColours = false;
    FWayColoured.clear();
    // The result tells whether the file was written, not whether ways were found: a scheme without
    // linked buses still writes an empty report.
    return writeReport(report);
}

// ---------------------------------------------------------------- switching paths

void TSchemeTopology::ClearChain()
{
    resetRecordedMarks();
}

// OffOn 0 or 1 keeps the breakers whose own value equals it; another number takes them in any
// state. ASwithers is added to, not cleared, so a caller can gather a whole way, and a breaker met
// at two elements is listed once.
void TSchemeTopology::FindBreakers(TMyComponent *ALine, int OffOn, TAMyComp &ASwithers) const
{
    auto add = [&](TMyComponent *B) {
        if ((OffOn == 0 || OffOn == 1) && ownValue(B) != OffOn)
            return;
        if (std::find(ASwithers.begin(), ASwithers.end(), B) == ASwithers.end())
            ASwithers.push_back(B);
    };
    if (!ALine)
        return;
    if (IsBreakerKind(ALine)) {
        add(ALine);
        return;
    }
    const TTopoItem *it = ItemOf(ALine);
    if (!it)
        return;
    for (int s = 0; s < int(it->Sections.size()); ++s) {
        const TTopoSection &sec = it->Sections[std::size_t(s)];
        for (int j = 0; j < sec.JoinCount; ++j) {
            TMyComponent *b = sec.JoinResources[std::size_t(j)];
            if (!IsBreakerKind(b) || sec.JoinSections[std::size_t(j)] != 0)
                continue;
            // The sign is read from the join held by ALine, because JoinSigns gives tsUponLine to
            // the line's side and not to the breaker's.
            if (sec.JoinTopoSigns[std::size_t(j)].contains(tsUponLine))
                add(b);
        }
    }
}

// Closes the joins that lead from the neighbours into Comp, while Comp's own joins stay open. A
// search can therefore still start from Comp or leave it, but cannot enter it again until
// ClearChain.
void TSchemeTopology::markJoinsTo(const TMyComponent *Comp)
{
    const TTopoItem *it = ItemOf(Comp);
    if (!it)
        return;
    for (int s = 0; s < int(it->Sections.size()); ++s) {
        const TTopoSection &sec = it->Sections[std::size_t(s)];
        for (int j = 0; j < sec.JoinCount; ++j) {
            TTopoSection *other = const_cast<TTopoSection *>(
                SectionOf(sec.JoinResources[std::size_t(j)], sec.JoinSections[std::size_t(j)]));
            if (!other)
                continue;
            const int back = FindJoin(*other, Comp, s);
            if (back >= 0)
                setChainMark(sec.JoinResources[std::size_t(j)], sec.JoinSections[std::size_t(j)], *other, back,
                             jcElectro);
        }
    }
}

// Depth-first search that fills Path on the way back, so the root comes first and Comp itself is
// missing: for A - L - R, searched from A to R, Path is R, L. The marks stay after a failed
// branch, which keeps dead ends from being searched twice.
bool TSchemeTopology::findPathToRoot(TMyComponent *Root, TAMyComp &Path, TMyComponent *Comp, int Depth)
{
    if (Comp == Root)
        return true;
    if (!Comp || Comp->URI() <= 0 || Depth > kMaxDepth)
        return false;
    markJoinsTo(Comp);
    const TTopoItem *it = ItemOf(Comp);
    if (!it)
        return false;
    const int v = Comp->GetVoltage();
    for (const TTopoSection &sec : it->Sections)
        for (int j = 0; j < sec.JoinCount; ++j) {
            if (sec.JoinInChain[std::size_t(j)] != jcNotExamined)
                continue;
            TMyComponent *x = sec.JoinResources[std::size_t(j)];
            // The voltage may rise or stay equal from step to step but not fall: from 10 the
            // search may enter 110, from 110 it does not enter 10.
            if (!x || x->GetVoltage() < v || IsLineJointKind(x))
                continue;
            if (findPathToRoot(Root, Path, x, Depth + 1)) {
                Path.push_back(x);
                return true;
            }
        }
    return false;
}

// Expects an empty way at the back of AMC, and either fills it or removes it. Each call makes one
// search and takes one from Budget; when that runs out, the ways found so far are kept and
// FPathsCut is set.
void TSchemeTopology::enumeratePaths(TMyComponent *Root, TMyComponent *AElement, TAAMyComp &AMC, int &Budget)
{
    if (--Budget < 0) {
        FPathsCut = true;
        AMC.pop_back();
        return;
    }
    TAMyComp &way = AMC.back();
    const bool found = findPathToRoot(Root, way, AElement, 0);
    if (found && way.empty())
        way.push_back(Root); // the element is the root itself
    const bool duplicate =
        found && std::find(AMC.begin(), AMC.end() - 1, AMC.back()) != AMC.end() - 1;
    if (!found || duplicate) {
        AMC.pop_back();
        return;
    }
    const TAMyComp copy = AMC.back(); // AMC grows below
    // Each element of the found way is blocked in turn and the search repeated, which yields the
    // ways around it. If A reaches R through L1 or L2, the first way is R, L1; blocking L1 gives
    // R, L2; blocking L2 gives R, L1 again, a duplicate that ends the recursion.
    for (TMyComponent *e : copy) {
        if (Budget < 0)
            break;
        ClearChain();
        markJoinsTo(e);
        AMC.emplace_back();
        enumeratePaths(Root, AElement, AMC, Budget);
    }
}

void TSchemeTopology::FindAllPathes(TMyComponent *Root, TMyComponent *AElement, TAAMyComp &AMC)
{
    AMC.clear();
    FPathsCut = false;
    AMC.emplace_back();
    int budget = kPathBudget;
    // The first search runs with the chain marks as they stand, and a leftover mark would close a
    // join to it. FindOffSwithers therefore calls ClearChain before each root.
    enumeratePaths(Root, AElement, AMC, budget);
    if (FPathsCut)
        qWarning("switching paths cut after %d searches (element %d)", kPathBudget,
                 AElement ? AElement->URI() : 0);
    for (TAMyComp &w : AMC)
        w.push_back(AElement);
}

TAAMyComp TSchemeTopology::GetSwithers(TMyComponent *Root, TMyComponent *AElement, unsigned OffOn)
{
    TAAMyComp ways;
    if (FTopology.empty())
        return ways;
    FindAllPathes(Root, AElement, ways);
    // For 0, 1 and 255 each way is replaced by its breakers, 255 taking them in any state. Other
    // values return the ways with all their elements. A way without matching breakers stays as an
    // empty list.
    if (OffOn < 2 || OffOn == 255)
        for (TAMyComp &w : ways) {
            TAMyComp breakers;
            for (TMyComponent *e : w)
                FindBreakers(e, int(OffOn), breakers);
            w = std::move(breakers);
        }
    return ways;
}

TAMyComp TSchemeTopology::FindOffSwithers(TMyComponent *AElement)
{
    TAMyComp result;
    if (FTopology.empty() || !AElement)
        return result;
    const int v = AElement->GetVoltage();
    TAMyComp roots;
    for (const TTopoItem &it : FTopology)
        for (const TTopoSection &sec : it.Sections)
            for (TMyComponent *r : sec.JoinResources) {
                if (!r)
                    continue;
                const int k = r->MyTag_();
                // Roots are taken from the join lists, so an element joined to nothing is not
                // considered. The same root appears in the list of each neighbour, hence the
                // duplicate test below.
                if ((k != 207 && k != 210 && k != 232 && k != 420) || ownValue(r) != 0)
                    continue;
                if (r->GetVoltage() < v && r->VoltageByColor() > 0 && v != 0)
                    continue;
                if (std::find(roots.begin(), roots.end(), r) == roots.end())
                    roots.push_back(r);
            }
    TAAMyComp collected;
    for (TMyComponent *r : roots) {
        ClearChain();
        for (TAMyComp &l : GetSwithers(r, AElement, 0))
            if (std::find(collected.begin(), collected.end(), l) == collected.end())
                collected.push_back(std::move(l));
    }
    // The lists are merged into one set of elements, in the order in which they were first found.
    for (const TAMyComp &l : collected)
        for (TMyComponent *e : l)
            if (std::find(result.begin(), result.end(), e) == result.end())
                result.push_back(e);
    ClearChain();
    return result;
}

// ---------------------------------------------------------------- the text export

QStringList TSchemeTopology::TopologyText() const
{
    // Both tables are indexed by the enum values, so their order has to follow TLinePosition and
    // TTopoSign.
    static const char *const positions[] = {"lpUnknown", "lpHorz", "lpVert", "lpDiagonal"};
    static const char *const signs[] = {"tsUponLine", "tsChain", "tsBreakLine", "tsCrossLine", "tsUserTag"};
    auto rect = [](const TRect &r) {
        return QStringLiteral("(%1,%2,%3,%4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    };
    QStringList out;
    for (const TTopoItem &it : FTopology) {
        const TMyComponent *e = it.Resource;
        if (!e)
            continue;
        out << QStringLiteral("URI: %1; KindLabel: '%2'; SectionCount: %3; Sections: {")
                   .arg(e->URI())
                   .arg(e->KindLabel())
                   .arg(it.SectionCount);
        for (int s = 0; s < int(it.Sections.size()); ++s) {
            const TTopoSection &sec = it.Sections[std::size_t(s)];
            const int pos = std::min<int>(sec.TopoArea.LinePosition, 3);
            out << QStringLiteral("(Section: %1; TopoArea: (%2; %3); JoinCount: %4; Joints: {")
                       .arg(s)
                       .arg(QLatin1String(positions[pos]))
                       .arg(rect(sec.TopoArea.Rect))
                       .arg(sec.JoinCount);
            for (int j = 0; j < sec.JoinCount; ++j) {
                const TMyComponent *x = sec.JoinResources[std::size_t(j)];
                QStringList names;
                for (int t = tsUponLine; t <= tsUserTag; ++t)
                    if (sec.JoinTopoSigns[std::size_t(j)].contains(TTopoSign(t)))
                        names << QLatin1String(signs[t]);
                out << QStringLiteral("  (URI: %1; KindLabel: '%2'; Section: %3; JoinPlace: %4; TopoSigns: [%5]%6")
                           .arg(x ? x->URI() : 0)
                           .arg(x ? x->KindLabel() : QString())
                           .arg(sec.JoinSections[std::size_t(j)])
                           .arg(rect(sec.JoinPlaces[std::size_t(j)]))
                           .arg(names.join(u','))
                           .arg(j + 1 < sec.JoinCount ? QStringLiteral("),") : QStringLiteral(")"));
            }
            out << QStringLiteral("})");
        }
        out << QStringLiteral("}/") << QString();
    }
    return out;
}
