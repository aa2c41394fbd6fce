/*
 * Lets the user draw, select, move and reorder figures on one layer of a picture, and paints that
 * layer among the others. Widget events are shifted by the ruler size into picture coordinates and
 * passed to MouseDown, MouseMove and MouseUp, which share the drag state, the tool and the
 * selection. FCurrent and FMultiSel hold one-based indices into the current layer's array, whose
 * order is also the painting order, so commands that delete or reorder shapes must deal with stale
 * indices. Painting goes through Render, which keeps images of the layers below and above the
 * current one and compares their shapes to see whether they still fit.
 */
#include "properties/ShapeCanvas.h"

#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/vcl/Graphics.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{

// X11 key symbols of the two Shift keys.
constexpr quint32 XK_Shift_L = 0xffe1;
constexpr quint32 XK_Shift_R = 0xffe2;

int dist(TPoint a, TPoint b)
{
    return RoundHalfAway(std::hypot(double(a.X) - b.X, double(a.Y) - b.Y));
}

long long cross(long long x1, long long y1, long long x2, long long y2)
{
    return x1 * y2 - y1 * x2;
}

// These kinds use PtC and PtD besides the box corners PtA and PtB.
bool isRadial(TTypeFigure t)
{
    return t == Arc_ || t == Chord_ || t == Pie_;
}

// These kinds keep their outline in Coordinates; their hit tests and painting ignore PtA and PtB.
bool isPoly(TTypeFigure t)
{
    return t == Polygon_ || t == Polyline_;
}

void warn(const QString &Text, const QString &Caption)
{
    auto dlg = CreateMessageDialog(Text, mtWarning, mbOK);
    dlg->setWindowTitle(Caption);
    TDialogQuestion q;
    q.Kind = dkMessage;
    q.Caption = Caption;
    q.Text = Text;
    q.DlgType = mtWarning;
    q.Buttons = mbOK;
    ExecQuestion(dlg.get(), q, nullptr);
}

// Indexed directly by TTypeFigure in status(), so the order must follow the enumeration and a new
// figure kind needs an entry here.
const char *const TypeNames[] = {"Линия", "Прямо-ик", "Эллипс", "Дуга", "Сегмент", "Сектор", "Много-ик", "Ломаная"};

} // namespace

// A and B are the corners of the ellipse's box, PC and PD the points that set where the curve
// starts and ends. Other figure types draw nothing.
void DrawRadialFigure(TCanvas *C, TTypeFigure Type, TPoint A, TPoint B, TPoint PC, TPoint PD)
{
    switch (Type) {
    case Arc_:
        C->Arc(A.X, A.Y, B.X, B.Y, PC.X, PC.Y, PD.X, PD.Y);
        break;
    case Chord_:
        C->Chord(A.X, A.Y, B.X, B.Y, PC.X, PC.Y, PD.X, PD.Y);
        break;
    case Pie_:
        C->Pie(A.X, A.Y, B.X, B.Y, PC.X, PC.Y, PD.X, PD.Y);
        break;
    default:
        break;
    }
}

TShapeCanvas::TShapeCanvas(TShapePicture *Picture, QWidget *parent) : QWidget(parent), FPic(Picture)
{
    setObjectName(QStringLiteral("PaintBox1"));
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    SymColors = {clBlack, clBlack, clBlack, clBlack};
    ResizePicture();
}

// Must be called again whenever the picture's size changes, since the widget size is fixed here.
// The extra pixel matches the rendered image, which is Width + 1 by Height + 1.
void TShapeCanvas::ResizePicture()
{
    setFixedSize(FPic->Width + RulerSize + 1, FPic->Height + RulerSize + 1);
    update();
}

TShapeArray &TShapeCanvas::Shapes()
{
    return FPic->Layer(CurLayer).Shapes;
}

TShapeArray &TShapeCanvas::Clipboard()
{
    // One array for the whole process, so shapes copied in one canvas can be pasted into another.
    static TShapeArray clip;
    return clip;
}

void TShapeCanvas::SetTool(TShapeTool Tool)
{
    if (FTool == Tool)
        Tool = tlNone; // a second click releases the tool
    // Leaving a polygon or polyline tool is what ends the figure being built. The figure stays in
    // the layer with the vertices it has; the next click with such a tool starts a new one.
    if ((FTool == tlPolygon || FTool == tlPolyline) && FBuilding) {
        FBuilding = false;
        FCurrent = 0;
    }
    FTool = Tool;
    setCursor(Tool == tlNone ? Qt::ArrowCursor : Qt::CrossCursor);
    update();
}

// Without All, the multiple selection and a figure under construction survive; just the current
// shape and the drag are dropped.
void TShapeCanvas::ClearSelection(bool All)
{
    FCurrent = 0;
    FDrag = dsNone;
    if (All) {
        FMultiSel.clear();
        FBuilding = false;
    }
    selectionChanged();
    update();
}

void TShapeCanvas::selectionChanged()
{
    if (OnSelectionChanged)
        OnSelectionChanged();
    status();
}

bool TShapeCanvas::layerShown(int iL) const
{
    // Layers beyond the end of LayerShown count as shown, so an empty list hides nothing.
    return iL >= int(LayerShown.size()) || LayerShown[std::size_t(iL)];
}

TShapeAttrs TShapeCanvas::ShownAttrs() const
{
    // FCurrent is one-based and 0 means no current shape; then, or when the index is past the end,
    // the defaults for new shapes are returned.
    if (FCurrent <= 0 || FCurrent > int(FPic->Layer(CurLayer).Shapes.size()))
        return Attrs;
    const TLigne &l = FPic->Layer(CurLayer).Shapes[std::size_t(FCurrent - 1)];
    return {l.LineColor, l.LineStyle, l.LineMode, l.LineWidth, l.LineBrushColor, l.LineBrushStyle};
}

