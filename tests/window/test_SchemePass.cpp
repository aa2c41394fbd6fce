// The pass over every server scheme, on SQLite and PostgreSQL: a scheme
// locked by another user or not readable whole is reported and left exactly
// as it was, the others are saved; Cancel stops before the next scheme; only
// an administrator who confirms may run it.

#include "foundation/db/FoundationDbFixture.h"

#include "ScreenShot.h"
#include "WindowTestSupport.h"
#include "editor/Compressor.h"
#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "editor/SrvCommands.h"
#include "elements/model/MyComp.h"
#include "foundation/db/LoginType.h"
#include "platform/core/AnsiText.h"
#include "platform/db/OracleQuery.h"
#include "window/Editmnm.h"
#include "editor/MnemoMenus.h"
#include "window/ParameterRows.h"
#include "window/SchemePass.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>

#include <stdexcept>

namespace
{

// Each test starts with a connected database, two users and an empty Schemes folder. It then calls
// connect() to get a logged-in window, addScheme() to store schemes through that window, and
// compares rows() or stream() from before and after a pass to see what the pass wrote.
class SchemePassTest : public FoundationDbTest
{
protected:
    static void SetUpTestSuite() { initializeUnits(); }

    void SetUp() override
    {
        start(false);
        if (IsSkipped())
            return;
        ASSERT_TRUE(ConnectSession(base->ADatabase, false));
        oldCurrent = QDir::currentPath();
        QDir().mkpath(dir.filePath("Schemes"));
        // canonicalFilePath() gives an empty string for a path that does not exist, so the folder
        // is made first.
        LocalDir = QFileInfo(dir.filePath("Schemes")).canonicalFilePath();
        QDir::setCurrent(dir.path());
        // These are globals that outlive a test, so each test sets them again instead of taking
        // over what the one before left.
        StructureChecked = false;
        StructureOutdated = false;
        SendWebPictures = false;
        // Both users get right 27, but only Иванов gets right 14 as well, which addUser adds for
        // an administrator. The groups differ (20 and 30) because rights are stored per group, not
        // per user.
        addUser(1, "Иванов", "pw1", 20, true);
        addUser(2, "Петров", "pw2", 30, false);
        exec(base->ADatabase, "INSERT INTO PROGRAMMEXE (PRNAME, PRDATE_TIME) VALUES ('PTUVAK_O.EXE', :T)",
             {{"T", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
    }

    void TearDown() override
    {
        // The window goes first, while the database it works with is still there and the current
        // directory is still the test's.
        w.reset();
        // oldCurrent is empty when SetUp stopped early; the current directory was not changed then
        // and there is nothing to go back to.
        if (!oldCurrent.isEmpty())
            QDir::setCurrent(oldCurrent);
        FoundationDbTest::TearDown();
    }

    void addUser(int tabnum, const QString &name, const QString &password, int group, bool admin)
    {
        // The name is bound once and fills both NAME and ALLNAME. The password is stored hashed,
        // so connect() must type the plain text given here.
        exec(base->ADatabase,
             "INSERT INTO USER_PSW (TABNUM, NAME, PWD, GROUPID, ALLNAME, WENABLED) VALUES "
             "(:T,:N,:P,:G,:N,'T')",
             {{"T", tabnum}, {"N", name}, {"P", PasswordHash(password, true)}, {"G", group}});
        exec(base->ADatabase, "INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (:G, 27)", {{"G", group}});
        if (admin)
            exec(base->ADatabase, "INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (:G, 14)",
                 {{"G", group}});
    }

    void connect(const QString &name = "Иванов", const QString &password = "pw1")
    {
        w = std::make_unique<TEditMnemo>();
        // SetUp left this session connected in order to insert rows. It is logged off here so that
        // the connection checked at the end comes from the login dialog.
        base->ADatabase->LogOff();
        // The answer is queued before the click because the dialog runs inside miConnectClick.
        // Name and password are captured by value, so the handler does not depend on the caller's
        // temporaries.
        answers.QueueDialog([=](QDialog *d) {
            auto *form = dynamic_cast<TEditLogin *>(d);
            if (!form)
                return mrCancel;
            form->Edit1->setEditText(name);
            form->Edit2->setText(password);
            form->OKBtnClick();
            // A form whose OK handler set no result reports 0; that is turned into Cancel so the
            // dialog ends and the connection check below fails instead of the test waiting.
            return TModalResult(form->ModalResult() ? form->ModalResult() : mrCancel);
        });
        w->miConnectClick();
        w->SyncMethod();
        ASSERT_TRUE(base->ADatabase->Connected());
    }

    // A new scheme with two measurements put on the server; its number.
    int addScheme(const QString &file, const QString &title)
    {
        // FileNew asks for file and title in a dialog, so the answer has to be waiting before the
        // call.
        answers.Queue(newFileAnswer(file, title));
        w->FileNew(w->mFileNew);
        EXPECT_TRUE(w->VPanelExist());
        if (!w->VPanelExist())
            return -1;
        for (int i = 0; i < 2; ++i) {
            auto *e = new TMyCompLiveNew(w->VScrollBox());
            e->SetBounds(20 + 40 * i, 20, 20, 20);
            e->SetParent(w->VScrollBox());
            // The two elements get the addresses 10000001 and 10000002; tests that need parameters
            // for them insert MAIN rows with these values.
            e->SetTMA(QStringLiteral("1000000%1").arg(i + 1));
        }
        w->miFNewClick();
        // The number is read after the scheme was put on the server and before the window closes,
        // while the window still holds it.
        const int id = w->LockMnemoId();
        answers.Queue(mrNo); // save in the local folder?
        answers.Queue(mrOk); // missing in the local folder, go on
        EXPECT_TRUE(w->CloseWindowMnemo(true));
        return id;
    }

    // Every column of the scheme's MAP and MNEMO rows.
    QString rows(int id)
    {
        // Each value is written as NAME=hex of its bytes, so BLOB columns and lock columns are
        // compared exactly. Two equal strings mean that neither table changed for this scheme, not
        // even in a lock field.
        QStringList out;
        for (const char *sql :
             {"SELECT * FROM MAP WHERE IDMNEMO=:ID", "SELECT * FROM MNEMO WHERE IDMNEMO=:ID"}) {
            TOracleQuery q;
            q.Session = base->ADatabase;
            q.SetSQLText(QLatin1String(sql));
            q.DeclareVariable("ID", otInteger);
            q.SetVariable("ID", id);
            q.Execute();
            for (; !q.Eof(); q.Next())
                for (int i = 0; i < q.FieldCount(); ++i)
                    out << q.FieldName(i) + "=" + q.Field(i).AsBytes().toHex();
        }
        return out.join('\n');
    }

    // Returns the stored bytes as they are, still packed; withUnknownClass() has to unpack them
    // before it can look for a class name.
    QByteArray stream(int id)
    {
        TOracleQuery q;
        q.Session = base->ADatabase;
        q.SetSQLText("SELECT STREAM FROM MAP WHERE IDMNEMO=:ID");
        q.SetVariable("ID", id);
        q.Execute();
        return q.FieldAsBLOB("STREAM");
    }

    void setBlob(int id, const char *column, const QByteArray &bytes)
    {
        TOracleQuery q;
        q.Session = base->ADatabase;
        // A column name cannot be a bound variable, so it is put into the SQL text, while the
        // bytes are bound as a BLOB. Callers pass literal column names.
        q.SetSQLText(QStringLiteral("UPDATE MAP SET %1=:B WHERE IDMNEMO=:ID").arg(QLatin1String(column)));
        q.DeclareVariable("B", otBLOB);
        q.SetVariable("B", bytes);
        q.SetVariable("ID", id);
        q.Execute();
        base->ADatabase->Commit();
    }

    // The stream of scheme id with an element class no installation knows.
    QByteArray withUnknownClass(int id)
    {
        TMemoryStream s(stream(id));
        // The class name can be found only in the unpacked bytes, so the stream is unpacked with
        // 1, edited, and packed again with 0.
        EXPECT_NE(CompressMemStream(&s, 1), crError);
        QByteArray raw = s.Bytes();
        // Both names are 14 characters long, so the replacement shifts nothing else in the stream
        // and the class name is the only thing wrong with it.
        const QByteArray from = "TMyCompLiveNew", to = "TMyCompLiveXYZ";
        EXPECT_TRUE(raw.contains(from));
        raw.replace(from, to);
        TMemoryStream packed(raw);
        EXPECT_NE(CompressMemStream(&packed, 0), crError);
        return packed.Bytes();
    }

    QString lastReport()
    {
        // Searches from the newest question back, since a test may hold several messages. An empty
        // string means that no pass reported a count, which makes a contains() check on it fail.
        for (auto it = answers.Asked().crbegin(); it != answers.Asked().crend(); ++it)
            if (it->Text.contains("Сохранено мнемосхем:"))
                return it->Text;
        return {};
    }

    QString oldCurrent;
    std::unique_ptr<TEditMnemo> w;
};

// Sets sub-TMA 5 on every element: a change every scheme shows.
void markScheme(TMyScrollBox *Box)
{
    // Elements that are not TMyControl are passed over. The change is made in the box only;
    // whether it reaches the server depends on the pass that runs this step.
    for (int i = 0; i < Box->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(Box->Components(i)))
            e->SetSubTMA(5);
}

} // namespace

TEST_P(SchemePassTest, OnlySchemesReadWholeAreSavedAndTheOthersAreReported)
{
    connect();
    // One way to make a scheme unfit for the pass: Spoil changes the server rows directly, and Why
    // is the text its report line must contain.
    struct Bad {
        const char *Name;
        const char *Why;
        std::function<void(int id)> Spoil;
    };
    const std::vector<Bad> bad = {
        {"locked by another user", "заблокирована",
         [this](int id) {
             exec(base->ADatabase, "UPDATE MAP SET LOCK_USER='Сидоров', LOCK_COMP='pc-2' WHERE IDMNEMO=:ID",
                  {{"ID", id}});
         }},
        {"garbage stream", "не прочитана", [this](int id) { setBlob(id, "STREAM", "not a scheme at all"); }},
        {"unknown class", "не прочитана", [this](int id) { setBlob(id, "STREAM", withUnknownClass(id)); }},
        {"broken topology block", "Ошибка чтения топологии",
         [this](int id) { setBlob(id, "TOPOLOGY", QByteArray(40, '\x7f')); }},
    };
    // The good scheme is created first and is therefore results[0]; bad scheme i is results[i +
    // 1], as the checks below assume.
    const int good = addScheme("GOOD", "Хорошая");
    std::vector<int> ids;
    for (std::size_t i = 0; i < bad.size(); ++i)
        ids.push_back(addScheme(QStringLiteral("BAD%1").arg(i), QStringLiteral("Схема %1").arg(i)));
    QStringList before;
    for (std::size_t i = 0; i < bad.size(); ++i) {
        bad[i].Spoil(ids[i]);
        // Taken after the spoiling, because the damaged rows themselves, including the foreign
        // lock, must come through the pass unchanged.
        before << rows(ids[i]);
    }
    const QByteArray goodBefore = stream(good);
    // Creating the schemes already asked questions, so only the growth from this count belongs to
    // the pass.
    const int asked = int(answers.Asked().size());

    answers.Queue(mrYes); // all schemes?
    const QList<TSchemePassResult> results = w->RunSchemePass("Проба", markScheme, spsChanged);

    ASSERT_EQ(results.size(), int(bad.size()) + 1);
    EXPECT_EQ(results[0].Outcome, spoSaved);
    EXPECT_NE(stream(good), goodBefore);
    const QString report = lastReport();
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i].Name);
        EXPECT_NE(results[int(i) + 1].Outcome, spoSaved);
        EXPECT_EQ(rows(ids[i]), before[int(i)]);
        // Cuts the reason for one scheme out of the report. From "…(ID5): не прочитана\r\n…" the
        // first section() keeps what follows "(ID5): ", the second stops at the line end, and "не
        // прочитана" is left. Without the second cut, the reason of a later scheme could satisfy
        // the check.
        const QString line = report.section(QStringLiteral("(ID%1): ").arg(ids[i]), 1).section("\r\n", 0, 0);
        EXPECT_TRUE(line.contains(QString::fromUtf8(bad[i].Why))) << report.toStdString();
    }
    auto box = CreateMessageDialog(report, mtInformation, mbOK);
    EXPECT_TRUE(ScreenShot(box.get(), "pass_report"));
    // The confirmation and the report: no question per scheme.
    EXPECT_EQ(int(answers.Asked().size()), asked + 2);
    // CopyOne() is expected to be true before and after a pass; a pass that left the window in its
    // own mode would show here.
    EXPECT_TRUE(w->CopyOne());
    // The good scheme's lock went back.
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT LOCK_USER FROM MAP WHERE IDMNEMO=%1").arg(good)),
              "");
}

