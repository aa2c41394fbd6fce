#pragma once

// The outside dispatch servers of tumo.ini ([RemoteServer_1] .. [RemoteServer_8]):
// the menu "Сторонние сервера" with its connect and correspondence items, and
// the second sessions they open. Each server's session is made on its first
// connection and kept by the session object for the rest of the run.

#include <QAction>
#include <QList>
#include <QString>

class QMenu;
class TEditMnemo;
class TOracleSession;

struct TRemoteServerConfig {
    int ServerIndex = 0; // the section number 1..8
    QString Name, Title, ServerName, UserLogin, Password;
    QString Caption() const { return Name + QStringLiteral(" (") + Title + QLatin1Char(')'); }
};

// The configured servers in section order; a section without a NAME (or with
// a NAME that is no identifier) is skipped.
QList<TRemoteServerConfig> ReadRemoteServers(const QString &iniFile);

// One server of "Подключение к ...".
class TRemoteSrvMenuItem : public QAction
{
    Q_OBJECT
public:
    TRemoteSrvMenuItem(const TRemoteServerConfig &Config, QObject *parent);
    TRemoteServerConfig Config;
    // The same server's item of another of the three menus.
    QAction *FriendItem(QMenu *Menu) const;
    int Position = 0;
};

// The session of a server (null before its first connection).
TOracleSession *RemoteSession(int ServerIndex);
// Connects (or disconnects) a server as its item asks; true when connected.
bool ConnectRemoteServer(const TRemoteServerConfig &Config, bool Connect);

// Builds the menus under "Сторонние сервера" of the window.
void LoadRemoteServers(TEditMnemo *Window, const QString &iniFile);

// The window's commands of signal addressing: the outside servers' menus and
// "Тест индикации на щите...".
void BuildAddressingCommands(TEditMnemo *Window);
