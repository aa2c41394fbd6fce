// Album pictures as the server hands them over (PRIBOR_BMP.LONGBMP) or as a
// user imports them: decoded with the program's caps, then stored again as a
// BMP file and fitted into a view.

#include "FuzzSupport.h"
#include "telemetry/PictureBlob.h"

#include <QBuffer>
#include <QImage>

namespace
{

QByteArray imageBytes(const char *format, const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(0, 0, 0xFF0000FFu);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out;
}

} // namespace

std::vector<QByteArray> FuzzSeeds()
{
    return {imageBytes("BMP", QSize(7, 5)), imageBytes("JPEG", QSize(8, 8)), QByteArray("BM")};
}

QStringList FuzzDictionary()
{
    return {fuzz::quoted("BM"), fuzz::quoted("\xFF\xD8\xFF"), fuzz::quoted("\xFF\xFF\xFF\x7F")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    QImage img;
    if (DecodePicture(bytes, img)) {
        const QByteArray bmp = EncodeBmp(img);
        QImage again;
        DecodePicture(bmp, again);
        TailorSize(img.size(), QSize(300, 300));
    }
    return 0;
}
