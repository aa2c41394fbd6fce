/*
 * Implements fonts, pens, brushes, a canvas and pictures on top of QPainter. The font, pen and
 * brush of a canvas report changes to it; the canvas only marks them stale and applies them to the
 * painter when a drawing call needs them. That painter is lent through SetHandle, begun on the
 * canvas's device at first use, or supplied through setCreatedHandle. When recording is on,
 * operations are logged before the painter is looked for. Graphics keep an image or encoded bytes
 * and by default draw through DrawImage, while TPicture owns one graphic and chooses its class by
 * name or by leading bytes.
 */
#include "platform/vcl/Graphics.h"

#include "platform/core/IniFile.h"
#include "platform/vcl/FontMap.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Names

namespace
{

// These tables are used by position, both by registerGraphics and by callers of the accessors
// below. Moving an entry would give a value another's name.
const char *const kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const char *const kFontPitchNames[] = {"fpDefault", "fpVariable", "fpFixed"};
const char *const kPenStyleNames[] = {"psSolid", "psDash",        "psDot",       "psDashDot",  "psDashDotDot",
                                      "psClear", "psInsideFrame", "psUserStyle", "psAlternate"};
const char *const kPenModeNames[] = {"pmBlack",       "pmWhite",      "pmNop",         "pmNot",
                                     "pmCopy",        "pmNotCopy",    "pmMergePenNot", "pmMaskPenNot",
                                     "pmMergeNotPen", "pmMaskNotPen", "pmMerge",       "pmNotMerge",
                                     "pmMask",        "pmNotMask",    "pmXor",         "pmNotXor"};
const char *const kBrushStyleNames[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                        "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};

struct CharsetName {
    int value;
    const char *name;
};
// The numbers have gaps, so the table is searched rather than indexed.
const CharsetName kCharsets[] = {
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};

} // namespace

// The accessors return bare tables without length or end marker, so the caller must know how many
// names there are.
const char *const *fontStyleNames()
{
    return kFontStyleNames;
}
const char *const *fontPitchNames()
{
    return kFontPitchNames;
}
const char *const *penStyleNames()
{
    return kPenStyleNames;
}
const char *const *penModeNames()
{
    return kPenModeNames;
}
const char *const *brushStyleNames()
{
    return kBrushStyleNames;
}

// On an unknown charset ident is left as it was, so the caller has to test the result.
bool CharsetToIdent(int charset, QString &ident)
{
    for (const CharsetName &c : kCharsets) {
        if (c.value == charset) {
            ident = QString::fromLatin1(c.name);
            return true;
        }
    }
    return false;
}

// Letter case is ignored. An unknown name leaves charset unchanged.
bool IdentToCharset(const QString &ident, int &charset)
{
    for (const CharsetName &c : kCharsets) {
        if (ident.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            charset = c.value;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Graphics objects

VCL_IMPLEMENT_CLASS(TGraphicsObject)
VCL_IMPLEMENT_CLASS(TFont)
VCL_IMPLEMENT_CLASS(TPen)
VCL_IMPLEMENT_CLASS(TBrush)

namespace
{

// Stores Value in Field; false when it was there already.
template <class T> bool store(T &Field, const T &Value)
{
    // Setters announce a change only on true, so writing the present value again costs no
    // invalidation and calls no handler.
    if (Field == Value)
        return false;
    Field = Value;
    return true;
}

// Copies Source into Self unless it is Self or has the same value (Same);
// true when it copied.
template <class T> bool copyValue(T &Self, const T &Source, bool Same)
{
    if (&Source == &Self || Same)
        return false;
    Self = Source;
    return true;
}

// Assign of an object of Self's own class; false for any other.
template <class T> bool assignOwnClass(T &Self, const TPersistent *Source)
{
    // A null Source also gives a null cast and so returns false, which sends the caller on to the
    // base class's Assign. The reference overload called here does the comparing and notifying.
    const auto *o = dynamic_cast<const T *>(Source);
    if (o)
        Self.Assign(*o);
    return o != nullptr;
}

} // namespace

void TGraphicsObject::Changed()
{
    // The canvas comes first, so that an OnChange handler which draws at once already finds the
    // painter state marked stale.
    if (FCanvas)
        FCanvas->objectChanged(this);
    if (OnChange)
        OnChange(this);
}

// The canvas must still hear of the change or it would go on drawing with the old state; only the
// OnChange handler is passed over.
void TGraphicsObject::ChangedSilently()
{
    if (FCanvas)
        FCanvas->objectChanged(this);
}

TFont::TFont() : FName(QStringLiteral("Tahoma")), FHeight(-11), FColor(clWindowText) {}

// The base is default-constructed rather than copied, so the new font takes over neither the
// canvas link nor the OnChange handler of the other.
TFont::TFont(const TFont &other) : TGraphicsObject()
{
    *this = other;
}

// Copies the value fields alone: this font stays tied to its own canvas and handler. Nothing is
// announced here; Assign does that after the copy. The cached QFont is dropped, to be rebuilt from
// the new fields.
TFont &TFont::operator=(const TFont &other)
{
    FName = other.FName;
    FHeight = other.FHeight;
    FColor = other.FColor;
    FStyle = other.FStyle;
    FPitch = other.FPitch;
    FCharset = other.FCharset;
    FOrientation = other.FOrientation;
    FQuality = other.FQuality;
    FQFontValid = false;
    return *this;
}

void TFont::Assign(const TFont &source)
{
    if (copyValue(*this, source, sameAs(source)))
        Changed();
}

void TFont::Assign(const TPersistent *source)
{
    if (!assignOwnClass(*this, source))
        TGraphicsObject::Assign(source);
}

bool TFont::sameAs(const TFont &o) const
{
    return FName == o.FName && FHeight == o.FHeight && FColor == o.FColor && FStyle == o.FStyle &&
           FPitch == o.FPitch && FCharset == o.FCharset && FOrientation == o.FOrientation &&
           FQuality == o.FQuality;
}

// The cache is dropped before the news goes out, so a handler that measures text gets the new
// font. Colour, orientation and quality skip this step because makeFont does not take them.
void TFont::touch()
{
    FQFontValid = false;
    Changed();
}

// An empty name is ignored, and the font keeps the one it has.
void TFont::SetName(const QString &value)
{
    if (!value.isEmpty() && store(FName, value))
        touch();
}

// Height counts pixels downwards from zero, hence the sign change. At 96 pixels per inch a Height
// of -11 gives 8.25, rounded to 8 points; a positive cell height comes out as a negative size.
int TFont::Size() const
{
    return -MulDiv(FHeight, 72, ScreenPixelsPerInch);
}

// The inverse of Size: 8 points at 96 pixels per inch are 10.67 pixels, stored as Height -11.
void TFont::SetSize(int value)
{
    SetHeight(-MulDiv(value, ScreenPixelsPerInch, 72));
}

// Unlike SetSize this makes no comparison, so the cached QFont is dropped even when the size is
// the same.
void TFont::SetSizeSilently(int value)
{
    FHeight = -MulDiv(value, ScreenPixelsPerInch, 72);
    FQFontValid = false;
    ChangedSilently();
}

void TFont::SetHeightSilently(int value)
{
    FHeight = value;
    FQFontValid = false;
    ChangedSilently();
}

void TFont::SetHeight(int value)
{
    if (store(FHeight, value))
        touch();
}

void TFont::SetColor(TColor value)
{
    if (store(FColor, value))
        Changed();
}

void TFont::SetStyle(TFontStyles value)
{
    if (store(FStyle, value))
        touch();
}

void TFont::SetPitch(TFontPitch value)
{
    if (store(FPitch, value))
        touch();
}

void TFont::SetCharset(TFontCharset value)
{
    if (store(FCharset, value))
        touch();
}

// Orientation is in tenths of a degree and is applied when text is drawn, by turning the painter.
// The QFont therefore stays valid.
void TFont::SetOrientation(int value)
{
    if (store(FOrientation, value))
        Changed();
}

void TFont::SetOrientationSilently(int value)
{
    FOrientation = value;
    ChangedSilently();
}

void TFont::SetQuality(TFontQuality value)
{
    if (store(FQuality, value))
        Changed();
}

// Built on first use after a change. The reference points at the cache inside this object, so what
// it shows changes once a setter has run and qfont is called again.
const QFont &TFont::qfont() const
{
    if (!FQFontValid) {
        FQFont = makeFont(FName, FHeight, FStyle.contains(fsBold), FStyle.contains(fsItalic),
                          FStyle.contains(fsUnderline), FStyle.contains(fsStrikeOut), FPitch == fpFixed);
        FQFontValid = true;
    }
    return FQFont;
}

TPen::TPen(const TPen &other) : TGraphicsObject()
{
    *this = other;
}

// As with TFont, the canvas link and handler stay with the target, and announcing the change is
// left to Assign.
TPen &TPen::operator=(const TPen &other)
{
    FColor = other.FColor;
    FWidth = other.FWidth;
    FStyle = other.FStyle;
    FMode = other.FMode;
    return *this;
}

void TPen::Assign(const TPen &source)
{
    const bool same = FColor == source.FColor && FWidth == source.FWidth && FStyle == source.FStyle &&
                      FMode == source.FMode;
    if (copyValue(*this, source, same))
        Changed();
}

void TPen::Assign(const TPersistent *source)
{
    if (!assignOwnClass(*this, source))
        TGraphicsObject::Assign(source);
}

void TPen::SetColor(TColor value)
{
    if (store(FColor, value))
        Changed();
}

void TPen::SetWidth(int value)
{
    // Negative widths are ignored. Zero is stored and drawn like a width of one.
    if (value >= 0 && store(FWidth, value))
        Changed();
}

void TPen::SetStyle(TPenStyle value)
{
    if (store(FStyle, value))
        Changed();
}

void TPen::SetMode(TPenMode value)
{
    if (store(FMode, value))
        Changed();
}

TBrush::TBrush(const TBrush &other) : TGraphicsObject()
{
    *this = other;
}

TBrush &TBrush::operator=(const TBrush &other)
{
    FColor = other.FColor;
    FStyle = other.FStyle;
    // Only the pointer is copied. Both brushes then refer to one bitmap that neither of them owns,
    // so it has to outlive them or be unset first.
    FBitmap = other.FBitmap;
    return *this;
}

TBrush::~TBrush() = default;

void TBrush::Assign(const TBrush &source)
{
    const bool same = FColor == source.FColor && FStyle == source.FStyle && FBitmap == source.FBitmap;
    if (copyValue(*this, source, same))
        Changed();
}

void TBrush::Assign(const TPersistent *source)
{
    if (!assignOwnClass(*this, source))
        TGraphicsObject::Assign(source);
}

// Setting the colour the brush already has does nothing, except on a clear brush, which still
// turns solid. One notification covers both fields.
void TBrush::SetColor(TColor value)
{
    // A colour makes a clear brush solid again, as the class library does.
    if (value == FColor && FStyle != bsClear)
        return;
    FColor = value;
    if (FStyle == bsClear)
        FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value)
{
    if (store(FStyle, value))
        Changed();
}

// Compares pointers, not pixels: setting the same bitmap again after drawing on it announces
// nothing.
void TBrush::SetBitmap(TBitmap *value)
{
    if (store(FBitmap, value))
        Changed();
}

// ---------------------------------------------------------------------------
// Recording

QString TCanvasOp::toString() const
{
    // Gives forms such as LineTo(10,20) and TextOut(1,2,'ab'). A null Text is left out, whereas an
    // empty one that is not null prints as ''.
    QString s = Name + QLatin1Char('(');
    for (std::size_t i = 0; i < Args.size(); ++i) {
        if (i)
            s += QLatin1Char(',');
        s += QString::number(Args[i]);
    }
    if (!Text.isNull()) {
        if (!Args.empty())
            s += QLatin1Char(',');
        s += QLatin1Char('\'') + Text + QLatin1Char('\'');
    }
    return s + QLatin1Char(')');
}

// ---------------------------------------------------------------------------
// Canvas

namespace
{

// The mode belongs to the whole painter, so in shapes it mixes the fill as well as the outline.
// Fills, text and images switch to SourceOver for themselves. pmNop needs no mode of its own,
// because applyPen turns the pen off for it.
QPainter::CompositionMode compositionOf(TPenMode mode)
{
    switch (mode) {
    case pmBlack:
        return QPainter::RasterOp_ClearDestination;
    case pmWhite:
        return QPainter::RasterOp_SetDestination;
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    case pmNotCopy:
        return QPainter::RasterOp_NotSource;
    case pmMergePenNot:
        return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot:
        return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen:
        return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen:
        return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge:
        return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask:
        return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    case pmNop:
    case pmCopy:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

inline QColor rgbOf(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Dash patterns of the system's cosmetic pens, in pixels.
QList<qreal> dashPattern(TPenStyle style)
{
    // Lengths alternate ink and gap, beginning with ink, and an empty list means an unbroken line.
    // Qt counts dash lengths in pen widths; these patterns go to pens of width one, so the units
    // agree.
    switch (style) {
    case psDash:
        return {18, 6};
    case psDot:
    case psAlternate:
        return {3, 3};
    case psDashDot:
        return {9, 6, 3, 6};
    case psDashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Draws a shape; with a dashed cosmetic pen over a solid brush the gaps of
// the outline take the brush colour first, as an opaque background does.
template <class Draw> void withOpaqueGaps(QPainter *p, const TPen &pen, const TBrush &brush, Draw draw)
{
    if (pen.Width() <= 1 && brush.Style() == bsSolid && !dashPattern(pen.Style()).isEmpty() &&
        p->pen().style() != Qt::NoPen) {
        // Two passes: first the bare outline, solid in the brush colour, then the real shape,
        // whose dashes land on top. Pen and brush are put back in between, so the canvas's
        // validity flags stay true to the painter.
        const QPen saved = p->pen();
        const QBrush savedBrush = p->brush();
        QPen gap = saved;
        gap.setStyle(Qt::SolidLine);
        gap.setColor(rgbOf(brush.Color()));
        p->setPen(gap);
        p->setBrush(Qt::NoBrush);
        draw();
        p->setPen(saved);
        p->setBrush(savedBrush);
    }
    draw();
}

// Qt's one-pixel outline covers one column and one row more than the rectangle's size. For (0, 0,
// 10, 5) the result is 9 by 4, and the outline runs over columns 0 to 9 and rows 0 to 4.
inline QRect gdiRect(int l, int t, int r, int b)
{
    // Outline through the first and last pixel inside (l, t, r, b).
    return QRect(l, t, r - l - 1, b - t - 1);
}

// A one-pixel outline on an enlarging painter: the pen of width one runs
// through the pixel centres, so it covers the pixels the screen's does.
class TThinStroke
{
public:
    // With On false the pointer stays null, and constructor and destructor both leave the painter
    // alone. That lets callers declare the object unconditionally.
    TThinStroke(QPainter *P, bool On) : FPainter(On ? P : nullptr)
    {
        if (FPainter) {
            FPainter->save();
            FPainter->translate(0.5, 0.5);
        }
    }
    ~TThinStroke()
    {
        if (FPainter)
            FPainter->restore();
    }
    // A copy would call restore a second time for a single save.
    TThinStroke(const TThinStroke &) = delete;
    TThinStroke &operator=(const TThinStroke &) = delete;

private:
    QPainter *FPainter;
};

} // namespace

TCanvas::TCanvas()
{
    // Without these links a change made through the canvas's font, pen or brush would not reach
    // objectChanged, and the painter would keep the old setting.
    FFont.FCanvas = this;
    FPen.FCanvas = this;
    FBrush.FCanvas = this;
}

TCanvas::TCanvas(QPaintDevice *device) : TCanvas()
{
    // The device is just remembered; painting on it begins with the first call that needs a
    // painter.
    FDevice = device;
}

// A painter lent through SetHandle is not touched here. To unwind the states saved on it, call
// SetHandle with null before the canvas goes.
TCanvas::~TCanvas()
{
    // A derived canvas has given its handle back in its own destructor.
    if (FHandleCreated)
        TCanvas::FreeHandle();
    FFont.FCanvas = nullptr;
    FPen.FCanvas = nullptr;
    FBrush.FCanvas = nullptr;
}

// Tells the objects apart by address. A font change also drops the metrics and the measured
// widths, since both derive from the font.
void TCanvas::objectChanged(TGraphicsObject *object)
{
    if (object == &FPen) {
        FPenValid = false;
    } else if (object == &FBrush) {
        FBrushValid = false;
    } else if (object == &FFont) {
        FFontValid = false;
        FMetrics.reset();
        FWidths.clear();
    }
}

// Null when no painter is set and none can be created.
QPainter *TCanvas::Handle()
{
    HandleNeeded();
    return FPainter;
}

// Whatever painter was in use is settled first: a created one is freed, a borrowed one gets its
// saved states back. The new painter counts as borrowed, so it will not be ended here. Refresh is
// needed because it has none of this canvas's pen, brush or font yet.
void TCanvas::SetHandle(QPainter *painter)
{
    if (painter == FPainter && !FHandleCreated)
        return;
    if (FHandleCreated) {
        FreeHandle();
    } else if (FPainter) {
        // Leave a borrowed painter as it was lent.
        for (; FSaveCount > 0; --FSaveCount)
            FPainter->restore();
    }
    FPainter = painter;
    FSaveCount = 0;
    Refresh();
}

void TCanvas::HandleNeeded()
{
    if (!FPainter)
        CreateHandle();
}

// A borrowed painter stays in place; only one the canvas counts as created is given up.
void TCanvas::ReleaseHandle()
{
    if (FHandleCreated)
        FreeHandle();
}

// Nothing is sent to the painter here; the next drawing call applies what it needs. The metrics
// stay, as they depend on the font and not on the painter.
void TCanvas::Refresh()
{
    FPenValid = FBrushValid = FFontValid = false;
}

bool TCanvas::CreateHandle()
{
    if (!FDevice)
        return false;
    auto p = std::make_unique<QPainter>();
    // Beginning fails on a null image, for example. The canvas then stays without a painter, and
    // the next drawing call tries again.
    if (!p->begin(FDevice))
        return false;
    // Taken beforehand because the order in which function arguments are evaluated is not fixed: p
    // might already have been moved from.
    QPainter *raw = p.get();
    installHandle(raw, std::move(p));
    return true;
}

// Without an owner the painter remains the supplier's to delete, yet it counts as created, so
// ReleaseHandle lets go of it.
void TCanvas::setCreatedHandle(QPainter *painter)
{
    installHandle(painter, nullptr);
}

void TCanvas::installHandle(QPainter *painter, std::unique_ptr<QPainter> owner)
{
    // Replacing the owner destroys a painter held from before, so the old one must no longer be
    // needed at this point.
    FOwnedPainter = std::move(owner);
    FPainter = painter;
    FHandleCreated = painter != nullptr;
    if (FPainter) {
        // Lines and fills are laid out in whole pixels; smoothing would blur their edges.
        FPainter->setRenderHint(QPainter::Antialiasing, false);
        FPainter->setRenderHint(QPainter::TextAntialiasing, false);
    }
    FSaveCount = 0;
    Refresh();
}

void TCanvas::FreeHandle()
{
    if (!FHandleCreated)
        return;
    FHandleCreated = false;
    // A painter owned elsewhere lives on, so the states saved through this canvas are undone on
    // it. An owned one is ended and deleted below and needs no unwinding.
    if (FPainter && !FOwnedPainter) {
        for (; FSaveCount > 0; --FSaveCount)
            FPainter->restore();
    }
    FPainter = nullptr;
    if (FOwnedPainter) {
        // Painting has to end before the device can be replaced or given another painter.
        if (FOwnedPainter->isActive())
            FOwnedPainter->end();
        FOwnedPainter.reset();
    }
    FSaveCount = 0;
    Refresh();
}

// The gate the drawing methods pass before they touch FPainter. Recording happens ahead of it, so
// a canvas without a device can still log its operations.
bool TCanvas::painterReady()
{
    if (!FPainter && !CreateHandle())
        return false;
    return FPainter != nullptr;
}

// Needs a painter. A plain shift is ruled out by its type and a pure rotation by its factors,
// which do not exceed 1; the small margin absorbs rounding in the matrix.
bool TCanvas::scaledUp() const
{
    const QTransform &t = FPainter->worldTransform();
    return t.type() >= QTransform::TxScale && (std::abs(t.m11()) > 1.001 || std::abs(t.m22()) > 1.001);
}

void TCanvas::applyPen()
{
    // The transform can change on the painter without the canvas hearing of it, so the valid flag
    // alone is not enough: a thin pen is rebuilt when the enlargement has begun or ended since.
    const bool scaled = FPen.Width() <= 1 && scaledUp();
    if (FPenValid && scaled == FPenScaled)
        return;
    FPenScaled = scaled;
    QPainter *p = FPainter;
    const TPenStyle style = FPen.Style();
    if (style == psClear || FPen.Mode() == pmNop) {
        p->setPen(Qt::NoPen);
    } else {
        QPen qp(rgbOf(FPen.Color()));
        const int w = FPen.Width();
        // Widths 0 and 1 are the same thin pen. A cosmetic pen stays one device pixel wide at any
        // scale; on an enlarged painter it is made geometric instead, so that it grows with the
        // picture.
        if (w <= 1) {
            qp.setWidth(1);
            qp.setCosmetic(!scaled);
            qp.setCapStyle(Qt::FlatCap);
            qp.setJoinStyle(Qt::MiterJoin);
            const QList<qreal> dashes = dashPattern(style);
            if (!dashes.isEmpty())
                qp.setDashPattern(dashes);
        } else {
            // Wide pens are geometric: solid, round ends and joins.
            qp.setWidth(w);
            qp.setCapStyle(Qt::RoundCap);
            qp.setJoinStyle(Qt::RoundJoin);
        }
        p->setPen(qp);
    }
    // Set along with the pen, hence code that changes the mode for a moment must put it back or
    // mark the pen stale.
    p->setCompositionMode(compositionOf(FPen.Mode()));
    FPenValid = true;
}

void TCanvas::applyBrush()
{
    if (FBrushValid)
        return;
    QPainter *p = FPainter;
    // A bitmap takes precedence over colour and style; an empty one falls back to them.
    if (FBrush.Bitmap() && !FBrush.Bitmap()->Empty()) {
        p->setBrush(QBrush(FBrush.Bitmap()->image()));
    } else {
        const QColor c = rgbOf(FBrush.Color());
        switch (FBrush.Style()) {
        case bsSolid:
            p->setBrush(c);
            break;
        case bsClear:
            p->setBrush(Qt::NoBrush);
            break;
        case bsHorizontal:
            p->setBrush(QBrush(c, Qt::HorPattern));
            break;
        case bsVertical:
            p->setBrush(QBrush(c, Qt::VerPattern));
            break;
        case bsFDiagonal:
            p->setBrush(QBrush(c, Qt::FDiagPattern));
            break;
        case bsBDiagonal:
            p->setBrush(QBrush(c, Qt::BDiagPattern));
            break;
        case bsCross:
            p->setBrush(QBrush(c, Qt::CrossPattern));
            break;
        case bsDiagCross:
            p->setBrush(QBrush(c, Qt::DiagCrossPattern));
            break;
        }
    }
    FBrushValid = true;
}

// Text is drawn with the painter's font but measured with metrics(); both take it from
// FFont.qfont(), so measured and drawn widths belong to the same font.
void TCanvas::applyFont()
{
    if (FFontValid)
        return;
    FPainter->setFont(FFont.qfont());
    FFontValid = true;
}

// Made from the font alone, without the painter, so text can be measured before there is anything
// to draw on. objectChanged discards it.
const QFontMetrics &TCanvas::metrics()
{
    if (!FMetrics)
        FMetrics = std::make_unique<QFontMetrics>(FFont.qfont());
    return *FMetrics;
}

int TCanvas::fontAscent()
{
    return metrics().ascent();
}

int TCanvas::fontDescent()
{
    return metrics().descent();
}

// The caller must have checked FRecording. Pen, brush and font settings are stored by value, so
// each entry keeps the state in force at its call, whatever is set later.
void TCanvas::record(const char *name, std::initializer_list<int> args, const QString &text)
{
    TCanvasOp op;
    op.Name = QString::fromLatin1(name);
    op.Args.assign(args.begin(), args.end());
    op.Text = text;
    op.PenColor = FPen.Color();
    op.PenWidth = FPen.Width();
    op.PenStyle = FPen.Style();
    op.PenMode = FPen.Mode();
    op.BrushColor = FBrush.Color();
    op.BrushStyle = FBrush.Style();
    op.FontColor = FFont.Color();
    op.FontHeight = FFont.Height();
    op.FontOrientation = FFont.Orientation();
    FRecording->push_back(std::move(op));
}

void TCanvas::recordPoints(const char *name, std::span<const TPoint> points)
{
    record(name, {});
    // Fills in the entry that record has just appended. Points are flattened in order: (1,2) and
    // (3,4) become 1, 2, 3, 4.
    auto &args = FRecording->back().Args;
    args.reserve(points.size() * 2);
    for (const TPoint &pt : points) {
        args.push_back(pt.X);
        args.push_back(pt.Y);
    }
}

// ---- lines

void TCanvas::MoveTo(int X, int Y)
{
    if (FRecording)
        record("MoveTo", {X, Y});
    // The position is kept by the canvas and not by the painter, so this works without one.
    FPenPos = {X, Y};
}

// Draws one segment and needs a painter. Wide pens are left to Qt; thin ones follow the rule that
// the start pixel is drawn and the end pixel is not. Thin straight solid runs take a short path,
// the rest are placed pixel by pixel.
void TCanvas::drawLinePixels(int x1, int y1, int x2, int y2)
{
    applyPen();
    if (FPen.Style() == psClear || FPen.Mode() == pmNop)
        return;
    if (FPen.Width() > 1) {
        FPainter->drawLine(x1, y1, x2, y2);
        return;
    }
    // With the end pixel left out, a line from a point to itself has no pixels.
    if (x1 == x2 && y1 == y2)
        return;
    const QList<qreal> dashes = dashPattern(FPen.Style());
    if (dashes.isEmpty() && (x1 == x2 || y1 == y2) && FPenScaled) {
        // Enlarged, the run is the block of its pixels.
        const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
        // From x 5 to x 2 the pixels are 5, 4 and 3, so the block starts at x2 + 1 = 3 and is 3
        // wide.
        const QRect run = y1 == y2 ? QRect(x2 > x1 ? x1 : x2 + 1, y1, r - l, 1)
                                   : QRect(x1, y2 > y1 ? y1 : y2 + 1, 1, b - t);
        FPainter->fillRect(run, FPainter->pen().color());
        return;
    }
    if (dashes.isEmpty() && (x1 == x2 || y1 == y2)) {
        // The rasteriser leaves out the far end in its own drawing order, so
        // pass the run of pixels wanted from low to high.
        if (y1 == y2) {
            // The same line from 5 to 2 gives lo 3 and hi 5. Passing hi + 1 = 6 as the far end
            // makes the rasteriser stop at 5.
            const int lo = x2 > x1 ? x1 : x2 + 1, hi = x2 > x1 ? x2 - 1 : x1;
            FPainter->drawLine(lo, y1, hi + 1, y1);
        } else {
            const int lo = y2 > y1 ? y1 : y2 + 1, hi = y2 > y1 ? y2 - 1 : y1;
            FPainter->drawLine(x1, lo, x1, hi + 1);
        }
        return;
    }
    // Pixel by pixel from the start, the end pixel left out, dashes counted
    // along the way as the system's cosmetic pens do.
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
    // One step per pixel along the longer axis. It equals the number of pixels drawn, because the
    // end point is not among them.
    const int steps = std::max(dx, dy);
    QPolygon on, off;
    int period = 0;
    for (qreal d : dashes)
        period += int(d);
    // Says whether step i falls on a dash or in a gap. For psDash the period is 24: steps 0 to 17
    // are ink, 18 to 23 gap, and 24 is ink again.
    auto inkAt = [&](int i) {
        if (period <= 0)
            return true;
        int phase = i % period, k = 0;
        while (phase >= int(dashes[k])) {
            phase -= int(dashes[k]);
            ++k;
        }
        return (k % 2) == 0;
    };
    // Only the steps whose major coordinate can reach the clip are walked:
    // a line millions of pixels long costs no more than the visible part.
    int first = 0, last = steps;
    if (FPainter->hasClipping() || FPainter->device()) {
        const TRect clip = ClipRect();
        const bool xMajor = dx >= dy;
        // 64-bit arithmetic, since differences between far-apart coordinates can exceed an int.
        const qint64 start = xMajor ? x1 : y1, dir = xMajor ? sx : sy;
        const qint64 lo = (xMajor ? clip.Left : clip.Top) - 1, hi = (xMajor ? clip.Right : clip.Bottom) + 1;
        // Turns the clip edges, widened by one pixel, into step numbers counted from the start; a
        // line running backwards yields them in reverse, hence the swap. From x 0 to 1000000 with
        // a clip of 0 to 800, a is -1 and b is 801, so steps 0 to 801 are walked.
        qint64 a = (lo - start) * dir, b = (hi - start) * dir;
        if (a > b)
            std::swap(a, b);
        first = int(std::clamp<qint64>(a, 0, steps));
        last = int(std::clamp<qint64>(b + 1, 0, steps));
    }
    on.reserve(std::max(0, last - first));
    if (first == 0 && last == steps) {
        // Bresenham's walk with a running error term. From (0,0) to (4,2) it places (0,0), (1,0),
        // (2,1) and (3,1).
        int x = x1, y = y1, err = (dx > dy ? dx : -dy) / 2;
        for (int i = 0; i < steps; ++i) {
            (inkAt(i) ? on : off).append(QPoint(x, y));
            const int e2 = err;
            if (e2 > -dx) {
                err -= dy;
                x += sx;
            }
            if (e2 < dy) {
                err += dx;
                y += sy;
            }
        }
    } else {
        // The visible part of a long line, each pixel placed by its step.
        const bool xMajor = dx >= dy;
        const qint64 major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
        for (int i = first; i < last; ++i) {
            // The offset along the shorter axis, i * minor / major rounded to nearest. With major
            // 10 and minor 4, step 3 gives 34 / 20 = 1. Because i counts from the true start, the
            // dashes keep their phase however the line is clipped.
            const qint64 m = major > 0 ? (qint64(i) * minor * 2 + major) / (major * 2) : 0;
            const int x = int(xMajor ? x1 + qint64(sx) * i : x1 + qint64(sx) * m);
            const int y = int(xMajor ? y1 + qint64(sy) * m : y1 + qint64(sy) * i);
            (inkAt(i) ? on : off).append(QPoint(x, y));
        }
    }
    if (FPenScaled) {
        // Enlarged, each pixel is a block.
        const auto fill = [this](const QPolygon &dots, const QColor &c) {
            for (const QPoint &d : dots)
                FPainter->fillRect(QRect(d, QSize(1, 1)), c);
        };
        fill(on, FPainter->pen().color());
        // Gaps are painted only over a solid brush; with another style the background shows
        // through.
        if (!off.isEmpty() && FBrush.Style() == bsSolid)
            fill(off, rgbOf(FBrush.Color()));
        return;
    }
    const QPen saved = FPainter->pen();
    QPen dot = saved;
    // Every point must come out as one full pixel, so the dash pattern and flat cap chosen by
    // applyPen are replaced for the time being.
    dot.setStyle(Qt::SolidLine);
    dot.setCapStyle(Qt::SquareCap);
    FPainter->setPen(dot);
    FPainter->drawPoints(on);
    if (!off.isEmpty() && FBrush.Style() == bsSolid) {
        // An opaque background fills the gaps of a dashed line.
        dot.setColor(rgbOf(FBrush.Color()));
        FPainter->setPen(dot);
        FPainter->drawPoints(off);
    }
    // The canvas still regards its pen as applied, so the painter must have it back.
    FPainter->setPen(saved);
}

void TCanvas::LineTo(int X, int Y)
{
    if (FRecording)
        record("LineTo", {X, Y});
    if (painterReady())
        drawLinePixels(FPenPos.X, FPenPos.Y, X, Y);
    // The position moves even when there was no painter to draw with.
    FPenPos = {X, Y};
}

void TCanvas::Polyline(std::span<const TPoint> points)
{
    if (FRecording)
        recordPoints("Polyline", points);
    if (points.size() < 2 || !painterReady())
        return;
    // With a thin pen each segment leaves out its end pixel and the next one starts there, so
    // shared corners are drawn once and the final point is not drawn. Dashes start afresh with
    // each segment. The pen position is neither used nor moved.
    for (std::size_t i = 1; i < points.size(); ++i)
        drawLinePixels(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
}

void TCanvas::PolyBezier(std::span<const TPoint> points)
{
    if (FRecording)
        recordPoints("PolyBezier", points);
    if (points.size() < 4 || !painterReady())
        return;
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    // The first point is followed by groups of three: two control points and an end point. Seven
    // points make two curves; with six, the last two are ignored.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X,
                     points[i + 2].Y);
    applyPen();
    // Drawing a path would also fill it. The brush is set behind the canvas's back, so the flag is
    // cleared to have it applied again later.
    FPainter->setBrush(Qt::NoBrush);
    FBrushValid = false;
    FPainter->drawPath(path);
}

// ---- shapes

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    if (FRecording)
        record("Rectangle", {X1, Y1, X2, Y2});
    if (!painterReady())
        return;
    // The corners may come in any order. Right and bottom are exclusive, so an area without width
    // or height draws nothing.
    const int l = std::min(X1, X2), r = std::max(X1, X2), t = std::min(Y1, Y2), b = std::max(Y1, Y2);
    if (r - l < 1 || b - t < 1)
        return;
    applyPen();
    applyBrush();
    const int w = FPen.Width();
    if (FPen.Style() == psInsideFrame && w > 1) {
        // The pen runs centred on the outline, so the outline moves in by half its width: with
        // width 4 it moves 2 pixels on each side and the stroke stays inside the bounds.
        const int in = w / 2;
        withOpaqueGaps(FPainter, FPen, FBrush,
                       [&] { FPainter->drawRect(gdiRect(l + in, t + in, r - in, b - in)); });
    } else {
        // The half-pixel shift is for the stroke; without a pen it would merely push the fill out
        // of place.
        const TThinStroke thin(FPainter, FPenScaled && FPainter->pen().style() != Qt::NoPen);
        withOpaqueGaps(FPainter, FPen, FBrush, [&] { FPainter->drawRect(gdiRect(l, t, r, b)); });
    }
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    if (FRecording)
        record("RoundRect", {X1, Y1, X2, Y2, X3, Y3});
    if (!painterReady())
        return;
    const int l = std::min(X1, X2), r = std::max(X1, X2), t = std::min(Y1, Y2), b = std::max(Y1, Y2);
    if (r - l < 1 || b - t < 1)
        return;
    applyPen();
    applyBrush();
    const TThinStroke thin(FPainter, FPenScaled && FPainter->pen().style() != Qt::NoPen);
    withOpaqueGaps(FPainter, FPen, FBrush, [&] {
        // X3 and Y3 are the full width and height of the corner ellipse, whereas Qt wants radii:
        // 10 becomes 5.
        FPainter->drawRoundedRect(gdiRect(l, t, r, b), X3 / 2.0, Y3 / 2.0, Qt::AbsoluteSize);
    });
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    if (FRecording)
        record("Ellipse", {X1, Y1, X2, Y2});
    if (!painterReady())
        return;
    const int l = std::min(X1, X2), r = std::max(X1, X2), t = std::min(Y1, Y2), b = std::max(Y1, Y2);
    if (r - l < 1 || b - t < 1)
        return;
    // The pen comes before the thin-stroke test below, because applyPen is what updates FPenScaled
    // and the painter's pen.
    applyPen();
    applyBrush();
    const TThinStroke thin(FPainter, FPenScaled && FPainter->pen().style() != Qt::NoPen);
    withOpaqueGaps(FPainter, FPen, FBrush, [&] { FPainter->drawEllipse(gdiRect(l, t, r, b)); });
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    if (FRecording)
        recordPoints("Polygon", points);
    if (points.size() < 2 || !painterReady())
        return;
    applyPen();
    applyBrush();
    QPolygon poly;
    poly.reserve(qsizetype(points.size()));
    for (const TPoint &pt : points)
        poly.append(QPoint(pt.X, pt.Y));
    const TThinStroke thin(FPainter, FPenScaled && FPainter->pen().style() != Qt::NoPen);
    // Qt closes the outline from the last point to the first. Where the polygon overlaps itself,
    // an area enclosed an even number of times stays unfilled.
    withOpaqueGaps(FPainter, FPen, FBrush, [&] { FPainter->drawPolygon(poly, Qt::OddEvenFill); });
}

// Shared by Arc, Chord and Pie, which pass kind 0, 1 and 2. The points (X3, Y3) and (X4, Y4) need
// not lie on the ellipse: only their direction from the centre counts, and the curve runs
// counterclockwise from the first to the second.
void TCanvas::radialArc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4, int kind)
{
    const int l = std::min(X1, X2), r = std::max(X1, X2), t = std::min(Y1, Y2), b = std::max(Y1, Y2);
    if (r - l < 1 || b - t < 1)
        return;
    const QRect box = gdiRect(l, t, r, b);
    // Centre and radii of the pixels covered: for l 0 and r 10 both are 4.5. The lower limit of
    // 0.5 keeps the divisions in angleOf defined for a box one pixel wide or high.
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    const double rx = std::max(0.5, (r - l - 1) / 2.0), ry = std::max(0.5, (b - t - 1) / 2.0);
    // Qt measures ellipse angles on the circle the ellipse is stretched from.
    auto angleOf = [&](int x, int y) {
        // Screen y grows downwards while angles grow counterclockwise, so y is negated. A point
        // straight above the centre gives 90, one to its right 0.
        const double a = std::atan2(-(y - cy) / ry, (x - cx) / rx) * 180.0 / M_PI;
        return a < 0 ? a + 360.0 : a;
    };
    const double a1 = angleOf(X3, Y3);
    double span = angleOf(X4, Y4) - a1;
    // Brings the span above 0 and up to 360. From 270 to 90 the difference is -180, hence 180;
    // equal directions give the full ellipse.
    if (span <= 0)
        span += 360.0;
    // Qt takes arc angles in sixteenths of a degree, so 90 becomes 1440.
    const int start16 = int(std::lround(a1 * 16)), span16 = int(std::lround(span * 16));
    applyPen();
    const TThinStroke thin(FPainter, FPenScaled && FPainter->pen().style() != Qt::NoPen);
    if (kind == 0) {
        // An arc has no interior, so the brush is switched off on the painter and marked stale for
        // the next shape.
        FPainter->setBrush(Qt::NoBrush);
        FBrushValid = false;
        FPainter->drawArc(box, start16, span16);
    } else {
        applyBrush();
        withOpaqueGaps(FPainter, FPen, FBrush, [&] {
            if (kind == 1)
                FPainter->drawChord(box, start16, span16);
            else
                FPainter->drawPie(box, start16, span16);
        });
    }
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    if (FRecording)
        record("Arc", {X1, Y1, X2, Y2, X3, Y3, X4, Y4});
    if (painterReady())
        radialArc(X1, Y1, X2, Y2, X3, Y3, X4, Y4, 0);
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    if (FRecording)
        record("Chord", {X1, Y1, X2, Y2, X3, Y3, X4, Y4});
    if (painterReady())
        radialArc(X1, Y1, X2, Y2, X3, Y3, X4, Y4, 1);
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    if (FRecording)
        record("Pie", {X1, Y1, X2, Y2, X3, Y3, X4, Y4});
    if (painterReady())
        radialArc(X1, Y1, X2, Y2, X3, Y3, X4, Y4, 2);
}

// ---- brush-only operations

void TCanvas::FillRect(const TRect &rc)
{
    if (FRecording)
        record("FillRect", {rc.Left, rc.Top, rc.Right, rc.Bottom});
    // A clear brush paints nothing unless it carries a bitmap, which applyBrush uses whatever the
    // style is.
    if (FBrush.Style() == bsClear && !FBrush.Bitmap())
        return;
    if (!painterReady())
        return;
    // Corners are accepted in any order here, while FrameRect and DrawFocusRect draw nothing for a
    // reversed rectangle.
    const int l = std::min(rc.Left, rc.Right), r = std::max(rc.Left, rc.Right);
    const int t = std::min(rc.Top, rc.Bottom), b = std::max(rc.Top, rc.Bottom);
    if (r == l || b == t)
        return;
    applyBrush();
    // Brush fills copy: the pen's mix mode does not apply.
    const auto mode = FPainter->compositionMode();
    if (mode != QPainter::CompositionMode_SourceOver)
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter->fillRect(QRect(l, t, r - l, b - t), FPainter->brush());
    // The pen still counts as applied, so applyPen would not set its mode again; it must be put
    // back here.
    if (mode != QPainter::CompositionMode_SourceOver)
        FPainter->setCompositionMode(mode);
}

void TCanvas::FrameRect(const TRect &rc)
{
    if (FRecording)
        record("FrameRect", {rc.Left, rc.Top, rc.Right, rc.Bottom});
    if (FBrush.Style() == bsClear && !FBrush.Bitmap())
        return;
    if (!painterReady() || rc.Right <= rc.Left || rc.Bottom <= rc.Top)
        return;
    applyBrush();
    const auto mode = FPainter->compositionMode();
    if (mode != QPainter::CompositionMode_SourceOver)
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QBrush br = FPainter->brush();
    const int w = rc.Right - rc.Left, h = rc.Bottom - rc.Top;
    // Four strips one pixel thick, painted with the brush and not the pen. Right and bottom are
    // exclusive, hence the - 1 for the far edges.
    FPainter->fillRect(QRect(rc.Left, rc.Top, w, 1), br);
    FPainter->fillRect(QRect(rc.Left, rc.Bottom - 1, w, 1), br);
    FPainter->fillRect(QRect(rc.Left, rc.Top, 1, h), br);
    FPainter->fillRect(QRect(rc.Right - 1, rc.Top, 1, h), br);
    if (mode != QPainter::CompositionMode_SourceOver)
        FPainter->setCompositionMode(mode);
}

void TCanvas::DrawFocusRect(const TRect &rc)
{
    if (FRecording)
        record("DrawFocusRect", {rc.Left, rc.Top, rc.Right, rc.Bottom});
    if (!painterReady() || rc.Right <= rc.Left || rc.Bottom <= rc.Top)
        return;
    // Every other pixel of the frame inverted, each once, so a second call
    // restores it.
    const auto mode = FPainter->compositionMode();
    FPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    // Turns the exclusive right and bottom into the last pixel inside.
    const int l = rc.Left, t = rc.Top, r = rc.Right - 1, b = rc.Bottom - 1;
    auto dot = [&](int x, int y) {
        // Inverts the pixels whose distance from the top left corner is even: along the top row 0,
        // 2, 4 and so on.
        if (((x - l) + (y - t)) % 2 == 0)
            FPainter->fillRect(QRect(x, y, 1, 1), white);
    };
    for (int x = l; x <= r; ++x) {
        dot(x, t);
        // On a frame one pixel high, top and bottom are the same row. Inverting it twice would
        // undo it, so it is drawn once; the sides are guarded the same way.
        if (b > t)
            dot(x, b);
    }
    // Starts below the top row and stops above the bottom one, because the corners were done by
    // the first loop.
    for (int y = t + 1; y < b; ++y) {
        dot(l, y);
        if (r > l)
            dot(r, y);
    }
    FPainter->setCompositionMode(mode);
}

void TCanvas::FloodFill(int X, int Y, TColor color, bool surface)
{
    if (FRecording)
        record("FloodFill", {X, Y, int(color), surface ? 1 : 0});
    if (!painterReady())
        return;
    // Reads and writes the image's pixels directly, which needs a QImage as the device; on others
    // nothing is filled.
    auto *img = dynamic_cast<QImage *>(FPainter->device());
    if (!img)
        return;
    // The image knows nothing of the painter's transform, so the start point is mapped to device
    // pixels first.
    const QPoint start = FPainter->transform().map(QPoint(X, Y));
    if (!img->rect().contains(start))
        return;
    // Alpha is forced to full on both sides of the comparison, so that colour alone decides.
    const QRgb ref = rgbOf(color).rgb() | 0xFF000000u;
    const QRgb fill = rgbOf(FBrush.Color()).rgb() | 0xFF000000u;
    auto matches = [&](int x, int y) {
        const QRgb p = img->pixel(x, y) | 0xFF000000u;
        // With surface set, the fill spreads over pixels of the given colour. Otherwise that
        // colour is the border, and it spreads over whatever differs from it.
        return surface ? p == ref : p != ref;
    };
    // Filling a colour with itself would change nothing, so it stops before walking the area.
    if (!matches(start.x(), start.y()) || (surface && ref == fill))
        return;
    std::vector<QPoint> stack{start};
    // Marks the pixels already filled. In border mode a filled pixel can still match, and without
    // the mark the loop would keep coming back to it.
    QImage done(img->size(), QImage::Format_Mono);
    done.fill(0);
    while (!stack.empty()) {
        const QPoint pt = stack.back();
        stack.pop_back();
        const int x = pt.x(), y = pt.y();
        // Neighbours are pushed unchecked, so positions outside the image are sorted out here,
        // before the pixel is read.
        if (x < 0 || y < 0 || x >= img->width() || y >= img->height() || done.pixelIndex(x, y) ||
            !matches(x, y))
            continue;
        done.setPixel(x, y, 1);
        img->setPixel(x, y, fill);
        stack.push_back({x + 1, y});
        stack.push_back({x - 1, y});
        stack.push_back({x, y + 1});
        stack.push_back({x, y - 1});
    }
}

// ---- text

int TCanvas::textWidth(const QString &text)
{
    // Widths are cached by text for the current font; objectChanged empties the cache when the
    // font changes. Beyond 512 entries it is emptied as a whole, which bounds its size.
    auto it = FWidths.constFind(text);
    if (it != FWidths.constEnd())
        return *it;
    if (FWidths.size() > 512)
        FWidths.clear();
    const int w = metrics().horizontalAdvance(text);
    FWidths.insert(text, w);
    return w;
}

TSize TCanvas::TextExtent(const QString &text)
{
    return {textWidth(text), metrics().height()};
}

// The caller must have a painter with the font applied. X and Y are the top left of the text,
// while drawText wants the baseline, one ascent lower.
void TCanvas::drawOrientedText(int X, int Y, const QString &text)
{
    const QFontMetrics &fm = metrics();
    FPainter->setPen(rgbOf(FFont.Color()));
    // The text colour has taken the place of the canvas's pen on the painter.
    FPenValid = false;
    // 3600 is a full turn, so its multiples are upright text and need no transform.
    if (FFont.Orientation() % 3600 == 0) {
        FPainter->drawText(QPoint(X, Y + fm.ascent()), text);
        return;
    }
    const QTransform saved = FPainter->transform();
    FPainter->translate(X, Y);
    // Qt turns clockwise for positive angles and the font counterclockwise, in tenths of a degree:
    // 900 becomes -90, and the text runs upwards.
    FPainter->rotate(-FFont.Orientation() / 10.0);
    FPainter->drawText(QPoint(0, fm.ascent()), text);
    FPainter->setTransform(saved);
}

void TCanvas::TextOut(int X, int Y, const QString &text)
{
    if (FRecording)
        record("TextOut", {X, Y}, text);
    const QFontMetrics &fm = metrics();
    // Measured even without a painter, because the pen position below moves on by it.
    const int width = textWidth(text);
    if (painterReady()) {
        applyFont();
        const auto mode = FPainter->compositionMode();
        if (mode != QPainter::CompositionMode_SourceOver)
            FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Text gets a background box only from a solid brush; otherwise what lies beneath stays
        // visible.
        if (FBrush.Style() == bsSolid) {
            // The background box turns with the text.
            const QTransform saved = FPainter->transform();
            FPainter->translate(X, Y);
            FPainter->rotate(-FFont.Orientation() / 10.0);
            FPainter->fillRect(QRect(0, 0, width, fm.height()), rgbOf(FBrush.Color()));
            FPainter->setTransform(saved);
        }
        drawOrientedText(X, Y, text);
        if (mode != QPainter::CompositionMode_SourceOver)
            FPainter->setCompositionMode(mode);
    }
    FPenPos = {X + width, Y};
}

void TCanvas::TextRect(const TRect &r, int X, int Y, const QString &text)
{
    if (FRecording)
        record("TextRect", {r.Left, r.Top, r.Right, r.Bottom, X, Y}, text);
    if (!painterReady())
        return;
    applyFont();
    // The matching restore takes back the clip and the mix mode, so neither outlives this call.
    FPainter->save();
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter->setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()), Qt::IntersectClip);
    // Any brush that is not clear fills with its plain colour here, hatched ones included, whereas
    // TextOut wants a solid brush.
    if (FBrush.Style() != bsClear)
        FPainter->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), rgbOf(FBrush.Color()));
    // The clip stays the upright rectangle; the text turns with the font.
    drawOrientedText(X, Y, text);
    FPainter->restore();
    FPenValid = FBrushValid = FFontValid = false;
}

namespace
{

// Text with '&' prefixes resolved ("&&" is one '&').
QString stripPrefixes(const QString &s)
{
    // "&File" becomes "File", and "Save && Exit" becomes "Save & Exit". A single '&' at the very
    // end has nothing to mark and is kept.
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;
        }
        out += s[i];
    }
    return out;
}

QString expandTabs(const QString &s, const QFontMetrics &fm)
{
    if (!s.contains(QLatin1Char('\t')))
        return s;
    // Tab stops every 8 average character widths, approximated by spaces.
    const int stop = 8 * fm.averageCharWidth();
    // At least 1, because the space width is divided by below.
    const int space = std::max(1, fm.horizontalAdvance(QLatin1Char(' ')));
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('\t')) {
            const int x = fm.horizontalAdvance(out);
            const int next = stop > 0 ? (x / stop + 1) * stop : x + space;
            // Rounds up, so the text reaches the tab stop or passes it slightly. With stops every
            // 48, a space of 5 and text of 20 so far, 28 are missing: 6 spaces, ending at 50.
            out += QString((next - x + space - 1) / space, QLatin1Char(' '));
        } else {
            out += c;
        }
    }
    return out;
}