void TShapeCanvas::ApplyAttrs(const TShapeAttrs &A)
{
    // Changes are found against the previous defaults, not against each shape. If just the colour
    // differs, selected shapes with widths 1 and 3 both take the colour and keep their widths.
    const TShapeAttrs old = Attrs;
    Attrs = A;
    auto apply = [&](TLigne &l, bool brushStyleOnly) {
        if (!brushStyleOnly) {
            // A value the user gives is the shape's own: written with it.
            if (A.PenColor != old.PenColor) {
                l.LineColor = A.PenColor;
                l.AttrSet |= saPenColor;
            }
            if (A.PenStyle != old.PenStyle) {
                l.LineStyle = std::uint8_t(A.PenStyle);
                l.AttrSet |= saPenStyle;
            }
            if (A.PenMode != old.PenMode) {
                l.LineMode = std::uint8_t(A.PenMode);
                l.AttrSet |= saPenMode;
            }
            if (A.PenWidth != old.PenWidth) {
                l.LineWidth = A.PenWidth;
                l.AttrSet |= saPenWidth;
            }
            if (A.BrushColor != old.BrushColor) {
                l.LineBrushColor = A.BrushColor;
                l.AttrSet |= saBrushColor;
            }
        }
        if (A.BrushStyle != old.BrushStyle) {
            l.LineBrushStyle = std::uint8_t(A.BrushStyle);
            l.AttrSet |= saBrushStyle;
        }
    };
    TShapeArray &s = Shapes();
    for (int i : FMultiSel)
        if (i >= 1 && i <= int(s.size()))
            apply(s[std::size_t(i - 1)], false);
    // While a multiple selection exists, the current shape takes just a changed brush style here;
    // if it belongs to the selection, the loop above has already given it the rest.
    if (FCurrent >= 1 && FCurrent <= int(s.size()))
        apply(s[std::size_t(FCurrent - 1)], !FMultiSel.empty());
    update();
}

// ---------------------------------------------------------------- geometry

bool TShapeCanvas::NearPoint(TPoint P, TPoint Q, int t)
{
    return dist(P, Q) < t;
}

bool TShapeCanvas::NearLine(TPoint P, TPoint A, TPoint B, int t)
{
    // A vertical line has no slope, so k = 0 stands in for it and the last test of this method
    // handles that case.
    const double k = A.X == B.X ? 0 : double(A.Y - B.Y) / double(A.X - B.X);
    const int d = RoundHalfAway(std::fabs(k * (P.X - A.X) - (P.Y - A.Y)) / std::sqrt(k * k + 1));
    // The sum of the distances to both ends keeps the hit near the segment rather than the endless
    // line. For A (0,0), B (10,0), P (5,3) it is 6 + 6 <= 3 + 10, a hit; for P (14,0) it is 14 + 4
    // > 0 + 10, a miss.
    if (d <= t && dist(P, A) + dist(P, B) <= d + dist(A, B))
        return true;
    // Catches vertical lines by their horizontal distance. A horizontal line also has k = 0, but
    // its Y range is empty, so it cannot match here.
    return k == 0 && std::abs(P.X - A.X) < t && P.Y > std::min(A.Y, B.Y) && P.Y < std::max(A.Y, B.Y);
}

// Computes the ellipse equation, which gives 1 on the rim and less inside, and accepts values from
// lo to hi. With 0.8 to 1.2 and a radius of 50, whole-pixel distances 45 to 54 along the axis hit.
// A box with a zero radius is rejected before the division.
bool TShapeCanvas::InEllipse(TPoint P, TPoint A, TPoint B, double lo, double hi)
{
    const int rx = RoundHalfAway(std::fabs(B.X - A.X) / 2.0), ry = RoundHalfAway(std::fabs(B.Y - A.Y) / 2.0);
    if (rx == 0 || ry == 0)
        return false;
    const double ox = (A.X + B.X) / 2.0, oy = (A.Y + B.Y) / 2.0;
    const double v = (P.X - ox) * (P.X - ox) / (double(rx) * rx) + (P.Y - oy) * (P.Y - oy) / (double(ry) * ry);
    return v >= lo && v <= hi;
}

// Counts the edges crossed by a horizontal line through P on either side; inside means an odd
// count on both. In a square from (0,0) to (10,10), P (5,5) has one on each side, while P (15,5)
// has two on the left and none on the right.
bool TShapeCanvas::InPolygon(TPoint P, const std::vector<TPoint> &V)
{
    if (V.size() < 2)
        return false;
    std::vector<TPoint> w = V;
    if (!(w.front() == w.back()))
        w.push_back(w.front());
    int left = 0, right = 0;
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        const TPoint a = w[i], b = w[i + 1];
        // Skips edges that do not cross the level of P, horizontal ones included, which also keeps
        // the division below from having a zero divisor. A vertex where the outline passes through
        // that level is counted once, not twice.
        if ((a.Y > P.Y) == (b.Y > P.Y))
            continue;
        const double x = a.X + double(P.Y - a.Y) * (b.X - a.X) / double(b.Y - a.Y);
        (x < P.X ? left : right)++;
    }
    return left % 2 == 1 && right % 2 == 1;
}

TPoint TShapeCanvas::SnapPoint(TPoint P, int Step)
{
    if (Step <= 0)
        return P;
    // Rounds to the nearest grid line: with step 15, 22 becomes 15 and 23 becomes 30. A step of
    // zero or less leaves the point as it was.
    return TPoint(RoundHalfAway(double(P.X) / Step) * Step, RoundHalfAway(double(P.Y) / Step) * Step);
}

int TShapeCanvas::tolerance(const TLigne &l) const
{
    // Half the real pen width, but at least 5 pixels, so thin lines can still be picked; a width
    // of 20 gives 10. SetWidth comes first because stored widths may be symbolic negative numbers.
    return std::max(5, SetWidth(l.LineWidth) / 2);
}

bool TShapeCanvas::bodyHit(const TLigne &l, TPoint P) const
{
    const TPoint a = l.PtA, b = l.PtB;
    const double ox = (a.X + b.X) / 2.0, oy = (a.Y + b.Y) / 2.0;
    switch (l.TypeFigure) {
    case Line_:
        return NearLine(P, a, b, tolerance(l));
    case Rect_:
        // The corners may be in any order. The comparison is strict, so a point exactly on the
        // border is not inside.
        return P.X > std::min(a.X, b.X) && P.X < std::max(a.X, b.X) && P.Y > std::min(a.Y, b.Y) &&
               P.Y < std::max(a.Y, b.Y);
    case Eclipse_:
        return InEllipse(P, a, b);
    case Arc_:
        // An arc has no filled body, so a band around the rim of the whole ellipse is tested,
        // whichever part of it is drawn.
        return InEllipse(P, a, b, 0.8, 1.2);
    case Pie_:
        // Two cross products about the centre place P between the radii to PtC and PtD. With the
        // centre at (0,0), PtC (10,0) and PtD (0,-10), the point (3,-3) gives 30 and -30, a hit.
        return InEllipse(P, a, b) &&
               (P.X - ox) * (l.PtC.Y - oy) - (P.Y - oy) * (l.PtC.X - ox) > 0 &&
               (P.X - ox) * (l.PtD.Y - oy) - (P.Y - oy) * (l.PtD.X - ox) < 0;
    case Chord_:
        // The sign of the cross product tells on which side of the line from PtD to PtC the point
        // lies; points on the line count as hits.
        return InEllipse(P, a, b) &&
               cross(P.X - l.PtD.X, P.Y - l.PtD.Y, l.PtC.X - l.PtD.X, l.PtC.Y - l.PtD.Y) >= 0;
    case Polygon_:
        return InPolygon(P, l.Coordinates);
    case Polyline_:
        // Tests each segment with a fixed tolerance of 5, whatever the pen width. A polyline with
        // a single vertex has no segment and is not hit.
        for (std::size_t i = 0; i + 1 < l.Coordinates.size(); ++i)
            if (NearLine(P, l.Coordinates[i], l.Coordinates[i + 1], 5))
                return true;
        return false;
    }
    return false;
}

