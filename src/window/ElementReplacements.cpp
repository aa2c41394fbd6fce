/*
 * Replaces canvas elements of one kind by another. Most commands pick their sources with
 * childrenOf and where, then hand them to replaceAll with a function that sets what differs in the
 * target. Buttons and buses have their own loops, since a measurement is filled property by
 * property and a transformer is placed against a line. In all of them the list of sources is
 * complete before the first element is freed, and geometry travels as a TGeometry that setGeometry
 * applies. Where a command needs the topology, it asks its questions before anything is replaced.
 */
#include "window/ElementReplacements.h"

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Figure.h"
#include "elements/kinds/Motor.h"
#include "elements/kinds/OffOn.h"
#include "elements/kinds/Off_Grnd.h"
#include "elements/kinds/Off_knf.h"
#include "elements/kinds/ShOff_Grnd.h"
#include "elements/kinds/Trans_2.h"
#include "elements/kinds/vexBtn.h"
#include "elements/model/Any.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoliLine.h"
#include "topology/Topology.h"

#include <QList>

#include <functional>

namespace
{

// Returns a separate list in canvas order, so callers can create and free components without
// disturbing an index loop over the canvas. The cast also accepts classes derived from T.
template <class T> QList<T *> childrenOf(TMyScrollBox *Canvas)
{
    QList<T *> out;
    for (int i = 0; i < Canvas->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<T *>(Canvas->Components(i)))
            out << e;
    return out;
}

// Numbering stays off while elements are replaced, so a target takes its
// source's number and no new one.
struct THeldNumbering {
    TMyScrollBox *Canvas;
    bool Old;
    explicit THeldNumbering(TMyScrollBox *C) : Canvas(C), Old(C->AutoSetURI()) { C->SetAutoSetURI(false); }
    // Restores the earlier setting instead of switching numbering on, so a canvas that had it off
    // keeps it off, and an early exit from the scope restores it too.
    ~THeldNumbering() { Canvas->SetAutoSetURI(Old); }
};

// The picture's rectangle is relative to the element's corner, while Bounds is in the same
// coordinates as the element's Left and Top. Both are needed to keep a picture in place when the
// box around it changes.
struct TGeometry {
    int PctLeft, PctTop, PctWidth, PctHeight;
    TRect Bounds;
};

TGeometry geometryOf(const TMyComponent *C)
{
    return {C->PctLeft(), C->PctTop(), C->PctWidth(), C->PctHeight(), C->BoundsRect()};
}

// The bounds place the element, the picture lands inside them; the element
// then fits its bounds to picture and text, the picture staying put.
void setGeometry(TMyComponent *C, const TGeometry &G)
{
    C->SetBoundsRect(G.Bounds);
    C->SetPictBounds(G.PctLeft, G.PctTop, G.PctWidth, G.PctHeight);
}

// Replaces every source (from the last to the first) by a new Dst that took
// its properties; Shape sets what the command changes. The count replaced.
template <class Src, class Dst>
int replaceAll(TMyScrollBox *Canvas, const QList<Src *> &Sources,
               const std::function<void(Src *, Dst *)> &Shape)
{
    // With nothing to replace, the function returns before the topology is dropped or the canvas
    // redrawn. A caller that wants the topology gone in that case too must drop it itself.
    if (Sources.isEmpty())
        return 0;
    Canvas->DropTopology();
    THeldNumbering held(Canvas);
    for (auto it = Sources.crbegin(); it != Sources.crend(); ++it) {
        Src *src = *it;
        auto *dst = new Dst(Canvas);
        // Assign comes first so that Shape can override what it copied; in the other order the
        // source's values could overwrite the command's changes.
        dst->Assign(src);
        if (Shape)
            Shape(src, dst);
        // The live state is carried over only when both kinds have one. Going through the common
        // base TMyComponent lets the same template serve pairs of classes that are unrelated to
        // each other.
        auto *liveSrc = dynamic_cast<TMyCompLive *>(static_cast<TMyComponent *>(src));
        auto *liveDst = dynamic_cast<TMyCompLive *>(static_cast<TMyComponent *>(dst));
        if (liveSrc && liveDst)
            liveDst->SetclState(liveSrc->clState());
        dst->SetParent(src->Parent());
        dst->TakeMouseHandlersFrom(src);
        // Placed first: a parentless element's number is not the canvas's.
        dst->TakeURIFrom(src);
        // The source goes last, because its parent, handlers and number are read in the steps
        // above. Its pointer in Sources is dangling from here on, and only the size of the list is
        // used afterwards.
        src->Free();
    }
    Canvas->Invalidate();
    return int(Sources.size());
}

template <class T> QList<T *> where(const QList<T *> &List, const std::function<bool(T *)> &Want)
{
    QList<T *> out;
    for (T *e : List)
        if (Want(e))
            out << e;
    return out;
}

// The same shape value, picture and bounds as the source.
template <class Src, class Dst> void sameShape(Src *S, Dst *D)
{
    // Geometry is applied after the shape value, so the source's box has the last word over any
    // size the new shape brings.
    const TGeometry g = geometryOf(S);
    D->SetShapeValue(S->ShapeValue());
    setGeometry(D, g);
}

} // namespace