TEST_P(SchemePassTest, CancelStopsBeforeTheNextScheme)
{
    connect();
    const int first = addScheme("ONE", "Первая");
    const int second = addScheme("TWO", "Вторая");
    const QString secondRows = rows(second);
    const QByteArray firstBefore = stream(first);
    answers.Queue(mrYes);
    // Cancel is pressed while the first scheme is being worked on. That scheme is still finished
    // and saved, and the second gets its own result, spoCancelled, instead of being dropped from
    // the list.
    const QList<TSchemePassResult> results = w->RunSchemePass(
        "Проба",
        [this](TMyScrollBox *Box) {
            markScheme(Box);
            if (auto *p = w->findChild<QProgressDialog *>())
                p->cancel();
        },
        spsChanged);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].Outcome, spoSaved);
    EXPECT_EQ(results[1].Outcome, spoCancelled);
    EXPECT_NE(stream(first), firstBefore);
    EXPECT_EQ(rows(second), secondRows);
}

TEST_P(SchemePassTest, TransformPassSavesOnlyTheSchemesItChanged)
{
    connect();
    const int first = addScheme("ONE", "Первая");
    const int second = addScheme("TWO", "Вторая");
    const QString secondRows = rows(second);
    answers.Queue(mrYes);
    // The step runs for both schemes but changes only the one titled "Первая". With spsChanged the
    // other must come back as spoUnchanged, with its rows identical down to the byte.
    const QList<TSchemePassResult> results = w->RunSchemePass(
        "Проба",
        [](TMyScrollBox *Box) {
            if (Box->windowTitle() == "Первая")
                markScheme(Box);
        },
        spsChanged);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].Outcome, spoSaved);
    EXPECT_EQ(results[1].Outcome, spoUnchanged);
    EXPECT_EQ(rows(second), secondRows);
    (void)first;
}