// ---------------------------------------------------------------- mouse

void TShapeCanvas::MouseDown(TPoint P, bool Ctrl)
{
    // Runs in three steps: an active tool adds a shape or vertex, then the handles and bodies are
    // searched for what lies under P, and last the modifiers change the selection or the vertices.
    // A new shape is appended in front, so the search usually finds it at once.
    FDrag = dsNone;
    // New geometry uses the grid point that the last MouseMove stored; the hit tests below keep
    // the unsnapped P.
    const TPoint click = FTool != tlNone && Snap && FClickSnapped ? FClick : P;
    TShapeArray &s = Shapes();
    if (FTool != tlNone) {
        // The returned reference points into the shape array and holds just until the next
        // insertion. Lines get no brush values from the defaults.
        auto add = [&](TTypeFigure type, TPoint a, TPoint b) -> TLigne & {
            TLigne l;
            l.TypeFigure = type;
            l.PtA = a;
            l.PtB = b;
            l.LineColor = Attrs.PenColor;
            l.LineStyle = std::uint8_t(Attrs.PenStyle);
            l.LineMode = std::uint8_t(Attrs.PenMode);
            l.LineWidth = Attrs.PenWidth;
            if (type != Line_) {
                l.LineBrushColor = Attrs.BrushColor;
                l.LineBrushStyle = std::uint8_t(Attrs.BrushStyle);
            }
            s.push_back(std::move(l));
            return s.back();
        };
        const int x = click.X, y = click.Y;
        switch (FTool) {
        case tlLine:
            // New figures have a fixed size around the click: a click at (100,100) gives a line
            // from (70,130) to (130,70). The user then drags the handles.
            add(Line_, {x - 30, y + 30}, {x + 30, y - 30});
            break;
        case tlRect:
        case tlEllipse:
            add(FTool == tlRect ? Rect_ : Eclipse_, {x - 30, y - 30}, {x + 30, y + 30});
            break;
        case tlArc:
        case tlChord:
        case tlPie: {
            // For a click at (100,100) the box runs from (40,40) to (190,130), with PtC on the
            // click and PtD at (160,160).
            TLigne &l = add(FTool == tlArc ? Arc_ : FTool == tlChord ? Chord_ : Pie_, {x - 60, y - 60}, {x + 90, y + 30});
            l.PtC = {x, y};
            l.PtD = {x + 60, y + 60};
            break;
        }
        case tlPolygon:
        case tlPolyline:
            // Later clicks extend the last shape of the layer, so the figure being built must stay
            // last. The empty test covers a layer emptied meanwhile, where back() would be
            // undefined.
            if (!FBuilding || s.empty()) {
                add(FTool == tlPolygon ? Polygon_ : Polyline_, {}, {}).Coordinates.push_back(click);
                FBuilding = true;
            } else {
                s.back().Coordinates.push_back(click);
            }
            break;
        case tlNone:
            break;
        }
    }
    const int tool = FTool;
    (void)tool;
    // Handles, from the front shape to the back one.
    FCurrent = 0;
    // Handles of all shapes are tried before any body, so a handle stays reachable even when
    // another figure covers it. The end of the array is painted last, hence the walk from the end.
    for (int i = int(s.size()); i >= 1 && FCurrent == 0; --i) {
        const TLigne &l = s[std::size_t(i - 1)];
        const int t = tolerance(l);
        if (!isPoly(l.TypeFigure)) {
            if (NearPoint(P, l.PtA, t))
                FDrag = dsA;
            else if (NearPoint(P, l.PtB, t))
                FDrag = dsB;
            else if (isRadial(l.TypeFigure) && NearPoint(P, l.PtC, t))
                FDrag = dsC;
            else if (isRadial(l.TypeFigure) && NearPoint(P, l.PtD, t))
                FDrag = dsD;
        } else if (l.CorLen() >= 3) {
            // Walks from the newest vertex, which therefore wins where several lie together.
            // Figures with fewer than three vertices offer no vertex handles.
            for (int v = l.CorLen() - 1; v >= 0; --v)
                if (NearPoint(P, l.Coordinates[std::size_t(v)], t)) {
                    FDrag = dsVertex;
                    FDragVertex = v;
                    break;
                }
        }
        if (FDrag != dsNone)
            FCurrent = i;
    }
    if (FCurrent == 0)
        for (int i = int(s.size()); i >= 1; --i)
            if (bodyHit(s[std::size_t(i - 1)], P)) {
                FCurrent = i;
                FDrag = dsMove;
                break;
            }
    // The starting point from which MouseMove measures its first step.
    FOrigin = P;
    if (FCurrent > 0) {
        setCursor(Qt::SizeAllCursor);
        TLigne &l = s[std::size_t(FCurrent - 1)];
        // Ctrl toggles the shape in the multiple selection. Taking it out also ends the drag;
        // adding it leaves the drag set, so a body hit can move the whole group at once. A plain
        // click on a shape leaves the group alone, so the group can be dragged without Ctrl.
        if (Ctrl) {
            auto it = std::find(FMultiSel.begin(), FMultiSel.end(), FCurrent);
            if (it != FMultiSel.end()) {
                FMultiSel.erase(it);
                FCurrent = 0;
                FDrag = dsNone;
            } else {
                FMultiSel.push_back(FCurrent);
            }
        } else if (FShift == shLeft && isPoly(l.TypeFigure)) {
            // With the left Shift held, a click on the figure appends a vertex at the end of its
            // outline.
            l.Coordinates.push_back(click);
        } else if (FShift == shRight && isPoly(l.TypeFigure) && l.CorLen() > 3) {
            // With the right Shift held, the last vertex goes, down to a minimum of three. The
            // drag is cancelled because FDragVertex may name the removed vertex.
            l.Coordinates.pop_back();
            FDrag = dsNone;
        }
    } else {
        // A click on empty space is what drops the group.
        FMultiSel.clear();
    }
    selectionChanged();
    update();
}

