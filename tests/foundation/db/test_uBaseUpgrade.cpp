/*
 * Tests the check for missing database updates and the dialog that applies them, on an empty
 * database, a foreign one, one with the structure in place and one with a reserve server. The
 * dialogs open inside the check, so a test queues its answers and form handlers beforehand, in the
 * order they will be needed. Afterwards it compares the recorded boxes, the tables and the update
 * history. Scripts are registered globally and have to be removed again after a test.
 */
#include "FoundationDbFixture.h"

#include "foundation/db/uBaseUpgrade.h"
#include "platform/db/DbHelpers.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace
{

// The updates passed to the check as required. Numbers 125 and 127 are not among them, and the
// tests use those two as the missing ones.
const QList<int> editorUpdates = {66, 75, 77, 80, 83, 91, 93, 96, 110, 115, 121, 124, 126, 128, 129};

// Once registered, the script lets the dialog apply update 127 without asking for a file. Records
// lists the numbers its run enters in the history.
void registerLaterScript()
{
    TSchemaScript s;
    s.Number = 127;
    s.Records = {127};
    s.Statements = {"CREATE TABLE TEST_LATER (A INTEGER, B VARCHAR(10))"};
    RegisterSchemaScript(s);
}

// A failed ASSERT leaves only this helper, not the calling test. The file is closed when f goes
// out of scope, so the text is complete before the dialog reads it.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class UpgradeTest : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start();
        if (IsSkipped())
            return;
        connectAll();
    }
    // Presses "Обновить" in the dialog and returns how it closed.
    void queueUpgradeClick(int clicks = 1)
    {
        // The handler runs later, when the check opens the dialog, so it has to hold its own copy
        // of clicks. The cast is unchecked: the next dialog to open must be the upgrade form.
        answers.QueueDialog([clicks](QDialog *d) {
            auto *form = static_cast<TfmBaseUpgrade *>(d);
            // Stops as soon as the form has closed with success, so spare clicks don't start the
            // upgrade again.
            for (int i = 0; i < clicks && d->result() != mrOk; ++i)
                form->bbUpgradeClick();
            return TModalResult(d->result() == mrOk ? mrOk : mrCancel);
        });
    }
    void TearDown() override
    {
        // The registry outlives the fixture; a script left in it would change how later tests
        // handle update 127.
        UnregisterSchemaScript(127);
        FoundationDbTest::TearDown();
    }
};

// Starts without the prepared structure, so the check itself has to create it or refuse.
class EmptyDatabaseTest : public FoundationDbTest
{
protected:
    void SetUp() override { start(false, false); }
};

TEST_P(EmptyDatabaseTest, StructureCheckCreatesTheSchemaOnceAndRecordsIt)
{
    // The first log-on to a database without the structure says nothing.
    ASSERT_TRUE(ConnectSession(base->ADatabase, true));
    EXPECT_TRUE(answers.Asked().empty()) << askedTexts().join("|").toStdString();
    DBWriteEnabled = true;
    // Later comparisons use this count to show that creating the structure asks the user nothing.
    const size_t boxes = answers.Asked().size();
    EXPECT_FALSE(PasswordsHashed);
    // The same call also turns on hashed passwords, which were off just before it.
    ASSERT_TRUE(CheckBaseUpdates(editorUpdates));
    EXPECT_EQ(answers.Asked().size(), boxes);
    EXPECT_TRUE(PasswordsHashed);
    for (const char *t : {"MAP", "MNEMO", "MAPWEB", "BMP", "MAPGIS", "USER_PSW", "USER_G_P", "USER_G_ME",
                          "SYS_PARA", "SCRIPT_HISTORY", "ACTION", "ACT_CMNT", "ON_LINE", "LEGAL_TMA",
                          "PROGRAMMEXE", "SRV", "CUSTOM_LIBS", "CUSTOM_COMP", "MAIN"})
        EXPECT_TRUE(EngineTableExists(*base->ADatabase, t)) << t;
    // The second server is usable on a database the program made.
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM SRV WHERE SECOND >= 0"), 1);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM SRV"), 1);
    // Remembered so that the second check can prove it adds nothing to the history.
    const int rows = count(base->ADatabase, "SELECT COUNT(*) FROM SCRIPT_HISTORY");
    // The number is padded to five digits and matched as a prefix, as further text may follow it
    // in the column.
    EXPECT_EQ(count(base->ADatabase,
                    "SELECT COUNT(*) FROM SCRIPT_HISTORY WHERE SCRIPT_VERSION LIKE 'UPDATE_00066%'"),
              1);
    ASSERT_TRUE(CheckBaseUpdates(editorUpdates));
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM SCRIPT_HISTORY"), rows);
    EXPECT_EQ(answers.Asked().size(), boxes);
}