QStringList breakWords(const QString &line, int width, const QFontMetrics &fm)
{
    // Takes as many words per line as fit. If "one two" fits but "one two three" does not, the
    // result is "one two" and "three".
    QStringList out;
    QString current;
    qsizetype i = 0;
    while (i < line.size()) {
        // The next word with the blanks before it.
        qsizetype j = i;
        while (j < line.size() && line[j] == QLatin1Char(' '))
            ++j;
        while (j < line.size() && line[j] != QLatin1Char(' '))
            ++j;
        const QString piece = line.mid(i, j - i);
        // The first word of a line is taken without measuring, so a word wider than the limit
        // stands on a line of its own, uncut.
        if (current.isEmpty()) {
            current = piece;
        } else if (fm.horizontalAdvance(current + piece) <= width) {
            current += piece;
        } else {
            out << current;
            current = piece;
            // Blanks at a break are dropped, so the new line starts at its word.
            while (current.startsWith(QLatin1Char(' ')))
                current.remove(0, 1);
        }
        i = j;
    }
    // Also reached for an empty line, which yields one empty entry and so keeps its height.
    out << current;
    return out;
}

} // namespace

// Splits the text into lines, measures them, then either reports the size or draws. It returns the
// text height in both cases; r is changed only for DT_CALCRECT. The metrics reference stays good
// throughout because nothing here changes the font.
int TCanvas::DrawText(const QString &text, TRect &r, unsigned format)
{
    if (FRecording)
        record("DrawText", {r.Left, r.Top, r.Right, r.Bottom, int(format)}, text);
    const QFontMetrics &fm = metrics();
    const int lineHeight = fm.height() + ((format & DT_EXTERNALLEADING) ? fm.leading() : 0);
    QString source = (format & DT_NOPREFIX) ? text : stripPrefixes(text);
    if (format & DT_EXPANDTABS)
        source = expandTabs(source, fm);

    QStringList lines;
    if (format & DT_SINGLELINE) {
        QString one = source;
        // The pair goes first, so that it becomes one space and not two.
        one.replace(QLatin1String("\r\n"), QLatin1String(" "));
        one.replace(QLatin1Char('\r'), QLatin1Char(' '));
        one.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << one;
    } else {
        QString s = source;
        // Brings the three kinds of line end down to one before splitting. The pair goes first, or
        // it would count as two breaks.
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList raw = s.split(QLatin1Char('\n'));
        for (const QString &line : raw) {
            // A line that fits is kept as it is, with its leading and repeated blanks.
            if ((format & DT_WORDBREAK) && fm.horizontalAdvance(line) > r.Width())
                lines << breakWords(line, r.Width(), fm);
            else
                lines << line;
        }
    }
    // Not done while measuring, since shortening the lines to r would hide the width they need.
    if ((format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT)) {
        for (QString &line : lines)
            line = fm.elidedText(line, Qt::ElideRight, r.Width());
    }

    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    const int height = lineHeight * int(lines.size());

    if (format & DT_CALCRECT) {
        // Left and Top stay where they are. This returns before a painter is asked for, so text
        // can be measured without one.
        r.Right = r.Left + widest;
        r.Bottom = r.Top + height;
        return height;
    }
    if (!painterReady())
        return height;

    int y = r.Top;
    // Vertical alignment applies to single-line text only. In a rectangle 20 high, text of 14
    // starts 3 below the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = r.Top + (r.Height() - height) / 2;
        else if (format & DT_BOTTOM)
            y = r.Bottom - height;
    }
    applyFont();
    FPainter->save();
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The clip narrows what is already set and is lifted again by restore.
    if (!(format & DT_NOCLIP))
        FPainter->setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()), Qt::IntersectClip);
    FPainter->setPen(rgbOf(FFont.Color()));
    const bool rotated = FFont.Orientation() % 3600 != 0;
    for (const QString &line : lines) {
        const int w = fm.horizontalAdvance(line);
        int x = r.Left;
        if (format & DT_CENTER)
            x = r.Left + (r.Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = r.Right - w;
        // A turned font turns each line about its start point, as the
        // system's text output does.
        const QTransform saved = FPainter->transform();
        int ox = x, oy = y;
        if (rotated) {
            FPainter->translate(x, y);
            FPainter->rotate(-FFont.Orientation() / 10.0);
            // After the shift to the line's start, that point is the origin, so background and
            // text are placed from zero.
            ox = oy = 0;
        }
        // The box covers just this line's text, not the full width of r.
        if (FBrush.Style() == bsSolid)
            FPainter->fillRect(QRect(ox, oy, w, fm.height()), rgbOf(FBrush.Color()));
        FPainter->drawText(QPoint(ox, oy + fm.ascent()), line);
        // Put back per line, or the next one would be turned on top of this turn.
        if (rotated)
            FPainter->setTransform(saved);
        y += lineHeight;
    }
    FPainter->restore();
    // The pen was replaced for the text, and restore has since put back the painter's state;
    // marking the three stale has them applied afresh.
    FPenValid = FBrushValid = FFontValid = false;
    return height;
}

