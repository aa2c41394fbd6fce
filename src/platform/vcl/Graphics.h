#pragma once

// Pens, brushes, fonts, pictures and the canvas the drawing code paints on.
// TCanvas keeps the Windows GDI rules the schemes were drawn with (right and
// bottom edges outside a rectangle, LineTo not drawing its last pixel, cosmetic
// dash patterns, arcs by radial points, no antialiasing) on top of a QPainter.
// A canvas can also record its primitive calls, so layout tests run headless.

#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SetOf.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class QPainter;
class QPaintDevice;
class QFontMetrics;
class TCanvas;

// ---------------------------------------------------------------------------
// Enumerations, in the declared order the streams name them.

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSetOf<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TFontQuality {
    fqDefault,
    fqDraft,
    fqProof,
    fqNonAntialiased,
    fqAntialiased,
    fqClearType,
    fqClearTypeNatural
};
using TFontCharset = std::uint8_t;

constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset RUSSIAN_CHARSET = 204;
constexpr TFontCharset OEM_CHARSET = 255;

enum TPenStyle {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
    psUserStyle,
    psAlternate
};
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// Member names as the text form of streams writes them ("fsBold", "psDash").
const char *const *fontStyleNames();  // 4 names
const char *const *fontPitchNames();  // 3 names
const char *const *penStyleNames();   // 9 names
const char *const *penModeNames();    // 16 names
const char *const *brushStyleNames(); // 8 names
// Character set identifiers ("RUSSIAN_CHARSET"); a set without a name is a number.
bool CharsetToIdent(int charset, QString &ident);
bool IdentToCharset(const QString &ident, int &charset);

// Screen resolution the schemes were drawn at.
constexpr int ScreenPixelsPerInch = 96;

// ---------------------------------------------------------------------------
// DrawText format flags (the values of the system's flags).

constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_TABSTOP = 0x80;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_EXTERNALLEADING = 0x200;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_INTERNAL = 0x1000;
constexpr unsigned DT_EDITCONTROL = 0x2000;
constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
constexpr unsigned DT_MODIFYSTRING = 0x10000;
constexpr unsigned DT_RTLREADING = 0x20000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;

// TextRect/TextOut flags of the canvas.
constexpr unsigned ETO_OPAQUE = 0x2;
constexpr unsigned ETO_CLIPPED = 0x4;

// ---------------------------------------------------------------------------
// Graphics objects: value holders with a change notification.

class TGraphicsObject : public TPersistent
{
    VCL_DECLARE_CLASS(TGraphicsObject, TPersistent)
public:
    TGraphicsObject() = default;
    // Called after every change of a value.
    std::function<void(TGraphicsObject *)> OnChange;

protected:
    void Changed();
    // Tells only the owning canvas (a change without OnChange).
    void ChangedSilently();

private:
    friend class TCanvas;
    TCanvas *FCanvas = nullptr; // the canvas that owns this object, told first
};

class TFont : public TGraphicsObject
{
    VCL_DECLARE_CLASS(TFont, TGraphicsObject)
public:
    TFont();
    TFont(const TFont &other);
    TFont &operator=(const TFont &other);
    void Assign(const TFont &source);
    void Assign(const TPersistent *source) override;

    const QString &Name() const { return FName; }
    void SetName(const QString &value);
    // Size in points; Height in pixels (negative: character height without
    // internal leading). Size = -MulDiv(Height, 72, 96).
    int Size() const;
    void SetSize(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset value);
    // Escapement in tenths of a degree, counter-clockwise.
    int Orientation() const { return FOrientation; }
    void SetOrientation(int value);
    TFontQuality Quality() const { return FQuality; }
    void SetQuality(TFontQuality value);
    int PixelsPerInch() const { return ScreenPixelsPerInch; }

    // Changes without firing OnChange (as a font handle swapped in place).
    void SetOrientationSilently(int value);
    void SetSizeSilently(int value);
    void SetHeightSilently(int value);

    // The installed font that draws this one (through FontMap), cached.
    const QFont &qfont() const;
    bool sameAs(const TFont &other) const;

private:
    void touch();
    QString FName;
    int FHeight;
    TColor FColor;
    TFontStyles FStyle;
    TFontPitch FPitch = fpDefault;
    TFontCharset FCharset = DEFAULT_CHARSET;
    int FOrientation = 0;
    TFontQuality FQuality = fqDefault;
    mutable QFont FQFont;
    mutable bool FQFontValid = false;
};

