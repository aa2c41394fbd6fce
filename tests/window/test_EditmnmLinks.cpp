// The links, markers, find and selection tools of the editor window.

#include "WindowTestSupport.h"
#include "editor/EditorPaths.h"
#include "editor/FindComp.h"
#include "editor/MScrBx.h"
#include "editor/MnemoLinks.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "elements/model/MyComp.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/SelBase.h"
#include "gis/GISInstall.h"
#include "gis/GISMap.h"
#include "platform/core/AnsiText.h"
#include "support/DeviceFailure.h"
#include "support/StatFailure.h"
#include "support/TestSupport.h"
#include "window/ExImpForm.h"
#include "window/GoToXY.h"
#include <QFileInfo>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QCheckBox>
#include <QDir>
#include <QSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

#include <cerrno>
#include <cstring>

namespace
{

constexpr int kSwitch = 40; // a kind any scheme may hold

// Fixture for the tools of the editor window: each test starts with a shown window and a fresh
// scheme. The helpers put elements on the canvas through the palette, set the selection without
// the mouse, and read the state of a named command.
struct EditmnmLinksTest : OneWindowTest {
    void SetUp() override
    {
        // The base goes first, since the lines below already use w.
        OneWindowTest::SetUp();
        w->resize(1000, 700);
        w->show();
        // A fatal failure in SetUp keeps the test body from running, so the tests can take the
        // scheme for granted.
        ASSERT_TRUE(newScheme());
        w->SetCopyOne(false);
    }
    TMSB *box() { return w->VScrollBox(); }
    // Places an element the way a user does: the kind is chosen in the global palette, then the
    // canvas is clicked at x, y. The result is whatever the click returns, and tests that go on to
    // use it deeply assert it first.
    TMyControl *place(int kind, int x, int y)
    {
        PaletteChoice.tbElement = kind;
        PaletteChoice.Variety = 0;
        TMyControl *e = w->MouseEdit()->sb_Click(x, y);
        // PaletteChoice is global and outlives the call, so it is set back to 0; otherwise the
        // next click on a canvas would still carry this kind.
        PaletteChoice.tbElement = 0;
        return e;
    }
    // Makes exactly the given elements the selection. An empty list leaves nothing selected and
    // still reports a count of 0 to the commands.
    void select(std::initializer_list<TMyControl *> elements)
    {
        w->mUnSelectAllClick();
        for (TMyControl *e : elements) {
            e->SetSelect(true);
            // The selection is held twice, as a flag on the element and as an entry in the box's
            // list. Both are set here, because the tests read Select() in some places and the
            // list's Count() in others.
            box()->ListOfSelect->AddSel(e);
        }
        // Setting the flags and the list by hand does not go through the window, so it is told the
        // new count itself; the states of the commands follow from this call.
        w->SelectAction(box()->ListOfSelect->Count());
    }
    // The name must be that of an existing command, since the action found is used at once.
    bool enabled(const char *name) { return w->FindCommand(QLatin1String(name))->isEnabled(); }
};

} // namespace

// Goes through three sizes of selection. With none, the listed commands are all off; with one
// element, cutting, copying, deleting and setting the layer come on while connecting and aligning
// stay off; with two, connecting comes on.
TEST_F(EditmnmLinksTest, SelectActionSetsTheStatesOfTheSelectionCommands)
{
    TMyControl *a = place(kSwitch, 100, 100), *b = place(kSwitch, 200, 100);
    ASSERT_TRUE(a && b);
    // Whatever placing the elements did to the selection is cleared, so that the count is really 0
    // here.
    select({});
    for (const char *n : {"mCut", "mCopy", "miDupl", "miDel", "MIShift", "miSetLayer", "miMakeContainer",
                          "miFreeContainer", "miCompConn", "miAlign"})
        EXPECT_FALSE(enabled(n)) << n << " with nothing selected";
    select({a});
    for (const char *n : {"mCut", "mCopy", "miDel", "miSetLayer"})
        EXPECT_TRUE(enabled(n)) << n;
    EXPECT_FALSE(enabled("miCompConn"));
    EXPECT_FALSE(enabled("miAlign"));
    select({a, b});
    EXPECT_TRUE(enabled("miCompConn"));
}

// Connects first three elements, then two. The odd count ends in a warning with the selection
// kept; the even one links the pair and empties the selection.
TEST_F(EditmnmLinksTest, LinkingBySelectionWarnsOfAnOddCount)
{
    TMyControl *a = place(kSwitch, 100, 100), *b = place(kSwitch, 200, 100), *c = place(kSwitch, 300, 100);
    select({a, b, c});
    // The reply is queued before the click, because the message is asked and answered within the
    // click itself.
    answers.Queue(mrOk);
    w->miCompConnClick();
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Выбрано нечетное кол-во"));
    EXPECT_EQ(box()->ListOfSelect->Count(), 3) << "the selection stays for another try";
    select({a, b});
    w->miCompConnClick();
    EXPECT_EQ(box()->ListOfSelect->Count(), 0);
    auto *ma = dynamic_cast<TMyComponent *>(a);
    auto *mb = dynamic_cast<TMyComponent *>(b);
    ASSERT_TRUE(ma && mb);
    // Equality alone would also hold for two elements that both have 0, so the common number must
    // be above 0 as well.
    EXPECT_GT(ma->CommonURI(), 0);
    EXPECT_EQ(ma->CommonURI(), mb->CommonURI());
}