TEST_P(SchemePassTest, RefreshStoresEverySchemeAgain)
{
    connect();
    addScheme("ONE", "Первая");
    addScheme("TWO", "Вторая");
    // No step is given here, so unlike a pass with spsChanged the refresh must count both schemes
    // as saved although nothing in them was altered.
    answers.Queue(mrYes);
    w->miSrvRefreshClick();
    EXPECT_TRUE(lastReport().contains("Сохранено мнемосхем: 2")) << lastReport().toStdString();
}

TEST_P(SchemePassTest, OnlyAnAdministratorWhoConfirmsRunsIt)
{
    connect();
    const int id = addScheme("ONE", "Первая");
    const QString before = rows(id);
    int steps = 0;
    // Counts its calls, so the test can tell a pass that was refused from one that ran and saved
    // nothing.
    auto step = [&steps](TMyScrollBox *Box) {
        ++steps;
        markScheme(Box);
    };

    // Cancelling the confirmation gives an empty result list, not a list of cancelled schemes: no
    // scheme was reached.
    answers.Queue(mrCancel);
    EXPECT_TRUE(w->RunSchemePass("Проба", step, spsChanged).isEmpty());
    EXPECT_TRUE(w->CopyOne());

    // The login set this global for Иванов. Clearing it takes the right away without a second
    // login, and the one new message must then be an error, not the confirmation.
    UserIsAdmin = false;
    const int asked = int(answers.Asked().size());
    EXPECT_TRUE(w->RunSchemePass("Проба", step, spsChanged).isEmpty());
    ASSERT_EQ(int(answers.Asked().size()), asked + 1);
    EXPECT_EQ(answers.Asked().back().DlgType, mtError);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(rows(id), before);
}