// ---- pictures

void TCanvas::Draw(int X, int Y, const TGraphic &graphic)
{
    if (FRecording)
        record("Draw", {X, Y});
    if (graphic.Empty())
        return;
    // Drawn at natural size. DrawImage adds no entry of its own, so a graphic drawn through it
    // shows in the recording as one operation.
    graphic.Draw(*this, Bounds(X, Y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect &r, const TGraphic &graphic)
{
    if (FRecording)
        record("StretchDraw", {r.Left, r.Top, r.Right, r.Bottom});
    if (graphic.Empty())
        return;
    graphic.Draw(*this, r);
}

void TCanvas::DrawImage(const TRect &dest, const QImage &image, const TRect &sourceRect)
{
    if (image.isNull() || !painterReady())
        return;
    const auto mode = FPainter->compositionMode();
    if (mode != QPainter::CompositionMode_SourceOver)
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Scales the source part to dest when their sizes differ.
    FPainter->drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), image,
                        QRect(sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height()));
    if (mode != QPainter::CompositionMode_SourceOver)
        FPainter->setCompositionMode(mode);
}

void TCanvas::CopyRect(const TRect &dest, TCanvas &source, const TRect &sourceRect)
{
    if (FRecording)
        record("CopyRect", {dest.Left, dest.Top, dest.Right, dest.Bottom});
    if (!source.painterReady())
        return;
    auto *img = dynamic_cast<QImage *>(source.FPainter->device());
    if (!img)
        return;
    // The rectangle is in the source canvas's coordinates; the image needs device pixels.
    const QRect src = source.FPainter->transform().mapRect(
        QRect(sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height()));
    // The copy is taken before anything is drawn, so copying within one canvas works even where
    // the two areas overlap.
    const QImage part = img->copy(src);
    DrawImage(dest, part, Rect(0, 0, part.width(), part.height()));
}

