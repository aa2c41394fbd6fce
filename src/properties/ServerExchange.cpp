/*
 * Gives the settings windows their common access to the server. ReadFromServer and WriteToServer
 * find the connected session, run the caller's function on it and turn exceptions into an error
 * window and false; writing also ends the transaction.
 */
#include "properties/ServerExchange.h"

#include "foundation/ErrorOra.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/OracleSession.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>

TOracleSession *SettingsSession()
{
    TOracleSession *s = FOracleBase ? FOracleBase->ADatabase : nullptr;
    return s && s->Connected() ? s : nullptr;
}

bool SettingsImportAllowed()
{
    return SettingsSession() != nullptr;
}

bool SettingsExportAllowed()
{
    return SettingsImportAllowed() && UserIsAdmin;
}

QAction *AddToolButton(QToolBar *Bar, const char *Name, const QString &Hint, const QString &Text)
{
    QAction *a = Bar->addAction(Text);
    a->setObjectName(QLatin1String(Name));
    a->setToolTip(Hint);
    return a;
}

bool ReadFromServer(const std::function<void(TOracleSession &, QString &Sql)> &Read)
{
    TOracleSession *s = SettingsSession();
    if (!s)
        return false;
    // Declared outside the try so that the handler can show the statement the callback noted last.
    QString sql;
    try {
        Read(*s, sql);
        return true;
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), sql);
        return false;
    }
}

bool WriteToServer(const std::function<void(TOracleSession &, QString &Sql)> &Write)
{
    TOracleSession *s = SettingsSession();
    // Checked here too, since a button's state may be older than the session's.
    if (!s || !UserIsAdmin)
        return false;
    QString sql;
    try {
        Write(*s, sql);
        s->Commit();
        return true;
    } catch (const std::exception &e) {
        // A failing rollback is swallowed so that the first error is the one shown.
        try {
            s->Rollback();
        } catch (const std::exception &) {
        }
        ShowErrorDetails(ExceptionText(e), sql);
        return false;
    }
}

THourGlass::THourGlass()
{
    // Qt stacks override cursors, so nested objects undo just their own.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

THourGlass::~THourGlass()
{
    QApplication::restoreOverrideCursor();
}