class TPen : public TGraphicsObject
{
    VCL_DECLARE_CLASS(TPen, TGraphicsObject)
public:
    TPen() = default;
    TPen(const TPen &other);
    TPen &operator=(const TPen &other);
    void Assign(const TPen &source);
    void Assign(const TPersistent *source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode value);

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

class TBitmap;

class TBrush : public TGraphicsObject
{
    VCL_DECLARE_CLASS(TBrush, TGraphicsObject)
public:
    TBrush() = default;
    TBrush(const TBrush &other);
    TBrush &operator=(const TBrush &other);
    ~TBrush() override;
    void Assign(const TBrush &source);
    void Assign(const TPersistent *source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value);
    // A pattern bitmap replaces colour and style while set (not owned).
    TBitmap *Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap *value);

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    TBitmap *FBitmap = nullptr;
};

// ---------------------------------------------------------------------------
// Recording of canvas primitives.

struct TCanvasOp {
    QString Name;          // "Rectangle", "LineTo", "TextOut", ...
    std::vector<int> Args; // coordinates in call order
    QString Text;          // text of text primitives
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TPenStyle PenStyle = psSolid;
    TPenMode PenMode = pmCopy;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;
    TColor FontColor = clBlack;
    int FontHeight = 0;
    int FontOrientation = 0;
    // "Rectangle(0,0,10,10)" or "TextOut(1,2,'abc')".
    QString toString() const;
};
using TCanvasRecording = std::vector<TCanvasOp>;

// ---------------------------------------------------------------------------
// The canvas.

enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };

class TGraphic;

class TCanvas
{
public:
    TCanvas();
    // A canvas that paints on a device of its own (an image, a printer).
    explicit TCanvas(QPaintDevice *device);
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;
    virtual ~TCanvas();

    TFont *Font() { return &FFont; }
    TPen *Pen() { return &FPen; }
    TBrush *Brush() { return &FBrush; }
    void SetFont(const TFont &value) { FFont.Assign(value); }
    void SetPen(const TPen &value) { FPen.Assign(value); }
    void SetBrush(const TBrush &value) { FBrush.Assign(value); }
    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(const TPoint &value) { MoveTo(value.X, value.Y); }
    unsigned TextFlags() const { return FTextFlags; }
    void SetTextFlags(unsigned value) { FTextFlags = value; }

    // The painter drawn with. A canvas bound to a painter of someone else
    // (SetHandle) uses it until unbound; otherwise HandleNeeded asks
    // CreateHandle for one. Without any painter primitives only record.
    QPainter *Handle();
    void SetHandle(QPainter *painter);
    bool HandleAllocated() const { return FPainter != nullptr; }
    void HandleNeeded();
    // Ends a painter the canvas began itself (before its device changes).
    void ReleaseHandle();
    void Lock() { ++FLockCount; }
    void Unlock() { --FLockCount; }
    bool LockCount() const { return FLockCount; }
    // Puts pen, brush and font on the painter again (after the painter's
    // state was changed behind the canvas).
    void Refresh();

    // Recording: each primitive appends an entry (also while painting).
    void SetRecording(TCanvasRecording *recording) { FRecording = recording; }
    TCanvasRecording *Recording() const { return FRecording; }

    // Lines.
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y); // the end pixel is not drawn
    void Polyline(std::span<const TPoint> points);
    void PolyBezier(std::span<const TPoint> points);

    // Shapes: outline with the pen, inside with the brush.
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect &r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect &r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void Polygon(std::span<const TPoint> points);
    // The elliptic arc in (X1, Y1, X2, Y2) from the radial through (X3, Y3)
    // counter-clockwise to the radial through (X4, Y4).
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);

    // Brush-only operations.
    void FillRect(const TRect &r);
    void FrameRect(const TRect &r);     // one pixel in the brush colour
    void DrawFocusRect(const TRect &r); // dotted XOR frame: drawn twice it vanishes
    void FloodFill(int X, int Y, TColor color, bool surface);

    // Text. (X, Y) is the top left of the character cell, before rotation by
    // the font orientation; the background is filled in the brush colour
    // unless the brush is clear. TextOut moves the pen to the text's end.
    void TextOut(int X, int Y, const QString &text);
    void TextRect(const TRect &r, int X, int Y, const QString &text);
    TSize TextExtent(const QString &text);
    int TextWidth(const QString &text) { return TextExtent(text).cx; }
    int TextHeight(const QString &text) { return TextExtent(text).cy; }
    // Formatted text in a rectangle (DT_ flags); with DT_CALCRECT only
    // measures, setting the rectangle's right and bottom. Returns the text height.
    int DrawText(const QString &text, TRect &r, unsigned format);

    // Pictures.
    void Draw(int X, int Y, const TGraphic &graphic);
    void StretchDraw(const TRect &r, const TGraphic &graphic);
    void CopyRect(const TRect &dest, TCanvas &source, const TRect &sourceRect);
    void DrawImage(const TRect &dest, const QImage &image, const TRect &sourceRect);

    // Pixels of an image device (-1, the invalid colour, elsewhere or outside).
    TColor Pixels(int X, int Y);
    void SetPixels(int X, int Y, TColor color);

    // Clipping and device state, in canvas coordinates.
    TRect ClipRect();
    void IntersectClipRect(const TRect &r);
    void SetClipPolygon(std::span<const TPoint> points); // intersects the current clip
    int SaveDC();
    void RestoreDC(int saved);

    // Metrics of the current font.
    int fontAscent();
    int fontDescent();