TColor TCanvas::Pixels(int X, int Y)
{
    QImage *img = nullptr;
    QPoint at(X, Y);
    // Reads without creating a painter: with one, its device and transform are used, otherwise the
    // image itself in plain coordinates. The answer is -1 when there is no image or the point lies
    // outside it.
    if (FPainter) {
        img = dynamic_cast<QImage *>(FPainter->device());
        at = FPainter->transform().map(at);
    } else if (FDevice) {
        img = dynamic_cast<QImage *>(FDevice);
    }
    if (!img || !img->rect().contains(at))
        return TColor(-1);
    const QRgb p = img->pixel(at);
    return RGBColor(qRed(p), qGreen(p), qBlue(p));
}

void TCanvas::SetPixels(int X, int Y, TColor color)
{
    if (FRecording)
        record("SetPixel", {X, Y, int(color)});
    if (!painterReady())
        return;
    const auto mode = FPainter->compositionMode();
    if (mode != QPainter::CompositionMode_SourceOver)
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A filled unit square rather than a point, so on an enlarged painter it becomes a block like
    // the pixels of a line.
    FPainter->fillRect(QRect(X, Y, 1, 1), rgbOf(color));
    if (mode != QPainter::CompositionMode_SourceOver)
        FPainter->setCompositionMode(mode);
}

