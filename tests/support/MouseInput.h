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

// A left double click at At on On: press, release, press, the double click, release.
inline void DoubleClickAt(QWidget *On, const QPoint &At)
{
    ClickAt(On, At);
    QMouseEvent press(QEvent::MouseButtonPress, At, On->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(On, &press);
    QMouseEvent twice(QEvent::MouseButtonDblClick, At, On->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(On, &twice);
    QMouseEvent release(QEvent::MouseButtonRelease, At, On->mapToGlobal(At), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(On, &release);
}

// A left drag on On from From to To: a press, moves on the way, a release.
inline void DragAt(QWidget *On, const QPoint &From, const QPoint &To)
{
    QMouseEvent press(QEvent::MouseButtonPress, From, On->mapToGlobal(From), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(On, &press);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = From + (To - From) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, On->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(On, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, To, On->mapToGlobal(To), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(On, &release);
}

} // namespace testsupport