protected:
    // Supplies a painter when none is bound (through setCreatedHandle); the
    // default paints on the device given at construction. Returns false when
    // no painter is possible.
    virtual bool CreateHandle();
    // Gives a painter made by CreateHandle back; the default ends its own.
    virtual void FreeHandle();
    // Installs a painter made by CreateHandle (lent by someone else).
    void setCreatedHandle(QPainter *painter);
    bool handleCreated() const { return FHandleCreated; }

private:
    friend class TGraphicsObject;
    void objectChanged(TGraphicsObject *object);
    void installHandle(QPainter *painter, std::unique_ptr<QPainter> owner);
    bool painterReady();
    void applyPen();
    void applyBrush();
    void applyFont();
    void fillArea(const class QPainterPath &path);
    void strokePath(const class QPainterPath &path, bool closed);
    void drawLinePixels(int x1, int y1, int x2, int y2);
    // Whether the painter enlarges what is drawn (a printer's scale): a thin
    // pen then covers the pixels it covers at 100 %, enlarged with them.
    bool scaledUp() const;
    void record(const char *name, std::initializer_list<int> args, const QString &text = {});
    void recordPoints(const char *name, std::span<const TPoint> points);
    void radialArc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4, int kind);
    const QFontMetrics &metrics();

    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    TPoint FPenPos;
    unsigned FTextFlags = 0;
    QPaintDevice *FDevice = nullptr;
    QPainter *FPainter = nullptr;
    std::unique_ptr<QPainter> FOwnedPainter;
    bool FPenValid = false;
    bool FPenScaled = false; // the thin pen was made for an enlarging painter
    bool FBrushValid = false;
    bool FFontValid = false;
    int FLockCount = 0;
    int FSaveCount = 0;
    bool FHandleCreated = false;
    TCanvasRecording *FRecording = nullptr;
    std::unique_ptr<QFontMetrics> FMetrics;
    QHash<QString, int> FWidths; // text widths in the current font (captions repeat)
    int textWidth(const QString &text);
    // Draws text from (X, Y) along the font's orientation, the pen set to the
    // font colour; the painter's transform is left as it was.
    void drawOrientedText(int X, int Y, const QString &text);
};

// ---------------------------------------------------------------------------
// Pictures.

class TGraphic
{
public:
    virtual ~TGraphic() = default;
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual const QImage &image() const = 0;
    virtual void SetImage(const QImage &image) = 0;
    // Stream class name ("TBitmap", "TJPEGImage").
    virtual const char *ClassName() const = 0;
    // The picture's data as a stream stores it: a 32-bit size, then the file bytes.
    virtual QByteArray WriteData() const;
    virtual bool ReadData(const QByteArray &data);
    virtual QByteArray SaveToBytes() const = 0;
    virtual bool LoadFromBytes(const QByteArray &bytes) = 0;
    bool LoadFromFile(const QString &fileName);
    bool SaveToFile(const QString &fileName) const; // through a temporary file

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // Paints the picture into r (used by TCanvas::Draw and StretchDraw).
    virtual void Draw(TCanvas &canvas, const TRect &r) const;

    std::function<void(TGraphic *)> OnChange;

protected:
    void Changed();
    bool FTransparent = false;
};

