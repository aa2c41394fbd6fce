// The editor window on the database server, on SQLite and PostgreSQL: log-on
// through the connect check and the refresher, the server menus, a scheme
// added, closed, reopened with its lock, given back and deleted, reconnection,
// the change of server, the watch over the second server and the scheme named
// on the command line.

#include "foundation/db/FoundationDbFixture.h"

#include "CanvasKeys.h"
#include "MenuChoice.h"
#include "WindowTestSupport.h"
#include "addressing/CIM.h"
#include "editor/EditorPaths.h"
#include "editor/MapFile.h"
#include "editor/MnemoMenus.h"
#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "editor/Srv.h"
#include "editor/SrvCommands.h"
#include "window/Editmnm.h"
#include "window/UChangeSRV.h"
#include "window/UNewFile.h"
#include "window/UnitInit.h"
#include "window/uSortMnemo.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/uBaseUpgrade.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbSchema.h"
#include "telemetry/SignTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <optional>

namespace
{

// A picture element as the picture storage sees it; its picture name is fixed.
class TPicProbe : public TMyControl, public ISrvPicture
{
    VCL_DECLARE_CLASS(TPicProbe, TMyControl)
public:
    explicit TPicProbe(TComponent *owner) : TMyControl(owner) { FMyTag = 10; }
    // A newly built probe already holds these bytes. When a scheme is read back and its picture
    // row is missing, empty Data therefore shows that the probe was cleared or overwritten, not
    // just left alone.
    QByteArray Data = "JPEGDATA";
    QString SrvPictureName() const override { return QStringLiteral("pump.jpg"); }
    QByteArray SavePictureData() const override { return Data; }
    // Accepts any bytes and reports success, so a picture failure seen in a test comes from the
    // storage and not from decoding.
    bool LoadPictureData(const QByteArray &d, const QString &) override
    {
        Data = d;
        return true;
    }
    void ClearPicture() override { Data.clear(); }
};
VCL_IMPLEMENT_CLASS(TPicProbe)

TMnmMenuItem *firstItem(QMenu *m)
{
    return FirstMnmMenuItem(m);
}

// Walks the menu with the same first and next functions the program offers, so separators and
// plain actions are not counted; an empty menu gives 0.
int itemCount(QMenu *m)
{
    int n = 0;
    for (TMnmMenuItem *i = FirstMnmMenuItem(m); i; i = NextMnmMenuItem(m, i))
        ++n;
    return n;
}

} // namespace

// Fixture for a window working against a real database. It seeds two users, one signal and one CIM
// name through a session of its own, then each test makes windows with window() and logs them on
// with connect(). Dialogs are answered from a queue in the order they appear, so a test must queue
// its answers before the click that asks. The working folder, LocalDir and several global flags
// are shared by the process and are set afresh for every test.
class EditmnmServerTest : public FoundationDbTest
{
protected:
    static void SetUpTestSuite()
    {
        initializeUnits();
        // Reading a scheme back creates elements by class name, so the probe class has to be
        // registered before any scheme holding one is reopened.
        RegisterClass(TPicProbe::StaticClass());
    }

    void SetUp() override { prepare(false); }

