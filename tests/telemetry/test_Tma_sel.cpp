// The parameter picker on both engines: kind lists of tags, the tree and its
// lists, opening on an address, the choice and its codes.

#include "TelemetryFixture.h"

#include "telemetry/PropTma.h"
#include "telemetry/SignTable.h"
#include "telemetry/TmaQueries.h"
#include "telemetry/Tma_sel.h"

#include "support/TestSupport.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/WindowFrame.h"
#include "platform/core/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace
{

// Finds the direct child of n with the given address, or returns nullptr. The node is expanded
// before its children are read, so that children added on expansion are found too. n must not be
// null: in a nested call the inner one has to find its node.
QTreeWidgetItem *child(QTreeWidgetItem *n, const QString &adr)
{
    n->setExpanded(true);
    for (int i = 0; i < n->childCount(); ++i)
        if (TSelectTMAForm::NodeAdr(n->child(i)) == adr)
            return n->child(i);
    return nullptr;
}

// Reads the addresses from column 1 of the list in the order shown, so a caller can check the
// sorting. A caller that only cares about the content sorts the result first.
QStringList listAdrs(const TSelectTMAForm &f)
{
    QStringList out;
    for (int i = 0; i < f.ListView->topLevelItemCount(); ++i)
        out << f.ListView->topLevelItem(i)->text(1);
    return out;
}

} // namespace

// Adds nothing to TelemetryDbTest. It gives the picker's tests a suite name of their own, under
// which they are instantiated for the engines at the end.
class SelectTMATest : public TelemetryDbTest
{
};

TEST_P(SelectTMATest, TagKindListsAndImages)
{
    // Each kind in the list is closed by a bar, the last one too: kinds 5 and 12 give "5|12|". A
    // tag without kinds gives an empty string and not a lone bar.
    EXPECT_EQ(TSelectTMAForm::TagKindList("120"), "5|12|");
    EXPECT_EQ(TSelectTMAForm::TagKindList(""), "");
    EXPECT_EQ(TSelectTMAForm::TagKindList("4"), "");
    // The quotes belong to the tag's text. If they changed the condition of a query, kinds of
    // other tags would come back instead of an empty list.
    EXPECT_EQ(TSelectTMAForm::TagKindList("1' OR '1'='1"), "");
    // Both parameter cases fit an image index of the kind plus 2: kind 0 gives 2 and kind 9 gives
    // 11. A division has its own image.
    EXPECT_EQ(TSelectTMAForm::NodeImage(tnParam, "0"), 2);
    EXPECT_EQ(TSelectTMAForm::NodeImage(tnParam, "9"), 11);
    EXPECT_EQ(TSelectTMAForm::NodeImage(tnDivision, "1"), 28);
    // An SQL error would come up as a question box, so the calls above must have asked nothing.
    EXPECT_TRUE(answers.Asked().empty()) << askedTexts().join("|").toStdString();
}

TEST_P(SelectTMATest, OpenOnAddressWarnsOfAbsentAndNotAllowedAddresses)
{
    TSelectTMAForm f;
    // The first two addresses are not in the database. The other two are there but can't be
    // opened: one has a kind outside those of tag 120, the other has no place in the tree although
    // no tag limits the kinds.
    const struct {
        QString tag, tma, warning;
    } cases[] = {
        {"", "99999999", "Адрес \"99999999\"\r\nОтсутствует в базе данных!"},
        {"", "1' OR '1'='1", "Адрес \"1' OR '1'='1\"\r\nОтсутствует в базе данных!"},
        {"120", "00000089", "Адрес \"00000089\"\r\nИмеет недопустимый тип!"},
        // Its control point belongs to no known division.
        {"", "00000099", "Адрес \"00000099\"\r\nИмеет недопустимый тип!"},
    };
    for (const auto &c : cases) {
        // The box is asked inside SetVisKnd, so its answer has to be queued before the call.
        // Comparing with the count taken here proves that each case asks exactly one box, whatever
        // the earlier cases asked.
        const size_t before = answers.Asked().size();
        answers.Queue(mrOk);
        f.SetVisKnd(c.tag, c.tma);
        ASSERT_EQ(answers.Asked().size(), before + 1) << c.tma.toStdString();
        EXPECT_EQ(answers.LastAsked().Text, c.warning);
        EXPECT_EQ(answers.LastAsked().Kind, dkMessage) << "no SQL error box";
        EXPECT_EQ(answers.LastAsked().DlgType, mtWarning);
    }
}

