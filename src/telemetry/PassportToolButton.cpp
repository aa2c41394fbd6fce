#include "telemetry/PassportToolButton.h"

#include <QAbstractButton>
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

QToolButton *PassportToolButton(QToolBar *bar, const char *name, const char *hint,
                                QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(bar);
    DressPassportButton(b, name, hint, icon);
    b->setText(QString::fromUtf8(hint));
    bar->addWidget(b);
    return b;
}