    // Builds the database, optionally with a reserve one, then the folders, global flags and seed
    // rows. The watch fixture calls it with true, and the plain tests with false.
    void prepare(bool reserve)
    {
        start(reserve);
        // A skip raised inside start() returns from start() alone, so it has to be tested here
        // before the database is touched.
        if (IsSkipped())
            return;
        ASSERT_TRUE(ConnectSession(base->ADatabase, false));
        // Remembered before the folder changes; TearDown takes an empty value to mean that the
        // setup stopped before this point.
        oldCurrent = QDir::currentPath();
        QDir().mkpath(dir.filePath("Schemes"));
        // The canonical path needs an existing folder, since Qt returns an empty string for a
        // missing one; that is why mkpath comes first.
        LocalDir = QFileInfo(dir.filePath("Schemes")).canonicalFilePath();
        QDir::setCurrent(dir.path());
        // These globals outlive a window, so a value left by an earlier test would change how this
        // one connects.
        StructureChecked = false;
        StructureOutdated = false;
        ReconnectPending = false;
        SecondServerOk = false;
        SendWebPictures = false;
        // The two users stand in separate groups, 20 and 30, because properties and scheme grants
        // are stored per group and not per user.
        addUser(1, "Иванов", "pw1", 20, true);
        addUser(2, "Петров", "pw2", 30, false);
        // Saves to the server depend on this row: OutdatedViewerBlocksServerSaves deletes it and
        // the save is refused.
        exec(base->ADatabase, "INSERT INTO PROGRAMMEXE (PRNAME, PRDATE_TIME) VALUES ('PTUVAK_O.EXE', :T)",
             {{"T", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
        // Signal 10000001 points at CP 7, whose name is in the next insert, so the signal table
        // can be checked for both the name and the joined CP name.
        exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('10000001', 'Ток фидера 1', 7)");
        exec(base->ADatabase, "INSERT INTO CIM_NAME_CP (CP, NAME) VALUES (7, 'ПС Северная')");
    }

    void TearDown() override
    {
        // The windows use the sessions of the base fixture, so they are destroyed before its
        // TearDown.
        windows.clear();
        if (!oldCurrent.isEmpty())
            QDir::setCurrent(oldCurrent);
        FoundationDbTest::TearDown();
    }

    // Adds an enabled user with a hashed password, which the log-on form's check can match. The
    // group gets property 27 in either case and 14 for an admin; the first test sees UserIsAdmin
    // set with it, and UserSeesOnlyGrantedSchemes sees it unset without.
    void addUser(int tabnum, const QString &name, const QString &password, int group, bool admin)
    {
        exec(base->ADatabase,
             "INSERT INTO USER_PSW (TABNUM, NAME, PWD, GROUPID, ALLNAME, WENABLED) VALUES "
             "(:T,:N,:P,:G,:N,'T')",
             {{"T", tabnum}, {"N", name}, {"P", PasswordHash(password, true)}, {"G", group}});
        exec(base->ADatabase, "INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (:G, 27)", {{"G", group}});
        if (admin)
            exec(base->ADatabase, "INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (:G, 14)",
                 {{"G", group}});
    }

    // The reference stays valid when more windows are added, because the vector moves its pointers
    // and not the windows. It ends with windows.clear() or TearDown.
    TEditMnemo &window()
    {
        windows.push_back(std::make_unique<TEditMnemo>());
        return *windows.back();
    }

    // The log-on form answered with a name and a password.
    void queueLogin(const QString &name, const QString &password) { queueLogin(answers, name, password); }
    // Takes the answerer as a parameter so that a test with an answerer of its own can queue the
    // same log-on; CommandLineScheme does so.
    static void queueLogin(TScriptedAnswerer &to, const QString &name, const QString &password)
    {
        // Captures by value, because the dialog appears later, when the strings passed in may be
        // gone.
        to.QueueDialog([=](QDialog *d) {
            auto *form = dynamic_cast<TEditLogin *>(d);
            if (!form)
                return mrCancel;
            form->Edit1->setEditText(name);
            form->Edit2->setText(password);
            // The form's own check decides the result. When it refuses the user, ModalResult stays
            // 0 and the line below turns that into a cancel, so the dialog ends instead of waiting
            // for another try.
            form->OKBtnClick();
            return TModalResult(form->ModalResult() ? form->ModalResult() : mrCancel);
        });
    }

    // Logs on through the connect check; the seeding session is closed first.
    void connect(TEditMnemo &w, const QString &name = "Иванов", const QString &password = "pw1")
    {
        // A session that is connected while the window's check is clear is the one that seeded the
        // rows. Left open, it would let the test pass without any log-on.
        if (base->ADatabase->Connected() && !w.ConnectChecked())
            base->ADatabase->LogOff();
        queueLogin(name, password);
        // The click only sets the check; the log-on itself happens in SyncMethod, which the test
        // calls directly instead of waiting for the event loop.
        w.miConnectClick();
        w.SyncMethod();
        ASSERT_TRUE(base->ADatabase->Connected());
        ASSERT_TRUE(w.ConnectChecked());
    }

    // Makes an unsaved scheme of four elements: three with the addresses 10000001 to 10000003 and
    // one picture. The server tests rely on these numbers, expecting four MNEMO rows and one BMP
    // row after a save.
    void newSchemeWithElements(TEditMnemo &w, const QString &file, const QString &shortName)
    {
        answers.Queue(newFileAnswer(file, shortName));
        w.FileNew(w.mFileNew);
        ASSERT_TRUE(w.VPanelExist());
        TMSB *box = w.VScrollBox();
        for (int i = 0; i < 3; ++i) {
            auto *e = new TMyCompLiveNew(box);
            e->SetBounds(20 + 40 * i, 20, 20, 20);
            e->SetParent(box);
            // For i = 0 this gives 10000001, the signal seeded in MAIN; the other two addresses
            // have no row there.
            e->SetTMA(QStringLiteral("1000000%1").arg(i + 1));
        }
        auto *pic = new TPicProbe(box);
        pic->SetBounds(200, 100, 40, 40);
        pic->SetParent(box);
    }

    int mapCount() { return count(base->ADatabase, "SELECT COUNT(*) FROM MAP"); }

    // Counts the scheme's elements among everything the scroll box owns; components of other
    // classes fail the cast and are left out. A scheme must be open, as the box is used unchecked.
    static int elementCount(TEditMnemo &w)
    {
        int n = 0;
        for (int i = 0; i < w.VScrollBox()->ComponentCount(); ++i)
            if (dynamic_cast<TMyControl *>(w.VScrollBox()->Components(i)))
                ++n;
        return n;
    }

    QString oldCurrent;
    // Owns the windows, so that a test may drop them early and in a known order.
    std::vector<std::unique_ptr<TEditMnemo>> windows;
};

// Follows one window through a cancelled log-on, a successful one and a disconnect, checking after
// each that the menus, the signal table and the write flag agree with the session.
TEST_P(EditmnmServerTest, ConnectCheckLogsOnBuildsSignalTableAndServerMenu)
{
    exec(base->ADatabase,
         "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME, NUM) VALUES (5, 'ПС', 'ПС Северная', 1)");
    TEditMnemo &w = window();
    EXPECT_FALSE(w.miServer->menuAction()->isEnabled());

    // A cancelled log-on leaves the window disconnected and the check cleared.
    base->ADatabase->LogOff();
    answers.Queue(mrCancel);
    w.miConnectClick();
    // The check is set at once, and the refresher clears it after the failed log-on; the two
    // states are looked at on either side of SyncMethod.
    EXPECT_TRUE(w.ConnectChecked());
    w.SyncMethod();
    EXPECT_FALSE(base->ADatabase->Connected());
    EXPECT_FALSE(w.ConnectChecked());
    EXPECT_FALSE(w.SignTable);

    connect(w);
    EXPECT_TRUE(UserIsAdmin);
    EXPECT_TRUE(DBWriteEnabled);
    EXPECT_TRUE(w.miServer->menuAction()->isEnabled());
    ASSERT_TRUE(w.SignTable);
    TSignRec r;
    w.SignTable->GetValue_("10000001", r);
    EXPECT_EQ(r.Name, "Ток фидера 1");
    EXPECT_EQ(r.NameCP, "ПС Северная");
    ASSERT_EQ(itemCount(w.miFOpenSrv), 1);
    // Server schemes are named ID plus their IDMNEMO, so row 5 gives ID5, while the caption comes
    // from LONG_NAME and not from MNM_NAME.
    EXPECT_EQ(firstItem(w.miFOpenSrv)->objectName(), "ID5");
    EXPECT_EQ(firstItem(w.miFOpenSrv)->Caption(), "ПС Северная");
    EXPECT_EQ(itemCount(w.miFSave), 1);
    EXPECT_EQ(itemCount(w.miFDelete), 1);
    EXPECT_TRUE(w.miFOpenSrv->menuAction()->isEnabled());
    EXPECT_FALSE(w.miFNew->isEnabled()); // no scheme open
    // The CIM dictionaries came from the server and were copied to the working folder.
    EXPECT_TRUE(CIMDictionariesLoaded);
    ASSERT_EQ(CIMNameCPs.Count(), 1);
    EXPECT_EQ(CIMNameCPs[0].Name, "ПС Северная");
    // The dictionaries are emptied before the file is read, so the one entry found afterwards can
    // only come from the copy on disk.
    ClearCIMDictionaries();
    ASSERT_TRUE(LoadCIMQualFile(dir.filePath("CIM_Qual.dat")));
    EXPECT_EQ(CIMNameCPs.Count(), 1);

    // Unchecking disconnects: menus emptied, signal table gone, sessions off.
    w.miConnectClick();
    w.SyncMethod();
    EXPECT_FALSE(base->ADatabase->Connected());
    EXPECT_FALSE(w.miServer->menuAction()->isEnabled());
    EXPECT_EQ(itemCount(w.miFOpenSrv), 0);
    EXPECT_FALSE(w.SignTable);
    EXPECT_FALSE(DBWriteEnabled);
}

TEST_P(EditmnmServerTest, DatabaseWithoutCIMTablesIsUpgradedOnConnect)
{
    // A database made before the CIM classifiers: the connection offers the
    // update, runs the program's own script and then loads the dictionaries.
    for (const char *t :
         {"CIM_BASEVOLTAGE", "CIM_EQUIPMENT", "CIM_TYPE_EQUIPMENT", "CIM_TYPE_FG", "CIM_OBJECT"})
        exec(base->ADatabase, QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
    // The history must lose the update too. With its row left in place the script would count as
    // already run although the tables are gone.
    exec(base->ADatabase, "DELETE FROM SCRIPT_HISTORY WHERE SCRIPT_VERSION LIKE :V",
         {{"V", UpdateName(CIMTablesUpdate) + "%"}});
    TEditMnemo &w = window();
    base->ADatabase->LogOff();
    // The log-on answer has to stand in the queue before the upgrade dialog's, because the answers
    // are used in the order they were queued.
    queueLogin("Иванов", "pw1");
    QStringList offered;
    // The list is captured by reference and filled while the dialog is open; it has to outlive the
    // SyncMethod call below.
    answers.QueueDialog([&offered](QDialog *d) {
        auto *form = static_cast<TfmBaseUpgrade *>(d);
        for (int i = 0; i < form->ScriptList->topLevelItemCount(); ++i)
            offered << form->ScriptList->topLevelItem(i)->text(0);
        form->bbUpgradeClick();
        // The dialog's own result decides, so a script that failed ends as a cancel and the checks
        // below do not pass by accident.
        return TModalResult(d->result() == mrOk ? mrOk : mrCancel);
    });
    w.miConnectClick();
    w.SyncMethod();
    ASSERT_TRUE(base->ADatabase->Connected());
    // Comparing the whole list shows that this update is offered and no other one.
    EXPECT_EQ(offered, QStringList{UpdateFileName(CIMTablesUpdate)});
    EXPECT_FALSE(StructureOutdated);
    EXPECT_TRUE(CIMDictionariesLoaded);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("CIM_Qual.dat")));
}

TEST_P(EditmnmServerTest, UserSeesOnlyGrantedSchemes)
{
    exec(base->ADatabase, "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME, NUM) VALUES (5, 'А', 'Первая', 1)");
    exec(base->ADatabase, "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME, NUM) VALUES (6, 'Б', 'Вторая', 2)");
    // The grant joins group 30, the ordinary user's, to scheme 6. Scheme 5 has no grant and so
    // must stay out of the menu.
    exec(base->ADatabase, "INSERT INTO USER_G_ME (USER_GROUP, USER_MNM) VALUES (30, 6)");
    TEditMnemo &w = window();
    connect(w, "Петров", "pw2");
    EXPECT_FALSE(UserIsAdmin);
    ASSERT_EQ(itemCount(w.miFOpenSrv), 1);
    EXPECT_EQ(firstItem(w.miFOpenSrv)->objectName(), "ID6");
    EXPECT_FALSE(w.miUnlockMnemos->isVisible());
}

TEST_P(EditmnmServerTest, FailedMenuBuildLeavesTheWindowDisconnected)
{
    // The ordinary user's menu is built from the grants, so without their table the log-on
    // succeeds and the menu query fails. The window must then undo the whole connection and not
    // stay half connected.
    exec(base->ADatabase, "DROP TABLE USER_G_ME");
    TEditMnemo &w = window();
    queueLogin("Петров", "pw2");
    base->ADatabase->LogOff();
    w.miConnectClick();
    w.SyncMethod();
    EXPECT_FALSE(base->ADatabase->Connected());
    EXPECT_FALSE(w.ConnectChecked());
    EXPECT_FALSE(w.SignTable);
    // The report may not be the last dialog, so all of them are searched. It has to begin with the
    // database's display name and carry the failing statement on a line of its own.
    bool reported = false;
    for (const auto &q : answers.Asked())
        reported |= q.Text.startsWith(base->ADatabase->DisplayDatabase() + ".") &&
                    q.Text.contains("\r\nSELECT MNM_NAME, IDMNEMO");
    EXPECT_TRUE(reported);
}

// Takes one scheme through its life on the server. Adding it renames the window's scheme to the
// server's ID, reopening takes the lock, giving back replaces the rows, closing frees the lock and
// deleting clears both the row and the menus.
TEST_P(EditmnmServerTest, AddReopenWithLockGiveBackAndDelete)
{
    TEditMnemo &w = window();
    connect(w);
    newSchemeWithElements(w, "PS1", "Подстанция");
    w.SyncMethod();
    ASSERT_TRUE(w.miFNew->isEnabled());

    w.miFNewClick();
    ASSERT_EQ(mapCount(), 1);
    // MAP holds exactly one row here, so a query without a condition yields the new scheme's
    // number.
    const int id = count(base->ADatabase, "SELECT IDMNEMO FROM MAP");
    const QString name = QStringLiteral("ID%1").arg(id);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MNEMO"), 4); // three addresses and the picture
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM BMP"), 1);
    EXPECT_EQ(w.CurMenuItem()->objectName(), name);
    // The entry of the scheme never saved here became the server scheme's.
    for (QMenu *m : {w.miFOpenLoc, w.mFileDelete}) {
        EXPECT_EQ(FindMnemoMenuItem(m, "PS1"), nullptr);
        EXPECT_NE(FindMnemoMenuItem(m, name), nullptr);
    }
    ASSERT_EQ(itemCount(w.miFOpenSrv), 1);
    EXPECT_EQ(firstItem(w.miFOpenSrv)->objectName(), name);
    EXPECT_EQ(firstItem(w.miFOpenSrv)->Caption(), "Подстанция");
    // The default x would come back if the key were absent, so the empty string means that the key
    // is there with no value. After the give-back below it holds the scheme's number.
    EXPECT_EQ(TIniFile(dir.filePath("Update.ini")).ReadString("MNM", "ID", "x"), "");
    EXPECT_EQ(text(base->ADatabase, "SELECT LONG_NAME FROM MAP"), "Подстанция");
    EXPECT_EQ(text(base->ADatabase, "SELECT MNM_NAME FROM MAP"), "Подстанция");

    // Close without saving locally; reopen from the server: the lock is taken.
    answers.Queue(mrNo); // save in the local folder?
    answers.Queue(mrOk); // missing in the local folder, go on
    ASSERT_TRUE(w.CloseWindowMnemo(true));
    w.miFOpenSrvClick(firstItem(w.miFOpenSrv));
    ASSERT_TRUE(w.VPanelExist());
    // Three addressed elements and the picture.
    EXPECT_EQ(elementCount(w), 4);
    EXPECT_EQ(w.VScrollBox()->Name(), name);
    // The lock is checked on both sides: the number the window remembers and the user name in the
    // row.
    EXPECT_EQ(w.LockMnemoId(), id);
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT LOCK_USER FROM MAP WHERE IDMNEMO=%1").arg(id)),
              "Иванов");

    // Change it and give it back: the rows follow the scheme.
    auto *e = new TMyCompLiveNew(w.VScrollBox());
    e->SetBounds(300, 20, 20, 20);
    e->SetParent(w.VScrollBox());
    e->SetTMA("10000009");
    answers.Queue(mrOk); // replace the server table?
    w.miGiveBackClick();
    // Four rows from the first save and one for the address 10000009 added above.
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MNEMO"), 5);
    EXPECT_EQ(TIniFile(dir.filePath("Update.ini")).ReadString("MNM", "ID", "x"), QString::number(id));

    // Closing releases the lock.
    answers.Queue(mrNo);
    answers.Queue(mrOk);
    ASSERT_TRUE(w.CloseWindowMnemo(true));
    // Zero stands for no lock held.
    EXPECT_EQ(w.LockMnemoId(), 0);
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT LOCK_USER FROM MAP WHERE IDMNEMO=%1").arg(id)),
              "");

