#pragma once

// Pictures of passport albums: decoded from BMP or JPEG bytes with caps on
// size, stored as whole BMP files.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

constexpr qint64 MaxPictureBytes = 100LL * 1024 * 1024;
constexpr int MaxPictureSide = 10000;

// The size of the BMP file EncodeBmp stores for a picture (24 bits a point,
// rows padded to 4 bytes).
qint64 StoredPictureBytes(const QSize &size);
// Empty when a picture of this size can be stored in an album and read back
// from it: its sides within MaxPictureSide, its stored BMP within
// MaxPictureBytes and its decoded image within the program's image
// allocation limit; otherwise the reason, in Russian.
QString PictureSizeError(const QSize &size);

// False (with a Russian reason) for bytes that are too large, not a picture
// or a picture over the caps. The program's image allocation limit stays as it is.
bool DecodePicture(const QByteArray &bytes, QImage &image, QString *error = nullptr);
// Also refuses a picture that could not be stored and read back (PictureSizeError).
bool ReadPictureFile(const QString &fileName, QImage &image, QString *error = nullptr);
QByteArray EncodeBmp(const QImage &image);

// A picture fitted into a client area keeping its proportions, and the scale
// in percent that the scale track bar then shows.
QSize TailorSize(const QSize &picture, const QSize &client);
int TailorScale(const QSize &picture, const QSize &client);