// Checks where a marker lives: the saved position is shared by windows, while the item that goes
// to it is enabled only in the window where the marker was set.
TEST_F(EditmnmLinksTest, MarkerItemIsDisabledUntilSetAndMarkersSurviveANewWindow)
{
    // In these names the first digit is the marker and the second the action: XY31 sets marker 3
    // and XY32 goes to it.
    QAction *go3 = w->FindCommand(QStringLiteral("XY32"));
    QAction *set3 = w->FindCommand(QStringLiteral("XY31"));
    ASSERT_TRUE(go3 && set3);
    EXPECT_EQ(go3->text(), QStringLiteral("Маркер 3"));
    EXPECT_EQ(set3->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+3")));
    EXPECT_EQ(go3->shortcut(), QKeySequence(QStringLiteral("Ctrl+3")));
    EXPECT_FALSE(go3->isEnabled());
    // The ranges are widened first so that the positions 250 and 130 set below lie inside them.
    box()->HorzScrollBar()->SetRange(4000);
    box()->VertScrollBar()->SetRange(4000);
    box()->HorzScrollBar()->SetPosition(250);
    box()->VertScrollBar()->SetPosition(130);
    set3->trigger();
    EXPECT_TRUE(go3->isEnabled());
    EXPECT_TRUE(set3->isChecked());
    // Taken before the second window is made, so that the comparison after it shows whether its
    // construction touched the marker.
    const TPoint kept = SavedScrollPosition(3);
    auto other = std::make_unique<TEditMnemo>();
    EXPECT_EQ(SavedScrollPosition(3), kept) << "a new window keeps the markers set";
    EXPECT_FALSE(other->FindCommand(QStringLiteral("XY32"))->isEnabled());
    other.reset();
    // Both bars are moved off the marked place; without this a go command that did nothing would
    // pass the last check.
    box()->HorzScrollBar()->SetPosition(0);
    box()->VertScrollBar()->SetPosition(0);
    go3->trigger();
    EXPECT_EQ(box()->ScrollPositions(), kept);
}

// Runs a find that hits the only matching element, then a find next that has nothing left. The hit
// is selected, and at the end of the search that selection is taken away again.
TEST_F(EditmnmLinksTest, FindDialogFindsByNameThenReportsTheEnd)
{
    auto *e = dynamic_cast<TMyComponent *>(place(kSwitch, 400, 300));
    ASSERT_TRUE(e);
    e->SetText(QStringLiteral("Фидер Северный"));
    TDialogAnswer find;
    // Plays the user: it is called with the dialog, fills it in and returns the button pressed. A
    // dialog of another type is cancelled, and the checks after the click then fail.
    find.OnDialog = [](QDialog *d) {
        auto *f = dynamic_cast<TFGoTo *>(d);
        if (!f)
            return mrCancel;
        EXPECT_TRUE(f->rbName->isChecked()) << "the find command starts with the name";
        // The element's text is "Фидер Северный", so a hit on this word shows that the search
        // ignores case and accepts a part of the name.
        f->lbName->setText(QStringLiteral("северный"));
        return mrOk;
    };
    answers.Queue(find);
    w->miFindClick();
    EXPECT_TRUE(e->SelectTMA());
    // Answers the message that the search is over, which the next step brings up because no second
    // element matches.
    answers.Queue(mrYes);
    w->miFindNextClick();
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Поиск завершен."));
    EXPECT_FALSE(e->SelectTMA());
}

// The field of the search type takes what is typed at once: right after the
// command's key, and after a click on another search type. Keys go to the
// dialog's window as the keyboard sends them.
TEST_F(EditmnmLinksTest, FindDialogFieldTakesTheTypingRightAfterTheKeyAndAClick)
{
    // The keys are sent to the window and not to a field, so the focus decides where they land.
    // Sent straight to the edit box they would arrive even with the focus elsewhere, and the test
    // would prove nothing.
    const auto type = [](QWidget *Window, const char *Text) {
        for (const char *c = Text; *c; ++c)
            QTest::keyClick(Window->windowHandle(), *c);
    };
    auto *e = dynamic_cast<TMyComponent *>(place(kSwitch, 400, 300));
    ASSERT_TRUE(e);
    e->SetURI(7);
    // The dialog is shared between tests and keeps its text, so it is emptied for the exact
    // comparison with "abc" below.
    FGoTo()->lbName->clear();
    w->activateWindow();
    // A shortcut is only taken by an active window, so the test waits for that before it sends
    // Ctrl+F.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->SyncMethod();
    answers.QueueDialog([&](QDialog *d) {
        auto *f = dynamic_cast<TFGoTo *>(d);
        if (!f)
            return mrCancel;
        // Typing needs a real window with the focus in it, so the dialog is shown and waited for
        // here, inside the callback.
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        type(f, "abc");
        EXPECT_EQ(f->lbName->text(), QStringLiteral("abc")) << "typed right after the key";
        // A click on "По идентификатору ресурса (URI)": its number is typed over.
        QTest::mouseClick(f->rbURI, Qt::LeftButton, Qt::NoModifier, QPoint(6, f->rbURI->height() / 2));
        EXPECT_TRUE(f->rbURI->isChecked());
        type(f, "7");
        EXPECT_EQ(f->seURI->value(), 7);
        // Back to the name: its text is typed over.
        QTest::mouseClick(f->rbName, Qt::LeftButton, Qt::NoModifier, QPoint(6, f->rbName->height() / 2));
        type(f, "xy");
        // The field still held "abc" from the first typing. Getting "xy" and not a mix of the two
        // shows that the click selected the old text.
        EXPECT_EQ(f->lbName->text(), QStringLiteral("xy"));
        f->hide();
        return mrCancel;
    });
    // The key goes to the window's handle, so the command's shortcut is tested too, which a direct
    // call of miFindClick would pass over.
    QTest::keyClick(w->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    // Shows that the dialog really came up. Had the shortcut done nothing, the checks inside the
    // callback would not have run and nothing else would have failed.
    EXPECT_EQ(answers.Pending(), 0);
}

// The map page shows only over a canvas with a map; there the find and the
// next step search the map's objects, each canvas keeping its own position.
TEST_F(EditmnmLinksTest, FindDialogSearchesTheMapObjectsOverAMap)
{
    // Starts as true, so the check for false below passes only if the callback ran and found the
    // page hidden.
    bool pageShown = true;
    TDialogAnswer look;
    look.OnDialog = [&](QDialog *d) {
        auto *f = dynamic_cast<TFGoTo *>(d);
        pageShown = f && f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->tsGISMapObj));
        return mrCancel;
    };
    answers.Queue(look);
    w->miFindClick();
    EXPECT_FALSE(pageShown) << "no map under the scheme";

    box()->SetUseGISMap(true);
    TGISMap *map = CanvasGISMap(box());
    ASSERT_NE(map, nullptr);
    // Two points with the same label, a hundredth of a degree apart, give the search one hit to
    // find and one to step on to.
    for (double lat : {55.70, 55.71}) {
        auto o = std::make_unique<TGIS_POINT>();
        o->DrawKind = dkPoint;
        o->MyLabel = QStringLiteral("Колодец");
        o->Levels = map->Levels();
        o->GeoPoint = {lat, 37.6};
        // The map becomes the owner of the point; o is empty after the move and must not be used
        // again.
        map->AddObject(std::move(o));
    }
    TDialogAnswer find;
    find.OnDialog = [&](QDialog *d) {
        auto *f = dynamic_cast<TFGoTo *>(d);
        if (!f)
            return mrCancel;
        pageShown = f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->tsGISMapObj));
        // The page in front and the button chosen on it say what is searched, so both are set as
        // well as the text.
        f->PageControl1->setCurrentWidget(f->tsGISMapObj);
        f->rbGISName->setChecked(true);
        f->edGISName->setText(QStringLiteral("колодец"));
        return mrOk;
    };
    answers.Queue(find);
    w->miFindClick();
    EXPECT_TRUE(pageShown);
    // The three steps in numbers: the find stops at object 0, the first find next at object 1, and
    // the second has no object left and reports the end.
    EXPECT_EQ(LastGISFindIndex(box()), 0);
    w->miFindNextClick();
    EXPECT_EQ(LastGISFindIndex(box()), 1);
    EXPECT_EQ(LastFindIndex(box()), -1) << "the elements' position is apart";
    answers.Queue(mrYes);
    w->miFindNextClick();
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Поиск завершен."));
    FGoTo()->SetUseGISMap(false); // the dialog is shared by the tests that follow
}

