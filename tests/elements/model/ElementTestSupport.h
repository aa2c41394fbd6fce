#pragma once

// Start-up registrations, a scheme box on screen and small probes for the
// element model tests.

#include "editor/MyScrollBox.h"
#include "elements/model/LayersGrid.h"
#include "elements/model/MyComp.h"
#include "foundation/vexClasses.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

inline void registerElementModel()
{
    registerClassesUnit();
    registerGraphics();
    registerControls();
    registerMyControl();
    registerMyComp();
    registerMyScrollBox();
}

inline QString colorName(TColor c)
{
    return QStringLiteral("$%1").arg(quint32(c), 8, 16, QLatin1Char('0'));
}

// The real scheme box, shown offscreen, 400 x 300, white.
inline std::unique_ptr<TMyScrollBox> makeBox()
{
    auto box = std::make_unique<TMyScrollBox>(nullptr);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->resize(400, 300);
    box->show();
    QApplication::processEvents();
    box->SetColor(clWhite);
    return box;
}

inline TColor pixelAt(const QImage &img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return RGBColor(qRed(p), qGreen(p), qBlue(p));
}

// A white image with a canvas bound to it through a painter.
struct CanvasImage {
    QImage image;
    QPainter painter;
    TVexCanvas canvas;
    CanvasImage(int w, int h) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter.begin(&image);
        canvas.SetHandle(&painter);
    }
    ~CanvasImage() { finish(); }
    void finish()
    {
        if (painter.isActive()) {
            canvas.SetHandle(nullptr);
            painter.end();
        }
    }
    TColor at(int x, int y)
    {
        finish();
        return pixelAt(image, x, y);
    }
};
