#pragma once

// The hourglass cursor while a topology step runs.

#include <QCursor>
#include <QGuiApplication>

struct TTopoWait {
    TTopoWait() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TTopoWait() { QGuiApplication::restoreOverrideCursor(); }
    TTopoWait(const TTopoWait &) = delete;
    TTopoWait &operator=(const TTopoWait &) = delete;
};