    // Delete: row and menu items go.
    answers.Queue(mrOk);
    w.miFDeleteClick(firstItem(w.miFDelete));
    EXPECT_EQ(mapCount(), 0);
    QApplication::processEvents();
    EXPECT_EQ(itemCount(w.miFOpenSrv), 0);
    EXPECT_EQ(itemCount(w.miFSave), 0);
}

// A scheme added to the server and not saved here leaves no catalogue entry
// behind: every entry of the local menu and of the catalogue has its file.
TEST_P(EditmnmServerTest, AddedSchemeNotSavedLocallyLeavesNoEntryWithoutAFile)
{
    // Adds a scheme that already has a local file, then closes it without a copy under its new
    // server name. Neither the menu nor the catalogue may be left naming a scheme without a file.
    TEditMnemo &w = window();
    connect(w);
    newSchemeWithElements(w, "PS2", "Подстанция 2");
    w.SyncMethod();
    // Saved here first: its entry is a working one when it goes to the server.
    ASSERT_TRUE(w.miFSaveNewClick());
    w.miFNewClick();
    ASSERT_EQ(mapCount(), 1);
    // Its entry now names the server's scheme, which has no file here: the
    // close asks before the entry goes, and a cancel keeps the scheme open.
    EXPECT_FALSE(w.CurMenuItem()->isEnabled());
    // The first answer declines a local copy, and the second cancels at the warning about the
    // absent file. The close then returns false and the scheme is still open for a second attempt.
    answers.Queue(mrNo).Queue(mrCancel);
    EXPECT_FALSE(w.CloseWindowMnemo(true));
    EXPECT_TRUE(w.VPanelExist());
    const std::size_t asked = answers.Asked().size();
    answers.Queue(mrNo).Queue(mrOk); // save in the local folder? go on without the file?
    ASSERT_TRUE(w.CloseWindowMnemo(true));
    // Exactly two questions, so the answers were spent on the expected dialogs.
    ASSERT_EQ(answers.Asked().size(), asked + 2);
    EXPECT_TRUE(
        answers.LastAsked().Text.endsWith(QStringLiteral(" в локальном каталоге отсутствует. Продолжить?")))
        << answers.LastAsked().Text.toStdString();
    for (QAction *a : w.miFOpenLoc->actions()) {
        if (auto *item = qobject_cast<TMnmMenuItem *>(a)) {
            EXPECT_TRUE(QFileInfo::exists(QDir(LocalDir).filePath(item->objectName() + ".mnm")))
                << item->objectName().toStdString();
        }
    }
    // The catalogue is read from disk, since a cleaned menu alone would not show a section left
    // behind in the file. Each section name is a scheme's file name without its extension.
    TMapFile map(QDir(LocalDir).filePath("Map.mmn"));
    QStringList sections;
    map.ReadSections(sections);
    for (const QString &section : sections)
        EXPECT_TRUE(QFileInfo::exists(QDir(LocalDir).filePath(section + ".mnm"))) << section.toStdString();
}