// Shifts the four points for any figure kind, used or not; Vertices decides whether Coordinates
// move as well.
void TShapeCanvas::moveShape(TLigne &l, int dx, int dy, bool Vertices) const
{
    for (TPoint *p : {&l.PtA, &l.PtB, &l.PtC, &l.PtD}) {
        p->X += dx;
        p->Y += dy;
    }
    if (Vertices)
        for (TPoint &v : l.Coordinates) {
            v.X += dx;
            v.Y += dy;
        }
}

void TShapeCanvas::MouseMove(TPoint P)
{
    FPointer = P;
    if (FTool != tlNone && Snap) {
        // Stored for MouseDown, which places new figures at this grid point when snapping is on.
        FClick = SnapPoint(P, FPic->GridStep);
        FClickSnapped = true;
    } else {
        FClickSnapped = false;
    }
    TShapeArray &s = Shapes();
    // Positions outside the picture are ignored during a drag, so the shape stays where the last
    // inside position put it.
    if (FDrag != dsNone && P.X >= 0 && P.Y >= 0 && P.X <= FPic->Width && P.Y <= FPic->Height) {
        if (Snap) {
            P = SnapPoint(P, FPic->GridStep);
            // Both ends are snapped, so the step is a whole number of grid cells. With step 20, an
            // origin of 33 becomes 40 and a pointer at 52 becomes 60, giving 20; a shape at 7
            // moves to 27 and keeps its offset from the grid.
            FOrigin = SnapPoint(FOrigin, FPic->GridStep);
        }
        const int dx = P.X - FOrigin.X, dy = P.Y - FOrigin.Y;
        if (!FMultiSel.empty() && FDrag == dsMove) {
            for (int i : FMultiSel)
                if (i >= 1 && i <= int(s.size()))
                    moveShape(s[std::size_t(i - 1)], dx, dy, true);
            // The origin follows the pointer, since the next event must add just the new part of
            // the movement.
            FOrigin = P;
        } else if (FCurrent >= 1 && FCurrent <= int(s.size())) {
            TLigne &l = s[std::size_t(FCurrent - 1)];
            const bool square = FShift == shLeft;
            switch (FDrag) {
            case dsA:
                if (l.TypeFigure == Line_) {
                    l.PtA = P;
                } else if (P.X < l.PtB.X && P.Y < l.PtB.Y) {
                    // For boxed figures PtA must stay left of and above PtB; a position that would
                    // turn the box over is ignored. Lines have no such limit.
                    if (isRadial(l.TypeFigure)) {
                        // PtC travels with this corner, PtD with the other. The shift needs the
                        // old PtA, so it is computed before PtA is replaced.
                        l.PtC.X += P.X - l.PtA.X;
                        l.PtC.Y += P.Y - l.PtA.Y;
                    }
                    l.PtA = P;
                    // The left Shift makes the box square by deriving Y from X: with PtB (100,80)
                    // and PtA.X = 40, PtA.Y becomes 20, a box of 60 by 60.
                    if (square)
                        l.PtA.Y = l.PtA.X + l.PtB.Y - l.PtB.X;
                }
                break;
            case dsB:
                if (l.TypeFigure == Line_) {
                    l.PtB = P;
                } else if (P.X > l.PtA.X && P.Y > l.PtA.Y) {
                    if (isRadial(l.TypeFigure)) {
                        l.PtD.X += P.X - l.PtB.X;
                        l.PtD.Y += P.Y - l.PtB.Y;
                    }
                    l.PtB = P;
                    // The same rule from the other corner: PtA (10,20) and PtB.X = 70 give PtB.Y =
                    // 80.
                    if (square)
                        l.PtB.Y = l.PtB.X + l.PtA.Y - l.PtA.X;
                }
                break;
            case dsC:
                l.PtC = P;
                break;
            case dsD:
                l.PtD = P;
                break;
            case dsVertex:
                if (FDragVertex >= 0 && FDragVertex < l.CorLen())
                    l.Coordinates[std::size_t(FDragVertex)] = P;
                break;
            case dsMove:
                moveShape(l, dx, dy, l.CorLen() >= 3);
                FOrigin = P;
                break;
            case dsNone:
                break;
            }
        }
        update();
    } else if (FDrag == dsNone) {
        // With no drag running, the shapes are searched just to choose the cursor; the selection
        // does not change.
        bool over = false;
        for (const TLigne &l : s) {
            const int t = tolerance(l);
            over = bodyHit(l, P) || NearPoint(P, l.PtA, t) || NearPoint(P, l.PtB, t) ||
                   (isRadial(l.TypeFigure) && (NearPoint(P, l.PtC, t) || NearPoint(P, l.PtD, t)));
            for (const TPoint &v : l.Coordinates)
                over = over || NearPoint(P, v, t);
            if (over)
                break;
        }
        if (FTool != tlNone)
            setCursor(Qt::CrossCursor);
        else
            setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The line from the last vertex to the pointer is part of the rendered image and must
        // follow each move.
        if (FBuilding)
            update();
    }
    status();
}

void TShapeCanvas::MouseUp()
{
    FDrag = dsNone;
    setCursor(FTool == tlNone ? Qt::ArrowCursor : Qt::CrossCursor);
    // These tools make one figure per choice and switch off when the button is released, and
    // OnToolReleased reports it. Polygon and polyline stay active because they need several
    // clicks.
    if (FTool != tlNone && FTool != tlPolygon && FTool != tlPolyline) {
        FTool = tlNone;
        setCursor(Qt::ArrowCursor);
        if (OnToolReleased)
            OnToolReleased();
    }
}

void TShapeCanvas::status()
{
    if (!OnStatus)
        return;
    TShapeStatus st;
    st.X = QString::number(FPointer.X);
    st.Y = QString::number(FPointer.Y);
    const TShapeArray &s = FPic->Layer(CurLayer).Shapes;
    const QString dash = QStringLiteral("-");
    // Dashes stay in place when no shape is current, and for polygons and polylines, which report
    // just their type and no box.
    st.X1 = st.Y1 = st.X2 = st.Y2 = st.Width = st.Height = st.Diagonal = st.Type = dash;
    if (FCurrent >= 1 && FCurrent <= int(s.size())) {
        const TLigne &l = s[std::size_t(FCurrent - 1)];
        st.Type = QString::fromUtf8(TypeNames[l.TypeFigure]);
        if (!isPoly(l.TypeFigure)) {
            st.X1 = QString::number(l.PtA.X);
            st.Y1 = QString::number(l.PtA.Y);
            st.X2 = QString::number(l.PtB.X);
            st.Y2 = QString::number(l.PtB.Y);
            st.Width = QString::number(std::abs(l.PtB.X - l.PtA.X));
            st.Height = QString::number(std::abs(l.PtB.Y - l.PtA.Y));
            st.Diagonal = QString::number(dist(l.PtA, l.PtB));
        }
    }
    OnStatus(st);
}