// ---- clipping and state

TRect TCanvas::ClipRect()
{
    // The result is in the canvas's own coordinates, with right and bottom exclusive. Without a
    // painter it is empty.
    if (!painterReady())
        return {};
    QRectF r;
    if (FPainter->hasClipping()) {
        r = FPainter->clipBoundingRect();
    } else if (FPainter->device()) {
        const QPaintDevice *d = FPainter->device();
        // With no clip set the whole device is the limit, mapped back through the inverse
        // transform.
        r = FPainter->transform().inverted().mapRect(QRectF(0, 0, d->width(), d->height()));
    }
    // Rounds outwards, so a partly covered pixel still counts as inside.
    const QRect ir = r.toAlignedRect();
    return Rect(ir.left(), ir.top(), ir.left() + ir.width(), ir.top() + ir.height());
}

void TCanvas::IntersectClipRect(const TRect &r)
{
    if (FRecording)
        record("IntersectClipRect", {r.Left, r.Top, r.Right, r.Bottom});
    if (!painterReady())
        return;
    // The clip can only shrink this way. To widen it again, bracket the call with SaveDC and
    // RestoreDC.
    FPainter->setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()), Qt::IntersectClip);
}

void TCanvas::SetClipPolygon(std::span<const TPoint> points)
{
    if (FRecording)
        recordPoints("SetClipPolygon", points);
    if (!painterReady())
        return;
    QPolygon poly;
    for (const TPoint &pt : points)
        poly.append(QPoint(pt.X, pt.Y));
    QPainterPath path;
    path.addPolygon(poly);
    // addPolygon leaves the outline open when the last point differs from the first.
    path.closeSubpath();
    FPainter->setClipPath(path, FPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

int TCanvas::SaveDC()
{
    if (!painterReady())
        return 0;
    FPainter->save();
    // The result is the level to hand to RestoreDC, counted from 1, and 0 means failure. The count
    // also lets SetHandle and FreeHandle undo what was left saved.
    return ++FSaveCount;
}

void TCanvas::RestoreDC(int saved)
{
    if (!FPainter)
        return;
    if (saved < 0)
        saved = FSaveCount + saved + 1;
    while (FSaveCount >= saved && FSaveCount > 0) {
        FPainter->restore();
        --FSaveCount;
    }
    // The painter has gone back to older settings, but FPen, FBrush and FFont keep their present
    // values and must be applied again.
    Refresh();
}

// ---------------------------------------------------------------------------
// Pictures

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TGraphic::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    Changed();
}

QByteArray TGraphic::WriteData() const
{
    const QByteArray bytes = SaveToBytes();
    QByteArray out(4, '\0');
    // The length goes in front as four little-endian bytes, so 5 bytes of data are preceded by 05
    // 00 00 00.
    qToLittleEndian<qint32>(qint32(bytes.size()), out.data());
    return out + bytes;
}

bool TGraphic::ReadData(const QByteArray &data)
{
    if (data.size() < 4)
        return false;
    const qint32 size = qFromLittleEndian<qint32>(data.constData());
    // A negative length, or one beyond what follows the four bytes, is refused before it is used.
    // Bytes after the stated length are ignored.
    if (size < 0 || size > data.size() - 4)
        return false;
    return LoadFromBytes(data.mid(4, size));
}

bool TGraphic::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return LoadFromBytes(f.readAll());
}

