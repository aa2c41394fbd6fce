// The editor window driven with the mouse as a user draws: elements placed
// from the palette, selected with a rubber band, moved as a group and saved.
// With MNEMO_SCREENSHOT set the window is grabbed into that file at the end.

#include "WindowTestSupport.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "window/Compon_.h"
#include "window/Editmnm.h"
#include "window/PaletteImages.h"
#include "window/UnitInit.h"
#include "elements/kinds/Live.h"
#include "elements/kinds/MyImage.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

// The window system's entry for a mouse event, as the toolkit's own tests use it.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace
{

struct EditmnmMouseTest : WindowFolderTest {

    static void mouse(TMSB *box, QEvent::Type type, int x, int y, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPointF pos(x, y);
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent ev(type, pos, box->viewport()->mapToGlobal(pos), b, buttons, mods);
        QApplication::sendEvent(box->viewport(), &ev);
        QApplication::processEvents();
    }
    static void click(TMSB *box, int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(box, QEvent::MouseButtonPress, x, y, Qt::LeftButton, mods);
        mouse(box, QEvent::MouseButtonRelease, x, y, Qt::NoButton, mods);
    }
    static void drag(TMSB *box, int x0, int y0, int x1, int y1)
    {
        mouse(box, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            mouse(box, QEvent::MouseMove, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, Qt::LeftButton);
        mouse(box, QEvent::MouseButtonRelease, x1, y1, Qt::NoButton);
    }
    static void chooseFromMenu(const QString &button, const QString &item)
    {
        QMenu *m = F_Comp->Menu(button);
        ASSERT_NE(m, nullptr) << button.toStdString();
        for (QAction *a : m->actions())
            if (a->text() == item) {
                F_Comp->tbFigureClick(F_Comp->Button(button));
                m->hide();
                a->trigger();
                return;
            }
        FAIL() << item.toStdString();
    }
    template <class T> static std::vector<T *> all(TMSB *box)
    {
        std::vector<T *> r;
        for (TControl *c : box->ControlList())
            if (auto *e = dynamic_cast<T *>(c))
                r.push_back(e);
        return r;
    }
};

} // namespace

// The palette button of the polyline opens its menu and chooses the tool at
// once; the first click on the scheme, made while that menu is still open,
// closes it and is the polyline's first point: A, Shift+B, C draw A-B-C.
TEST_F(EditmnmMouseTest, TheFirstClickAfterTheToolsMenuIsThePolylinesFirstPoint)
{
    TEditMnemo w;
    w.resize(900, 700);
    w.show();
    answers.Queue(newFileAnswer(QStringLiteral("Draw2"), QStringLiteral("Полилиния")));
    w.mFileNew->trigger();
    ASSERT_TRUE(w.VPanelExist());
    QApplication::processEvents();
    TMSB *box = w.VScrollBox();
    ASSERT_NE(F_Comp, nullptr);
    F_Comp->move(w.frameGeometry().right() + 20, w.frameGeometry().top()); // clear of the scheme
    QApplication::processEvents();

    QMenu *menu = F_Comp->Menu(QStringLiteral("tbMyPoliLine"));
    ASSERT_NE(menu, nullptr);
    F_Comp->tbFigureClick(F_Comp->Button(QStringLiteral("tbMyPoliLine")));
    QApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(PaletteChoice.tbElement, 15);
    // The press falls on the scheme but goes to the open menu first, as the
    // window system delivers it: to the menu's window, with its time.
    const QPoint a(80, 200);
    const QPoint global = box->viewport()->mapToGlobal(a);
    ASSERT_EQ(QApplication::widgetAt(global), box->viewport());
    ASSERT_NE(menu->windowHandle(), nullptr);
    qt_handleMouseEvent(menu->windowHandle(), QPointF(menu->mapFromGlobal(global)), QPointF(global),
                        Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, 1000);
    // The release follows at once, to the window that held the pointer.
    qt_handleMouseEvent(menu->windowHandle(), QPointF(menu->mapFromGlobal(global)), QPointF(global),
                        Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, 1080);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    // The first point is where the press fell.
    ASSERT_EQ(box->DrawPoints.size(), 1u);
    EXPECT_EQ(box->DrawPoints[0], TPoint(a.x() + box->PositionHSB(), a.y() + box->PositionVSB()));
    click(box, 220, 200, Qt::ShiftModifier);
    click(box, 220, 320);
    const std::vector<TMyPoliLine *> lines = all<TMyPoliLine>(box);
    ASSERT_EQ(lines.size(), 1u);
    TMyPoliLine *p = lines[0];
    ASSERT_EQ(p->Count(), 3);
    EXPECT_EQ(p->GetAPoint(1).X - p->GetAPoint(0).X, 220 - a.x());
    EXPECT_EQ(p->GetAPoint(1).Y, p->GetAPoint(0).Y);
    EXPECT_EQ(p->GetAPoint(2).Y - p->GetAPoint(1).Y, 120);
    answers.Queue(mrNo).Queue(mrOk);
    w.CloseMnemo(true);
}

TEST_F(EditmnmMouseTest, DrawSelectMoveAndSave)
{
    TEditMnemo w;
    w.resize(900, 700);
    w.show();
    answers.Queue(newFileAnswer(QStringLiteral("Draw1"), QStringLiteral("Рисунок мышью")));
    w.mFileNew->trigger();
    ASSERT_TRUE(w.VPanelExist());
    QApplication::processEvents();
    TMSB *box = w.VScrollBox();
    ASSERT_NE(F_Comp, nullptr);
    EXPECT_EQ(F_Comp->Button(QStringLiteral("tbLive"))->toolTip(), QStringLiteral("Выключатель"));

    // A horizontal line, a vertical line, a breaker on the first line, a polyline.
    chooseFromMenu(QStringLiteral("tbLine"), QStringLiteral("Горизонтальная линия"));
    EXPECT_EQ(PaletteChoice.tbElement, 20);
    EXPECT_EQ(PaletteChoice.Variety, 0);
    click(box, 60, 80);
    chooseFromMenu(QStringLiteral("tbLine"), QStringLiteral("Вертикальная линия"));
    click(box, 300, 40);
    const std::vector<TLine *> lines = all<TLine>(box);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->TypeHV(), hvHorizontal);
    EXPECT_EQ(lines[1]->TypeHV(), hvVertical);
    EXPECT_GT(lines[0]->PctWidth(), lines[0]->PctHeight());
    EXPECT_GT(lines[1]->PctHeight(), lines[1]->PctWidth());
    EXPECT_TRUE(F_Comp->Button(QStringLiteral("tbMouse"))->isChecked());

    F_Comp->SBMyButtonClick(F_Comp->Button(QStringLiteral("tbLive")));
    const TRect band = lines[0]->GetPictBoundsRect();
    click(box, band.Left + 20, band.Top + band.Height() / 2);
    ASSERT_EQ(all<TLive>(box).size(), 1u);

    chooseFromMenu(QStringLiteral("tbMyPoliLine"), QStringLiteral("Линия"));
    click(box, 80, 200, Qt::ShiftModifier);
    click(box, 220, 200, Qt::ShiftModifier);
    click(box, 220, 320);
    ASSERT_EQ(all<TMyPoliLine>(box).size(), 1u);
    EXPECT_EQ(all<TMyPoliLine>(box)[0]->Count(), 3);

    // Select everything with a band and move the group (the switch starts off).
    w.RefreshCommands();
    w.tbAllMove->trigger();
    ASSERT_TRUE(w.MouseEdit()->AllMove);
    drag(box, 10, 10, 600, 500);
    EXPECT_EQ(box->ListOfSelect->Count(), 4);
    TLive *b = all<TLive>(box)[0];
    const TRect before = b->BoundsRect();
    const int lineLeft = lines[0]->Left(), lineTop = lines[0]->Top();
    const TPoint grab(b->Left() + b->Width() / 2, b->Top() + b->Height() / 2);
    drag(box, grab.X, grab.Y, grab.X + 40, grab.Y + 24);
    EXPECT_GT(b->Left(), before.Left);
    EXPECT_GT(b->Top(), before.Top);
    // Moved together: the line by the same amount as the element.
    EXPECT_EQ(lines[0]->Left() - lineLeft, b->Left() - before.Left);
    EXPECT_EQ(lines[0]->Top() - lineTop, b->Top() - before.Top);
    EXPECT_FALSE(w.stbEdit->text().isEmpty());

    if (const QString shot = qEnvironmentVariable("MNEMO_SCREENSHOT"); !shot.isEmpty()) {
        QApplication::processEvents();
        w.grab().save(shot);
        if (F_Comp)
            F_Comp->grab().save(QFileInfo(shot).path() + QStringLiteral("/palette-") +
                                QFileInfo(shot).fileName());
        // The whole screen: where the palette stands beside the window.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QFileInfo(shot).path() + QStringLiteral("/screen-") +
                                       QFileInfo(shot).fileName());
    }

    // Saved and read back with the same elements.
    w.miFSaveNewClick();
    const QString file = QDir(LocalDir).filePath(QStringLiteral("Draw1.mnm"));
    ASSERT_TRUE(QFileInfo::exists(file));
    TEditMnemo w2;
    auto *item = qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w2.miFOpenLoc, QStringLiteral("Draw1")));
    ASSERT_NE(item, nullptr);
    w2.miFOpenLocClick(item);
    ASSERT_TRUE(w2.VPanelExist());
    TMSB *back = w2.VScrollBox();
    EXPECT_EQ(all<TLine>(back).size(), 2u);
    ASSERT_EQ(all<TLive>(back).size(), 1u);
    EXPECT_EQ(all<TMyPoliLine>(back).size(), 1u);
    EXPECT_EQ(all<TLive>(back)[0]->BoundsRect(), b->BoundsRect());
    w.SetCopyOne(false);
    w2.SetCopyOne(false);
}