// A user who is no administrator may run the passes that write nothing to
// the server; every pass that writes there is refused before anything is asked.
TEST_P(SchemePassTest, OnlyPassesThatWriteToTheServerAreTheAdministrators)
{
    connect();
    const int id = addScheme("ONE", "Первая");
    const QString before = rows(id);
    UserIsAdmin = false;
    int steps = 0;
    const QString localFile = QDir(LocalDir).filePath(QStringLiteral("ID%1.mnm").arg(id));
    // Two menu commands and one direct call with spsChanged; all three have to meet the same
    // refusal, each with exactly one error message.
    const std::vector<std::pair<const char *, std::function<void()>>> refused = {
        {"refresh", [this] { w->miSrvRefreshClick(); }},
        {"trucks", [this] { w->fff1Click(); }},
        {"a writing pass", [&] { w->RunSchemePass("* Проба", [&](TMyScrollBox *) { ++steps; }, spsChanged); }},
    };
    for (const auto &[name, run] : refused) {
        SCOPED_TRACE(name);
        const int asked = int(answers.Asked().size());
        run(); // an all-schemes question would be cancelled
        ASSERT_EQ(int(answers.Asked().size()), asked + 1) << "refused before anything is asked";
        EXPECT_EQ(answers.Asked().back().DlgType, mtError);
        EXPECT_TRUE(w->CopyOne());
    }
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(rows(id), before);

    // Reading passes run: the reset to Local writes the local file only.
    answers.Queue(mrYes);
    const QString report = w->CLocal1Click();
    EXPECT_TRUE(report.contains("Записано в Local: 1")) << report.toStdString();
    EXPECT_TRUE(QFileInfo::exists(localFile));
    // The same kind of step that was refused above with spsChanged runs here with spsNone. It
    // visits the single scheme, so steps goes from 0 to 1 and one result comes back.
    EXPECT_EQ(w->RunSchemePass("* Проба", [&](TMyScrollBox *) { ++steps; }, spsNone).size(), 1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(rows(id), before) << "the server rows stay";
    EXPECT_TRUE(w->CopyOne());
}

TEST_P(SchemePassTest, RefreshLeavesASchemeWithoutAStreamAsItIs)
{
    connect();
    const int empty = addScheme("ONE", "Первая");
    addScheme("TWO", "Вторая");
    // Only the stream is emptied; the two MNEMO rows stay, as the count below confirms. If the
    // refresh took this for an empty scheme and saved it, those rows would change and the last
    // comparison would fail.
    setBlob(empty, "STREAM", QByteArray());
    const QString before = rows(empty);
    ASSERT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MNEMO WHERE IDMNEMO=%1").arg(empty)), 2);
    answers.Queue(mrYes);
    w->miSrvRefreshClick();
    const QString report = lastReport();
    EXPECT_TRUE(report.contains("Сохранено мнемосхем: 1")) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("(ID%1): не прочитана").arg(empty))) << report.toStdString();
    EXPECT_EQ(rows(empty), before);
}

