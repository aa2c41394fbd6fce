#pragma once

// Windows as the window manager frames them: bounds of the outer frame, title
// bar included, and the layer a dialog opens in beside stay-on-top windows.

#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

// A window's outer frame, title bar included, as the window manager draws it
// (before the window is first shown, with the frame the program's other
// windows have); a child widget's geometry.
QRect WindowFrameRect(const QWidget *window);
// Places a window so that its outer frame covers frame.
void SetWindowFrameRect(QWidget *window, const QRect &frame);
// Sizes a window so that its outer frame has that size, leaving it unplaced.
// Until the window comes on the screen or changes, its frame reads back as
// exactly that, whatever frame the window manager is known to draw meanwhile.
void SetWindowFrameSize(QWidget *window, const QSize &frame);
// What the window manager's frame adds around a window's inner area.
QMargins WindowFrameMargins(const QWidget *window);
// Tests: the frame a window manager draws around every framed window, told
// to the program however the platform reports it; nullopt ends that.
void setWindowFrameForTesting(std::optional<QMargins> Margins);

// Where a window that nobody placed opens, as its "Position" property says:
// "poScreenCenter" centred on the screen of the main window; otherwise
// (unset, "poMainFormCenter", "poOwnerFormCenter") centred on the window it
// belongs to, else on the program's active or main window, else on the screen.
QRect UnplacedWindowFrame(const QWidget *window);

// Whether a window about to be shown must stay on top as well: a dialog
// opened from a stay-on-top window (or one of its dialogs), and every modal
// window while a stay-on-top window (the palette, the inspector) is shown, so
// neither hides the dialog the user must answer.
bool OpensAboveStayOnTop(const QWidget *window);
// Applies that rule to every window the program shows from now on, places a
// window nobody placed (UnplacedWindowFrame) and fits each one, title bar
// included, on the screens as it comes up.
void KeepWindowsOnScreenAndDialogsOnTop();
