/*
 * Gives passport buttons a shared look and places new ones on a tool bar or a plain panel.
 */
#include "telemetry/PassportToolButton.h"

#include <QAbstractButton>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>

void DressPassportButton(QAbstractButton *button, const char *name, const char *hint,
                         QStyle::StandardPixmap icon)
{
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QString::fromUtf8(hint));
    button->setAccessibleName(QString::fromUtf8(hint));
    button->setIcon(button->style()->standardIcon(icon));
}

QToolButton *PassportToolButton(QWidget *Bar, const char *name, const char *hint, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(Bar);
    DressPassportButton(b, name, hint, icon);
    b->setText(QString::fromUtf8(hint));
    if (auto *toolBar = qobject_cast<QToolBar *>(Bar)) {
        toolBar->addWidget(b);
    } else {
        // Flat as on a tool bar.
        b->setAutoRaise(true);
        // A QToolBar places widgets through its own addWidget, while a panel needs a layout.
        // Without one the button is still a child of Bar but is not positioned.
        if (Bar->layout())
            Bar->layout()->addWidget(b);
    }
    return b;
}
