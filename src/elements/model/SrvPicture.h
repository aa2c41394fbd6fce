#pragma once

// What a picture element offers the picture storage of the server.

#include <QByteArray>
#include <QString>

class ISrvPicture
{
public:
    virtual ~ISrvPicture() = default;
    // The file name of the picture as the element stores it.
    virtual QString SrvPictureName() const = 0;
    // The picture in its own file format; empty when it holds no image.
    virtual QByteArray SavePictureData() const = 0;
    // Format "bmp", "jpg", or empty to keep the current kind of graphic.
    virtual bool LoadPictureData(const QByteArray &Data, const QString &Format) = 0;
    // Leaves the element without an image (its picture could not be read).
    virtual void ClearPicture() = 0;
};
