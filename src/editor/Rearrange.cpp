/*
 * Rearranges the elements of a scheme: mirrors, aligns, extends and scales them, and splits, hops,
 * merges or converts its lines. Element bounds are client coordinates while the grid, the mirror
 * axis and the topology count from the canvas, so the scroll position is added or taken off at
 * each crossing between the two. Moves of elements mostly end in keepInit, which has the element
 * save its values at the new place. Extension and scaling check the planned results in 64 bits
 * first and change nothing when one leaves the range. Hops, merging and parts of the extension
 * read the topology, which has to match the drawing; merging drops it afterwards because it would
 * name freed elements.
 */
#include "editor/Rearrange.h"

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/vexUtils.h"
#include "topology/Topology.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace
{

// Null for a control of another kind; callers use that to tell components with a picture rectangle
// and text from plain elements.
TMyComponent *asComp(TControl *c)
{
    return dynamic_cast<TMyComponent *>(c);
}

bool isHorizontalLine(const TLine *L)
{
    return L->Shape() == ltHorizontalA || L->Shape() == ltHorizontalB;
}

// Called after the new bounds are set, since the element saves what it has at that moment; called
// earlier it would keep the old place. Controls that are not elements are passed over.
void keepInit(TControl *c, TPoint s)
{
    if (auto *e = dynamic_cast<TMyControl *>(c))
        e->SaveInitValues(s);
}

// Both limits are included. The argument is 64 bits wide so that sums of coordinates can be tested
// before they are narrowed to int.
bool inRange(std::int64_t v)
{
    return v >= -std::int64_t(MaxStreamCoord) && v <= std::int64_t(MaxStreamCoord);
}

// The product is formed in 64 bits, so a large coordinate times a large percentage does not
// overflow int. For k = 150 and v = 5 it is 750, then 7.5, which rounds to 8.
int roundPercent(std::int64_t k, std::int64_t v)
{
    return RoundHalfAway(double(k * v) / 100.0);
}

// Points given in client coordinates: each step may refit the line, which
// keeps client positions, so they are placed by those.
void setClientPoints(TMyPoliLine *PL, const std::vector<TPoint> &Client)
{
    // Goes by the shorter of the two lists; surplus points on either side are left alone.
    for (int i = 0; i < std::min(PL->Count(), int(Client.size())); ++i) {
        // Left and Top are read anew for each point: SetAPoint may have moved the origin, and a
        // value kept from before the loop would shift the points that follow.
        const TPoint q(Client[std::size_t(i)].X - PL->Left(), Client[std::size_t(i)].Y - PL->Top());
        if (q != PL->GetAPoint(i))
            PL->SetAPoint(i, q);
    }
}

// The counterpart of setClientPoints: local points plus the line's origin. The copy stays valid
// while the line refits itself, so it can be changed and written back.
std::vector<TPoint> clientPoints(const TMyPoliLine *PL)
{
    std::vector<TPoint> r;
    for (int i = 0; i < PL->Count(); ++i) {
        const TPoint p = PL->GetAPoint(i);
        r.emplace_back(PL->Left() + p.X, PL->Top() + p.Y);
    }
    return r;
}

// Every stored value of From, as the stream carries it, beyond what Assign
// copies (jump target, sub-signal, forms, groups, colours). The number
// passes by TakeURIFrom. An element taking From's place keeps its link pair
// and identifier; the new piece of a split joins no link pair.
void copyStoredValues(const TMyComponent *From, TMyComponent *To, bool TakesPlace)
{
    QStringList except{QStringLiteral("URI")};
    if (!TakesPlace)
        except << QStringLiteral("CommonURI");
    CopyPublishedProperties(From, To, except);
    if (TakesPlace)
        To->SetSID(From->SID());
}

QString rangeMessage()
{
    return QStringLiteral("Элементы вышли бы за пределы схемы (") + QString::number(MaxStreamCoord) +
           QStringLiteral(" точек). Ничего не изменено.");
}

} // namespace

// ---------------------------------------------------------------- mirror

void MirrorLeftRight(TMSB *Box, int AbsX, const std::vector<TControl *> &Controls)
{
    // One scroll position serves the whole loop, both for turning the canvas axis into client
    // coordinates and for keepInit.
    const TPoint s(Box->PositionHSB(), Box->PositionVSB());
    for (TControl *c : Controls) {
        // Place and width are read before the element mirrors its picture, so the new place
        // follows from the old bounds whatever that call does to them.
        const int P = s.X, L = c->Left(), W = c->Width();
        if (auto *e = dynamic_cast<TMyControl *>(c))
            e->MirrorLeftRight();
        // Text at one side has to change sides with the picture; the other alignments stay as they
        // are.
        if (TMyComponent *m = asComp(c)) {
            if (m->AlignText() == atLeft)
                m->SetAlignText(atRight);
            else if (m->AlignText() == atRight)
                m->SetAlignText(atLeft);
        }
        // The new left edge lies as far beyond the axis as the old right edge lay before it. With
        // AbsX = 100 and scroll 20 the axis is at 80; an element at 30 of width 10 goes to 160 -
        // 30 - 10 = 120, so its span 30..40 becomes 120..130.
        c->SetBounds(2 * (AbsX - P) - L - W, c->Top(), c->Width(), c->Height());
        keepInit(c, s);
        c->Invalidate();
    }
}

// Works as MirrorLeftRight does, along the other axis: AbsY is a canvas position, and left edges
// stay where they are.
void MirrorTopBottom(TMSB *Box, int AbsY, const std::vector<TControl *> &Controls)
{
    const TPoint s(Box->PositionHSB(), Box->PositionVSB());
    for (TControl *c : Controls) {
        const int P = s.Y, T = c->Top(), H = c->Height();
        if (auto *e = dynamic_cast<TMyControl *>(c))
            e->MirrorTopBottom();
        if (TMyComponent *m = asComp(c)) {
            if (m->AlignText() == atTop)
                m->SetAlignText(atBottom);
            else if (m->AlignText() == atBottom)
                m->SetAlignText(atTop);
        }
        // With AbsY = 50, no scroll, top 10 and height 20 the new top is 100 - 10 - 20 = 70: the
        // span 10..30 becomes 70..90.
        c->SetBounds(c->Left(), 2 * (AbsY - P) - T - H, c->Width(), c->Height());
        keepInit(c, s);
        c->Invalidate();
    }
}

