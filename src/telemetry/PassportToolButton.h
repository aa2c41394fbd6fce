#pragma once

// The buttons of the passport forms: named as the forms name them, their
// hint as tool tip, accessible name and (tool buttons) text, a standard icon.

#include <QStyle>

class QAbstractButton;
class QToolButton;
class QWidget;

void DressPassportButton(QAbstractButton *button, const char *name, const char *hint,
                         QStyle::StandardPixmap icon);
// Added to Bar: a tool bar, or a panel whose layout lines its buttons up.
QToolButton *PassportToolButton(QWidget *Bar, const char *name, const char *hint,
                                QStyle::StandardPixmap icon);