// As a user does it: the map is put under the scheme from a file of the map
// folder, then its objects are found by a typed address and by name; a hit
// in a hidden group is gone to with the reason told.
TEST_F(EditmnmLinksTest, FindDialogFindsMapObjectsOfAMapFile)
{
    QTemporaryDir maps;
    // MapDir is global, so its value is kept here and put back at the end for the tests that
    // follow.
    const QString savedMapDir = MapDir;
    MapDir = QFileInfo(maps.path()).canonicalFilePath();
    QFile f(QDir(MapDir).filePath(QStringLiteral("город.mp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The sections become objects 0, 1 and 2 in this order: the polyline, К-7 at house 5 and К-8
    // at house 7. All three share the street, so only the house number tells them apart in a
    // search by address. The text is turned into ANSI bytes, with the line ends written out as CR
    // LF.
    f.write(toAnsi(QStringLiteral("[POLYLINE]\r\nType=0x0A\r\nLabel=Теплотрасса\r\nStreetDesc=Мира\r\n"
                                  "Data0=(55.7495,37.5990),(55.7495,37.6100)\r\n[END]\r\n"
                                  "[POI]\r\nType=0x2F00\r\nLabel=Колодец К-7\r\nStreetDesc=Мира\r\n"
                                  "HouseNumber=5\r\nData0=(55.7520,37.6050)\r\n[END]\r\n"
                                  "[POI]\r\nType=0x2F00\r\nLabel=Колодец К-8\r\nStreetDesc=Мира\r\n"
                                  "HouseNumber=7\r\nData0=(55.7525,37.6080)\r\n[END]\r\n")));
    // Closed before the map is loaded, so that the whole text has left the buffer and is in the
    // file.
    f.close();
    w->FindCommand(QStringLiteral("miUseGISMap"))->trigger();
    // The file dialog opens within the trigger below, so the file it is to return is queued first.
    answers.QueueFiles({f.fileName()});
    w->FindCommand(QStringLiteral("miSetGMF"))->trigger();
    TGISMap *map = CanvasGISMap(box());
    ASSERT_NE(map, nullptr);
    // Only the two [POI] sections count as points; the polyline is not among them.
    ASSERT_EQ(map->PointCount(), 2);
    // Runs one find over the map's objects, by name or by address. With told set, a second answer
    // is queued for the message that follows the dialog; without it a message would find no answer
    // waiting.
    auto search = [&](bool byName, const QString &text, bool told) {
        TDialogAnswer find;
        find.OnDialog = [&](QDialog *d) {
            auto *g = dynamic_cast<TFGoTo *>(d);
            if (!g)
                return mrCancel;
            g->PageControl1->setCurrentWidget(g->tsGISMapObj);
            (byName ? g->rbGISName : g->rbGISAddr)->setChecked(true);
            (byName ? g->edGISName : g->edGISAddr)->setText(text);
            return mrOk;
        };
        answers.Queue(find);
        if (told)
            answers.Queue(mrOk);
        w->miFindClick();
    };
    // Points are not shown at first: the hit is gone to and the group named.
    search(false, QStringLiteral("мира ,5"), true);
    EXPECT_EQ(LastGISFindIndex(box()), 1) << "the polyline first, never found";
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Объект принадлежит невидимой группе 'Точки'"));
    // Points now belong to the groups shown, so the same address must be found without the message
    // about a hidden group.
    box()->SetGISMapShow(TGISObjDrawKinds{dkPolygon, dkPolyline, dkPoint});
    // Counted before the search, so that the difference afterwards is what this search alone
    // asked.
    const std::size_t asked = answers.Asked().size();
    search(false, QStringLiteral("Мира, 5"), false);
    // The same object is hit again, so the find command starts over and does not go on from the
    // last hit. The two spellings "мира ,5" and "Мира, 5" lead to one address: neither case nor
    // the place of the space matters.
    EXPECT_EQ(LastGISFindIndex(box()), 1);
    EXPECT_EQ(answers.Asked().size(), asked + 1) << "only the dialog, no message";
    // Part of a label in lower case is enough: "к-8" passes over "Колодец К-7" at index 1 and
    // stops at "Колодец К-8" at index 2.
    search(true, QStringLiteral("к-8"), false);
    EXPECT_EQ(LastGISFindIndex(box()), 2);
    FGoTo()->SetUseGISMap(false); // the dialog is shared by the tests that follow
    MapDir = savedMapDir;
}

// The window's selection commands reach the panel test stamp like the mouse
// does: each asks whether a test is armed.
TEST_F(EditmnmLinksTest, WindowSelectionCommandsAskForThePanelTestStamp)
{
    TMyControl *a = place(kSwitch, 100, 100);
    int asked = 0;
    // Stands in for the panel test: it counts the questions and answers -1, with which the
    // selection goes on as usual, as the check on a shows.
    w->MouseEdit()->PanelTestMode = [&] {
        ++asked;
        return -1;
    };
    // The command selects by this kind and not by an element, so it is set by hand to that of the
    // placed one.
    w->MouseEdit()->Sel_MyTag_ = a->MyKind();
    w->FindCommand(QStringLiteral("miVSelect"))->trigger();
    EXPECT_TRUE(a->Select());
    EXPECT_EQ(asked, 1);
    w->mUnSelectAllClick();
    // Clearing the selection asks once more, which takes the count from 1 to 2.
    EXPECT_EQ(asked, 2);
}

// Two visible switches and an invisible one of the same kind: selecting by kind takes the first
// two and passes over the third, and the opposite command empties the list again.
TEST_F(EditmnmLinksTest, SelectByKindTakesVisibleElementsOfTheKindOnly)
{
    TMyControl *a = place(kSwitch, 100, 100), *b = place(kSwitch, 200, 100), *hidden = place(kSwitch, 300, 100);
    hidden->SetInvisible(true);
    w->MouseEdit()->Sel_MyTag_ = a->MyKind();
    w->FindCommand(QStringLiteral("miVSelect"))->trigger();
    EXPECT_TRUE(a->Select());
    EXPECT_TRUE(b->Select());
    EXPECT_FALSE(hidden->Select());
    w->FindCommand(QStringLiteral("miVUnSelect"))->trigger();
    EXPECT_EQ(box()->ListOfSelect->Count(), 0);
}

// Makes the same element the template twice. The second time must replace the stored entry under
// its key and not add another.
TEST_F(EditmnmLinksTest, OneTemplatePerClassAndKind)
{
    TMyControl *a = place(kSwitch, 100, 100);
    w->MouseEdit()->FDefControl = a;
    w->miDefaultClick();
    w->miDefaultClick();
    const QString key = ComponentTag(a, QStringLiteral("."));
    int n = 0;
    // The store may hold templates of other elements, so the entries with this key are counted by
    // hand and not taken from the size of the store.
    for (const auto &[k, t] : w->StoredMyComp)
        n += k == key;
    EXPECT_EQ(n, 1);
}

// Calls the mouse handlers directly with one element already selected. Presses without a modifier
// leave that selection as it is, Ctrl adds the pressed element, and only the command clears it.
TEST_F(EditmnmLinksTest, PlainPressesNeitherSelectNorClear)
{
    TMyControl *a = place(kSwitch, 100, 100), *b = place(kSwitch, 300, 100);
    select({a});
    TMouseEdit *ed = w->MouseEdit();
    ed->CompMouseDown(b, mbLeft, TShiftState(), 2, 2);
    // The release is at the point of the press, so nothing is dragged in between.
    ed->CompMouseUp(b, mbLeft, TShiftState(), 2, 2);
    EXPECT_FALSE(b->Select()) << "a plain press starts a drag, it does not select";
    EXPECT_TRUE(a->Select());
    // The point is well away from the elements at 100, 100 and 300, 100, so the press meets empty
    // canvas.
    ed->ScrollBoxMouseDown(box(), mbLeft, TShiftState(), 700, 500);
    EXPECT_TRUE(a->Select()) << "a press on the empty canvas keeps the selection";
    ed->CompMouseDown(b, mbLeft, TShiftState() << ssCtrl, 2, 2);
    EXPECT_TRUE(b->Select());
    w->mUnSelectAllClick();
    EXPECT_FALSE(a->Select());
}

TEST_F(EditmnmLinksTest, TruckConversionIsForAdministratorsOnly)
{
    UserIsAdmin = false;
    // One answer is enough, for the message that turns the user away.
    answers.Queue(mrOk);
    const std::size_t before = answers.Asked().size();
    w->fff1Click();
    EXPECT_EQ(answers.Asked().size(), before + 1) << "no confirmation of bulk changes is asked";
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("администратор")));
    // The menu item is made although the user is no administrator here; the refusal comes when the
    // command is run.
    QMenu m;
    QAction *item = AddWithdrawableTrucksItem(w.get(), &m);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("* Выкатные тележки - оборудование"));
    EXPECT_EQ(item->objectName(), QStringLiteral("fff1"));
}

