// Drawing of the map into its frame, labels, hit tests and the mouse.

#include "gis/GISMap.h"
#include "gis/GISWideLine.h"

#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/vcl/Graphics.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <thread>

namespace
{

// The polygon or polyline touches the frame: a vertex in it, an edge across
// it, or (for a polygon) the frame's corner inside it. Bounds are those of
// the points, kept by the projection.
bool outlineVisible(const TAPoint &pts, const TRect &bounds, const TRect &r, bool closed, TRect &box)
{
    // The caller's box stays untouched here, while a miss further down leaves it set; it has
    // meaning only when the result is true.
    if (pts.empty())
        return false;
    // Outside the frame's box nothing of the outline can meet the frame.
    box = bounds;
    if (box.Right < r.Left || box.Left > r.Right || box.Bottom < r.Top || box.Top > r.Bottom)
        return false;
    // Right and Bottom of a frame are exclusive, but the test below counts the edges in: a frame
    // from 0 to 100 owns pixels 0 to 99.
    const TRect incl(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
    for (const TPoint &p : pts)
        if (PointInRectIncl(incl, p))
            return true;
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (SegmentIntersectsRect(r, pts[i - 1], pts[i]))
            return true;
    if (closed) {
        // The closing edge counts as much as the others.
        if (pts.size() > 2 && SegmentIntersectsRect(r, pts.back(), pts.front()))
            return true;
        // At this point no vertex is in the frame and no edge crosses it, so the frame lies wholly
        // inside the polygon or wholly outside, and one corner decides for all of it.
        return PointInPolygon({r.Left, r.Top}, pts, int(pts.size()) - 1);
    }
    return false;
}

// The points of one outline in frame pixels, each painter thread with a
// buffer of its own so a frame allocates nothing per object.
QPolygon &framePoints(const TAPoint &pts, int dx, int dy)
{
    // The next call on the same thread overwrites this buffer, so the result has to be drawn
    // before another outline is converted.
    thread_local QPolygon buf;
    buf.resize(int(pts.size()));
    QPoint *q = buf.data();
    for (const TPoint &p : pts)
        *q++ = QPoint(p.X - dx, p.Y - dy);
    return buf;
}

// Hands the pieces of a line that may show in a W x H frame to Draw: a
// segment wholly beyond one side of the frame, farther out than a pen of
// Width reaches, is left out, and so is a point repeating the one before
// it. A line of one point, or of one point repeated, is handed over whole.
template <class DrawPiece>
void visiblePieces(const TAPoint &pts, int dx, int dy, int W, int H, int Width, DrawPiece &&Draw)
{
    // Draw receives this buffer by reference and it is cleared afterwards, so Draw must use the
    // piece at once and not keep it.
    thread_local QPolygon piece;
    piece.clear();
    // Wide enough as 64-bit sums whatever pen width a kinds file names.
    const long long margin = (long long)Width + 2;
    // With Width 5 the margin is 7: in a frame 100 pixels wide, a segment goes only if both its
    // ends have x below -7 or both above 107.
    const long long l = -margin, t = -margin, r = (long long)W + margin, b = (long long)H + margin;
    // Both ends must be beyond the same side. A segment passing a corner diagonally is kept even
    // if it misses the frame, which costs a little drawing but never loses a visible part.
    auto beyond = [&](const QPoint &a, const QPoint &c) {
        return (a.x() < l && c.x() < l) || (a.x() > r && c.x() > r) || (a.y() < t && c.y() < t) ||
               (a.y() > b && c.y() > b);
    };
    QPoint prev;
    bool any = false, moved = false;
    for (const TPoint &p : pts) {
        const QPoint q(p.X - dx, p.Y - dy);
        if (!any) {
            piece.append(q);
            prev = q;
            any = true;
            continue;
        }
        if (q == prev)
            continue;
        moved = true;
        // A dropped segment closes the piece so far, and its far end starts the next. With a and b
        // inside, c and d far to the right and e inside again, Draw gets a-b-c and then d-e. The
        // cut ends lie past the margin, so their caps do not show.
        if (beyond(prev, q)) {
            if (piece.size() > 1)
                Draw(piece);
            piece.clear();
        }
        piece.append(q);
        prev = q;
    }
    // The line never left its first point and is only a dot. It goes through the other buffer,
    // with its repeated points, so that the painter still receives something to stroke.
    if (!moved) {
        if (any && !beyond(prev, prev))
            Draw(framePoints(pts, dx, dy));
        return;
    }
    // A single point left here is the far end of a dropped segment, with nothing to draw from it.
    if (piece.size() > 1)
        Draw(piece);
}

TAPoint shifted(const TAPoint &pts, int dx, int dy)
{
    TAPoint r(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        r[i] = {pts[i].X - dx, pts[i].Y - dy};
    return r;
}

int clampPixel(long long v)
{
    // Saturates instead of wrapping, so a symbol at extreme coordinates keeps its edges in order.
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

TRect symbolRect(const TPoint &c, int size)
{
    // The half is rounded down: a centre at 100 with size 5 gives 98 to 103. The sums are made in
    // 64 bits because a centre near the int limits would overflow before it could be clamped.
    const long long l = (long long)c.X - size / 2, t = (long long)c.Y - size / 2;
    return {clampPixel(l), clampPixel(t), clampPixel(l + size), clampPixel(t + size)};
}

void drawSymbol(TCanvas &C, TGISObjShape shape, const TRect &r, bool point)
{
    switch (shape) {
    // The default shape means a square for a point but no symbol for a polyline, which then is
    // just its line.
    case gsDefault:
        if (point)
            C.Rectangle(r);
        break;
    case gsSquare:
        C.Rectangle(r);
        break;
    case gsCircle:
        C.Ellipse(r);
        break;
    case gsTriangle:
        DrawTriangle(&C, r, 0);
        break;
    case gsRhombus:
        DrawRhombusRect(&C, r);
        break;
    default:
        break;
    }
}

// DT_NOPREFIX is used both here and in measuring, so an ampersand in a label is shown as itself
// and takes the same width in both.
constexpr unsigned LabelFlags = DT_NOPREFIX | DT_NOCLIP | DT_VCENTER | DT_CENTER;

TSize textSize(TCanvas *C, const QString &text)
{
    // DT_CALCRECT draws nothing and grows r to fit the text. The result depends on the canvas
    // font, so the label font must be set before measuring.
    TRect r(0, 0, 0, 0);
    C->DrawText(text, r, DT_CALCRECT | DT_NOPREFIX);
    return {r.Right - r.Left, r.Bottom - r.Top};
}

} // namespace

// ---------------------------------------------------------------- frame

void TGISMap::ResizeFrame(int W, int H)
{
    // An empty size, as of a collapsed window, keeps the previous images and frame rectangle.
    if (W <= 0 || H <= 0)
        return;
    FShadow = QImage(W, H, QImage::Format_RGB32);
    FShadow.fill(Qt::white);
    if (FDoubleBuffered)
        FFrame = FShadow.copy();
    UpdateFrameRect();
}

void TGISMap::UpdateFrameRect()
{
    // The frame is a window onto the map in map pixels: its corner is the scroll position under a
    // scrolling parent and 0, 0 otherwise. Painting subtracts this corner from map coordinates.
    const TPoint s = parentScrolls() ? scrollPos() : TPoint();
    FFrameRect = Bounds(s.X, s.Y, FShadow.width(), FShadow.height());
}

bool TGISMap::visibleKind(const TGIS_OBJECT *o) const
{
    // One level in common with those switched on is enough to show the object.
    if ((o->Levels * FLevels).empty())
        return false;
    PGIS_ObjKindInfo k = GetKindInfo(o->DrawKind, o->Kind);
    // A VisScale of 0 sets no limit. Otherwise it is the largest scale value at which the kind
    // shows: with 5000 it is drawn at 5000 and hidden at 5001. An unknown kind is not limited
    // either.
    return !(k && k->VisScale > 0 && k->VisScale < FScale);
}

TColor TGISMap::objectColor(const TGIS_OBJECT *o, TColor Fallback) const
{
    // -1 stands for no colour of its own. The district colour then applies, as it does for every
    // object while district colours are switched on.
    const TColor own = o->lpDrawSet ? o->lpDrawSet->Color : -1;
    if (own == -1 || FUseDistrColors)
        return districtColorOr(o->DistrictNum, Fallback);
    return own;
}

// Visibility is settled first (it marks the objects the labels follow), the
// painting after, so the frame can be painted in bands at once. Box is the
// frame-independent extent of what the painting may touch.
bool TGISMap::preparePolygon(TGIS_POLYGON *p, TRect &Box) const
{
    // The mark is taken off before the tests, so an object that fails one of them does not keep
    // the mark of an earlier frame and get a label.
    p->State >> gosVisible;
    if (!visibleKind(p) || !outlineVisible(p->Points, p->PointsBox, FFrameRect, true, Box))
        return false;
    p->State << gosVisible;
    InflateRect(Box, 1, 1);
    return true;
}

bool TGISMap::preparePolyline(TGIS_POLYLINE *p, TRect &Box) const
{
    p->State >> gosVisible;
    if (!visibleKind(p) || !outlineVisible(p->Points, p->PointsBox, FFrameRect, false, Box))
        return false;
    p->State << gosVisible;
    // Pen, symbol and bow-tie reach at most about their size beyond the points.
    const int size = p->lpDrawSet ? std::abs(p->lpDrawSet->Size) : 1;
    // Size may be negative, hence the absolute value above. A box too small would make a band skip
    // the object and cut it at the band's edge; one too large only costs a needless call.
    InflateRect(Box, size + 4, size + 4);
    return true;
}

bool TGISMap::preparePoint(TGIS_POINT *p, TRect &Box) const
{
    p->State >> gosVisible;
    const TRect incl(FFrameRect.Left, FFrameRect.Top, FFrameRect.Right - 1, FFrameRect.Bottom - 1);
    // The point itself decides, not its symbol: the centre has to be within the frame.
    if (!visibleKind(p) || !PointInRectIncl(incl, p->Point))
        return false;
    p->State << gosVisible;
    // 8 is the size paintPoint uses without a draw set, and the two must agree. The box reaches a
    // full size each way, though the symbol takes only half.
    const int size = (p->lpDrawSet ? std::abs(p->lpDrawSet->Size) : 8) + 4;
    Box = {p->Point.X - size, p->Point.Y - size, p->Point.X + size, p->Point.Y + size};
    return true;
}

// Index is not checked here; the Update methods check it before they call. The same holds for the
// two methods below.
void TGISMap::DrawPolygon(TCanvas &C, int Index)
{
    TRect box;
    if (preparePolygon(FPolygons[std::size_t(Index)].get(), box))
        paintPolygon(C, FPolygons[std::size_t(Index)].get());
}

// Without Wide, thick lines are stroked by the canvas painter instead of being written into the
// pixels.
void TGISMap::DrawPolyline(TCanvas &C, int Index, const TWideLineTarget *Wide)
{
    TRect box;
    if (preparePolyline(FPolylines[std::size_t(Index)].get(), box))
        paintPolyline(C, FPolylines[std::size_t(Index)].get(), Wide);
}

void TGISMap::DrawPoint(TCanvas &C, int Index)
{
    TRect box;
    if (preparePoint(FPoints[std::size_t(Index)].get(), box))
        paintPoint(C, FPoints[std::size_t(Index)].get());
}

void TGISMap::paintPolygon(TCanvas &C, const TGIS_POLYGON *p) const
{
    // Thousands of polygons per frame: straight onto the painter, filled and
    // outlined in one colour; the canvas takes its own state back after.
    const QColor c = toQColor(ColorToRGB(objectColor(p, 0xC0C0C0)));
    QPainter *qp = C.Handle();
    qp->setPen(QPen(c, 1));
    qp->setBrush(c);
    qp->drawPolygon(framePoints(p->Points, FFrameRect.Left, FFrameRect.Top));
    C.Refresh();
}

void TGISMap::paintPolyline(TCanvas &C, const TGIS_POLYLINE *p, const TWideLineTarget *Wide) const
{
    const TColor c = objectColor(p, 0x808080);
    // ds supplies only shape and size below. The colour is always c, since objectColor may have
    // put a district's colour in place of the object's own.
    const TDrawSet ds = p->lpDrawSet ? *p->lpDrawSet : TDrawSet{gsDefault, c, 1};
    if (ds.Shape == gsDefault) {
        const int width = std::max(1, ds.Size);
        // These pixels are written straight into memory, so the painter's clip does not apply and
        // the target carries its own. Lines one pixel wide stay with the painter.
        if (Wide && width > 1) {
            PaintWidePolyline(*Wide, p->Points, FFrameRect.Left, FFrameRect.Top, width,
                              toQColor(ColorToRGB(c)).rgb());
            return;
        }
        QPainter *qp = C.Handle();
        qp->setPen(QPen(toQColor(ColorToRGB(c)), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        qp->setBrush(Qt::NoBrush);
        // Qt strokes a wide line whole, joins and caps included: what lies
        // far outside the frame only costs.
        visiblePieces(p->Points, FFrameRect.Left, FFrameRect.Top, FFrameRect.Width(), FFrameRect.Height(),
                      width, [qp](const QPolygon &piece) { qp->drawPolyline(piece); });
        C.Refresh();
        return;
    }
    // A polyline with a symbol has its line drawn two pixels wide whatever its size, because Size
    // here measures the symbol.
    C.Pen()->SetColor(c);
    C.Pen()->SetWidth(2);
    const TAPoint pts = shifted(p->Points, FFrameRect.Left, FFrameRect.Top);
    C.Polyline(pts);
    if (pts.empty())
        return;
    // The bow-tie is laid on the first segment, so it needs two points to have a direction.
    if (ds.Shape == gsBowTie) {
        if (pts.size() < 2)
            return;
        TAPoint bow;
        BowTiePoints(pts[0], pts[1], ds.Size, 0.4, bow);
        C.Polyline(bow);
        return;
    }
    // The symbol sits on the middle of the line, outlined one pixel wide and filled in the line's
    // colour.
    C.Pen()->SetWidth(1);
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(c);
    drawSymbol(C, ds.Shape, symbolRect(PolylineMidPoint(pts), ds.Size), false);
}

void TGISMap::paintPoint(TCanvas &C, const TGIS_POINT *p) const
{
    const TDrawSet ds = p->lpDrawSet ? *p->lpDrawSet : TDrawSet{gsDefault, 0x00FFFF, 8};
    if (ds.Shape == gsDefault || ds.Shape == gsSquare || ds.Shape == gsCircle) {
        // The common symbols straight onto the painter, as the polygons.
        QPainter *qp = C.Handle();
        qp->setPen(QPen(Qt::black, 1));
        qp->setBrush(toQColor(ColorToRGB(objectColor(p, 0x00FFFF))));
        const TRect r = symbolRect({p->Point.X - FFrameRect.Left, p->Point.Y - FFrameRect.Top}, ds.Size);
        // Qt's one-pixel outline adds a pixel to the right and bottom of the rectangle. For size 8
        // the QRect is 7 wide and the symbol covers 8 pixels, as the exclusive TRect asks; tiny
        // sizes stop at 0.
        const QRect q(r.Left, r.Top, std::max(0, r.Right - r.Left - 1), std::max(0, r.Bottom - r.Top - 1));
        if (ds.Shape == gsCircle)
            qp->drawEllipse(q);
        else
            qp->drawRect(q);
        C.Refresh();
        return;
    }
    // Triangles and rhombuses need the canvas helpers, so pen and brush are set through the canvas
    // here.
    C.Pen()->SetColor(clBlack);
    C.Pen()->SetWidth(1);
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(objectColor(p, 0x00FFFF));
    const TPoint at{p->Point.X - FFrameRect.Left, p->Point.Y - FFrameRect.Top};
    drawSymbol(C, ds.Shape, symbolRect(at, ds.Size), true);
}

void TGISMap::RebuildFrame()
{
    // Comes first because the visibility tests and the painting below measure against FFrameRect.
    UpdateFrameRect();
    {
        // The inner scope ends this canvas before the pixels are handed to the band painters.
        TCanvas C(&FShadow);
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(Color());
        C.FillRect(Rect(0, 0, FShadow.width(), FShadow.height()));
    }
    // What the frame shows, in drawing order, with the extent each may paint.
    struct Item {
        const TGIS_OBJECT *Object;
        TRect Box;
    };
    std::vector<Item> items;
    TRect box;
    // The prepare calls write the objects' State, so they run here on one thread; the paint
    // methods are const and only read the objects, which lets the bands share them. The order of
    // the three loops is the drawing order, with points on top.
    if (FShowPolygons)
        for (const auto &p : FPolygons)
            if (preparePolygon(p.get(), box))
                items.push_back({p.get(), box});
    if (FShowPolylines)
        for (const auto &p : FPolylines)
            if (preparePolyline(p.get(), box))
                items.push_back({p.get(), box});
    if (FShowPoints)
        for (const auto &p : FPoints)
            if (preparePoint(p.get(), box))
                items.push_back({p.get(), box});
    auto paint = [this](TCanvas &C, const TGIS_OBJECT *o, const TWideLineTarget &wide) {
        // DrawKind decides the cast, so it must match the object's real type. Items holds only the
        // three kinds, which leaves points for the default case.
        switch (o->DrawKind) {
        case dkPolygon:
            paintPolygon(C, static_cast<const TGIS_POLYGON *>(o));
            break;
        case dkPolyline:
            paintPolyline(C, static_cast<const TGIS_POLYLINE *>(o), &wide);
            break;
        default:
            paintPoint(C, static_cast<const TGIS_POINT *>(o));
            break;
        }
    };
    // A full frame is painted in horizontal bands at once, each band by its
    // own painter clipped to it, every object in the same order: a pixel
    // gets what one painter would give it. The painters and the wide lines
    // write the same pixels, in the objects' order.
    const int h = FShadow.height(), w = FShadow.width();
    // A set FFrameBands fixes the number of bands; otherwise it follows from the number of items
    // to paint.
    const int bands = FFrameBands > 0 ? FFrameBands : MapThreadCount(int(items.size()), 1500);
    // FShadow may share its pixels with FFrame, and bits() gives it its own copy if so. It is
    // called once before the threads start, so they all write into one settled buffer.
    uchar *bits = FShadow.bits();
    const qsizetype bpl = FShadow.bytesPerLine();
    const QImage::Format format = FShadow.format();
    auto band = [&](int b) {
        // Each band ends where the next begins, with no gap or overlap: height 100 in 3 bands
        // gives 0 to 33, 33 to 66 and 66 to 100. The product is made in 64 bits to avoid overflow.
        const int top = int(qint64(h) * b / bands), bottom = int(qint64(h) * (b + 1) / bands);
        // A view onto the same pixels without a copy: each painter gets an image object of its
        // own, and FShadow must keep its buffer until the threads are joined.
        QImage view(bits, w, h, bpl, format);
        TCanvas C(&view);
        const QRect clip(0, top, w, bottom - top);
        if (bands > 1)
            C.Handle()->setClipRect(clip);
        const TWideLineTarget wide{bits, bpl, clip};
        // Item boxes are in map pixels and the band in frame pixels, so the band is shifted by the
        // frame's top. An object reaching over a border is painted by both bands, each keeping to
        // its own rows.
        const int t = top + FFrameRect.Top, bt = bottom + FFrameRect.Top;
        for (const Item &i : items)
            if (i.Box.Bottom >= t && i.Box.Top < bt)
                paint(C, i.Object, wide);
    };
    std::vector<std::thread> threads;
    for (int b = 1; b < bands && bits; ++b)
        threads.emplace_back(band, b);
    // The calling thread paints the first band itself, so one band starts no thread at all.
    if (bits)
        band(0);
    // The threads use local variables by reference and write into FShadow, so they must end before
    // the labels are drawn or this method returns.
    for (auto &t : threads)
        t.join();
    {
        // Labels come last, by one painter over the whole frame: they lie above all objects and
        // are not cut at band borders.
        TCanvas C(&FShadow);
        DrawLabels(C);
    }
    // Shared until the frame is composed on top of it.
    if (FDoubleBuffered)
        FFrame = FShadow;
    // Called when FShadow, and FFrame if used, already hold the new picture.
    DoFrameRebuilt();
}

void TGISMap::PaintArea(QPainter &Painter, const TRect &Area)
{
    if (Area.Right <= Area.Left || Area.Bottom <= Area.Top)
        return;
    // The visibility marks belong to the frame (labels, hit tests and bound
    // elements read them): kept and given back.
    std::vector<bool> marks;
    // One mark per object, filled and read back by the same walk. The marks carry no index, so
    // both walks must go in the same order.
    marks.reserve(std::size_t(ObjectCount()));
    const auto forEachObject = [this](auto &&Do) {
        for (const auto &p : FPolygons)
            Do(*p);
        for (const auto &p : FPolylines)
            Do(*p);
        for (const auto &p : FPoints)
            Do(*p);
    };
    forEachObject([&marks](const TGIS_OBJECT &o) { marks.push_back(o.State.contains(gosVisible)); });
    const TRect frame = FFrameRect;
    // Objects just outside the area reach into it with their pens, symbols
    // and labels: they are taken in, and the painter keeps to the area.
    constexpr int Reach = 32;
    // The visibility tests, the painting and the labels all read FFrameRect, so pointing it at the
    // widened area makes them work for the area unchanged. The real one is put back at the end.
    FFrameRect = Area;
    InflateRect(FFrameRect, Reach, Reach);
    Painter.save();
    try {
        // Set before the translation, so the clip is the bare area without the widening.
        // Intersecting keeps whatever clip the caller already had.
        Painter.setClipRect(QRect(0, 0, Area.Width(), Area.Height()), Qt::IntersectClip);
        // Takes the widening back out. For an area starting at x 200 the frame starts at 168, so a
        // point at 200 gets frame pixel 32, and the shift by -32 puts it at 0.
        Painter.translate(-Reach, -Reach);
        TCanvas C;
        C.SetHandle(&Painter);
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(Color());
        C.FillRect(Rect(0, 0, FFrameRect.Width(), FFrameRect.Height()));
        // One painter in drawing order: wide lines stroked by it too, so a
        // transform scales them with the rest.
        TRect box;
        if (FShowPolygons)
            for (const auto &p : FPolygons)
                if (preparePolygon(p.get(), box))
                    paintPolygon(C, p.get());
        if (FShowPolylines)
            for (const auto &p : FPolylines)
                if (preparePolyline(p.get(), box))
                    paintPolyline(C, p.get());
        if (FShowPoints)
            for (const auto &p : FPoints)
                if (preparePoint(p.get(), box))
                    paintPoint(C, p.get());
        DoAreaReady(Painter);
        DrawLabels(C);
        // Lets go of the caller's painter before its state is restored.
        C.SetHandle(nullptr);
    } catch (...) {
        Painter.restore();
        FFrameRect = frame;
        throw;
    }
    Painter.restore();
    FFrameRect = frame;
    // The mark taken for each object is set or removed again, undoing what the prepare calls did
    // for the area.
    std::size_t i = 0;
    forEachObject([&marks, &i](TGIS_OBJECT &o) {
        if (marks[i++])
            o.State << gosVisible;
        else
            o.State >> gosVisible;
    });
}

void TGISMap::Redraw()
{
    RebuildFrame();
    Invalidate();
}

void TGISMap::RedrawLabels()
{
    // Draws over the frame as it stands, without wiping it, for the objects marked visible by the
    // last preparation.
    TCanvas C(&Frame());
    DrawLabels(C);
}

void TGISMap::MyInvalidate()
{
    if (Showing())
        Repaint();
}

void TGISMap::Paint()
{
    // A copy (print, picture) gets the part of the map it asks for, painted
    // afresh, whatever the frame holds.
    if (Parent() && Parent()->ControlState().contains(csPaintCopy)) {
        // Without a painter nothing is drawn, and the ordinary path is not taken either.
        if (QPainter *p = Canvas()->Handle()) {
            // The clip is rounded outwards to whole pixels, so a partly covered edge is painted
            // too, and then cut to the control. With no clip the whole control is painted.
            const QRect band = (p->hasClipping() ? p->clipBoundingRect() : QRectF(0, 0, Width(), Height()))
                                   .toAlignedRect()
                                   .intersected(QRect(0, 0, Width(), Height()));
            if (band.isEmpty())
                return;
            p->save();
            // PaintArea puts the area's corner at the painter's origin, so the origin is first
            // moved to where the band belongs.
            p->translate(band.left(), band.top());
            PaintArea(*p, Bounds(band.left(), band.top(), band.width(), band.height()));
            p->restore();
        }
        return;
    }
    if (FRedrawOnScroll && parentScrolls()) {
        const TPoint s = scrollPos();
        // The frame is rebuilt only if the scroll position differs from the one it was made for; a
        // repaint in place reuses it.
        if (s.X != FFrameRect.Left || s.Y != FFrameRect.Top)
            RebuildFrame();
    }
    // Each paint starts from a fresh copy, so what is drawn on FFrame afterwards does not pile up
    // or get into FShadow.
    if (FDoubleBuffered)
        FFrame = FShadow.copy();
    DoFrameReady();
    const QImage &f = Frame();
    // FFrameRect is in the control's own coordinates, so the image lands on the part now scrolled
    // into view.
    Canvas()->DrawImage(FFrameRect, f, Rect(0, 0, f.width(), f.height()));
}

void TGISMap::UpdatePolygon(int Index)
{
    if (Index < 0 || Index >= PolygonCount())
        return;
    // Painted into FShadow, from which the next paint takes its copy. Only this object is painted,
    // over whatever is there; the usual order of objects and labels returns with the next rebuild.
    TCanvas C(&FShadow);
    DrawPolygon(C, Index);
    MyInvalidate();
}

void TGISMap::UpdatePolyline(int Index)
{
    if (Index < 0 || Index >= PolylineCount())
        return;
    // The line goes over its old self in the frame: the same pixels as the
    // frame's own wide lines, so a recoloured line leaves no old edge.
    const TWideLineTarget wide{FShadow.bits(), FShadow.bytesPerLine(), FShadow.rect()};
    TCanvas C(&FShadow);
    DrawPolyline(C, Index, &wide);
    MyInvalidate();
}

void TGISMap::UpdatePoint(int Index)
{
    if (Index < 0 || Index >= PointCount())
        return;
    TCanvas C(&FShadow);
    DrawPoint(C, Index);
    MyInvalidate();
}

void TGISMap::UpdateObjDrawSet(PGIS_OBJECT lpObject, TGISObjShape AShape, TColor AColor, int AWidth)
{
    if (!lpObject)
        return;
    const TDrawSet cur = lpObject->lpDrawSet ? *lpObject->lpDrawSet : TDrawSet{};
    // Nothing changes, so nothing is repainted and the object is not given a draw set of its own.
    // An object without one is compared with the default values.
    if (cur.Shape == AShape && cur.Color == AColor && cur.Size == AWidth)
        return;
    // Must come before the write below: lpDrawSet may still be null here, and the next line writes
    // through it.
    MakeOwnDrawSet(lpObject);
    *lpObject->lpDrawSet = {AShape, AColor, AWidth};
    // DrawIdx counts within the list of the object's own kind, so the kind picks the method. A
    // hidden layer gets the new values without being painted.
    switch (lpObject->DrawKind) {
    case dkPolygon:
        if (FShowPolygons)
            UpdatePolygon(lpObject->DrawIdx);
        break;
    case dkPolyline:
        if (FShowPolylines)
            UpdatePolyline(lpObject->DrawIdx);
        break;
    case dkPoint:
        if (FShowPoints)
            UpdatePoint(lpObject->DrawIdx);
        break;
    default:
        break;
    }
    MyInvalidate();
}

void TGISMap::ChangeObjColor(PGIS_OBJECT lpObject, TColor AColor)
{
    if (!lpObject)
        return;
    // Shape and size are carried over, or taken from the default set if the object has none.
    const TDrawSet cur = lpObject->lpDrawSet ? *lpObject->lpDrawSet : TDrawSet{};
    UpdateObjDrawSet(lpObject, cur.Shape, AColor, cur.Size);
}

// ---------------------------------------------------------------- labels

void DrawPolygonLabel(TCanvas *Canvas, const TRect &FrameRect, const TGIS_POLYGON *lpObject)
{
    if (lpObject->MyLabel.isEmpty() || lpObject->Points.empty())
        return;
    // A label is at least one line high: an outline lower than that never
    // holds it, whatever the text measures.
    const TRect bounds = PointsBounds(lpObject->Points);
    if (bounds.Bottom - bounds.Top < Canvas->TextHeight(QString()))
        return;
    const TSize s = textSize(Canvas, lpObject->MyLabel);
    const TPoint c = PolygonCenter(lpObject->Points);
    TRect r(c.X - s.cx / 2, c.Y - s.cy / 2, 0, 0);
    r.Right = r.Left + s.cx;
    r.Bottom = r.Top + s.cy;
    // The label must fit into the polygon's bounding box, not its outline, so on a slanted shape
    // it may cross an edge. Both rectangles are still in map pixels; the shift to the frame comes
    // after.
    if (!RectInRect(r, bounds))
        return;
    OffsetRect(r, -FrameRect.Left, -FrameRect.Top);
    Canvas->DrawText(lpObject->MyLabel, r, LabelFlags);
}

void DrawPointLabel(TCanvas *Canvas, const TRect &FrameRect, const TGIS_POINT *lpObject)
{
    if (lpObject->MyLabel.isEmpty())
        return;
    const TSize s = textSize(Canvas, lpObject->MyLabel);
    const int size = lpObject->lpDrawSet ? lpObject->lpDrawSet->Size : 8;
    // The label starts at the lower right corner of the symbol: a point at 100, 50 with size 8
    // gets its text from 104, 54.
    TRect r(lpObject->Point.X + size / 2, lpObject->Point.Y + size / 2, 0, 0);
    r.Right = r.Left + s.cx;
    r.Bottom = r.Top + s.cy;
    OffsetRect(r, -FrameRect.Left, -FrameRect.Top);
    Canvas->DrawText(lpObject->MyLabel, r, LabelFlags);
}

void PolylineLabelPlace(const TAPoint &Points, const TDrawSet &DrawSet, int W, int H, TRect &R, int &Angle)
{
    // Angle is in tenths of a degree, so 900 is a quarter turn and 0 means plain text. R is in map
    // pixels.
    Angle = 0;
    // The range relies on the order of the shapes in the enumeration. With a symbol in the middle,
    // the text goes level to its lower right, as for a point.
    if (DrawSet.Shape >= gsSquare && DrawSet.Shape <= gsRhombus) {
        const TPoint m = PolylineMidPoint(Points);
        R = Rect(m.X + DrawSet.Size / 2, m.Y + DrawSet.Size / 2, m.X + DrawSet.Size / 2 + W,
                 m.Y + DrawSet.Size / 2 + H);
        return;
    }
    auto segLen = [](const TPoint &a, const TPoint &b) {
        const double dx = std::abs(b.X - a.X), dy = std::abs(b.Y - a.Y);
        return dx == 0 ? dy : dy == 0 ? dx : std::sqrt(dx * dx + dy * dy);
    };
    double total = 0;
    for (std::size_t i = 1; i < Points.size(); ++i)
        total += segLen(Points[i - 1], Points[i]);
    // The label belongs to the segment where half the length is passed. With lengths 10, 30 and 20
    // half is 30, the running sum goes 10, 40, and the second segment is taken. A single point
    // leaves both ends equal and is handled as a level line.
    TPoint p1 = Points.empty() ? TPoint() : Points[0], p2 = p1;
    double run = 0;
    for (std::size_t i = 1; i < Points.size(); ++i) {
        run += segLen(Points[i - 1], Points[i]);
        p1 = Points[i - 1];
        p2 = Points[i];
        if (run > total / 2)
            break;
    }
    // Ends are put left to right, so the text never runs upside down, and comparing their Y below
    // tells a falling line from a rising one.
    if (p2.X < p1.X)
        std::swap(p1, p2);
    const int dx = std::abs(p2.X - p1.X), dy = std::abs(p2.Y - p1.Y);
    const double e = segLen(p1, p2);
    int left = 0, top = 0;
    // Centred over the line with a gap of 2 pixels: from x 100, 80 long, a text 40 wide starts at
    // 120.
    if (dy == 0) {
        top = p1.Y - H - 2;
        left = p1.X + (dx - W) / 2;
    } else if (dx == 0) {
        // The text stands to the left of the line and reads upwards, so it starts from the lower
        // end. Between y 0 and 100 a text 40 long starts at 70 and ends at 30, equally far from
        // both ends.
        Angle = 900;
        left = p1.X - H - 2;
        top = std::max(p1.Y, p2.Y) - (dy - W) / 2;
    } else {
        const double t = std::atan(double(dy) / dx) * 180 / 3.14159265358979323846 * 10;
        // o is the share of the segment before the centred text, tt the text height plus the gap
        // as a share of the length. For dx 60, dy 80, e is 100; with W 40 and H 18, o is 0.3 and
        // tt 0.2. Neither dx nor dy is 0 here, so e cannot be 0.
        const double o = 0.5 - W / (2 * e), tt = (H + 2) / e;
        int u, v;
        if (p1.Y < p2.Y) {
            // Y grows downwards on the screen, so a line falling to the right needs a negative
            // angle.
            Angle = -RoundPixel(t);
            u = RoundPixel(dy * o);
            v = RoundPixel(dy * tt);
        } else {
            Angle = RoundPixel(t);
            u = -RoundPixel(dy * o);
            v = -RoundPixel(dy * tt);
        }
        // The start moves along the line by o and away from it, upwards, by tt. In the falling
        // case above, the steps along are 18 and 24 and those away 16 and -12, so the text starts
        // at p1 plus 34, 12.
        top = p1.Y + u - RoundPixel(dx * tt);
        left = p1.X + v + RoundPixel(dx * o);
    }
    // R keeps the unturned width and height; only its corner follows the slope.
    R = Rect(left, top, left + W, top + H);
}

void DrawPolylineLabel(TCanvas *Canvas, const TRect &FrameRect, const TGIS_POLYLINE *lpObject)
{
    if (lpObject->MyLabel.isEmpty() || lpObject->Points.empty())
        return;
    const TSize s = textSize(Canvas, lpObject->MyLabel);
    TRect r;
    int angle = 0;
    PolylineLabelPlace(lpObject->Points, lpObject->lpDrawSet ? *lpObject->lpDrawSet : TDrawSet{}, s.cx, s.cy,
                       r, angle);
    OffsetRect(r, -FrameRect.Left, -FrameRect.Top);
    if (angle != 0)
        DrawTextRotated(Canvas, angle, lpObject->MyLabel, r, LabelFlags);
    else
        Canvas->DrawText(lpObject->MyLabel, r, LabelFlags);
}

void TGISMap::DrawLabels(TCanvas &C)
{
    C.SetFont(FLabelFont);
    // Below size 4 no labels are drawn at all, which also saves measuring them.
    if (FLabelFont.Size() < 4)
        return;
    // A clear brush leaves the map visible behind the letters.
    C.Brush()->SetStyle(bsClear);
    auto wanted = [](const TGIS_OBJECT *o, TShowObjectLabel mode) {
        // The mark comes from the prepare calls, so these must have run for the same frame before
        // labels are drawn.
        if (!o->State.contains(gosVisible))
            return false;
        // In this mode the object's kind decides, and an unknown kind gets no label.
        if (mode == solSelected) {
            PGIS_ObjKindInfo k = GetKindInfo(o->DrawKind, o->Kind);
            return k && k->ShowLabel;
        }
        return true;
    };
    if (FShowPolygons && FShowPolygonLabels != solNone)
        for (const auto &p : FPolygons) {
            // Runs for each object before the filter, so also for those that end up without a
            // label.
            DoLabelBrush(&C, p.get());
            if (wanted(p.get(), FShowPolygonLabels))
                DrawPolygonLabel(&C, FFrameRect, p.get());
        }
    if (FShowPolylines && FShowPolylineLabels != solNone)
        for (const auto &p : FPolylines) {
            DoLabelBrush(&C, p.get());
            if (wanted(p.get(), FShowPolylineLabels))
                DrawPolylineLabel(&C, FFrameRect, p.get());
        }
    if (FShowPoints && FShowPointLabels != solNone)
        for (const auto &p : FPoints) {
            DoLabelBrush(&C, p.get());
            if (wanted(p.get(), FShowPointLabels))
                DrawPointLabel(&C, FFrameRect, p.get());
        }
}

// ---------------------------------------------------------------- hit tests

PGIS_POLYGON TGISMap::FindPolygon(int X, int Y) const
{
    // Goes from the last to the first because later polygons are painted over earlier ones: the
    // one on top is found. X and Y are map pixels like the stored points, not frame pixels.
    for (auto it = FPolygons.rbegin(); it != FPolygons.rend(); ++it) {
        const TGIS_POLYGON *p = it->get();
        if (visibleKind(p) && !p->Points.empty() &&
            PointInPolygon({X, Y}, p->Points, int(p->Points.size()) - 1))
            return it->get();
    }
    return nullptr;
}

PGIS_POLYLINE TGISMap::FindPolyline(int X, int Y) const
{
    const TPoint pt{X, Y};
    for (auto it = FPolylines.rbegin(); it != FPolylines.rend(); ++it) {
        const TGIS_POLYLINE *p = it->get();
        if (!visibleKind(p) || p->Points.empty())
            continue;
        const TDrawSet ds = p->lpDrawSet ? *p->lpDrawSet : TDrawSet{};
        // A polyline with a symbol is hit only on that symbol's rectangle; its line does not
        // count.
        if (ds.Shape != gsDefault) {
            const TRect r = symbolRect(PolylineMidPoint(p->Points), ds.Size);
            if (X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom)
                return it->get();
            continue;
        }
        // A line of one point has no segment, so it cannot be found here.
        for (std::size_t i = 1; i < p->Points.size(); ++i)
            if (PointOnSegment(pt, p->Points[i - 1], p->Points[i], ds.Size))
                return it->get();
    }
    return nullptr;
}

PGIS_POINT TGISMap::FindGISPoint(int X, int Y) const
{
    for (const auto &p : FPoints) {
        // Half the symbol to each side, edges included: size 8 at x 100 is hit from 96 to 104.
        // Points are searched from the front, so the earliest of several overlapping ones is
        // returned.
        const int h = (p->lpDrawSet ? p->lpDrawSet->Size : 8) / 2;
        if (visibleKind(p.get()) && std::abs(p->Point.X - X) <= h && std::abs(p->Point.Y - Y) <= h)
            return p.get();
    }
    return nullptr;
}

PGIS_POINT TGISMap::FindGISPoint(const TGeoPoint &GeoPoint) const
{
    for (auto it = FPoints.rbegin(); it != FPoints.rend(); ++it) {
        const TGIS_POINT *p = it->get();
        const int h = (p->lpDrawSet ? p->lpDrawSet->Size : 8) / 2;
        // The same half symbol, turned from pixels into degrees at the current scale. A degree of
        // longitude shrinks away from the equator, so that span also needs the latitude.
        if (visibleKind(p) && std::fabs(p->GeoPoint.Lat - GeoPoint.Lat) <= PixelsToLatSpan(h, FScale) &&
            std::fabs(p->GeoPoint.Lon - GeoPoint.Lon) <= PixelsToLonSpan(h, FScale, GeoPoint.Lat))
            return it->get();
    }
    return nullptr;
}

TRect GetGISObjectBounds(const TGIS_OBJECT *lpObject)
{
    if (!lpObject)
        return {};
    const int size = lpObject->lpDrawSet ? lpObject->lpDrawSet->Size : 1;
    const TGISObjShape shape = lpObject->lpDrawSet ? lpObject->lpDrawSet->Shape : gsDefault;
    switch (lpObject->DrawKind) {
    case dkPolygon:
        return PointsBounds(static_cast<const TGIS_POLYGON *>(lpObject)->Points);
    case dkPolyline: {
        const TAPoint &pts = static_cast<const TGIS_POLYLINE *>(lpObject)->Points;
        TRect r = PointsBounds(pts);
        // Points this far out come only from a broken file: no symbol around them.
        if (!IsNearMapPixel({r.Left, r.Top}) || !IsNearMapPixel({r.Right, r.Bottom}))
            return r;
        // With a symbol the bounds are those of the symbol alone, in line with what FindPolyline
        // accepts as a hit.
        if (shape >= gsSquare && shape <= gsRhombus)
            return symbolRect(PolylineMidPoint(pts), size);
        if (shape == gsBowTie && pts.size() >= 2) {
            TAPoint bow;
            BowTiePoints(pts[0], pts[1], size, 0.4, bow);
            // The bow-tie's own points replace the line's bounds; the 2 pixels make room for its
            // pen.
            r = PointsBounds(bow);
            r.Right += 2;
            r.Bottom += 2;
            return r;
        }
        // The pen reaches half its width to each side, so size 5 adds 2 pixels all round.
        InflateRect(r, size / 2, size / 2);
        return r;
    }
    case dkPoint:
        return symbolRect(static_cast<const TGIS_POINT *>(lpObject)->Point, size);
    default:
        return {};
    }
}

// ---------------------------------------------------------------- mouse

QString TGISMap::ActiveObjectHint() const
{
    QStringList lines;
    auto add = [&](const TGIS_OBJECT *o, const QString *house) {
        if (!o)
            return;
        PGIS_ObjKindInfo k = GetKindInfo(o->DrawKind, o->Kind);
        QString s = k ? k->Name : QString();
        if (!o->MyLabel.isEmpty())
            s += QStringLiteral(": ") + o->MyLabel;
        QString addr = o->StreetDesc;
        // The house number follows the street after a comma, or stands alone if the street is
        // empty. With neither, the brackets are left out.
        if (house && !house->isEmpty())
            addr += (addr.isEmpty() ? QString() : QStringLiteral(", ")) + *house;
        if (!addr.isEmpty())
            s += QStringLiteral(" (") + addr + u')';
        lines << s;
    };
    // The point comes first, then the polyline, then the polygon, one line for each that is
    // active. Polylines pass no house number.
    add(FActivePoint, FActivePoint ? &FActivePoint->HouseNumber : nullptr);
    add(FActivePolyline, nullptr);
    add(FActivePolygon, FActivePolygon ? &FActivePolygon->HouseNumber : nullptr);
    return lines.join(QStringLiteral("\r\n"));
}

void TGISMap::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (HintsOn)
        HideMyHint(true);
    TControl::MouseDown(Button, Shift, X, Y);
}

void TGISMap::MouseMove(TShiftState Shift, int X, int Y)
{
    if (HintsOn)
        HideMyHint(false);
    // Forgotten on every move, so with a button held, as in dragging, no object is active and no
    // search is made.
    FActivePolygon = nullptr;
    FActivePolyline = nullptr;
    FActivePoint = nullptr;
    const bool held = Shift.contains(ssLeft) || Shift.contains(ssRight) || Shift.contains(ssMiddle);
    if (!held) {
        if (FShowPoints)
            FActivePoint = FindGISPoint(X, Y);
        if (!FActivePoint && FShowPolylines)
            FActivePolyline = FindPolyline(X, Y);
        // Only a found polyline stops this search. A point inside a polygon therefore leaves both
        // active, and the hint gets a line for each.
        if (!FActivePolyline && FShowPolygons)
            FActivePolygon = FindPolygon(X, Y);
    }
    // Called after the search, so whatever it sets off already sees the new active objects.
    TControl::MouseMove(Shift, X, Y);
    if (!held && HintsOn) {
        // A provider, if set, replaces the built-in hint entirely and gets the same map pixel.
        SetHint(HintProvider ? HintProvider(X, Y) : ActiveObjectHint());
        ShowMyHint(this);
    }
}

void TGISMap::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
}

void TGISMap::CMMouseLeave(TMessage &Message)
{
    TControl::CMMouseLeave(Message);
    if (HintsOn)
        HideMyHint(true);
}
