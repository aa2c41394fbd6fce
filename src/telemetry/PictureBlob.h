#pragma once

// Pictures of passport albums: decoded from BMP or JPEG bytes with caps on
// size, stored as whole BMP files.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

constexpr qint64 MaxPictureBytes = 100LL * 1024 * 1024;
constexpr int MaxPictureSide = 10000;

// False (with a Russian reason) for bytes that are too large, not a picture
// or a picture over the caps.
bool DecodePicture(const QByteArray &bytes, QImage &image, QString *error = nullptr);
bool ReadPictureFile(const QString &fileName, QImage &image, QString *error = nullptr);
QByteArray EncodeBmp(const QImage &image);

// A picture fitted into a client area keeping its proportions, and the scale
// in percent that the scale track bar then shows.
QSize TailorSize(const QSize &picture, const QSize &client);
int TailorScale(const QSize &picture, const QSize &client);