// ---------------------------------------------------------------- commands

void TShapeCanvas::DeleteLine(int LigneInd)
{
    // Takes a one-based index and ignores one out of range. Shapes after it move down by one, so
    // callers must drop or adjust the indices they hold.
    TShapeArray &s = Shapes();
    if (LigneInd >= 1 && LigneInd <= int(s.size())) {
        s.erase(s.begin() + (LigneInd - 1));
        FPic->Layer(CurLayer).ShapeRemoved(LigneInd - 1);
    }
}

void TShapeCanvas::DeleteSelected()
{
    if (!FMultiSel.empty()) {
        std::vector<int> sel = FMultiSel;
        // Deleting from the highest index keeps the remaining ones valid: with 2 and 5, removing 2
        // first would turn 5 into 4. Duplicates are dropped because a second deletion would hit a
        // neighbour.
        std::sort(sel.begin(), sel.end(), std::greater<int>());
        sel.erase(std::unique(sel.begin(), sel.end()), sel.end());
        for (int i : sel)
            DeleteLine(i);
        FMultiSel.clear();
    } else if (FCurrent > 0) {
        DeleteLine(FCurrent);
    } else {
        warn(QStringLiteral("Невозможно удалить фигуру!"), QStringLiteral("Фигура не выделена!"));
    }
    FCurrent = 0;
    FDrag = dsNone;
    setCursor(Qt::ArrowCursor);
    selectionChanged();
    update();
}

void TShapeCanvas::ToBack()
{
    TShapeArray &s = Shapes();
    if (FCurrent < 1 || FCurrent > int(s.size())) {
        warn(QStringLiteral("Невозможно переместить фигуру!"), QStringLiteral("Фигура не выделена!"));
        return;
    }
    // Moves the shape to the start of the array, which is painted first, and keeps the order of
    // the rest: with FCurrent = 3, a b c d becomes c a b d.
    std::rotate(s.begin(), s.begin() + (FCurrent - 1), s.begin() + FCurrent);
    // The old index now names another shape, so it is cleared.
    FCurrent = 0;
    selectionChanged();
    update();
}

void TShapeCanvas::ToFront()
{
    TShapeArray &s = Shapes();
    if (FCurrent < 1 || FCurrent > int(s.size())) {
        warn(QStringLiteral("Невозможно переместить фигуру!"), QStringLiteral("Фигура не выделена!"));
        return;
    }
    // The reverse of ToBack: with FCurrent = 2, a b c d becomes a c d b, and b is painted last.
    std::rotate(s.begin() + (FCurrent - 1), s.begin() + FCurrent, s.end());
    FCurrent = 0;
    selectionChanged();
    update();
}

