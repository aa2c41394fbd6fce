/*
 * Builds the menus for the configured outside servers and carries out their commands: connect,
 * edit the correspondence tables, save the current scheme there. The ini sections become
 * configurations, and each configuration becomes one action at the same position in three menus,
 * which is how a connect item finds and enables its counterparts. Sessions sit in
 * FOracleBase->RDataBase under the section number, so the commands look a session up again when
 * triggered. A save translates the live elements in place, writes them, restores them, and only
 * then commits or rolls back.
 */
#include "window/RemoteServers.h"

#include "addressing/PanelTest.h"
#include "addressing/RSDB_Relation.h"
#include "editor/MScrBx.h"
#include "editor/Srv.h"
#include "editor/SrvCommands.h"
#include "elements/model/MyComp.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "foundation/db/md5hash.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/OracleSession.h"
#include "window/Editmnm.h"
#include "window/WaitCursor.h"

#include <QComboBox>
#include <QSet>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace
{

// One form serves every window and server; it is made at the first use. The QPointer turns null if
// the form is deleted elsewhere, so the null test before use stays valid.
QPointer<TfmRSDB_Relation> relationForm;

// The menu and its action in the parent get the same object name, so a search by name finds either
// of them.
QMenu *subMenu(QMenu *parent, const char *name, const QString &caption)
{
    auto *m = new QMenu(caption, parent);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    parent->addMenu(m);
    return m;
}

} // namespace

// Reads the eight sections in order and keeps those that pass the name and password checks.
// ServerIndex stays the section number, so with sections 1 and 3 filled the list has two entries
// with indexes 1 and 3.
QList<TRemoteServerConfig> ReadRemoteServers(const QString &iniFile, QStringList *Problems)
{
    TMemIniFile ini(iniFile);
    // The installation's default password is a setting, as for the own servers.
    const QString defaultStored =
        ini.ReadString(QStringLiteral("Alias"), QStringLiteral("DEFAULT_PASSWORD_"), QString());
    QList<TRemoteServerConfig> out;
    QSet<QString> names;
    // Does nothing when the caller passed no list, so bad sections are then skipped silently.
    auto problem = [Problems](const QString &section, const QString &text) {
        if (Problems)
            *Problems << QStringLiteral("[%1]: %2").arg(section, text);
    };
    for (int i = 1; i <= 8; ++i) {
        const QString section = QStringLiteral("RemoteServer_%1").arg(i);
        TRemoteServerConfig c;
        c.ServerIndex = i;
        c.Name = ini.ReadString(section, QStringLiteral("NAME"), QString()).trimmed();
        if (c.Name.isEmpty())
            continue;
        // The name names the menu items, the session and the server's rows
        // of RSDB_RELATIONS: it must be an identifier and unique.
        if (!IsSqlIdentifier(c.Name)) {
            problem(
                section,
                QStringLiteral("имя NAME=\"%1\" не является идентификатором, сервер пропущен").arg(c.Name));
            continue;
        }
        // Compared in upper case: "North" in section 2 blocks "NORTH" in section 5.
        if (names.contains(c.Name.toUpper())) {
            problem(
                section,
                QStringLiteral("имя NAME=\"%1\" уже занято другим сервером, сервер пропущен").arg(c.Name));
            continue;
        }
        c.Title = ini.ReadString(section, QStringLiteral("TITLE"), QString());
        c.ServerName = ini.ReadString(section, QStringLiteral("SERVER_NAME"), c.Name);
        c.UserLogin = ini.ReadString(section, QStringLiteral("USER_NAME"), QStringLiteral("ZUL"));
        // No PASSWORD_ stands for the installation's default password.
        QString stored = ini.ReadString(section, QStringLiteral("PASSWORD_"), QString()).trimmed();
        if (stored.isEmpty())
            stored = defaultStored;
        // A password that can't be decoded drops this server alone; the loop goes on with the next
        // section.
        try {
            c.Password = DecodePassword(stored);
        } catch (const std::exception &) {
            problem(section, QStringLiteral("пароль PASSWORD_ не в шестнадцатеричном виде, сервер пропущен"));
            continue;
        }
        // The name is taken only after the password has passed. If section 2 is dropped for its
        // password, section 3 may still use the same NAME.
        names.insert(c.Name.toUpper());
        out << c;
    }
    return out;
}

