/*
 * Drives the map commands of the main window through menu actions, the scale box and mouse events,
 * and checks the map, its bound elements, the database table and the printed output. One fixture
 * works without a server on map files in a temporary folder; the other repeats its test on the
 * database engines and reads the rows back. Replies to dialogs are queued in "answers" before the
 * command that asks, because the command takes them while it runs. Object kinds and the element
 * list are loaded before the map file that needs them is set. The map folder, the element list and
 * the write switch are globals, so a test that changes them affects the next one unless they are
 * set again.
 */
#include "foundation/db/FoundationDbFixture.h"

#include "WindowTestSupport.h"

#include "editor/MScrBx.h"
#include "elements/model/ProgramLists.h"
#include "foundation/db/OracleBase.h"
#include "gis/GISCamera.h"
#include "gis/GISCompInfo.h"
#include "gis/GISInstall.h"
#include "gis/GISMap.h"
#include "gis/GISPipe.h"
#include "gis/GISValve.h"
#include "output/Print_preview.h"
#include "output/Printer_Set.h"
#include "output/Printers.h"
#include "output/SchemePrint.h"
#include "platform/core/AnsiText.h"
#include "window/Editmnm_GISMap.h"

#include "../output/OutputTestSupport.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>

namespace
{

// The map folder is swapped for a temporary one holding a small map, "город.mp". The old value is
// read by a member initialiser, which runs before SetUp changes the global.
struct GISMapMenuTest : OneWindowTest {
    QTemporaryDir maps;
    QString savedMapDir = MapDir;
    void SetUp() override
    {
        OneWindowTest::SetUp();
        // The canonical path resolves symbolic links in the temporary folder's name. The tests
        // build their file names from MapDir itself, so both sides of a folder comparison are
        // spelt alike.
        MapDir = QFileInfo(maps.path()).canonicalFilePath();
        QFile f(QDir(MapDir).filePath("город.mp"));
        f.open(QIODevice::WriteOnly);
        // One polyline with two points, in the ANSI code page with CRLF line ends. The QFile
        // destructor flushes the text when SetUp returns, so the file is complete before a test
        // sets it as the map.
        f.write(toAnsi(QStringLiteral("[POLYLINE]\r\nType=0x0A\r\nLabel=МАГИСТРАЛЬ\r\nStreetDesc=Мира\r\n"
                                      "Data0=(55.75,37.60),(55.76,37.61)\r\n[END]\r\n")));
    }
    void TearDown() override
    {
        // Without this the global would go on naming a folder that QTemporaryDir deletes together
        // with the fixture.
        MapDir = savedMapDir;
        OneWindowTest::TearDown();
    }
    QAction *command(const char *name) { return w->FindCommand(QLatin1String(name)); }
    // findChild searches the whole object tree by object name and gives null when nothing matches,
    // so a renamed menu shows up as a failure at this lookup.
    QMenu *menu(const char *name) { return w->findChild<QMenu *>(QLatin1String(name)); }
};

TEST_F(GISMapMenuTest, ScaleItemsComeFromTheOneListOfMapScales)
{
    QMenu *scales = menu("miGISMapScale");
    ASSERT_NE(scales, nullptr);
    const QList<QAction *> items = scales->actions();
    ASSERT_EQ(items.size(), 19);
    // Tag is the caption's length in centimetres: "1м" is 100, "2.5км" is 2500 m * 100 = 250000.
    // Only "5км" is checked among these, as that is the scale a map starts with.
    const struct {
        int Index;
        const char *Caption;
        int Tag;
        bool Checked;
    } cases[] = {{0, "1м", 100, false},        {8, "100м", 10000, false}, {13, "1км", 100000, false},
                 {15, "2.5км", 250000, false}, {16, "5км", 500000, true}, {18, "10км", 1000000, false}};
    for (const auto &c : cases) {
        QAction *a = items[c.Index];
        EXPECT_EQ(a->objectName(), QStringLiteral("miGISMapScale%1").arg(c.Index));
        EXPECT_EQ(a->text(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(a->property("Tag").toInt(), c.Tag);
        EXPECT_EQ(a->isChecked(), c.Checked) << c.Caption;
    }
    // The scale box of a map scheme offers the same list.
    QComboBox box;
    // The second argument selects the map scales. Texts and values are compared position by
    // position, so the order counts too, and the equal sizes asserted first keep items[i] in
    // range.
    FillScaleItems(&box, true);
    ASSERT_EQ(box.count(), items.size());
    for (int i = 0; i < box.count(); ++i) {
        EXPECT_EQ(box.itemText(i), items[i]->text());
        EXPECT_EQ(box.itemData(i).toInt(), items[i]->property("Tag").toInt());
    }
}

TEST_F(GISMapMenuTest, ScaleBoxShowsAndSetsTheMapScale)
{
    ASSERT_TRUE(newScheme());
    command("miUseGISMap")->trigger();
    // Queued first, since the command asks for the file while trigger() is still running.
    answers.QueueFiles({QDir(MapDir).filePath("город.mp")});
    command("miSetGMF")->trigger();
    TMSB *box = w->VScrollBox();
    QComboBox *cb = w->cbScale;
    auto shown = [&] {
        // The text of the box is refreshed by a timer handler. Calling it directly gives the
        // current text without waiting for the timer.
        w->TimerScaleTimer();
        return cb->currentText();
    };
    // Tag 1 marks the box as offering map scales; it goes back to 0 when the map is removed.
    EXPECT_EQ(cb->property("Tag").toInt(), 1);
    EXPECT_EQ(shown(), QStringLiteral("5км"));
    // A choice from the list sets the map scale, never the zoom.
    const struct {
        const char *item;
        int scale;
        // The shown text can differ from the item chosen: the list has "2.5км" with a point, while
        // 250000 is shown as "2,5км" with a comma.
        const char *box;
    } cases[] = {{"2м", 200, "2м"}, {"1км", 100000, "1км"}, {"2.5км", 250000, "2,5км"}, {"75м", 7500, "75м"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        const int i = cb->findText(QString::fromUtf8(c.item));
        ASSERT_GE(i, 0);
        cb->setCurrentIndex(i);
        w->cbScaleChange();
        // The scale must reach both the scheme's own setting and the live map, while the zoom
        // stays at 100.
        EXPECT_EQ(box->GISMapScale(), c.scale);
        EXPECT_EQ(CanvasGISMap(box)->Scale(), c.scale);
        EXPECT_EQ(box->Scale(), 100);
        EXPECT_EQ(shown(), QString::fromUtf8(c.box));
    }
    // The menu's map scale shows in the box as well.
    menu("miGISMapScale")->actions()[9]->trigger();
    // Item 9 of the menu stands for 20000, and 20000 / 100 = 200 m.
    EXPECT_EQ(shown(), QStringLiteral("200м"));
    // Percent commands and typed keys leave a map view alone.
    EXPECT_TRUE(w->cbScaleKeyPress(Qt::Key_5));
    w->miScale100Click();
    w->miScaleWindowClick();
    EXPECT_EQ(box->Scale(), 100);
    EXPECT_EQ(box->GISMapScale(), 20000);
    EXPECT_EQ(shown(), QStringLiteral("200м"));
    // "Произвольный..." asks from the zoom and takes a whole number of at
    // least 1 as the map scale; anything else is refused with a word.
    const struct {
        const char *typed;
        // The number typed is the scale itself, not metres: 1500 shows as 15 m. Spaces around it
        // are dropped, so " 1 " gives 1, shown as 0,01 m. "12.5" is refused because it is not
        // whole.
        int scale; // 0: refused
        const char *box;
    } typed[] = {{"1500", 1500, "15м"}, {" 1 ", 1, "0,01м"}, {"0", 0, nullptr}, {"-100", 0, nullptr},
                 {"abc", 0, nullptr},   {"12.5", 0, nullptr}, {"", 0, nullptr}};
    for (const auto &c : typed) {
        SCOPED_TRACE(c.typed);
        // Puts a known scale back before the entry, so that a refused one can be told by the scale
        // still being 20000, whatever the case before left.
        w->ApplyScale(20000);
        // Index of the first question this entry will cause. An accepted number adds one question,
        // the prompt; a refused one adds two, the prompt and the message.
        const std::size_t asked = answers.Asked().size();
        answers.QueueText(QString::fromUtf8(c.typed));
        w->miScaleCustomClick();
        ASSERT_GE(answers.Asked().size(), asked + 1);
        EXPECT_EQ(answers.Asked()[asked].Caption, QStringLiteral("Масштаб"));
        EXPECT_EQ(answers.Asked()[asked].Text, QStringLiteral("В процентах"));
        EXPECT_EQ(answers.Asked()[asked].Details, QStringLiteral("100")) << "starts from the zoom";
        EXPECT_EQ(box->Scale(), 100);
        // A scale of 0 in the table stands for a refusal, where the 20000 set above must remain.
        EXPECT_EQ(box->GISMapScale(), c.scale ? c.scale : 20000);
        EXPECT_EQ(CanvasGISMap(box)->Scale(), c.scale ? c.scale : 20000);
        if (c.scale) {
            EXPECT_EQ(answers.Asked().size(), asked + 1);
            EXPECT_EQ(shown(), QString::fromUtf8(c.box));
        } else {
            ASSERT_EQ(answers.Asked().size(), asked + 2);
            EXPECT_EQ(answers.LastAsked().Text,
                      QStringLiteral("Масштаб карты должен быть целым числом не меньше 1."));
        }
    }
    // The last entry, an empty one, was refused, so the scale is still 20000 here and cancelling
    // must leave it so.
    answers.Queue(mrCancel);
    w->miScaleCustomClick();
    EXPECT_EQ(box->GISMapScale(), 20000);
    EXPECT_EQ(shown(), QStringLiteral("200м"));
    w->RefreshCommands();
    EXPECT_TRUE(menu("miGISMap")->menuAction()->isEnabled());

    // Saved and opened again, the scheme comes with the map scales.
    w->miFSaveNew->trigger();
    // Closing asks about saving; the scheme has just been saved, so mrNo closes it without a
    // second write.
    answers.Queue(mrNo);
    w->CloseMnemo(false);
    ASSERT_FALSE(w->VPanelExist());
    // The box is filled with the other list by hand, so a leftover from the closed scheme cannot
    // pass for map scales brought in by opening it.
    FillScaleItems(cb, false);
    // The save listed the scheme in the local menu, which is where it is opened from.
    TMnmMenuItem *item = FirstMnmMenuItem(w->miFOpenLoc);
    ASSERT_NE(item, nullptr);
    w->miFOpenLocClick(item);
    ASSERT_TRUE(w->VPanelExist());
    EXPECT_EQ(cb->property("Tag").toInt(), 1);
    // 200 m is the 20000 in force when the scheme was saved, so the map scale is read back from
    // the file.
    EXPECT_EQ(shown(), QStringLiteral("200м"));
    EXPECT_EQ(w->VScrollBox()->Scale(), 100);
}

TEST_F(GISMapMenuTest, MapIsSetShownAndRemovedThroughTheMenu)
{
    EXPECT_FALSE(menu("miGISMap")->menuAction()->isEnabled()) << "no scheme open";
    ASSERT_TRUE(newScheme());
    w->RefreshCommands();
    ASSERT_TRUE(menu("miGISMap")->menuAction()->isEnabled());
    ASSERT_TRUE(command("miUseGISMap")->isEnabled());
    EXPECT_FALSE(command("miSetGMF")->isEnabled());
    command("miUseGISMap")->trigger();
    TMSB *box = w->VScrollBox();
    ASSERT_TRUE(box->UseGISMap());
    EXPECT_EQ(w->cbScale->property("Tag").toInt(), 1) << "the scale box offers map scales";
    // The enabled and checked states are worked out in RefreshCommands, so it is called after a
    // change and before the states are read.
    w->RefreshCommands();
    EXPECT_FALSE(command("miUseGISMap")->isEnabled());
    EXPECT_TRUE(command("miSetGMF")->isEnabled());
    EXPECT_FALSE(command("miRemoveGMF")->isEnabled()) << "no files yet";
    // Without a server the database items are unavailable.
    EXPECT_FALSE(menu("miGISDB")->menuAction()->isEnabled());
    EXPECT_FALSE(command("miUpdateMAIN")->isEnabled());
    EXPECT_FALSE(command("miAddStreet")->isEnabled());
    EXPECT_FALSE(command("miSaveSubmnemo")->isEnabled());

    // A file outside the map folder is refused, naming the folder.
    answers.QueueFiles({dir.filePath("чужой.mp")});
    // Answers the message that refuses the file. The file is never created: its folder alone is
    // enough to have it refused.
    answers.Queue(mrOk);
    command("miSetGMF")->trigger();
    // Asserted, not merely expected, because back() on an empty list is undefined.
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_TRUE(answers.Asked().back().Text.contains(QDir::toNativeSeparators(MapDir)))
        << answers.Asked().back().Text.toStdString();
    EXPECT_TRUE(box->GISMapFileName().isEmpty());

    answers.QueueFiles({QDir(MapDir).filePath("город.mp")});
    command("miSetGMF")->trigger();
    // The scheme keeps the name without the map folder, so the folder can differ from one machine
    // to another.
    EXPECT_EQ(box->GISMapFileName(), QStringLiteral("город.mp"));
    TGISMap *m = CanvasGISMap(box);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->PolylineCount(), 1);

    // Levels 3 and 4 together.
    command("miGISMapLevel3_4")->trigger();
    // One command sets exactly these two levels, and the menu item is checked when the set
    // matches.
    EXPECT_EQ(box->GISMapLevels(), (TMapLevels{ml3, ml4}));
    w->RefreshCommands();
    EXPECT_TRUE(command("miGISMapLevel3_4")->isChecked());
    // Scale and labels.
    menu("miGISMapScale")->actions()[13]->trigger();
    // Item 13 is "1км", that is 1000 m * 100 = 100000.
    EXPECT_EQ(box->GISMapScale(), 100000);
    EXPECT_EQ(m->Scale(), 100000);
    command("miGISAllLabels")->trigger();
    EXPECT_EQ(m->ShowPolylineLabels(), solAll);
    command("miGISDelUnifo")->trigger();
    // The polyline came from the file with a Label and a StreetDesc; the command leaves its label
    // empty.
    EXPECT_TRUE(m->GetPolyline(0)->MyLabel.isEmpty());

    // Pictures of the menus are saved only when the variable names a folder, so an ordinary run
    // skips this.
    if (const QByteArray shots = qgetenv("MNEMO_SCREENS_DIR"); !shots.isEmpty()) {
        w->RefreshCommands();
        for (const char *name : {"miGISMap", "miGISMapView"}) {
            QMenu *mm = menu(name);
            // The menu has not been popped up, so it gets its size here before it is grabbed.
            mm->adjustSize();
            mm->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QLatin1String(name) + ".png"));
        }
    }
    command("miDeleteGISMap")->trigger();
    EXPECT_FALSE(box->UseGISMap());
    // The canvas has no map from here on, so the pointer taken from it earlier is not used again.
    EXPECT_EQ(CanvasGISMap(box), nullptr);
    EXPECT_EQ(w->cbScale->property("Tag").toInt(), 0);
}

TEST_F(GISMapMenuTest, WritesSwitchedOffAreReportedNotPassedOver)
{
    const bool saved = DBWriteEnabled;
    DBWriteEnabled = false;
    answers.Queue(mrOk);
    // The function both answers false and tells the user. Its message joins the general reason
    // with the caller's own text, which is why both parts are looked for.
    EXPECT_FALSE(GISMapWriteAllowed(QStringLiteral("Таблица MAIN НЕ ОБНОВЛЕНА!")));
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_TRUE(answers.Asked().back().Text.contains(QStringLiteral("отключена")));
    EXPECT_TRUE(answers.Asked().back().Text.contains(QStringLiteral("Таблица MAIN НЕ ОБНОВЛЕНА!")));
    DBWriteEnabled = saved;
}

TEST_F(GISMapMenuTest, BoundElementsFollowTheMenuAndTheMouse)
{
    QFile kinds(dir.filePath("GISMap.goi"));
    kinds.open(QIODevice::WriteOnly);
    // Object kinds by type code, lines first and points after. OWN names the field that ties a
    // valve to its chamber, and the last word is the kind's name, used in the valve's label below.
    kinds.write(".POLYLINE\r\n0x0A (255,0,0; W=3; N=NUMBER) Pipe\r\n"
                ".POINT\r\n0x2F00 (0,0,255; W=14; LBL; N=NUM) Chamber\r\n"
                "0x2F01 (0,0,255; W=12; F=BOW_TIE; N=NUM; OWN=OWNER) " +
                toAnsi(QStringLiteral("Задвижка")) + "\r\n");
    kinds.close();
    LoadGISObjKinds(kinds.fileName());
    QFile ini(dir.filePath("GISComp.ini"));
    ini.open(QIODevice::WriteOnly);
    // These keys carry the type code in decimal where the map file has it in hex: 10 is 0x0A,
    // 12032 is 0x2F00 and 12033 is 0x2F01. The value begins with the class made for such an
    // object.
    ini.write("[COMP_INFO]\r\nC-10=TGISPipe;0,0;04,7\r\nN-12032=TGISCamera;0,0;05,3\r\n"
              "N-12033=TGISValve;0,0,0;06,5\r\nN-12034=TGISComp;0,0;07,1\r\n");
    ini.close();
    LoadCompInfo(ini.fileName());
    QFile f(QDir(MapDir).filePath("heat.mp"));
    f.open(QIODevice::WriteOnly);
    // The first pipe has Number 11 and can be looked up by it; the second has none. Both valves
    // name chamber 20 as their Owner.
    f.write(toAnsi(QStringLiteral(
        "[POLYLINE]\r\nType=0x0A\r\nNumber=11\r\nData0=(55.7505,37.5995),(55.7505,37.6030)\r\n[END]\r\n"
        "[POLYLINE]\r\nType=0x0A\r\nData0=(55.7495,37.5990),(55.7495,37.6045)\r\n[END]\r\n"
        "[POI]\r\nType=0x2F00\r\nNum=20\r\nLabel=ТК-5\r\nData0=(55.7505,37.6030)\r\n[END]\r\n"
        "[POI]\r\nType=0x2F01\r\nNum=3\r\nOwner=20\r\nData0=(55.7508,37.6024)\r\n[END]\r\n"
        "[POI]\r\nType=0x2F01\r\nNum=4\r\nOwner=20\r\nData0=(55.7508,37.6036)\r\n[END]\r\n")));
    f.close();
    ASSERT_TRUE(newScheme());
    // The window gets a real size and is shown before the map is set, since the mouse events below
    // use viewport coordinates.
    w->resize(900, 600);
    w->show();
    QApplication::processEvents();
    command("miUseGISMap")->trigger();
    TMSB *box = w->VScrollBox();
    box->SetGISMapShow(TGISObjDrawKinds{dkPolygon, dkPolyline, dkPoint});
    box->SetGISMapScale(2000);
    answers.QueueFiles({QDir(MapDir).filePath("heat.mp")});
    command("miSetGMF")->trigger();
    TVexMap *m = CanvasGISMap(box);
    ASSERT_NE(m, nullptr);
    // Elements are found by the Number or Num of their map object. The cast also gives null when
    // the object was bound to another class, so the assertion below covers both.
    auto *pipe = dynamic_cast<TGISPipe *>(m->GetMyComponent(11));
    auto *chamber = dynamic_cast<TGISCamera *>(m->GetMyComponent(20));
    auto *valve = dynamic_cast<TGISValve *>(m->GetMyComponent(4));
    ASSERT_TRUE(pipe && chamber && valve);
    // The label is made of the kind's name, the owner's label and the place among the owner's
    // valves: valve 4 comes after valve 3, hence #2.
    EXPECT_EQ(valve->Bond().MyLabel(), QStringLiteral("Задвижка ТК-5 #2"));

    // Element bounds only for the plain kinds.
    w->RefreshCommands();
    ASSERT_TRUE(command("miGISCompBounds")->isEnabled());
    command("miGISCompBounds")->trigger();
    EXPECT_FALSE(pipe->Bond().ShowObjBounds());
    EXPECT_FALSE(chamber->Bond().ShowObjBounds());
    // The test command turns every live element over: the chamber follows its valves.
    ASSERT_TRUE(menu("miGISComp")->menuAction()->isEnabled());
    // The first trigger leaves the valve at 0, which puts its chamber out of the normal state; the
    // second turns the values back.
    command("miGISCompValue")->trigger();
    EXPECT_EQ(valve->OwnValue(), 0);
    EXPECT_EQ(chamber->CameraState(), csNotNorm);
    command("miGISCompValue")->trigger();
    EXPECT_EQ(chamber->CameraState(), csNorm);
    // Kind colours switch the state colours off.
    command("miGISKindColors")->trigger();
    EXPECT_FALSE(m->UseStateColors());
    command("miGISStateColors")->trigger();
    EXPECT_TRUE(m->UseStateColors());

    // In "Перемещение" the canvas takes the left button over the map, in its
    // own coordinates; otherwise the map keeps it.
    std::vector<TPoint> canvasDowns;
    // Records the presses that reach the canvas, so an empty list means the map kept the press.
    box->OnMouseDown = [&](TPersistent *, TMouseButton, TShiftState, int X, int Y) {
        canvasDowns.push_back({X, Y});
    };
    // sendEvent delivers at once, so the result can be checked straight after the call. The
    // release follows so that no press is left open for the next check.
    auto press = [&](int X, int Y) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(X, Y), QPointF(X, Y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &e);
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(X, Y), QPointF(X, Y), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &r);
    };
    w->miMove->setChecked(false);
    press(5, 5);
    EXPECT_TRUE(canvasDowns.empty());
    w->miMove->setChecked(true);
    press(5, 5);
    ASSERT_EQ(canvasDowns.size(), 1u);
    EXPECT_EQ(canvasDowns[0], TPoint(5, 5));
    w->miMove->setChecked(false);
    // The handler holds a reference to the local canvasDowns and must not outlive this test, while
    // the box lives until TearDown.
    box->OnMouseDown = nullptr;

    // The hint over an element is the element's.
    const TPoint c(chamber->Left() + chamber->PctLeft() + chamber->PctWidth() / 2,
                   chamber->Top() + chamber->PctTop() + chamber->PctHeight() / 2);
    // The point is the middle of the chamber's drawn part: the element's corner, plus the offset
    // of that part, plus half its size. No button is held, so this is a plain hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(c.X, c.Y), QPointF(c.X, c.Y), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &move);
    EXPECT_EQ(m->Hint(), chamber->Hint());
    EXPECT_TRUE(m->Hint().contains(QStringLiteral("ТК-5")));

    if (const QByteArray shots = qgetenv("MNEMO_SCREENS_DIR"); !shots.isEmpty()) {
        // Changes the valve for the picture only; nothing after this block reads its value.
        valve->SetOwnValue(-1);
        m->Redraw();
        QImage shot = box->viewport()->grab().toImage();
        shot.save(QDir(QString::fromLocal8Bit(shots)).filePath("map-bound-elements.png"));
        w->RefreshCommands();
        QMenu *sv = w->findChild<QMenu *>(QStringLiteral("miOption"));
        if (sv) {
            sv->adjustSize();
            sv->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath("service-menu.png"));
        }
    }
    // Removing the map takes its elements along.
    command("miDeleteGISMap")->trigger();
    // Counts the bound elements still on the canvas. The pipe, chamber and valve pointers are not
    // used after the removal.
    int left = 0;
    for (int i = 0; i < box->ComponentCount(); ++i)
        left += IsGISBound(box->Components(i)) ? 1 : 0;
    EXPECT_EQ(left, 0);
    // The list is global and would otherwise carry these bindings into the next test.
    GISCompInfo.clear();
}

} // namespace