int GroundsToShortGrounds(TMyScrollBox *Canvas)
{
    return replaceAll<TOff_Ground, TShOff_Ground>(Canvas, childrenOf<TOff_Ground>(Canvas),
                                                  sameShape<TOff_Ground, TShOff_Ground>);
}

int ShortGroundsToGrounds(TMyScrollBox *Canvas)
{
    return replaceAll<TShOff_Ground, TOff_Ground>(
        Canvas,
        where<TShOff_Ground>(childrenOf<TShOff_Ground>(Canvas), [](TShOff_Ground *e) { return !e->Regul(); }),
        sameShape<TShOff_Ground, TOff_Ground>);
}

int KnivesToSwitches(TMyScrollBox *Canvas)
{
    return replaceAll<TOff_Knife, TOffOn>(
        Canvas, childrenOf<TOff_Knife>(Canvas), [](TOff_Knife *S, TOffOn *D) {
            // A switch is square, so the longer side of the knife becomes both sides and the box
            // shifts by half the difference. For a 40 x 20 picture in a 44 x 24 box, d is 10: the
            // picture becomes 40 x 40, the box 44 x 44, and its top rises by 10. The middle stays
            // 12 below the old top, since -10 + 22 = 12.
            TGeometry g = geometryOf(S);
            if (S->ShapeValue() != 0) {
                D->SetDirection(TDirection(0));
                // The square keeps the knife's centre: the element moves, the
                // picture keeps its place inside it.
                const int d = (g.PctWidth - g.PctHeight) / 2;
                g.PctHeight = g.PctWidth;
                g.Bounds = Bounds(g.Bounds.Left, g.Bounds.Top - d, S->Width(), S->Width());
            } else {
                // The same for the upright knife, with the height as the side and Left moved
                // instead of Top.
                D->SetDirection(TDirection(1));
                const int d = (g.PctHeight - g.PctWidth) / 2;
                g.PctWidth = g.PctHeight;
                g.Bounds = Bounds(g.Bounds.Left - d, g.Bounds.Top, S->Height(), S->Height());
            }
            setGeometry(D, g);
        });
}

namespace
{
// Shared by both commands that start from a TOffOn; switches of any other OnOffType are left
// alone.
QList<TOffOn *> plainSwitches(TMyScrollBox *Canvas)
{
    return where<TOffOn>(childrenOf<TOffOn>(Canvas), [](TOffOn *e) { return e->OnOffType() == otOffOn; });
}
} // namespace

int SwitchesToKnives(TMyScrollBox *Canvas)
{
    return replaceAll<TOffOn, TOff_Knife>(Canvas, plainSwitches(Canvas), [](TOffOn *S, TOff_Knife *D) {
        const TGeometry g = geometryOf(S);
        const int dir = int(S->Direction());
        // The reverse of the choice in KnivesToSwitches, which gives direction 1 for shape value 0
        // and direction 0 otherwise. Here directions 1 and 3 both give 0. The geometry passes
        // unchanged, so a square box is not narrowed back to the knife's proportions.
        D->SetShapeValue(dir == 1 || dir == 3 ? 0 : 1);
        setGeometry(D, g);
    });
}

