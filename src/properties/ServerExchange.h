#pragma once

// What the settings dialogs share when they take their lists from the server
// or return them: the main session, whether import and export are offered, a
// tool bar button, and one transaction per export with the error box.

#include <QString>

#include <functional>

class QAction;
class QToolBar;
class TOracleSession;

// The main session when it is connected, else null.
TOracleSession *SettingsSession();
// "Взять с сервера" is offered while connected; "Вернуть на сервер" besides
// only to administrators.
bool SettingsImportAllowed();
bool SettingsExportAllowed();

// A tool bar button with its component name and hint.
QAction *AddToolButton(QToolBar *Bar, const char *Name, const QString &Hint, const QString &Text);

// Runs Read on the main session; a failure shows the error box with the
// message and the statement Read last set. False on failure or no session.
bool ReadFromServer(const std::function<void(TOracleSession &, QString &Sql)> &Read);
// Runs Write on the main session and commits; any failure rolls the whole
// export back and shows the error box with the statement.
bool WriteToServer(const std::function<void(TOracleSession &, QString &Sql)> &Write);

// The hourglass for the lifetime of a step.
struct THourGlass {
    THourGlass();
    ~THourGlass();
    THourGlass(const THourGlass &) = delete;
    THourGlass &operator=(const THourGlass &) = delete;
};