// "Обновить главную таблицу" of a scheme over a map, on both engines.
class GISMapServerTest : public FoundationDbTest
{
protected:
    // Runs once before the first test of the suite, not before each engine.
    static void SetUpTestSuite() { initializeUnits(); }
    void SetUp() override
    {
        start();
        // A skip inside start() returns only from start(), so SetUp has to stop here itself.
        if (IsSkipped())
            return;
        ASSERT_TRUE(ConnectSession(base->ADatabase, false));
        // The test ends with writes switched off, so the switch is set anew for each engine.
        DBWriteEnabled = true;
        QDir::setCurrent(dir.path());
        // The folder must exist before the next line: canonicalFilePath gives an empty string for
        // a path that is not there.
        QDir().mkpath(dir.filePath("Schemes"));
        LocalDir = QFileInfo(dir.filePath("Schemes")).canonicalFilePath();
        MapDir = QFileInfo(maps.path()).canonicalFilePath();
        DistrictColorList.clear();
        QFile kinds(dir.filePath("GISMap.goi"));
        kinds.open(QIODevice::WriteOnly);
        kinds.write(".POLYLINE\r\n0x0A (255,0,0; W=3; N=NUMBER) Pipe\r\n"
                    ".POINT\r\n0x2F00 (0,0,255; W=14; LBL; N=NUM) Chamber\r\n");
        kinds.close();
        LoadGISObjKinds(kinds.fileName());
        QFile ini(dir.filePath("GISComp.ini"));
        ini.open(QIODevice::WriteOnly);
        // The first two digits after the last semicolon become the start of the element's code in
        // MAIN: 04 for the pipe, 05 for the chamber.
        ini.write("[COMP_INFO]\r\nC-10=TGISPipe;0,0;04,7\r\nN-12032=TGISCamera;0,0;05,3\r\n");
        ini.close();
        LoadCompInfo(ini.fileName());
        QFile f(QDir(MapDir).filePath("heat.mp"));
        f.open(QIODevice::WriteOnly);
        f.write(toAnsi(QStringLiteral(
            "[DISTRICT]\r\nNUM=1\r\nNAME=Заречный\r\nCOLOR=255\r\n[END-DISTRICT]\r\n.DISTRICT_001\r\n"
            "[POLYLINE]\r\nType=0x0A\r\nNumber=11\r\nData0=(55.7505,37.5995),(55.7505,37.6030)\r\n[END]\r\n"
            "[POI]\r\nType=0x2F00\r\nNum=20\r\nLabel=ТК-5\r\nData0=(55.7500,37.6010)\r\n[END]\r\n")));
        f.close();
        // Made last, when the session, the folders and the object kinds are in place.
        w = std::make_unique<TEditMnemo>();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when there is no window yet.
        if (w && w->VPanelExist()) {
            answers.Queue(mrNo);
            w->CloseMnemo(false);
        }
        w.reset();
        GISCompInfo.clear();
        DistrictColorList.clear();
        MapDir.clear();
        // Leaves the temporary folder, which is about to be deleted, for the one that was current
        // when the fixture was built.
        QDir::setCurrent(saved);
        FoundationDbTest::TearDown();
    }
    QAction *command(const char *name) { return w->FindCommand(QLatin1String(name)); }