// One unrelated table is enough to make the database count as foreign: it is not empty, yet has no
// history. The check must refuse it rather than build its structure there.
TEST_P(EmptyDatabaseTest, ForeignDatabaseWithoutHistoryIsRefused)
{
    TOracleSession s;
    s.LogonDatabase = mainDb->logon();
    s.LogOn();
    // Created through a separate session that logs off before the program's own connection is
    // opened.
    exec(&s, "CREATE TABLE SOMETHING_ELSE (A INTEGER)");
    s.LogOff();
    ASSERT_TRUE(ConnectSession(base->ADatabase, false));
    DBWriteEnabled = true;
    answers.Queue(mrOk);
    EXPECT_FALSE(CheckBaseUpdates(editorUpdates));
    EXPECT_EQ(answers.LastAsked().Text,
              "Нет истории обновлений структуры базы!\r\nОбратитесь к разработчику!");
    // The refusal has to come before any change, so neither the table nor the flag of update 66
    // may be set.
    EXPECT_FALSE(EngineTableExists(*base->ADatabase, "MAP"));
    EXPECT_FALSE(BaseUpdateFlags[66]);
}

TEST_P(UpgradeTest, NothingMissingShowsNothing)
{
    EXPECT_TRUE(CheckBaseUpdates(editorUpdates));
    EXPECT_TRUE(CheckBaseUpdates({}));
    EXPECT_TRUE(answers.Asked().empty());
}

// Two entries are expected, the form and the success box. The second check finds 127 recorded and
// opens nothing, so the count stays at two.
TEST_P(UpgradeTest, OwnScriptRunsFromTheDialog)
{
    registerLaterScript();
    queueUpgradeClick();
    answers.Queue(mrOk); // "Обновление структуры БД успешно завершено."
    EXPECT_TRUE(CheckBaseUpdates({66, 127}));
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].Kind, dkForm);
    EXPECT_EQ(answers.Asked()[1].Text, "Обновление структуры БД успешно завершено.");
    EXPECT_TRUE(EngineTableExists(*base->ADatabase, "TEST_LATER"));
    EXPECT_TRUE(UpdateRecorded(*base->ADatabase, 127));
    EXPECT_TRUE(CheckBaseUpdates({127}));
    EXPECT_EQ(answers.Asked().size(), 2u);
}

TEST_P(UpgradeTest, ScriptFilePickedByHandMayApplyTwoUpdates)
{
    const QString file = dir.filePath("two.sql");
    // The script enters both updates in the history itself, one of them with text after the
    // number. That satisfies the check for 125 and 127 with a single file.
    writeFile(file, "-- two updates at once\n"
                    "CREATE TABLE TEST_PICKED (A INTEGER);\n"
                    "INSERT INTO SCRIPT_HISTORY (SCRIPT_VERSION) VALUES ('UPDATE_00125 picked');\n"
                    "INSERT INTO SCRIPT_HISTORY (SCRIPT_VERSION) VALUES ('UPDATE_00127');\n"
                    "COMMIT;\n");
    int listed = -1;
    answers.QueueDialog([&](QDialog *d) {
        auto *form = static_cast<TfmBaseUpgrade *>(d);
        // Read before the click, while the list still shows one row for each missing update.
        listed = form->ScriptList->topLevelItemCount();
        form->bbUpgradeClick();
        return TModalResult(d->result() == mrOk ? mrOk : mrCancel);
    });
    answers.QueueFiles({file});
    answers.Queue(mrOk);
    EXPECT_TRUE(CheckBaseUpdates({125, 127}));
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(answers.Asked()[1].Kind, dkOpenFile);
    EXPECT_EQ(answers.Asked()[1].Caption, "Укажите файл обновления");
    EXPECT_TRUE(EngineTableExists(*base->ADatabase, "TEST_PICKED"));
}

