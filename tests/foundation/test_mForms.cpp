// The video-wall base of the tool dialogs: transparency, screens, the F11
// keys and the context menu items, with the settings in Temp.tmp.

#include "foundation/TempTmp.h"
#include "foundation/mForms.h"
#include "platform/core/IniFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTimer>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// A small tool dialog with the parts TMForm acts on: a toolbar, a status bar and, on request,
// menus. Its class name is also the name from which the fixture builds the settings section, so
// the two must change together.
class TFWallTool : public TMForm
{
    Q_OBJECT
public:
    explicit TFWallTool(bool ownPopup = false, bool controlMenus = false)
    {
        auto *lay = new QVBoxLayout(this);
        Bar = new QToolBar(this);
        Status = new QStatusBar(this);
        lay->addWidget(Bar);
        lay->addWidget(Status);
        if (controlMenus)
            addControlMenus();
        if (ownPopup) {
            Popup = new QMenu(this);
            Popup->setObjectName(QStringLiteral("PopupMenu1"));
            SetPopupMenu(Popup);
        }
        // This comes last because the form's menu items are added to menus that already exist; a
        // popup or control menu created afterwards would be missed.
        AfterConstruction();
    }
    // Menus of its controls: a list's context menu, a print button's menu, and
    // the menu of a frame placed on the dialog.
    void addControlMenus()
    {
        auto *list = new QListWidget(this);
        ListMenu = new QMenu(list);
        layout()->addWidget(list);
        auto *print = new QToolButton(this);
        ButtonMenu = new QMenu(print);
        ButtonMenu->addAction(QStringLiteral("Изменить настройки. Печать."));
        print->setMenu(ButtonMenu);
        layout()->addWidget(print);
        auto *frame = new QWidget(this);
        // The property marks the widget as a frame, and that mark is what keeps its menu from
        // getting the form's items.
        frame->setProperty(FrameProperty, true);
        FrameMenu = new QMenu(new QToolButton(frame));
        layout()->addWidget(frame);
    }
    QMenu *ListMenu = nullptr, *ButtonMenu = nullptr, *FrameMenu = nullptr;
    QToolBar *Bar;
    QStatusBar *Status;
    QMenu *Popup = nullptr;
};

namespace
{

class MForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings path is a global, so it points into a temporary directory during the test
        // and is put back afterwards. The wall size is global too and a form may change it, so it
        // is set anew for each test.
        saved = TempTmpFileName;
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        WDISP = 4;
        HDISP = 2;
    }
    void TearDown() override { TempTmpFileName = saved; }
    void write(const QString &key, const QString &value)
    {
        TIniFile ini(TempTmpFileName);
        ini.WriteString(TempTmpSectionName(QStringLiteral("TFWallTool")), key, value);
    }
    QString read(const QString &key)
    {
        return TIniFile(TempTmpFileName).ReadString(TempTmpSectionName(QStringLiteral("TFWallTool")), key, {});
    }
    // Gives the first checked item of the named menu, or null when the menu does not exist or
    // nothing in it is checked.
    static QAction *checkedOf(const QWidget *w, const QString &menuName)
    {
        const QMenu *m = w->findChild<QMenu *>(menuName);
        for (QAction *a : m ? m->actions() : QList<QAction *>())
            if (a->isChecked())
                return a;
        return nullptr;
    }
    QTemporaryDir dir;
    QString saved;
};

