#pragma once

// The outside dispatch servers of tumo.ini ([RemoteServer_1] .. [RemoteServer_8]):
// the menu "Сторонние сервера" with its connect and correspondence items, and
// the second sessions they open. Each server's session is made on its first
// connection and kept by the session object for the rest of the run.

#include <QAction>
#include <QList>
#include <QString>

#include <functional>
#include <map>

class QMenu;
class TEditMnemo;
class TMyScrollBox;
class TOracleSession;

struct TRemoteServerConfig {
    int ServerIndex = 0; // the section number 1..8
    QString Name, Title, ServerName, UserLogin, Password;
    QString Caption() const { return Name + QStringLiteral(" (") + Title + QLatin1Char(')'); }
};

// The configured servers in section order; a section without a NAME is
// skipped. A NAME that is no identifier or repeats an earlier one, and a
// PASSWORD_ that is not hexadecimal, skip the section with a line in Problems.
QList<TRemoteServerConfig> ReadRemoteServers(const QString &iniFile, QStringList *Problems = nullptr);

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

// Translation of our values into an outside server's: kind 0 the scheme's
// server id, 1 a layer, 4 an element colour code. One lookup per value and
// save; -1 for a negative value or no translation.
enum TRelationKind { rkMnemoId = 0, rkLayer = 1, rkColour = 4 };
using TRelationLookup = std::function<int(int OurValue, TRelationKind Kind)>;
class TRelationCache
{
public:
    explicit TRelationCache(TRelationLookup Lookup) : FLookup(std::move(Lookup)) {}
    int CachedRelation(int OurValue, TRelationKind Kind);

private:
    TRelationLookup FLookup;
    std::map<std::pair<int, int>, int> FCache;
};

// Saves the scheme of Canvas on the remote session as the outside server's
// scheme: layers and colours are translated in memory, written, and put back
// on every path, so the scheme streams the same afterwards. LayerNames name
// the layers in messages. True when saved and committed.
bool SaveMnemoOnRemote(TMyScrollBox *Canvas, const QStringList &LayerNames, TOracleSession *Remote,
                       const TRelationLookup &Lookup);

// Builds the menus under "Сторонние сервера" of the window.
void LoadRemoteServers(TEditMnemo *Window, const QString &iniFile);

// The window's commands of signal addressing: the outside servers' menus and
// "Тест индикации на щите...".
void BuildAddressingCommands(TEditMnemo *Window);