    QTemporaryDir maps;
    QString saved = QDir::currentPath();
    std::unique_ptr<TEditMnemo> w;
};

TEST_P(GISMapServerTest, MainTableGetsTheBoundElementsOnceThenNothingNew)
{
    answers.Queue(newFileAnswer(QStringLiteral("SCH"), QStringLiteral("Схема")));
    w->mFileNew->trigger();
    ASSERT_TRUE(w->VPanelExist());
    w->RefreshCommands();
    command("miUseGISMap")->trigger();
    answers.QueueFiles({QDir(MapDir).filePath("heat.mp")});
    command("miSetGMF")->trigger();
    ASSERT_NE(CanvasGISMap(w->VScrollBox())->GetMyComponent(20), nullptr);
    answers.Queue(mrOk);
    // The signal is emitted directly because trigger() does nothing on a disabled action, and the
    // enabled state has not been refreshed since the map was set.
    emit command("miUpdateMAIN")->triggered(false);
    ASSERT_FALSE(answers.Asked().empty());
    // The two are pipe 11 and chamber 20, the only objects in the map file.
    EXPECT_TRUE(answers.Asked().back().Text.contains(QStringLiteral("добавлено: 2")))
        << answers.Asked().back().Text.toStdString();
    // A code is the two-digit prefix from GISComp.ini followed by the number padded to six digits:
    // 04 and 11 give 04000011.
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN WHERE TMA IN ('04000011', '05000020')"), 2);
    EXPECT_EQ(text(base->ADatabase, "SELECT NAME FROM MAIN WHERE TMA = '05000020'"), QStringLiteral("ТК-5"));
    answers.Queue(mrOk);
    emit command("miUpdateMAIN")->triggered(false);
    // The rows now match the map, so a second run must neither change nor add.
    EXPECT_TRUE(answers.Asked().back().Text.contains(QStringLiteral("Изменено: 0, добавлено: 0")))
        << answers.Asked().back().Text.toStdString();
    // With writes switched off the command says so and writes nothing.
    DBWriteEnabled = false;
    // Removing the pipe's row gives the command something to add, so a write made in spite of the
    // switch would bring the row back and the count would not be 0.
    exec(base->ADatabase, "DELETE FROM MAIN WHERE TMA = '04000011'");
    answers.Queue(mrOk);
    emit command("miUpdateMAIN")->triggered(false);
    EXPECT_TRUE(answers.Asked().back().Text.contains(QStringLiteral("отключена")));
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN WHERE TMA = '04000011'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, GISMapServerTest, DBTEST_ENGINES);

