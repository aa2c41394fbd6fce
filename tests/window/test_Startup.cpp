#include "editor/EditorPaths.h"
#include "window/Editmnm.h"
#include "window/Startup.h"
#include "window/UnitInit.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "output/tuvak_visio.h"
#include "platform/core/AnsiText.h"
#include "platform/core/WholeFile.h"
#include "support/StatFailure.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLockFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace
{

void writeIni(const QString &dir, const QString &text)
{
    QFile f(QDir(dir).filePath(QStringLiteral("tumo.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QString t = text;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    f.write(toAnsi(t));
}

struct StartupTest : ::testing::Test {
    QTemporaryDir root;
    QString cwd; // the "current folder" of the start
    void SetUp() override
    {
        cwd = QDir(root.path()).filePath(QStringLiteral("run"));
        QDir().mkpath(cwd);
        cwd = QFileInfo(cwd).canonicalFilePath();
        ElementBorderWidth = 4;
    }
    void TearDown() override { CloseInstanceMapping(); }
};

} // namespace

TEST_F(StartupTest, WithoutTumoIniTheCurrentFolderIsTheWorkingFolder)
{
    TScriptedAnswerer answers;
    EXPECT_EQ(PrepareStart(cwd), soRun);
    EXPECT_EQ(LocalDir, cwd);
    EXPECT_EQ(MapDir, cwd + QStringLiteral("/MAP"));
    EXPECT_EQ(ElementBorderWidth, 4);
    EXPECT_TRUE(answers.Asked().empty()); // the folder exists: nothing asked
    EXPECT_EQ(InstanceMappingName, cwd + QStringLiteral("Editor_mnemo"));
}

TEST_F(StartupTest, TumoIniPathsAreExpandedAgainstTheCurrentFolder)
{
    QDir(cwd).mkpath(QStringLiteral("schemes/local"));
    writeIni(cwd, QStringLiteral("[Path]\nLOCAL=.\\schemes\\local\\\nMAP=..\\maps\n[Mode]\nDopLine=6\n"));
    TScriptedAnswerer answers;
    EXPECT_EQ(PrepareStart(cwd), soRun);
    EXPECT_EQ(LocalDir, cwd + QStringLiteral("/schemes/local"));
    EXPECT_EQ(MapDir, QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/maps"));
    EXPECT_EQ(ElementBorderWidth, 6);
    EXPECT_TRUE(answers.Asked().empty());

    // A tumo.ini without the Path section: the current folder and .\MAP.
    CloseInstanceMapping();
    writeIni(cwd, QStringLiteral("[Mode]\nN_Server=1\n"));
    EXPECT_EQ(PrepareStart(cwd), soRun);
    EXPECT_EQ(LocalDir, cwd);
    EXPECT_EQ(MapDir, cwd + QStringLiteral("/MAP"));
    EXPECT_EQ(ElementBorderWidth, 6); // the default is the current value
}

TEST_F(StartupTest, MissingFolderIsMadeWithAllParentsOnOk)
{
    writeIni(cwd, QStringLiteral("[Path]\nLOCAL=a\\b\\c\n"));
    TScriptedAnswerer answers;
    answers.Queue(mrOk);
    EXPECT_EQ(PrepareStart(cwd), soRun);
    EXPECT_TRUE(QFileInfo(cwd + QStringLiteral("/a/b/c")).isDir());
    ASSERT_EQ(answers.Asked().size(), 1u);
    const TDialogQuestion &q = answers.Asked()[0];
    EXPECT_EQ(q.Kind, dkMessage);
    EXPECT_EQ(q.DlgType, mtWarning);
    EXPECT_EQ(q.Caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(q.Buttons, (TMsgDlgButtons{mbOK, mbNo, mbHelp}));
    EXPECT_EQ(q.HelpCtx, 48600);
    EXPECT_EQ(q.Text, QStringLiteral("Отсутствует каталог рабочих мнемосхем\r\n\"LOCAL=") + cwd +
                          QStringLiteral("/a/b/c\" !\r\nСоздать каталог?"));
}

TEST_F(StartupTest, AnyOtherAnswerEndsTheStart)
{
    writeIni(cwd, QStringLiteral("[Path]\nLOCAL=missing\n"));
    for (TModalResult answer : {mrNo, mrCancel}) {
        TScriptedAnswerer answers;
        answers.Queue(answer);
        EXPECT_EQ(PrepareStart(cwd), soRefused);
        EXPECT_FALSE(QFileInfo::exists(cwd + QStringLiteral("/missing")));
        EXPECT_EQ(InstanceMapping, nullptr);
    }
}

TEST_F(StartupTest, FolderThatCannotBeMadeShowsTheErrorBox)
{
    QFile blocker(cwd + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writeIni(cwd, QStringLiteral("[Path]\nLOCAL=file\\sub\n"));
    TScriptedAnswerer answers;
    answers.Queue(mrOk).Queue(mrOk);
    EXPECT_EQ(PrepareStart(cwd), soCreateFailed);
    ASSERT_EQ(answers.Asked().size(), 2u);
    const TDialogQuestion &q = answers.Asked()[1];
    EXPECT_EQ(q.DlgType, mtError);
    EXPECT_EQ(q.Buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(q.Text, QStringLiteral("Не смог создать каталог рабочих мнемосхем\r\n\"LOCAL=") + cwd +
                          QStringLiteral("/file/sub\" !"));
    EXPECT_EQ(InstanceMapping, nullptr);
}

// A working folder that cannot be looked at may well be there: the start
// says why it cannot go on, and offers to make nothing.
TEST_F(StartupTest, AWorkingFolderThatCannotBeLookedAtIsToldWithTheReason)
{
    QDir(cwd).mkpath(QStringLiteral("w"));
    writeIni(cwd, QStringLiteral("[Path]\nLOCAL=w\n"));
    const QString folder = cwd + QStringLiteral("/w");
    for (const int error : {EIO, ESTALE, EACCES}) {
        SCOPED_TRACE(error);
        TScriptedAnswerer answers;
        {
            testsupport::StatFailure look(folder, error);
            EXPECT_EQ(PrepareStart(cwd), soCreateFailed);
        }
        ASSERT_EQ(answers.Asked().size(), 1u);
        const TDialogQuestion &q = answers.Asked()[0];
        EXPECT_EQ(q.DlgType, mtError);
        EXPECT_EQ(q.Buttons, TMsgDlgButtons(mbOK));
        EXPECT_EQ(q.Text, QStringLiteral("Нет доступа к каталогу рабочих мнемосхем\r\n\"LOCAL=") + folder +
                              QStringLiteral("\" !\r\n") + systemErrorText(error));
        EXPECT_EQ(InstanceMapping, nullptr);
    }
    // The look works again: the start goes on in the folder.
    TScriptedAnswerer answers;
    EXPECT_EQ(PrepareStart(cwd), soRun);
    EXPECT_TRUE(answers.Asked().empty());
}

TEST_F(StartupTest, OneInstancePerWorkingFolder)
{
    QDir(cwd).mkpath(QStringLiteral("w1"));
    QDir(cwd).mkpath(QStringLiteral("w2"));
    ASSERT_TRUE(QFile::link(cwd + QStringLiteral("/w1"), cwd + QStringLiteral("/link")));

    ASSERT_TRUE(ClaimInstanceMapping(cwd + QStringLiteral("/w1")));
    // The first claim is held by a lock of its own; further claims act as another process would.
    std::unique_ptr<QLockFile> first = std::move(InstanceMapping);
    InstanceMappingName.clear();

    // The same folder spelled differently is taken.
    for (const QString &spelling : {cwd + QStringLiteral("/w1"), cwd + QStringLiteral("/w1/"),
                                    cwd + QStringLiteral("/w2/../w1"), cwd + QStringLiteral("/link")}) {
        EXPECT_FALSE(ClaimInstanceMapping(spelling)) << spelling.toStdString();
        EXPECT_EQ(InstanceMapping, nullptr);
    }
    // A relative LOCAL in tumo.ini claims the same folder: the start ends silently.
    writeIni(cwd, QStringLiteral("[Path]\nLOCAL=.\\w1\n"));
    TScriptedAnswerer answers;
    EXPECT_EQ(PrepareStart(cwd), soOtherInstance);
    EXPECT_TRUE(answers.Asked().empty());

    // Another folder runs beside it.
    writeIni(cwd, QStringLiteral("[Path]\nLOCAL=w2\n"));
    EXPECT_EQ(PrepareStart(cwd), soRun);
    EXPECT_NE(InstanceMapping, nullptr);

    // When the first instance ends, the folder is free again.
    first->unlock();
    first.reset();
    CloseInstanceMapping();
    writeIni(cwd, QStringLiteral("[Path]\nLOCAL=link\n"));
    EXPECT_EQ(PrepareStart(cwd), soRun);
}

TEST_F(StartupTest, ClaimOfAProcessThatIsGoneDoesNotBlock)
{
    // A lock left behind by a crashed instance: its process no longer exists.
    QFile stale(InstanceLockFileOf(cwd));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("999999\nmnemoedit\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    TScriptedAnswerer answers;
    EXPECT_EQ(PrepareStart(cwd), soRun);
    CloseInstanceMapping();
    EXPECT_FALSE(QFile::exists(InstanceLockFileOf(cwd)));
}

TEST_F(StartupTest, KeysOfDifferentFoldersDiffer)
{
    EXPECT_NE(InstanceKeyOf(QStringLiteral("/a/b")), InstanceKeyOf(QStringLiteral("/a/b2")));
    EXPECT_NE(InstanceKeyOf(QStringLiteral("/a/bc")), InstanceKeyOf(QStringLiteral("/ab/c")));
    EXPECT_EQ(InstanceKeyOf(QStringLiteral("/x/y/")), InstanceKeyOf(QStringLiteral("/x/./y")));
}

TEST_F(StartupTest, FirstWindowAndTheVisioQuestion)
{
    TScriptedAnswerer answers;
    {
        auto main = CreateFirstForms(cwd);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->windowTitle(), QStringLiteral("Редактор мнемосхем"));
        EXPECT_TRUE(main->isVisible());
        EXPECT_NE(main->menuBar(), nullptr);
        EXPECT_NE(main->statusBar(), nullptr);
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Редактор мнемосхем"));
    }
    EXPECT_TRUE(answers.Asked().empty()); // no ZulVisio folder, no question

    EXPECT_EQ(fDCDC, nullptr);

    QDir(cwd).mkpath(QStringLiteral("ZulVisio"));
    // OK makes the converter window, No leaves the program without one.
    for (const TModalResult answer : {mrOk, mrNo, mrOk}) {
        SCOPED_TRACE(int(answer));
        answers.Queue(answer);
        const std::size_t before = answers.Asked().size();
        auto main = CreateFirstForms(cwd);
        ASSERT_EQ(answers.Asked().size(), before + 1);
        EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Будете конвертировать в MS Visio? "));
        EXPECT_EQ(answers.LastAsked().DlgType, mtConfirmation);
        EXPECT_EQ(answers.LastAsked().Buttons, (TMsgDlgButtons{mbOK, mbNo}));
        EXPECT_EQ(fDCDC != nullptr, answer == mrOk);
        if (fDCDC) {
            EXPECT_FALSE(fDCDC->isVisible());
            EXPECT_EQ(fDCDC->Conv.VisioDir, QDir(cwd).filePath(QStringLiteral("ZulVisio")));
        }
        EXPECT_TRUE(ShowDBErrors);
    }
    delete fDCDC;
}

TEST(UnitInit, RegistersTheStreamableClassesAndTheGlobalTables)
{
    initializeUnits();
    for (const char *name : {"TMyControl", "TMyControlComp", "TLine", "TMyPoliLine", "TMyScrollBox", "TMSB"})
        EXPECT_NE(GetClass(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(ElementColorList, nullptr);
    EXPECT_NE(BlinkTimer, nullptr);
    // Numbers of the C library use the point whatever the user's locale.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 2.5);
    EXPECT_STREQ(buf, "2.5");
}

// Qt's own dialogs speak Russian: the colour dialog's buttons and titles, the
// file dialog, the standard buttons.
TEST(StartupTranslations, QtsOwnTextsAreRussian)
{
    ASSERT_TRUE(LoadRussianTranslations(*QCoreApplication::instance()));
    EXPECT_TRUE(LoadRussianTranslations(*QCoreApplication::instance())); // once is enough
    struct Case {
        const char *context, *text;
    } cases[] = {{"QColorDialog", "Select Color"},
                 {"QColorDialog", "&Basic colors"},
                 {"QFileDialog", "Look in:"},
                 {"QPlatformTheme", "Cancel"},
                 {"QFontDialog", "Select Font"},
                 {"QAbstractFileIconProvider", "Folder"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString t = QCoreApplication::translate(c.context, c.text);
        EXPECT_NE(t, QString::fromLatin1(c.text));
        EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("[А-Яа-я]")))) << qPrintable(t);
    }
    // The kind column of the file list.
    QTemporaryDir dir;
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(dir.path())), QStringLiteral("Папка"));
}
