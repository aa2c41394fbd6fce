/*
 * Paints a numbered scale along one edge of an editor window and places it inside its panel. The
 * panel owns the ruler widget and sets its geometry by hand on a resize or a corner change. The
 * ruler keeps no scroll position of its own but reads the window's scroll bar while painting, so
 * it shows a new position only once it is repainted.
 */
#include "window/RulerPanel.h"

#include "editor/MScrBx.h"
#include "window/Editmnm.h"

#include <QFrame>
#include <QPainter>
#include <QScrollBar>

namespace
{
constexpr int kRulerThickness = 20;
constexpr int kCornerWidth = 23;
constexpr int kStep = 40;
} // namespace

TRulerBox::TRulerBox(TEditMnemo *Window, Qt::Orientation Orientation, QWidget *Parent)
    : QWidget(Parent), FWindow(Window), FOrientation(Orientation)
{
    setObjectName(Orientation == Qt::Horizontal ? QStringLiteral("pbHorzScale") : QStringLiteral("pbVertScale"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(9);
    setFont(f);
}

void TRulerBox::paintEvent(QPaintEvent *)
{
    const bool horz = FOrientation == Qt::Horizontal;
    int n = 0, shift = 0;
    if (TMSB *box = FWindow->VScrollBox()) {
        const int pos = horz ? box->horizontalScrollBar()->value() : box->verticalScrollBar()->value();
        // n is the number of whole steps scrolled away; shift, from -39 to 0 for a position of
        // zero or more, moves the first visible step partly out. At pos 100, n is 2 and shift is
        // -20, so the first label is 3 at x = 20, which is 3 * 40 - 100.
        n = pos / kStep;
        shift = -(pos - kStep * n);
    }
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(Qt::black);
    const int length = horz ? width() : height() + kStep;
    const QFontMetrics fm(font());
    for (int k = 0; kStep * k < length; ++k) {
        const int x = kStep * k;
        const int ticks[3][3] = {{10, 5, 7}, {20, 4, 9}, {30, 5, 7}};
        for (const auto &t : ticks) {
            const int at = x + shift + t[0];
            if (horz)
                p.drawLine(at, t[1], at, t[2]);
            else
                p.drawLine(t[1], at, t[2], at);
        }
        const QString num = QString::number(n + k + 1);
        const int centre = x + kStep + shift;
        if (horz) {
            p.drawText(centre - fm.horizontalAdvance(num) / 2, fm.ascent(), num);
        } else {
            // Turned by 90 degrees, reading upwards.
            p.save();
            // After the turn the text runs upwards from its origin, so the origin lies half the
            // text's width below the mark to centre the number on it.
            p.translate(-1 + fm.ascent(), centre + fm.horizontalAdvance(num) / 2);
            p.rotate(-90);
            p.drawText(0, 0, num);
            p.restore();
        }
    }
}

TRulerPanel::TRulerPanel(TEditMnemo *Window, Qt::Orientation Orientation, QWidget *Parent)
    : QWidget(Parent), FOrientation(Orientation)
{
    const bool horz = Orientation == Qt::Horizontal;
    setObjectName(horz ? QStringLiteral("pnHorzRule") : QStringLiteral("pnVertRule"));
    FRuler = new TRulerBox(Window, Orientation, this);
    if (horz) {
        setFixedHeight(kRulerThickness);
        auto *corner = new QFrame(this);
        corner->setObjectName(QStringLiteral("CornerBevel"));
        corner->setFrameShape(QFrame::Panel);
        corner->setFrameShadow(QFrame::Raised);
        // Hidden explicitly, so that showing the panel does not show the corner with it; SetCorner
        // turns it on.
        corner->hide();
        FCorner = corner;
    } else {
        setFixedWidth(kCornerWidth);
    }
}

void TRulerPanel::SetCorner(bool Value)
{
    FHasCorner = Value;
    if (FCorner)
        FCorner->setVisible(Value);
    layoutRuler();
}

void TRulerPanel::resizeEvent(QResizeEvent *)
{
    layoutRuler();
}

void TRulerPanel::layoutRuler()
{
    if (FOrientation == Qt::Vertical) {
        FRuler->setGeometry(0, 0, width(), height());
        return;
    }
    const int left = FHasCorner ? kCornerWidth : 0;
    if (FCorner)
        FCorner->setGeometry(0, 0, kCornerWidth, height());
    // With the corner shown, a panel 200 wide leaves the ruler 200 - 23 - 2 = 175 pixels; max
    // keeps the width from going negative in a very narrow panel.
    FRuler->setGeometry(left, 0, std::max(0, width() - left - 2), height());
}