// ---------------------------------------------------------------- the grid

int CeilToMultiple(int Value, int Step)
{
    // Floor division, so that a negative position also rounds up one step at most.
    const std::int64_t v = Value, st = Step;
    // Integer division cuts towards zero, which already is the upper multiple for a negative
    // value; only a positive one with a remainder needs a further step. With step 8, 13 gives 16
    // and -13 gives -8. Step must not be zero.
    std::int64_t q = v / st;
    if (v % st != 0 && v > 0)
        ++q;
    return int(q * st);
}

void AlignElementsToGrid(TMSB *Box, int dX, int dY, bool SelectedOnly)
{
    // Steps below 1 are refused here because they are divisors further on.
    if (dX < 1 || dY < 1)
        return;
    const int a = Box->PositionHSB(), b = Box->PositionVSB();
    const TPoint s(a, b);
    for (int i = 0; i < Box->ComponentCount(); ++i) {
        auto *e = dynamic_cast<TMyControl *>(Box->Components(i));
        if (!e || (SelectedOnly && !e->Select()))
            continue;
        if (auto *pl = dynamic_cast<TMyPoliLine *>(e)) {
            // A polyline is aligned point by point, not by its centre, so the rest of the loop
            // body does not apply to it.
            AlignPointPoliline(pl, dX, dY);
            continue;
        }
        if (TMyComponent *m = asComp(e)) {
            auto *line = dynamic_cast<TLine *>(m);
            const ThvType hv = line ? line->TypeHV() : hvNo;
            // The length along the line is rounded to the grid step; the lower limit of 1 keeps a
            // short line from shrinking to nothing.
            if (line && hv == hvHorizontal)
                m->SetPctWidth(std::max(1, RoundToMultiple(m->PctWidth(), dX)));
            else if (line && hv == hvVertical)
                m->SetPctHeight(std::max(1, RoundToMultiple(m->PctHeight(), dY)));
            // Offsets from the bounds to the picture's centre, less one. A picture 9 wide that
            // starts at 4 within the bounds gives 5 + 4 - 1 = 8.
            int c = RoundHalfAway(m->PctWidth() / 2.0) + m->PctLeft() - 1;
            int d = RoundHalfAway(m->PctHeight() / 2.0) + m->PctTop() - 1;
            // Along its own direction a line goes on the grid with its left or top bound, not with
            // its centre; across it the centre still counts.
            if (line && hv == hvHorizontal)
                c = 0;
            if (line && hv == hvVertical)
                d = 0;
            // The grid belongs to the canvas, so the scroll is added before rounding and taken off
            // again after. With a = 5, Left = 10, c = 8 and dX = 8 the sum 23 goes up to 24, and
            // the new left is 24 - 5 - 8 = 11.
            const int h = CeilToMultiple(a + m->Left() + c, dX);
            const int v = CeilToMultiple(b + m->Top() + d, dY);
            const int left = h - a - c, top = v - b - d;
            // The line grows by half its thickness plus one: length 40 and thickness 3 give 42.
            // With step 8 a second run first rounds 42 back to 40, so the line does not grow from
            // run to run.
            if (line && hv == hvHorizontal)
                m->SetPctWidth(m->PctWidth() + int(unsigned(m->PctHeight()) / 2) + 1);
            else if (line && hv == hvVertical)
                m->SetPctHeight(int(unsigned(m->PctWidth()) / 2) + m->PctHeight() + 1);
            m->SetBounds(left, top, m->Width(), m->Height());
        } else {
            // Elements without a picture rectangle are placed by the centre of their bounds. The
            // one taken off before rounding is given back in SetBounds, so only the rounding
            // itself moves them.
            const int c = RoundHalfAway(e->Width() / 2.0), d = RoundHalfAway(e->Height() / 2.0);
            const int h = CeilToMultiple(a + e->Left() + c - 1, dX);
            const int v = CeilToMultiple(b + e->Top() + d - 1, dY);
            e->SetBounds(h - a - c + 1, v - b - d + 1, e->Width(), e->Height());
        }
        keepInit(e, s);
    }
    Box->viewport()->update();
}

void AlignPoliline(TMyPoliLine *PL, int dX, int dY)
{
    // At least two points are needed, since the last segment is handled even when the loop below
    // has no turns.
    if (!PL || PL->Count() < 2)
        return;
    // B is straightened against A; true when B changed.
    auto straighten = [dX, dY](const TPoint &A, TPoint &B) {
        // Only the smaller of the two offsets may be removed, and only when it is below the step.
        // From A (0,0) to B (5,40) with dX = 8, B.X becomes 0; a segment with equal offsets is
        // left slanted.
        const int w = std::abs(B.X - A.X), h = std::abs(B.Y - A.Y);
        if (w == 0 || h == 0)
            return false;
        if (w < h && w < dX) {
            B.X = A.X;
            return true;
        }
        if (h < w && h < dY) {
            B.Y = A.Y;
            return true;
        }
        return false;
    };
    const int n = PL->Count();
    // Each inner point is set against the one before it, which has had its turn already, so a
    // correction carries on along the line. The two ends are not touched here.
    for (int i = 1; i <= n - 2; ++i) {
        TPoint B = PL->GetAPoint(i);
        if (straighten(PL->GetAPoint(i - 1), B))
            PL->SetAPoint(i, B);
    }
    // The last segment is straightened from its far end, so that the last point stays where it is
    // connected. Coming after the loop, it has precedence over the segment before. In a line of
    // two points it is the first point that moves.
    TPoint B = PL->GetAPoint(n - 2);
    if (straighten(PL->GetAPoint(n - 1), B))
        PL->SetAPoint(n - 2, B);
    PL->Invalidate();
}

