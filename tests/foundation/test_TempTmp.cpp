#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/WindowFrame.h"
#include "platform/core/AnsiText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

// Two form classes of their own, so each has its own section.
class TFSizeable : public QDialog
{
    Q_OBJECT
public:
    TFSizeable()
    {
        Edit = new QLineEdit(this);
        Edit->setObjectName(QStringLiteral("edName"));
        Check = new QCheckBox(this);
        Check->setObjectName(QStringLiteral("cbAll"));
        List = new QTreeWidget(this);
        List->setObjectName(QStringLiteral("lvItems"));
        List->setColumnCount(3);
    }
    QLineEdit *Edit;
    QCheckBox *Check;
    QTreeWidget *List;
};

class TFFixed : public QDialog
{
    Q_OBJECT
public:
    TFFixed() { setFixedSize(300, 200); }
};

namespace
{

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

struct TempTmpTest : ::testing::Test {
    QTemporaryDir dir;
    QString savedFileName;
    void SetUp() override
    {
        savedFileName = TempTmpFileName;
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)});
    }
    void TearDown() override
    {
        TempTmpFileName = savedFileName;
        setScreenLayoutForTesting({});
    }
    QString section(const char *cls) const { return TempTmpProgramName().section('.', 0, 0) + '.' + cls; }
};

} // namespace

TEST_F(TempTmpTest, SectionIsProgramNameDotClassName)
{
    TFSizeable form;
    const QString program = TempTmpProgramName();
    ASSERT_FALSE(program.isEmpty());
    EXPECT_FALSE(program.contains('.')); // no extension on this system
    EXPECT_EQ(TempTmpSectionName(&form), program + QStringLiteral(".TFSizeable"));
    TTempTmp t(&form);
    EXPECT_EQ(t.SectionName(), program + QStringLiteral(".TFSizeable"));
    EXPECT_EQ(t.FileName(), TempTmpFileName);
}

