#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace testsupport
{

// A left click at At on On: a press and a release, as the mouse delivers them.
inline void ClickAt(QWidget *On, const QPoint &At)
{
    QMouseEvent press(QEvent::MouseButtonPress, At, On->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(On, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, At, On->mapToGlobal(At), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(On, &release);
}

} // namespace testsupport