// The palette cannot be lost: it has no close button, and a window manager
// that closes it anyway sees it back with the scheme. Each button carries the
// picture its kind draws, a rebuild keeps them, and Escape puts a chosen tool down.
TEST_F(EditmnmMouseTest, PaletteShowsTheKindsPicturesAndCannotBeLost)
{
    TEditMnemo w;
    w.resize(900, 700);
    w.show();
    answers.Queue(newFileAnswer(QStringLiteral("Pics"), QStringLiteral("Картинки")));
    w.mFileNew->trigger();
    ASSERT_NE(F_Comp, nullptr);
    EXPECT_FALSE(F_Comp->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(F_Comp->windowFlags() & Qt::CustomizeWindowHint);

    const auto pictureOf = [](const QString &name) {
        QToolButton *b = F_Comp->Button(name);
        return b ? b->icon()
                       .pixmap(QSize(PaletteImageWidth, PaletteImageHeight))
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32)
                 : QImage();
    };
    // Buttons of kinds with a class show what an element of the kind draws.
    struct Case {
        const char *button;
        int kind;
    } cases[] = {{"tbLive", 420},    {"tbOff_Knife", 210}, {"tbTrans_2", 150},
                 {"tbText", 94},     {"tbCurrent", 440},   {"tbGround", 240},
                 {"tbTrans_3", 160}, {"tbPrez", 120},      {"tbGen1", 40}};
    QSet<qint64> distinct;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        const QImage drawn = KindPicture(c.kind);
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(pictureOf(QString::fromLatin1(c.button)), drawn.convertToFormat(QImage::Format_RGB32));
        EXPECT_NE(drawn, CaptionPicture(F_Comp->Button(QString::fromLatin1(c.button))->toolTip()));
        distinct.insert(drawn.cacheKey() ^ qHashBits(drawn.constBits(), size_t(drawn.sizeInBytes())));
    }
    EXPECT_EQ(distinct.size(), qsizetype(std::size(cases)));
    EXPECT_EQ(pictureOf(QStringLiteral("tbMouse")), PointerPicture());

    // A rebuild for a changed library keeps every picture.
    QMap<QString, QImage> before;
    for (QToolButton *b : F_Comp->findChildren<QToolButton *>())
        before.insert(b->objectName(), pictureOf(b->objectName()));
    // It stays where it was, rebuilt again and again.
    const QRect frame = F_Comp->frameGeometry();
    for (int i = 0; i < 3; ++i) {
        RecreateCompPalette();
        QApplication::processEvents();
    }
    ASSERT_NE(F_Comp, nullptr);
    EXPECT_EQ(F_Comp->frameGeometry(), frame);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        SCOPED_TRACE(qPrintable(it.key()));
        EXPECT_EQ(pictureOf(it.key()), it.value());
    }

    // Escape in the scheme gives the pointer back.
    F_Comp->SBMyButtonClick(F_Comp->Button(QStringLiteral("tbLive")));
    ASSERT_EQ(PaletteChoice.tbElement, 420);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.VScrollBox()->viewport(), &esc);
    EXPECT_EQ(PaletteChoice.tbElement, 0);
    EXPECT_TRUE(F_Comp->Button(QStringLiteral("tbMouse"))->isChecked());
    EXPECT_FALSE(F_Comp->Button(QStringLiteral("tbLive"))->isChecked());

    // Closed by a window manager anyway: the window shows it again with its scheme.
    F_Comp->close();
    ASSERT_FALSE(F_Comp->isVisible());
    w.SetCopyOne(false); // the first scheme goes without questions
    answers.Queue(newFileAnswer(QStringLiteral("Pics2"), QStringLiteral("Картинки 2")));
    w.mFileNew->trigger();
    EXPECT_TRUE(F_Comp->isVisible());
}

