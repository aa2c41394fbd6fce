#include "window/RemoteServers.h"

#include "addressing/PanelTest.h"
#include "addressing/RSDB_Relation.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "foundation/db/md5hash.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbHelpers.h"
#include "window/Editmnm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace
{

QPointer<TfmRSDB_Relation> relationForm;

QString decoded(const QString &stored)
{
    try {
        return DecodePassword(stored);
    } catch (const std::exception &) {
        return QString();
    }
}

QMenu *subMenu(QMenu *parent, const char *name, const QString &caption)
{
    auto *m = new QMenu(caption, parent);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    parent->addMenu(m);
    return m;
}

} // namespace

QList<TRemoteServerConfig> ReadRemoteServers(const QString &iniFile)
{
    TMemIniFile ini(iniFile);
    // The installation's default password is a setting, as for the own servers.
    const QString defaultStored =
        ini.ReadString(QStringLiteral("Alias"), QStringLiteral("DEFAULT_PASSWORD_"), QString());
    QList<TRemoteServerConfig> out;
    for (int i = 1; i <= 8; ++i) {
        const QString section = QStringLiteral("RemoteServer_%1").arg(i);
        TRemoteServerConfig c;
        c.ServerIndex = i;
        c.Name = ini.ReadString(section, QStringLiteral("NAME"), QString()).trimmed();
        if (c.Name.isEmpty() || !IsSqlIdentifier(c.Name))
            continue;
        c.Title = ini.ReadString(section, QStringLiteral("TITLE"), QString());
        c.ServerName = ini.ReadString(section, QStringLiteral("SERVER_NAME"), c.Name);
        c.UserLogin = ini.ReadString(section, QStringLiteral("USER_NAME"), QStringLiteral("ZUL"));
        c.Password = decoded(ini.ReadString(section, QStringLiteral("PASSWORD_"), defaultStored));
        out << c;
    }
    return out;
}

TRemoteSrvMenuItem::TRemoteSrvMenuItem(const TRemoteServerConfig &Config_, QObject *parent)
    : QAction(Config_.Caption(), parent), Config(Config_)
{
    setObjectName(Config.Name);
    setCheckable(true);
}

QAction *TRemoteSrvMenuItem::FriendItem(QMenu *Menu) const
{
    return Menu ? Menu->actions().value(Position) : nullptr;
}

TOracleSession *RemoteSession(int ServerIndex)
{
    if (!FOracleBase || ServerIndex < 1 || ServerIndex >= int(FOracleBase->RDataBase.size()))
        return nullptr;
    return FOracleBase->RDataBase[std::size_t(ServerIndex)];
}

bool ConnectRemoteServer(const TRemoteServerConfig &Config, bool Connect)
{
    if (!FOracleBase || Config.ServerIndex < 1 || Config.ServerIndex > 8)
        return false;
    TOracleSession *&slot = FOracleBase->RDataBase[std::size_t(Config.ServerIndex)];
    if (!Connect) {
        if (slot)
            slot->LogOff();
        return false;
    }
    if (!slot) {
        slot = new TOracleSession(FOracleBase);
        slot->setObjectName(Config.Name);
        slot->LogonDatabase = Config.ServerName;
        slot->LogonUsername = Config.UserLogin;
        slot->LogonPassword = Config.Password;
    }
    if (!slot->Connected() && !ConnectSession(slot, true))
        return false;
    bool allowed = false;
    try {
        allowed = UserHasRights(slot, {27});
    } catch (const std::exception &) {
        allowed = false;
    }
    if (!allowed) {
        MessageDlgAtMouse(QStringLiteral("У вас нет прав изменять мнемосхемы на этом сервере!"), mtError,
                          {mbOK}, 0);
        slot->LogOff();
        return false;
    }
    return true;
}

void LoadRemoteServers(TEditMnemo *Window, const QString &iniFile)
{
    auto *root = new QMenu(QStringLiteral("Сторонние сервера"), Window);
    root->setObjectName(QStringLiteral("miRemoteServers"));
    QMenu *connects = subMenu(root, "miRSDB_Connect", QStringLiteral("Подключение к ..."));
    QMenu *relations = subMenu(root, "miRSDB_Relation", QStringLiteral("Таблицы соответствий с ..."));
    auto *all = new QAction(QStringLiteral("Подключиться ко всем"), connects);
    all->setObjectName(QStringLiteral("miAllRSDBConnect"));
    all->setData(0);

    QList<TRemoteSrvMenuItem *> items;
    for (const TRemoteServerConfig &c : ReadRemoteServers(iniFile)) {
        auto *item = new TRemoteSrvMenuItem(c, connects);
        item->Position = int(items.size());
        connects->addAction(item);
        auto *rel = new QAction(c.Caption(), relations);
        rel->setObjectName(c.Name);
        rel->setEnabled(false);
        relations->addAction(rel);
        items << item;
        QObject::connect(item, &QAction::triggered, Window, [item, relations] {
            // The wanted state is the item's new check.
            const bool on = ConnectRemoteServer(item->Config, item->isChecked());
            item->setChecked(on);
            if (QAction *f = item->FriendItem(relations))
                f->setEnabled(on);
        });
        QObject::connect(rel, &QAction::triggered, Window, [item, rel] {
            TOracleSession *s = RemoteSession(item->Config.ServerIndex);
            if (!s || !s->Connected())
                return;
            if (!relationForm) {
                relationForm = new TfmRSDB_Relation;
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, relationForm.data(),
                                 &QObject::deleteLater);
            }
            relationForm->stLServerName->setText(rel->text());
            if (relationForm->OpenSession(s))
                ExecModal(relationForm);
        });
    }
    connects->addAction(all);
    QObject::connect(all, &QAction::triggered, Window, [all, items] {
        const int tag = all->data().toInt() == 0 ? 1 : 0;
        all->setData(tag);
        for (TRemoteSrvMenuItem *i : items)
            if (i->isChecked() != (tag == 1))
                i->trigger();
        all->setText(tag == 1 ? QStringLiteral("Отключиться от всех")
                              : QStringLiteral("Подключиться ко всем"));
    });
    Window->PlaceMenu(root);
    root->menuAction()->setEnabled(!items.isEmpty());
}

void BuildAddressingCommands(TEditMnemo *Window)
{
    LoadRemoteServers(Window, QDir::current().filePath(QStringLiteral("tumo.ini")));
    auto *test = new QAction(QStringLiteral("Тест индикации на щите..."), Window);
    test->setObjectName(QStringLiteral("miTestInd"));
    test->setCheckable(true);
    QObject::connect(test, &QAction::triggered, Window, [test] { StartPanelTest(test); });
    Window->PlaceMenuItem(test);
}