bool TGraphic::SaveToFile(const QString &fileName) const
{
    return writeFileWhole(fileName, SaveToBytes());
}

void TGraphic::Draw(TCanvas &canvas, const TRect &r) const
{
    // Draws the whole image, stretched to r.
    canvas.DrawImage(r, image(), Rect(0, 0, Width(), Height()));
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height)
{
    SetSize(width, height);
}

TBitmap::~TBitmap()
{
    // The canvas may have a painter open on FImage; it has to be ended before the image goes.
    releaseCanvas();
}

// Must come before FImage is replaced, since the painter is working on it. The canvas object
// itself stays, so pointers to it remain good and its next drawing begins a new painter. The
// masked copy goes too, as it shows the old pixels.
void TBitmap::releaseCanvas()
{
    if (FCanvas)
        FCanvas->ReleaseHandle();
    FMasked = QImage();
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height() && !FImage.isNull())
        return;
    releaseCanvas();
    // Sizes come from files too: a bitmap past a gigabyte stays empty, as
    // when the memory for it cannot be had, instead of asking for terabytes.
    constexpr qint64 MaxBitmapBytes = qint64(1) << 30;
    // Computed in 64 bits at four bytes a pixel. 16384 by 16384 is exactly the limit and still
    // allowed.
    if (width == 0 || height == 0 || qint64(width) * height * 4 > MaxBitmapBytes) {
        FImage = QImage();
    } else {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::white);
        if (!FImage.isNull()) {
            // The old picture stays at the top left; what a larger size adds is white, and what a
            // smaller one cuts off is lost.
            QPainter p(&img);
            p.drawImage(0, 0, FImage);
        }
        FImage = img;
    }
    Changed();
}