TEST_F(TempTmpTest, BoundsAndControlValuesSurviveARun)
{
    {
        TFSizeable form;
        form.setGeometry(150, 120, 640, 480);
        form.Edit->setText(QStringLiteral("Подстанция 1"));
        form.Check->setChecked(true);
        form.List->header()->resizeSection(1, 137);
        TTempTmp t(&form);
        t.SaveBounds();
        t.WriteString(QStringLiteral("edName.Text"), form.Edit->text());
        t.WriteBool(QStringLiteral("cbAll.Checked"), form.Check->isChecked());
        t.SaveColumnListView(form.List);
    }
    // The file on disk, as the Windows rules write it.
    const QString text = fromAnsi(readAll(TempTmpFileName));
    EXPECT_TRUE(text.contains(QStringLiteral("[") + section("TFSizeable") + QStringLiteral("]\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Left=150\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Width=640\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("cbAll.Checked=1\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("lvItems.Columns[1].Width=137\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("WindowState")));

    TFSizeable again;
    TTempTmp t(&again);
    t.LoadBounds(40);
    t.LoadColumnListView(again.List);
    again.Edit->setText(t.ReadString(QStringLiteral("edName.Text"), QString()));
    again.Check->setChecked(t.ReadBool(QStringLiteral("cbAll.Checked"), false));
    EXPECT_EQ(again.geometry(), QRect(150, 120, 640, 480));
    EXPECT_EQ(again.Edit->text(), QStringLiteral("Подстанция 1"));
    EXPECT_TRUE(again.Check->isChecked());
    EXPECT_EQ(again.List->header()->sectionSize(1), 137);
    EXPECT_EQ(t.ReadInteger(QStringLiteral("missing"), -5), -5);
}

TEST_F(TempTmpTest, HandWrittenCp1251FileReadsBack)
{
    QFile f(TempTmpFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString body = QStringLiteral("[other]\r\nLeft=1\r\n[") + section("TFSizeable") +
                         QStringLiteral("]\r\nleft=33\r\nTOP=44\r\nWidth=500\r\nHeight=400\r\n"
                                        "edName.Text=Схема №2\r\ncbAll.Checked=7\r\nNum=abc\r\n");
    f.write(toAnsi(body));
    f.close();

    TFSizeable form;
    TTempTmp t(&form);
    t.LoadBounds(40);
    EXPECT_EQ(form.geometry(), QRect(33, 44, 500, 400));
    EXPECT_EQ(t.ReadString(QStringLiteral("EDNAME.TEXT"), QString()), QStringLiteral("Схема №2"));
    EXPECT_TRUE(t.ReadBool(QStringLiteral("cbAll.Checked"), false)); // any non-zero number
    EXPECT_EQ(t.ReadInteger(QStringLiteral("Num"), 9), 9);           // not a number: default
}

TEST_F(TempTmpTest, FixedDialogKeepsItsDesignedSize)
{
    {
        TIniFile ini(TempTmpFileName);
        ini.WriteInteger(section("TFFixed"), QStringLiteral("Width"), 900);
        ini.WriteInteger(section("TFFixed"), QStringLiteral("Height"), 700);
    }
    TFFixed form;
    form.move(40, 50);
    TTempTmp t(&form);
    t.SaveBounds();
    EXPECT_EQ(t.ReadInteger(QStringLiteral("Left"), -1), 40);
    EXPECT_FALSE(t.ValueExists(t.SectionName(), QStringLiteral("Width")));
    EXPECT_FALSE(t.ValueExists(t.SectionName(), QStringLiteral("Height")));

    // The same through an explicit border style of a form.
    TFSizeable styled;
    styled.setProperty("BorderStyle", QStringLiteral("bsDialog"));
    TTempTmp s(&styled);
    s.SaveBounds();
    EXPECT_FALSE(s.ValueExists(s.SectionName(), QStringLiteral("Width")));
}

TEST_F(TempTmpTest, FormIsBroughtBackInsideTheDesktop)
{
    // Saved on a monitor that is gone.
    TFSizeable form;
    {
        TTempTmp t(&form);
        t.WriteInteger(QStringLiteral("Left"), 2500);
        t.WriteInteger(QStringLiteral("Top"), 100);
        t.WriteInteger(QStringLiteral("Width"), 1200);
        t.WriteInteger(QStringLiteral("Height"), 900);
        t.LoadBounds(40);
    }
    EXPECT_EQ(form.geometry(), QRect(720, 100, 1200, 900));

    // Larger than the desktop: the desktop's size at its corner.
    {
        TTempTmp t(&form);
        t.WriteInteger(QStringLiteral("Left"), -300);
        t.WriteInteger(QStringLiteral("Width"), 4000);
        t.WriteInteger(QStringLiteral("Height"), 3000);
        t.LoadBounds(40);
    }
    EXPECT_EQ(form.geometry(), QRect(0, 0, 1920, 1080));
}

// The file keeps a window's outer frame: saved and restored, a window lands
// where it was with its title bar, and bounds from another installation put
// the whole frame, title bar included, on the screen.
TEST_F(TempTmpTest, BoundsAreTheOuterFrameAndTheTitleBarLandsOnTheScreen)
{
    TFSizeable shown;
    shown.resize(400, 300);
    shown.move(100, 120);
    shown.show();
    QApplication::processEvents();
    const QRect frame = shown.frameGeometry();
    ASSERT_NE(frame.size(), shown.size()) << "the platform draws no frame";
    {
        TTempTmp t(&shown);
        t.SaveBounds();
        EXPECT_EQ(t.ReadInteger(QStringLiteral("Left"), 0), frame.x());
        EXPECT_EQ(t.ReadInteger(QStringLiteral("Top"), 0), frame.y());
        EXPECT_EQ(t.ReadInteger(QStringLiteral("Width"), 0), frame.width());
        EXPECT_EQ(t.ReadInteger(QStringLiteral("Height"), 0), frame.height());
    }
    struct Case {
        int left, top, width, height;
        QRect frame; // where the window's frame lands
    } cases[] = {
        {frame.x(), frame.y(), frame.width(), frame.height(), frame},
        {-50, -40, 500, 400, QRect(0, 0, 500, 400)},        // title bar above the screen
        {1800, 1000, 500, 400, QRect(1420, 680, 500, 400)}, // hanging off the corner
        {200, 0, 500, 400, QRect(200, 0, 500, 400)},        // the frame's top on the screen's top
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
        TFSizeable form;
        {
            TTempTmp t(&form);
            t.WriteInteger(QStringLiteral("Left"), c.left);
            t.WriteInteger(QStringLiteral("Top"), c.top);
            t.WriteInteger(QStringLiteral("Width"), c.width);
            t.WriteInteger(QStringLiteral("Height"), c.height);
            t.LoadBounds(40);
        }
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.frameGeometry(), c.frame);
        EXPECT_GE(form.geometry().top(), form.frameGeometry().top());
    }
    // Fitting a shown window fits its frame.
    shown.move(-30, -30);
    FitFormToScreens(&shown);
    QApplication::processEvents();
    EXPECT_EQ(shown.frameGeometry().topLeft(), QPoint(0, 0));
}

// A window opened and closed unchanged keeps its bounds exactly, session
// after session: saved once it is hidden (as a window is when it goes), the
// frame it had is what is kept, not its inside with a frame lost.
TEST_F(TempTmpTest, AWindowOpenedAndClosedUnchangedKeepsItsFrameSessionAfterSession)
{
    // As the program does: windows are placed again once their frame is known.
    KeepWindowsOnScreenAndDialogsOnTop();
    const QRect first(300, 126, 520, 410);
    {
        TIniFile ini(TempTmpFileName);
        ini.WriteInteger(section("TFSizeable"), QStringLiteral("Left"), first.x());
        ini.WriteInteger(section("TFSizeable"), QStringLiteral("Top"), first.y());
        ini.WriteInteger(section("TFSizeable"), QStringLiteral("Width"), first.width());
        ini.WriteInteger(section("TFSizeable"), QStringLiteral("Height"), first.height());
    }
    QRect shownBefore;
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE(session);
        TFSizeable form;
        TTempTmp(&form).LoadBounds(40);
        form.show();
        QApplication::processEvents();
        ASSERT_NE(form.frameGeometry().size(), form.size()) << "the platform draws no frame";
        EXPECT_EQ(form.frameGeometry(), first);
        if (session > 0) {
            EXPECT_EQ(form.geometry(), shownBefore);
        }
        shownBefore = form.geometry();
        form.hide();
        QApplication::processEvents();
        TTempTmp::SaveBoundsOnDestroy(&form);
        TTempTmp t(&form);
        EXPECT_EQ(QRect(t.ReadInteger(QStringLiteral("Left"), 0), t.ReadInteger(QStringLiteral("Top"), 0),
                        t.ReadInteger(QStringLiteral("Width"), 0), t.ReadInteger(QStringLiteral("Height"), 0)),
                  first);
    }
    // A window sized by its inside (the editor window's own settings) keeps
    // that inside when it comes up first, its frame unknown until then.
    TFSizeable inside;
    inside.move(40, 60);
    inside.resize(516, 406);
    inside.show();
    QApplication::processEvents();
    EXPECT_EQ(inside.size(), QSize(516, 406));
}

// Under X11 the toolkit may go on believing in the empty frame it saw before
// the window manager framed a window: the bounds must rest on the window's
// inside and the window manager's frame alone, or they creep by the frame
// every session (1 px right, a title bar down).
TEST_F(TempTmpTest, BoundsStayPutOverSessionsWhateverFrameTheToolkitBelievesIn)
{
    KeepWindowsOnScreenAndDialogsOnTop();
    const QMargins frame(1, 20, 1, 5);
    setWindowFrameForTesting(frame);
    const QRect first(350, 320, 402, 325);
    TIniFile ini(TempTmpFileName);
    const QString sizeable = section("TFSizeable");
    ini.WriteInteger(sizeable, QStringLiteral("Left"), first.x());
    ini.WriteInteger(sizeable, QStringLiteral("Top"), first.y());
    ini.WriteInteger(sizeable, QStringLiteral("Width"), first.width());
    ini.WriteInteger(sizeable, QStringLiteral("Height"), first.height());
    const auto saved = [&] {
        return QRect(ini.ReadInteger(sizeable, QStringLiteral("Left"), 0),
                     ini.ReadInteger(sizeable, QStringLiteral("Top"), 0),
                     ini.ReadInteger(sizeable, QStringLiteral("Width"), 0),
                     ini.ReadInteger(sizeable, QStringLiteral("Height"), 0));
    };
    struct Session {
        const char *Name;
        bool Show;
    } sessions[] = {
        {"shown", true}, {"shown again", true}, {"never shown", false}, {"shown a third time", true}};
    for (const Session &session : sessions) {
        SCOPED_TRACE(session.Name);
        {
            TFSizeable form;
            TTempTmp(&form).LoadBounds(40);
            if (session.Show) {
                form.show();
                QApplication::processEvents();
                // The inside where the frame leaves it.
                EXPECT_EQ(form.geometry(), first - frame);
                form.hide();
                QApplication::processEvents();
            }
            TTempTmp::SaveBoundsOnDestroy(&form);
        }
        EXPECT_EQ(saved(), first);
    }
    // A window with no place of its own, made and dropped unshown, gets none.
    ini.DeleteKey(sizeable, QStringLiteral("Left"));
    ini.DeleteKey(sizeable, QStringLiteral("Top"));
    {
        TFSizeable form;
        TTempTmp(&form).LoadBounds(40);
        TTempTmp::SaveBoundsOnDestroy(&form);
    }
    EXPECT_FALSE(ini.ValueExists(sizeable, QStringLiteral("Left")));
    EXPECT_FALSE(ini.ValueExists(sizeable, QStringLiteral("Top")));
    setWindowFrameForTesting(std::nullopt);
}

// A window made while the main window is up and dropped after it went (the
// statistics form at exit) saves the size it was given, not its inside with
// the frame it was given by lost: session after session, shown or not.
TEST_F(TempTmpTest, TheSizeLoadedIsTheSizeSavedWhetherOrNotTheWindowIsShown)
{
    KeepWindowsOnScreenAndDialogsOnTop();
    setWindowFrameForTesting(QMargins(1, 24, 1, 1));
    TIniFile ini(TempTmpFileName);
    const QString sizeable = section("TFSizeable");
    struct Case {
        const char *Name;
        bool Placed, Shown;
    } cases[] = {
        {"never shown, no stored place", false, false},
        {"never shown, a stored place", true, false},
        {"shown, no stored place", false, true},
        {"shown, a stored place", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ini.EraseSection(sizeable);
        if (c.Placed) {
            ini.WriteInteger(sizeable, QStringLiteral("Left"), 300);
            ini.WriteInteger(sizeable, QStringLiteral("Top"), 200);
        }
        ini.WriteInteger(sizeable, QStringLiteral("Width"), 480);
        ini.WriteInteger(sizeable, QStringLiteral("Height"), 320);
        for (int session = 0; session < 4; ++session) {
            SCOPED_TRACE(session);
            auto main = std::make_unique<QWidget>();
            main->setGeometry(100, 100, 700, 500);
            main->show();
            QApplication::processEvents();
            {
                TFSizeable form;
                TTempTmp(&form).LoadBounds(40);
                if (c.Shown) {
                    form.show();
                    QApplication::processEvents();
                    EXPECT_EQ(form.size(), QSize(478, 295));
                    form.hide();
                    QApplication::processEvents();
                }
                main.reset();
                TTempTmp::SaveBoundsOnDestroy(&form);
            }
            EXPECT_EQ(QSize(ini.ReadInteger(sizeable, QStringLiteral("Width"), 0),
                            ini.ReadInteger(sizeable, QStringLiteral("Height"), 0)),
                      QSize(480, 320));
            if (c.Placed) {
                EXPECT_EQ(QPoint(ini.ReadInteger(sizeable, QStringLiteral("Left"), 0),
                                 ini.ReadInteger(sizeable, QStringLiteral("Top"), 0)),
                          QPoint(300, 200));
            }
            EXPECT_EQ(ini.ValueExists(sizeable, QStringLiteral("Left")), c.Placed || c.Shown);
        }
    }
    setWindowFrameForTesting(std::nullopt);
}

TEST_F(TempTmpTest, ChildControlKeepsAllFourValuesAndIsNeverClamped)
{
    TFSizeable form;
    form.List->setGeometry(5000, 6000, 3000, 2500);
    {
        TTempTmp t(form.List);
        t.SetSectionName(QStringLiteral("Panel"));
        t.SaveBounds();
    }
    form.List->setGeometry(0, 0, 10, 10);
    TTempTmp t(form.List);
    t.SetSectionName(QStringLiteral("Panel"));
    EXPECT_EQ(t.ReadInteger(QStringLiteral("Width"), 0), 3000);
    t.LoadBounds(40);
    EXPECT_EQ(form.List->geometry(), QRect(5000, 6000, 3000, 2500));
    EXPECT_FALSE(t.ValueExists(QStringLiteral("Panel"), QStringLiteral("WindowState")));
}

TEST_F(TempTmpTest, ExtremeBoundsPlaceTheFormOnTheScreen)
{
    // Values at the ends of the int range are fitted before any arithmetic.
    const QRect desk = DesktopRect();
    const int Max = std::numeric_limits<int>::max(), Min = std::numeric_limits<int>::min();
    struct Case {
        int left, top, width, height;
    } cases[] = {{Max, Max, Max, Max}, {Min, Min, Min, Min}, {Max, Min, 300, 200},
                 {Min, Max, 300, 200}, {Max - 10, 5, 100, Max}, {-1, -1, Min, 50}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.top << " " << c.width << " " << c.height);
        TFSizeable form;
        {
            TTempTmp t(&form);
            t.WriteInteger(QStringLiteral("Left"), c.left);
            t.WriteInteger(QStringLiteral("Top"), c.top);
            t.WriteInteger(QStringLiteral("Width"), c.width);
            t.WriteInteger(QStringLiteral("Height"), c.height);
            t.LoadBounds(40);
        }
        const QRect g = form.geometry();
        EXPECT_TRUE(desk.contains(g.topLeft())) << g.x() << "," << g.y();
        EXPECT_LE(g.width(), desk.width());
        EXPECT_LE(g.height(), desk.height());
        EXPECT_LE(g.x() + g.width(), desk.x() + desk.width());
        EXPECT_LE(g.y() + g.height(), desk.y() + desk.height());
    }

    // A control is not fitted to the screen but kept where a widget can be.
    TFSizeable form;
    {
        TTempTmp t(form.List);
        t.SetSectionName(QStringLiteral("Panel"));
        t.WriteInteger(QStringLiteral("Left"), Min);
        t.WriteInteger(QStringLiteral("Top"), Max);
        t.WriteInteger(QStringLiteral("Width"), Max);
        t.WriteInteger(QStringLiteral("Height"), Min);
        t.LoadBounds(40);
    }
    EXPECT_EQ(form.List->pos(), QPoint(-QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_LE(form.List->width(), QWIDGETSIZE_MAX);
    EXPECT_GE(form.List->height(), 0);
}

TEST_F(TempTmpTest, MaximizedFormSavesItsStateAndRestoredBounds)
{
    TFSizeable form;
    form.setGeometry(100, 80, 500, 300);
    form.show();
    QApplication::processEvents();
    // The bounds it returns to, as its outer frame.
    const QRect normal = form.frameGeometry();
    form.setWindowState(Qt::WindowMaximized);
    {
        TTempTmp t(&form);
        t.SaveBounds();
        EXPECT_EQ(t.ReadString(QStringLiteral("WindowState"), QString()), QStringLiteral("wsMaximized"));
        EXPECT_EQ(t.ReadInteger(QStringLiteral("Width"), 0), normal.width());
        EXPECT_EQ(t.ReadInteger(QStringLiteral("Left"), 0), normal.x());
    }
    TFSizeable next;
    {
        TTempTmp t(&next);
        t.LoadBounds(40);
    }
    EXPECT_TRUE(next.windowState() & Qt::WindowMaximized);

    // Back to normal: the key goes away.
    form.setWindowState(Qt::WindowNoState);
    TTempTmp t(&form);
    t.SaveBounds();
    EXPECT_FALSE(t.ValueExists(t.SectionName(), QStringLiteral("WindowState")));
}

TEST_F(TempTmpTest, UnknownWindowStateIsIgnored)
{
    TFSizeable form;
    TTempTmp t(&form);
    t.WriteString(QStringLiteral("WindowState"), QStringLiteral("wsHuge"));
    t.WriteInteger(QStringLiteral("Left"), 11);
    t.WriteInteger(QStringLiteral("Top"), 12);
    t.LoadBounds(40);
    EXPECT_EQ(form.pos(), QPoint(11, 12));
    EXPECT_EQ(form.windowState(), Qt::WindowNoState);
}

TEST(TempTmpFile, EmptyFileNameBecomesTheCurrentFolderAndStays)
{
    const QString saved = TempTmpFileName;
    const QString savedCwd = QDir::currentPath();
    QTemporaryDir a, b;
    TempTmpFileName.clear();
    ASSERT_TRUE(QDir::setCurrent(a.path()));
    TFFixed form;
    {
        TTempTmp t(&form);
        t.WriteInteger(QStringLiteral("X"), 1);
    }
    EXPECT_EQ(QFileInfo(TempTmpFileName).canonicalFilePath(),
              QFileInfo(QDir(a.path()).filePath(QStringLiteral("Temp.tmp"))).canonicalFilePath());
    // Later forms keep using that file after the current folder changes.
    ASSERT_TRUE(QDir::setCurrent(b.path()));
    {
        TTempTmp t(&form);
        EXPECT_EQ(t.ReadInteger(QStringLiteral("X"), 0), 1);
    }
    EXPECT_FALSE(QFile::exists(QDir(b.path()).filePath(QStringLiteral("Temp.tmp"))));
    QDir::setCurrent(savedCwd);
    TempTmpFileName = saved;
    EXPECT_EQ(LocalTempTmpName, QStringLiteral("./Temp.tmp"));
}

#include "test_TempTmp.moc"

// A window without stored bounds opens centred on the window it belongs to
// (the main window), or on the screen when its form says so; never at the
// screen's corner over the menu bar.
TEST_F(TempTmpTest, WindowWithoutStoredBoundsOpensCentred)
{
    KeepWindowsOnScreenAndDialogsOnTop();
    QWidget main;
    main.setGeometry(300, 200, 900, 600);
    main.show();
    QApplication::processEvents();
    const QRect mainFrame = main.frameGeometry();
    const QRect screen = MonitorRects().value(0);
    struct Case {
        const char *Name;
        bool Parented;
        bool Dialog;
        const char *Position;
        bool OnScreen;
    };
    const Case cases[] = {
        {"dialog of the main window", true, true, nullptr, false},
        {"window of the main window", true, false, nullptr, false},
        {"dialog centred on the screen", true, true, "poScreenCenter", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TFSizeable form;
        if (c.Parented)
            form.setParent(&main, c.Dialog ? Qt::Dialog : Qt::Window);
        if (c.Position)
            form.setProperty("Position", QString::fromLatin1(c.Position));
        form.resize(300, 200);
        {
            TTempTmp t(&form);
            t.EraseSection();
            t.LoadBounds(40);
        }
        form.show();
        QApplication::processEvents();
        const QRect frame = form.frameGeometry();
        const QPoint centre = c.OnScreen ? screen.center() : mainFrame.center();
        EXPECT_NE(frame.topLeft(), QPoint(0, 0));
        EXPECT_LE(std::abs(frame.center().x() - centre.x()), 2) << frame.x() << "," << frame.y();
        EXPECT_LE(std::abs(frame.center().y() - centre.y()), 2) << frame.x() << "," << frame.y();
        form.hide();
        form.setParent(nullptr);
    }
}