// A local scheme saved to the server, as a new scheme or over another one:
// the window then shows the server's scheme, while the scheme's own entry
// keeps working in the local menus whatever the close does with the
// server's: it opens again, and "Удалить" takes its file and its section.
TEST_P(EditmnmServerTest, ALocalSchemeSavedToTheServerKeepsItsEntryInTheLocalMenus)
{
    // This row is the scheme that the third case overwrites.
    exec(base->ADatabase,
         "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME, NUM) VALUES (50, 'Др', 'Другая', 2)");
    TEditMnemo &w = window();
    connect(w);
    // Gives null when the menu has no such entry, as qobject_cast passes a null pointer through;
    // the checks below use it both ways.
    const auto item = [](QMenu *m, const QString &name) {
        return qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(m, name));
    };
    // Opens the catalogue anew on each call, so it reports what is on disk at that moment.
    const auto listed = [](const QString &name) {
        QStringList sections;
        TMapFile(QDir(LocalDir).filePath("Map.mmn")).ReadSections(sections);
        return sections.contains(name);
    };
    const auto fileOf = [](const QString &name) { return QDir(LocalDir).filePath(name + ".mnm"); };
    const struct {
        const char *what;
        bool over;             // "Вернуть в..." the scheme ID50, else "Добавить"
        TModalResult keepCopy; // the close's question whether to save here
    } cases[] = {
        {"added, closed without a copy here", false, mrNo},
        {"added, its copy saved here at the close", false, mrYes},
        {"saved over another, closed without a copy here", true, mrNo},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round has its own file name, PS_YUG1 to PS_YUG3, so a leftover of one round cannot
        // satisfy the checks of the next.
        const QString local = QStringLiteral("PS_YUG%1").arg(++n);
        newSchemeWithElements(w, local, "ПС Южная");
        chooseMenuItem(w.miFSaveNew);
        ASSERT_TRUE(QFileInfo::exists(fileOf(local)));
        ASSERT_TRUE(listed(local));

        if (c.over) {
            ASSERT_TRUE(w.BuildSrvMenu());
            answers.Queue(mrOk); // replace the server table?
            chooseMenuItem(item(w.miFSave, "ID50"));
        } else {
            chooseMenuItem(w.miFNew);
        }
        // Nothing left in the queue means that the replacement question was really asked where it
        // was expected; an unused answer would otherwise be given to a later dialog.
        EXPECT_EQ(answers.Pending(), 0);
        ASSERT_TRUE(w.CurMenuItem());
        const QString server = w.CurMenuItem()->objectName();
        ASSERT_TRUE(server.startsWith("ID")) << server.toStdString();
        if (c.over) {
            EXPECT_EQ(server, "ID50");
        }
        EXPECT_EQ(w.VScrollBox()->Name(), server);
        // The local entry has to survive in both menus, as opening and deleting the scheme later
        // go through them.
        for (QMenu *m : {w.miFOpenLoc, w.mFileDelete}) {
            ASSERT_TRUE(item(m, local)) << "the scheme's own entry stays";
            EXPECT_TRUE(item(m, local)->isEnabled());
        }

        answers.Queue(c.keepCopy);
        // With mrYes the copy is saved and its file exists, so the question about the absent file
        // does not come. Queueing an answer for it would leave one pending.
        if (c.keepCopy == mrNo)
            answers.Queue(mrOk); // the server's scheme has no file here: go on
        chooseMenuItem(w.miClose);
        EXPECT_EQ(answers.Pending(), 0);
        ASSERT_FALSE(w.VPanelExist());
        EXPECT_TRUE(listed(local));
        EXPECT_TRUE(QFileInfo::exists(fileOf(local)));
        // The server scheme is listed here exactly when its copy was saved: in the second case the
        // section, the file and the menu entry all exist, and in the other two none of them does.
        EXPECT_EQ(listed(server), c.keepCopy == mrYes);
        EXPECT_EQ(QFileInfo::exists(fileOf(server)), c.keepCopy == mrYes);
        EXPECT_EQ(item(w.miFOpenLoc, server) != nullptr, c.keepCopy == mrYes);

        ASSERT_TRUE(item(w.miFOpenLoc, local));
        chooseMenuItem(item(w.miFOpenLoc, local));
        ASSERT_TRUE(w.VPanelExist());
        // Opening the entry must bring back the scheme's own name and not the server ID it was
        // saved under.
        EXPECT_EQ(w.VScrollBox()->Name(), local);
        EXPECT_EQ(w.CurMenuItem()->objectName(), local);
        answers.Queue(mrNo); // save in the local folder?
        chooseMenuItem(w.miClose);
        ASSERT_FALSE(w.VPanelExist());

        // Deleting asks twice, so both answers are queued before the click.
        answers.Queue(mrOk).Queue(mrOk); // the entry and then its file go
        chooseMenuItem(item(w.mFileDelete, local));
        EXPECT_EQ(answers.Pending(), 0);
        QApplication::processEvents();
        EXPECT_FALSE(QFileInfo::exists(fileOf(local)));
        EXPECT_FALSE(listed(local));
        EXPECT_EQ(item(w.miFOpenLoc, local), nullptr);
        EXPECT_EQ(item(w.mFileDelete, local), nullptr);
        EXPECT_EQ(listed(server), c.keepCopy == mrYes) << "the server's copy is another entry";
    }
}

TEST_P(EditmnmServerTest, SchemeLockedByAnotherEditorIsRefused)
{
    exec(
        base->ADatabase,
        "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME, NUM, LOCK_USER, LOCK_COMP) VALUES (5, 'ПС', 'ПС', 1, "
        "'Сидоров', 'pc-2')");
    TEditMnemo &w = window();
    connect(w, "Петров", "pw2");
    // The grant is added after the log-on, when the menu has already been built without the
    // scheme; the rebuild below is what makes it selectable.
    exec(base->ADatabase, "INSERT INTO USER_G_ME (USER_GROUP, USER_MNM) VALUES (30, 5)");
    ASSERT_TRUE(w.BuildSrvMenu());
    const size_t asked = answers.Asked().size();
    w.miFOpenSrvClick(firstItem(w.miFOpenSrv));
    EXPECT_FALSE(w.VPanelExist());
    // The count must grow, since otherwise LastAsked() could be showing a dialog from before the
    // click.
    ASSERT_GT(answers.Asked().size(), asked);
    EXPECT_TRUE(answers.LastAsked().Text.contains("работает пользователь 'Сидоров'"));
    // The refusal must not write to the row: the lock still names its first holder.
    EXPECT_EQ(text(base->ADatabase, "SELECT LOCK_USER FROM MAP WHERE IDMNEMO=5"), "Сидоров");
}

TEST_P(EditmnmServerTest, AdministratorOpeningALockedSchemeLeavesTheLock)
{
    exec(
        base->ADatabase,
        "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME, NUM, LOCK_USER, LOCK_COMP) VALUES (5, 'ПС', 'ПС', 1, "
        "'Сидоров', 'pc-2')");
    TEditMnemo &w = window();
    connect(w); // Иванов has full rights
    ASSERT_TRUE(w.BuildSrvMenu());
    // An administrator is asked where an ordinary user is refused.
    answers.Queue(mrYes); // open anyway
    w.miFOpenSrvClick(firstItem(w.miFOpenSrv));
    ASSERT_TRUE(w.VPanelExist());
    EXPECT_TRUE(answers.LastAsked().Text.endsWith("Всё равно открыть?"));
    // The window opened the scheme without taking the lock, so it holds none. This is what keeps
    // the close below from clearing a lock that belongs to another editor.
    EXPECT_EQ(w.LockMnemoId(), 0);
    EXPECT_EQ(text(base->ADatabase, "SELECT LOCK_USER FROM MAP WHERE IDMNEMO=5"), "Сидоров");
    answers.Queue(mrNo);
    answers.Queue(mrOk);
    ASSERT_TRUE(w.CloseWindowMnemo(true));
    // User and computer are checked again after the close, the step that would normally empty
    // them.
    EXPECT_EQ(text(base->ADatabase, "SELECT LOCK_USER FROM MAP WHERE IDMNEMO=5"), "Сидоров");
    EXPECT_EQ(text(base->ADatabase, "SELECT LOCK_COMP FROM MAP WHERE IDMNEMO=5"), "pc-2");
}