TEST_P(SchemePassTest, APassFailingMidWayGivesTheLockBackAndTheWindowItsMode)
{
    connect();
    const int first = addScheme("ONE", "Первая");
    const int second = addScheme("TWO", "Вторая");
    const QString firstRows = rows(first);
    answers.Queue(mrYes);
    // The step throws after it has marked the first scheme, so a changed box exists at that
    // moment. It must not be saved, the exception text must arrive in Why, and the pass must go on
    // to the second scheme.
    const QList<TSchemePassResult> results = w->RunSchemePass(
        "Проба",
        [](TMyScrollBox *Box) {
            markScheme(Box);
            if (Box->windowTitle() == "Первая")
                throw std::runtime_error("step failed");
        },
        spsChanged);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].Outcome, spoNotSaved);
    EXPECT_TRUE(results[0].Why.contains("step failed"));
    EXPECT_EQ(results[1].Outcome, spoSaved);
    EXPECT_EQ(rows(first), firstRows);
    // Both locks are checked, since the failed scheme has to be released just as the saved one is.
    for (int id : {first, second})
        EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT LOCK_USER FROM MAP WHERE IDMNEMO=%1").arg(id)), "")
            << id;
    EXPECT_TRUE(w->CopyOne());
}

TEST_P(SchemePassTest, UsedColoursReadsEverySchemeAndSavesNone)
{
    connect();
    const int first = addScheme("ONE", "Первая");
    const int second = addScheme("TWO", "Вторая");
    const QString before = rows(first) + rows(second);
    const int asked = int(answers.Asked().size());
    const QStringList lines = w->miUsedColorsClick();
    EXPECT_EQ(int(answers.Asked().size()), asked); // no confirmation: nothing is written
    // One line per scheme, beginning with its title, in the order in which the schemes were
    // created.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Первая - "));
    EXPECT_TRUE(lines[1].startsWith("Вторая - "));
    EXPECT_EQ(rows(first) + rows(second), before);
    auto *window = w->findChild<QWidget *>("fmUsedColors");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Максимальный код цвета на мнемосхемах");
    EXPECT_TRUE(ScreenShot(window, "used_colours"));
    EXPECT_TRUE(w->CopyOne());
}