namespace
{
// Fixture for importing schemes: LocalDir is the working folder that receives them and other is
// the folder they come from. The helpers write whole schemes, read files back and take records
// from the source's catalogue.
struct ExImpTest : WindowFolderTest {
    QTemporaryDir other;
    // Kept apart from both folders under test, so that the link itself does not turn up in their
    // listings.
    QTemporaryDir aliases;
    // A link to the working folder: another way to name it. Empty when it
    // could not be made.
    QString workAlias()
    {
        const QString alias = QDir(aliases.path()).filePath(QStringLiteral("work"));
        // QFile::link takes the target first and the name of the link second.
        return QFile::link(LocalDir, alias) ? alias : QString();
    }
    // A scheme imported from a folder that is the working one, or holds what
    // the working one links to.
    struct SelfImport {
        // Names the case in the trace of a failed check.
        const char *what;
        QString from;
        const char *name;
    };
    // Writes what makes up a scheme: the drawing, its topology and its record in the folder's
    // catalogue. For PS1 with the body "local" this gives PS1.mnm holding "local", PS1.tpg holding
    // "topo-local" and a section PS1 in Map.mmn. Existing files are overwritten, and the different
    // bodies let a test tell whose file it finds. It returns void because the ASSERT macros need
    // that.
    void scheme(const QString &dir, const QString &name, const QString &shortName, const QByteArray &body)
    {
        QFile f(QDir(dir).filePath(name + QStringLiteral(".mnm")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        QFile t(QDir(dir).filePath(name + QStringLiteral(".tpg")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("topo-" + body);
        TMapFile map(QDir(dir).filePath(QStringLiteral("Map.mmn")));
        TMapRecordType rec;
        rec.DBFName = name;
        rec.MnmName = shortName;
        map.SetMapRec(name, rec);
        ASSERT_TRUE(map.UpdateFile());
    }
    // A file that cannot be opened gives the same empty result as an empty one, so tests that care
    // whether a file is there check its existence separately.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The entries of the other folder's catalogue, in the order named.
    QList<TMapRecordType> entriesOf(std::initializer_list<const char *> names)
    {
        TMapFile src(QDir(other.path()).filePath(QStringLiteral("Map.mmn")));
        QList<TMapRecordType> entries;
        // The order of the names is kept, since the copy goes through the records in turn and the
        // queued answers must match that order.
        for (const char *n : names) {
            TMapRecordType r;
            src.GetMapRec(QLatin1String(n), r);
            entries << r;
        }
        return entries;
    }
};
} // namespace

// Imports two schemes of which one clashes. PS1 exists, is asked about and goes in as PS1NEW; PS2
// is free and goes in without a question, so two are copied and the local PS1 stays.
TEST_F(ExImpTest, ImportAsksOnAClashAndWritesTheCatalogueOnce)
{
    scheme(LocalDir, QStringLiteral("PS1"), QStringLiteral("Южная"), "local");
    scheme(other.path(), QStringLiteral("PS1"), QStringLiteral("Северная"), "foreign1");
    scheme(other.path(), QStringLiteral("PS2"), QStringLiteral("Восточная"), "foreign2");
    TMapFile dst(QDir(LocalDir).filePath(QStringLiteral("Map.mmn")));
    const QList<TMapRecordType> entries = entriesOf({"PS1", "PS2"});
    answers.Queue(mrOk);                                  // the file exists: go on
    answers.QueueText(QStringLiteral("PS1NEW"), mrOk);    // under a new name
    QStringList copied;
    EXPECT_EQ(CopySchemes(other.path(), LocalDir, dst, entries,
                          [&](const TMapRecordType &r) { copied << r.DBFName; }),
              2);
    // The callback is given the name the scheme was stored under, not the one it had in its own
    // folder.
    EXPECT_EQ(copied, (QStringList{QStringLiteral("PS1NEW"), QStringLiteral("PS2")}));
    ASSERT_FALSE(answers.Asked().empty());
    // The path is that of the file already there, but the scheme named is the incoming one,
    // "Северная" and not "Южная".
    EXPECT_EQ(answers.Asked().front().Text,
              QStringLiteral("Файл \"") + QDir::toNativeSeparators(QDir(LocalDir).filePath(QStringLiteral("PS1.mnm"))) +
                  QStringLiteral("\" для схемы Северная существует ! Продолжить ?"))
        << "the path in one kind of separator";
    EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS1.mnm"))), QByteArray("local"));
    EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS1NEW.mnm"))), QByteArray("foreign1"));
    EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS1NEW.tpg"))), QByteArray("topo-foreign1"));
    EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS2.tpg"))), QByteArray("topo-foreign2"));
    // Opened anew from disk, so the checks see what was written and not what dst holds in memory.
    TMapFile back(QDir(LocalDir).filePath(QStringLiteral("Map.mmn")));
    TMapRecordType r;
    back.GetMapRec(QStringLiteral("PS1NEW"), r);
    EXPECT_EQ(r.MnmName, QStringLiteral("Северная"));
    QStringList sections;
    back.ReadSections(sections);
    // The local PS1 with the added PS1NEW and PS2.
    EXPECT_EQ(sections.size(), 3);
}

// Imports three records of which only the last can be copied. The first two each end in a message
// and the import goes on, so one bad record does not stop those after it.
TEST_F(ExImpTest, KeepingTheNameOverwritesAfterABackupAndBadNamesAreSkipped)
{
    scheme(LocalDir, QStringLiteral("PS1"), QStringLiteral("Южная"), "local");
    scheme(other.path(), QStringLiteral("PS1"), QStringLiteral("Северная"), "foreign1");
    TMapFile dst(QDir(LocalDir).filePath(QStringLiteral("Map.mmn")));
    TMapRecordType keep;
    keep.DBFName = QStringLiteral("PS1");
    keep.MnmName = QStringLiteral("Северная");
    TMapRecordType hostile;
    // With this name the path would lead out of the working folder, so the record must be refused
    // and no file made one level up.
    hostile.DBFName = QStringLiteral("../evil");
    TMapRecordType missing;
    missing.DBFName = QStringLiteral("NOFILE");
    answers.Queue(mrOk);                               // the bad name
    answers.Queue(mrOk);                               // the missing file
    answers.Queue(mrOk);                               // the file exists: go on
    answers.QueueText(QStringLiteral("PS1"), mrOk);    // keep the name
    // The records stand in the order in which the answers above were queued: bad name, missing
    // file, existing file. The count of 1 is the scheme that kept its name.
    EXPECT_EQ(CopySchemes(other.path(), LocalDir, dst, {hostile, missing, keep}, nullptr), 1);
    EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS1.mnm"))), QByteArray("foreign1"));
    EXPECT_FALSE(QFileInfo::exists(QDir(LocalDir).filePath(QStringLiteral("../evil.mnm"))));
    QStringList texts;
    for (const auto &q : answers.Asked())
        texts << q.Text;
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("../evil")));
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("NOFILE.mnm")));
    // The pattern matches PS1.mnm and PS1.tpg, so a third file under the name must be the backup
    // of what was overwritten.
    const QStringList backups = QDir(LocalDir).entryList({QStringLiteral("PS1.*")});
    EXPECT_GE(backups.size(), 3) << backups.join(u' ').toStdString();
}

