#pragma once

// Pictures of the window's tool buttons, chosen by meaning from the desktop's
// icon theme (Adwaita when the desktop names none), drawn from the caption
// when the theme lacks them.

#include <QString>

class QAction;
class QIcon;

// The theme icon name of a tool button by its object name; empty when none.
QString ToolIconName(const QString &ObjectName);
// The icon of the button: the theme's, else one drawn from its caption.
QIcon ToolIcon(const QString &ObjectName, const QString &Caption);
// Gives the action its icon; the caption stays as its tool tip.
void SetToolIcon(QAction *Action);