TEST_P(SchemePassTest, HintCheckFindsParametersWithApostrophesAndWritesEditorTxt)
{
    connect();
    // The name holds an apostrophe, so it is bound as :N rather than written into the SQL literal.
    exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('00000001', :N, 7)",
         {{"N", "Выкл. Л'1"}});
    exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('00000002', 'Выкл. 2', 7)");
    exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('00000003', 'Без адреса', 7)");
    exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('00000004', 'Служебный', 50)");
    // Parameter 00000003 is left out on purpose: having no HARD_TMA row is what must keep it from
    // being reported.
    for (const char *t : {"00000001", "00000002", "00000004"})
        exec(base->ADatabase, "INSERT INTO HARD_TMA (TMA, H_TMA) VALUES (:T, 'H')", {{"T", t}});
    answers.Queue(newFileAnswer("HINTS", "Подсказки"));
    w->FileNew(w->mFileNew);
    ASSERT_TRUE(w->VPanelExist());
    struct El {
        const char *TMA, *Hint;
    };
    // Only the first element may be reported. The second has the right hint, the third has no
    // HARD_TMA row, the fourth belongs to control point 50, and 10000001 has no MAIN row at all.
    for (const El &e : {El{"00000001", "Другая"}, El{"00000002", "Выкл. 2"}, El{"00000003", "Иное"},
                        El{"00000004", "Иное"}, El{"10000001", "Иное"}}) {
        auto *c = new TMyCompLiveNew(w->VScrollBox());
        c->SetParent(w->VScrollBox());
        c->SetTMA(QLatin1String(e.TMA));
        c->SetHint(QString::fromUtf8(e.Hint));
    }
    w->miHintNameClick();
    QFile f(QDir(LocalDir).filePath("editor.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(fromAnsi(f.readAll()), "name=Выкл. Л'1  tma=00000001\r\nhint=Другая\r\n\r\n");
    // Closing the unsaved scheme asks the same two questions as in addScheme().
    answers.Queue(mrNo);
    answers.Queue(mrOk);
    w->CloseWindowMnemo(true);
}

// The tests below this line run for every engine too: googletest joins tests and parameters when
// it registers them at start-up, not in the order of the text.
INSTANTIATE_TEST_SUITE_P(Engines, SchemePassTest, DBTEST_ENGINES);

TEST_P(SchemePassTest, ResetToLocalWritesEveryReadableSchemeAndReportsTheOthers)
{
    connect();
    const int good = addScheme("ONE", "Первая");
    const int bad = addScheme("TWO", "Вторая");
    // The class name is spoiled but the stream still unpacks, so the scheme fails only when its
    // elements are created. A scheme read in part must leave no local file.
    setBlob(bad, "STREAM", withUnknownClass(bad));
    const QString before = rows(good) + rows(bad);
    answers.Queue(mrCancel); // all schemes? no
    EXPECT_TRUE(w->CLocal1Click().isEmpty());
    EXPECT_TRUE(w->CopyOne());
    answers.Queue(mrYes);
    const QString report = w->CLocal1Click();
    EXPECT_TRUE(report.contains("Записано в Local: 1")) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("(ID%1): не прочитана").arg(bad))) << report.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(LocalDir).filePath(QStringLiteral("ID%1.mnm").arg(good))));
    EXPECT_FALSE(QFileInfo::exists(QDir(LocalDir).filePath(QStringLiteral("ID%1.mnm").arg(bad))));
    // The local menu must list the new file at once, without the window being opened again.
    EXPECT_NE(FindMnemoMenuItem(w->miFOpenLoc, QStringLiteral("ID%1").arg(good)), nullptr);
    EXPECT_EQ(rows(good) + rows(bad), before) << "the server rows stay";
    EXPECT_TRUE(w->CopyOne());
}

