/*
 * Makes the small pictures for palette buttons, by painting a real element of the asked kind or by
 * drawing an arrow or a lettered tile. PaletteButtonPicture chooses among them: the arrow for 0,
 * the element's own drawing where there is one, the tile otherwise. An element is painted at full
 * size on a scratch canvas, checked for having drawn anything and then shrunk into the button.
 * PressedPicture works on a finished picture and finds the background by its exact colours, so the
 * fills used here and there must stay equal.
 */
#include "window/PaletteImages.h"

#include "editor/MyScrollBox.h"
#include "elements/model/MyControl.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "platform/core/Colors.h"

#include <QHash>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <memory>

namespace
{

QColor faceColor()
{
    return toQColor(ColorToRGB(clBtnFace));
}

// Whether anything differs from the background colour.
bool drawsSomething(const QImage &Image, QRgb Background)
{
    // The alpha byte is masked off on both sides, so only red, green and blue are compared. The
    // scan stops at the first differing pixel.
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) != (Background & 0xFFFFFF))
                return true;
    return false;
}

// The drawing centred in the button, shrunk to fit and never blown up more than twice.
QImage fitToButton(const QImage &Drawing)
{
    QImage out(PaletteImageWidth, PaletteImageHeight, QImage::Format_RGB32);
    out.fill(faceColor());
    const int room_w = PaletteImageWidth - 2, room_h = PaletteImageHeight - 2;
    // One pixel is left free on each side, so 22 by 23 remain. A drawing of 44 by 23 gets f =
    // min(0.5, 1, 2) = 0.5 and becomes 22 by 11. One of 5 by 5 would allow 4.4 but is held at 2
    // and becomes 10 by 10. The size must not be zero, which drawKind sees to.
    const double f = std::min({double(room_w) / Drawing.width(), double(room_h) / Drawing.height(), 2.0});
    // A long thin drawing could round down to nothing: 300 by 2 gives a height of 0.15, which is
    // raised to 1.
    const int w = std::max(1, int(Drawing.width() * f)), h = std::max(1, int(Drawing.height() * f));
    const QImage scaled = Drawing.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(&out);
    p.drawImage((PaletteImageWidth - w) / 2, (PaletteImageHeight - h) / 2, scaled);
    return out;
}

} // namespace

namespace
{
QImage drawKind(TMyScrollBox &box, int Kind)
{
    TClass cls = GetClassByKind(Kind);
    if (!cls)
        return {};
    std::unique_ptr<TComponent> made;
    try {
        made.reset(cls->CreateComponent(&box));
    } catch (...) {
        // A kind whose constructor throws counts as one without a picture and does not stop the
        // palette.
        return {};
    }
    auto *e = dynamic_cast<TMyControl *>(made.get());
    // Zero sizes are turned away here because fitToButton divides by both.
    if (!e || e->Width() <= 0 || e->Height() <= 0)
        return {};
    e->SetParent(&box);
    // Moved to the origin, since the canvas is painted from 0, 0 over just the element's size.
    e->SetBounds(0, 0, e->Width(), e->Height());
    QImage drawing(e->Width(), e->Height(), QImage::Format_RGB32);
    drawing.fill(faceColor());
    {
        // The inner block ends the painter before the pixels of drawing are read.
        QPainter p(&drawing);
        box.PaintTo(p, 0, 0, e->Width(), e->Height());
    }
    made.reset();
    if (!drawsSomething(drawing, faceColor().rgb()))
        return {};
    return fitToButton(drawing);
}
} // namespace

QImage KindPicture(int Kind)
{
    // A kind draws the same all session long: drawn once, on a scratch
    // canvas of its own, so no scheme is touched and a rebuilt palette gets
    // the same pictures at once.
    static QHash<int, QImage> drawn;
    if (const auto it = drawn.constFind(Kind); it != drawn.cend())
        return *it;
    TMyScrollBox box(nullptr);
    box.SetColor(clBtnFace);
    const QImage picture = drawKind(box, Kind);
    // Only real pictures are kept. A kind without one is tried again at each call.
    if (!picture.isNull())
        drawn.insert(Kind, picture);
    return picture;
}

QImage PointerPicture()
{
    QImage out(PaletteImageWidth, PaletteImageHeight, QImage::Format_RGB32);
    out.fill(faceColor());
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygon arrow({{7, 3}, {7, 19}, {11, 15}, {14, 22}, {16, 21}, {13, 14}, {18, 14}});
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    return out;
}

QImage CaptionPicture(const QString &Caption)
{
    QImage out(PaletteImageWidth, PaletteImageHeight, QImage::Format_RGB32);
    out.fill(QColor(235, 235, 235));
    QPainter p(&out);
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    const QStringList words = Caption.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString t;
    // Several words give one letter each, up to three, and a single word gives its first three
    // letters: "Силовой трансформатор" becomes "Ст" and "Текст" becomes "Тек". An empty caption
    // leaves a blank framed tile.
    for (const QString &w : words)
        if (t.size() < 3)
            t += w.left(words.size() > 1 ? 1 : 3);
    p.drawText(out.rect(), Qt::AlignCenter, t);
    p.drawRect(0, 0, PaletteImageWidth - 1, PaletteImageHeight - 1);
    return out;
}

QImage PressedPicture(const QImage &Picture)
{
    QImage out = Picture.convertToFormat(QImage::Format_RGB32);
    // Both backgrounds are replaced, that of drawn kinds and that of caption tiles. The second
    // must equal the fill in CaptionPicture. Pixels blended by smoothing match neither and keep
    // their colour.
    const QRgb face = faceColor().rgb() & 0xFFFFFF, tile = QColor(235, 235, 235).rgb() & 0xFFFFFF;
    const QRgb pressed = QColor(168, 200, 240).rgb();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (const QRgb p = out.pixel(x, y) & 0xFFFFFF; p == face || p == tile)
                out.setPixel(x, y, pressed);
    return out;
}

QImage PaletteButtonPicture(int Kind, const QString &Caption)
{
    if (Kind == 0)
        return PointerPicture();
    QImage picture = KindPicture(Kind);
    return picture.isNull() ? CaptionPicture(Caption) : picture;
}