TEST_P(SelectTMATest, OpensOnAnAddressInBothModes)
{
    TSelectTMAForm f;
    f.SetVisKnd("120", "00000012");
    QTreeWidgetItem *n = f.TreeView1->currentItem();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(TSelectTMAForm::NodeKind(n), tnParam);
    EXPECT_EQ(TSelectTMAForm::NodeAdr(n), "00000012");
    // Going up from the parameter, the tree by divisions has the kind, then the control point,
    // then the division.
    EXPECT_EQ(TSelectTMAForm::NodeAdr(n->parent()), "5");
    EXPECT_EQ(TSelectTMAForm::NodeAdr(n->parent()->parent()), "12");
    EXPECT_EQ(TSelectTMAForm::NodeAdr(n->parent()->parent()->parent()), "1");
    EXPECT_TRUE(f.ptma->isVisibleTo(&f)) << "a parameter shows its pages";
    EXPECT_EQ(f.FTMAProp->ETMA->text(), "00000012");

    // Switching the mode builds another tree, so the current item is read again below and the old
    // pointer is not used any more.
    f.RadioButton1->setChecked(true);
    EXPECT_EQ(f.TreeView1->topLevelItem(0)->text(0), "По сигналам");
    f.SetVisKnd("120", "10000001");
    n = f.TreeView1->currentItem();
    ASSERT_NE(n, nullptr);
    // The number 12 turns up at two levels of this branch, as a control point and as a kind. Only
    // the level tells them apart.
    EXPECT_EQ(TSelectTMAForm::NodeAdr(n), "10000001");
    EXPECT_EQ(TSelectTMAForm::NodeAdr(n->parent()), "12");                     // control point
    EXPECT_EQ(TSelectTMAForm::NodeAdr(n->parent()->parent()), "1");            // division
    EXPECT_EQ(TSelectTMAForm::NodeAdr(n->parent()->parent()->parent()), "12"); // kind
}

TEST_P(SelectTMATest, TreeAndListsFollowTheKindsOfTheTag)
{
    TSelectTMAForm f;
    // The empty address limits the tree to the kinds of tag 120 without opening a parameter.
    f.SetVisKnd("120", "");
    QTreeWidgetItem *root = f.TreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0), "По предприятиям");
    // The division of control point 30 is unknown; division 2 has only kind 5.
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem *cp = child(child(root, "1"), "12");
    ASSERT_NE(cp, nullptr);
    cp->setExpanded(true);
    QStringList kinds;
    for (int i = 0; i < cp->childCount(); ++i)
        kinds << TSelectTMAForm::NodeAdr(cp->child(i));
    EXPECT_EQ(kinds, (QStringList{"5", "12"})) << "kind 89, 300, 500 and 910 are not allowed";
    // The list of a control point shows its parameters of every allowed kind.
    f.TreeView1->setCurrentItem(cp);
    EXPECT_TRUE(f.ListView->isVisibleTo(&f));
    QStringList adrs = listAdrs(f);
    // The order of the rows doesn't matter here, so they are sorted before the comparison. The
    // order itself is checked in ListChoiceAndSorting.
    adrs.sort();
    EXPECT_EQ(adrs, (QStringList{"00000012", "10000001", "10000002", "20000001"}));
    // A parameter without a name is listed with an empty caption.
    EXPECT_EQ(f.ListView->findItems("10000002", Qt::MatchExactly, 1).value(0)->text(0), "");

    f.RadioButton1->setChecked(true);
    root = f.TreeView1->topLevelItem(0);
    QStringList top;
    for (int i = 0; i < root->childCount(); ++i)
        top << TSelectTMAForm::NodeAdr(root->child(i));
    // The kinds are not in the text order of their codes, which would put "12" before "5".
    EXPECT_EQ(top, (QStringList{"5", "12"}));
    // Below a kind the divisions, below them control points, then parameters.
    QTreeWidgetItem *k5 = child(root, "5");
    QTreeWidgetItem *d1 = child(k5, "1");
    ASSERT_NE(d1, nullptr);
    QStringList cps;
    d1->setExpanded(true);
    for (int i = 0; i < d1->childCount(); ++i)
        cps << TSelectTMAForm::NodeAdr(d1->child(i));
    EXPECT_EQ(cps, (QStringList{"112", "12"})) << "ordered by name";
    f.TreeView1->setCurrentItem(k5);
    // Division 2 stands before division 1, so an ordering by number would fail here.
    EXPECT_EQ(listAdrs(f), (QStringList{"2", "1"})) << "divisions of the kind, by name";
}

