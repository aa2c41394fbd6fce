/*
 * Checks how the editor window keeps its settings in a text file and takes them back. A window
 * reads its file when it is created and writes it when it is destroyed, so most tests prepare the
 * bytes, open a window in an inner scope, and look at the file once the scope has ended. What is
 * read lands partly in the window and partly in program-wide lists and switches, which the fixture
 * resets around each test. The first living window uses the plain file name and a second one a
 * name with "[2]", so a window must be gone before another can take over its file. Tests that must
 * keep a file untouched point the window at a scratch name before it dies. Damaged files, full or
 * failing disks and blocked backups are judged by the recorded questions and by the bytes left
 * behind.
 */
#include "WindowTestSupport.h"
#include "editor/EditorPaths.h"
#include "elements/kinds/Telega.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/ProgramLists.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"
#include "platform/core/IniFile.h"
#include "support/DeviceFailure.h"
#include "support/TestSupport.h"
#include "window/Editmnm.h"
#include "window/UnitInit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

namespace
{

using testsupport::readBytes;
using testsupport::writeBytes;

// Windows keep their settings files in the current folder: each test has one.
struct SettingsTest : WindowFolderTest {
    // The program lists and TelegaCross are globals that outlive a window. Without the reset here,
    // values loaded by an earlier test would pass for values read from this test's file.
    void SetUp() override
    {
        WindowFolderTest::SetUp();
        ResetProgramLists();
        TelegaCross = false;
    }
    void TearDown() override
    {
        WindowFolderTest::TearDown();
        ResetProgramLists();
        TelegaCross = false;
    }
    // Opens a window just to learn which file the first slot uses. The window writes its settings
    // on destruction, so its name is changed before it leaves the scope; otherwise that write
    // would create the very file the test is about to prepare. The slot is free again on return.
    static QString mainFile()
    {
        TEditMnemo w;
        const QString f = w.SettingsFileName();
        w.DirAndExeName = QDir::current().filePath(QStringLiteral("scratch")); // leaves no file of its own
        return f;
    }
    bool asked(const QString &text, TDialogKind kind) const
    {
        for (const auto &q : answers.Asked())
            if (q.Kind == kind && q.Text.contains(text))
                return true;
        return false;
    }
    // Searches everything asked since the test began, not just the latest question, and looks in
    // the details as well as the text. A null result of the search is false, also when nothing has
    // been asked.
    bool askedAnything(const QString &text) const
    {
        for (const auto &q : answers.Asked())
            if (q.Text.contains(text) || q.Details.contains(text))
                return true;
        return false;
    }
};

// A settings file of a main window: the carrier, then whatever follows.
QByteArray carrier(const QByteArray &props)
{
    // The properties must bring their own two-space indent and line breaks, as the text is joined
    // unchanged. With "  GridMain = 2\r\n" the result is three lines: the header, the property and
    // "end".
    return "object TSaveComponent\r\n" + props + "end\r\n";
}

const QByteArray kLineTemplate =
    "object TLine\r\n  Left = 10\r\n  Top = 10\r\n  Width = 50\r\n  Height = 9\r\nend\r\n";
// A block whose class the reader does not know. It cannot become a component, so it has to survive
// as text, which lets the tests compare it byte for byte after a save.
const QByteArray kUnknownTemplate = "object TNoSuchElement\r\n  Left = 1\r\nend\r\n";

} // namespace

// The name is DirAndExeName plus a suffix that depends on which windows are alive: "/x/Kelva"
// gives "/x/Kelva.fie" for the first and "/x/Kelva[2].fie" for the one opened beside it.
TEST_F(SettingsTest, FileNamesFollowTheWindowSlot)
{
    TEditMnemo main;
    main.DirAndExeName = QStringLiteral("/x/Kelva");
    EXPECT_EQ(main.SettingsFileName(), QStringLiteral("/x/Kelva.fie"));
    TEditMnemo second;
    second.DirAndExeName = QStringLiteral("/x/Kelva");
    EXPECT_EQ(second.SettingsFileName(), QStringLiteral("/x/Kelva[2].fie"));
    // Both windows still write on destruction. Pointing them at the test folder keeps those writes
    // out of /x, and the shared base name does no harm because the slot suffix still tells the
    // files apart.
    main.DirAndExeName = second.DirAndExeName = QDir::current().filePath(QStringLiteral("scratch"));
}