// Asks the lookup once per kind and value and remembers the answer, including -1, so an
// untranslatable value isn't queried again. A negative value returns before the cache and the
// lookup are touched.
int TRelationCache::CachedRelation(int OurValue, TRelationKind Kind)
{
    if (OurValue < 0)
        return -1;
    // The kind is part of the key because the numbers overlap: layer 3 and colour 3 translate
    // separately.
    const auto key = std::make_pair(int(Kind), OurValue);
    const auto it = FCache.find(key);
    if (it != FCache.end())
        return it->second;
    // An empty lookup function counts as "no translation". If the lookup throws, nothing is stored
    // and the exception goes to the caller.
    const int v = FLookup ? FLookup(OurValue, Kind) : -1;
    FCache.emplace(key, v);
    return v;
}

namespace
{

// The values a save changed, put back by its end whatever happened.
class TTranslatedScheme
{
public:
    // Undoes in reverse order, so an element's value set twice ends at its first, original value.
    // Running in the destructor covers early returns and exceptions alike.
    ~TTranslatedScheme()
    {
        for (auto it = FUndo.rbegin(); it != FUndo.rend(); ++it)
            (*it)();
    }
    // Changes one value through Setter and records how to restore it. The undo step is stored
    // before the setter runs, so a setter that throws halfway is still reverted.
    void Set(TMyControl *e, int Old, int New, const std::function<void(TMyControl *, int)> &Setter)
    {
        if (Old == New)
            return;
        // Nothing removes elements while the save runs.
        FUndo.push_back([e, Old, Setter] { Setter(e, Old); });
        Setter(e, New);
    }

private:
    std::vector<std::function<void()>> FUndo;
};

const QString kNotSaved = QStringLiteral("Мнемосхема на строннем сервере не сохранена!");

QString missingText(int RemoteId, const QString &Server)
{
    return QStringLiteral("Мнемосхема не сохранена: на стороннем сервере \"") + Server +
           QStringLiteral("\" нет мнемосхемы с индексом ") + QString::number(RemoteId) + QStringLiteral("!");
}

void setLevel(TMyControl *e, int v)
{
    e->SetMyLevel(v);
}

// Wraps a colour setter as a plain function, so different setters share one type and can sit in
// the same list of pairs. The static_cast needs an element that really is a TMyControlComp;
// translateScheme checks this with its dynamic_cast first.
template <void (TMyControlComp::*Setter)(int)> void setColour(TMyControl *e, int v)
{
    (static_cast<TMyControlComp *>(e)->*Setter)(v);
}

// Every layer and colour of the canvas in the outside server's values; false
// with the message of the first value without a translation.
bool translateScheme(TMyScrollBox *Canvas, const QStringList &LayerNames, TRelationCache &Cache,
                     TTranslatedScheme &Memory)
{
    // Stops at the first value without a translation. Elements before it are already changed by
    // then and stay so until Memory is destroyed, so the caller must not write after a false
    // result.
    for (int i = 0; i < Canvas->ComponentCount(); ++i) {
        auto *e = dynamic_cast<TMyControl *>(Canvas->Components(i));
        if (!e)
            continue;
        const int layer = Cache.CachedRelation(e->MyLevel(), rkLayer);
        // Layers count from 1 and the name list from 0: level 3 is named by entry 2. A level
        // outside the list gives an empty name in the message.
        if (layer < 0) {
            MessageDlgAtMouse(QStringLiteral("Не определён номер слоя элементов '") +
                                  LayerNames.value(e->MyLevel() - 1) +
                                  QStringLiteral("' на стороннем сервере!"),
                              mtError, {mbOK}, 0);
            return false;
        }
        Memory.Set(e, e->MyLevel(), layer, setLevel);
        auto *c = dynamic_cast<TMyControlComp *>(e);
        if (!c)
            continue;
        const auto colourError = [] {
            MessageDlgAtMouse(QStringLiteral("Не определён код цвета элементов на стороннем сервере!"),
                              mtError, {mbOK}, 0);
            return false;
        };
        // Colour 0 on an element with tag 610 is kept as 0 without a lookup. On other elements 0
        // must have a translation like any other colour.
        const int n1 =
            c->MyTag_() == 610 && c->NColor1() == 0 ? 0 : Cache.CachedRelation(c->NColor1(), rkColour);
        if (n1 < 0)
            return colourError();
        Memory.Set(e, c->NColor1(), n1, setColour<&TMyControlComp::SetNColor1>);
        // For NColor5 and NColorB a value below 1 needs no translation and is written as 0; 7 is
        // looked up and stops the save if unknown.
        for (auto [value, setter] : {std::pair{c->NColor5(), &setColour<&TMyControlComp::SetNColor5>},
                                     std::pair{c->NColorB(), &setColour<&TMyControlComp::SetNColorB>}}) {
            const int v = value >= 1 ? Cache.CachedRelation(value, rkColour) : 0;
            if (v < 0)
                return colourError();
            Memory.Set(e, value, v, setter);
        }
        // This class has two more colours to translate. Unlike the pair above they have no
        // exception for 0, so a 0 here also needs a row in the correspondence.
        if (e->ClassName() == QLatin1String("TTrans_2"))
            for (auto [value, setter] : {std::pair{c->NColor2(), &setColour<&TMyControlComp::SetNColor2>},
                                         std::pair{c->NColor3(), &setColour<&TMyControlComp::SetNColor3>}}) {
                const int v = Cache.CachedRelation(value, rkColour);
                if (v < 0)
                    return colourError();
                Memory.Set(e, value, v, setter);
            }
    }
    return true;
}

} // namespace