TEST_P(SelectTMATest, AnEqualKindListKeepsTheTree)
{
    TSelectTMAForm f;
    f.SetVisKnd("120", "00000012");
    QTreeWidgetItem *before = f.TreeView1->currentItem();
    ASSERT_NE(before, nullptr);
    // Tag 121 has the same kinds as 120. What decides on a rebuild is the kind list and not the
    // tag, and the same item pointer shows that the tree was left alone.
    f.SetVisKnd("121", "");
    EXPECT_EQ(f.TreeView1->currentItem(), before) << "the same kinds: no rebuild";
    f.SetVisKnd("130", "");
    // After a rebuild the old item may be deleted, and a new one could even get its address. So
    // the check looks at the kind of the current node and doesn't compare it with before.
    EXPECT_NE(TSelectTMAForm::NodeKind(f.TreeView1->currentItem()), tnParam) << "other kinds: rebuilt";
    // With "Показывать все сигналы" every tag counts as none.
    f.chbAll->setChecked(true);
    // The tag is passed as before, but with the box checked the kind list stays empty and both
    // divisions are still offered.
    f.SetVisKnd("130", "");
    EXPECT_EQ(f.VisKnd(), "");
    EXPECT_EQ(f.TreeView1->topLevelItem(0)->childCount(), 2);
}