// Changes the settings in one window, lets its destruction write the file, clears the globals, and
// opens a second window on the same file. Values that differ from the defaults prove they were
// read, while untouched neighbours such as miVertRule and TopoErrMsgs[1] prove that nothing else
// was switched.
TEST_F(SettingsTest, RoundTripOfWindowSwitchesProgramListsAndTemplates)
{
    QString file;
    {
        TEditMnemo w;
        file = w.SettingsFileName();
        // First start: the tool bar is on, autosave every minute.
        EXPECT_TRUE(w.miTools->isChecked());
        EXPECT_EQ(w.AutoSaveMinutes(), 1);
        w.cbLrs->addItem(QStringLiteral("Первый"), 3);
        w.cbLrs->addItem(QStringLiteral("Второй"), 3);
        w.SetCurLevel(2);
        // Each trigger flips a switch from its first-start state, so the direction depends on the
        // default: the status bar ends up on, while the tool bar, on at first start, ends up off.
        w.miStatusBar->trigger();
        w.miTools->trigger();
        w.miHorzRule->trigger();
        w.miPaintGrid->trigger();
        w.tbAllMoveClick(); // its menu item waits for a scheme
        w.miTextFormat->trigger();
        w.miOldHint->trigger(); // not kept: off after every start
        w.miWarnNotTopo->trigger();
        w.SetAutoSaveInterval(7);
        w.miPixelsCoord->trigger();
        w.GridMain_ = 4;
        w.GridWidth_ = 12;
        w.GridColorB_ = 0x123456;
        // These arrays are global and count from 0, while the properties in the file count from 1:
        // TopoColors[1] is stored as TopoColor2, and TopoErrMsgs[0] as TopoErrMsg1.
        TopoColors[1] = 0x010203;
        TopoErrMsgs[2] = false;
        TopoWarnMsgs[3] = false;
        TelegaCross = true;
        DistrictColorList = {{QStringLiteral("Центральный"), 0x00FF00}};
        // The three numbers are exact binary fractions, so going through text and back need not
        // lose a digit.
        MapCorrectList = {{QStringLiteral("город.mp"), 1.5, -2.25, 0.125}};
        ChkMnmErrMsgs = {{7, QStringLiteral("Нет связи"), 0}};
        ChkMnmWarnMsgs = {{9, QStringLiteral("Висит"), 1}};
        ElementColorList = nullptr; // the program's list is made by the file reader
        // The line is made with a null owner and handed to a unique_ptr, so StoredMyComp is what
        // frees it. Its width of 60 is the value the second window must show.
        auto *line = new TLine(nullptr);
        line->SetBounds(10, 10, 60, 9);
        w.StoredMyComp.emplace_back(ComponentTag(line, QStringLiteral(".")),
                                    std::unique_ptr<TComponent>(line));
    }
    // The scope above has ended, so the window is destroyed and its file is complete. Reading it
    // inside the scope would find no file yet.
    const QByteArray text = readBytes(file);
    ASSERT_TRUE(text.startsWith("object TSaveComponent\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("  OldHint = False\r\n"));
    EXPECT_TRUE(text.contains("  CoordUnit = cuPixels\r\n"));
    EXPECT_FALSE(text.contains("F_Comp"));
    EXPECT_TRUE(text.contains("object TLine"));
    // Every published value is written, none is left to a default.
    EXPECT_TRUE(text.contains("  GridDWidth = 0\r\n"));

    // Clears what the first window left in the globals; from here on they can get these values
    // back only through the file.
    ResetProgramLists();
    TelegaCross = false;
    TEditMnemo w;
    EXPECT_EQ(w.CurLevel(), 2) << "the layer names come back from the layer file";
    EXPECT_TRUE(w.miStatusBar->isChecked());
    EXPECT_FALSE(w.miTools->isChecked());
    EXPECT_TRUE(w.miHorzRule->isChecked());
    EXPECT_FALSE(w.miVertRule->isChecked());
    EXPECT_TRUE(w.miPaintGrid->isChecked());
    EXPECT_TRUE(w.miAllMove->isChecked());
    EXPECT_TRUE(w.tbAllMove->isChecked());
    EXPECT_TRUE(w.miTextFormat->isChecked());
    EXPECT_FALSE(w.miOldHint->isChecked());
    EXPECT_FALSE(w.miWarnNotTopo->isChecked());
    EXPECT_EQ(w.AutoSaveMinutes(), 7);
    EXPECT_EQ(w.CoordUnit(), int(cuPixels));
    EXPECT_TRUE(w.miPixelsCoord->isChecked());
    EXPECT_EQ(w.GridMain_, 4);
    EXPECT_EQ(w.GridWidth_, 12);
    EXPECT_EQ(w.GridColorB_, 0x123456);
    EXPECT_EQ(TopoColors[1], 0x010203);
    EXPECT_FALSE(TopoErrMsgs[2]);
    EXPECT_TRUE(TopoErrMsgs[1]);
    EXPECT_FALSE(TopoWarnMsgs[3]);
    EXPECT_TRUE(TelegaCross);
    ASSERT_EQ(DistrictColorList.size(), 1u);
    EXPECT_EQ(DistrictColorList[0].Name, QStringLiteral("Центральный"));
    ASSERT_EQ(MapCorrectList.size(), 1u);
    EXPECT_EQ(MapCorrectList[0].FileName, QStringLiteral("город.mp"));
    EXPECT_DOUBLE_EQ(MapCorrectList[0].Lon, -2.25);
    EXPECT_DOUBLE_EQ(MapCorrectList[0].H, 0.125);
    ASSERT_EQ(ChkMnmErrMsgs.size(), 1u);
    EXPECT_EQ(ChkMnmErrMsgs[0].Text, QStringLiteral("Нет связи"));
    EXPECT_EQ(ChkMnmErrMsgs[0].Show, 0);
    ASSERT_EQ(ChkMnmWarnMsgs.size(), 1u);
    EXPECT_EQ(ChkMnmWarnMsgs[0].No, 9);
    ASSERT_EQ(w.StoredMyComp.size(), 1u);
    EXPECT_TRUE(w.StoredMyComp[0].first.startsWith(QStringLiteral("TLine.")));
    EXPECT_EQ(static_cast<TLine *>(w.StoredMyComp[0].second.get())->Width(), 60);
    EXPECT_TRUE(answers.Asked().empty());
}

// The second window's file holds foreign values for the program-wide lists. Its topology colour is
// accepted, but its check switch, TelegaCross, district colours and message list are ignored,
// since those are taken from the first window's file.
TEST_F(SettingsTest, ProgramListsComeFromTheMainWindowsFileOnly)
{
    TEditMnemo main;
    const QString second = main.SettingsFileName().replace(QStringLiteral(".fie"), QStringLiteral("[2].fie"));
    writeBytes(second, carrier("  TopoColor2 = 255\r\n  TopoErrMsg1 = False\r\n  TelegaCross = True\r\n"
                               "  Colors = (\r\n    'Чужой'\r\n    42)\r\n"
                               "  DistrictColors = (\r\n    'Район'\r\n    1)\r\n"
                               "  ChkMnmErrMsg = ()\r\n"));
    // Set before the second window opens, because that window's file holds an empty list for it.
    // The entry must still be there afterwards, which shows the empty list was not applied.
    ChkMnmErrMsgs = {{1, QStringLiteral("Своё"), 1}};
    {
        TEditMnemo w;
        EXPECT_EQ(TopoColors[1], 255) << "topology colours come from any file";
        EXPECT_TRUE(TopoErrMsgs[0]);
        EXPECT_FALSE(TelegaCross);
        EXPECT_TRUE(DistrictColorList.empty());
        EXPECT_EQ(ChkMnmErrMsgs.size(), 1u);
        w.DirAndExeName = QDir::current().filePath(QStringLiteral("scratch"));
    }
    // In the main window's file an empty check list empties the program's, an
    // empty district list keeps what is loaded.
    DistrictColorList = {{QStringLiteral("Свой"), 2}};
    writeBytes(main.SettingsFileName(), carrier("  DistrictColors = ()\r\n  ChkMnmErrMsg = ()\r\n"));
    // The main window read its settings when it was created, before this file was written, so the
    // restore has to be started by hand.
    main.RestoreSettings();
    EXPECT_EQ(DistrictColorList.size(), 1u);
    EXPECT_TRUE(ChkMnmErrMsgs.empty());
    main.DirAndExeName = QDir::current().filePath(QStringLiteral("scratch"));
}

TEST_F(SettingsTest, DamagedFilesKeepWhatWasReadAndLoseNoTemplate)
{
    struct Case {
        const char *name;
        QByteArray file;
        const char *message;    // shown while reading
        int templatesRead;      // templates in the window afterwards
        bool toolsOn;           // tool bar switched on by the failure
        int gridMain;           // a setting read before the damage
        QList<QByteArray> kept; // blocks that the next write must still hold
    } cases[] = {
        {"unknown property of a newer program",
         carrier("  GridMain = 3\r\n  NewerThing = 5\r\n  Tools = False\r\n") + kLineTemplate,
         "Рекомендуется обновить программу",
         1,
         false,
         3,
         {"object TLine"}},
        {"carrier that cannot be parsed",
         "object TSaveComponent\r\n  GridMain = 3\r\n  Tools = ???\r\nend\r\n" + kLineTemplate,
         "Сбой при восстановлении настроек редактора",
         0,
         true,
         5,
         {kLineTemplate}},
        {"list that is no list",
         carrier("  GridMain = 6\r\n  Colors = 12\r\n") + kLineTemplate,
         "Рекомендуется обновить программу",
         1,
         false,
         6,
         {"object TLine"}},
        {"value of the wrong kind",
         carrier("  GridMain = 'шесть'\r\n  GridWidth = 6\r\n") + kLineTemplate,
         "Рекомендуется обновить программу",
         1,
         false,
         5,
         {"object TLine"}},
        {"template of an unknown class",
         carrier("  GridMain = 2\r\n") + kUnknownTemplate + kLineTemplate,
         "Сбой при восстановлении настроек элементов",
         1,
         false,
         2,
         {kUnknownTemplate, "object TLine"}},
        {"file cut inside a template",
         carrier("  GridMain = 2\r\n") + kLineTemplate + "object TLine\r\n  Left = ",
         "Сбой при восстановлении настроек элементов",
         1,
         false,
         2,
         {"  Left = \r\n"}},
        {"carrier without a final line break",
         "object TSaveComponent\r\n  GridMain = 7\r\nend",
         nullptr,
         0,
         false,
         7,
         {}},
        {"not a component text",
         "\xFF\xFE garbage",
         "Сбой при восстановлении настроек редактора",
         0,
         true,
         5,
         {}},
    };
    const QString file = mainFile();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(file, c.file);
        answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
        // The record of questions grows over all cases, so the search for this case's message
        // starts here. Otherwise a message from an earlier case would satisfy a later one.
        const size_t before = answers.Asked().size();
        {
            TEditMnemo w;
            EXPECT_EQ(int(w.StoredMyComp.size()), c.templatesRead);
            EXPECT_EQ(w.GridMain_, c.gridMain);
            if (c.toolsOn) {
                EXPECT_TRUE(w.miTools->isChecked());
            }
            // A case without a message searches for the character \x01, which the dialogs do not
            // use, so shown stays false and the comparison below demands silence.
            bool shown = false;
            for (size_t i = before; i < answers.Asked().size(); ++i)
                shown |= answers.Asked()[i].Text.contains(QString::fromUtf8(c.message ? c.message : "\x01"));
            EXPECT_EQ(shown, c.message != nullptr);
        }
        const QByteArray again = readBytes(file);
        EXPECT_TRUE(again.startsWith("object TSaveComponent"));
        // Templates that were read are written anew from their components, so for them just the
        // header is looked for. Blocks that could not be read must come back whole; the cut one
        // gains a line break after "  Left = ".
        for (const QByteArray &k : c.kept)
            EXPECT_TRUE(again.contains(k)) << k.constData() << "\n---\n" << again.constData();
        // The file as it was before the write is the backup.
        EXPECT_EQ(readBytes(QFileInfo(file).path() + QStringLiteral("/") +
                            QFileInfo(file).completeBaseName() + QStringLiteral(".~fi")),
                  c.file);
        QFile::remove(file);
    }
}

TEST_F(SettingsTest, ASaveTheDiskCannotTakeOrWithoutABackupLeavesTheFileAsItWas)
{
    const QString file = mainFile();
    const QString backup = QFileInfo(file).path() + QStringLiteral("/") + QFileInfo(file).completeBaseName() +
                           QStringLiteral(".~fi");
    // Blocks the reader cannot read go back as they came: they make the file long.
    QByteArray text = carrier("  GridMain = 2\r\n");
    // One block is 40 bytes, so 200 of them make 8000. With the full set of properties that a save
    // writes, the file passes 9000 bytes, well over the 4096 at which the next save is stopped.
    for (int i = 0; i < 200; ++i)
        text += kUnknownTemplate;
    writeBytes(file, text);
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    TEditMnemo w;
    // This first save succeeds and fixes the two reference states: the file now holds saved, and
    // the backup holds text, the bytes from before the save. The failing saves below must leave
    // both as they are.
    ASSERT_TRUE(w.SaveSettings());
    const QByteArray saved = readBytes(file);
    ASSERT_GT(saved.size(), 9000);
    // Makes the next save differ from the file; without a change, an overwritten file would look
    // the same as a preserved one.
    w.GridMain_ = 9;
    bool ok = true;
    {
        testsupport::FileSizeLimit full(4096);
        ok = w.SaveSettings();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Сбой при сохранении настроек редактора"));
    EXPECT_TRUE(
        answers.LastAsked().Details.endsWith(QStringLiteral("записано 4096 байт из %1.").arg(saved.size())))
        << answers.LastAsked().Details.toStdString();
    EXPECT_EQ(readBytes(file), saved);
    EXPECT_EQ(readBytes(backup), text);

    // A device that fails when the file is synced or closed: no backup is
    // taken and the file stays.
    for (const auto call : {testsupport::DeviceFailure::Sync, testsupport::DeviceFailure::Close}) {
        {
            testsupport::DeviceFailure failing(call);
            ok = w.SaveSettings();
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Сбой при сохранении настроек редактора"));
        // The failing device reports EIO for the sync as well as for the close, so both rounds
        // expect the same details: the settings file's path, a line break and the system's error
        // text.
        EXPECT_EQ(answers.LastAsked().Details, file + QStringLiteral("\r\n") + deviceErrorText(EIO));
        EXPECT_EQ(readBytes(file), saved);
        EXPECT_EQ(readBytes(backup), text);
    }

    // A backup that cannot be kept stops the save with its own message.
    ASSERT_TRUE(QFile::remove(backup));
    // A folder with something in it stands where the backup belongs. It can be neither overwritten
    // by a file nor removed as an empty folder, so the backup step is sure to fail.
    ASSERT_TRUE(QDir().mkpath(backup + QStringLiteral("/inner")));
    EXPECT_FALSE(w.SaveSettings());
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Не смог создать резервную копию файла \"") + file + QStringLiteral("\"."));
    EXPECT_EQ(readBytes(file), saved);
    QDir(backup).removeRecursively();
    w.DirAndExeName = QDir::current().filePath(QStringLiteral("scratch"));
}

TEST_F(SettingsTest, ASettingsPathThatIsAFolderIsReportedNotThrown)
{
    const QString file = mainFile();
    ASSERT_TRUE(QDir().mkpath(file));
    auto w = std::make_unique<TEditMnemo>();
    // Destroying the window starts the write to a path that is a folder. The unique_ptr lets the
    // test place that moment inside the check, since an exception leaving a destructor would
    // normally end the program.
    EXPECT_NO_THROW(w.reset());
    EXPECT_TRUE(askedAnything(QStringLiteral("Сбой при")));
    EXPECT_TRUE(QFileInfo(file).isDir());
}

TEST_F(SettingsTest, ASecondWindowStartsBesideTheCurrentOneWithTheMainGrid)
{
    TEditMnemo main;
    main.move(50, 60);
    main.resize(600, 400);
    main.GridMain_ = 3;
    main.GridColorS_ = 0x777777;
    // A new window takes its position and grid from CurEditMnemo, so this must be set before the
    // second one is created. The main window has not been written to disk yet, which shows the
    // grid is copied from memory. The position is 50 + 100 and 60 + 100.
    CurEditMnemo = &main;
    TEditMnemo second;
    EXPECT_EQ(second.pos(), QPoint(150, 160));
    EXPECT_EQ(second.GridMain_, 3);
    EXPECT_EQ(second.GridColorS_, 0x777777);
    EXPECT_TRUE(second.miTools->isChecked());
    EXPECT_TRUE(second.TBarOpenClose->isVisibleTo(&second));
    // The global would otherwise go on pointing at main after main is destroyed at the end of the
    // test.
    CurEditMnemo = nullptr;
}

TEST_F(SettingsTest, ADamagedSettingsBlockLosesNothingOverTwoRuns)
{
    // The program-wide lists follow the damage, so none of them is read.
    const QByteArray file = "object TSaveComponent\r\n  GridMain = 3\r\n  Tools = ???\r\n"
                            "  Colors = (\r\n    'Keep me'\r\n    1234567)\r\n"
                            "  DistrictColors = (\r\n    'North'\r\n    7654321)\r\nend\r\n" +
                            kLineTemplate;
    const QString path = mainFile();
    const QString backup = QFileInfo(path).path() + QStringLiteral("/") + QFileInfo(path).completeBaseName() +
                           QStringLiteral(".~fi");
    writeBytes(path, file);
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    // The first run rewrites the damaged file, and the second reads that result and rewrites it
    // again, moving the first output into the backup. A loss that shows just on the second pass is
    // therefore caught, in the file or in the backup.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        {
            TEditMnemo w;
            EXPECT_TRUE(askedAnything(QStringLiteral("Сбой при восстановлении настроек редактора")));
        }
        for (const QString &f : {path, backup}) {
            const QByteArray text = readBytes(f);
            EXPECT_TRUE(text.contains("'Keep me'") && text.contains("1234567")) << f.toStdString();
            EXPECT_TRUE(text.contains("7654321")) << f.toStdString();
            EXPECT_TRUE(text.contains("object TLine")) << f.toStdString();
        }
    }
}