class TBitmap : public TGraphic
{
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;
    bool Empty() const override { return FImage.isNull(); }
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    void SetWidth(int value) { SetSize(value, Height()); }
    void SetHeight(int value) { SetSize(Width(), value); }
    void SetSize(int width, int height);
    const QImage &image() const override { return FImage; }
    void SetImage(const QImage &image) override;
    const char *ClassName() const override { return "TBitmap"; }
    QByteArray SaveToBytes() const override; // BMP file
    bool LoadFromBytes(const QByteArray &bytes) override;
    void Assign(const TBitmap &source);

    // A canvas painting into the bitmap.
    TCanvas *Canvas();
    // Colour that becomes transparent; clDefault = the bottom-left pixel.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value) { FTransparentColor = value; }
    void Draw(TCanvas &canvas, const TRect &r) const override;

private:
    void releaseCanvas();
    QImage FImage;
    std::unique_ptr<TCanvas> FCanvas;
    TColor FTransparentColor = clDefault;
    mutable QImage FMasked; // the image with the transparent colour cut out
};

class TJPEGImage : public TGraphic
{
public:
    bool Empty() const override { return FImage.isNull(); }
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    const QImage &image() const override { return FImage; }
    void SetImage(const QImage &image) override;
    const char *ClassName() const override { return "TJPEGImage"; }
    QByteArray SaveToBytes() const override; // the JPEG data as read, or encoded
    bool LoadFromBytes(const QByteArray &bytes) override;
    int CompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int value) { FQuality = value; }

private:
    QImage FImage;
    QByteArray FData;
    int FQuality = 90;
};

// An icon: drawn through Qt's icon reader; its file bytes are kept as read.
class TIcon : public TGraphic
{
public:
    bool Empty() const override { return FImage.isNull(); }
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    const QImage &image() const override { return FImage; }
    void SetImage(const QImage &image) override;
    const char *ClassName() const override { return "TIcon"; }
    // Stored whole, without a size in front.
    QByteArray WriteData() const override { return SaveToBytes(); }
    bool ReadData(const QByteArray &data) override { return LoadFromBytes(data); }
    QByteArray SaveToBytes() const override;
    bool LoadFromBytes(const QByteArray &bytes) override;

private:
    QImage FImage;
    QByteArray FData;
};

// A Windows metafile (WMF or EMF). It cannot be drawn here: its bytes are
// kept unchanged so that saving never loses it, and its size is read from
// its header.
class TMetafile : public TGraphic
{
public:
    bool Empty() const override { return FData.isEmpty(); }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    const QImage &image() const override { return FNone; }
    void SetImage(const QImage &) override {}
    const char *ClassName() const override { return "TMetafile"; }
    QByteArray WriteData() const override { return FData; }
    bool ReadData(const QByteArray &data) override { return LoadFromBytes(data); }
    QByteArray SaveToBytes() const override { return FData; }
    bool LoadFromBytes(const QByteArray &bytes) override;
    void Draw(TCanvas &, const TRect &) const override {}

private:
    QByteArray FData;
    QImage FNone;
    int FWidth = 0, FHeight = 0;
};

// Whether bytes start like a metafile (placeable or plain WMF, EMF).
bool IsMetafileData(const QByteArray &bytes);

class TPicture
{
public:
    TPicture();
    ~TPicture();
    TPicture(const TPicture &) = delete;
    TPicture &operator=(const TPicture &) = delete;
    void Assign(const TPicture &source);

    TGraphic *Graphic() const { return FGraphic.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // The graphic as a bitmap; another kind of graphic is replaced by an empty bitmap.
    TBitmap *Bitmap();
    bool Empty() const { return !FGraphic || FGraphic->Empty(); }
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }
    void Clear();

    // By the file's extension: .bmp, .jpg/.jpeg, and the other formats Qt reads.
    bool LoadFromFile(const QString &fileName);
    // By the content: BMP, JPEG, icon, metafile, then any format Qt reads.
    bool LoadFromBytes(const QByteArray &bytes);
    bool SaveToFile(const QString &fileName) const;
    // The "Picture.Data" stream form: class name as a short string, then the graphic's data.
    QByteArray WriteData() const;
    bool ReadData(const QByteArray &data);

    std::function<void(TPicture *)> OnChange;

private:
    void changed();
    std::unique_ptr<TGraphic> FGraphic;
};

// Creates an empty graphic of a stream class name ("TBitmap", "TJPEGImage"), or none.
std::unique_ptr<TGraphic> createGraphic(const QString &className);

// Publishes the stream properties of TFont, TPen and TBrush (Font.Name,
// Font.Style, ...) and names their enumerations; call once at start-up.
void registerGraphics();
