#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace testsupport
{

// A key pressed and released on To, as the keyboard delivers it (ignored
// presses travel up to the parents, as Enter does to a dialog).
inline void TypeKey(QWidget *To, int Key, const QString &Text = {})
{
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(To, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(To, &release);
}

} // namespace testsupport