// A window holds one lock at a time. After a save over scheme 50 the lock on the scheme it came
// from must be free, or nobody else could open that one.
TEST_P(EditmnmServerTest, SaveIntoAnotherSchemeMovesTheLockThere)
{
    TEditMnemo &w = window();
    connect(w);
    newSchemeWithElements(w, "PS1", "Подстанция");
    w.miFNewClick();
    const int id = count(base->ADatabase, "SELECT IDMNEMO FROM MAP");
    // The window shows the new server scheme and holds it.
    EXPECT_EQ(w.LockMnemoId(), id);
    exec(base->ADatabase,
         "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME, NUM) VALUES (50, 'Др', 'Другая', 2)");
    ASSERT_TRUE(w.BuildSrvMenu());
    // The target is found by its object name, because the order in the menu follows NUM and may
    // change.
    TMnmMenuItem *target = nullptr;
    for (TMnmMenuItem *i = FirstMnmMenuItem(w.miFSave); i; i = NextMnmMenuItem(w.miFSave, i))
        if (i->objectName() == "ID50")
            target = i;
    ASSERT_NE(target, nullptr);
    answers.Queue(mrOk); // replace the server table?
    w.miFSaveClick(target);
    EXPECT_EQ(w.LockMnemoId(), 50);
    EXPECT_EQ(text(base->ADatabase, "SELECT LOCK_USER FROM MAP WHERE IDMNEMO=50"), "Иванов");
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT LOCK_USER FROM MAP WHERE IDMNEMO=%1").arg(id)),
              "");
}

// Opens a scheme whose stream is no scheme at all. The window has closed its previous scheme by
// then, so it must end up empty, with its plain title, no current entry and no lock.
TEST_P(EditmnmServerTest, UnreadableSchemeIsReportedAndTheWindowShowsNone)
{
    TEditMnemo &w = window();
    connect(w);
    newSchemeWithElements(w, "PS1", "Подстанция");
    w.miFNewClick();
    const int id = count(base->ADatabase, "SELECT IDMNEMO FROM MAP");
    // Guards the later title check: the title has to differ while a scheme is open for its return
    // to mean anything.
    ASSERT_NE(w.windowTitle(), "Редактор мнемосхем");
    exec(base->ADatabase, "UPDATE MAP SET STREAM=:S", {{"S", QByteArray("no scheme in here")}});

    // Opening another scheme closes the current one first, so these two answers belong to that
    // close and the error report comes after them.
    answers.Queue(mrNo); // save in the local folder?
    answers.Queue(mrOk); // missing in the local folder, go on
    w.miFOpenSrvClick(firstItem(w.miFOpenSrv));
    EXPECT_FALSE(w.VPanelExist());
    EXPECT_EQ(w.windowTitle(), "Редактор мнемосхем");
    EXPECT_EQ(w.CurMenuItem(), nullptr);
    // The report has to name the scheme by caption and by ID and carry the cause separately in its
    // details.
    EXPECT_EQ(answers.LastAsked().Kind, dkDetails);
    EXPECT_TRUE(answers.LastAsked().Text.contains("\"Подстанция\""))
        << answers.LastAsked().Text.toStdString();
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("ID%1").arg(id)));
    EXPECT_FALSE(answers.LastAsked().Details.isEmpty());
    // Nothing is open, so nothing stays locked.
    EXPECT_EQ(w.LockMnemoId(), 0);
    EXPECT_EQ(text(base->ADatabase, "SELECT LOCK_USER FROM MAP"), "");
    // The refresher must also cope with the window in this state, with nothing open after a failed
    // load.
    w.SyncMethod();
}

TEST_P(EditmnmServerTest, PictureThatCannotBeReadKeepsItsElement)
{
    TEditMnemo &w = window();
    connect(w);
    newSchemeWithElements(w, "PS1", "Подстанция");
    w.miFNewClick();
    ASSERT_EQ(mapCount(), 1);
    // The scheme's stream stays whole and only the stored picture goes, so the load fails for one
    // element's data and not for the scheme.
    exec(base->ADatabase, "DELETE FROM BMP");
    answers.Queue(mrNo);
    answers.Queue(mrOk);
    ASSERT_TRUE(w.CloseWindowMnemo(true));

    w.miFOpenSrvClick(firstItem(w.miFOpenSrv));
    ASSERT_TRUE(w.VPanelExist());
    // The element itself survives the loss of its picture; dropping it would lose it for good at
    // the next save.
    EXPECT_EQ(elementCount(w), 4);
    TPicProbe *pic = nullptr;
    for (int i = 0; i < w.VScrollBox()->ComponentCount(); ++i)
        if (auto *p = dynamic_cast<TPicProbe *>(w.VScrollBox()->Components(i)))
            pic = p;
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(pic->Data.isEmpty());
    EXPECT_TRUE(answers.LastAsked().Text.contains("pump.jpg"));
}

TEST_P(EditmnmServerTest, OutdatedViewerBlocksServerSaves)
{
    exec(base->ADatabase, "DELETE FROM PROGRAMMEXE");
    TEditMnemo &w = window();
    connect(w);
    newSchemeWithElements(w, "PS1", "Подстанция");
    w.miFNewClick();
    // The save is refused before anything is written, so MAP stays empty.
    EXPECT_EQ(mapCount(), 0);
    EXPECT_TRUE(answers.LastAsked().Text.contains("На сервере устаревшая версия программы"));
}

TEST_P(EditmnmServerTest, GiveBackOfLocalSchemeReportsMissingTable)
{
    TEditMnemo &w = window();
    connect(w);
    newSchemeWithElements(w, "PS1", "Подстанция");
    // The scheme still has its local name PS1 and was never added to the server, so there is no
    // row to replace. The message has to name it, and no row may be created instead.
    w.miGiveBackClick();
    EXPECT_EQ(answers.LastAsked().Text, "Схема не сохранена. На сервере отсутствует таблица PS1");
    EXPECT_EQ(mapCount(), 0);
}

TEST_P(EditmnmServerTest, SortWritesTheTreeOrder)
{
    exec(base->ADatabase, "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME, NUM) VALUES (5, 'А', 'Бета', 1)");
    exec(base->ADatabase, "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME, NUM) VALUES (6, 'Б', 'Альфа', 2)");
    TEditMnemo &w = window();
    connect(w);
    // The order at first follows NUM, which puts scheme 5 before scheme 6 although its name sorts
    // later.
    ASSERT_EQ(firstItem(w.miFOpenSrv)->objectName(), "ID5");
    answers.QueueDialog([](QDialog *d) {
        auto *dlg = dynamic_cast<TfmSortMnemo *>(d);
        if (!dlg)
            return mrCancel;
        // Sorts the dialog's tree in place; the accepted dialog then has its order written to the
        // database.
        SortNodeChildren(dlg->FRootNode, true);
        return mrOk;
    });
    w.miFSortClick();
    EXPECT_EQ(firstItem(w.miFOpenSrv)->objectName(), "ID6");
    // The two numbers are compared with each other and not with fixed values, since only their
    // order matters to the menu.
    EXPECT_LT(count(base->ADatabase, "SELECT NUM FROM MAP WHERE IDMNEMO=6"),
              count(base->ADatabase, "SELECT NUM FROM MAP WHERE IDMNEMO=5"));
}

TEST_P(EditmnmServerTest, WebRefreshSavesEverySchemeAgainWithoutQuestions)
{
    // The setting is read during the connection, so it has to be in the table before connect().
    exec(base->ADatabase, "INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('SEND_WEB', '1')");
    TEditMnemo &w = window();
    connect(w);
    ASSERT_TRUE(SendWebPictures);
    // Two schemes with streams: a pass leaves a scheme it cannot read alone.
    for (const char *file : {"PS1", "PS2"}) {
        newSchemeWithElements(w, file, file);
        w.miFNewClick();
        answers.Queue(mrNo); // save in the local folder?
        answers.Queue(mrOk); // missing in the local folder, go on
        ASSERT_TRUE(w.CloseWindowMnemo(true));
    }
    // Emptying the table makes the count of 2 below the work of this pass and not of the two saves
    // above.
    exec(base->ADatabase, "DELETE FROM MAPWEB");
    w.SyncMethod();
    ASSERT_TRUE(w.miSaveForWeb->isEnabled());
    answers.Queue(mrYes); // every scheme will be changed
    // Taken before the command runs; two more dialogs are allowed however many schemes are saved.
    const size_t asked = answers.Asked().size();
    w.miSaveForWeb->trigger();
    // The confirmation and the report of the pass, nothing per scheme.
    EXPECT_EQ(answers.Asked().size(), asked + 2);
    EXPECT_TRUE(answers.Asked().back().Text.contains("Сохранено мнемосхем: 2"));
    EXPECT_TRUE(w.CopyOne());
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAPWEB"), 2);
    // Saving again must not empty a stream, which would lose the scheme while its web picture
    // looked right.
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAP WHERE STREAM IS NULL"), 0);
    // Each scheme was worked on beside the window: every lock went back.
    EXPECT_EQ(w.LockMnemoId(), 0);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAP WHERE LOCK_USER IS NOT NULL"), 0);
}