void AlignPointPoliline(TMyPoliLine *PL, int dX, int dY)
{
    if (!PL || dX < 1 || dY < 1)
        return;
    // Half the line's size and its DopLine together are the offset at which the local grid begins.
    const int h = PL->Size() / 2, D = PL->DopLine();
    const TPoint o(PL->Left(), PL->Top());
    std::vector<TPoint> pts;
    for (int i = 0; i < PL->Count(); ++i) {
        const TPoint p = PL->GetAPoint(i);
        // The grid starts at the line's own origin plus that offset, not at the canvas origin, and
        // the division cuts towards zero. With size 4, D = 3, dX = 8 and p.X = 30: (30 - 5) / 8 =
        // 3, so the point goes to 24 + 5 = 29.
        pts.emplace_back(o.X + h + dX * ((p.X - h - D) / dX) + D, o.Y + h + dY * ((p.Y - h - D) / dY) + D);
    }
    // Points are placed only after all of them are computed, because placing one may move the
    // origin the others were computed from.
    setClientPoints(PL, pts);
    PL->Invalidate();
}

// ---------------------------------------------------------------- extension

namespace
{

// One planned change of the extension.
struct TExtStep {
    TControl *C = nullptr;
    int Move = 0;    // along the axis
    int Stretch = 0; // picture length along the axis (straight lines)
    // Set for a polyline that spans From: its points are shifted one by one instead of its bounds.
    bool Points = false;
};

// The first join of section 0 whose place starts at or beyond From (client).
bool joinBeyond(TMyScrollBox *Box, TMyComponent *m, bool Vertical, int From, TPoint s)
{
    TTopoSection S;
    // Without a section there is no known join, and the element counts as having none beyond From.
    if (!Box->GetTopoSection(m, 0, S))
        return false;
    // Join places are canvas coordinates and From is a client one, hence the scroll taken off
    // before comparing.
    for (const TRect &r : S.JoinPlaces)
        if ((Vertical ? r.Top - s.Y : r.Left - s.X) >= From)
            return true;
    return false;
}

} // namespace

// Makes room, or closes it with a negative Delta, at From along one axis. A first pass plans a
// step for each element and checks it, a second applies the steps, so a refusal returns false with
// the drawing as it was. No box or a zero Delta counts as done.
bool ExtendScheme(TMyScrollBox *Box, bool Vertical, int From, int Delta, QString *Error)
{
    if (!Box || Delta == 0)
        return true;
    const bool topo = Box->IsTopology(false);
    const TPoint s = Box->TopoScrollPos();
    const int scroll = Vertical ? s.Y : s.X;
    std::vector<TExtStep> steps;
    for (TControl *c : Box->ControlList()) {
        auto *e = dynamic_cast<TMyControl *>(c);
        if (!e)
            continue;
        TMyComponent *m = asComp(e);
        // A component is judged by its picture, which can start inside its bounds; other elements
        // are judged by the bounds themselves.
        const int pos = m ? (Vertical ? m->Top() + m->PctTop() : m->Left() + m->PctLeft())
                          : (Vertical ? e->Top() : e->Left());
        const int ext = m ? (Vertical ? m->PctHeight() : m->PctWidth()) : (Vertical ? e->Height() : e->Width());
        TExtStep st;
        st.C = c;
        // What starts at or beyond From moves as a whole; what only reaches it is looked at by
        // kind. With From = 100 and Delta = 20 an element at 120 goes to 140, while a line along
        // the axis from 60 to 160 may be stretched from 100 to 120.
        if (pos >= From) {
            st.Move = Delta;
        } else if (std::int64_t(pos) + ext >= From) {
            if (auto *line = dynamic_cast<TLine *>(m)) {
                // A line across the axis keeps its length. One along it is stretched when
                // something joins it beyond From; without a topology that cannot be asked, and
                // reaching From is enough.
                const bool along = Vertical ? line->TypeHV() == hvVertical : line->TypeHV() == hvHorizontal;
                if (along && (!topo || joinBeyond(Box, m, Vertical, From, s)))
                    st.Stretch = Delta;
            } else if (dynamic_cast<TMyPoliLine *>(m)) {
                st.Points = true;
            } else if (m && topo && joinBeyond(Box, m, Vertical, From, s)) {
                // A component that is no line cannot be stretched, so it moves whole if one of its
                // joins lies on the moving side.
                st.Move = Delta;
            }
        }
        if (!st.Move && !st.Stretch && !st.Points)
            continue;
        // 64 bits: the result must stay a coordinate a scheme stream holds.
        const std::int64_t start = std::int64_t(Vertical ? e->Top() : e->Left()) + scroll + st.Move;
        // The far end is reckoned with the amount of the change, not its sign, so a shrinking line
        // is tested at least as strictly as its result needs.
        const std::int64_t end = start + (Vertical ? e->Height() : e->Width()) + std::abs(st.Stretch) +
                                 (st.Points ? std::abs(std::int64_t(Delta)) : 0);
        // A stretched line must keep a length of at least 1: length 30 with Delta = -30 is
        // refused.
        if (!inRange(start) || !inRange(end) ||
            (st.Stretch && std::int64_t(ext) + st.Stretch < 1)) {
            if (Error)
                *Error = rangeMessage();
            return false;
        }
        steps.push_back(st);
    }
    for (const TExtStep &st : steps) {
        TControl *c = st.C;
        if (st.Move)
            c->SetBounds(c->Left() + (Vertical ? 0 : st.Move), c->Top() + (Vertical ? st.Move : 0), c->Width(),
                         c->Height());
        if (st.Stretch) {
            TMyComponent *m = asComp(c);
            if (Vertical)
                m->SetPctHeight(m->PctHeight() + st.Stretch);
            else
                m->SetPctWidth(m->PctWidth() + st.Stretch);
        }
        if (st.Points) {
            // The static cast holds because Points is set only where the dynamic cast to this type
            // has succeeded.
            auto *pl = static_cast<TMyPoliLine *>(c);
            // Client positions are taken before the first point is changed, so a refit on the way
            // cannot make a point be judged against From at a shifted place.
            std::vector<TPoint> pts = clientPoints(pl);
            for (TPoint &p : pts)
                if ((Vertical ? p.Y : p.X) >= From)
                    (Vertical ? p.Y : p.X) += Delta;
            setClientPoints(pl, pts);
        }
        keepInit(c, s);
    }
    Box->viewport()->update();
    return true;
}