TEST_P(SelectTMATest, ChoosingNodesSetsTheirCodes)
{
    TSelectTMAForm f;
    f.SetVisKnd("", "");
    QTreeWidgetItem *root = f.TreeView1->topLevelItem(0);
    QTreeWidgetItem *cp = child(child(root, "1"), "12");
    QTreeWidgetItem *kind = child(cp, "5");
    ASSERT_NE(kind, nullptr);
    // A code is put together from the node's place in the tree. A kind below control point 12
    // carries the control point in front, OBJ12KND5, while the control point alone is OBJ12. The
    // names start with a space.
    const struct {
        QTreeWidgetItem *node;
        QString code, name;
    } cases[] = {
        {child(root, "1"), "DIV1", " Предприятие \"Южные сети\""},
        {cp, "OBJ12", " Объект \"ПС Южная\""},
        {kind, "OBJ12KND5", " Объект \"ПС Южная\" Вид Сигнала \"Выключатели\""},
    };
    for (const auto &c : cases) {
        f.TreeView1->setCurrentItem(c.node);
        // FocusedLast on the list tells SelectSign whether the choice comes from the list or from
        // the tree. Cleared, it makes the current tree node the choice.
        f.ListView->setProperty("FocusedLast", false);
        // Set back before each choice, so that the check of the result speaks for this node alone.
        f.setResult(0);
        f.SelectSign();
        EXPECT_EQ(f.KindSelectedTMA, c.code);
        EXPECT_EQ(f.NameSelectedTMA, c.name);
        EXPECT_EQ(f.result(), 0) << "a division, control point or kind keeps the form open";
    }
    f.RadioButton1->setChecked(true);
    // The nodes are looked up again because the switch of the mode replaced the tree. Here the
    // division hangs below the kind, so its code starts with the kind: KND5DIV1.
    QTreeWidgetItem *division = child(child(f.TreeView1->topLevelItem(0), "5"), "1");
    f.TreeView1->setCurrentItem(division);
    f.SelectSign();
    EXPECT_EQ(f.KindSelectedTMA, "KND5DIV1");

    // A parameter closes the form with its names.
    QTreeWidgetItem *param = child(child(division, "12"), "00000012");
    ASSERT_NE(param, nullptr);
    f.TreeView1->setCurrentItem(param);
    f.SelectSign();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.KindSelectedTMA, "TMA00000012");
    EXPECT_EQ(f.SelectedTMA, "00000012");
    // The same two names are joined in two ways: with a line break for EditNameSelectedTMA, and
    // with spaces and a leading space for NameSelectedTMA. Name_TMA_ and Name_CP_ hold them apart.
    EXPECT_EQ(f.EditNameSelectedTMA, "ПС Южная\r\nВыключатель Q1");
    EXPECT_EQ(f.NameSelectedTMA, " ПС Южная Выключатель Q1");
    EXPECT_EQ(f.Name_TMA_, "Выключатель Q1");
    EXPECT_EQ(f.Name_CP_, "ПС Южная");
    EXPECT_EQ(f.CP_, "12");
    EXPECT_EQ(f.Kind_, "5");

    // What "Выбрать" hands to the signal table of the window.
    TSignTable table(4);
    // None of the arguments is the control point's name alone. It is the first line of the
    // two-line name, and the record read back must have it without the parameter's name.
    table.AddToSigTableNew(f.SelectedTMA, f.Name_TMA_, f.EditNameSelectedTMA, f.CP_);
    TSignRec r;
    table.GetValue_("00000012", r);
    EXPECT_EQ(r.NameCP, "ПС Южная");
    EXPECT_EQ(r.CP, "12");
}

TEST_P(SelectTMATest, AChoiceWithoutItsRowKeepsNothingOfTheLastOne)
{
    TSelectTMAForm f;
    f.SetVisKnd("", "00000012");
    // This first choice succeeds and fills the fields. Without it the empty values at the end
    // would not show that they were cleared.
    f.ListView->setProperty("FocusedLast", false);
    f.SelectSign();
    ASSERT_EQ(f.CP_, "12");
    // The parameter vanished from the server after the tree was loaded.
    f.SetVisKnd("", "00000007");
    run("DELETE FROM MAIN WHERE TMA = '00000007'");
    f.setResult(0);
    // The tree still has the node, but SelectSign finds no row for it. It must then leave the form
    // open and drop the values of parameter 00000012.
    f.SelectSign();
    EXPECT_EQ(f.result(), 0) << "no row, no OK";
    EXPECT_TRUE(f.CP_.isEmpty());
    EXPECT_TRUE(f.Kind_.isEmpty());
    EXPECT_TRUE(f.Name_TMA_.isEmpty());
    EXPECT_TRUE(f.EditNameSelectedTMA.isEmpty());
}

TEST_P(SelectTMATest, ListChoiceAndSorting)
{
    TSelectTMAForm f;
    f.SetVisKnd("", "");
    QTreeWidgetItem *cp = child(child(f.TreeView1->topLevelItem(0), "1"), "12");
    f.TreeView1->setCurrentItem(cp);
    // "Выбрать" with the focus in a list without a selection does nothing.
    f.ListView->setProperty("FocusedLast", true);
    f.ListView->clearSelection();
    f.SelectSign();
    EXPECT_EQ(f.result(), 0);
    // Addresses sort as text, a second click reverses.
    f.ListViewColumnClick(1);
    QStringList adrs = listAdrs(f);
    QStringList sorted = adrs;
    sorted.sort();
    EXPECT_EQ(adrs, sorted);
    f.ListViewColumnClick(1);
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(listAdrs(f), sorted);
    // A list item that is a parameter is the choice.
    QTreeWidgetItem *item = f.ListView->findItems("10000001", Qt::MatchExactly, 1).value(0);
    ASSERT_NE(item, nullptr);
    // FocusedLast is still true from above, so this selected row wins over the control point that
    // is current in the tree.
    item->setSelected(true);
    f.SelectSign();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.SelectedTMA, "10000001");
    EXPECT_EQ(f.EditNameSelectedTMA, "ПС Южная\r\nТок фазы А");
}