// A file of an import that cannot be looked at (a share) is neither missing
// nor free: a scheme there is asked about, and a scheme or topology to copy
// is copied.
TEST_F(ExImpTest, AFileThatCannotBeLookedAtIsNeitherMissingNorFreeToAnImport)
{
    // Each case makes the look at one file fail: "work" is the scheme in the working folder,
    // "other" the scheme to copy, and "topology" its .tpg file.
    const struct {
        const char *what;
        bool there;        // the working folder has the scheme too
        const char *fails; // the file whose look fails
    } cases[] = {
        {"the scheme there", true, "work"},
        {"the scheme copied", false, "other"},
        {"the topology copied", false, "topology"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir from;
        // The case before may have left its PS7 behind, which would bring up the question about an
        // existing file in a case that expects none.
        for (const QString &name : QDir(LocalDir).entryList(QDir::Files))
            QFile::remove(QDir(LocalDir).filePath(name));
        const QString mine = QDir(LocalDir).filePath(QStringLiteral("PS7.mnm"));
        if (c.there)
            scheme(LocalDir, QStringLiteral("PS7"), QStringLiteral("Своя"), "local");
        scheme(from.path(), QStringLiteral("PS7"), QStringLiteral("Чужая"), "foreign7");
        TMapRecordType rec;
        rec.DBFName = QStringLiteral("PS7");
        rec.MnmName = QStringLiteral("Чужая");
        const QString failing = QLatin1String(c.fails) == QLatin1String("work") ? mine
                                : QLatin1String(c.fails) == QLatin1String("other")
                                    ? QDir(from.path()).filePath(QStringLiteral("PS7.mnm"))
                                    : QDir(from.path()).filePath(QStringLiteral("PS7.tpg"));
        TMapFile dst(QDir(LocalDir).filePath(QStringLiteral("Map.mmn")));
        const std::size_t before = answers.Asked().size();
        if (c.there)
            answers.Queue(mrCancel); // the file exists: go on?
        int copied = 0;
        {
            // The failure lasts only as long as this block, so the checks after it look at the
            // files in the usual way.
            testsupport::StatFailure look(failing);
            copied = CopySchemes(from.path(), LocalDir, dst, {rec}, nullptr);
        }
        if (c.there) {
            // The user cancelled at the question, so nothing is copied and the local scheme keeps
            // its contents.
            EXPECT_EQ(copied, 0);
            EXPECT_EQ(answers.Asked().size(), before + 1);
            // A failed EXPECT does not stop the test, so the last question is read only if there
            // was a new one.
            if (answers.Asked().size() > before) {
                EXPECT_TRUE(answers.LastAsked().Text.endsWith(QStringLiteral("существует ! Продолжить ?")));
            }
            EXPECT_EQ(read(mine), QByteArray("local"));
        } else {
            // A failed look does not mean a missing file: scheme and topology are both copied, and
            // nothing is asked since the name is free.
            EXPECT_EQ(copied, 1);
            EXPECT_EQ(answers.Asked().size(), before);
            EXPECT_EQ(read(mine), QByteArray("foreign7"));
            EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS7.tpg"))), QByteArray("topo-foreign7"));
        }
        EXPECT_EQ(answers.Pending(), 0);
    }
}

// The source has a drawing but no topology. After it replaces the local PS5, the old topology must
// not stay behind, because it describes a drawing that is gone.
TEST_F(ExImpTest, ASchemeCopiedWithoutATopologyTakesNoneOfTheDrawingItReplaces)
{
    scheme(LocalDir, QStringLiteral("PS5"), QStringLiteral("Старая"), "local");
    scheme(other.path(), QStringLiteral("PS5"), QStringLiteral("Без топологии"), "foreign5");
    ASSERT_TRUE(QFile::remove(QDir(other.path()).filePath(QStringLiteral("PS5.tpg"))));
    TMapFile dst(QDir(LocalDir).filePath(QStringLiteral("Map.mmn")));
    answers.Queue(mrOk);                            // the file exists: go on
    answers.QueueText(QStringLiteral("PS5"), mrOk); // keep the name
    EXPECT_EQ(CopySchemes(other.path(), LocalDir, dst, entriesOf({"PS5"}), nullptr), 1);
    EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS5.mnm"))), QByteArray("foreign5"));
    EXPECT_FALSE(QFileInfo::exists(QDir(LocalDir).filePath(QStringLiteral("PS5.tpg"))));
    // Looks at the names of all files, so the old topology would also be found if it had been kept
    // under another .tpg name.
    EXPECT_TRUE(QDir(LocalDir).entryList(QDir::Files).filter(QStringLiteral(".tpg")).isEmpty());
}

TEST_F(ExImpTest, ACopyTheDiskCannotTakeWholeIsNeitherCountedNorListed)
{
    scheme(LocalDir, QStringLiteral("PS3"), QStringLiteral("Старая"), "local");
    // The bodies of 4800 bytes are longer than the limit of 4096 set below, so each write is cut
    // short after 4096 bytes.
    scheme(other.path(), QStringLiteral("PS3"), QStringLiteral("Западная"), QByteArray(4800, 'w'));
    scheme(other.path(), QStringLiteral("PS4"), QStringLiteral("Новая"), QByteArray(4800, 'n'));
    TMapFile dst(QDir(LocalDir).filePath(QStringLiteral("Map.mmn")));
    // The bytes of the catalogue before the import; an import that copies nothing must leave them
    // as they are.
    const QByteArray catalogue = read(dst.FileName());
    const QList<TMapRecordType> entries = entriesOf({"PS3", "PS4"});
    answers.Queue(mrOk);                            // the file exists: go on
    answers.QueueText(QStringLiteral("PS3"), mrOk); // keep the name
    // Starts at a value that no count can have, so the 0 expected below has to come from the call.
    int copied = -1;
    {
        // The limit ends with the block, before the checks begin to read the files.
        testsupport::FileSizeLimit full(4096);
        copied = CopySchemes(other.path(), LocalDir, dst, entries, nullptr);
    }
    EXPECT_EQ(copied, 0);
    // The old scheme and its topology are untouched, and neither a backup of PS3 nor a part of PS4
    // is left lying about.
    EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS3.mnm"))), QByteArray("local"));
    EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS3.tpg"))), QByteArray("topo-local"));
    EXPECT_FALSE(QFileInfo::exists(QDir(LocalDir).filePath(QStringLiteral("PS3.~mn"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(LocalDir).filePath(QStringLiteral("PS4.mnm"))));
    EXPECT_EQ(read(dst.FileName()), catalogue);
    QStringList sections;
    // The catalogue in memory is checked too: PS4 must not be listed there after its copy failed.
    dst.ReadSections(sections);
    EXPECT_EQ(sections, QStringList{QStringLiteral("PS3")});
    // Counts the errors that name both sizes. There are two, one for each scheme, so the first
    // failure did not end the import.
    int cut = 0;
    for (const auto &q : answers.Asked())
        cut += q.DlgType == mtError && q.Text.startsWith(QStringLiteral("Не удалось записать файл ")) &&
               q.Text.endsWith(QStringLiteral("записано 4096 байт из 4800."));
    EXPECT_EQ(cut, 2);
}

// A stop anywhere before the copy takes the scheme's name leaves the old
// scheme with its topology.
TEST_F(ExImpTest, AnImportStoppedBeforeTheCopyTakesTheNameLeavesTheOldSchemeWhole)
{
    using testsupport::DeviceFailure;
    // Written once before the loop, since each stop must leave both files as they were and the
    // second round starts from the same state.
    scheme(LocalDir, QStringLiteral("PS6"), QStringLiteral("Старая"), "local");
    scheme(other.path(), QStringLiteral("PS6"), QStringLiteral("Новая"), "foreign6");
    for (const DeviceFailure::TCall call : {DeviceFailure::Sync, DeviceFailure::Close}) {
        SCOPED_TRACE(call == DeviceFailure::Sync ? "at the copy's sync" : "at the copy's close");
        // The statement runs in a child process which the stop ends with code 0, while its changes
        // to the files remain for the parent to check. A copy that ran to its end would fail here,
        // because the statement has to end the process.
        EXPECT_EXIT(
            {
                TScriptedAnswerer asked;
                asked.Queue(mrOk);                            // the file exists: go on
                asked.QueueText(QStringLiteral("PS6"), mrOk); // keep the name
                TMapFile dst(QDir(LocalDir).filePath(QStringLiteral("Map.mmn")));
                DeviceFailure stop(call, 1, DeviceFailure::Stop);
                CopySchemes(other.path(), LocalDir, dst, entriesOf({"PS6"}), nullptr);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS6.mnm"))), QByteArray("local"));
        EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS6.tpg"))), QByteArray("topo-local"));
    }
}

namespace
{
// Every name of a folder with what it holds, a link as where it leads.
QMap<QString, QByteArray> folderState(const QString &Dir)
{
    // Sorted by name, so two states compare equal whatever order the folder lists its entries in.
    QMap<QString, QByteArray> state;
    // System is among the filters so that links whose target is gone are listed as well.
    for (const QFileInfo &f :
         QDir(Dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile in(f.filePath());
        // A link is recorded by its target and not by its contents, so replacing it with a plain
        // file of the same bytes shows as a change. Whatever cannot be opened for reading counts
        // as empty.
        state[f.fileName()] = f.isSymLink() ? QFile::encodeName(f.symLinkTarget())
                                            : (in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray());
    }
    return state;
}
} // namespace

// A scheme copied onto itself, under any spelling of its folder or through
// links, is already where it is going: every file stays, its topology too
// (the catalogue takes its record again).
TEST_F(ExImpTest, ASchemeImportedOntoItselfKeepsEveryFile)
{
    // PS8 lives in the other folder and is linked into the working one.
    scheme(other.path(), QStringLiteral("PS8"), QStringLiteral("Общая"), "shared");
    // Both files of PS8 are linked, so the working folder has the whole scheme without owning any
    // of it.
    for (const char *ext : {".mnm", ".tpg"})
        ASSERT_TRUE(QFile::link(QDir(other.path()).filePath(QStringLiteral("PS8") + QLatin1String(ext)),
                                QDir(LocalDir).filePath(QStringLiteral("PS8") + QLatin1String(ext))));
    const QString alias = workAlias();
    ASSERT_FALSE(alias.isEmpty());
    // Four ways to name a source that is really the destination: the same path, a path with "/./"
    // in it, a link to the folder, and files that are themselves links to the source.
    const SelfImport cases[] = {
        {"from the working folder", LocalDir, "PS7"},
        {"from another spelling of it", LocalDir + QStringLiteral("/./"), "PS7"},
        {"from a link to it", alias, "PS7"},
        {"from the folder the scheme is linked to", other.path(), "PS8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Written again in each round, so every case begins with the same PS7.
        scheme(LocalDir, QStringLiteral("PS7"), QStringLiteral("Своя"), "own");
        // Both states are taken after the set-up and before the import, so any difference comes
        // from the import alone.
        const auto here = folderState(LocalDir);
        const auto there = folderState(other.path());
        TMapFile src(QDir(c.from).filePath(QStringLiteral("Map.mmn")));
        TMapRecordType rec;
        src.GetMapRec(QLatin1String(c.name), rec);
        TMapFile dst(QDir(LocalDir).filePath(QStringLiteral("Map.mmn")));
        answers.Queue(mrOk);                            // the file exists: go on
        answers.QueueText(QLatin1String(c.name), mrOk); // keep the name
        CopySchemes(c.from, LocalDir, dst, {rec}, nullptr);
        // Takes the state by value, so the entry is removed from a copy. The catalogue is left out
        // because the import may write its record anew.
        const auto withoutCatalogue = [](QMap<QString, QByteArray> state) {
            state.remove(QStringLiteral("Map.mmn"));
            return state;
        };
        EXPECT_EQ(withoutCatalogue(folderState(LocalDir)), withoutCatalogue(here));
        // The source folder is compared whole, its catalogue included, as the import has no reason
        // to write there.
        EXPECT_EQ(folderState(other.path()), there);
    }
}

// A scheme in the working folder (its own file, or one linked there) that
// its catalogue does not list, imported onto itself: nothing is copied, but
// it is listed and counted, after the questions an existing file asks.
TEST_F(ExImpTest, ASchemeImportedOntoItselfIsListedWhereItsCatalogueLackedIt)
{
    scheme(other.path(), QStringLiteral("PS8"), QStringLiteral("Общая"), "shared");
    // Only the drawing is linked this time; the topology stays in the other folder.
    ASSERT_TRUE(QFile::link(QDir(other.path()).filePath(QStringLiteral("PS8.mnm")),
                            QDir(LocalDir).filePath(QStringLiteral("PS8.mnm"))));
    const QString alias = workAlias();
    ASSERT_FALSE(alias.isEmpty());
    const SelfImport cases[] = {
        {"from a link to the working folder", alias, "PS7"},
        {"from the folder the scheme is linked to", other.path(), "PS8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QLatin1String(c.name);
        scheme(LocalDir, QStringLiteral("PS7"), QStringLiteral("Своя"), "own");
        TMapFile src(QDir(c.from).filePath(QStringLiteral("Map.mmn")));
        TMapRecordType rec;
        src.GetMapRec(name, rec);
        // A record that was not found would make the rest of the round meaningless, so the test
        // ends here in that case.
        ASSERT_EQ(rec.DBFName, name);
        TMapFile dst(QDir(LocalDir).filePath(QStringLiteral("Map.mmn")));
        // The record was read before this on purpose: through the alias, the source's catalogue
        // and the working one are the same file, and erasing the section first would leave nothing
        // to import.
        dst.EraseSection(name);
        ASSERT_TRUE(dst.UpdateFile());
        const std::size_t asked = answers.Asked().size();
        answers.Queue(mrOk);                    // the file exists: go on
        answers.QueueText(name, mrOk);          // keep the name
        QStringList listed;
        EXPECT_EQ(CopySchemes(c.from, LocalDir, dst, {rec},
                              [&](const TMapRecordType &r) { listed << r.DBFName; }),
                  1);
        EXPECT_EQ(listed, QStringList{name}) << "its menu entries are made";
        EXPECT_EQ(answers.Asked().size(), asked + 2) << "asked once, and for its name, and nothing said after";
        EXPECT_EQ(answers.Pending(), 0);
        QStringList sections;
        // Read back from disk, to show that the new listing was saved and is not only in dst.
        TMapFile(QDir(LocalDir).filePath(QStringLiteral("Map.mmn"))).ReadSections(sections);
        EXPECT_TRUE(sections.contains(name)) << sections.join(u' ').toStdString();
        // PS8 is read through its link and so gives the other folder's "shared"; PS7 still has its
        // own "own".
        EXPECT_EQ(read(QDir(LocalDir).filePath(name + QStringLiteral(".mnm"))),
                  name == QStringLiteral("PS7") ? QByteArray("own") : QByteArray("shared"));
    }
}

// The old topology of a linked destination whose target would not move: a
// target that cannot change takes its link; one that failed for any other
// reason loses its old block through the link and keeps the link.
TEST_F(ExImpTest, AnImportTakesALinkedTopologysLinkOnlyWhereItsTargetCannotChange)
{
    using testsupport::DeviceFailure;
    // The first two errors mean that the target cannot change and cost the destination its link;
    // the last two are failures of another kind, after which the link stays.
    const struct {
        const char *what;
        int error;
        bool linkStays;
    } cases[] = {
        {"a read-only folder", EROFS, false},
        {"a file that takes no change", EPERM, false},
        {"the device failed", EIO, true},
        {"the disk was full", ENOSPC, true},
    };
    QTemporaryDir shared;
    const QString target = QDir(shared.path()).filePath(QStringLiteral("PS9.tpg"));
    const QString tpg = QDir(LocalDir).filePath(QStringLiteral("PS9.tpg"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The helper writes plain files, so the topology is then moved to the shared folder and a
        // link is put in its place.
        scheme(LocalDir, QStringLiteral("PS9"), QStringLiteral("Старая"), "local");
        scheme(other.path(), QStringLiteral("PS9"), QStringLiteral("Новая"), "foreign9");
        // QFile::rename does not overwrite, so the target of the round before has to go first.
        QFile::remove(target);
        ASSERT_TRUE(QFile::rename(tpg, target));
        ASSERT_TRUE(QFile::link(target, tpg));
        TMapFile dst(QDir(LocalDir).filePath(QStringLiteral("Map.mmn")));
        const std::size_t asked = answers.Asked().size();
        answers.Queue(mrOk);                            // the file exists: go on
        answers.QueueText(QStringLiteral("PS9"), mrOk); // keep the name
        int copied = 0;
        {
            // The first rename is the one that takes the target from its name.
            DeviceFailure failing(DeviceFailure::Rename, 1, DeviceFailure::Fail, c.error);
            copied = CopySchemes(other.path(), LocalDir, dst, entriesOf({"PS9"}), nullptr);
        }
        // The scheme counts as copied in all four cases; the trouble with the topology does not
        // undo it.
        EXPECT_EQ(copied, 1);
        EXPECT_EQ(read(QDir(LocalDir).filePath(QStringLiteral("PS9.mnm"))), QByteArray("foreign9"));
        if (c.linkStays) {
            EXPECT_EQ(answers.Asked().size(), asked + 2) << "nothing is said";
            EXPECT_TRUE(QFileInfo(tpg).isSymLink());
            EXPECT_EQ(read(target), QByteArray("topo-foreign9")) << "the new block went through the link";
        } else {
            // The two usual questions and one message more. It is an ASSERT because the next check
            // reads the last message, which would otherwise be one of the questions.
            ASSERT_EQ(answers.Asked().size(), asked + 3);
            EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Не удалось записать файл \"") + target +
                                                    QStringLiteral("\"\r\n") +
                                                    QString::fromLocal8Bit(std::strerror(c.error)));
            // The existence check follows links, so the link itself is asked about separately;
            // neither it nor a plain file may be left under the name.
            EXPECT_FALSE(QFileInfo(tpg).isSymLink() || QFileInfo::exists(tpg));
            EXPECT_EQ(read(target), QByteArray("topo-local")) << "the target is left as it was";
        }
        // If the link stayed, the next round's scheme() would write its topology through it into
        // the shared folder and would not make a plain file.
        QFile::remove(tpg);
    }
}

namespace
{
// Saves a picture of the widget where MNEMO_SHOTS names a folder.
void shot(QWidget *W, const char *Name)
{
    // Shown and its events handled first, so that the layout is done before the picture is taken.
    W->show();
    QApplication::processEvents();
    const QImage img = W->grab().toImage();
    EXPECT_FALSE(img.isNull()) << Name;
    // Without the variable nothing is saved, but the check above has still shown that the widget
    // can be drawn.
    const QString dir = qEnvironmentVariable("MNEMO_SHOTS");
    if (!dir.isEmpty())
        img.save(QDir(dir).filePath(QLatin1String(Name) + QStringLiteral(".png")));
}
} // namespace

// Opens the find dialog without and with a map, the video wall dialog and the export form, checks
// which controls are enabled or shown, and takes a picture of each.
TEST_F(EditmnmLinksTest, ToolDialogsShowTheirControls)
{
    TFGoTo *f = FGoTo();
    f->rbName->setChecked(true);
    f->lbName->setText(QStringLiteral("Фидер Северный"));
    f->cbIgnoreBlank->setChecked(true);
    f->show();
    EXPECT_TRUE(f->lbName->isEnabled());
    // Only the fields of the chosen search type are enabled; the name is chosen, so this one is
    // off.
    EXPECT_FALSE(f->seH->isEnabled());
    EXPECT_FALSE(f->PageControl1->tabBar()->isVisible()) << "no map page without a map";
    EXPECT_EQ(f->IgnoreChars, FindIgnoreCharSet());
    EXPECT_FALSE(f->sbStreet->Insert()) << "the find dialog never inserts a street";
    shot(f, "goto");
    f->SetUseGISMap(true);
    f->PageControl1->setCurrentWidget(f->tsGISMapObj);
    f->rbGISAddr->setChecked(true);
    // Checking a button from code does not send its clicked signal, so the handler is called by
    // hand to bring the fields in line with the choice.
    f->rbTMAClick();
    EXPECT_TRUE(f->edGISAddr->isEnabled());
    EXPECT_FALSE(f->edGISName->isEnabled());
    shot(f, "goto_map");
    // The dialog is shared, so it is put back to the state without a map and hidden.
    f->SetUseGISMap(false);
    f->hide();

    // The hook takes the place of running the dialog: it draws it and answers Rejected, so nothing
    // waits for a user. It is reached through a static call and outlives this test, and is
    // therefore cleared straight after use.
    TMForm::VideoWallDialogHook() = [](QDialog *d) {
        shot(d, "videowall");
        return int(QDialog::Rejected);
    };
    f->ShowVideoWallDialog();
    TMForm::VideoWallDialogHook() = nullptr;

    TfrExImp ex(w.get(), w->miFOpenLoc, std::make_shared<TMapFile>(QString()), false);
    EXPECT_TRUE(ex.windowTitle().startsWith(QStringLiteral("Экспорт схем из \"")));
    EXPECT_FALSE(ex.OKBtn->isEnabled());
    // Asks isHidden and not isVisible, because the form has not been shown yet and isVisible would
    // be false for every control on it.
    EXPECT_TRUE(ex.sbOpenDialogSrc->isHidden());
    EXPECT_GE(ex.SrcList->count(), 1) << "the open scheme is listed";
    shot(&ex, "export");
}
