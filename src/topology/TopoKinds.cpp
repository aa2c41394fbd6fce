// Kind predicates and the area routines shared by the builder and the check.

#include "topology/Topology.h"

#include "elements/kinds/Bsk.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/vexUtils.h"

#include <algorithm>
#include <cmath>

namespace
{
// Gives null both for a null control and for one of another class, so callers need a single test.
const TMyComponent *comp(const TMyControl *C)
{
    return dynamic_cast<const TMyComponent *>(C);
}

// A null control counts as having no flags, which is what lets the kind predicates below take
// null.
bool hasFlag(const TMyControl *C, TMyKindFlag F)
{
    return C && C->MyKindFlags().contains(F);
}

// The member name of a published enumeration, empty when the class has no
// such property. Lets kinds of other units be judged before their headers exist.
QString enumMember(const TMyControl *C, const char *Property)
{
    // C must not be null here. The callers test IsOfClass first, which is false for null, and &&
    // then keeps this from being called.
    const TPropInfo *pi = C->ClassType()->FindProperty(QString::fromLatin1(Property));
    if (!pi || pi->Kind != tkEnumeration || !pi->Enum || !pi->getOrd)
        return {};
    const std::int64_t v = pi->getOrd(C);
    if (v < 0 || v >= pi->Enum->Names.size())
        return {};
    return pi->Enum->Names.at(int(v));
}
} // namespace

// Climbs from the control's own class through its parents and compares names, so a derived class
// qualifies too and the header of the class is not needed.
bool IsOfClass(const TMyControl *C, const char *ClassName)
{
    if (!C)
        return false;
    const QLatin1String name(ClassName);
    for (const TMetaClass *m = C->ClassType(); m; m = m->ClassParent())
        if (m->ClassName() == name)
            return true;
    return false;
}

bool IsResourceComp(const TMyControl *C)
{
    const TMyComponent *c = comp(C);
    return c && c->URI() > 0;
}

bool IsChainResource(const TMyControl *C)
{
    return IsResourceComp(C) && (hasFlag(C, mkfElectricChain) || hasFlag(C, mkfHydroChain));
}

bool IsLineKind(const TMyControl *C)
{
    return hasFlag(C, mkfLine);
}
bool IsBusKind(const TMyControl *C)
{
    return hasFlag(C, mkfBus);
}
bool IsLineOrBusKind(const TMyControl *C)
{
    return hasFlag(C, mkfLine) || hasFlag(C, mkfBus);
}
bool IsTransformerKind(const TMyControl *C)
{
    return hasFlag(C, mkfTransformer);
}
bool IsBreakerKind(const TMyControl *C)
{
    return hasFlag(C, mkfBreaker);
}
bool IsGroundKind(const TMyControl *C)
{
    return hasFlag(C, mkfGround);
}

// Needs two different winding voltages: 10000 with 400 qualifies, while a transformer with just
// its own voltage known has equal minimum and maximum and does not.
bool IsPowerTransformer(const TMyControl *C)
{
    return IsTransformerKind(C) && MinWindingVoltage(C) < MaxWindingVoltage(C);
}

bool IsLowVoltageTransformer(const TMyControl *C)
{
    return IsTransformerKind(C) && MinWindingVoltage(C) == 400;
}

bool IsLineJointKind(const TMyControl *C)
{
    if (!C)
        return false;
    const int k = C->MyTag_();
    return k == 30 || k == 60 || k == 80;
}

// Judged by shape or appointment, not by the mkfBus flag, so the answer can differ from IsBusKind.
// Null fails both casts and gives false.
bool IsBusLine(const TMyControl *C)
{
    if (auto l = dynamic_cast<const TLine *>(C))
        return l->Shape() == ltHorizontalB || l->Shape() == ltVerticalB;
    if (auto p = dynamic_cast<const TMyPoliLine *>(C))
        return p->Appointment() == plaBus;
    return false;
}

bool IsCurrentBus(const TMyControl *C)
{
    return IsOfClass(C, "TCurrent") && enumMember(C, "ShowPPP") == QLatin1String("acText");
}

// The complement of IsCurrentBus within TCurrent: a control whose ShowPPP cannot be read yields an
// empty name and so counts as a meter.
bool IsCurrentMeter(const TMyControl *C)
{
    return IsOfClass(C, "TCurrent") && enumMember(C, "ShowPPP") != QLatin1String("acText");
}