// The picker is a video-wall dialog: F11 hides its panels and caption, and
// its context menu offers the screens of the wall.
TEST_P(SelectTMATest, PickerHasTheVideoWallMenuAndF11)
{
    TSelectTMAForm f;
    f.SetVisKnd("", "");
    // isVisible is true only for widgets of a window that is shown, so the panels can't be checked
    // before this.
    f.show();
    QWidget *top = f.findChild<QWidget *>("Panel1");
    QWidget *bottom = f.findChild<QWidget *>("Panel3");
    ASSERT_TRUE(top && bottom);
    ASSERT_TRUE(top->isVisible());
    // Sends F11 to the tree and not to the form, as happens when the tree has the focus. It works
    // only while the tree lets the key through.
    const auto press = [&f] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
        QApplication::sendEvent(f.TreeView1, &key); // passed on to the form
    };
    press();
    EXPECT_FALSE(f.ToolsVisible());
    EXPECT_FALSE(top->isVisible());
    EXPECT_FALSE(bottom->isVisible());
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    press();
    EXPECT_TRUE(f.ToolsVisible());
    // Qt hides a window when setWindowFlags changes its flags. Visible panels after the second
    // press therefore also mean that the form was shown again with its caption back.
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(bottom->isVisible());
    EXPECT_FALSE(f.windowFlags() & Qt::FramelessWindowHint);

    // The list's own context menu carries the items (suffix 1).
    QAction *wall = f.ListPopupMenu->findChild<QAction *>("smMultiScreen1");
    if (!wall)
        for (QAction *a : f.ListPopupMenu->actions())
            if (a->objectName() == "smMultiScreen1")
                wall = a;
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->text(), "Форма на видеостене");
    QString shown;
    // The hook gets the dialog and returns its result code, so the test notes the name and answers
    // with Rejected without a user.
    TMForm::VideoWallDialogHook() = [&shown](QDialog *d) {
        shown = d->objectName();
        return int(QDialog::Rejected);
    };
    wall->trigger();
    // The hook holds a reference to the local variable shown, so it has to be removed before the
    // test ends.
    TMForm::VideoWallDialogHook() = nullptr;
    EXPECT_EQ(shown, "FormSetDisp");
    f.hide();
}

// The tree pane is 250 pixels wide beside the property pages too, and its
// width is kept in .\Temp.tmp.
TEST_P(SelectTMATest, TreePaneKeepsItsWidthBesideThePropertyPages)
{
    KeepWindowsOnScreenAndDialogsOnTop();
    // A null Stored stands for a missing key, and Width is then the default of 250. Otherwise
    // Width is the stored number.
    struct Case {
        const char *Stored;
        int Width;
    };
    const Case cases[] = {{nullptr, 250}, {"300", 300}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Width);
        {
            // The inner scope ends the life of this ini object before the picker is made, so the
            // picker finds the file already prepared.
            TIniFile ini(LocalTempTmpName);
            if (c.Stored)
                ini.WriteString("SelectTMAForm", "TreeView1Width", c.Stored);
            else
                ini.DeleteKey("SelectTMAForm", "TreeView1Width");
        }
        {
            TSelectTMAForm f;
            f.SetVisKnd("", "00000012");
            f.show();
            QApplication::processEvents();
            ASSERT_EQ(TSelectTMAForm::NodeKind(f.TreeView1->currentItem()), 1);
            // The contents are shown once more with the property pages already there, because
            // showing them must not take width from the tree.
            f.ShowNodeContents();
            QApplication::processEvents();
            EXPECT_TRUE(f.ptma->isVisible());
            if (!c.Stored)
                testsupport::SaveScreenShot(&f, QStringLiteral("picker"));
            EXPECT_EQ(f.Splitter1->sizes().value(0), c.Width);
            EXPECT_EQ(f.TreeView1->width(), c.Width);
            f.hide();
        }
        // Read after the picker is destroyed, by which time the width must have been written. In
        // the first case the key was deleted before, so finding 250 shows that the default is
        // written too.
        EXPECT_EQ(TIniFile(LocalTempTmpName).ReadString("SelectTMAForm", "TreeView1Width", ""),
                  QString::number(c.Width));
    }
    // A picker made and dropped unshown keeps the stored width.
    {
        TSelectTMAForm f;
    }
    // The 300 comes from the last case above. A case added after it changes the value expected
    // here.
    EXPECT_EQ(TIniFile(LocalTempTmpName).ReadString("SelectTMAForm", "TreeView1Width", ""), "300");
}