// Call it once the elements are in their new places: targets of linked pairs are worked out afresh
// from where the partners' pictures are now, while jumps without a pair are just shifted by DX and
// DY.
void ShiftJumpTargets(TMyScrollBox *Box, int AtX, int DX, int AtY, int DY)
{
    // Linked pairs of this scheme by number, in canvas order: one pass. A
    // jump into another scheme keeps its target whatever its number.
    std::unordered_map<int, std::vector<TMyComponent *>> pairs;
    for (TControl *c : Box->ControlList()) {
        TMyComponent *m = asComp(c);
        if (!m || !m->KadrGo().isEmpty())
            continue;
        if (m->CommonURI() >= 1) {
            pairs[m->CommonURI()].push_back(m);
            continue;
        }
        // An element with neither coordinate above zero has no jump, and shifting it would give it
        // one.
        if (m->KadrX() <= 0 && m->KadrY() <= 0)
            continue;
        // Targets exactly at AtX stay. With AtX = 200 and DX = 50, 300 becomes 350 and 200
        // remains.
        if (DX != 0 && m->KadrX() > AtX)
            m->SetKadrX(m->KadrX() + DX);
        if (DY != 0 && m->KadrY() > AtY)
            m->SetKadrY(m->KadrY() + DY);
    }
    const TPoint s = Box->TopoScrollPos();
    for (auto &entry : pairs) {
        std::vector<TMyComponent *> &group = entry.second;
        // Each element with a jump points at the last of its group; the last
        // (and one without a jump) at the nearest earlier one with a jump, as
        // linking every earlier with every later would. An element an
        // earlier one linked jumps to that one's picture by its turn.
        auto picture = [s](const TMyComponent *o) {
            return TPoint(s.X + o->Left() + o->PctLeft(), s.Y + o->Top() + o->PctTop());
        };
        // New targets are gathered for the whole group before one is written, because the loop
        // still reads the old jumps of later elements.
        std::vector<std::optional<TPoint>> target(group.size());
        int lastWithJump = -1;
        for (int i = 0; i < int(group.size()); ++i) {
            const TMyComponent *m = group[std::size_t(i)];
            const TPoint now =
                lastWithJump < 0 ? TPoint(m->KadrX(), m->KadrY()) : picture(group[std::size_t(lastWithJump)]);
            const bool jumps = now.X > 0 || now.Y > 0;
            // Say A jumps, B and C do not. A gets the last, C; B counts as jumping because A comes
            // before it, and also gets C; C is last and gets B. In a group of one the index stays
            // -1 and the stored target is kept.
            const int to = jumps && i + 1 < int(group.size()) ? int(group.size()) - 1 : lastWithJump;
            if (to >= 0)
                target[std::size_t(i)] = picture(group[std::size_t(to)]);
            if (jumps)
                lastWithJump = i;
        }
        for (std::size_t i = 0; i < group.size(); ++i)
            if (target[i]) {
                group[i]->SetKadrX(target[i]->X);
                group[i]->SetKadrY(target[i]->Y);
            }
    }
}

// ---------------------------------------------------------------- scaling

bool ParsePercent(const QString &Text, int &Percent, QString &Error)
{
    bool ok = false;
    // Spaces around the number are dropped. Text such as 12.5, or a number too big for int, fails
    // the conversion; on failure Percent is left as the caller had it.
    const int v = Text.trimmed().toInt(&ok);
    if (!ok || v <= 0) {
        Error = QStringLiteral("Масштаб должен быть целым числом больше нуля: \"") + Text + QStringLiteral("\"");
        return false;
    }
    Percent = v;
    return true;
}

// The selection if there is one, otherwise the elements of the box. The list is a copy, so the
// caller's loop does not hang on changes to the selection or the box.
std::vector<TControl *> ScaleTargets(TMSB *Box)
{
    if (Box->ListOfSelect && Box->ListOfSelect->Count() > 0)
        return Box->ListOfSelect->Items();
    std::vector<TControl *> r;
    for (TControl *c : Box->ControlList())
        if (dynamic_cast<TMyControl *>(c))
            r.push_back(c);
    return r;
}

