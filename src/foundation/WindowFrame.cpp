#include "foundation/WindowFrame.h"

#include "foundation/VexDialogs.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <QTimer>
#include <QWindow>

#include <optional>

namespace
{
// The frame a window last had on the screen, or was placed by: once hidden
// the window manager no longer tells it, and bounds kept then must still be
// those of the frame the window will have again.
const char *const kKnownFrame = "_mnemo_frameMargins";
// A frame asked for before any frame was known: the window is placed again
// by it once the window manager has framed it.
const char *const kPendingFrame = "_mnemo_pendingFrame";
// The frame a window was last placed by and the inside that gave: while the
// inside is still there, the window's frame is that one, whatever frame the
// window manager has told since.
const char *const kPlacedFrame = "_mnemo_placedFrame";
const char *const kPlacedInside = "_mnemo_placedInside";

std::optional<QMargins> &frameForTesting()
{
    static std::optional<QMargins> m;
    return m;
}

void rememberMargins(const QWidget *window, const QMargins &m)
{
    const_cast<QWidget *>(window)->setProperty(kKnownFrame, QVariant::fromValue(m));
}

// Windows the window manager draws no frame around.
bool unframed(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return (w->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)) ||
           type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop;
}

// The frame the platform reports for a window on the screen. Under X11 the
// toolkit may keep the empty frame it saw before the window manager framed
// the window: empty is taken for unknown.
QMargins reportedMargins(const QWidget *w)
{
    if (unframed(w))
        return {};
    if (frameForTesting())
        return *frameForTesting();
    const QWindow *handle = w->windowHandle();
    return handle && handle->isVisible() ? handle->frameMargins() : QMargins();
}
} // namespace

void setWindowFrameForTesting(std::optional<QMargins> Margins)
{
    frameForTesting() = Margins;
}

QMargins WindowFrameMargins(const QWidget *window)
{
    if (!window || !window->isWindow() || unframed(window))
        return {};
    if (const QWindow *handle = window->windowHandle(); handle && handle->isVisible()) {
        const QMargins m = reportedMargins(window);
        if (!m.isNull()) {
            rememberMargins(window, m);
            return m;
        }
    }
    if (const QVariant known = window->property(kKnownFrame); known.isValid())
        return known.value<QMargins>();
    // Not on screen yet (being shown included), or its frame not told: its
    // frame will be what the window manager gives the program's other windows.
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && !unframed(other))
            if (const QMargins m = reportedMargins(other); !m.isNull())
                return m;
    return {};
}

QRect WindowFrameRect(const QWidget *window)
{
    if (!window)
        return {};
    if (!window->isWindow())
        return window->geometry();
    const bool onScreen = window->windowHandle() && window->windowHandle()->isVisible();
    if (!onScreen && window->property(kPlacedInside).toRect() == window->geometry() &&
        window->property(kPlacedFrame).isValid())
        return window->property(kPlacedFrame).toRect();
    const QMargins m = WindowFrameMargins(window);
    // Not made yet, a window moved by its frame keeps that corner as its position.
    if (!window->testAttribute(Qt::WA_WState_Created))
        return QRect(window->pos(), window->size().grownBy(m));
    // The inside is what the window system reports for sure; the toolkit's
    // own frame position may rest on a frame it saw before the window
    // manager framed the window.
    return window->geometry().marginsAdded(m);
}

void SetWindowFrameRect(QWidget *window, const QRect &frame)
{
    if (!window)
        return;
    if (!window->isWindow()) {
        window->setGeometry(frame);
        return;
    }
    const QMargins m = WindowFrameMargins(window);
    // Read back with the same frame, the bounds give the same rectangle.
    if (!m.isNull())
        rememberMargins(window, m);
    QWindow *handle = window->windowHandle();
    const bool onScreen = handle && handle->isVisible();
    const bool framed = !unframed(window);
    window->setProperty(kPendingFrame, m.isNull() && framed && !onScreen ? QVariant(frame) : QVariant());
    const QSize inner = frame.size().shrunkBy(m).expandedTo(QSize(1, 1));
    if (handle && window->testAttribute(Qt::WA_WState_Created) && !onScreen && m.isNull() && framed) {
        // The first window to come up has no frame to learn from: the window
        // manager is asked to put the frame's corner there (taken for the
        // inside's, the title bar would land above it, off a screen's top).
        window->setGeometry(QRect(frame.topLeft(), inner));
        handle->setFramePosition(frame.topLeft());
    } else {
        // The inside goes where the frame leaves it: placed by the inside, the
        // window manager keeps it there whatever frame the toolkit believes in.
        window->setGeometry(QRect(frame.topLeft() + QPoint(m.left(), m.top()), inner));
    }
    window->setProperty(kPlacedFrame, frame);
    window->setProperty(kPlacedInside, window->geometry());
}

