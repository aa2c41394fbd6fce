#pragma once

// The buttons of the passport forms: named as the forms name them, their
// hint as tool tip, accessible name and (tool buttons) text, a standard icon.

#include <QStyle>

class QAbstractButton;
class QToolBar;
class QToolButton;

void DressPassportButton(QAbstractButton *button, const char *name, const char *hint,
                         QStyle::StandardPixmap icon);
QToolButton *PassportToolButton(QToolBar *bar, const char *name, const char *hint,
                                QStyle::StandardPixmap icon);
