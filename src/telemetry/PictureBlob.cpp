/*
 * Checks, decodes, encodes and scales pictures held as BMP or JPEG bytes. ReadPictureFile measures
 * a file against PictureSizeError before and after DecodePicture turns its bytes into an image;
 * EncodeBmp goes the other way, and StoredPictureBytes foretells its output size. A refused read
 * clears the caller's image and fills the error string if one was passed.
 */
#include "telemetry/PictureBlob.h"

#include "foundation/vexUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

qint64 StoredPictureBytes(const QSize &size)
{
    // Rows round up to a multiple of 4 bytes: 10 points need 30 bytes and take 32, so 10×2 points
    // make 54 + 64 = 118. The qint64 arithmetic keeps large sides from overflowing int.
    const qint64 row = (qint64(qMax(size.width(), 0)) * 3 + 3) / 4 * 4;
    return 54 + row * qMax(size.height(), 0);
}

QString PictureSizeError(const QSize &size)
{
    if (!size.isValid() || size.width() > MaxPictureSide || size.height() > MaxPictureSide)
        return QStringLiteral("Размер изображения больше %1 точек").arg(MaxPictureSide);
    const QString dims = QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
    if (StoredPictureBytes(size) > MaxPictureBytes)
        return QStringLiteral("Изображение %1 точек заняло бы в альбоме больше %2 МБ")
            .arg(dims)
            .arg(MaxPictureBytes / (1024 * 1024));
    // Read back, every point takes four bytes.
    const qint64 limitMB = QImageReader::allocationLimit();
    // A limit of 0 means no limit in Qt. With 128 MB, 6000×5800 points pass the file check at
    // 104400054 bytes but need 139200000 in memory, over 134217728.
    if (limitMB > 0 && qint64(size.width()) * size.height() * 4 > limitMB * 1024 * 1024)
        return QStringLiteral("Изображение %1 точек больше %2 МБ в памяти").arg(dims).arg(limitMB);
    return {};
}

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
    // Read from the header, so oversized sides are refused before memory is spent on the points.
    const QSize s = r.size();
    if (!s.isValid() || s.width() > MaxPictureSide || s.height() > MaxPictureSide)
        return fail("Размер изображения больше 10000 точек");
    if (!r.read(&image) || image.isNull())
        return fail("Изображение не читается");
    return true;
}

bool ReadPictureFile(const QString &fileName, QImage &image, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        image = QImage();
        return false;
    };
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Файл не открывается: ") + fileName);
    if (f.size() > MaxPictureBytes)
        return fail(QStringLiteral("Изображение больше 100 МБ"));
    const QByteArray bytes = f.readAll();
    // Refused before it is decoded: what the album could not read back.
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf);
    r.setDecideFormatFromContent(true);
    // An unknown size passes here and is refused inside DecodePicture.
    if (const QSize s = r.size(); s.isValid() && !PictureSizeError(s).isEmpty())
        return fail(PictureSizeError(s));
    if (!DecodePicture(bytes, image, error))
        return false;
    if (const QString why = PictureSizeError(image.size()); !why.isEmpty())
        return fail(why);
    return true;
}

QByteArray EncodeBmp(const QImage &image)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // RGB888 drops alpha and gives the 24 bits a point that StoredPictureBytes counts on. A null
    // image leaves the result empty.
    image.convertToFormat(QImage::Format_RGB888).save(&buf, "BMP");
    return out;
}

QSize TailorSize(const QSize &picture, const QSize &client)
{
    if (picture.isEmpty() || client.isEmpty())
        return client;
    const double a = double(picture.width()) / picture.height();
    // A client relatively wider than the picture is bound by height, otherwise by width: 400×200
    // in 300×300 gives a = 2 and 300×150.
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
