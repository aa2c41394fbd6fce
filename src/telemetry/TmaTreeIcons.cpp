/*
 * Draws the 16 by 16 tree pictures in code and keeps them by index, so a second request for an
 * index returns the stored icon. The index picks the shape; an index that no branch claims becomes
 * a coloured circle with a digit.
 */
#include "telemetry/TmaTreeIcons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

QIcon TmaTreeIcon(int Image)
{
    // Shared by the callers without a lock: QPixmap ties the function to the GUI thread, after the
    // application object exists.
    static QHash<int, QIcon> cache;
    if (cache.contains(Image))
        return cache.value(Image);
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it is cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (Image == 38) {
        // The root of the whole system: a network of three nodes.
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.drawLine(QPointF(8, 4), QPointF(4, 12));
        p.drawLine(QPointF(8, 4), QPointF(12, 12));
        p.drawLine(QPointF(4, 12), QPointF(12, 12));
        p.setPen(Qt::darkBlue);
        p.setBrush(QColor(90, 170, 230));
        // Drawn after the lines so that the circles cover their ends.
        for (const QPointF c : {QPointF(8, 4), QPointF(4, 12), QPointF(12, 12)})
            p.drawEllipse(c, 3, 3);
    } else if (Image == 28 || Image == 29 || Image == 37) {
        // A division: a building.
        p.setBrush(QColor(70, 110, 180));
        p.setPen(Qt::darkBlue);
        p.drawRect(2, 4, 11, 10);
        p.setBrush(Qt::white);
        for (int x : {4, 8})
            for (int y : {6, 10})
                p.drawRect(x, y, 2, 2);
    } else if (Image == 1 || Image == 13) {
        // A control point.
        p.setBrush(QColor(60, 160, 80));
        p.setPen(Qt::darkGreen);
        p.drawRoundedRect(2, 3, 12, 10, 2, 2);
    } else if (Image == 24 || Image == 35) {
        // A signal kind: a folder.
        p.setBrush(QColor(230, 190, 60));
        p.setPen(QColor(150, 110, 20));
        p.drawRect(1, 5, 14, 9);
        p.drawRect(1, 3, 6, 2);
    } else if (Image == 25 || Image == 36) {
        // A signal kind while its parameters show: the folder open.
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(200, 160, 40));
        p.drawRect(1, 3, 6, 2);
        p.drawRect(1, 5, 13, 9);
        p.setBrush(QColor(250, 215, 110));
        // The front flap comes last and covers the lower part of the back.
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(15.5, 8), QPointF(13.5, 14), QPointF(1, 14)}));
    } else {
        // A parameter: the digit of its type in a circle.
        const int digit = ((Image - 2) % 12 + 12) % 12;
        // Indexes twelve apart share a digit: 5 and 17 both give 3. The second remainder above
        // keeps an index below 2 from going negative: 0 gives -2, then 10, which the % 10 below
        // shows as 0.
        static const QColor colours[] = {QColor(200, 40, 40),  QColor(40, 90, 200),  QColor(40, 150, 150),
                                         QColor(150, 60, 170), QColor(120, 120, 40), QColor(110, 110, 110),
                                         QColor(40, 140, 60),  QColor(200, 120, 30), QColor(90, 60, 30),
                                         QColor(20, 20, 20)};
        p.setBrush(colours[digit % 10]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 14, 14);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(digit % 10));
    }
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    const QIcon icon(pm);
    cache.insert(Image, icon);
    return icon;
}