bool IsFigureBus(const TMyControl *C)
{
    return IsOfClass(C, "TFigure") && enumMember(C, "Appointment") == QLatin1String("fgaBus");
}

std::vector<bool> &BusTraceNodeKinds()
{
    // Filled on the first call and handed out by reference, so a change made through
    // SetBusTraceNodes holds for later calls. The tags index the vector unchecked and must stay
    // below BusTraceNodeCount.
    static std::vector<bool> table = [] {
        std::vector<bool> t(BusTraceNodeCount, false);
        for (int k : {15, 20, 150, 160, 207, 210, 232, 400, 420})
            t[std::size_t(k)] = true;
        return t;
    }();
    return table;
}

// True adds tags to what the table already holds, false clears the whole table. Buses remain nodes
// even then, since IsBusTraceNode accepts them before it looks at the table.
void SetBusTraceNodes(bool Elements)
{
    std::vector<bool> &t = BusTraceNodeKinds();
    if (!Elements) {
        t.assign(BusTraceNodeCount, false);
        return;
    }
    for (int k : {15, 20, 150, 160, 207, 210, 232, 420})
        t[std::size_t(k)] = true;
}

bool IsBusTraceNode(const TMyControl *C)
{
    if (!C)
        return false;
    if (IsBusKind(C))
        return true;
    const int k = C->MyTag_();
    const std::vector<bool> &t = BusTraceNodeKinds();
    // A negative tag or one past the end of the table is no node; the range tests must come before
    // the indexing.
    return k >= 0 && std::size_t(k) < t.size() && t[std::size_t(k)];
}

TLinePosition ElementLinePosition(const TMyControl *C)
{
    if (auto l = dynamic_cast<const TLine *>(C))
        return l->Shape() == ltHorizontalA || l->Shape() == ltHorizontalB ? lpHorz : lpVert;
    if (auto b = dynamic_cast<const TBsk *>(C))
        return b->Shape() == ltBskHorizontalRight || b->Shape() == ltBskHorizontalLeft ? lpHorz : lpVert;
    return lpUnknown;
}

namespace
{
// A zero in Second or Third means that the winding gives no voltage. An object that is not a
// TMyControlComp leaves all three at zero, and so its maximum and minimum are both 0.
struct TWindingVoltages {
    int Own = 0, Second = 0, Third = 0;
};

TWindingVoltages windingVoltages(const TMyControl *C)
{
    TWindingVoltages w;
    auto c = dynamic_cast<const TMyControlComp *>(C);
    if (!c)
        return w;
    w.Own = c->GetVoltage();
    w.Second = TMyControlComp::GetVoltage(c->Voltage2(), c->NColor2());
    w.Third = TMyControlComp::GetVoltage(c->Voltage3(), c->NColor3());
    return w;
}
} // namespace

int MaxWindingVoltage(const TMyControl *C)
{
    const TWindingVoltages w = windingVoltages(C);
    return std::max({w.Own, w.Second, w.Third});
}

int MinWindingVoltage(const TMyControl *C)
{
    const TWindingVoltages w = windingVoltages(C);
    // Without a second winding the own voltage is the answer and the third is not looked at.
    // Otherwise zero is kept out of the minimum: 10000, 400 and 0 give 400.
    if (w.Second == 0)
        return w.Own;
    int m = w.Second;
    if (w.Third != 0)
        m = std::min(m, w.Third);
    return m <= w.Own ? m : w.Own;
}

// ---------------------------------------------------------------- areas

TLinePoints AreaLinePoints(const TTopoArea &Area)
{
    // The centre line of a horizontal or vertical area, with P1 at the left or top end; the check
    // relies on that order when it moves a point inwards. Rows 20 to 25 give y = 22 by integer
    // division. A diagonal runs from top left to bottom right.
    const TRect &r = Area.Rect;
    switch (Area.LinePosition) {
    case lpHorz:
        return {r.Left, (r.Top + r.Bottom) / 2, r.Right, (r.Top + r.Bottom) / 2};
    case lpVert:
        return {(r.Left + r.Right) / 2, r.Top, (r.Left + r.Right) / 2, r.Bottom};
    case lpDiagonal:
        return {r.Left, r.Top, r.Right, r.Bottom};
    case lpUnknown:
        break;
    }
    return {};
}

