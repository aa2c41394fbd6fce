#include "telemetry/PictureBlob.h"

#include "foundation/vexUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

bool DecodePicture(const QByteArray &bytes, QImage &image, QString *error)
{
    auto fail = [&](const char *why) {
        if (error)
            *error = QString::fromUtf8(why);
        image = QImage();
        return false;
    };
    if (bytes.isEmpty())
        return fail("Изображение пусто");
    if (bytes.size() > MaxPictureBytes)
        return fail("Изображение больше 100 МБ");
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf);
    r.setDecideFormatFromContent(true);
    const QByteArray fmt = r.format().toLower();
    if (fmt != "bmp" && fmt != "jpeg" && fmt != "jpg")
        return fail("Неизвестный формат изображения");
    const QSize s = r.size();
    if (!s.isValid() || s.width() > MaxPictureSide || s.height() > MaxPictureSide)
        return fail("Размер изображения больше 10000 точек");
    QImageReader::setAllocationLimit(int((qint64(MaxPictureSide) * MaxPictureSide * 4) / (1024 * 1024)) + 1);
    if (!r.read(&image) || image.isNull())
        return fail("Изображение не читается");
    return true;
}

bool ReadPictureFile(const QString &fileName, QImage &image, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Файл не открывается: ") + fileName;
        return false;
    }
    if (f.size() > MaxPictureBytes) {
        if (error)
            *error = QStringLiteral("Изображение больше 100 МБ");
        return false;
    }
    return DecodePicture(f.readAll(), image, error);
}

QByteArray EncodeBmp(const QImage &image)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buf, "BMP");
    return out;
}

QSize TailorSize(const QSize &picture, const QSize &client)
{
    if (picture.isEmpty() || client.isEmpty())
        return client;
    const double a = double(picture.width()) / picture.height();
    if (double(client.width()) / client.height() > a)
        return {int(a * client.height()), client.height()};
    return {client.width(), int(client.width() / a)};
}

int TailorScale(const QSize &picture, const QSize &client)
{
    if (picture.isEmpty())
        return 100;
    return RoundHalfAway(TailorSize(picture, client).width() * 100.0 / picture.width());
}