TEST_F(SettingsTest, WindowSizesFromTheFileStayWithinTheDesktop)
{
    // On a desktop smaller than the form the form's own size is the limit.
    const QSize form = TEditMnemo().size();
    const QRect desk = DesktopRect();
    // The larger of desktop and form is the upper limit for each direction. On a desktop 800 wide
    // with a form 1000 wide, a stored 100000 becomes 1000. At the other end, -20 and 0 are both
    // raised to 100.
    const int maxW = std::max(desk.width(), form.width()), maxH = std::max(desk.height(), form.height());
    struct Case {
        int w, h;
        int wantW, wantH;
    } cases[] = {
        {640, 480, 640, 480},
        {100000, 70000, maxW, maxH},
        {-20, 0, 100, 100},
    };
    const QString path = mainFile();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        writeBytes(path, carrier(QStringLiteral(
                                     "  WindowState = wsNormal\r\n  EditMnemoW = %1\r\n  EditMnemoH = %2\r\n")
                                     .arg(c.w)
                                     .arg(c.h)
                                     .toLatin1()));
        TEditMnemo w;
        EXPECT_EQ(w.width(), c.wantW);
        EXPECT_EQ(w.height(), c.wantH);
        w.DirAndExeName = QDir::current().filePath(QStringLiteral("scratch"));
    }
}
