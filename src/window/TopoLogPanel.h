#pragma once

// The log panel under the scheme: a list of findings (topology check, server
// check, searches of other commands) whose lines name elements by number.
// A click on a line, or Up/Down in the list, asks the window to show them.

#include "platform/core/Geometry.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QListWidget;
class QToolButton;

// What a log line names: element A and B by number (or A by its index among
// the canvas's components, "RID:"), and a point of the scheme.
struct TTopoLogRef {
    int UriA = 0, UriB = 0;
    int Rid = -1;
    TPoint Point{-1, -1};
    bool HasX = false, HasY = false;
};
// False when the line names no element (no digits after "URI:" or "RID:").
bool ParseTopoLogLine(const QString &Line, TTopoLogRef &Ref);

class TTopoLogPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TTopoLogPanel(QWidget *Parent = nullptr);

    QListWidget *lbTopoLog;
    QToolButton *btCloseTopoLog;
    // While this says so, Up and Down in the list walk its lines before any
    // shortcut of the window can take them.
    std::function<bool()> ArrowsWalk;

    void AddLine(const QString &Line);
    void AddLines(const QStringList &Lines);
    // The lines of an ANSI text file (CR LF or LF), appended.
    bool LoadFromFile(const QString &FileName);
    QStringList Lines() const;
    void Clear();

signals:
    void CloseClicked();
    // A line was clicked.
    void LineActivated(int Row);
    // A line was reached with the Up or Down key.
    void LineKeyed(int Row);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