// True for a plus shape, where one rectangle sticks out on the left and right and the other above
// and below, by more than 2 on all four sides. Corners and T shapes fail.
bool RectsCrossMargin(const TRect &R1, const TRect &R2)
{
    auto plus = [](const TRect &a, const TRect &b) {
        return a.Left < b.Left - 2 && b.Right + 2 < a.Right && b.Top < a.Top - 2 && a.Bottom + 2 < b.Bottom;
    };
    return plus(R1, R2) || plus(R2, R1);
}

bool RectsCross(const TRect &R1, const TRect &R2)
{
    auto plus = [](const TRect &a, const TRect &b) {
        return a.Left < b.Left && b.Right < a.Right && b.Top < a.Top && a.Bottom < b.Bottom;
    };
    return plus(R1, R2) || plus(R2, R1);
}

namespace
{
// Adding a half and taking the floor would turn -2.5 into -2, so a negative value is rounded by
// its size: 2.5 gives 3 and -2.5 gives -3.
long long roundHalfAway(double v)
{
    return v < 0 ? -(long long)std::floor(-v + 0.5) : (long long)std::floor(v + 0.5);
}
} // namespace

bool SegmentsIntersection(const TLinePoints &A, const TLinePoints &B, int Tol, TPoint &P)
{
    // Lines a1 x + b1 y = c1 and a2 x + b2 y = c2 by Cramer's rule.
    const double a1 = double(A.Y2) - A.Y1, b1 = double(A.X1) - A.X2, c1 = a1 * A.X1 + b1 * A.Y1;
    const double a2 = double(B.Y2) - B.Y1, b2 = double(B.X1) - B.X2, c2 = a2 * B.X1 + b2 * B.Y1;
    const double det = a1 * b2 - a2 * b1;
    // Zero for parallel segments, for those on one straight line and for a segment shrunk to a
    // point: none of them has a single crossing point.
    if (det == 0)
        return false;
    const long long x = roundHalfAway((c1 * b2 - c2 * b1) / det);
    const long long y = roundHalfAway((a1 * c2 - a2 * c1) / det);
    // Nearly parallel lines can meet far outside the int range, so the test comes before
    // narrowing. P is set from here on even when the result is false because the point lies off a
    // segment.
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
        return false;
    P = TPoint(int(x), int(y));
    return PointOnSegment(P, A.P1(), A.P2(), Tol) && PointOnSegment(P, B.P1(), B.P2(), Tol);
}

bool SegmentsCrossInside(const TLinePoints &A, const TLinePoints &B)
{
    TPoint p;
    if (!SegmentsIntersection(A, B, 0, p))
        return false;
    // The crossing must be more than 4 away from all four ends, so segments that meet at or near
    // an end do not count as crossing.
    auto far = [&p](int x, int y) {
        const double dx = double(p.X) - x, dy = double(p.Y) - y;
        return std::sqrt(dx * dx + dy * dy) > 4;
    };
    return far(A.X1, A.Y1) && far(A.X2, A.Y2) && far(B.X1, B.Y1) && far(B.X2, B.Y2);
}

TColor TopoBackgroundColor(TColor Background)
{
    const TColor c = ColorToRGB(Background);
    // Shifts a channel by 30 towards the middle: 157 becomes 187 and 158 becomes 128. From 0 to
    // 255 the result stays between 30 and 225, so no channel overflows.
    auto ch = [](int v) { return v > 157 ? v - 30 : v + 30; };
    return RGBColor(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

// ---------------------------------------------------------------- switches


namespace
{
bool useTPLServer = false;
bool tplServerUsed = false;
} // namespace

std::function<void()> OnFirstTPLServerUse;

bool UseTPLServer()
{
    return useTPLServer;
}

// The handler runs at the first change to true and not at later ones. Both flags are set before
// the call, so it already sees the new value and a nested call cannot start it again. With no
// handler set at that moment, the first use is spent all the same.
void SetUseTPLServer(bool Value)
{
    if (Value == useTPLServer)
        return;
    useTPLServer = Value;
    if (Value && !tplServerUsed) {
        tplServerUsed = true;
        if (OnFirstTPLServerUse)
            OnFirstTPLServerUse();
    }
}