void TShapeCanvas::SortBySize()
{
    TShapeArray &s = Shapes();
    auto extent = [](const TLigne &l) {
        if (!isPoly(l.TypeFigure) || l.Coordinates.empty())
            return std::pair<TPoint, TPoint>(l.PtA, l.PtB);
        TPoint lo = l.Coordinates.front(), hi = l.Coordinates.front();
        for (const TPoint &v : l.Coordinates) {
            if (v.X < lo.X && v.Y < lo.Y)
                lo = v;
            if (v.X > hi.X && v.Y > hi.Y)
                hi = v;
        }
        return std::pair<TPoint, TPoint>(lo, hi);
    };
    const int n = int(s.size());
    // A bubble sort that moves larger shapes towards the back, where they hide less. It stops
    // early once a pass swaps nothing.
    for (int b = 1; b <= n - 1; ++b) {
        bool swapped = false;
        for (int c = 0; c + 1 <= n - b; ++c) {
            const auto e1 = extent(s[std::size_t(c)]), e2 = extent(s[std::size_t(c + 1)]);
            const int w1 = std::abs(e1.second.X - e1.first.X), h1 = std::abs(e1.second.Y - e1.first.Y);
            const int w2 = std::abs(e2.second.X - e2.first.X), h2 = std::abs(e2.second.Y - e2.first.Y);
            // Neighbours change places just when the later one is larger in both directions. 10x10
            // before 100x50 is swapped; 40x60 and 100x50 keep their order.
            if (w1 < w2 && h1 < h2) {
                std::swap(s[std::size_t(c)], s[std::size_t(c + 1)]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
    FCurrent = 0;
    selectionChanged();
    update();
}

void TShapeCanvas::SelectAll()
{
    FMultiSel.clear();
    for (int i = 1; i <= int(Shapes().size()); ++i)
        FMultiSel.push_back(i);
    // The group now carries the selection; a body drag moves the shapes in FMultiSel together.
    FCurrent = 0;
    selectionChanged();
    update();
}

void TShapeCanvas::Unselect()
{
    FMultiSel.clear();
    FCurrent = 0;
    selectionChanged();
    update();
}

void TShapeCanvas::CopyObj()
{
    TShapeArray &clip = Clipboard();
    const TShapeArray &s = Shapes();
    // Cleared before the selection is looked at, so copying with nothing selected leaves the
    // clipboard empty. Shapes are copied by value in the order they were selected, and later edits
    // do not reach the copies.
    clip.clear();
    if (!FMultiSel.empty()) {
        for (int i : FMultiSel)
            if (i >= 1 && i <= int(s.size()))
                clip.push_back(s[std::size_t(i - 1)]);
    } else if (FCurrent >= 1 && FCurrent <= int(s.size())) {
        clip.push_back(s[std::size_t(FCurrent - 1)]);
    }
}

void TShapeCanvas::Cut()
{
    CopyObj();
    // Without this test, DeleteSelected would show its warning when nothing is selected.
    if (HasSelection())
        DeleteSelected();
}

// Puts the copies in front of the layer's shapes and makes them the new group, ready to be dragged
// together. The clipboard keeps its contents, so the paste can be repeated.
void TShapeCanvas::PasteObj(int dx, int dy)
{
    TShapeArray &s = Shapes();
    FMultiSel.clear();
    for (TLigne l : Clipboard()) {
        moveShape(l, dx, dy, l.CorLen() > 1);
        s.push_back(std::move(l));
        FMultiSel.push_back(int(s.size()));
    }
    FCurrent = 0;
    selectionChanged();
    update();
}

void TShapeCanvas::Duplicate()
{
    // This overwrites the clipboard; the offset of 20 keeps the copies from hiding the originals.
    CopyObj();
    PasteObj(20, 20);
}

void TShapeCanvas::PasteAtPointer()
{
    const TShapeArray &clip = Clipboard();
    if (clip.empty())
        return;
    bool any = false;
    int l = 0, t = 0, r = 0, b = 0;
    // Grows the common box of the clipboard; the first point sets all four sides, so that (0,0) is
    // not drawn in by accident.
    auto take = [&](TPoint p) {
        if (!any) {
            l = r = p.X;
            t = b = p.Y;
            any = true;
        }
        l = std::min(l, p.X);
        r = std::max(r, p.X);
        t = std::min(t, p.Y);
        b = std::max(b, p.Y);
    };
    for (const TLigne &s : clip) {
        if (isPoly(s.TypeFigure)) {
            if (s.CorLen() > 1)
                for (const TPoint &v : s.Coordinates)
                    take(v);
        } else {
            take(s.PtA);
            take(s.PtB);
        }
    }
    // The centre of the box goes to the last pointer position. A box from (10,20) to (50,40) has
    // its centre at (30,30), so a pointer at (100,80) gives a shift of (70,50).
    const int cx = RoundHalfAway((l + r) / 2.0), cy = RoundHalfAway((t + b) / 2.0);
    PasteObj(FPointer.X - cx, FPointer.Y - cy);
}

void TShapeCanvas::ShiftSelection(int dx, int dy)
{
    TShapeArray &s = Shapes();
    // Works on the multiple selection alone; the current shape moves just when it is in it.
    // Neither the grid nor the picture's edges limit the shift.
    for (int i : FMultiSel)
        if (i >= 1 && i <= int(s.size()))
            moveShape(s[std::size_t(i - 1)], dx, dy, true);
    update();
}

// ---------------------------------------------------------------- painting

TColor TShapeCanvas::SetColor(int a) const
{
    // Small negative numbers are symbolic colours: -1, -2, -3 and -5 index SymColors, and -4 is
    // white. Other values are real colours and pass unchanged.
    switch (a) {
    case -1:
        return SymColors[0];
    case -2:
        return SymColors[1];
    case -3:
        return SymColors[2];
    case -5:
        return SymColors[3];
    case -4:
        return clWhite;
    default:
        return a;
    }
}

int TShapeCanvas::SetWidth(int a) const
{
    // Widths -1 to -3 refer to the picture's three line widths, so changing one of those alters
    // all shapes that refer to it.
    switch (a) {
    case -1:
        return FPic->Line1;
    case -2:
        return FPic->Line2;
    case -3:
        return FPic->Line3;
    default:
        return a;
    }
}

void TShapeCanvas::paintShape(TCanvas *C, const TLigne &l, bool Building) const
{
    // Stored styles and modes are plain bytes; values beyond the enumeration fall back to 0 for
    // styles and to pmCopy for the mode. copiesPixels relies on that fallback.
    C->Pen()->SetStyle(TPenStyle(l.LineStyle <= psInsideFrame ? int(l.LineStyle) : 0));
    C->Pen()->SetMode(TPenMode(l.LineMode <= pmNotXor ? int(l.LineMode) : int(pmCopy)));
    C->Pen()->SetColor(SetColor(l.LineColor));
    const int w = SetWidth(l.LineWidth);
    C->Pen()->SetWidth(w);
    C->Brush()->SetColor(SetColor(l.LineBrushColor));
    C->Brush()->SetStyle(TBrushStyle(l.LineBrushStyle <= bsDiagCross ? int(l.LineBrushStyle) : 0));
    switch (l.TypeFigure) {
    case Line_: {
        const bool dashed = l.LineStyle >= psDash && l.LineStyle <= psDashDotDot;
        if (w >= 2 && dashed) {
            // A wide pen draws only solid lines: lay thin dashed ones side by side.
            C->Pen()->SetWidth(1);
            C->Brush()->SetStyle(bsClear);
            // True for steep lines, whose copies are laid side by side along X; flatter ones are
            // stacked along Y. A line from (0,0) to (10,100) with width 3 is drawn four times, at
            // X offsets 0 to 3.
            const bool alongX = std::abs(l.PtB.X - l.PtA.X) < std::abs(l.PtB.Y - l.PtA.Y);
            for (int o = 0; o <= w; ++o) {
                const int ox = alongX ? o : 0, oy = alongX ? 0 : o;
                C->MoveTo(l.PtA.X + ox, l.PtA.Y + oy);
                C->LineTo(l.PtB.X + ox, l.PtB.Y + oy);
            }
        } else {
            C->MoveTo(l.PtA.X, l.PtA.Y);
            C->LineTo(l.PtB.X, l.PtB.Y);
        }
        break;
    }
    case Rect_:
        C->Rectangle(l.PtA.X, l.PtA.Y, l.PtB.X, l.PtB.Y);
        break;
    case Eclipse_:
        C->Ellipse(l.PtA.X, l.PtA.Y, l.PtB.X, l.PtB.Y);
        break;
    case Arc_:
    case Chord_:
    case Pie_:
        DrawRadialFigure(C, l.TypeFigure, l.PtA, l.PtB, l.PtC, l.PtD);
        break;
    case Polygon_:
        // An unfinished polygon is shown as an open black outline, whatever its own colour and
        // mode, until building ends and it is closed and filled.
        if (Building) {
            C->Pen()->SetColor(clBlack);
            C->Pen()->SetMode(pmCopy);
            C->Polyline(l.Coordinates);
        } else {
            C->Polygon(l.Coordinates);
        }
        break;
    case Polyline_:
        C->Polyline(l.Coordinates);
        break;
    }
}

void TShapeCanvas::paintLayer(TCanvas *C, const TShapeArray &Shapes, bool BuildingLast) const
{
    // Array order is painting order, so later shapes cover earlier ones. Just the last shape can
    // be one under construction.
    for (std::size_t i = 0; i < Shapes.size(); ++i)
        paintShape(C, Shapes[i], BuildingLast && i + 1 == Shapes.size());
}

void TShapeCanvas::paintSelection(TCanvas *C) const
{
    const TShapeArray &s = FPic->Layer(CurLayer).Shapes;
    std::vector<int> sel = FMultiSel;
    // The current shape is marked just when there is no multiple selection.
    if (sel.empty() && FCurrent > 0)
        sel.push_back(FCurrent);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(2);
    C->Pen()->SetMode(pmCopy);
    C->Brush()->SetStyle(bsClear);
    auto handle = [&](TPoint p) {
        C->MoveTo(p.X - 4, p.Y - 4);
        C->LineTo(p.X + 4, p.Y + 4);
        C->MoveTo(p.X + 4, p.Y - 4);
        C->LineTo(p.X - 4, p.Y + 4);
    };
    for (int i : sel) {
        if (i < 1 || i > int(s.size()))
            continue;
        const TLigne &l = s[std::size_t(i - 1)];
        C->Pen()->SetColor(clLime);
        const int x1 = std::min(l.PtA.X, l.PtB.X) - 5, y1 = std::min(l.PtA.Y, l.PtB.Y) - 5;
        const int x2 = std::max(l.PtA.X, l.PtB.X) + 5, y2 = std::max(l.PtA.Y, l.PtB.Y) + 5;
        switch (l.TypeFigure) {
        case Line_:
            handle(l.PtA);
            handle(l.PtB);
            break;
        case Rect_:
            handle(l.PtA);
            handle(l.PtB);
            C->Rectangle(x1, y1, x2, y2);
            break;
        case Eclipse_:
        case Arc_:
        case Chord_:
        case Pie_:
            handle(l.PtA);
            handle(l.PtB);
            C->Ellipse(x1, y1, x2, y2);
            if (isRadial(l.TypeFigure)) {
                C->Pen()->SetColor(clAqua);
                handle(l.PtC);
                handle(l.PtD);
            }
            break;
        case Polygon_:
        case Polyline_:
            if (l.TypeFigure == Polygon_ && l.CorLen() > 1) {
                // Polyline does not close the outline, so the first vertex is repeated at the end.
                std::vector<TPoint> closed = l.Coordinates;
                closed.push_back(closed.front());
                C->Polyline(closed);
            } else {
                C->Polyline(l.Coordinates);
            }
            for (const TPoint &v : l.Coordinates)
                handle(v);
            break;
        }
    }
}

std::vector<int> TShapeCanvas::paintOrder() const
{
    // Returns layers from bottom to top. With three values, all layers shown and room for them,
    // this is LayerBegin, 2, 3, 4, LayerEnd; with one value or none, just LayerBegin. A hidden
    // current layer is missing from the list, which Render allows for.
    std::vector<int> order;
    if (layerShown(LayerBegin))
        order.push_back(LayerBegin);
    if (ValueCount > 1)
        for (int i = 0; i < ValueCount && i < MaxValueLayers; ++i)
            if (layerShown(2 + i))
                order.push_back(2 + i);
    if (ValueCount > 1 && layerShown(LayerEnd))
        order.push_back(LayerEnd);
    return order;
}

void TShapeCanvas::paintGrid(TCanvas *C) const
{
    // The grid: always painted, "Сетка" only snaps.
    C->Pen()->SetColor(RGBColor(0xD2, 0xD2, 0xD2));
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    // A step of zero would keep the loops below from ending.
    const int step = std::max(1, FPic->GridStep);
    for (int x = step; x < FPic->Width; x += step) {
        C->MoveTo(x, 0);
        C->LineTo(x, FPic->Height);
    }
    for (int y = step; y < FPic->Height; y += step) {
        C->MoveTo(0, y);
        C->LineTo(FPic->Width, y);
    }
}

TShapeCanvas::TPaintKey TShapeCanvas::paintKey() const
{
    // Holds what affects a cached image besides the shapes themselves. A new setting that changes
    // how layers or the grid look must be added here, or old images would stay in use.
    return {FPic->Width, FPic->Height, FPic->GridStep, FPic->Line1, FPic->Line2, FPic->Line3, SymColors};
}

bool TShapeCanvas::cacheFits(const TLayerImage &Cache, const std::vector<int> &Layers) const
{
    // Equal layer lists also mean that Cache.Shapes has one entry for each layer, which the loop
    // below relies on when it indexes.
    if (Cache.Image.isNull() || Cache.Layers != Layers || !(Cache.Key == paintKey()))
        return false;
    // The shapes are compared, not tracked: whoever changes the picture, the
    // cache never shows an old one.
    for (std::size_t i = 0; i < Layers.size(); ++i)
        if (Cache.Shapes[i] != FPic->Layer(Layers[i]).Shapes)
            return false;
    return true;
}

void TShapeCanvas::fillCache(TLayerImage &Cache, const std::vector<int> &Layers, bool Grid) const
{
    // With Grid the image is the opaque white bottom of the picture; without it, a transparent
    // sheet to lay over other layers. The extra pixel makes room for shapes drawn at the
    // coordinates Width and Height.
    Cache.Image = QImage(FPic->Width + 1, FPic->Height + 1,
                         Grid ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    Cache.Image.fill(Grid ? QColor(Qt::white) : QColor(Qt::transparent));
    Cache.Key = paintKey();
    Cache.Layers = Layers;
    Cache.Shapes.clear();
    TCanvas c(&Cache.Image);
    if (Grid)
        paintGrid(&c);
    for (int iL : Layers) {
        // Copies of the shapes are kept beside the image, for cacheFits to compare with the live
        // ones.
        Cache.Shapes.push_back(FPic->Layer(iL).Shapes);
        paintLayer(&c, Cache.Shapes.back(), false);
    }
    c.ReleaseHandle();
}

namespace
{
// A shape that only covers pixels: painted on a transparent image and laid
// over, it gives the pixels it gives painted directly. Raster modes mix
// with what lies below and must be painted there.
bool copiesPixels(const TShapeArray &Shapes)
{
    return std::all_of(Shapes.begin(), Shapes.end(), [](const TLigne &l) {
        // Modes beyond pmNotXor count as copying because paintShape draws them with pmCopy.
        return l.LineMode == pmCopy || l.LineMode == pmNop || l.LineMode > pmNotXor;
    });
}
} // namespace

QImage TShapeCanvas::Render() const
{
    // Builds the image from the bottom up: cached grid and lower layers, the current layer with
    // its selection marks, the upper layers, and last the line to the pointer while a figure is
    // being built.
    const std::vector<int> order = paintOrder();
    const auto cur = std::find(order.begin(), order.end(), CurLayer);
    // Wide pens make the layers slow to paint; only the current one changes
    // while the user edits, so the others come from images kept between repaints.
    std::vector<int> under, over;
    if (FLayerCache) {
        // For the order 1, 2, 3, 4 with layer 3 current, under is 1, 2 and over is 4. If the
        // current layer is hidden, all shown layers go to under and over stays empty.
        under.assign(order.begin(), cur);
        if (cur != order.end())
            over.assign(cur + 1, order.end());
        // One mixing shape above is enough to give up the upper cache, since it needs the real
        // pixels below it; those layers are then painted directly in the loop.
        if (!std::all_of(over.begin(), over.end(),
                         [this](int iL) { return copiesPixels(FPic->Layer(iL).Shapes); }))
            over.clear();
    }
    // With the layer cache off, under is empty and this image holds just the grid.
    if (!cacheFits(FUnder, under))
        fillCache(FUnder, under, true);
    const bool overCached = !over.empty();
    if (overCached && !cacheFits(FOver, over))
        fillCache(FOver, over, false);
    if (!overCached)
        FOver = TLayerImage();

    // Painting goes on a copy, so the cached image stays clean for the next repaint.
    QImage img = FUnder.Image.copy();
    TCanvas c(&img);
    // Starts after the layers already in the lower image and, when the upper ones are cached,
    // stops once past the current layer.
    for (auto it = order.begin() + std::ptrdiff_t(under.size()); it != order.end(); ++it) {
        if (overCached && *it != CurLayer)
            break;
        paintLayer(&c, FPic->Layer(*it).Shapes, FBuilding && *it == CurLayer);
        // The marks are drawn right after their own layer, so layers above can cover them.
        if (*it == CurLayer)
            paintSelection(&c);
    }
    c.ReleaseHandle();
    if (overCached) {
        QPainter p(&img);
        p.drawImage(0, 0, FOver.Image);
    }
    const TShapeArray &curShapes = FPic->Layer(CurLayer).Shapes;
    // The newest figure is the one being built, so the line starts at its last vertex. It is drawn
    // after the upper layers and stays visible above them.
    if (FBuilding && !curShapes.empty() && !curShapes.back().Coordinates.empty()) {
        TCanvas r(&img);
        r.Pen()->SetColor(clBlack);
        r.Pen()->SetWidth(1);
        r.Pen()->SetMode(pmCopy);
        r.Pen()->SetStyle(psSolid);
        const TPoint last = curShapes.back().Coordinates.back();
        r.MoveTo(last.X, last.Y);
        r.LineTo(FPointer.X, FPointer.Y);
        r.ReleaseHandle();
    }
    return img;
}

void TShapeCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor rulerColour = toQColor(0xEDE9EB);
    p.fillRect(0, 0, width(), RulerSize, rulerColour);
    p.fillRect(0, 0, RulerSize, height(), rulerColour);
    QFont f(QStringLiteral("Small Fonts"));
    f.setPointSize(7);
    p.setFont(f);
    p.setPen(Qt::black);
    // With a grid step of 15, labels every 30 pixels fall on grid lines, which 20 would not.
    const int label = FPic->GridStep == 15 ? 30 : 20;
    for (int x = 0; x <= FPic->Width; x += label) {
        p.drawLine(RulerSize + x, RulerSize - 16, RulerSize + x, RulerSize);
        p.drawText(RulerSize + x + 2, RulerSize - 10, QString::number(x));
    }
    for (int y = 0; y <= FPic->Height; y += label) {
        p.drawLine(RulerSize - 16, RulerSize + y, RulerSize, RulerSize + y);
        // Saved and restored so that the rotation for one label does not carry over to the next
        // tick.
        p.save();
        p.translate(RulerSize - 10, RulerSize + y + 2);
        p.rotate(90);
        p.drawText(0, 0, QString::number(y));
        p.restore();
    }
    p.drawImage(RulerSize, RulerSize, Render());
}

void TShapeCanvas::mousePressEvent(QMouseEvent *event)
{
    // The canvas needs the keyboard focus for the arrow, Delete and Shift keys to reach it.
    setFocus();
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    // Shift may be released while another widget has the focus, and then keyReleaseEvent is not
    // called here; the modifiers of the mouse event correct the stored state.
    if (!(event->modifiers() & Qt::ShiftModifier))
        FShift = shNone;
    // Turns widget coordinates into picture ones. Over the rulers the result is negative, which
    // MouseMove ignores during a drag. The right button takes the same path, so it also selects
    // the shape under the pointer.
    const QPoint p = event->position().toPoint() - QPoint(RulerSize, RulerSize);
    MouseDown(TPoint(p.x(), p.y()), event->modifiers() & Qt::ControlModifier);
}

void TShapeCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint() - QPoint(RulerSize, RulerSize);
    if (!(event->modifiers() & Qt::ShiftModifier))
        FShift = shNone;
    MouseMove(TPoint(p.x(), p.y()));
}

void TShapeCanvas::mouseReleaseEvent(QMouseEvent *)
{
    MouseUp();
}

void TShapeCanvas::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift) {
        // Qt reports one key code for both Shift keys, so the native symbol tells them apart;
        // anything but the right one counts as left.
        FShift = event->nativeVirtualKey() == XK_Shift_R ? shRight : shLeft;
        return;
    }
    // A Ctrl combination that CtrlKey does not handle goes on to the switch, so Ctrl with an arrow
    // still moves the selection.
    if ((event->modifiers() & Qt::ControlModifier) && CtrlKey(event->key()))
        return;
    switch (event->key()) {
    case Qt::Key_Delete:
        DeleteSelected();
        return;
    case Qt::Key_Left:
        ShiftSelection(-1, 0);
        return;
    case Qt::Key_Right:
        ShiftSelection(1, 0);
        return;
    case Qt::Key_Up:
        ShiftSelection(0, -1);
        return;
    case Qt::Key_Down:
        ShiftSelection(0, 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool TShapeCanvas::CtrlKey(int Key)
{
    // Returns whether the key was used. Here V pastes at the original coordinates, unlike the
    // context menu, which centres on the pointer, and Z clears the selection.
    switch (Key) {
    case Qt::Key_A:
        SelectAll();
        return true;
    case Qt::Key_C:
        CopyObj();
        return true;
    case Qt::Key_V:
        PasteObj(0, 0);
        return true;
    case Qt::Key_X:
        Cut();
        return true;
    case Qt::Key_Z:
        Unselect();
        return true;
    default:
        return false;
    }
}

void TShapeCanvas::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift)
        FShift = shNone;
    QWidget::keyReleaseEvent(event);
}

void TShapeCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu m(this);
    // Read once, before the menu opens, to enable the commands that need a selection; pasting
    // depends on the clipboard instead.
    const bool sel = HasSelection();
    m.addAction(QStringLiteral("Дублировать"), this, &TShapeCanvas::Duplicate)->setEnabled(sel);
    m.addAction(QStringLiteral("Копировать"), this, &TShapeCanvas::CopyObj)->setEnabled(sel);
    m.addAction(QStringLiteral("Вставить"), this, &TShapeCanvas::PasteAtPointer)->setEnabled(!Clipboard().empty());
    m.addAction(QStringLiteral("Вырезать"), this, &TShapeCanvas::Cut)->setEnabled(sel);
    m.addAction(QStringLiteral("Удалить"), this, &TShapeCanvas::DeleteSelected)->setEnabled(sel);
    m.exec(event->globalPos());
}