// Runs its checks from cheap to costly: session, own scheme index, translated index, existence on
// the server, the user's consent. Nothing is changed in memory or on the server until all have
// passed.
bool SaveMnemoOnRemote(TMyScrollBox *Canvas, const QStringList &LayerNames, TOracleSession *Remote,
                       const TRelationLookup &Lookup)
{
    if (!Canvas || !Remote || !Remote->Connected())
        return false;
    const int id = Canvas->MnemoID();
    if (id < 0) {
        MessageDlgAtMouse(QStringLiteral("Не определён индекс мнемосхемы!"), mtError, {mbOK}, 0);
        return false;
    }
    // The cache lives for one save, so correspondences edited between two saves take effect in the
    // next.
    TRelationCache cache(Lookup);
    const int remoteId = cache.CachedRelation(id, rkMnemoId);
    if (remoteId < 0) {
        MessageDlgAtMouse(QStringLiteral("Не определён индекс мнемосхемы на стороннем сервере!"), mtError,
                          {mbOK}, 0);
        return false;
    }
    QString longName;
    try {
        const std::optional<QString> name = GetRemoteSchemeLongName(Remote, remoteId);
        if (!name) {
            // Element rows of a scheme the server does not hold would be orphans.
            MessageDlgAtMouse(missingText(remoteId, Remote->objectName()), mtError, {mbOK}, 0);
            return false;
        }
        longName = *name;
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), QStringLiteral("SELECT LONG_NAME FROM MAP WHERE IDMNEMO=:ID"));
        return false;
    }
    const QString q = QStringLiteral("\""), crlf = QStringLiteral("\r\n");
    // The question shows the name read from the outside server, not the local one, so the user
    // sees which scheme is about to be replaced.
    if (MessageDlgAtMouse(QStringLiteral("Внимание! Мнемосхема ") + q + longName + q + crlf +
                              QStringLiteral("на стороннем сервере ") + q + Remote->objectName() + q + crlf +
                              QStringLiteral("будет замененена текущей мнемосхемой!"),
                          mtWarning, mbOKCancel, 0) != mrOk)
        return false;
    // Both flags outlive the block below, because the transaction is ended and the outcome
    // reported after it.
    bool ok = false, missing = false;
    {
        PInfoWindowRec wait = ShowWaitWindow(QStringLiteral("Мнемосхема сохраняется на стороннем сервере"));
        TWaitCursor hourglass;
        // Declared outside the try, so the translated values last through the write and are put
        // back at the end of the block, before the commit or rollback.
        TTranslatedScheme memory;
        try {
            // The MAP row is locked before the element rows are replaced; a
            // row gone since the question writes nothing.
            if (translateScheme(Canvas, LayerNames, cache, memory)) {
                const int written =
                    WriteMnemoToSession(Remote, Canvas, false, remoteId, false, TSrvSaveAnswers{});
                // A missing scheme is told apart from other failures so that the closing message
                // can name the server and the index.
                missing = written == SrvSchemeMissing;
                // Parameters are exported only after the scheme was written, and a failure of
                // either leaves ok false. The export takes our own index, while the write above
                // takes the translated one.
                ok = written >= 0 && ExportParamsToRemoteSrv(Remote, id);
            }
        } catch (const std::exception &e) {
            ShowErrorDetails(ExceptionText(e), QString());
            ok = false;
        }
    }
    // Elements and parameters share one transaction: both are kept or neither. A commit that
    // throws also turns the result into a failure.
    try {
        if (ok)
            Remote->Commit();
        else
            Remote->Rollback();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), QString());
        ok = false;
    }
    if (missing)
        MessageDlgAtMouse(missingText(remoteId, Remote->objectName()), mtError, {mbOK}, 0);
    else if (!ok)
        MessageDlgAtMouse(kNotSaved, mtError, {mbOK}, 0);
    return ok;
}