// Without stored bounds the picker opens in the middle of the screen.
TEST_P(SelectTMATest, UnplacedPickerOpensCentredOnTheScreen)
{
    KeepWindowsOnScreenAndDialogsOnTop();
    {
        // TTempTmp takes a QObject, and this one serves only for that. The section is erased
        // before the picker is made, so that the picker finds no bounds of an earlier run.
        QObject any;
        TTempTmp t(&any);
        t.SetSectionName(TempTmpSectionName(QStringLiteral("TSelectTMAForm")));
        t.EraseSection();
    }
    TSelectTMAForm f;
    f.show();
    QApplication::processEvents();
    const QRect screen = MonitorRects().value(0);
    const QRect frame = f.frameGeometry();
    // A window that was never placed could end up in the corner of the screen, which this rules
    // out by itself.
    EXPECT_NE(frame.topLeft(), screen.topLeft());
    // Within what the window manager's frame may add.
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 30) << frame.x() << "," << frame.y();
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 30) << frame.x() << "," << frame.y();
    f.hide();
}

// The property pages of the first parameter shown make the picker taller,
// but no taller than the screen, and it stays on it wherever it stood.
TEST_P(SelectTMATest, TheFirstParameterShownKeepsThePickerOnTheScreen)
{
    KeepWindowsOnScreenAndDialogsOnTop();
    // Frame gives the margins in the order left, top, right, bottom, so {1, 24, 1, 1} is a title
    // bar of 24 pixels with thin borders. An empty Frame is a window without a border.
    struct Case {
        const char *Name;
        QRect Screen;
        QMargins Frame;
        bool AtTheBottom;
    };
    const QRect wide(0, 0, 1440, 900), low(0, 0, 1440, 600);
    const Case cases[] = {{"unframed, centred", wide, {}, false},
                          {"title bar, centred", wide, {1, 24, 1, 1}, false},
                          {"title bar, at the bottom", wide, {1, 24, 1, 1}, true},
                          {"a low screen, at the bottom", low, {1, 24, 1, 1}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        {
            QObject any;
            TTempTmp t(&any);
            t.SetSectionName(TempTmpSectionName(QStringLiteral("TSelectTMAForm")));
            t.EraseSection();
        }
        const QRect screen = c.Screen;
        // Screen and frame are set before the picker exists, because its first placement already
        // has to reckon with them.
        setScreenLayoutForTesting({screen});
        setWindowFrameForTesting(c.Frame);
        {
            TSelectTMAForm f;
            f.show();
            QApplication::processEvents();
            if (c.AtTheBottom) {
                const QRect frame = WindowFrameRect(&f);
                // Moves the frame down until its bottom edge meets the screen's. QRect::bottom()
                // is the last row inside, 899 for a height of 900, so a frame ending at 700 moves
                // by 199. Any growth downwards would now leave the screen.
                SetWindowFrameRect(&f, frame.translated(0, screen.bottom() - frame.bottom()));
                QApplication::processEvents();
            }
            // The picker has to be on the screen before the pages appear. Otherwise the check at
            // the end would say nothing about their effect.
            ASSERT_TRUE(screen.contains(WindowFrameRect(&f)));
            f.SetVisKnd("", "00000012");
            // The layout takes the pages in over more than one round of events.
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            ASSERT_TRUE(f.ptma->isVisible());
            const QRect frame = WindowFrameRect(&f);
            EXPECT_TRUE(screen.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            f.hide();
        }
        // Both settings outlive the picker, so they are put back at the end of each case and later
        // tests see the real screen and frame.
        setWindowFrameForTesting(std::nullopt);
        setScreenLayoutForTesting({});
    }
}

// Each page follows its rule at every choice, whichever page was open.
TEST_P(SelectTMATest, PagesComeBackAfterAChoiceThatHidThem)
{
    run("INSERT INTO PRIBOR_SUB_KIND (SUB_KIND, NAME_PSK, GR_KIND) VALUES ('1', 'Силовые', '500')");
    TSelectTMAForm f;
    f.show();
    TTMAProp *p = f.FTMAProp;
    QTabWidget *tabs = p->PageControl1;
    // These pages are expected for parameter 10000500 and hidden for 80000001.
    const QList<QWidget *> transformerPages{p->TSAdd, p->TSMetrology, p->tsPasport};
    // Each page takes its turn as the open one, because hiding the current tab makes Qt move on to
    // another, while hiding one in the background doesn't.
    for (QWidget *open : transformerPages) {
        f.SetVisKnd("", "10000500");
        tabs->setCurrentWidget(open);
        QApplication::processEvents();
        ASSERT_EQ(tabs->currentWidget(), open);
        f.SetVisKnd("", "80000001"); // a computed parameter has none of them
        QApplication::processEvents();
        for (QWidget *page : transformerPages)
            EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(page)));
        f.SetVisKnd("", "10000500");
        QApplication::processEvents();
        for (QWidget *page : transformerPages) {
            const int i = tabs->indexOf(page);
            EXPECT_TRUE(tabs->isTabVisible(i)) << tabs->tabText(i).toStdString();
            // isTabVisible only reports a flag. The width shows that the tab really takes up room
            // in the bar, and opening the page below shows that its contents appear as well.
            EXPECT_GT(tabs->tabBar()->tabRect(i).width(), 0) << tabs->tabText(i).toStdString();
            tabs->setCurrentWidget(page);
            QApplication::processEvents();
            EXPECT_TRUE(page->isVisible()) << tabs->tabText(i).toStdString();
        }
    }
    f.hide();
}