void TBitmap::SetImage(const QImage &image)
{
    releaseCanvas();
    // One pixel format throughout, without transparency of its own; that comes from the
    // transparent colour in Draw.
    FImage = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    Changed();
}

void TBitmap::Assign(const TBitmap &source)
{
    if (&source == this)
        return;
    SetImage(source.FImage);
    FTransparent = source.FTransparent;
    FTransparentColor = source.FTransparentColor;
}

QByteArray TBitmap::SaveToBytes() const
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Without an image the result is an empty array.
    if (!FImage.isNull())
        FImage.save(&buf, "BMP");
    return bytes;
}

bool TBitmap::LoadFromBytes(const QByteArray &bytes)
{
    QImage img;
    // Tries BMP first, then lets Qt find the format from the content. On failure the present image
    // is untouched.
    if (!img.loadFromData(bytes, "BMP") && !img.loadFromData(bytes))
        return false;
    SetImage(img);
    return true;
}

TCanvas *TBitmap::Canvas()
{
    // A painter cannot be begun on an empty image, so an empty bitmap grows to one pixel.
    if (FImage.isNull())
        SetSize(1, 1);
    if (!FCanvas)
        FCanvas = std::make_unique<TCanvas>(&FImage);
    // The caller is expected to draw, which would outdate the masked copy. Code that keeps the
    // pointer and draws after a transparent Draw must call this again.
    FMasked = QImage();
    return FCanvas.get();
}

TColor TBitmap::TransparentColor() const
{
    if (FTransparentColor != clDefault || FImage.isNull())
        return FTransparentColor;
    // With clDefault the bottom left pixel decides: in a bitmap 16 high that is (0, 15).
    const QRgb p = FImage.pixel(0, FImage.height() - 1);
    return RGBColor(qRed(p), qGreen(p), qBlue(p));
}

void TBitmap::Draw(TCanvas &canvas, const TRect &r) const
{
    if (!FTransparent) {
        canvas.DrawImage(r, FImage, Rect(0, 0, Width(), Height()));
        return;
    }
    // The masked copy is kept between calls, so the pixel loop does not run for each drawing.
    if (FMasked.isNull() || FMasked.size() != FImage.size()) {
        const TColor key = ColorToRGB(TransparentColor());
        const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
        QImage masked = FImage.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < masked.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x) {
                // A pixel of the key colour becomes fully transparent. The others keep the full
                // alpha they got on conversion.
                if ((line[x] | 0xFF000000u) == (keyRgb | 0xFF000000u))
                    line[x] = 0;
            }
        }
        FMasked = masked;
    }
    canvas.DrawImage(r, FMasked, Rect(0, 0, Width(), Height()));
}

namespace
{

// JPEG and icon pictures keep the file bytes they were read from, so that
// they are written back unchanged; an image set in code is encoded anew.
void setEncodedImage(QImage &Image, QByteArray &Data, const QImage &From, QImage::Format Pixels)
{
    Image = From.isNull() ? QImage() : From.convertToFormat(Pixels);
    // Without this, encodedBytes would go on returning the bytes of the earlier picture.
    Data.clear();
}

QByteArray encodedBytes(const QImage &Image, const QByteArray &Data, const char *Format, int Quality)
{
    // Kept bytes win over encoding, which also spares a JPEG the loss of being compressed again.
    // Quality therefore matters just for images set in code.
    if (!Data.isEmpty() || Image.isNull())
        return Data;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    Image.save(&buf, Format, Quality);
    return bytes;
}

bool decodeBytes(QImage &Image, QByteArray &Data, const QByteArray &Bytes, const char *Format,
                 QImage::Format Pixels)
{
    QImage img;
    // Image and Data are written together and only after decoding worked, so a failure leaves the
    // old pair intact.
    if (!img.loadFromData(Bytes, Format))
        return false;
    Image = img.convertToFormat(Pixels);
    Data = Bytes;
    return true;
}

} // namespace

void TJPEGImage::SetImage(const QImage &image)
{
    setEncodedImage(FImage, FData, image, QImage::Format_RGB32);
    Changed();
}

QByteArray TJPEGImage::SaveToBytes() const
{
    return encodedBytes(FImage, FData, "JPEG", FQuality);
}

bool TJPEGImage::LoadFromBytes(const QByteArray &bytes)
{
    if (!decodeBytes(FImage, FData, bytes, "JPEG", QImage::Format_RGB32))
        return false;
    Changed();
    return true;
}

void TIcon::SetImage(const QImage &image)
{
    setEncodedImage(FImage, FData, image, QImage::Format_ARGB32);
    Changed();
}

QByteArray TIcon::SaveToBytes() const
{
    // A quality of -1 asks Qt for the writer's default.
    return encodedBytes(FImage, FData, "ICO", -1);
}

bool TIcon::LoadFromBytes(const QByteArray &bytes)
{
    if (!decodeBytes(FImage, FData, bytes, "ICO", QImage::Format_ARGB32))
        return false;
    Changed();
    return true;
}

namespace
{
// Neither reader checks the length; IsMetafileData does so before the offsets used here are read.
qint32 le32At(const QByteArray &b, int at)
{
    return qFromLittleEndian<qint32>(b.constData() + at);
}
qint16 le16At(const QByteArray &b, int at)
{
    return qFromLittleEndian<qint16>(b.constData() + at);
}
constexpr quint32 PlaceableKey = 0x9AC6CDD7u;
constexpr qint32 EmfSignature = 0x464D4520; // " EMF"
} // namespace

// Tests three kinds of header, each with its length first, so that short data is refused and not
// read past its end.
bool IsMetafileData(const QByteArray &bytes)
{
    if (bytes.size() >= 22 && quint32(le32At(bytes, 0)) == PlaceableKey)
        return true;
    if (bytes.size() >= 88 && le32At(bytes, 0) == 1 && le32At(bytes, 40) == EmfSignature)
        return true;
    // A plain WMF header: type 1 or 2, header size 9 words.
    return bytes.size() >= 18 && (le16At(bytes, 0) == 1 || le16At(bytes, 0) == 2) && le16At(bytes, 2) == 9;
}