TRemoteSrvMenuItem::TRemoteSrvMenuItem(const TRemoteServerConfig &Config_, QObject *parent)
    : QAction(Config_.Caption(), parent), Config(Config_)
{
    setObjectName(Config.Name);
    setCheckable(true);
}

// Finds the counterpart by position, so the servers' actions must come first and in the same order
// in all three menus. A position past the end gives null.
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

// The result is the state the menu item should show: true only for a connected session whose user
// has the right. A requested disconnect therefore returns false as well.
bool ConnectRemoteServer(const TRemoteServerConfig &Config, bool Connect)
{
    if (!FOracleBase || Config.ServerIndex < 1 || Config.ServerIndex > 8)
        return false;
    // A reference, so a session created below is stored in the shared array and found later by
    // RemoteSession.
    TOracleSession *&slot = FOracleBase->RDataBase[std::size_t(Config.ServerIndex)];
    if (!Connect) {
        if (slot)
            slot->LogOff();
        return false;
    }
    // Created once and reused: a disconnect only logs off and leaves the object in its slot.
    // FOracleBase is its parent and owns it.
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
    // A failed rights query counts as having no rights, so an error never leaves the server open
    // for saving.
    try {
        allowed = UserHasRights(slot, {27});
    } catch (const std::exception &) {
        allowed = false;
    }
    if (!allowed) {
        MessageDlgAtMouse(QStringLiteral("У вас нет прав изменять мнемосхемы на этом сервере!"), mtError,
                          {mbOK}, 0);
        // Logged off again, so that later Connected() checks on this session refuse the commands.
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
    QMenu *exports = subMenu(root, "miRSDB_Export", QStringLiteral("Сохранить мнемосхему на ..."));
    auto *all = new QAction(QStringLiteral("Подключиться ко всем"), connects);
    all->setObjectName(QStringLiteral("miAllRSDBConnect"));
    // The stored number is the state last asked for: 0 disconnected, 1 connected. The first click
    // therefore connects.
    all->setData(0);
    auto *allExport = new QAction(QStringLiteral("Сохранить везде"), exports);
    allExport->setObjectName(QStringLiteral("miAllRSDBExport"));

    QList<TRemoteSrvMenuItem *> items;
    QStringList problems;
    const QList<TRemoteServerConfig> servers = ReadRemoteServers(iniFile, &problems);
    // Each window reads the ini file for itself; only window 1 reports its problems, so the user
    // isn't told again for every further window.
    if (!problems.isEmpty() && Window->WindNo() == 1)
        MessageDlgAtMouse(QStringLiteral("Сторонние сервера в ") + iniFile + QStringLiteral(":\r\n") +
                              problems.join(QStringLiteral("\r\n")),
                          mtWarning, {mbOK}, 0);
    for (const TRemoteServerConfig &c : servers) {
        auto *item = new TRemoteSrvMenuItem(c, connects);
        // The position is the count of servers accepted so far, not the section number: with
        // sections 1 and 3 valid, section 3 gets position 1.
        item->Position = int(items.size());
        connects->addAction(item);
        auto *rel = new QAction(c.Caption(), relations);
        rel->setObjectName(c.Name);
        // This action and the save action start disabled and are switched by the connect item
        // below.
        rel->setEnabled(false);
        relations->addAction(rel);
        auto *save = new QAction(c.Caption(), exports);
        save->setObjectName(c.Name);
        save->setEnabled(false);
        exports->addAction(save);
        items << item;
        QObject::connect(item, &QAction::triggered, Window, [item, relations, exports] {
            // The wanted state is the item's new check.
            const bool on = ConnectRemoteServer(item->Config, item->isChecked());
            // Takes the check back when the connection failed or was refused. setChecked doesn't
            // emit triggered, so this handler isn't entered again.
            item->setChecked(on);
            for (QMenu *m : {relations, exports})
                if (QAction *f = item->FriendItem(m))
                    f->setEnabled(on);
        });
        QObject::connect(save, &QAction::triggered, Window, [Window, item] {
            TOracleSession *s = RemoteSession(item->Config.ServerIndex);
            if (!s || !s->Connected() || !Window->VScrollBox())
                return;
            // Layer names are read at the moment of saving, so the messages use the list as it
            // stands then.
            QStringList layers;
            for (int i = 0; i < Window->cbLrs->count(); ++i)
                layers << Window->cbLrs->itemText(i);
            const QString name = item->Config.Name;
            // The lookup finds the correspondence rows by the server's NAME; SaveMnemoOnRemote
            // puts its cache in front of it.
            SaveMnemoOnRemote(Window->VScrollBox(), layers, s,
                              [name](int v, TRelationKind k) { return GetRSDBLinkValue(name, v, int(k)); });
        });
        QObject::connect(rel, &QAction::triggered, Window, [item, rel] {
            TOracleSession *s = RemoteSession(item->Config.ServerIndex);
            if (!s || !s->Connected())
                return;
            if (!relationForm) {
                // The form has no parent here, so its deletion is tied to the application's quit.
                relationForm = new TfmRSDB_Relation;
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, relationForm.data(),
                                 &QObject::deleteLater);
            }
            relationForm->stLServerName->setText(rel->text());
            if (relationForm->OpenSession(s))
                ExecModal(relationForm);
        });
    }
    // Added after all servers; placed earlier, it would shift the positions that FriendItem relies
    // on.
    connects->addAction(all);
    // Flips the wanted state and triggers only the items that differ from it. With three servers
    // and one already connected, the first click triggers two; if one of these fails, the next
    // click disconnects just the two that are checked.
    QObject::connect(all, &QAction::triggered, Window, [all, items] {
        const int tag = all->data().toInt() == 0 ? 1 : 0;
        all->setData(tag);
        for (TRemoteSrvMenuItem *i : items)
            if (i->isChecked() != (tag == 1))
                i->trigger();
        all->setText(tag == 1 ? QStringLiteral("Отключиться от всех")
                              : QStringLiteral("Подключиться ко всем"));
    });
    exports->addAction(allExport);
    QObject::connect(allExport, &QAction::triggered, Window, [exports, allExport] {
        // An enabled action stands for a connected server. The command skips itself, since it is
        // enabled too and would trigger itself endlessly. Each save asks its own question, so one
        // server can be declined and the rest still saved.
        for (QAction *a : exports->actions())
            if (a != allExport && a->isEnabled())
                a->trigger();
    });
    Window->PlaceMenu(root);
    // Without a valid server the whole menu stays visible but can't be opened.
    root->menuAction()->setEnabled(!items.isEmpty());
}

void BuildAddressingCommands(TEditMnemo *Window)
{
    // The ini file is looked for in the directory that is current when the window's commands are
    // built.
    LoadRemoteServers(Window, QDir::current().filePath(QStringLiteral("tumo.ini")));
    auto *test = new QAction(QStringLiteral("Тест индикации на щите..."), Window);
    test->setObjectName(QStringLiteral("miTestInd"));
    test->setCheckable(true);
    // The action passes itself to the panel test, which thus has the checkable item at hand.
    QObject::connect(test, &QAction::triggered, Window, [test] { StartPanelTest(test); });
    Window->PlaceMenuItem(test);
}