// The click only drops the session and marks the reconnection as pending. SyncMethod then logs on
// with the remembered user, and the pending flag is what separates this from an ordinary
// disconnect.
TEST_P(EditmnmServerTest, ReconnectLogsOnAgainWithoutTheForm)
{
    TEditMnemo &w = window();
    connect(w);
    const size_t asked = answers.Asked().size();
    w.miReconnectClick();
    EXPECT_FALSE(base->ADatabase->Connected());
    EXPECT_TRUE(ReconnectPending);
    w.SyncMethod();
    EXPECT_TRUE(base->ADatabase->Connected());
    EXPECT_TRUE(w.ConnectChecked());
    EXPECT_FALSE(ReconnectPending);
    EXPECT_EQ(answers.Asked().size(), asked); // no log-on form, no question
    EXPECT_EQ(LoginUserName, "Иванов");
}

// Connects three times with different local library files. The server's library is taken and
// written here when there is no file; a file that exists is left byte for byte, and so is a name
// that cannot be resolved.
TEST_P(EditmnmServerTest, ConnectionWithoutALocalLibraryTakesTheServers)
{
    exec(base->ADatabase, "INSERT INTO CUSTOM_LIBS (LIB_ID, LIB_NAME) VALUES (3, 'Насосная')");
    exec(base->ADatabase,
         "INSERT INTO CUSTOM_COMP (CUSTOM_TAG, LIB_ID, COMP_NAME, PAINT_SCRIPT, KIND_FLAGS) VALUES "
         "(7, 3, 'Насос', 'HEIGHT=20|WIDTH=20\r\nELLIPSE(0;0;20;20)', 0)");
    struct Case {
        const char *name;
        QByteArray local; // the local file before the connection, none when empty
        bool loop;        // the local file's name a link that leads round in a circle
    } cases[] = {
        {"no local file", {}, false},
        {"a local file of its own", "[Custom Libraries]\r\n\r\n[Custom Components]\r\n", false},
        {"a local file that cannot be looked at", {}, true},
    };
    const QString file = QDir::current().filePath(CustomCompFileName());
    const QString loop = QDir::current().filePath(QStringLiteral("loop"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a link removes the link itself and not its target, so this also clears the
        // circle made by the third case.
        QFile::remove(file);
        QFile::remove(loop);
        // The lists are global. Without clearing them, the component loaded in the first case
        // would still be counted in the second.
        CustomComps->Clear();
        CustomScripts->Clear();
        CustomLibs->Clear();
        if (!c.local.isEmpty()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.local);
        }
        if (c.loop) {
            // QFile::link takes the target first and the new name second. The file's name points
            // to loop and loop points back, so following either never reaches a file.
            ASSERT_TRUE(QFile::link(loop, file));
            ASSERT_TRUE(QFile::link(file, loop));
        }
        TEditMnemo &w = window();
        connect(w);
        if (c.loop) {
            // The link must still be there and unchanged, which shows that the download did not
            // replace it.
            EXPECT_EQ(QFileInfo(file).symLinkTarget(), loop);
            EXPECT_EQ(CustomCompCount(), 0);
        } else if (!c.local.isEmpty()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.local);
            EXPECT_EQ(CustomCompCount(), 0);
        } else {
            EXPECT_EQ(CustomCompCount(), 1);
            TStringList libs, scripts;
            TCustCompList comps;
            // Reading the file into fresh lists tests what was written and not what the program
            // holds in memory.
            ReadCustomCompsFromFile(file, &libs, &comps, &scripts);
            ASSERT_EQ(comps.Count(), 1);
            EXPECT_EQ(comps[0], QStringLiteral("Насос"));
            EXPECT_EQ(comps.CustomTag(0), 7);
            EXPECT_EQ(libs[0], QStringLiteral("Насосная"));
            EXPECT_EQ(scripts[0], QStringLiteral("HEIGHT=20|WIDTH=20\r\nELLIPSE(0;0;20;20)"));
            // The scheme files need no copy of the server's scripts now.
            EXPECT_TRUE(CustomKindPersisted(7, scripts[0]));
        }
        // Disconnects through the window before it is destroyed, so the next round starts without
        // a session.
        w.miConnectClick();
        w.SyncMethod();
        windows.clear();
    }
    QFile::remove(loop);
    // Later tests share these lists and must find them empty.
    CustomComps->Clear();
    CustomScripts->Clear();
    CustomLibs->Clear();
}

TEST_P(EditmnmServerTest, SilentReconnectChecksTheUserAgain)
{
    TEditMnemo &w = window();
    connect(w);
    // The user is disabled while logged on, so the silent log-on has a correct password and must
    // still fail on the user's state.
    exec(base->ADatabase, "UPDATE USER_PSW SET WENABLED='F' WHERE TABNUM=1");
    w.miReconnectClick();
    w.SyncMethod();
    EXPECT_FALSE(base->ADatabase->Connected());
    EXPECT_FALSE(w.ConnectChecked());
    EXPECT_FALSE(ReconnectPending);
    // The next connection shows the form again.
    TOracleSession admin;
    // The shared session is closed by now, so enabling the user again needs a session of its own,
    // logged on directly to the test database.
    admin.LogonDatabase = mainDb->logon();
    admin.LogOn();
    exec(&admin, "UPDATE USER_PSW SET WENABLED='T' WHERE TABNUM=1");
    connect(w);
}