TEST_P(SchemePassTest, TheTableFrameIsOfferedOncePerNewScheme)
{
    connect();
    exec(base->ADatabase, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (7, 'ПС Северная', 1)");
    exec(base->ADatabase, "INSERT INTO NAME_KND (KIND, NAME) VALUES (1, 'Выключатель')");
    exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME, CP, KIND, SOFT_VAL) VALUES ('00007001', 'Q1', 7, 1, 1)");
    w->DebugMenu();
    QAction *kadr = w->FindCommand("miGenKadr");
    ASSERT_NE(kadr, nullptr);
    EXPECT_FALSE(kadr->isEnabled());
    answers.Queue(newFileAnswer("KADR", "Кадр"));
    w->FileNew(w->mFileNew);
    ASSERT_TRUE(w->VPanelExist());
    EXPECT_TRUE(kadr->isEnabled());
    // PickObjectCode is a global hook that stands for the selection dialog. It is kept here and
    // put back after the command, so later tests get the usual one.
    const TSelectObjectCode picker = PickObjectCode;
    PickObjectCode = [](const QString &Table, const QString &Code, const QString &Name) {
        // Checks three arguments in one comparison: NAME_CP, CP and NAME joined give
        // "NAME_CPCPNAME". The 7 returned is the control point of the MAIN row inserted above.
        EXPECT_EQ(Table + Code + Name, "NAME_CPCPNAME");
        return 7;
    };
    kadr->trigger();
    PickObjectCode = picker;
    // The command can be used once per new scheme: it was enabled by FileNew and switches itself
    // off after it ran.
    EXPECT_FALSE(kadr->isEnabled());
    int values = 0;
    for (int i = 0; i < w->VScrollBox()->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyComponent *>(w->VScrollBox()->Components(i)); e && e->TMA() == "00007001") {
            ++values;
            EXPECT_TRUE(bool(e->OnDblClick)) << "the window's handlers";
        }
    EXPECT_EQ(values, 1);
}

