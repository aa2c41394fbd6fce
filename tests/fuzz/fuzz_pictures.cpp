// Pictures from outside: the first byte chooses the way in. 0: the picture
// data of a scheme stream; 1 and 2: a .bmp or .jpg picture file an element
// shows; 3: an image of the action events' list as the server hands it over.
// The picture is then drawn as elements draw it.

#include "foundation/db/CommonDM.h"
#include "FuzzSupport.h"
#include "platform/vcl/Graphics.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace
{

// Makes an encoded picture for the seeds, which are then prefixed with the byte that selects a
// route. The entry point strips that byte, hands the rest to the matching reader and, on success,
// draws the result on a small image. The first two routes end in a TPicture and share draw(),
// while the last yields a pixmap and is painted directly.
QByteArray imageBytes(const char *format, const QSize &size, QImage::Format imageFormat)
{
    QImage img(size, imageFormat);
    img.fill(Qt::white);
    // The diagonal stops at the shorter side, so a picture of 7 by 5 gets five points and none
    // outside it.
    for (int i = 0; i < std::min(size.width(), size.height()); ++i)
        img.setPixel(i, i, 0xFF0000FFu);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out;
}

void draw(const TGraphic *g)
{
    // A picture may hold no graphic, or one without content; neither is drawn.
    if (!g || g->Empty())
        return;
    QImage target(32, 32, QImage::Format_RGB32);
    TCanvas canvas(&target);
    g->Draw(canvas, Rect(0, 0, 32, 32));
}

} // namespace

std::vector<QByteArray> FuzzSeeds()
{
    std::vector<QByteArray> out;
    const QByteArray bmp = imageBytes("BMP", QSize(7, 5), QImage::Format_RGB32);
    const QByteArray bmp8 = imageBytes("BMP", QSize(9, 3), QImage::Format_Indexed8);
    const QByteArray jpg = imageBytes("JPEG", QSize(8, 8), QImage::Format_RGB32);
    for (const QByteArray &b : {bmp, bmp8}) {
        TPicture p;
        p.Bitmap()->LoadFromBytes(b);
        // WriteData wraps the picture in the stream form that ReadData expects, whereas the other
        // routes take the plain file bytes.
        out.push_back('\0' + p.WriteData());
        out.push_back('\1' + b);
        out.push_back('\3' + b);
    }
    {
        TPicture p;
        auto g = createGraphic(QStringLiteral("TJPEGImage"));
        g->LoadFromBytes(jpg);
        // The picture takes over the graphic, so g must not be used after this line.
        p.SetGraphic(std::move(g));
        out.push_back('\0' + p.WriteData());
        out.push_back('\2' + jpg);
    }
    return out;
}

QStringList FuzzDictionary()
{
    // The class names carry their length in front: 7 for TBitmap and 0x0A, ten, for TJPEGImage.
    // The last entry needs an explicit size because it starts with a zero byte, which would end a
    // C string.
    return {fuzz::quoted("BM"), fuzz::quoted("\xFF\xD8\xFF"), fuzz::quoted("\x07TBitmap"),
            fuzz::quoted("\x0ATJPEGImage"), fuzz::quoted("\xFF\xFF\xFF\x7F"), fuzz::quoted(QByteArray("\x00\x00\x00\x80", 4))};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    // There must be a first byte to choose the route; the data after it may be empty.
    if (Size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(Data) + 1, qsizetype(Size - 1));
    // The remainder maps every byte to a route: 0x42 is 66, and 66 % 4 is 2, the .jpg file.
    switch (Data[0] % 4) {
    case 0: {
        TPicture p;
        if (p.ReadData(bytes))
            draw(p.Graphic());
        break;
    }
    case 1:
    case 2: {
        TPicture p;
        // Both file routes share this code and differ only in the extension.
        if (p.LoadFromFile(fuzz::writeFile(Data[0] % 4 == 1 ? QStringLiteral("p.bmp") : QStringLiteral("p.jpg"), bytes)))
            draw(p.Graphic());
        break;
    }
    default: {
        QPixmap pixmap;
        if (ImageListPixmap(bytes, pixmap)) {
            QImage target(16, 16, QImage::Format_ARGB32);
            // The temporary painter is destroyed at the end of the statement, so it finishes
            // before its target goes away.
            QPainter(&target).drawPixmap(0, 0, pixmap);
        }
        break;
    }
    }
    return 0;
}