// The one test here that leaves SyncMethod to the program: it sets the check and lets the event
// loop run until the session is up.
TEST_P(EditmnmServerTest, RefresherConnectsOnItsOwnWhenTheCheckIsSet)
{
    base->ADatabase->LogOff();
    TEditMnemo &w = window();
    queueLogin("Иванов", "pw1");
    w.miConnectClick();
    QElapsedTimer t;
    t.start();
    // The refresher runs when the event loop has nothing left to do.
    while (!base->ADatabase->Connected() && t.elapsed() < 5000) {
        // A real loop of 20 ms is run each time, because it goes idle in between and that is when
        // the refresher gets its turn. The outer limit of 5 seconds ends the wait if the
        // connection never comes.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_TRUE(base->ADatabase->Connected());
    EXPECT_TRUE(w.miServer->menuAction()->isEnabled());
}

// Starts the program's connection with a scheme named on the command line, in the form
// user/password@ID or just @ID. The table says for each argument whether the new-scheme form
// appears and whether a scheme opens: ID5 exists and opens, while ID77 has no row and leads to the
// form, as does ID-1.
TEST_P(EditmnmServerTest, CommandLineScheme)
{
    exec(base->ADatabase, "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME, NUM) VALUES (5, 'ПС', 'ПС', 1)");
    base->ADatabase->LogOff();
    struct Case {
        const char *argument;
        bool asksNewScheme;
        bool opens;
    } cases[] = {
        {"Иванов/pw1@ID-1", true, false}, {"Иванов/pw1@ID77", true, false}, {"Иванов/pw1@ID5", false, true},
        {"@ID5", false, false},           {"@ID-1", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        QByteArray arg0("mnemoedit"), arg1(c.argument);
        // The byte arrays own the characters and stay alive for the whole round; the list ends
        // with a null as a real argv does.
        char *argv[] = {arg0.data(), arg1.data(), nullptr};
        CaptureLogonArgument(2, argv);
        // The old window goes before the settings files are removed, since the files are what it
        // leaves behind.
        windows.clear();
        // Each case is a first start: the window before left its connect
        // check in the settings file.
        for (const QString &f : QDir::current().entryList({QStringLiteral("*.fie")}))
            QFile::remove(f);
        if (base->ADatabase->Connected())
            base->ADatabase->LogOff();
        TEditMnemo &w = window();
        // An answerer for this round alone, so its Asked() list starts empty. Any dialog without a
        // queued answer is cancelled, which lets the new-scheme form appear and close again.
        TScriptedAnswerer local;
        local.SetDefaultAnswer(TDialogAnswer{mrCancel, {}, {}, {}});
        // An argument that starts with @ has no user or password, so the log-on form appears and
        // needs an answer; with the other arguments it must not be needed.
        if (QByteArray(c.argument).startsWith('@'))
            queueLogin(local, "Иванов", "pw1");
        w.miConnectClick();
        w.SyncMethod();
        bool askedNew = false;
        // The whole list is searched, as the log-on form or a message may come before or after the
        // form looked for.
        for (const auto &q : local.Asked())
            askedNew |= q.Kind == dkForm && q.Text == "TFNewFile";
        EXPECT_EQ(askedNew, c.asksNewScheme);
        EXPECT_EQ(w.VPanelExist(), c.opens);
        // The captured argument is global, and left in place it would steer the connections of
        // later tests.
        ClearLogonArgument();
        if (w.VPanelExist()) {
            local.Queue(mrNo);
            local.Queue(mrOk);
            w.CloseWindowMnemo(true);
        }
    }
}

TEST_P(EditmnmServerTest, ChangeOfServerSwapsTheSessions)
{
    TEditMnemo &w = window();
    connect(w);
    const QString mainDbName = base->ADatabase->LogonDatabase;
    // The second session gets made-up names and is not connected; the test is about the swap of
    // the settings, not about a log-on.
    base->BDatabase->LogonDatabase = QStringLiteral("second-db");
    base->BDatabase->LogonUsername = QStringLiteral("SECOND_USER");
    answers.QueueDialog([](QDialog *d) {
        auto *f = dynamic_cast<TFChangeSRV *>(d);
        if (!f)
            return mrCancel;
        EXPECT_TRUE(f->Item1->text().contains("second-db"));
        f->Item1->setChecked(true);
        return mrOk;
    });
    w.miNewServerClick();
    // The swap leaves the window disconnected, so the next log-on goes to the newly chosen server.
    EXPECT_FALSE(base->ADatabase->Connected());
    EXPECT_EQ(base->ADatabase->LogonDatabase, "second-db");
    EXPECT_EQ(base->ADatabase->LogonUsername, "SECOND_USER");
    EXPECT_EQ(base->BDatabase->LogonDatabase, mainDbName);
    // The tooltip shows the new server in capitals, although the name was set in small letters.
    EXPECT_TRUE(w.tbConnect->toolTip().contains("SECOND-DB.SECOND_USER"));
}

TEST_P(EditmnmServerTest, TopologyGoesToTheServerWithTheSchemeAndComesBack)
{
    exec(base->ADatabase, "INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('TOPO_SERVER', '1')");
    TEditMnemo &w = window();
    connect(w);
    EXPECT_TRUE(UseTPLServer());
    answers.Queue(newFileAnswer("PS2", "Подстанция 2"));
    w.FileNew(w.mFileNew);
    ASSERT_TRUE(w.VPanelExist());
    for (int i = 0; i < 2; ++i) {
        auto *l = new TLine(w.VScrollBox());
        l->SetParent(w.VScrollBox());
        // The lines run from 20 to 130 and from 120 to 230, so they overlap by 10 pixels at the
        // same height.
        l->SetBounds(20 + 100 * i, 40, 110, 9);
    }
    w.SyncMethod();
    // No topology has been built yet, so the save asks for it, and the answer has it built before
    // the row is written.
    answers.Queue(mrYes); // build the missing topology?
    w.miFNewClick();
    EXPECT_EQ(answers.LastAsked().Text, MissingTopologyQuestion);
    ASSERT_EQ(mapCount(), 1);
    ASSERT_TRUE(w.VScrollBox()->IsTopology(true));
    QByteArray block;
    ASSERT_TRUE(w.VScrollBox()->SaveTopology(block));
    const int id = count(base->ADatabase, "SELECT IDMNEMO FROM MAP");
    {
        TOracleQuery q;
        q.Session = base->ADatabase;
        q.SetSQLText(QStringLiteral("SELECT TOPOLOGY FROM MAP WHERE IDMNEMO=:ID"));
        q.SetVariable(QStringLiteral("ID"), id);
        q.Execute();
        ASSERT_FALSE(q.Eof());
        // The column must hold the very bytes that the canvas gives for its topology, which is
        // what lets the reopened scheme be compared byte for byte below.
        EXPECT_EQ(q.FieldAsBLOB(QStringLiteral("TOPOLOGY")), block);
    }

    answers.Queue(mrNo);
    answers.Queue(mrOk);
    ASSERT_TRUE(w.CloseWindowMnemo(true));
    w.miFOpenSrvClick(firstItem(w.miFOpenSrv));
    ASSERT_TRUE(w.VPanelExist());
    EXPECT_TRUE(w.VScrollBox()->IsTopology(true));
    QByteArray again;
    ASSERT_TRUE(w.VScrollBox()->SaveTopology(again));
    EXPECT_EQ(again, block);

    // The session is dropped behind the window's back; the refresher has to notice it and stop
    // using the server for the topology.
    base->ADatabase->LogOff();
    w.SyncMethod();
    EXPECT_FALSE(UseTPLServer());
    answers.Queue(mrNo);
    answers.Queue(mrOk);
    w.CloseWindowMnemo(true);
}

// The server save keeps the topology by the local save's test: a line moved
// one step by "Сдвиг вправо" asks the missing-topology question before the
// row's topology is emptied; a save with nothing moved asks nothing.
TEST_P(EditmnmServerTest, AServerSaveThatWouldDropTheTopologyAsksFirst)
{
    TEditMnemo &w = window();
    connect(w);
    w.resize(900, 700);
    w.show();
    // Reads the column directly, past the program. A missing row gives the text "no row", so an
    // empty result can only mean a row with an empty topology.
    const auto storedTopology = [&](int id) {
        TOracleQuery q;
        q.Session = base->ADatabase;
        q.SetSQLText(QStringLiteral("SELECT TOPOLOGY FROM MAP WHERE IDMNEMO=:ID"));
        q.SetVariable(QStringLiteral("ID"), id);
        q.Execute();
        return q.Eof() ? QByteArray("no row") : q.FieldAsBLOB(QStringLiteral("TOPOLOGY"));
    };
    // Gives an empty array when the canvas has no valid topology or cannot save it, so one
    // comparison covers both failures.
    const auto blockOf = [](TMSB *box) {
        QByteArray block;
        return box->IsTopology(true) && box->SaveTopology(block) ? block : QByteArray();
    };
    // Each entry says whether the warning is on, whether the line is moved and what is answered;
    // mrNone marks the entries where no topology question may come.
    for (const TMovedSave &c : MovedSaves) {
        SCOPED_TRACE(c.what);
        answers.Queue(newFileAnswer("PS3", "Подстанция 3"));
        w.FileNew(w.mFileNew);
        ASSERT_TRUE(w.VPanelExist());
        TMSB *box = w.VScrollBox();
        ASSERT_EQ(box->Status(), msStation);
        w.miWarnNotTopo->setChecked(c.warn);
        for (int i = 1; i <= 2; ++i) {
            auto *l = new TLine(box);
            l->SetParent(box);
            // The two lines lie at heights 40 and 120, well apart. Their URIs 1 and 2 let a line
            // be found again after the scheme is reloaded.
            l->SetBounds(40, 40 + 80 * (i - 1), 200, 9);
            l->SetPictBounds(3, 3, 194, 3);
            l->SetURI(i);
        }
        // Built before the first save, so that this save has a fitting topology to store and
        // nothing to ask.
        box->BuildTopo();
        w.SyncMethod();
        const std::size_t before = answers.Asked().size();
        w.miFNewClick();
        ASSERT_EQ(answers.Asked().size(), before) << "a topology that fits asks nothing";
        // The object name is ID and the number, so dropping two characters from ID12 gives 12.
        const int id = w.CurMenuItem()->objectName().mid(2).toInt();
        const QByteArray saved = storedTopology(id);
        ASSERT_FALSE(saved.isEmpty());
        ASSERT_EQ(saved, blockOf(box));
        // Opened again from the server, with its topology from the row.
        answers.Queue(mrNo); // save in the local folder?
        answers.Queue(mrOk); // missing in the local folder, go on
        ASSERT_TRUE(w.CloseWindowMnemo(true));
        w.miFOpenSrvClick(
            qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w.miFOpenSrv, QStringLiteral("ID%1").arg(id))));
        ASSERT_TRUE(w.VPanelExist());
        // The close destroyed the earlier canvas, so the pointer has to be fetched again.
        box = w.VScrollBox();
        ASSERT_EQ(blockOf(box), saved);

        auto *line = dynamic_cast<TLine *>(box->GetResource(1));
        ASSERT_NE(line, nullptr);
        if (c.moved) {
            ASSERT_TRUE(nudgeRightByTheKey(w, line));
        }
        // The replacement question comes first and the topology question second, so they are
        // queued in that order.
        answers.Queue(mrOk); // replace the server table?
        // The row's topology as the question found it.
        std::optional<QByteArray> whenAsked;
        if (c.answer != mrNone)
            answers.QueueDialog([&](QDialog *) {
                // Reads the row while the question is on screen, which proves that nothing has
                // been overwritten before the user decides. The optional stays unset if the dialog
                // never came, and that differs from an empty column.
                whenAsked = storedTopology(id);
                return c.answer;
            });
        const std::size_t asked = answers.Asked().size();
        w.miGiveBackClick();
        EXPECT_EQ(answers.Pending(), 0);
        // Without a topology question the replacement question is the only new dialog.
        if (c.answer == mrNone) {
            EXPECT_EQ(answers.Asked().size(), asked + 1);
        } else {
            ASSERT_EQ(answers.Asked().size(), asked + 2);
            EXPECT_EQ(answers.LastAsked().Text, MissingTopologyQuestion);
            EXPECT_EQ(whenAsked, std::optional<QByteArray>(saved)) << "asked before the row changes";
        }
        if (!c.moved) {
            // Nothing moved, so the stored topology still fits and must be the same bytes.
            EXPECT_EQ(storedTopology(id), saved);
        } else if (c.answer != mrYes) {
            EXPECT_TRUE(storedTopology(id).isEmpty()) << "the old drawing's topology is not the moved one's";
        }
        if (c.answer == mrYes) {
            const QByteArray built = blockOf(box);
            ASSERT_FALSE(built.isEmpty());
            // A rebuild that gave the old bytes would mean that the move had not reached the
            // topology.
            EXPECT_NE(built, saved);
            EXPECT_EQ(storedTopology(id), built) << "the topology of the moved line is stored";
        }
        answers.Queue(mrNo); // save in the local folder?
        answers.Queue(mrOk); // missing in the local folder, go on
        ASSERT_TRUE(w.CloseWindowMnemo(true));
    }
}