// Each parameter chosen shows its pages from the top, the tab bar in sight,
// however far the last one was scrolled.
TEST_P(SelectTMATest, ANewParameterShowsItsPagesFromTheTop)
{
    TSelectTMAForm f;
    auto *pages = f.findChild<QScrollArea *>(QStringLiteral("ptmaScroll"));
    ASSERT_NE(pages, nullptr);
    pages->setMinimumHeight(120); // a low window: the pages scroll
    f.show();
    f.resize(800, 320);
    QScrollBar *bar = pages->verticalScrollBar();
    QTabBar *tabs = f.FTMAProp->PageControl1->tabBar();
    // Each round leaves the pages scrolled to the end, which is the starting point for the next
    // parameter. The first one starts unscrolled.
    for (const char *tma : {"00000012", "10000500", "00000007"}) {
        SCOPED_TRACE(tma);
        f.SetVisKnd("", QString::fromLatin1(tma));
        QApplication::processEvents();
        ASSERT_TRUE(f.ptma->isVisible());
        EXPECT_EQ(bar->value(), 0);
        // The visible region takes clipping by the scroll area into account. isVisible would stay
        // true for a tab bar that is scrolled out of sight.
        EXPECT_FALSE(tabs->visibleRegion().isEmpty());
        // Without a scroll range the value would be 0 in any case and the check above would prove
        // nothing.
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        ASSERT_TRUE(tabs->visibleRegion().isEmpty());
    }
    f.hide();
}