bool TMetafile::LoadFromBytes(const QByteArray &bytes)
{
    if (!IsMetafileData(bytes))
        return false;
    int w = 0, h = 0;
    if (quint32(le32At(bytes, 0)) == PlaceableKey) {
        // Bounding box in logical units, and units per inch.
        const int inch = quint16(le16At(bytes, 14));
        const int bw = le16At(bytes, 10) - le16At(bytes, 6);
        const int bh = le16At(bytes, 12) - le16At(bytes, 8);
        if (inch > 0) {
            // Converts to pixels at 96 per inch: 2880 units at 1440 per inch give 192. The
            // absolute value allows for boxes whose corners are swapped.
            w = MulDiv(std::abs(bw), 96, inch);
            h = MulDiv(std::abs(bh), 96, inch);
        }
    } else if (le32At(bytes, 0) == 1) {
        // EMF bounds in device pixels, inclusive.
        w = le32At(bytes, 16) - le32At(bytes, 8) + 1;
        h = le32At(bytes, 20) - le32At(bytes, 12) + 1;
    }
    // The bounds come from the data, so reversed ones end at 0 and huge ones at 30000.
    FWidth = std::clamp(w, 0, 30000);
    FHeight = std::clamp(h, 0, 30000);
    FData = bytes;
    Changed();
    return true;
}

// The names are those that TPicture writes in front of its data. Case is ignored, and an unknown
// name gives null, which callers must check.
std::unique_ptr<TGraphic> createGraphic(const QString &className)
{
    if (className.compare(QLatin1String("TIcon"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TIcon>();
    if (className.compare(QLatin1String("TMetafile"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TMetafile>();
    if (className.compare(QLatin1String("TBitmap"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TBitmap>();
    if (className.compare(QLatin1String("TJPEGImage"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TJPEGImage>();
    return nullptr;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::changed()
{
    if (OnChange)
        OnChange(this);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    FGraphic = std::move(graphic);
    // Forwards changes of the graphic as changes of the picture and replaces whatever handler the
    // graphic had. The handler holds this picture's address, which is one reason Assign builds a
    // new graphic.
    if (FGraphic)
        FGraphic->OnChange = [this](TGraphic *) { changed(); };
    changed();
}

void TPicture::Assign(const TPicture &source)
{
    if (&source == this)
        return;
    if (!source.FGraphic) {
        Clear();
        return;
    }
    auto copy = createGraphic(QString::fromLatin1(source.FGraphic->ClassName()));
    if (copy) {
        // Copies by saving and loading, so the two pictures share no graphic. A bitmap without an
        // image saves no bytes; the load then fails and leaves the copy empty as well.
        copy->LoadFromBytes(source.FGraphic->SaveToBytes());
        copy->SetTransparent(source.FGraphic->Transparent());
    }
    // If the class is not known to createGraphic, copy is null and the picture ends up empty.
    SetGraphic(std::move(copy));
}

// A graphic of another class is discarded and replaced by an empty bitmap, so call this only when
// a bitmap is wanted. The picture keeps ownership, and the pointer ends with the next SetGraphic
// or Clear.
TBitmap *TPicture::Bitmap()
{
    auto *bmp = dynamic_cast<TBitmap *>(FGraphic.get());
    if (!bmp) {
        auto fresh = std::make_unique<TBitmap>();
        bmp = fresh.get();
        SetGraphic(std::move(fresh));
    }
    return bmp;
}

void TPicture::Clear()
{
    // An already empty picture announces nothing.
    if (!FGraphic)
        return;
    FGraphic.reset();
    changed();
}

bool TPicture::LoadFromFile(const QString &fileName)
{
    // By content: a picture file's extension does not always tell its format.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return LoadFromBytes(f.readAll());
}

// The leading bytes choose the class, and the new graphic is loaded in full before it replaces the
// old, so a failure leaves the picture unchanged.
bool TPicture::LoadFromBytes(const QByteArray &bytes)
{
    std::unique_ptr<TGraphic> g;
    if (bytes.startsWith("BM"))
        g = std::make_unique<TBitmap>();
    else if (bytes.startsWith("\xFF\xD8"))
        g = std::make_unique<TJPEGImage>();
    else if (bytes.size() >= 6 && bytes.startsWith(QByteArray("\0\0\1\0", 4)))
        g = std::make_unique<TIcon>();
    else if (IsMetafileData(bytes))
        g = std::make_unique<TMetafile>();
    if (g) {
        // Data with a known signature that does not decode is refused, without a second try as a
        // general image.
        if (!g->LoadFromBytes(bytes))
            return false;
    } else {
        QImage img;
        // Formats without a class of their own, such as PNG, are decoded by Qt and held as a
        // bitmap.
        if (!img.loadFromData(bytes))
            return false;
        g = std::make_unique<TBitmap>();
        g->SetImage(img);
    }
    SetGraphic(std::move(g));
    return true;
}

bool TPicture::SaveToFile(const QString &fileName) const
{
    return FGraphic && FGraphic->SaveToFile(fileName);
}

QByteArray TPicture::WriteData() const
{
    QByteArray out;
    const QByteArray name = FGraphic ? QByteArray(FGraphic->ClassName()) : QByteArray();
    // One length byte, the class name, then the graphic's own data with its size in front. A TIcon
    // begins with 05 and its five letters; an empty picture is a single zero byte.
    out.append(char(name.size()));
    out.append(name);
    if (FGraphic)
        out.append(FGraphic->WriteData());
    return out;
}

bool TPicture::ReadData(const QByteArray &data)
{
    if (data.isEmpty())
        return false;
    // Read as unsigned, so a length above 127 does not come out negative.
    const int len = static_cast<unsigned char>(data[0]);
    if (len > data.size() - 1)
        return false;
    const QString name = QString::fromLatin1(data.mid(1, len));
    // A length of zero is what WriteData leaves for an empty picture, so it clears this one and
    // counts as success.
    if (name.isEmpty()) {
        Clear();
        return true;
    }
    auto g = createGraphic(name);
    // An unknown class or unreadable data leaves the present graphic in place.
    if (!g || !g->ReadData(data.mid(1 + len)))
        return false;
    SetGraphic(std::move(g));
    return true;
}

// ---------------------------------------------------------------------------
// Stream properties

namespace
{

bool charsetToIdent(std::int64_t value, QString &ident)
{
    return CharsetToIdent(int(value), ident);
}

bool identToCharset(const QString &ident, std::int64_t &value)
{
    // A plain int stands between the two types, and value is written only once the name is found.
    int v = 0;
    if (!IdentToCharset(ident, v))
        return false;
    value = v;
    return true;
}

// The Charset property keeps a pointer to this, so it has to live as long as the registration.
const TIdentMap kCharsetIdents{charsetToIdent, identToCharset};

} // namespace

// Gives the enum names and then the published properties of fonts, pens and brushes. Names are
// passed by position, so the tables must follow the order of the enums.
void registerGraphics()
{
    registerEnum<TFontStyle>(
        "TFontStyle", {kFontStyleNames[0], kFontStyleNames[1], kFontStyleNames[2], kFontStyleNames[3]});
    registerEnum<TFontPitch>("TFontPitch", {kFontPitchNames[0], kFontPitchNames[1], kFontPitchNames[2]});
    registerEnum<TFontQuality>("TFontQuality", {"fqDefault", "fqDraft", "fqProof", "fqNonAntialiased",
                                                "fqAntialiased", "fqClearType", "fqClearTypeNatural"});
    registerEnum<TPenStyle>("TPenStyle", {kPenStyleNames[0], kPenStyleNames[1], kPenStyleNames[2],
                                          kPenStyleNames[3], kPenStyleNames[4], kPenStyleNames[5],
                                          kPenStyleNames[6], kPenStyleNames[7], kPenStyleNames[8]});
    registerEnum<TPenMode>("TPenMode",
                           {kPenModeNames[0], kPenModeNames[1], kPenModeNames[2], kPenModeNames[3],
                            kPenModeNames[4], kPenModeNames[5], kPenModeNames[6], kPenModeNames[7],
                            kPenModeNames[8], kPenModeNames[9], kPenModeNames[10], kPenModeNames[11],
                            kPenModeNames[12], kPenModeNames[13], kPenModeNames[14], kPenModeNames[15]});
    registerEnum<TBrushStyle>("TBrushStyle", {kBrushStyleNames[0], kBrushStyleNames[1], kBrushStyleNames[2],
                                              kBrushStyleNames[3], kBrushStyleNames[4], kBrushStyleNames[5],
                                              kBrushStyleNames[6], kBrushStyleNames[7]});

    publishProperties<TFont>([](TPublisher<TFont> &p) {
        // The identifier map lets a charset be written by name, such as RUSSIAN_CHARSET for 204.
        p.integer("Charset", &TFont::Charset, &TFont::SetCharset).info().Idents = &kCharsetIdents;
        p.color("Color", &TFont::Color, &TFont::SetColor);
        p.integer("Height", &TFont::Height, &TFont::SetHeight);
        p.string("Name", &TFont::Name, &TFont::SetName);
        p.integer("Orientation", &TFont::Orientation, &TFont::SetOrientation).defaultValue(0);
        p.enumeration("Pitch", &TFont::Pitch, &TFont::SetPitch).defaultValue(fpDefault);
        // Size is computed from Height and sets the same field, so storing Height is enough.
        p.integer("Size", &TFont::Size, &TFont::SetSize).notStored();
        p.set("Style", &TFont::Style, &TFont::SetStyle);
        p.enumeration("Quality", &TFont::Quality, &TFont::SetQuality).defaultValue(fqDefault);
    });
    publishProperties<TPen>([](TPublisher<TPen> &p) {
        p.color("Color", &TPen::Color, &TPen::SetColor).defaultValue(clBlack);
        p.enumeration("Mode", &TPen::Mode, &TPen::SetMode).defaultValue(pmCopy);
        p.enumeration("Style", &TPen::Style, &TPen::SetStyle).defaultValue(psSolid);
        p.integer("Width", &TPen::Width, &TPen::SetWidth).defaultValue(1);
    });
    publishProperties<TBrush>([](TPublisher<TBrush> &p) {
        p.color("Color", &TBrush::Color, &TBrush::SetColor).defaultValue(clWhite);
        p.enumeration("Style", &TBrush::Style, &TBrush::SetStyle).defaultValue(bsSolid);
    });
}