// Runs each test of the suite once for every engine in the list.
INSTANTIATE_TEST_SUITE_P(Engines, EditmnmServerTest, DBTEST_ENGINES);

// The watch over the second server.
class SecondServerWatchTest : public EditmnmServerTest
{
protected:
    // Repeats the setup with a reserve database. The tests of the parent class are not run again
    // here, since they are registered under their own suite.
    void SetUp() override
    {
        prepare(true);
        if (IsSkipped())
            return;
        // The SRV row is the one the program's structure brings.
        ASSERT_TRUE(ConnectSession(base->ADatabase, false));
    }

    // The check runs beside the test and reports through the event loop, so events have to be
    // processed for it to finish; after 10 seconds the wait gives up and fails.
    void waitCheck(TEditMnemo &w)
    {
        QElapsedTimer t;
        t.start();
        while (w.SecondServerCheckRunning() && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(w.SecondServerCheckRunning());
    }

    // Picks out the messages about the second server from all dialogs so far. Both spellings are
    // looked for because contains() minds the case and one message begins with the word.
    QStringList watchTexts() const
    {
        QStringList r;
        for (const auto &q : answers.Asked())
            if (q.Text.contains("второй сервер") || q.Text.contains("Второй сервер"))
                r << q.Text;
        return r;
    }
};

// Moves the second server through down, back and out of service. Each change is to be reported
// once and a repeated state not at all, while MirrorToReserve follows the state every time.
TEST_P(SecondServerWatchTest, ReportsEachTransitionOnce)
{
    const QString reserve = base->BDatabase->LogonDatabase;
    // Each engine needs its own kind of failure: SQLite does not create missing folders on the way
    // to a file, and the PostgreSQL address names a port where no server is expected.
    const QString broken = GetParam() == TDbEngine::SQLite
                               ? dir.filePath("missing/folder/db")
                               : QStringLiteral("postgresql://nobody@127.0.0.1:1/none");
    base->BDatabase->LogonDatabase = broken;
    TEditMnemo &w = window();
    ASSERT_TRUE(TwoServers);
    w.tmCheckSecSrv->stop(); // the test drives the checks itself
    connect(w);
    waitCheck(w);
    ASSERT_EQ(watchTexts().size(), 1);
    EXPECT_TRUE(watchTexts()[0].contains("Не подключен второй сервер!"));
    EXPECT_FALSE(MirrorToReserve);

    // Still down: nothing more is said.
    w.tmCheckSecSrvTimer();
    // The state is the same as at the last check, so the count must still be 1.
    waitCheck(w);
    EXPECT_EQ(watchTexts().size(), 1);

    // Back: said once, writes are mirrored again.
    base->BDatabase->LogonDatabase = reserve;
    w.tmCheckSecSrvTimer();
    waitCheck(w);
    ASSERT_EQ(watchTexts().size(), 2);
    EXPECT_EQ(watchTexts()[1], "Второй сервер снова в работе.");
    // The message alone is not enough: the mirror flag and the reserve session must be back as
    // well, or saves would silently miss the second server.
    EXPECT_TRUE(MirrorToReserve);
    EXPECT_TRUE(base->BDatabase->Connected());
    w.tmCheckSecSrvTimer();
    waitCheck(w);
    EXPECT_EQ(watchTexts().size(), 2);

    // Taken out of service: the warning asks for a later synchronisation.
    exec(base->ADatabase, "UPDATE SRV SET SECOND=-1");
    w.tmCheckSecSrvTimer();
    waitCheck(w);
    ASSERT_EQ(watchTexts().size(), 3);
    EXPECT_TRUE(watchTexts()[2].contains("Отключился второй сервер!"));
    EXPECT_FALSE(MirrorToReserve);
    // The timer was stopped at the start of the test, so finding it active shows that the window
    // has set it going again.
    EXPECT_TRUE(w.tmCheckSecSrv->isActive());

    // A check whose own query fails keeps watching.
    exec(base->ADatabase, "DROP TABLE SRV");
    w.tmCheckSecSrvTimer();
    waitCheck(w);
    EXPECT_TRUE(w.tmCheckSecSrv->isActive());
    EXPECT_EQ(watchTexts().size(), 3);
}

TEST_P(SecondServerWatchTest, WorkingAtStartSaysNothingAndMirrorsSaves)
{
    TEditMnemo &w = window();
    w.tmCheckSecSrv->stop();
    connect(w);
    waitCheck(w);
    // A server that works from the start is no change of state, so there is nothing to report.
    EXPECT_TRUE(watchTexts().isEmpty());
    EXPECT_TRUE(MirrorToReserve);
    newSchemeWithElements(w, "PS1", "Подстанция");
    w.miFNewClick();
    const int id = count(base->ADatabase, "SELECT IDMNEMO FROM MAP");
    // The scheme must reach the reserve under the same number, as the lookup by the main
    // database's IDMNEMO shows.
    EXPECT_EQ(count(base->BDatabase, QStringLiteral("SELECT COUNT(*) FROM MAP WHERE IDMNEMO=%1").arg(id)), 1);
    // Three addressed elements and the picture, the same rows as on the main server.
    EXPECT_EQ(count(base->BDatabase, "SELECT COUNT(*) FROM MNEMO"), 4);
}

// A derived suite needs its own instantiation; the parent's does not cover it.
INSTANTIATE_TEST_SUITE_P(Engines, SecondServerWatchTest, DBTEST_ENGINES);