// The event is delivered directly and handled before the call returns, so the form needs no focus
// and the result can be checked at once.
void press(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(MForms, TransparencyFromTheStateFile)
{
    struct Case {
        const char *T;
        int Alpha;
        const char *Item;
    };
    // Alpha 255 is opaque, and the menu shows the transparency: 128 is about half, so "50%". The
    // value 10 is raised to 51, a fifth of 255, which is the "80%" item and keeps the form from
    // fading out of sight. An empty value counts as opaque.
    const Case cases[] = {{"10", 51, "80%"}, {"128", 128, "50%"}, {"255", 255, "0%"}, {"", 255, "0%"}};
    for (const Case &c : cases) {
        write(QStringLiteral("T"), QString::fromLatin1(c.T));
        TFWallTool f;
        EXPECT_EQ(f.GetFormTransparent(), c.Alpha) << c.T;
        EXPECT_NEAR(f.windowOpacity(), c.Alpha / 255.0, 0.01);
        QAction *item = checkedOf(&f, QStringLiteral("smTransparent0"));
        ASSERT_TRUE(item) << c.T;
        EXPECT_EQ(item->text(), QString::fromUtf8(c.Item)) << c.T;
    }
}

TEST_F(MForms, TransparencyItemSetsAlphaAndIsKeptOnlyWhenChanged)
{
    {
        TFWallTool f;
        QMenu *m = f.findChild<QMenu *>(QStringLiteral("smTransparent0"));
        ASSERT_TRUE(m);
        QAction *item = f.findChild<QAction *>(QStringLiteral("NA_50"));
        ASSERT_TRUE(item);
        item->trigger();
        EXPECT_EQ(f.GetFormTransparent(), 128);
        EXPECT_TRUE(item->isChecked());
    }
    // The form is destroyed by now, so a value saved as late as its destructor is in the file. The
    // wall size and screen mode are expected there too, although only the transparency was
    // touched.
    EXPECT_EQ(read(QStringLiteral("T")), QStringLiteral("128"));
    EXPECT_EQ(read(QStringLiteral("WDISP")), QStringLiteral("4"));
    EXPECT_EQ(read(QStringLiteral("ScreenSave")), QStringLiteral("0"));
}

TEST_F(MForms, ClampsOfTheStateFile)
{
    write(QStringLiteral("WDISP"), QStringLiteral("0"));
    write(QStringLiteral("HDISP"), QStringLiteral("-3"));
    write(QStringLiteral("ScreenSave"), QStringLiteral("9"));
    TFWallTool f;
    // Both globals were 4 and 2 before, so the form's construction must have read 0 and -3 and
    // raised them to 1. The unknown mode 9 falls back to ssmNone.
    EXPECT_EQ(WDISP, 1);
    EXPECT_EQ(HDISP, 1);
    EXPECT_EQ(f.ScreenSaveMode(), ssmNone);
    EXPECT_EQ(VideoWallCells(QRect(0, 0, 1600, 900), 0, 0), QList<QRect>{QRect(0, 0, 1600, 900)});
}

TEST_F(MForms, ScreensOfTheVideoWall)
{
    const QList<QRect> one{QRect(0, 0, 1600, 900)};
    const QList<QRect> three{QRect(0, 0, 100, 100), QRect(100, 0, 100, 100), QRect(200, 0, 100, 100)};
    const QRect desk3(0, 0, 300, 100);
    struct Case {
        const char *MSS;
        QList<QRect> Monitors;
        QRect Desktop, Expected;
    };
    // Screens are numbered from 1, so "2,3," joins the second and third monitors into x from 100
    // to 300. An empty list, a list without numbers and "7,8" with three monitors fall back to the
    // whole desktop.
    const Case cases[] = {
        {"01,02,", one, one[0], one[0]},
        {"2,3,", three, desk3, QRect(100, 0, 200, 100)},
        {"10", three, desk3, three[0]},
        {"", three, desk3, desk3},
        {"7,8", three, desk3, desk3},
        {"x,,", three, desk3, desk3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UseScreensArea(QString::fromLatin1(c.MSS), c.Monitors, c.Desktop), c.Expected) << c.MSS;
    EXPECT_EQ(ScreenNumbers(QStringLiteral("01,02,")), (QList<int>{1, 2}));
    // Cells run row by row. Four columns and two rows over 400 by 200 make cells of 100 by 100,
    // and index 5 is the second cell of the second row.
    EXPECT_EQ(VideoWallCells(QRect(0, 0, 400, 200), 4, 2).value(5), QRect(100, 100, 100, 100));
}

TEST_F(MForms, F11HidesToolsAndCaptionAndRestoresExactlyThose)
{
    TFWallTool f;
    f.Status->hide(); // hidden before: stays hidden
    f.show();
    press(&f, Qt::Key_F11);
    EXPECT_FALSE(f.ToolsVisible());
    EXPECT_FALSE(f.Bar->isVisible());
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    press(&f, Qt::Key_F11);
    EXPECT_TRUE(f.ToolsVisible());
    // Changing the window flags hides a Qt window, so this also proves that the form was shown
    // again afterwards.
    EXPECT_TRUE(f.Bar->isVisible());
    EXPECT_FALSE(f.Status->isVisible());
    EXPECT_FALSE(f.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(MForms, CtrlF11OnAMaximisedWindowWithToolsOnlyHidesTheTools)
{
    TFWallTool f;
    f.showMaximized();
    ASSERT_TRUE(f.windowState() & Qt::WindowMaximized);
    press(&f, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(f.ToolsVisible());
    // With the tools already hidden the same key goes the other way: it leaves the maximised state
    // and brings the tools back in one step.
    press(&f, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_FALSE(f.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(f.ToolsVisible());
}

// Full screen from the state file: borderless over the chosen screens (here
// the one monitor, in the window manager's full screen); a maximised dialog
// takes the chosen screens too. The key is written back only when changed.
TEST_F(MForms, FullScreenAndMaximisedGoOverTheChosenScreens)
{
    write(QStringLiteral("FullScreen"), QStringLiteral("1"));
    {
        TFWallTool f;
        EXPECT_TRUE(f.FullScreenMode());
        EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(f.windowState() & Qt::WindowFullScreen);
        EXPECT_EQ(f.geometry(), f.UseScreens());
        // The marker is written behind the form's back while it is alive. If the form saved the
        // unchanged setting on its way out, it would overwrite the marker.
        write(QStringLiteral("FullScreen"), QStringLiteral("untouched"));
    }
    EXPECT_EQ(read(QStringLiteral("FullScreen")), QStringLiteral("untouched"));
}

// The right button opens the form's menu over any control without a menu
// of its own; an edit control keeps its own edit menu.
TEST_F(MForms, RightClickOpensTheFormMenuButNotOverAnEdit)
{
    TFWallTool f;
    auto *label = new QLabel(QStringLiteral("Метка"), &f);
    auto *edit = new QLineEdit(&f);
    f.layout()->addWidget(label);
    f.layout()->addWidget(edit);
    f.show();
    auto rightClick = [](QWidget *w) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(w, &e);
    };
    ASSERT_NE(f.FormPopup(), nullptr);
    // Queued before the click, so that the next turn of the event loop closes the edit's own menu,
    // recognised by its parent. Passing edit as context cancels the callback should the edit be
    // gone.
    QTimer::singleShot(0, edit, [edit] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible() && m->parent() == edit)
                m->close();
    });
    rightClick(edit);
    EXPECT_FALSE(f.FormPopup()->isVisible());
    rightClick(label);
    EXPECT_TRUE(f.FormPopup()->isVisible());
    f.FormPopup()->close();
}

TEST_F(MForms, OwnPopupGetsTheItemsWithSuffixOne)
{
    TFWallTool f(true);
    // The form adds its items to the menu it was given and makes no second one, so nothing with
    // suffix 0 may exist.
    EXPECT_EQ(f.FormPopup(), f.Popup);
    EXPECT_TRUE(f.findChild<QMenu *>(QStringLiteral("smTransparent1")));
    EXPECT_FALSE(f.findChild<QMenu *>(QStringLiteral("smTransparent0")));
    EXPECT_TRUE(f.findChild<QAction *>(QStringLiteral("smMultiScreen1")));
    EXPECT_TRUE(f.findChild<QAction *>(QStringLiteral("ssmCombi1")));
}

// The menus of controls are not the form's own: the form still gets its menu
// (suffix 0), and every menu of its controls, however deep, gets the items;
// a frame's menu stays its own.
TEST_F(MForms, ControlMenusGetTheItemsBesideTheFormMenu)
{
    TFWallTool f(false, true);
    ASSERT_NE(f.FormPopup(), nullptr);
    auto items = [](const QMenu *m) {
        QStringList out;
        for (const QAction *a : m->actions())
            if (a->objectName().startsWith(QLatin1String("smMultiScreen")))
                out << a->objectName();
        return out;
    };
    EXPECT_EQ(items(f.FormPopup()), QStringList{"smMultiScreen0"});
    // From the last menu to the first.
    EXPECT_EQ(items(f.ButtonMenu), QStringList{"smMultiScreen1"});
    // The list's menu was created before the button's, so counting from the last to the first
    // gives the button 1 and the list 2.
    EXPECT_EQ(items(f.ListMenu), QStringList{"smMultiScreen2"});
    EXPECT_TRUE(items(f.FrameMenu).isEmpty());
    EXPECT_EQ(f.ButtonMenu->actions().value(0)->text(), "Изменить настройки. Печать.") << "its own item first";
}

TEST_F(MForms, VideoWallOkStoresTheChosenScreens)
{
    TFWallTool f;
    // The hook takes the place of the modal loop: it works the dialog itself and returns the
    // result. It is static and shared by all forms, so it has to be reset after use.
    TMForm::VideoWallDialogHook() = [](QDialog *d) {
        for (const char *n : {"S0", "S1"})
            if (auto *b = d->findChild<QAbstractButton *>(QLatin1String(n)))
                b->setChecked(true);
        d->findChild<QAbstractButton *>(QStringLiteral("btnOK"))->click();
        return d->result();
    };
    EXPECT_EQ(f.ShowVideoWallDialog(), int(QDialog::Accepted));
    TMForm::VideoWallDialogHook() = nullptr;
    // The buttons S0 and S1 count from 0, while the stored list counts from 1 with two digits.
    EXPECT_EQ(f.ScreensList(), QStringLiteral("01,02,"));
    // The form is still alive, so the choice is written when OK is pressed and does not wait for
    // the destructor.
    EXPECT_EQ(read(QStringLiteral("MSS")), QStringLiteral("01,02,"));
}

// A click toggles a screen and starts painting: moving over other screens
// gives them its state; the next click ends painting and toggles nothing.
// Every screen lies wholly inside the panel, the last column too.
TEST_F(MForms, VideoWallPaintsOverTheScreensAndShowsThemWhole)
{
    TFWallTool f;
    // Set after the form exists, because its construction also sets these two from the state file.
    // Five by three gives the 15 screens checked below.
    WDISP = 5;
    HDISP = 3;
    TMForm::VideoWallDialogHook() = [](QDialog *d) {
        auto screen = [d](int i) { return d->findChild<QAbstractButton *>(QStringLiteral("S%1").arg(i)); };
        QWidget *panel = d->findChild<QWidget *>(QStringLiteral("pnScreens"));
        for (int i = 0; i < 15; ++i) {
            EXPECT_TRUE(panel->rect().contains(screen(i)->geometry())) << i;
            EXPECT_FALSE(screen(i)->isChecked());
        }
        auto enter = [&](int i) {
            QEvent e(QEvent::Enter);
            QCoreApplication::sendEvent(screen(i), &e);
        };
        screen(0)->click();
        enter(1);
        enter(6);
        screen(2)->click(); // ends painting
        enter(3);
        screen(4)->click(); // paints again, switching 4 on
        enter(0);
        screen(4)->click();
        // Click 0 switches it on and the strokes over 1 and 6 copy that. The click on 2 just ends
        // painting, so 2 and 3 stay off. Click 4 goes on and paints again, 0 is already on, and
        // the last click leaves 4 as it is. That makes 0, 1, 4 and 6, stored as 01, 02, 05 and 07.
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(screen(i)->isChecked(), i == 0 || i == 1 || i == 4 || i == 6) << i;
        d->findChild<QAbstractButton *>(QStringLiteral("btnOK"))->click();
        return d->result();
    };
    EXPECT_EQ(f.ShowVideoWallDialog(), int(QDialog::Accepted));
    TMForm::VideoWallDialogHook() = nullptr;
    EXPECT_EQ(f.ScreensList(), QStringLiteral("01,02,05,07,"));
}

TEST_F(MForms, VideoWallShowsAtMostItsTableOfScreens)
{
    EXPECT_EQ(VideoWallCells(QRect(0, 0, 3200, 3200), 32, 32).size(), MaxVideoWallScreens);
    // 32 by 32 would be 1024 cells, but the list is cut at the limit. The last cell is in row 31,
    // column 7, so its index is 31 * 32 + 7 = 999.
    EXPECT_EQ(VideoWallCells(QRect(0, 0, 3200, 3200), 32, 32).last(), QRect(700, 3100, 100, 100));
}

#include "test_mForms.moc"
