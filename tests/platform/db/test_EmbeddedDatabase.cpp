// The embedded database the program makes on its first start: two programs
// starting at one instant both log on to one whole database under its name,
// and a log-on that fails names the file and why, leaving the folder as it
// found it.

#include "SqlitePause.h"

#include "platform/core/WholeFile.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OracleQuery.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <thread>

namespace
{

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void addRow(TOracleSession &s, const QString &name)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(QStringLiteral("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES (:N, 'x')"));
    q.SetVariable(QStringLiteral("N"), name);
    q.Execute();
    s.Commit();
}

int rowsOf(TOracleSession &s)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM SYS_PARA WHERE NAME_ IN ('first-e', 'second-e')"));
    q.Execute();
    return q.Field(0).AsInteger();
}

struct DatabaseFolder {
    QTemporaryDir folder;
    QString file = folder.filePath(QStringLiteral("SERVER_ZUL.sqlite"));
    DatabaseFolder() { TOracleSession::SetDatabaseFolder(folder.path()); }
    ~DatabaseFolder() { TOracleSession::SetDatabaseFolder(QString()); }
};

} // namespace

// Two programs start at one instant on a folder without the default embedded
// database, or with the empty file a start stopped half-way left there. The
// one that began first is held right after its first look at a database's
// structure while the other logs on whole; then it goes on. Both end logged
// on to one whole database under its name, and nothing else is left in the
// folder.
TEST(EmbeddedDatabase, TwoFirstStartsAtOneInstantBothLogOnToOneWholeDatabase)
{
    for (const bool emptyFileThere : {false, true}) {
        SCOPED_TRACE(emptyFileThere ? "an empty file is there" : "no file is there");
        DatabaseFolder at;
        if (emptyFileThere) {
            QFile f(at.file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        dbtest::SqlitePause pause;
        bool firstOn = false;
        QString firstSaid;
        std::thread first([&] {
            pause.ArmThisThread();
            TOracleSession s;
            s.LogonDatabase = QStringLiteral("SERVER_ZUL");
            s.CreateMissing = true;
            try {
                s.LogOn();
                addRow(s, QStringLiteral("first-e"));
                firstOn = s.Connected();
            } catch (const EOracleError &e) {
                firstSaid = e.Message();
            }
        });
        const bool held = pause.WaitPaused(std::chrono::seconds(20));
        TOracleSession second;
        second.LogonDatabase = QStringLiteral("SERVER_ZUL");
        second.CreateMissing = true;
        try {
            second.LogOn();
            addRow(second, QStringLiteral("second-e"));
        } catch (const EOracleError &e) {
            ADD_FAILURE() << "the second start: " << e.Message().toStdString();
        }
        pause.Release();
        first.join();
        EXPECT_TRUE(held) << "the first start was never held";
        EXPECT_TRUE(firstOn) << "the first start: " << firstSaid.toStdString();
        ASSERT_TRUE(second.Connected());
        EXPECT_EQ(rowsOf(second), 2) << "the two starts work in different databases";
        second.LogOff();
        EXPECT_EQ(folderEntries(at.folder.path()).join(u' ').toStdString(), "SERVER_ZUL.sqlite");
        // What they wrote is in the database under its name, whole.
        TOracleSession later;
        later.LogonDatabase = QStringLiteral("SERVER_ZUL");
        try {
            later.LogOn();
            EXPECT_TRUE(UpdateRecorded(later, LatestSchemaUpdate));
            EXPECT_EQ(rowsOf(later), 2);
            TOracleQuery check;
            check.Session = &later;
            check.SetSQLText(QStringLiteral("PRAGMA integrity_check"));
            check.Execute();
            EXPECT_EQ(check.Field(0).AsString(), QStringLiteral("ok"));
        } catch (const EOracleError &e) {
            ADD_FAILURE() << "afterwards: " << e.Message().toStdString();
        }
    }
}

// A log-on to the default embedded database that fails names the file and
// the reason, the system's where there is one; it leaves every name in the
// folder as it was (only its own temporary goes) and a file there keeps its
// bytes.
TEST(EmbeddedDatabase, ALogOnThatFailsNamesTheFileAndWhyAndLeavesTheFolderAsItWas)
{
    const TSchemaScript clash{9990, {9990}, {QStringLiteral("CREATE TABLE MAP (X INTEGER)")}};
    const struct {
        const char *what;
        std::function<void(const QString &file)> make; // what stands in the folder before
        bool clashingScript;                           // a structure script that fails
        QString said;                                  // a part of the reason
    } cases[] = {
        {"a folder at the database's name", [](const QString &file) { QDir().mkpath(file); }, false,
         systemErrorText(EISDIR)},
        {"a file that is not a database",
         [](const QString &file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(600, 'z'));
         },
         false, QStringLiteral("file is not a database")},
        {"an empty file whose journal cannot be made",
         [](const QString &file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             QDir().mkpath(file + QStringLiteral("-journal"));
         },
         false, systemErrorText(EISDIR)},
        {"no file, a set-up that fails", [](const QString &) {}, true, QStringLiteral("already exists")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DatabaseFolder at;
        c.make(at.file);
        const QStringList before = folderEntries(at.folder.path());
        const QByteArray bytes = bytesOf(at.file);
        if (c.clashingScript)
            RegisterSchemaScript(clash);
        TOracleSession s;
        s.LogonDatabase = QStringLiteral("SERVER_ZUL");
        s.CreateMissing = true;
        try {
            s.LogOn();
            ADD_FAILURE() << "logged on";
        } catch (const EOracleError &e) {
            EXPECT_NE(e.ErrorCode(), oeUnknownServer);
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(at.file))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(c.said)) << e.Message().toStdString();
        }
        if (c.clashingScript)
            UnregisterSchemaScript(clash.Number);
        EXPECT_FALSE(s.Connected());
        EXPECT_EQ(folderEntries(at.folder.path()), before)
            << folderEntries(at.folder.path()).join(u' ').toStdString();
        EXPECT_EQ(bytesOf(at.file), bytes);
    }
}