// The installation, service time and verification fields take typing, and
// each one left gives the other: a round trip keeps the date.
TEST_P(SelectTMATest, TypedMetrologyFieldsFollowEachOther)
{
    TSelectTMAForm f;
    f.show();
    f.SetVisKnd("", "00000012");
    TTMAProp *p = f.FTMAProp;
    p->PageControl1->setCurrentWidget(p->TSMetrology);
    // Types the text one character at a time as key presses, so that it passes through the field's
    // own input handling, which setText would bypass. Selecting everything first makes the new
    // text replace the old.
    auto type = [](QLineEdit *e, const QString &text) {
        e->setFocus();
        e->selectAll();
        for (const QChar c : text) {
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(e, &k);
        }
    };
    // Return stands for leaving the field. This is the moment at which the other field is worked
    // out.
    auto leave = [](QLineEdit *e) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(e, &k);
    };
    // The begin date comes first, since the service time and the end date are worked out from each
    // other on the basis of it.
    type(p->ME_Date_Begin, "01.01.2020");
    leave(p->ME_Date_Begin);
    type(p->ME_Date_End, "01.01.2025");
    leave(p->ME_Date_End);
    EXPECT_EQ(p->ME_Date_End->text(), "01.01.2025");
    // The parts are day, months and years. From 01.01.2020 to 01.01.2025 there are 0 months and 5
    // years, and the first part reads 01 and not 00, although the day of the month is the same.
    EXPECT_EQ(p->ME_Date_->text(), "01.00.05");
    // Two rounds, because a conversion that lost or gained a day each time would show up as a
    // drift of the date.
    for (int round = 0; round < 2; ++round) {
        leave(p->ME_Date_);
        EXPECT_EQ(p->ME_Date_End->text(), "01.01.2025") << round;
        leave(p->ME_Date_End);
        EXPECT_EQ(p->ME_Date_->text(), "01.00.05") << round;
    }
    type(p->ME_Date_, "15.02.01");
    leave(p->ME_Date_);
    // Two months and one year after January 2020 is March 2021, and the 15 becomes the day, which
    // gives 15.03.2021. Leaving the end date must lead back to 15.02.01.
    EXPECT_EQ(p->ME_Date_End->text(), "15.03.2021");
    leave(p->ME_Date_End);
    EXPECT_EQ(p->ME_Date_->text(), "15.02.01");
    f.hide();
}

// The picker has the form's own menu (suffix 0) outside its list; the list
// keeps its menu with the items (suffix 1).
TEST_P(SelectTMATest, TheFormMenuIsThereOutsideTheList)
{
    TSelectTMAForm f;
    f.show();
    ASSERT_NE(f.FormPopup(), nullptr);
    ASSERT_NE(f.FormPopup(), f.ListPopupMenu);
    QStringList names;
    for (const QAction *a : f.FormPopup()->actions())
        names << a->objectName();
    EXPECT_TRUE(names.contains("smMultiScreen0"));
    // Emits the signal that a right click on the tree would cause. The next check is reached with
    // the menu open only because the menu doesn't wait for a choice.
    emit f.TreeView1->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(f.FormPopup()->isVisible());
    // An open popup holds the mouse and keyboard, so it is closed before the test goes on.
    f.FormPopup()->close();
    // The frame's own menus are not the form's.
    for (QMenu *m : f.FTMAProp->findChildren<QMenu *>())
        for (const QAction *a : m->actions())
            EXPECT_FALSE(a->objectName().startsWith("smMultiScreen")) << m->objectName().toStdString();
    f.hide();
}

// TEST_P only defines the tests. This line makes them run, once for each engine in DBTEST_ENGINES.
INSTANTIATE_TEST_SUITE_P(Engines, SelectTMATest, DBTEST_ENGINES);