int SwitchesToSkis(TMyScrollBox *Canvas)
{
    return replaceAll<TOffOn, TMotor>(Canvas, plainSwitches(Canvas), [](TOffOn *S, TMotor *D) {
        const TGeometry s = geometryOf(S);
        D->SetShape(mshSki);
        D->SetTransparent(false);
        TGeometry g = s;
        // The orientation comes from the shape value here, not from Direction as in
        // SwitchesToKnives. The ski is half as thick as it is long and keeps the picture's centre:
        // a 40 x 40 picture becomes 40 x 20, and Top moves down by 40 / 2 - 40 / 4 = 10.
        if (S->ShapeValue() == 0) {
            D->SetDirection(TDirection(0));
            g.PctWidth = s.PctWidth;
            g.PctHeight = s.PctWidth / 2;
            g.Bounds = Bounds(S->Left(), S->Top() + s.PctHeight / 2 - s.PctWidth / 4, S->Width(),
                              S->Height() + (s.PctHeight - g.PctHeight) / 2);
        } else {
            D->SetDirection(TDirection(1));
            // For the upright ski the width is halved, and Left moves by the same rule: 10 for a
            // 40 x 40 picture.
            g.PctWidth = s.PctHeight / 2;
            g.PctHeight = s.PctHeight;
            g.Bounds = Bounds(S->Left() + s.PctWidth / 2 - s.PctHeight / 4, S->Top(),
                              S->Width() + (s.PctWidth - g.PctWidth) / 2, S->Height());
        }
        setGeometry(D, g);
    });
}

namespace
{
// Common to both commands on TAny, which differ only in the figure number they pass. The source's
// box is applied after shape and direction.
void anyToFigure(TAny *S, TFigure *D, int Shape)
{
    const TGeometry g = geometryOf(S);
    D->SetShape(Shape);
    D->SetDirection(S->Direction());
    setGeometry(D, g);
    D->SetMyLevel(S->MyLevel());
}
} // namespace

int HintedAnysToTrapeziums(TMyScrollBox *Canvas)
{
    // The test reads Hint(), not MyHint(). Add_Hint and AddHints write to Hint(), so text taken
    // from the signal table can make an element qualify as well.
    return replaceAll<TAny, TFigure>(
        Canvas, where<TAny>(childrenOf<TAny>(Canvas), [](TAny *e) { return !e->Hint().isEmpty(); }),
        [](TAny *S, TFigure *D) { anyToFigure(S, D, 175); });
}

int JoinedAnysToRectangles(TMyScrollBox *Canvas)
{
    const TSchemeTopology *topo = Canvas->Topology();
    // The list is filled here, while topo is still valid; replaceAll drops the topology before it
    // replaces anything, so topo must not be used after that call.
    const QList<TAny *> joined = where<TAny>(childrenOf<TAny>(Canvas), [topo](TAny *e) {
        TMyComponent *line = nullptr;
        int section = 0;
        return topo->FindLine(e, line, section, flfAll) && line;
    });
    const int n =
        replaceAll<TAny, TFigure>(Canvas, joined, [](TAny *S, TFigure *D) { anyToFigure(S, D, 172); });
    // Covers the case where no element was joined: replaceAll then returns without dropping the
    // topology.
    Canvas->DropTopology();
    return n;
}

int ButtonsToMeasurements(TMyScrollBox *Canvas)
{
    // The size must match exactly, because the geometry set below is written for a 40 x 20 button.
    const QList<TvexButton *> buttons = where<TvexButton>(
        childrenOf<TvexButton>(Canvas), [](TvexButton *b) { return b->Width() == 40 && b->Height() == 20; });
    if (buttons.isEmpty())
        return 0;
    Canvas->DropTopology();
    THeldNumbering held(Canvas);
    for (auto it = buttons.crbegin(); it != buttons.crend(); ++it) {
        TvexButton *b = *it;
        auto *c = new TCurrent(Canvas);
        c->SetMyLevel(b->MyLevel());
        c->SetFrameSize(2);
        c->SetBorder(false);
        c->SetAlignText(atBottom);
        c->SetAutoSize(false);
        c->SetParentFontIn(false);
        c->SetFontIn(b->Font());
        c->SetBVShape(bsBox);
        // The box is 2 wider on each side, so the picture covers exactly the old button. A button
        // at 100, 50 gives a box at 98, 48, and the picture inside it starts at 100, 50 again.
        setGeometry(c, {2, 2, 40, 20, Bounds(b->Left() - 2, b->Top() - 2, 44, 24)});
        c->SetVFormat(b->Caption().trimmed());
        c->SetKadrGo(b->KadrGo());
        c->SetKadrX(b->KadrX());
        c->SetKadrY(b->KadrY());
        c->SetNColor1(0);
        c->SetNColor5(0);
        c->SetNColorB(-1);
        c->SetOwnValue(1);
        c->SetParentColor(false);
        c->SetColor(b->Color());
        c->SetParent(b->Parent());
        c->TakeMouseHandlersFrom(b);
        b->Free();
    }
    Canvas->Invalidate();
    return int(buttons.size());
}