void SetWindowFrameSize(QWidget *window, const QSize &frame)
{
    if (!window || !window->isWindow())
        return;
    window->resize(frame.shrunkBy(WindowFrameMargins(window)).expandedTo(QSize(1, 1)));
    window->setProperty(kPlacedFrame, QRect(window->pos(), frame));
    window->setProperty(kPlacedInside, window->geometry());
}

namespace
{
// The window a new window opens over: its owner's, else the active one,
// else the first main window on the screen.
const QWidget *mainWindowFor(const QWidget *window)
{
    const auto usable = [window](const QWidget *w) {
        return w && w != window && w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Popup &&
               w->windowType() != Qt::ToolTip;
    };
    if (const QWidget *p = window->parentWidget(); p && usable(p->window()))
        return p->window();
    if (const QWidget *a = QApplication::activeWindow(); usable(a))
        return a;
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<const QMainWindow *>(w) && usable(w))
            return w;
    return nullptr;
}

QRect centredIn(const QSize &size, const QRect &area)
{
    return QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
}
} // namespace

QRect UnplacedWindowFrame(const QWidget *window)
{
    const QRect frame = WindowFrameRect(window);
    const QWidget *main = mainWindowFor(window);
    const QString position = window->property("Position").toString();
    if (main && position.compare(QLatin1String("poScreenCenter"), Qt::CaseInsensitive) != 0)
        return centredIn(frame.size(), WindowFrameRect(main));
    // The monitor of the main window, else the first one.
    const QList<QRect> monitors = MonitorRects();
    if (monitors.isEmpty())
        return frame;
    QRect monitor = monitors.first();
    if (main)
        for (const QRect &m : monitors)
            if (m.contains(WindowFrameRect(main).center()))
                monitor = m;
    return centredIn(frame.size(), monitor);
}

namespace
{
bool staysOnTop(const QWidget *w)
{
    if (w->windowFlags() & Qt::WindowStaysOnTopHint)
        return true;
    const QWindow *handle = w->windowHandle();
    return handle && (handle->flags() & Qt::WindowStaysOnTopHint);
}

// A window placed before its frame was known took the frame's size for its
// inside: once on the screen and framed, it is placed by that frame again.
void placeByPendingFrame(QWidget *w)
{
    if (!w->isWindow() || !w->isVisible() || !w->property(kPendingFrame).isValid() ||
        WindowFrameMargins(w).isNull())
        return;
    const QRect frame = w->property(kPendingFrame).toRect();
    w->setProperty(kPendingFrame, QVariant());
    if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        SetWindowFrameRect(w, frame);
}

class TDialogLayering : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Framed and moved by the window manager: its frame is known from now on.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->isVisible()) {
                WindowFrameMargins(w);
                placeByPendingFrame(w);
            }
            return false;
        }
        // Shown but not yet on the screen: the window manager takes the layer at mapping.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->isWindow())
                return false;
            if (OpensAboveStayOnTop(w))
                if (QWindow *handle = w->windowHandle())
                    handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
            // Whatever placed it, the whole window with its title bar comes up
            // on the screens. It is placed explicitly: before the window
            // manager frames it, Qt may take the frame's corner for the inside's.
            const Qt::WindowType type = w->windowType();
            if ((type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
                !(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
                // Nobody placed it (no stored bounds): its corner is 0,0, over the menu bar.
                // A frame asked for before any was known stays the one to reach;
                // a size taken from the inside is no frame to shrink it to.
                const QVariant pending = w->property(kPendingFrame);
                const QRect frame = pending.isValid()                ? pending.toRect()
                                    : w->testAttribute(Qt::WA_Moved) ? WindowFrameRect(w)
                                                                     : UnplacedWindowFrame(w);
                SetWindowFrameRect(w, FitRectToDesktop(frame, DesktopRect()));
                if (!pending.isValid())
                    w->setProperty(kPendingFrame, QVariant());
                // Where the window manager frames it without moving it.
                QTimer::singleShot(0, w, [w] { placeByPendingFrame(w); });
            }
        }
        return false;
    }
};
} // namespace

bool OpensAboveStayOnTop(const QWidget *window)
{
    if (!window || !window->isWindow() || staysOnTop(window))
        return false;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return false;
    for (const QWidget *p = window->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow() && staysOnTop(p))
            return true;
    if (!window->isModal())
        return false;
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && staysOnTop(other))
            return true;
    return false;
}

void KeepWindowsOnScreenAndDialogsOnTop()
{
    static QPointer<TDialogLayering> filter;
    if (filter || !qApp)
        return;
    filter = new TDialogLayering(qApp);
    qApp->installEventFilter(filter);
}