// Scales distances, not symbols: centres move and lines change length, while other pictures keep
// their size. The scale acts from the selection's corner, or from the client origin when nothing
// is selected. On a range error it returns false before BeforeChange and before the first move.
bool ScaleLocations(TMSB *Box, int kX, int kY, QString *Error, const std::function<void()> &BeforeChange)
{
    const bool sel = Box->ListOfSelect && Box->ListOfSelect->Count() > 0;
    const std::int64_t a = sel ? Box->ListOfSelect->Left() : 0, b = sel ? Box->ListOfSelect->Top() : 0;
    const TPoint s(Box->PositionHSB(), Box->PositionVSB());
    const std::vector<TControl *> items = ScaleTargets(Box);
    // First a check on 64 bits: centres and line lengths.
    for (TControl *c : items) {
        std::int64_t x = c->Left(), y = c->Top();
        if (TMyComponent *m = asComp(c)) {
            x = std::int64_t(m->Left()) + m->PctLeft() + m->PctWidth() / 2;
            y = std::int64_t(m->Top()) + m->PctTop() + m->PctHeight() / 2;
        }
        // With kX = 150, a = 100 and a centre at 140 the distance 40 becomes 60, and the centre
        // goes to 160. At exactly 100 percent the coordinate is taken over unrounded.
        const std::int64_t nx = kX != 100 ? std::llround(double(kX) * double(x - a) / 100.0) + a : x;
        const std::int64_t ny = kY != 100 ? std::llround(double(kY) * double(y - b) / 100.0) + b : y;
        std::int64_t len = 0;
        // An upper estimate used for both axes: the longer side of the picture times the larger
        // percentage.
        if (TMyComponent *m = asComp(c))
            len = std::int64_t(std::max(m->PctWidth(), m->PctHeight())) * std::max(kX, kY) / 100;
        if (!inRange(nx + s.X) || !inRange(ny + s.Y) || !inRange(len) ||
            !inRange(nx + s.X + len) || !inRange(ny + s.Y + len)) {
            if (Error)
                *Error = rangeMessage();
            return false;
        }
    }
    // Runs after the check and before the first change, so the caller still finds the old drawing
    // here and is not called for a refused scaling.
    if (BeforeChange)
        BeforeChange();
    for (TControl *c : items) {
        if (TMyComponent *m = asComp(c)) {
            std::int64_t cx = std::int64_t(m->Left()) + m->PctLeft() + m->PctWidth() / 2;
            std::int64_t cy = std::int64_t(m->Top()) + m->PctTop() + m->PctHeight() / 2;
            if (kX != 100)
                cx = roundPercent(kX, cx - a) + a;
            if (kY != 100)
                cy = roundPercent(kY, cy - b) + b;
            if (auto *line = dynamic_cast<TLine *>(m)) {
                // Only the length along the line is scaled, never below 1; the thickness stays.
                if (line->TypeHV() == hvHorizontal && kX != 100)
                    m->SetPctWidth(std::max(1, roundPercent(kX, m->PctWidth())));
                else if (line->TypeHV() == hvVertical && kY != 100)
                    m->SetPctHeight(std::max(1, roundPercent(kY, m->PctHeight())));
            } else if (auto *pl = dynamic_cast<TMyPoliLine *>(m)) {
                const TPoint o(pl->Left(), pl->Top());
                std::vector<TPoint> pts;
                for (int i = 0; i < pl->Count(); ++i) {
                    const TPoint p = pl->GetAPoint(i);
                    // Points are scaled from the line's own origin, which sets the shape;
                    // SetBounds below then brings the picture's centre to its scaled place.
                    pts.emplace_back(o.X + (kX != 100 ? roundPercent(kX, p.X) : p.X),
                                     o.Y + (kY != 100 ? roundPercent(kY, p.Y) : p.Y));
                }
                setClientPoints(pl, pts);
            }
            // Picture size and offset are read again because the line may just have changed. With
            // centre 160, a new width of 60 and PctLeft 2 the left bound is 160 - 30 - 2 = 128.
            m->SetBounds(int(cx) - m->PctWidth() / 2 - m->PctLeft(), int(cy) - m->PctHeight() / 2 - m->PctTop(),
                         m->Width(), m->Height());
        } else {
            // Elements without a picture rectangle are scaled by their top left corner instead of
            // the centre.
            const int left = kX != 100 ? roundPercent(kX, c->Left() - a) + int(a) : c->Left();
            const int top = kY != 100 ? roundPercent(kY, c->Top() - b) + int(b) : c->Top();
            c->SetBounds(left, top, c->Width(), c->Height());
        }
        keepInit(c, s);
    }
    Box->viewport()->update();
    return true;
}

// ---------------------------------------------------------------- polylines

TMyPoliLine *SplitPolyline(TMyPoliLine *PL, int S)
{
    // S has to be an inner point; splitting at an end would leave a piece with a single point.
    if (!PL || S <= 0 || S >= PL->Count() - 1)
        return nullptr;
    auto *NP = dynamic_cast<TMyPoliLine *>(TMyPoliLine::StaticClass()->CreateComponent(PL->Owner()));
    NP->Assign(PL);
    copyStoredValues(PL, NP, false);
    NP->SetParent(PL->Parent());
    NP->SetBounds(PL->Left(), PL->Top(), PL->Width(), PL->Height());
    const int n = PL->Count();
    // Both pieces keep point S: of five points split at 2, the old line keeps 0..2 and the new one
    // gets 2..4. Deleting from the end leaves the lower indices valid.
    for (int i = n - 1; i > S; --i)
        PL->Delete(i);
    for (int i = 0; i < S; ++i)
        NP->Delete(0);
    PL->SetRect();
    NP->SetRect();
    PL->Invalidate();
    NP->Invalidate();
    return NP;
}

void RemoveCrossArcs(TMyScrollBox *Box)
{
    const std::vector<TControl *> list = Box->ControlList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto *pl = dynamic_cast<TMyPoliLine *>(*it);
        if (!pl || pl->URI() <= 0 || pl->CrossArcCount() == 0)
            continue;
        // Backwards, so that a deletion shifts only points already looked at.
        for (int i = pl->Count() - 1; i >= 0; --i)
            if (pl->GetAPointTag(i) == ptCrossArc)
                pl->Delete(i);
        pl->SetRect();
        pl->Invalidate();
    }
}

namespace
{
struct TCrossPoint {
    // Index of the section's first point, counted before hops are inserted.
    int Section = 0;
    // Distance of the crossing from that first point; it gives the order of hops within one
    // section.
    double ArcDist = 0;
    TArcPoints ArcPoints;
};
} // namespace