TEST_P(SchemePassTest, ControlPointAreasAreShownAndKeptOnlyWhenTheUserSaysSo)
{
    connect();
    exec(base->ADatabase, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (7, 'ПС Северная', 1)");
    exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('10000001', 'I1', 7)");
    exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('10000002', 'I2', 7)");
    const int id = addScheme("ONE", "Первая");
    w->miFOpenSrvClick(qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w->miFOpenSrv, QStringLiteral("ID%1").arg(id))));
    ASSERT_TRUE(w->VPanelExist());
    QAction *areas = w->FindCommand("miViewLinkCP");
    ASSERT_NE(areas, nullptr);
    answers.Queue(mrNo); // with lines? no
    areas->trigger();
    EXPECT_TRUE(areas->isChecked());
    auto figures = [this] {
        QList<TMyComponent *> out;
        for (int i = 0; i < w->VScrollBox()->ComponentCount(); ++i)
            if (auto *c = dynamic_cast<TMyComponent *>(w->VScrollBox()->Components(i)); c && c->Tag() == 99999901)
                out << c;
        return out;
    };
    // Both measurements, 10000001 and 10000002, belong to control point 7, so they share a single
    // rectangle.
    ASSERT_EQ(figures().size(), 1);
    EXPECT_EQ(figures().first()->Text(), QStringLiteral("ПС Северная (%1)").arg(id));
    w->resize(700, 400);
    w->show();
    EXPECT_TRUE(ScreenShot(w.get(), "control_point_areas"));
    // Saving asks; No leaves the rectangles out of the stored scheme.
    answers.Queue(mrOk); // replace the server's scheme
    // The answers are used in the order they were queued: first the one for replacing the scheme,
    // then the one about the areas.
    answers.Queue(mrNo); // keep the areas? no
    w->miFSaveClick(qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w->miFSave, QStringLiteral("ID%1").arg(id))));
    EXPECT_TRUE(askedTexts().contains("Сохранять выделение областей КП ?"));
    EXPECT_FALSE(stream(id).isEmpty());
    // The two measurements alone are stored; a rectangle saved with them would make this 3.
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MNEMO WHERE IDMNEMO=%1").arg(id)), 2);
    // Triggering the command again switches the areas off and takes the rectangles out of the box;
    // no answer is queued for it.
    areas->trigger();
    EXPECT_TRUE(figures().isEmpty());
}

TEST_P(SchemePassTest, TmaAssignmentNeedsAnAdministratorAndEndsWhenThePickerIsCancelled)
{
    connect();
    exec(base->ADatabase, "INSERT INTO DISPNAME_KIND (ID, ABBR, TYPE_, KIND) VALUES (1, 'ТСН', '1', 2)");
    answers.Queue(newFileAnswer("NEWS", "Новая"));
    w->FileNew(w->mFileNew);
    ASSERT_TRUE(w->VPanelExist());
    auto *e = new TMyCompLiveNew(w->VScrollBox());
    e->SetParent(w->VScrollBox());
    e->SetMyHint("ПС Северная\r\nТСН-1");
    // The selection is set on the element and in the box's list as well, so that the two agree
    // when the command looks for what to work on.
    e->SetSelect(true);
    w->VScrollBox()->ListOfSelect->SetSel(e, true);
    int picked = 0;
    int answer = -1;
    const TSelectObjectCode picker = PickObjectCode;
    // Captures by reference, so setting answer to 7 further down changes what this same hook
    // returns. It must be replaced before these locals go out of scope.
    PickObjectCode = [&](const QString &, const QString &, const QString &) {
        ++picked;
        return answer;
    };
    w->miInMainClick();
    EXPECT_EQ(picked, 1);
    EXPECT_TRUE(e->TMA().isEmpty()) << "a cancelled choice ends the command";
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN"), 0);

    UserIsAdmin = false;
    w->miInMainClick();
    // The count stays at 1, which shows that the refusal comes before the picker is opened, not
    // after a choice.
    EXPECT_EQ(picked, 1) << "only an administrator is asked";
    EXPECT_EQ(answers.Asked().back().DlgType, mtError);

    UserIsAdmin = true;
    answer = 7;
    w->miInMainClick();
    PickObjectCode = picker;
    // With control point 7 chosen, the element gets an address of 8 characters and MAIN gets one
    // row for that control point.
    EXPECT_EQ(e->TMA().size(), 8);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN WHERE CP=7"), 1);
}
