#pragma once

// The picture of a widget, saved under MNEMO_SCREENSHOT_DIR when it is set.
// True when the picture is not all one colour.

#include <QDir>
#include <QImage>
#include <QWidget>

inline bool ScreenShot(QWidget *W, const QString &Name)
{
    const QImage img = W->grab().toImage();
    const QString dir = qEnvironmentVariable("MNEMO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        img.save(QDir(dir).filePath(Name + ".png"));
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            if (img.pixel(x, y) != first)
                return true;
    return false;
}