namespace
{
// Pixels of a picture near a colour.
int pixelsNear(const QImage &img, QColor want)
{
    // A null picture has no rows and gives 0, so a failed grab fails the checks for more than some
    // number of pixels.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The tolerance lets in edges blended by smoothing or scaling. For pure red, (196, 59,
            // 59) counts, while a red of 195 differs by 60 and does not.
            if (std::abs(c.red() - want.red()) < 60 && std::abs(c.green() - want.green()) < 60 &&
                std::abs(c.blue() - want.blue()) < 60)
                ++n;
        }
    return n;
}
} // namespace

// A scheme over a map larger than the view prints, previews and exports the
// whole map with every bound element, those outside the view included, and
// one page holds all of it.
TEST_F(GISMapMenuTest, MapSchemeLargerThanTheViewPrintsWhole)
{
    QFile kinds(dir.filePath("GISMap.goi"));
    kinds.open(QIODevice::WriteOnly);
    kinds.write(".POLYLINE\r\n0x0A (255,0,0; W=5; N=NUMBER) Pipe\r\n"
                ".POINT\r\n0x2F00 (0,0,255; W=14; LBL; N=NUM) Chamber\r\n");
    kinds.close();
    LoadGISObjKinds(kinds.fileName());
    QFile ini(dir.filePath("GISComp.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[COMP_INFO]\r\nC-10=TGISPipe;0,0;04,7\r\nN-12032=TGISCamera;0,0;05,3\r\n");
    ini.close();
    LoadCompInfo(ini.fileName());
    QFile f(QDir(MapDir).filePath("heat.mp"));
    f.open(QIODevice::WriteOnly);
    f.write(toAnsi(QStringLiteral(
        "[POLYLINE]\r\nType=0x0A\r\nNumber=11\r\nData0=(55.7505,37.5995),(55.7505,37.6030)\r\n[END]\r\n"
        "[POLYLINE]\r\nType=0x0A\r\nData0=(55.7495,37.5990),(55.7495,37.6045)\r\n[END]\r\n"
        "[POI]\r\nType=0x2F00\r\nNum=20\r\nLabel=ТК-5\r\nData0=(55.7505,37.6030)\r\n[END]\r\n"
        // A short piece further south: the long pipe lies inside the map.
        "[POLYLINE]\r\nType=0x0A\r\nData0=(55.7485,37.5990),(55.7485,37.5991)\r\n[END]\r\n")));
    f.close();
    ASSERT_TRUE(newScheme());
    w->resize(900, 600);
    w->show();
    QApplication::processEvents();
    command("miUseGISMap")->trigger();
    TMSB *box = w->VScrollBox();
    box->SetGISMapShow(TGISObjDrawKinds{dkPolygon, dkPolyline, dkPoint});
    // Four times finer than the 2000 of the mouse test, so the same stretch of map no longer fits
    // a window of 900 by 600.
    box->SetGISMapScale(500);
    answers.QueueFiles({QDir(MapDir).filePath("heat.mp")});
    command("miSetGMF")->trigger();
    TVexMap *map = CanvasGISMap(box);
    ASSERT_NE(map, nullptr);
    // Scrolls to the start, so that what lies outside the view is the same in every run.
    box->HorzScrollBar()->SetPosition(0);
    box->VertScrollBar()->SetPosition(0);
    QApplication::processEvents();
    // The chamber lies beyond the right edge of the view.
    TMyComponent *chamber = map->GetMyComponent(20);
    ASSERT_NE(chamber, nullptr);
    // The condition the test rests on: were the chamber inside the view, a print of the view alone
    // would pass.
    ASSERT_GT(chamber->Left(), box->ClientWidth());
    const QImage view = box->viewport()->grab().toImage();
    const QColor red(255, 0, 0), blue(0, 0, 255);
    // The view holds neither colour, so red and blue found later in the preview, the page and the
    // bitmap must come from the map drawn beyond it.
    EXPECT_EQ(pixelsNear(view, red), 0) << "the view does not show the lower pipe";
    EXPECT_EQ(pixelsNear(view, blue), 0) << "the view does not show the chamber";
    // Kept to check that printing leaves the zoom and the scroll position as the user had them.
    const int scale = box->Scale();
    const QPoint scroll(box->HorzScrollBar()->Position(), box->VertScrollBar()->Position());

    const QString pdf = cwd.filePath(QStringLiteral("map.pdf"));
    Printer_Set(); // its print dialog takes a system queue where there is one, before the PDF is chosen
    QPrinter &printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(100);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setCopyCount(1);
    // Builds the reply to the print dialog. The flags are captured by value because the reply runs
    // later, after this call has returned. Some other dialog in its place is cancelled, so no
    // print is made and the checks below fail.
    const auto options = [](bool preview, bool toFile) {
        return [preview, toFile](QDialog *d) {
            auto *pd = dynamic_cast<TExtendedPrintDialog *>(d);
            if (!pd)
                return mrCancel;
            pd->chk1->setChecked(true);
            pd->chk2->setChecked(false);
            pd->chk3->setChecked(preview);
            pd->chk4->setChecked(false);
            pd->chkToFile->setChecked(toFile);
            return mrOk;
        };
    };

    // The preview shows the picture on the page, then prints it.
    QImage previewed;
    // The replies are taken in the order the dialogs appear: the print options first, then the
    // preview they ask for.
    answers.QueueDialog(options(true, false));
    answers.QueueDialog([&previewed](QDialog *d) {
        if (!d->inherits("TPrintPreview_form"))
            return mrCancel;
        d->resize(1000, 800);
        d->show();
        // Lets the form lay itself out and paint before it is grabbed.
        QApplication::processEvents();
        testsupport::SaveScreenShot(d, QStringLiteral("print-map-preview"));
        previewed = d->grab().toImage();
        d->hide();
        // This result lets the printing go on after the preview, and the PDF checked below comes
        // from it. The cast gives both returns one type, which the lambda's deduced return type
        // requires.
        return TModalResult(1);
    });
    command("miPrint")->trigger();
    EXPECT_GT(pixelsNear(previewed, red), 50) << "the preview shows the map";
    EXPECT_GT(pixelsNear(previewed, blue), 5) << "the preview shows the bound elements";
    ASSERT_TRUE(QFile::exists(pdf));
    {
        const QImage page = outputtest::pdfImage(pdf, 1);
        ASSERT_FALSE(page.isNull());
        const QString shots = qEnvironmentVariable("MNEMO_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            page.save(QDir(shots).filePath(QStringLiteral("print-map-pdf.png")));
        EXPECT_GT(pixelsNear(page, red), 100) << "the printed page shows the map";
        EXPECT_GT(pixelsNear(page, blue), 4) << "the printed page shows the bound elements";
        // The map spans the sheet's width: the long pipe reaches its right part.
        int rightmost = 0;
        // Finds the rightmost red pixel. A row is scanned from its right end only down to the best
        // column so far: with 700 found in a width of 800, the next row looks at 799 to 701. The
        // limits are those of pixelsNear for pure red.
        for (int y = 0; y < page.height(); ++y)
            for (int x = page.width() - 1; x > rightmost; --x) {
                const QColor c = page.pixelColor(x, y);
                if (c.red() > 195 && c.green() < 60 && c.blue() < 60) {
                    rightmost = x;
                    break;
                }
            }
        // For a page 800 pixels wide the pipe has to pass column 720.
        EXPECT_GT(rightmost, page.width() * 9 / 10);
    }
    EXPECT_EQ(box->Scale(), scale);
    EXPECT_EQ(QPoint(box->HorzScrollBar()->Position(), box->VertScrollBar()->Position()), scroll);

    // The picture export holds the same.
    const QString bmp = cwd.filePath(QStringLiteral("map.bmp"));
    // No preview this time, so after the options the only question is the file name, answered by
    // the text queued next.
    answers.QueueDialog(options(false, true));
    answers.QueueText(bmp);
    command("miPrint")->trigger();
    const QImage exported(bmp);
    ASSERT_FALSE(exported.isNull());
    EXPECT_GT(pixelsNear(exported, red), 100);
    EXPECT_GT(pixelsNear(exported, blue), 10);
    // The printer belongs to the whole program; an empty name ends its printing to a file, so
    // later prints do not go into this PDF.
    printer.setOutputFileName(QString());
}