// The palette opens over the top-right corner of the scheme, clear of the
// tool bars, and the next start finds it where the user left it.
TEST_F(EditmnmMouseTest, PaletteOpensBesideTheSchemeAndKeepsItsPlace)
{
    TempTmpFileName = QDir(cwd.path()).filePath(QStringLiteral("Temp.tmp"));
    const QRect desktop = DesktopRect();
    {
        TEditMnemo w;
        w.setGeometry(desktop.adjusted(0, 0, -20, -20));
        w.show();
        answers.Queue(newFileAnswer(QStringLiteral("Pal1"), QStringLiteral("Палитра")));
        w.mFileNew->trigger();
        ASSERT_NE(F_Comp, nullptr);
        QApplication::processEvents();
        EXPECT_FALSE(F_Comp->BoundsRestored());
        const QRect pal = F_Comp->frameGeometry();
        const QRect canvas(w.VScrollBox()->mapToGlobal(QPoint(0, 0)), w.VScrollBox()->size());
        const int barsBottom = w.TBarOpenClose->mapToGlobal(QPoint(0, w.TBarOpenClose->height())).y();
        EXPECT_GE(pal.top(), barsBottom);
        EXPECT_GT(pal.center().x(), canvas.center().x());
        EXPECT_TRUE(desktop.contains(pal)) << pal.x() << "," << pal.y() << " " << pal.width();
        F_Comp->move(desktop.left() + 40, desktop.top() + 200);
        w.SetCopyOne(false);
    }
    EXPECT_EQ(F_Comp, nullptr); // went with its window and kept its place
    TEditMnemo w;
    w.setGeometry(desktop.adjusted(0, 0, -20, -20));
    w.show();
    answers.Queue(newFileAnswer(QStringLiteral("Pal2"), QStringLiteral("Палитра 2")));
    w.mFileNew->trigger();
    ASSERT_NE(F_Comp, nullptr);
    EXPECT_TRUE(F_Comp->BoundsRestored());
    EXPECT_EQ(F_Comp->pos(), QPoint(desktop.left() + 40, desktop.top() + 200));
    w.SetCopyOne(false);
}

TEST_F(EditmnmMouseTest, APlacedPictureTakesTheFileNameWithoutFolder)
{
    QDir(dir.path()).mkpath(QStringLiteral("картинки"));
    const QString good = QDir(dir.path()).filePath(QStringLiteral("картинки/насос.bmp"));
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(good, "BMP"));
    const QString bad = QDir(dir.path()).filePath(QStringLiteral("плохо.bmp"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    TMyImage image(nullptr);
    EXPECT_TRUE(LoadPlacedPicture(&image, good));
    EXPECT_EQ(image.PictureName(), QStringLiteral("насос.bmp"));
    EXPECT_EQ(image.Picture()->Width(), 16);
    TMyImage other(nullptr);
    EXPECT_FALSE(LoadPlacedPicture(&other, bad));
    TLive notAPicture(nullptr);
    EXPECT_FALSE(LoadPlacedPicture(&notAPicture, good));
}