// The first statement is valid and the second names a table that doesn't exist, so the failure
// comes after something has already been done.
TEST_P(UpgradeTest, FailingScriptKeepsTheDialogOpenAndWritesScriptError)
{
    const QString file = dir.filePath("bad.sql");
    writeFile(file, "CREATE TABLE TEST_BAD (A INTEGER);\nINSERT INTO NO_SUCH_TABLE VALUES (1);\n");
    QString label;
    answers.QueueDialog([&](QDialog *d) {
        auto *form = static_cast<TfmBaseUpgrade *>(d);
        form->bbUpgradeClick();
        // Copied while the form is open, as the check has finished with the dialog by the time the
        // label is compared.
        label = form->Label1->text();
        EXPECT_TRUE(form->FError);
        EXPECT_FALSE(form->Memo1->toPlainText().isEmpty());
        return TModalResult(mrCancel);
    });
    answers.QueueFiles({file});
    answers.Queue(mrOk);
    EXPECT_FALSE(CheckBaseUpdates({125}));
    EXPECT_EQ(label, "Ошибка обновления структуры БД!");
    EXPECT_TRUE(QFile::exists(dir.filePath("ScriptError.txt")));
    // Entry 0 is the form and entry 1 the file dialog, so the error box is entry 2.
    EXPECT_TRUE(answers.Asked()[2].Text.startsWith(
        "Пожалуйста, отправьте разработчику сообщение об ошибке\r\n(файл '"));
    // The whole script was rolled back.
    EXPECT_FALSE(EngineTableExists(*base->ADatabase, "TEST_BAD"));
}

// Cancelling the file dialog is not an error: only the form and the file dialog are recorded, with
// no message after them, and the check still fails because 125 is missing.
TEST_P(UpgradeTest, CancelledFileDialogAndCancelledUpgrade)
{
    answers.QueueDialog([](QDialog *d) {
        static_cast<TfmBaseUpgrade *>(d)->bbUpgradeClick();
        return TModalResult(mrCancel);
    });
    answers.Queue(mrCancel); // the file dialog
    EXPECT_FALSE(CheckBaseUpdates({125}));
    EXPECT_EQ(answers.Asked().size(), 2u);
}

// Replaces SetUp to bring up the reserve server as well, but inherits the TearDown that removes
// the registered script.
class UpgradeMirrorTest : public UpgradeTest
{
protected:
    void SetUp() override
    {
        start(true);
        if (IsSkipped())
            return;
        connectAll(true);
    }
};

// When both servers take the script, mirroring stays on and the new table is found on the reserve
// too.
TEST_P(UpgradeMirrorTest, OwnScriptReachesTheReserveOrEndsMirroring)
{
    registerLaterScript();
    queueUpgradeClick();
    answers.Queue(mrOk);
    EXPECT_TRUE(CheckBaseUpdates({127}));
    EXPECT_TRUE(MirrorToReserve);
    EXPECT_TRUE(EngineTableExists(*base->BDatabase, "TEST_LATER"));
}

TEST_P(UpgradeMirrorTest, ReserveFailureIsReported)
{
    registerLaterScript();
    // The table exists beforehand on the reserve only, so the same CREATE TABLE succeeds on the
    // main server and fails there.
    exec(base->BDatabase, "CREATE TABLE TEST_LATER (X INTEGER)");
    queueUpgradeClick();
    answers.Queue(mrOk); // reserve error box
    answers.Queue(mrOk); // success box
    // The main server decides the result: the check succeeds and 127 is recorded there, while
    // mirroring is switched off.
    EXPECT_TRUE(CheckBaseUpdates({127}));
    EXPECT_FALSE(MirrorToReserve);
    EXPECT_EQ(answers.Asked()[1].Text, "Ошибка обновления структуры БД на резервном сервере!\r\n"
                                       "Переходим на работу с одним сервером.\r\n"
                                       "После завершения необходимо выровнять базы данных!");
    EXPECT_TRUE(UpdateRecorded(*base->ADatabase, 127));
}

// A derived fixture is a suite of its own and doesn't inherit the engine list, so each of the
// three is instantiated separately.
INSTANTIATE_TEST_SUITE_P(Engines, EmptyDatabaseTest, DBTEST_ENGINES);
INSTANTIATE_TEST_SUITE_P(Engines, UpgradeTest, DBTEST_ENGINES);
INSTANTIATE_TEST_SUITE_P(Engines, UpgradeMirrorTest, DBTEST_ENGINES);

} // namespace
