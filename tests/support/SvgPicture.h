#pragma once

// An SVG file drawn on white at its own size, for comparing pictures.

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

namespace testsupport
{

inline QImage svgPicture(const QString &file)
{
    QSvgRenderer svg(file);
    QImage image(svg.defaultSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    svg.render(&p);
    return image;
}

} // namespace testsupport