namespace
{

TRect pictureOf(const TMyComponent *C)
{
    return Bounds(C->Left() + C->PctLeft(), C->Top() + C->PctTop(), C->PctWidth(), C->PctHeight());
}

// The section is stored by value, so placing the transformer later needs neither the line nor the
// topology.
struct TBusJob {
    TFigure *Bus;
    TRect S; // the joined line section
    bool Horizontal;
};

} // namespace

int BusesToTransformers(TMSB *Canvas, int DopLine)
{
    const TSchemeTopology *topo = Canvas->Topology();
    QList<TBusJob> jobs;
    TListOfSelect *sel = Canvas->ListOfSelect.get();
    // Without a selection list the loop starts at -1 and no job is made, so the code below, which
    // uses sel unchecked, is reached only when the list exists.
    for (int i = sel ? sel->Count() - 1 : -1; i >= 0; --i) {
        auto *f = dynamic_cast<TFigure *>(sel->GetControl(i));
        if (!f || f->Appointment() != fgaBus)
            continue;
        TMyComponent *line = nullptr;
        int section = 0;
        if (!topo->FindLine(f, line, section, flfAll) || !line)
            continue;
        // A polyline answers for the one section found, a TLine for its whole picture. A TLine of
        // any shape but the two horizontal ones counts as vertical, and another kind of line makes
        // no job.
        if (auto *pl = dynamic_cast<TMyPoliLine *>(line))
            jobs << TBusJob{f, pl->GetSectBoundsRect(section), pl->GetSectOrient(section) == soHorz};
        else if (auto *l = dynamic_cast<TLine *>(line))
            jobs << TBusJob{f, pictureOf(l), l->Shape() == ltHorizontalA || l->Shape() == ltHorizontalB};
    }
    if (jobs.isEmpty()) {
        Canvas->DropTopology();
        return 0;
    }
    const int D = DopLine;
    {
        THeldNumbering held(Canvas);
        for (const TBusJob &j : jobs) {
            TFigure *f = j.Bus;
            const TRect R = pictureOf(f), &S = j.S;
            auto *t = new TTrans_2(Canvas);
            t->Assign(f);
            t->SetRegul(false);
            t->SetDuga(false);
            t->SetShape(j.Horizontal ? ltTrans_2Horizontal : ltTrans_2Vertical);
            // T is the thickness of the line, used to centre the transformer across it. The
            // picture is 38 along the line and 25 across, and D is added on all four sides.
            const int T = j.Horizontal ? S.Height() : S.Width();
            const int pw = j.Horizontal ? 38 : 25, ph = j.Horizontal ? 25 : 38;
            const int W = pw + 2 * D, H = ph + 2 * D;
            int left = f->Left(), top = f->Top();
            if (j.Horizontal) {
                // The transformer goes to the end of the line past which the bus sticks out, the
                // left end winning if both qualify. With D = 4 and S.Left = 100, left is 59, so
                // the picture runs from 63 to 101 and overlaps the line's end by one. A bus that
                // passes neither end keeps its own left.
                if (R.Left < S.Left) {
                    left = S.Left - pw - D + 1;
                    t->SetAlignText(atLeft);
                } else if (S.Right < R.Right) {
                    left = S.Right - D - 1;
                    t->SetAlignText(atRight);
                }
                // With S.Top = 50, T = 4 and D = 4, H is 33 and top is 2 + 50 - 16 = 36, which
                // centres the box on the line to within the rounding of the halves.
                top = T / 2 + S.Top - H / 2;
            } else {
                if (R.Top < S.Top) {
                    top = S.Top - ph - D + 1;
                    t->SetAlignText(atTop);
                } else if (S.Bottom < R.Bottom) {
                    top = S.Bottom - D - 1;
                    t->SetAlignText(atBottom);
                }
                left = T / 2 + S.Left - W / 2;
            }
            setGeometry(t, {D, D, pw, ph, Bounds(left, top, W, H)});
            t->SetTxtVisible(f->TxtVisible());
            t->SetParent(f->Parent());
            t->TakeMouseHandlersFrom(f);
            t->TakeURIFrom(f);
            // The bus leaves the selection before it is freed, so the list keeps no pointer to a
            // deleted element. The transformer enters it once it has its parent and number.
            sel->SetSel(f, false);
            f->Free();
            t->SetSelect(true);
            sel->SetSel(t, true);
        }
    }
    Canvas->DropTopology();
    Canvas->Invalidate();
    return int(jobs.size());
}

void SetPolylineBorders(TMyScrollBox *Canvas, int DopLine)
{
    for (TMyPoliLine *p : childrenOf<TMyPoliLine>(Canvas))
        p->SetDopLine(DopLine);
    Canvas->Invalidate();
}