void AddCrossArcs(TMyScrollBox *Box)
{
    // Old hops go first, so that a second run gives the points of one; the
    // topology then has to describe the lines without them.
    RemoveCrossArcs(Box);
    TSchemeTopology *topo = Box->Topology();
    if (topo->Empty() || !topo->MatchesDrawing())
        Box->BuildTopo();
    const TPoint s = Box->TopoScrollPos();
    const std::vector<TControl *> list = Box->ControlList();
    // Lines later in control order come first and so take the hop at a crossing; the mark set on
    // the other line's join below keeps that one from getting a hop as well.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto *pl = dynamic_cast<TMyPoliLine *>(*it);
        if (!pl || pl->URI() <= 0)
            continue;
        std::vector<TCrossPoint> items;
        for (int sct = 0; sct + 1 < pl->Count(); ++sct) {
            if (pl->GetAPointTag(sct) == ptCrossArc && pl->GetAPointTag(sct + 1) == ptCrossArc)
                continue;
            TTopoSection S;
            if (!topo->GetTopoSection(pl, sct, S))
                continue;
            // Hops are made only on horizontal and vertical sections.
            if (S.TopoArea.LinePosition != lpHorz && S.TopoArea.LinePosition != lpVert)
                continue;
            const TPoint p1 = pl->GetAPoint(sct), p2 = pl->GetAPoint(sct + 1);
            std::vector<TCrossPoint> here;
            for (int j = 0; j < int(S.JoinResources.size()); ++j) {
                TMyComponent *other = S.JoinResources[std::size_t(j)];
                const TTopoSigns signs = S.JoinTopoSigns[std::size_t(j)];
                // What remains is a true crossing with another line that has not been given its
                // hop already; two lines that FindCommonResource ties together get none.
                if (!other || other == pl || signs.contains(tsUserTag) || !IsLineKind(other) ||
                    !signs.contains(tsCrossLine) || topo->FindCommonResource(pl, other, 30))
                    continue;
                TRect r = S.JoinPlaces[std::size_t(j)];
                // From canvas to the line's local coordinates, in which p1 and p2 are given.
                OffsetRect(r, -s.X - pl->Left(), -s.Y - pl->Top());
                const TPoint M((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
                TCrossPoint cp;
                cp.Section = sct;
                cp.ArcDist = std::hypot(double(M.X - p1.X), double(M.Y - p1.Y));
                BuildArcPoints(TArcSegment{p1, p2, M}, 5, 6, cp.ArcPoints);
                here.push_back(std::move(cp));
                // The other line gets no hop at the same crossing.
                const int back = topo->FindJoinResource(other, S.JoinSections[std::size_t(j)], pl, sct);
                if (back >= 0)
                    topo->SetUserTopoSign(other, S.JoinSections[std::size_t(j)], back, true);
            }
            // Hops have to follow the direction of the line; inserted in the order of the joins,
            // they could make it run back on itself.
            std::stable_sort(here.begin(), here.end(),
                             [](const TCrossPoint &x, const TCrossPoint &y) { return x.ArcDist < y.ArcDist; });
            for (TCrossPoint &cp : here)
                items.push_back(std::move(cp));
        }
        if (items.empty())
            continue;
        // Inserting may refit the line, which keeps client positions.
        const TPoint o(pl->Left(), pl->Top());
        for (std::size_t j = 0; j < items.size(); ++j) {
            const TArcPoints &ap = items[j].ArcPoints;
            // Earlier hops have pushed the points along by their size times j. With hops of 5
            // points, the first in section 0 takes 1..5; one in section 2 starts at 2 + 5 + 1 = 8,
            // just after old point 2, now at 7. This counts on equal numbers of points in the
            // line's hops and on sections in rising order.
            for (std::size_t k = 0; k < ap.size(); ++k)
                pl->Insert(items[j].Section + int(ap.size() * j) + 1 + int(k),
                           TPoint(o.X + ap[k].X - pl->Left(), o.Y + ap[k].Y - pl->Top()), ptCrossArc);
        }
        pl->SetRect();
        pl->Invalidate();
    }
}

// ---------------------------------------------------------------- merging

namespace
{

bool nearPt(const TPoint &A, const TPoint &B)
{
    // Up to 4 on each axis counts as the same place, as join centres and line ends need not agree
    // exactly.
    return std::abs(A.X - B.X) <= 4 && std::abs(A.Y - B.Y) <= 4;
}

TPoint centreOf(const TRect &R)
{
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

// Points on the straight way between their neighbours go (the last three
// are not looked at), then nearly straight segments are made straight.
void tidyMerged(TMyPoliLine *Result)
{
    for (int i = 0; i < Result->Count() - 3; ++i)
        if (PointOnSegment(Result->GetAPoint(i + 1), Result->GetAPoint(i), Result->GetAPoint(i + 2), 0))
            Result->Delete(i + 1);
    // With 8 as the limit, offsets up to 7 across a longer segment are removed.
    AlignPoliline(Result, 8, 8);
}

// Walks depth first over the sections joined to the base line and draws them into one polyline.
// That line cannot branch, so after a side branch the walk runs back over its own points to where
// it left off. Places are canvas coordinates throughout; only add and traceBack turn them into the
// result's local ones. FResult has to be set and the starting point added before walk is called.
class TMerger
{
public:
    TMerger(TMyScrollBox *Box, const std::vector<TControl *> *Selected, TMyComponent *Base)
        : FBox(Box), FSelected(Selected), FBase(Base), FScroll(Box->TopoScrollPos())
    {
    }

    TMyScrollBox *FBox;
    // Null means no selection: then lines with the same TMA as the base line are merged.
    const std::vector<TControl *> *FSelected;
    TMyComponent *FBase;
    TPoint FScroll;
    TMyPoliLine *FResult = nullptr;
    // The elements in the order first met, for freeing them later; the set beside it only makes
    // the lookup quick.
    std::vector<TMyComponent *> FMerged;
    std::unordered_set<const TMyComponent *> FMergedSet;
    // Element and section together, because a polyline is walked section by section and can be met
    // more than once.
    std::vector<std::pair<const TMyComponent *, int>> FVisited;
    // The canvas point added last, from which the walk goes on.
    TPoint E;
    QString FError;
    // Counted up on each call of walk and not down again, so it limits the total number of calls.
    int FDepth = 0;

    bool visited(const TMyComponent *C, int S) const
    {
        return std::find(FVisited.begin(), FVisited.end(), std::make_pair(C, S)) != FVisited.end();
    }
    bool mergeable(TMyComponent *C, int S) const
    {
        // The answer changes during the walk, since a section once visited no longer qualifies;
        // this is what ends the walk on closed loops.
        if (!C || (!dynamic_cast<TLine *>(C) && !dynamic_cast<TMyPoliLine *>(C)) || visited(C, S))
            return false;
        if (FSelected)
            return std::find(FSelected->begin(), FSelected->end(), static_cast<TControl *>(C)) != FSelected->end();
        return C->TMA() == FBase->TMA();
    }
    void add(const TPoint &P, bool AtStart)
    {
        E = P;
        // The origin is read on each call because the previous point may have refitted the result.
        const TPoint q(P.X - FResult->Left() - FScroll.X, P.Y - FResult->Top() - FScroll.Y);
        if (AtStart)
            FResult->Insert(0, q, ptOrdinar);
        else
            FResult->Add(q, ptOrdinar);
    }
    // Walks back along the result to T; false when T is not among its points.
    bool traceBack(const TPoint &T, bool AtStart)
    {
        // Adds the points between the current end and T once more in reverse. If the result is A,
        // B, C, D and T is B, it becomes A, B, C, D, C, B.
        const TPoint t(T.X - FResult->Left() - FScroll.X, T.Y - FResult->Top() - FScroll.Y);
        // Bounded by the points there are: a stale topology may name a
        // place the result never reached.
        const int n = FResult->Count();
        std::vector<TPoint> passed;
        bool found = false;
        for (int k = 1; k < n; ++k) {
            const TPoint p = FResult->GetAPoint(AtStart ? k : n - 1 - k);
            passed.emplace_back(p.X + FResult->Left() + FScroll.X, p.Y + FResult->Top() + FScroll.Y);
            if (p == t) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
        // Added only after the search: adding at once would shift the indices being searched, and
        // a failed search would leave stray points.
        for (const TPoint &p : passed)
            add(p, AtStart);
        E = T;
        return true;
    }
    bool walk(TMyComponent *C, int S, bool AtStart)
    {
        if (++FDepth > 100000)
            return fail();
        if (!FMergedSet.count(C)) {
            FMergedSet.insert(C);
            FMerged.push_back(C);
        }
        // Marked before the joins are followed, otherwise a neighbour would lead straight back
        // into this section.
        FVisited.emplace_back(C, S);
        TTopoSection sec;
        if (!FBox->GetTopoSection(C, S, sec))
            return fail();
        TTopoArea area;
        TLinePoints lp;
        FBox->Topology()->GetTopoArea(C, S, area, lp);
        const TPoint P1 = lp.P1(), P2 = lp.P2();
        bool done = false;
        TPoint F;
        // Entered away from both ends, as when a line meets the middle of this one: both ends are
        // drawn at once, and only the joins remain to be followed.
        if (!nearPt(E, P1) && !nearPt(E, P2)) {
            add(P1, AtStart);
            add(P2, AtStart);
            F = P2;
            done = true;
        } else {
            // Entered at one end, so F is the other. If a mergeable line joins there, F is left
            // for that join to draw; if not, it is drawn now.
            F = nearPt(E, P1) ? P2 : P1;
            bool joinAtF = false;
            for (int j = 0; j < int(sec.JoinResources.size()); ++j)
                if (mergeable(sec.JoinResources[std::size_t(j)], sec.JoinSections[std::size_t(j)]) &&
                    nearPt(centreOf(sec.JoinPlaces[std::size_t(j)]), F))
                    joinAtF = true;
            if (!joinAtF) {
                add(F, AtStart);
                done = true;
            }
        }
        bool back = false;
        TPoint lastPlace;
        for (int j = 0; j < int(sec.JoinResources.size()); ++j) {
            // The previous neighbour was a side branch: return to its join before looking at the
            // next one. Waiting until here spares the way back after the last branch when the
            // section is already drawn.
            if (back) {
                if (!traceBack(lastPlace, AtStart))
                    return fail();
                back = false;
            }
            TMyComponent *J = sec.JoinResources[std::size_t(j)];
            const int JS = sec.JoinSections[std::size_t(j)];
            // Asked again here, as walking an earlier neighbour may have visited this one by
            // another way.
            if (!mergeable(J, JS))
                continue;
            const TPoint O = centreOf(sec.JoinPlaces[std::size_t(j)]);
            lastPlace = O;
            // A join away from the current point is drawn first and then followed. If it is at F,
            // the section is complete; otherwise it is a side branch to return from. A join at the
            // current point itself is followed with its points put before the start of the result.
            if (!nearPt(O, E)) {
                add(O, AtStart);
                if (nearPt(E, F))
                    done = true;
                else
                    back = true;
                if (!walk(J, JS, AtStart))
                    return false;
            } else if (!walk(J, JS, true)) {
                return false;
            }
        }
        // The far end is still to be drawn, so the way back from the last side branch is needed
        // after all.
        if (!done) {
            if (back && !traceBack(lastPlace, AtStart))
                return fail();
            add(F, AtStart);
        }
        return true;
    }
    bool fail()
    {
        // The first message is kept, and the false result passes up through the callers of walk to
        // MergeLines.
        if (FError.isEmpty())
            FError = QStringLiteral("Топология мнемосхемы устарела: постройте её заново. Линии не объединены.");
        return false;
    }
};

} // namespace

// On success BaseLine and the other merged lines are freed, so the caller must not use pointers to
// them afterwards, those in Selected included. An empty result without an error means there was no
// box or BaseLine is no line.
TMergeResult MergeLines(TMyScrollBox *Box, const std::vector<TControl *> *Selected, TMyComponent *BaseLine)
{
    TMergeResult res;
    auto *baseLine = dynamic_cast<TLine *>(BaseLine);
    auto *basePoly = dynamic_cast<TMyPoliLine *>(BaseLine);
    if (!Box || (!baseLine && !basePoly))
        return res;
    const bool autoURI = Box->AutoSetURI();
    Box->SetAutoSetURI(false);
    // Puts the setting back on each way out, early returns included.
    struct Restore {
        TMyScrollBox *B;
        bool V;
        ~Restore() { B->SetAutoSetURI(V); }
    } restore{Box, autoURI};

    // Two selected polylines that touch: the other one is appended.
    if (Selected && Selected->size() == 2 && basePoly) {
        TControl *o = (*Selected)[0] == BaseLine ? (*Selected)[1] : (*Selected)[0];
        auto *other = dynamic_cast<TMyPoliLine *>(o);
        // This way needs no topology. If MergeWith refuses, the pair goes on to the general walk
        // below.
        if (other && other != basePoly && basePoly->MergeWith(other)) {
            other->TakeURIFrom(nullptr);
            other->Free();
            tidyMerged(basePoly);
            res.Result = basePoly;
            res.Merged = 2;
            return res;
        }
    }
    // The walk trusts sections and joins by position, so a topology that lacks the base line or
    // differs from the drawing is refused before a new line is created.
    if (!Box->IsTopology(false) || !Box->Topology()->ItemOf(BaseLine) || !Box->Topology()->MatchesDrawing()) {
        res.Error = QStringLiteral("Топология мнемосхемы устарела: постройте её заново. Линии не объединены.");
        return res;
    }

    auto *owner = BaseLine->Owner();
    auto *result = dynamic_cast<TMyPoliLine *>(TMyPoliLine::StaticClass()->CreateComponent(owner));
    // Freed again when the walk fails.
    struct Guard {
        TMyPoliLine *P;
        ~Guard()
        {
            if (P)
                P->Free();
        }
    } guard{result};
    result->Assign(BaseLine);
    copyStoredValues(BaseLine, result, true);
    result->SetBounds(0, 0, 1, 1);
    // Assign may bring the points of a polyline base; the walk must start from an empty list.
    result->Clear();
    TMerger m(Box, Selected, BaseLine);
    m.FResult = result;
    const TPoint s = m.FScroll;
    TPoint start;
    if (baseLine) {
        const TPoint a0 = baseLine->GetAnchorPoint(0), a1 = baseLine->GetAnchorPoint(1);
        const TPoint A0(s.X + baseLine->Left() + a0.X, s.Y + baseLine->Top() + a0.Y);
        const TPoint A1(s.X + baseLine->Left() + a1.X, s.Y + baseLine->Top() + a1.Y);
        const bool horz = isHorizontalLine(baseLine);
        result->SetSize(horz ? baseLine->PctHeight() : baseLine->PctWidth());
        result->SetAppointment(baseLine->Shape() == ltHorizontalB || baseLine->Shape() == ltVerticalB ? plaBus
                                                                                                      : plaLine);
        TTopoSection sec;
        Box->GetTopoSection(BaseLine, 0, sec);
        // Looks for the end with a join, so that the walk can start at the other and run towards
        // it without doubling back. A join at A1 decides at once and gives A0 as the start; one
        // only at A0 gives A1; with neither, A0 is used.
        int found = 0;
        for (int j = 0; j < int(sec.JoinResources.size()) && found != 2; ++j) {
            if (!m.mergeable(sec.JoinResources[std::size_t(j)], sec.JoinSections[std::size_t(j)]))
                continue;
            const TPoint c = centreOf(sec.JoinPlaces[std::size_t(j)]);
            if (nearPt(c, A1))
                found = 2;
            else if (nearPt(c, A0))
                found = 1;
        }
        start = found == 1 ? A1 : A0;
    } else {
        const TPoint p = basePoly->GetAPoint(0);
        start = TPoint(s.X + basePoly->Left() + p.X, s.Y + basePoly->Top() + p.Y);
    }
    m.add(start, false);
    if (!m.walk(BaseLine, 0, false)) {
        res.Error = m.FError;
        // Nothing of the drawing was touched: the sections keep their marks cleared.
        return res;
    }
    for (auto &[c, sec] : m.FVisited)
        if (TTopoItem *item = Box->Topology()->ItemOf(c); item && sec < int(item->Sections.size()))
            item->Sections[std::size_t(sec)].Tag = tstOccuped;

    tidyMerged(result);

    result->SetDopLine(ElementBorderWidth);
    result->SetHint(BaseLine->Hint());
    result->TakeMouseHandlersFrom(BaseLine);
    result->SetParent(BaseLine->Parent());
    result->SetRect();
    result->SaveInitValues(s);
    // From here on the result stays in the scheme, and the guard must no longer free it.
    guard.P = nullptr;
    // Has to come before the loop below, which frees BaseLine.
    result->TakeURIFrom(BaseLine);

    for (auto it = m.FMerged.rbegin(); it != m.FMerged.rend(); ++it) {
        TMyComponent *c = *it;
        if (c != BaseLine)
            c->TakeURIFrom(nullptr);
        c->Free();
    }
    res.Result = result;
    // Counts the base line too, since the walk enters it first.
    res.Merged = int(m.FMerged.size());
    // The topology names freed elements now; it is built again on demand.
    Box->DropTopology();
    result->Invalidate();
    return res;
}

// ---------------------------------------------------------------- conversion

TMyPoliLine *ConvertToPoly(TLine *ALine, int DopLine)
{
    if (!ALine)
        return nullptr;
    // The new line gets the owner of the old one and later its parent, so it takes the old place
    // in the scheme.
    auto *pl = dynamic_cast<TMyPoliLine *>(TMyPoliLine::StaticClass()->CreateComponent(ALine->Owner()));
    pl->SetDopLine(DopLine);
    pl->Assign(ALine);
    copyStoredValues(ALine, pl, true);
    pl->Clear();
    const int L = ALine->Left(), T = ALine->Top();
    TPoint p1, p2;
    if (ALine->Shape() == ltVerticalA || ALine->Shape() == ltVerticalB) {
        // For a vertical line the picture's width is the thickness, and the points run along its
        // middle. With Left 10, PctLeft 3 and size 5, x = 10 + 3 + 2 = 15.
        pl->SetSize(ALine->PctWidth());
        const int x = L + ALine->PctLeft() + pl->Size() / 2;
        p1 = TPoint(x, T + ALine->PctTop());
        p2 = TPoint(x, T + ALine->PctTop() + ALine->PctHeight());
    } else {
        pl->SetSize(ALine->PctHeight());
        const int y = T + ALine->PctTop() + pl->Size() / 2;
        p1 = TPoint(L + ALine->PctLeft(), y);
        p2 = TPoint(L + ALine->PctLeft() + ALine->PctWidth(), y);
    }
    pl->SetBounds(L, T, ALine->Width(), ALine->Height());
    // Bounds are set before the points, which are stored relative to them. The second point reads
    // the origin again because adding the first may have moved it.
    pl->Add(TPoint(p1.X - pl->Left(), p1.Y - pl->Top()), ptOrdinar);
    pl->Add(TPoint(p2.X - pl->Left(), p2.Y - pl->Top()), ptOrdinar);
    pl->SetAppointment(ALine->Shape() == ltHorizontalB || ALine->Shape() == ltVerticalB ? plaBus : plaLine);
    pl->SetTMA(ALine->TMA());
    pl->SetHint(ALine->Hint());
    pl->TakeMouseHandlersFrom(ALine);
    pl->SetParent(ALine->Parent());
    pl->SetRect();
    // Done while the old line still exists; it is freed next, and the caller's ALine is invalid
    // after that.
    pl->TakeURIFrom(ALine);
    ALine->Free();
    return pl;
}
