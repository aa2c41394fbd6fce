// The topology commands of the editor window: the log panel and what a click
// on its lines shows, the text export, the choice of check messages, the
// server's scheme check, the extra TMA of a logged element.

#include "WindowTestSupport.h"
#include "support/KeyInput.h"

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MnemoMenus.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "elements/kinds/Off_knf.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoliLine.h"
#include "elements/model/ProgramLists.h"
#include "platform/core/AnsiText.h"
#include "topology/CheckMsgs.h"
#include "topology/TPLClient.h"
#include "topology/Topology.h"
#include "topology/TplServerDouble.h"
#include "window/Editmnm_TopoCommands.h"
#include "window/TopoLogPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

#include <algorithm>

namespace
{
const QString CRLF = QStringLiteral("\r\n");

// Feeds single log lines to the parser and compares the numbers it finds. Numbers not named stay
// at 0 for the two URIs and at -1 for the RID and the coordinates.
TEST(TopoLogLine, NumbersAndThePointAreReadFromTheLine)
{
    // Parts are read one by one: "RID:4 [10;x]" is accepted with x = 10 and y = -1. In the
    // duplicate lines the user's hint comes first and may look like log data, so the URI and the
    // point after it count: 3 and [50;60], not 7 and [1;1]. If such a line names no URI of its
    // own, it is refused, even with coordinates present.
    const struct Case {
        const char *line;
        bool ok;
        int a, b, rid, x, y;
    } cases[] = {
        {"[Ошибка 2] Соединение сонаправленных линий URI:12 и URI:15 в точке [100;200].", true, 12, 15, -1,
         100, 200},
        {"[Ошибка 1] Элемент URI:3 не найден в списке элемента URI:15.", true, 3, 15, -1, -1, -1},
        {"Не найдена I-я секция вблизи II-ой секции шин ( URI:7 ).", true, 7, 0, -1, -1, -1},
        {"Элемент RID:4 [10;x]", true, 0, 0, 4, 10, -1},
        {"URI:abc", false, 0, 0, -1, -1, -1},
        {"нет номера", false, 0, 0, -1, -1, -1},
        // A duplicate search line: the hint's "URI:7" and "[1;1]" are the user's.
        {"Несколько элементов с одинаковым ТМА='10000001'.  Доб.ТМА:0  Нож \"ПС URI:7 [1;1].  URI:3  "
         "Координаты [50;60].",
         true, 3, 0, -1, 50, 60},
        {"Несколько элементов с одинаковым ТМА='10000001'.  Доб.ТМА:0  Текст \"URI:7 [1;1].  Координаты "
         "[5;6].",
         false, 0, 0, -1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TTopoLogRef r;
        ASSERT_EQ(ParseTopoLogLine(QString::fromUtf8(c.line), r), c.ok);
        // For a refused line just the return value matters; the fields are not compared.
        if (!c.ok)
            continue;
        EXPECT_EQ(r.UriA, c.a);
        EXPECT_EQ(r.UriB, c.b);
        EXPECT_EQ(r.Rid, c.rid);
        EXPECT_EQ(r.Point.X, c.x);
        EXPECT_EQ(r.Point.Y, c.y);
    }
}

// tc and box are borrowed from the window and are not freed here. box belongs to the scheme opened
// in SetUp, so a test that opens another scheme must fetch the new one from the window.
struct EditmnmTopology : OneWindowTest {
    TTopoCommands *tc = nullptr;
    TMSB *box = nullptr;
    void SetUp() override
    {
        OneWindowTest::SetUp();
        ASSERT_TRUE(newScheme());
        tc = w->TopoCommands();
        box = w->VScrollBox();
        ASSERT_TRUE(tc && box);
    }
    // A number of 0 leaves the knife unnumbered, so no log line can address it.
    TOff_Knife *knife(int uri, int x, int y)
    {
        auto *k = new TOff_Knife(box);
        k->SetParent(box);
        k->SetBounds(x, y, 20, 20);
        if (uri)
            k->SetURI(uri);
        return k;
    }
    // Two lines lying along each other (numbers 1 and 2): a finding of the check.
    void linesAlongEachOther()
    {
        // Both lines lie at the same height, are 100 long and start 60 apart. The first covers 100
        // to 200 and the second 160 to 260, so they run along each other from 160 to 200.
        for (int i = 0; i < 2; ++i) {
            auto *l = new TLine(box);
            l->SetParent(box);
            l->SetShape(ltHorizontalA);
            l->SetBounds(100 + 60 * i, 100, 100, 1);
            l->SetPictBounds(0, 0, 100, 1);
            l->SetURI(i + 1);
        }
    }
};

TEST_F(EditmnmTopology, AClickOnALogLineColoursAndCentresTheNamedElements)
{
    std::vector<TOff_Knife *> k;
    // The knife with number i is k[i - 1], so URI:12 is k[11], URI:15 is k[14] and URI:3 is k[2]
    // in the checks below.
    for (int i = 1; i <= 15; ++i)
        k.push_back(knife(i, 100 * i, 100 * i));
    knife(0, 4000, 4000); // the scheme reaches far
    box->resize(400, 300);
    QApplication::processEvents();
    tc->ShowLog({QStringLiteral("[Ошибка 2] Соединение URI:12 и URI:15 в точке [1500;1200]."),
                 QStringLiteral("Элемент URI:3"), QStringLiteral("URI:abc")});
    ASSERT_TRUE(tc->pnTopoLog->isVisible() || !w->isVisible());
    // The first URI of the line gets the chain colour and becomes the log's element, and the
    // second gets the break colour. The view is centred on the point written in the line, not on
    // either element: the scroll position is the point less half the viewport.
    tc->lbTopoLogClick(0);
    EXPECT_EQ(k[11]->NTopoColor(), TopoColorChain);
    EXPECT_EQ(k[14]->NTopoColor(), TopoColorBreak);
    EXPECT_EQ(tc->LogComponent(), k[11]);
    const QSize client = box->viewport()->size();
    EXPECT_EQ(box->TopoScrollPos(), TPoint(1500 - client.width() / 2, 1200 - client.height() / 2));

    // One element: only it, centred on its picture.
    tc->lbTopoLogClick(1);
    EXPECT_EQ(k[11]->NTopoColor(), 0);
    EXPECT_EQ(k[14]->NTopoColor(), 0);
    EXPECT_EQ(k[2]->NTopoColor(), TopoColorChain);
    // Left() and Top() count from the scrolled view, so the scroll position is added to get a
    // place on the whole canvas. The sum stays the same however far the click has scrolled.
    const TPoint c{k[2]->Left() + box->TopoScrollPos().X + k[2]->PctLeft() + k[2]->PctWidth() / 2,
                   k[2]->Top() + box->TopoScrollPos().Y + k[2]->PctTop() + k[2]->PctHeight() / 2};
    EXPECT_EQ(box->TopoScrollPos(), TPoint(c.X - client.width() / 2, c.Y - client.height() / 2));

    // A line without a number leaves everything as it was.
    tc->lbTopoLogClick(2);
    // The colour of the element shown before is taken off even though the line has no number; what
    // stays is LogComponent, still pointing at URI 3.
    EXPECT_EQ(k[2]->NTopoColor(), 0);
    EXPECT_EQ(tc->LogComponent(), k[2]);
}

TEST_F(EditmnmTopology, ClosingThePanelDropsATopologyWhoseNumbersMoved)
{
    TOff_Knife *a = knife(1, 0, 0);
    TOff_Knife *b = knife(2, 100, 0);
    box->BuildTopo();
    tc->ShowLog({QStringLiteral("URI:1")});
    tc->btCloseTopoLogClick();
    EXPECT_FALSE(box->Topology()->Empty()); // nothing moved
    // Moves a number from one element to the other after the topology was built, so the built data
    // no longer fits the elements. TopoInvalidate reports that, and closing the panel then empties
    // the topology, which the first closing did not do.
    b->TakeURIFrom(a);
    ASSERT_TRUE(box->TopoInvalidate());
    tc->ShowLog({QStringLiteral("URI:1")});
    tc->btCloseTopoLogClick();
    EXPECT_TRUE(box->Topology()->Empty());
    EXPECT_FALSE(tc->pnTopoLog->isVisible());
    EXPECT_EQ(tc->pnTopoLog->lbTopoLog->count(), 0);
    EXPECT_EQ(tc->LogComponent(), nullptr);
}

TEST_F(EditmnmTopology, TheTextExportListsNumberedElementsWithTheirJoins)
{
    auto *bus = new TLine(box);
    bus->SetParent(box);
    bus->SetBounds(0, 0, 200, 5);
    bus->SetURI(1);
    // The knife is 20 high and starts at -8, so it reaches down to 12 and crosses the bus, which
    // lies between 0 and 5. Its number is 3 on purpose, to leave a gap at 2.
    knife(3, 15, -8); // on the bus; number 2 is nobody's
    box->BuildTopo();
    const QStringList lines = box->Topology()->TopologyText();
    ASSERT_GE(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(
        QStringLiteral("URI: 1; KindLabel: 'Прямая Шина'; SectionCount: 1; Sections: {")));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("(Section: 0; TopoArea: (lpHorz; (")));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("  (URI: 3; KindLabel: '")))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("])")));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("URI: 2;")));
    // Each numbered element closes its entry with a line "}/". Two of them mean that 1 and 3 are
    // listed and that the unused number 2 gives no empty entry.
    EXPECT_EQ(lines.count(QStringLiteral("}/")), 2);

    const QString file = QDir(dir.path()).filePath(QStringLiteral("Схема_topo.txt"));
    // Answers the question for the file name, so it must be queued before the command runs.
    answers.QueueText(file);
    tc->miSaveTopoAsClick();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds the same lines as TopologyText(), in ANSI bytes, with a line break after the
    // last one too.
    EXPECT_EQ(f.readAll(), toAnsi(lines.join(CRLF) + CRLF));
}

TEST_F(EditmnmTopology, OneTopologyViewAtATime)
{
    knife(1, 0, 0);
    box->BuildTopo();
    tc->miGenTopoClick();
    EXPECT_TRUE(tc->miGenTopo->isChecked());
    EXPECT_EQ(tc->ViewTopoItem(), tc->miGenTopo);
    tc->miTopoViewClick(); // switches the other view off first
    EXPECT_FALSE(tc->miGenTopo->isChecked());
    EXPECT_TRUE(tc->miTopoView->isChecked());
    EXPECT_TRUE(tc->tbTopoView->isChecked());
    EXPECT_TRUE(tc->cbSelectTopo->isEnabled());
    EXPECT_EQ(tc->ViewTopoItem(), tc->miTopoView);
    // Triggering a disabled action does nothing, so the button's state is brought up to date and
    // checked before it is used to switch the view off.
    w->RefreshCommands();
    ASSERT_TRUE(tc->tbTopoView->isEnabled());
    tc->tbTopoView->trigger(); // the button switches the active view off
    EXPECT_FALSE(tc->miTopoView->isChecked());
    EXPECT_FALSE(tc->ViewTopo());
    EXPECT_FALSE(tc->cbSelectTopo->isEnabled());
}

TEST_F(EditmnmTopology, TheCheckSwitchesAreTheOnesTheSettingsKeep)
{
    // Comparing addresses, not values, proves that the dialog and the settings work on the same
    // arrays, so there is no second copy that could fall behind.
    EXPECT_EQ(&TopoErrSwitches[0], &TopoErrMsgs[0]);
    EXPECT_EQ(&TopoWarnSwitches[0], &TopoWarnMsgs[0]);
    ResetProgramLists();
    // Cancel comes first, so the switches must still be on when the OK round starts. In the other
    // order the cancel round could not show that it leaves them alone.
    for (TModalResult how : {mrCancel, mrOk}) {
        answers.QueueDialog([how](QDialog *d) {
            auto *f = dynamic_cast<TFCheckTopoMsgs *>(d);
            if (!f)
                return mrCancel;
            f->cbErrMsg[2]->setChecked(false);
            f->cbWarnMsg[3]->setChecked(false);
            // The boxes are carried over into the switches by btOkClick; the modal result returned
            // below does not do it by itself.
            if (how == mrOk)
                f->btOkClick();
            return how;
        });
        tc->miCheckTopoMsgsClick();
        EXPECT_EQ(TopoErrMsgs[2], how == mrCancel);
        EXPECT_EQ(TopoWarnMsgs[3], how == mrCancel);
        EXPECT_TRUE(TopoErrMsgs[1]);
    }
    ResetProgramLists();
}

TEST_F(EditmnmTopology, TheServerMessageChoiceListsSortedAndTakesBackOnlyOnOk)
{
    // The expected order is that of texts compared as strings, where "12." comes before "3."
    // because 1 sorts before 3. A numeric sort would turn the two around.
    ChkMnmErrMsgs = {{12, QStringLiteral("Двенадцать"), 1}, {3, QStringLiteral("Три"), 0}};
    ChkMnmWarnMsgs = {{4, QStringLiteral("Четыре"), 1}};
    QStringList shown;
    for (TModalResult how : {mrCancel, mrOk}) {
        answers.QueueDialog([&shown, how](QDialog *d) {
            auto *f = dynamic_cast<TFCheckMnemoMsgs *>(d);
            if (!f)
                return mrCancel;
            shown.clear();
            for (int i = 0; i < f->clbErrList->count(); ++i)
                shown << f->clbErrList->item(i)->text() +
                             (f->clbErrList->item(i)->checkState() == Qt::Checked ? "+" : "-");
            // Entry 12 was checked already, so this changes nothing. The warning unchecked next is
            // the real change: its Show must be 1 after Cancel and 0 after OK.
            f->clbErrList->item(0)->setCheckState(Qt::Checked);
            f->clbWarnList->item(0)->setCheckState(Qt::Unchecked);
            return how;
        });
        tc->miCheckMnemoMsgClick();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("12. Двенадцать+"), QStringLiteral("3. Три-")}));
        EXPECT_EQ(ChkMnmErrMsgs[0].Show, 1);
        EXPECT_EQ(ChkMnmWarnMsgs[0].Show, how == mrOk ? 0 : 1);
    }
    ResetProgramLists();
}

TEST_F(EditmnmTopology, TheServerCheckLogsShownMessagesAndLearnsNewOnes)
{
    TServerDouble srv;
    {
        // The inner scope closes the file before the client is created from it; text still in the
        // buffer would not reach the client.
        QFile f(QStringLiteral("tumo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[TPL_Server]\r\nHost=127.0.0.1\r\nPort=" + QByteArray::number(srv.port()) +
                "\r\nReplyTimeout=2000\r\n");
    }
    TfmTPL_Client *console = CreateTPLClient(QStringLiteral("tumo.ini"));
    tc->linkConsole();
    // The digits of this name appear in the request: MN42 is sent as "#tpl;9;42;".
    box->SetNameBase(QStringLiteral("MN42"));
    ResetProgramLists();
    // Message 3 is known and switched off. The check must leave it out of the log, yet take the
    // server's newer text for it and keep Show at 0.
    ChkMnmErrMsgs = {{3, QStringLiteral("старый текст"), 0}};
    // A row starts with 1 for an error or 0 for a warning, then the message number. Row 4 names
    // two elements and becomes two log lines, URI:6 and URI:7, so that each can be clicked. Row 8
    // is new to the program: it is logged and added to the list.
    srv.reply(toAnsi(QStringLiteral("#rtpl;9;0;;3\r\n1;3;1;Ошибка три;схема URI:5\r\n"
                                    "0;4;2;Замечание;схема URI:6,URI:7\r\n1;8;1;Новая;схема URI:9\r\n")));
    tc->miCheckMnemoClick();
    EXPECT_EQ(srv.requests.back(), QStringLiteral("#tpl;9;42;"));
    EXPECT_EQ(tc->pnTopoLog->Lines(), (QStringList{QStringLiteral("=== Протокол проверки мнемосхемы ") +
                                                       box->MnmName() + QStringLiteral(" ==="),
                                                   QStringLiteral("[Замеч. 4] Замечание схема:URI:6"),
                                                   QStringLiteral("[Замеч. 4] Замечание схема:URI:7"),
                                                   QStringLiteral("[Ошибка 8] Новая схема:URI:9")}));
    ASSERT_EQ(ChkMnmErrMsgs.size(), 2u);
    EXPECT_EQ(ChkMnmErrMsgs[0].Text, QStringLiteral("Ошибка три"));
    EXPECT_EQ(ChkMnmErrMsgs[0].Show, 0);
    EXPECT_EQ(ChkMnmErrMsgs[1].No, 8);
    EXPECT_EQ(ChkMnmWarnMsgs.size(), 1u);

    // A failing server: the error box, and the log as it was.
    const QStringList before = tc->pnTopoLog->Lines();
    // The negative third field makes the whole reply a failure, and the text after it goes into
    // the error box together with the code.
    srv.reply(toAnsi(QStringLiteral("#rtpl;9;-3;;Схема не найдена\r\n")));
    answers.Queue(mrOk);
    tc->miCheckMnemoClick();
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Ошибка выполнения функции (-3): Схема не найдена"));
    EXPECT_EQ(tc->pnTopoLog->Lines(), before);
    (void)console;
    // The client is program-wide, so it is freed here, before the server double goes away with the
    // test.
    FreeTPLClient();
    ResetProgramLists();
}

// "Назначить доп. ТМА" of the log's popup, reached by a click on the line
// and a right click: the number typed and OK is set; "Отмена" gives back the
// dialog's first value, 1, and that is set too.
TEST_F(EditmnmTopology, TheExtraTmaOfALoggedElementIsWhatTheNumberDialogGivesBack)
{
    w->resize(900, 600);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    TOff_Knife *k = knife(1, 10, 10);
    tc->ShowLog({QStringLiteral("URI:1")}, true);
    QListWidget *list = tc->pnTopoLog->lbTopoLog;
    QApplication::processEvents();
    const struct {
        const char *what;
        const char *typed; // null: "Отмена"
        int subTma;
    } cases[] = {{"OK", "7", 7}, {"Отмена", nullptr, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from 5, which neither case expects, so a command that set nothing would be
        // noticed in both rounds.
        k->SetSubTMA(5);
        // The place is taken from the list's real layout, which is why the events were processed
        // after the log was filled.
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(tc->LogComponent(), k);
        // The right click, and the menu request the desktop makes of it.
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menu);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tc->LogPopup));
        // Clicking the menu entry opens a modal dialog and returns after it closes, so this
        // handler must be waiting first. It works the dialog with key and mouse events, and gives
        // back the result the dialog itself arrived at.
        answers.QueueDialog([&](QDialog *d) {
            d->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
            auto *button = d->findChild<QPushButton *>(QLatin1String(c.typed ? "OK" : "Cancel"));
            if (!button)
                return mrNone;
            if (c.typed) {
                QWidget *edit = d->findChild<QWidget *>(QStringLiteral("Edit"));
                // Selects the offered 1, so that the typed 7 replaces it instead of being added to
                // it.
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            }
            QTest::mouseClick(button, Qt::LeftButton);
            return TModalResult(d->result());
        });
        QTest::mouseClick(tc->LogPopup, Qt::LeftButton, Qt::NoModifier,
                          tc->LogPopup->actionGeometry(tc->LMI_ExtTMA).center());
        // Nothing pending means the dialog really opened and used its handler.
        EXPECT_EQ(answers.Pending(), 0);
        EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Добавочный ТМА:"));
        // The offered value is 1 although the element holds 5: the dialog does not start from the
        // element's own number.
        EXPECT_EQ(answers.LastAsked().Details, QStringLiteral("1"));
        EXPECT_EQ(k->SubTMA(), c.subTma);
    }
}

TEST_F(EditmnmTopology, MergingFromTheLogJoinsOnlyALoggedLine)
{
    // SetPictBounds can leave a margin between the component and its picture. The last SetBounds
    // moves the component back by that margin, so the drawn line starts exactly at x, y and lines
    // meant to touch do so.
    auto line = [this](int uri, int x, int y, int len, TLineType shape) {
        auto *l = new TLine(box);
        l->SetParent(box);
        l->SetShape(shape);
        const bool h = shape == ltHorizontalA;
        l->SetBounds(x, y, h ? len : 1, h ? 1 : len);
        l->SetPictBounds(0, 0, h ? len : 1, h ? 1 : len);
        l->SetBounds(x - l->PctLeft(), y - l->PctTop(), l->Width(), l->Height());
        l->SetURI(uri);
        l->SetTMA(QStringLiteral("01000001"));
        return l;
    };
    // The horizontal line covers x from 0 to 100 at height 50, and the vertical one starts at (99,
    // 50), so they meet in a corner. They also share a TMA.
    line(1, 0, 50, 100, ltHorizontalA);
    line(2, 99, 50, 100, ltVerticalA);
    TOff_Knife *k = knife(3, 400, 400);
    box->BuildTopo();

    tc->ShowLog({QStringLiteral("URI:3"), QStringLiteral("URI:1")}, true);
    tc->lbTopoLogClick(0);
    ASSERT_EQ(tc->LogComponent(), k);
    tc->LMI_MergeLinesClick(); // not a line: nothing happens
    // Elements are looked up by number less one, so index 1 is the line numbered 2. It is still a
    // plain line, hence nothing was merged.
    EXPECT_EQ(box->GetResource(1)->ClassName(), QStringLiteral("TLine"));

    tc->lbTopoLogClick(1);
    tc->LMI_MergeLinesClick();
    // The merge replaces elements the log refers to, so the log is emptied and its element
    // dropped; otherwise its lines would point at things that are gone.
    EXPECT_EQ(tc->LogComponent(), nullptr);
    EXPECT_EQ(tc->pnTopoLog->lbTopoLog->count(), 0);
    ASSERT_NE(box->GetResource(0), nullptr);
    EXPECT_EQ(box->GetResource(0)->ClassName(), QStringLiteral("TMyPoliLine"));
    // One polyline now holds number 1, and nothing is left under number 2.
    EXPECT_EQ(box->GetResource(1), nullptr);
}

TEST_F(EditmnmTopology, MergingFromTheDuplicateLogRunsTheSearchAgain)
{
    auto line = [this](int uri, int x, int y, int len, TLineType shape) {
        auto *l = new TLine(box);
        l->SetParent(box);
        l->SetShape(shape);
        const bool h = shape == ltHorizontalA;
        l->SetBounds(x, y, h ? len : 1, h ? 1 : len);
        l->SetPictBounds(0, 0, h ? len : 1, h ? 1 : len);
        l->SetBounds(x - l->PctLeft(), y - l->PctTop(), l->Width(), l->Height());
        l->SetURI(uri);
        l->SetTMA(QStringLiteral("01000001"));
        return l;
    };
    line(1, 0, 50, 100, ltHorizontalA);
    line(2, 99, 50, 100, ltVerticalA);
    // Two knives at x = 420 and 460 share another TMA. They form a second group of duplicates,
    // which must outlive the merge of the lines.
    for (int uri : {3, 4})
        knife(uri, 300 + 40 * uri, 400)->SetTMA(QStringLiteral("00000005"));
    box->BuildTopo();
    w->miFindDupleTMAClick(0);
    QStringList log = tc->pnTopoLog->Lines();
    // Two groups of two elements give four lines. After the merge the lines' group is a single
    // element and drops out, which leaves the two knives.
    ASSERT_EQ(log.size(), 4);
    // indexOf with an expression compares whole strings, hence the ".*" at both ends. The two
    // spaces after the number keep URI:1 from matching a longer number.
    const int row = int(log.indexOf(QRegularExpression(QStringLiteral(".*URI:1  .*"))));
    ASSERT_GE(row, 0);
    tc->lbTopoLogClick(row);
    ASSERT_EQ(tc->LogComponent(), box->GetResource(0));
    tc->LMI_MergeLinesClick();
    ASSERT_NE(box->GetResource(0), nullptr);
    EXPECT_EQ(box->GetResource(0)->ClassName(), QStringLiteral("TMyPoliLine"));
    log = tc->pnTopoLog->Lines();
    ASSERT_EQ(log.size(), 2) << "the search ran again: only the knives share a TMA now";
    for (const QString &l : log)
        EXPECT_TRUE(l.contains(QStringLiteral("ТМА='00000005'"))) << l.toStdString();
}

// Pictures of what the user sees, kept when MNEMO_SHOTS names a folder.
TEST_F(EditmnmTopology, TheLogPanelConsoleAndMessageDialogsAreDrawn)
{
    // The picture is drawn and checked for being non-null in every run; saving it depends on the
    // environment variable.
    auto shot = [](QWidget *W, const char *Name) {
        const QImage img = W->grab().toImage();
        EXPECT_FALSE(img.isNull()) << Name;
        const QString dirName = qEnvironmentVariable("MNEMO_SHOTS");
        if (!dirName.isEmpty())
            img.save(QDir(dirName).filePath(QString::fromLatin1(Name) + QStringLiteral(".png")));
    };
    w->resize(900, 600);
    w->show();
    linesAlongEachOther();
    knife(3, 400, 300);
    box->BuildTopo();
    answers.Queue(mrOk);
    tc->miCheckTopoClick();
    ASSERT_TRUE(tc->pnTopoLog->isVisible());
    ASSERT_GT(tc->pnTopoLog->lbTopoLog->count(), 1);
    // The panel gets its place in the layout when events are handled, so its size is measured
    // after this.
    QApplication::processEvents();
    EXPECT_GE(tc->pnTopoLog->height(), 100); // under the scheme, not squeezed away
    // The whole width under the scheme (the rulers are hidden).
    EXPECT_EQ(tc->pnTopoLog->width(), w->centralWidget()->width());

    tc->lbTopoLogClick(1);
    shot(w.get(), "log-panel");

    TServerDouble srv;
    {
        QFile f(QStringLiteral("tumo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[TPL_Server]\r\nHost=127.0.0.1\r\nPort=" + QByteArray::number(srv.port()) + "\r\n");
    }
    TfmTPL_Client *console = CreateTPLClient(QStringLiteral("tumo.ini"));
    console->show();
    srv.reply(toAnsi(QStringLiteral("#rtpl;1;0;;1\r\n1;MN42;77;210;3;10000001;1;Q1;ПС Южная;;1;4\r\n")));
    EXPECT_EQ(console->CallTPLServer(nullptr, tplElementParams, QStringLiteral("10000001"), 0, true), 1);
    EXPECT_TRUE(console->LogList->toPlainText().contains(QStringLiteral("   Имя: Q1")));
    shot(console, "console");
    FreeTPLClient();

    TFCheckTopoMsgs topo;
    topo.show();
    shot(&topo, "check-topo-messages");
    ChkMnmErrMsgs = {{12, QStringLiteral("Нет привязки к КП"), 1}, {3, QStringLiteral("Разрыв линии"), 0}};
    ChkMnmWarnMsgs = {{4, QStringLiteral("Нет подписи"), 1}};
    TFCheckMnemoMsgs mnemo;
    // The dialog works from the lists it is given, so they are filled in before it is shown;
    // without them the picture would have no entries.
    mnemo.SetErrList(ChkMnmErrMsgs);
    mnemo.SetWarnList(ChkMnmWarnMsgs);
    mnemo.show();
    shot(&mnemo, "check-scheme-messages");
    ResetProgramLists();
}

} // namespace

namespace
{
// Places a line with its picture exactly at X, Y, in the direction of Vertical, one pixel thick.
// Bus changes just the shape, from the A to the B kind. With X = 100, Y = 1 and Len = 199 a
// vertical line ends at 200 and touches a bus lying there. A Uri of 0 gives an unnumbered element.
TLine *numberedLine(TMSB *Box, int Uri, int X, int Y, int Len, bool Vertical, bool Bus = false)
{
    auto *l = new TLine(Box);
    l->SetParent(Box);
    l->SetShape(Vertical ? (Bus ? ltVerticalB : ltVerticalA) : (Bus ? ltHorizontalB : ltHorizontalA));
    l->SetBounds(X, Y, Vertical ? 1 : Len, Vertical ? Len : 1);
    l->SetPictBounds(0, 0, Vertical ? 1 : Len, Vertical ? Len : 1);
    l->SetBounds(X - l->PctLeft(), Y - l->PctTop(), l->Width(), l->Height());
    l->SetURI(Uri);
    return l;
}

} // namespace

TEST_F(EditmnmTopology, TheArrowsInTheLogFollowTheLinesUnlessSeveralElementsAreSelected)
{
    std::vector<TOff_Knife *> k;
    for (int i = 1; i <= 3; ++i)
        k.push_back(knife(i, 100 * i, 100));
    tc->ShowLog({QStringLiteral("URI:1"), QStringLiteral("URI:2"), QStringLiteral("URI:3")});
    QListWidget *list = tc->pnTopoLog->lbTopoLog;
    // Sets the starting row without a click, so the first element shown comes from the key press
    // that follows.
    list->setCurrentRow(0);
    testsupport::TypeKey(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(tc->LogComponent(), k[1]);
    EXPECT_EQ(k[1]->NTopoColor(), TopoColorChain);

    for (TOff_Knife *e : {k[0], k[2]}) {
        e->SetSelect(true);
        box->ListOfSelect->SetSel(e, true);
    }
    // With two elements selected the row still moves, from 1 to 2, but the log keeps showing URI 2
    // and the scheme is not recoloured.
    testsupport::TypeKey(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(tc->LogComponent(), k[1]) << "the view stays";
    EXPECT_EQ(k[1]->NTopoColor(), TopoColorChain);
    EXPECT_EQ(k[2]->NTopoColor(), 0);

    // Removes one element from the list alone, its own flag is not touched. The next key is
    // followed again, so it is the count in ListOfSelect that decides.
    box->ListOfSelect->SetSel(k[2], false);
    testsupport::TypeKey(list, Qt::Key_Up);
    EXPECT_EQ(tc->LogComponent(), k[1]);
    testsupport::TypeKey(list, Qt::Key_Up);
    EXPECT_EQ(tc->LogComponent(), k[0]);
    EXPECT_EQ(k[1]->NTopoColor(), 0);
}

TEST_F(EditmnmTopology, InTheFocusedLogTheArrowsWalkPastTheWindowsShiftWhileAtMostOneElementIsSelected)
{
    std::vector<TOff_Knife *> k;
    for (int i = 1; i <= 3; ++i)
        k.push_back(knife(i, 100 * i, 100));
    tc->ShowLog({QStringLiteral("URI:1"), QStringLiteral("URI:2"), QStringLiteral("URI:3")});
    QListWidget *list = tc->pnTopoLog->lbTopoLog;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Keys typed into the focused list, as the keyboard brings them: the
    // window's shortcuts have their say first.
    const struct Case {
        // Indexes into k. With none or one selected, the key moves the row and the log follows it.
        // With elements 0 and 2 selected, the window takes the key: the row stays, and both
        // elements move one pixel down for Down (+1) or up for Up (-1).
        std::vector<int> selected;
        int key, row;
        TOff_Knife *shown; // the element the log shows after the key
        int shift;         // how far the selected elements went down
    } cases[] = {
        {{}, Qt::Key_Down, 1, k[1], 0},       {{0}, Qt::Key_Down, 1, k[1], 0},
        {{2}, Qt::Key_Up, 0, k[0], 0},        {{0, 2}, Qt::Key_Down, 0, nullptr, 1},
        {{0, 2}, Qt::Key_Up, 1, nullptr, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << ", selected " << c.selected.size());
        box->ListOfSelect->Clear();
        for (int i : c.selected) {
            k[std::size_t(i)]->SetSelect(true);
            box->ListOfSelect->SetSel(k[std::size_t(i)], true);
        }
        // Brings the window's shortcuts in line with the new selection before the key is sent, as
        // they decide whether the key gets to the list.
        w->RefreshCommands();
        // Starts on the row that has a neighbour in the key's direction, so a row that stays put
        // means the key was used elsewhere and not that the list had ended.
        list->setCurrentRow(c.key == Qt::Key_Down ? 0 : 1);
        list->setFocus();
        // Heights against the middle element, never selected: the log scrolls the canvas.
        const auto height = [&](std::size_t i) { return k[i]->Top() - k[1]->Top(); };
        std::vector<int> tops;
        for (std::size_t i = 0; i < k.size(); ++i)
            tops.push_back(height(i));
        QTest::keyClick(list, Qt::Key(c.key));
        EXPECT_EQ(list->currentRow(), c.row);
        // When the window uses the key, the log's element is whatever the case before left, so it
        // is not compared.
        if (c.shown) {
            EXPECT_EQ(tc->LogComponent(), c.shown);
        }
        for (std::size_t i = 0; i < k.size(); ++i) {
            const bool selected = std::find(c.selected.begin(), c.selected.end(), int(i)) != c.selected.end();
            // The knives start level, so the heights begin at 0. After Down with 0 and 2 selected
            // they must be 1, 0 and 1.
            EXPECT_EQ(height(i), tops[i] + (selected ? c.shift : 0)) << i;
        }
    }
}

TEST_F(EditmnmTopology, TheNameOfTheLineUnderAnElementIsAddedToItsHintAndTakenAway)
{
    // The line runs down at x = 100 from 0 to 200, and the knife, 20 by 20 at (90, 90), has its
    // middle on it.
    TLine *line = numberedLine(box, 1, 100, 0, 200, true);
    line->SetMyHint(QStringLiteral("ПС-1") + CRLF + QStringLiteral("Л-5 Лесная"));
    TOff_Knife *k = knife(2, 90, 90);
    k->SetShape(ltOff_KnifeVertical);
    k->SetMyHint(QStringLiteral("ПС-1") + CRLF + QStringLiteral("ВМ-10"));
    box->BuildTopo();
    TMyComponent *found = nullptr;
    int section = -1;
    // Makes sure the topology finds this line under the knife; the menu commands below depend on
    // that link.
    ASSERT_TRUE(box->Topology()->FindLine(k, found, section, flfUponLine));
    ASSERT_EQ(found, line);
    k->SetSelect(true);
    box->ListOfSelect->SetSel(k, true);
    const QString before = k->MyHint();
    // Of the line's two-line hint just the second part is added: "ВМ-10" becomes "ВМ-10 Л-5
    // Лесная", while the station name both share is not repeated.
    tc->miWithLineNameClick();
    EXPECT_EQ(k->MyHint(), before + QStringLiteral(" Л-5 Лесная"));
    tc->miWithLineNameClick();
    EXPECT_EQ(k->MyHint(), before + QStringLiteral(" Л-5 Лесная")) << "added once";
    // Removing takes off exactly what was added, so the hint is back to its first text, and Hint()
    // agrees with MyHint().
    tc->miWithoutLineNameClick();
    EXPECT_EQ(k->MyHint(), before);
    EXPECT_EQ(k->Hint(), before);
}

TEST_F(EditmnmTopology, NameGenerationOnTheSelectionNeedsAValidTopologyAndSelectsWhatItNamed)
{
    QMenu menu;
    tc->AddNameGenerationItems(&menu);
    tc->AddTransNamesItem(&menu);
    QAction *busToBus = menu.findChild<QAction *>(QStringLiteral("miBusToBusLineName"));
    ASSERT_NE(busToBus, nullptr);
    for (const char *name :
         {"miGenSelCompNames2", "miGenSelCompNames1", "miTransNames", "miNamesWithFiderNo"})
        EXPECT_NE(menu.findChild<QAction *>(QString::fromLatin1(name)), nullptr) << name;

    TLine *b1 = numberedLine(box, 1, 0, 0, 200, false, true);
    TLine *b2 = numberedLine(box, 2, 0, 200, 200, false, true);
    // Spans the gap between the buses at heights 0 and 200: it starts at 1 and is 199 long, so
    // both ends touch a bus once the topology is built.
    TLine *line = numberedLine(box, 3, 100, 1, 199, true);
    b1->SetMyHint(QStringLiteral("ТП-5") + CRLF + QStringLiteral("1С"));
    b2->SetMyHint(QStringLiteral("ТП-5") + CRLF + QStringLiteral("2С"));
    // The voltage goes into the generated name, where 10000 appears as 10.
    line->SetVoltage(10000);
    // No topology is built yet, so the command answers with a message and names nothing. The same
    // trigger succeeds after BuildTopo.
    busToBus->trigger();
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("построена достоверная топология")));
    EXPECT_TRUE(line->MyHint().isEmpty());

    box->BuildTopo();
    busToBus->trigger();
    EXPECT_EQ(line->MyHint(), QStringLiteral("ТП-5") + CRLF + QStringLiteral("СП 10"));
    // Nothing was selected before the command; the line is selected because it was given a name,
    // and the unselect command becomes available with it.
    EXPECT_TRUE(line->Select());
    EXPECT_EQ(box->ListOfSelect->Count(), 1);
    EXPECT_TRUE(w->mUnSelectAll->isEnabled());
}

TEST_F(EditmnmTopology, BusNameLaunchersCheckWhatTheyNeedAndSitInTheHintManager)
{
    // The hint manager of the Debug menu holds every generation command.
    QMenu *hints = w->DebugMenu()->findChild<QMenu *>(QStringLiteral("miManHint"));
    ASSERT_NE(hints, nullptr);
    for (const char *name :
         {"miCurrentBusNames", "miTransBusNames", "miTextInBusNames", "miBusNames", "miBusToBusLineName",
          "miGenSelCompNames1", "miNamesWithFiderNo", "miTransNames"})
        EXPECT_NE(hints->findChild<QAction *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(w->DebugMenu()->findChild<QAction *>(QStringLiteral("fff1")), nullptr);

    // Without numbered elements the generation without topology refuses.
    TLine *II = numberedLine(box, 0, 0, 30, 100, false, true);
    II->SetText(QStringLiteral("II"));
    II->SetAlignText(atInside);
    hints->findChild<QAction *>(QStringLiteral("miBusNames"))->trigger();
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("присвоены URI элементам мнемосхемы!")));

    // A warning of a generation with log opens the log panel.
    II->SetURI(1);
    hints->findChild<QAction *>(QStringLiteral("miTextInBusNames"))->trigger();
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("построена достоверная топология")));
    EXPECT_FALSE(tc->pnTopoLog->isVisibleTo(w.get()));
    box->BuildTopo();
    hints->findChild<QAction *>(QStringLiteral("miTextInBusNames"))->trigger();
    EXPECT_TRUE(tc->pnTopoLog->isVisibleTo(w.get()));
    // Just one bus, marked "II", is drawn, so the search for its first section ends in a single
    // warning. The window is not shown here, hence isVisibleTo instead of isVisible.
    ASSERT_EQ(tc->pnTopoLog->Lines().size(), 1);
    EXPECT_TRUE(tc->pnTopoLog->Lines().front().startsWith(QStringLiteral("Не найдена I-я секция")));
}

// A log file that cannot be written is told, and what the check or the
// name generation found is still shown: the result and the log panel.
struct UnwritableTopologyLog : EditmnmTopology {
    QString log;
    void SetUp() override
    {
        EditmnmTopology::SetUp();
        // A folder holds the log's name: no file can take it.
        log = TTopoCommands::TopologyLogName();
        ASSERT_TRUE(QDir().mkpath(log));
    }
    // Looks from index From on for an error box that names the log file. The caller notes the
    // count right before the command, so earlier questions do not count.
    bool toldTheFile(std::size_t From) const
    {
        for (std::size_t i = From; i < answers.Asked().size(); ++i)
            if (answers.Asked()[i].DlgType == mtError &&
                answers.Asked()[i].Text.startsWith(QStringLiteral("Не удалось записать файл ") + log))
                return true;
        return false;
    }
};

TEST_F(UnwritableTopologyLog, TheCheckStillGivesItsResultAndLog)
{
    linesAlongEachOther();
    box->BuildTopo();
    const std::size_t asked = answers.Asked().size();
    tc->miCheckTopoClick();
    EXPECT_TRUE(toldTheFile(asked));
    // The box with the counts is the last one asked, so it comes after the complaint about the
    // file: the failed write does not cut the check short.
    EXPECT_TRUE(answers.LastAsked().Text.startsWith(QStringLiteral("Топология содержит ")))
        << answers.LastAsked().Text.toStdString();
    EXPECT_TRUE(tc->pnTopoLog->isVisibleTo(w.get()));
    const QStringList lines = tc->pnTopoLog->Lines();
    // More than two lines means that at least one finding stands between the opening and the
    // closing line.
    ASSERT_GT(lines.size(), 2);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("=== Контроль топологии мнемосхемы")));
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("=== Контроль топологии завершен. Ошибок: ")));
}

TEST_F(UnwritableTopologyLog, TheNameGenerationStillShowsItsLog)
{
    TLine *II = numberedLine(box, 1, 0, 30, 100, false, true);
    II->SetText(QStringLiteral("II"));
    II->SetAlignText(atInside);
    box->BuildTopo();
    const std::size_t asked = answers.Asked().size();
    tc->miTextInBusNamesClick();
    EXPECT_TRUE(toldTheFile(asked));
    EXPECT_TRUE(tc->pnTopoLog->isVisibleTo(w.get()));
    ASSERT_EQ(tc->pnTopoLog->Lines().size(), 1);
    EXPECT_TRUE(tc->pnTopoLog->Lines().front().startsWith(QStringLiteral("Не найдена I-я секция")));
}

namespace
{
// Sends a press and a release straight to the viewport, which is where a scroll area gets its
// mouse events. As in real events, the button is listed as held during the press and no longer at
// the release. Pending work is handled after each.
void pressAt(TMSB *box, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent ev(t, QPointF(at), box->viewport()->mapToGlobal(QPointF(at)), button,
                       t == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &ev);
        QApplication::processEvents();
    }
}
} // namespace

// In the bus-colouring view a click shows the chain of the clicked element
// instead of selecting it; the view off, the click selects again.
TEST_F(EditmnmTopology, AClickInTheBusColouringViewShowsTheChainOfTheElement)
{
    w->resize(900, 700);
    w->show();
    TOff_Knife *a = knife(1, 100, 100);
    knife(2, 300, 100);
    w->MouseEdit()->InstallAll(); // as for elements placed with the mouse
    box->BuildTopo();
    QApplication::processEvents();
    // The middle of the knife's picture in view coordinates, which is what the canvas expects of a
    // click.
    const QPoint centre(a->Left() + a->PctLeft() + a->PctWidth() / 2,
                        a->Top() + a->PctTop() + a->PctHeight() / 2);
    tc->miTopoViewClick();
    ASSERT_TRUE(tc->miTopoView->isChecked());
    ASSERT_TRUE(w->MouseEdit()->ViewTopo);
    // Confirms that the click will hit the knife; on empty canvas the checks below would say
    // nothing about elements.
    ASSERT_EQ(box->ControlAtPos(TPoint(centre.x(), centre.y())), a);
    pressAt(box, centre);
    EXPECT_TRUE(box->Topology()->ChainShown());
    EXPECT_NE(a->NTopoColor(), 0) << "the clicked element shows in its chain's colours";
    EXPECT_FALSE(a->Select());

    tc->miTopoViewClick();
    // Switching the view off also takes the shown chain away, so the following click starts from
    // an uncoloured scheme.
    ASSERT_FALSE(tc->miTopoView->isChecked());
    EXPECT_FALSE(box->Topology()->ChainShown());
    pressAt(box, centre);
    EXPECT_EQ(a->NTopoColor(), 0);
}

// The log belongs to the scheme it was made for: another scheme opened in
// the window takes it away, and its lines address nothing of the new one.
TEST_F(EditmnmTopology, TheLogLeavesWithItsScheme)
{
    knife(1, 100, 100);
    tc->ShowLog({QStringLiteral("Элемент URI:1")});
    ASSERT_EQ(tc->pnTopoLog->lbTopoLog->count(), 1);
    w->SetCopyOne(false);
    answers.Queue(newFileAnswer(QStringLiteral("SCH2"), QStringLiteral("Вторая")));
    w->mFileNew->trigger();
    ASSERT_TRUE(w->VPanelExist());
    // From here on box is the scheme that was left and may just be compared, not used. tc belongs
    // to the window, so it can still be asked about the log.
    ASSERT_NE(w->VScrollBox(), box);
    EXPECT_FALSE(tc->pnTopoLog->isVisible());
    EXPECT_EQ(tc->pnTopoLog->lbTopoLog->count(), 0);
    EXPECT_EQ(tc->LogComponent(), nullptr);
}

// A point deleted from a line leaves the topology stale: the save does not
// store it as the scheme's, and the scheme opens again without a topology
// message.
TEST_F(EditmnmTopology, APointDeletedLeavesNoStaleTopologyInTheSavedScheme)
{
    auto *p = new TMyPoliLine(box);
    p->SetParent(box);
    p->Add(TPoint{50, 300});
    p->Add(TPoint{200, 300});
    p->Add(TPoint{200, 400});
    p->Add(TPoint{300, 400});
    // The points alone do not place the element; its rectangle is worked out from them before the
    // topology looks at it.
    p->SetRect();
    p->SetURI(1);
    knife(2, 400, 100);
    box->BuildTopo();
    ASSERT_TRUE(box->IsTopology(true));
    ASSERT_TRUE(w->miFSaveNewClick());
    const QString tpg = QDir(LocalDir).filePath(QStringLiteral("SCH.tpg"));
    // The first save comes with a valid topology and does write the topology file. The later save
    // therefore has an old one on disk to deal with, not a blank start.
    ASSERT_TRUE(QFileInfo::exists(tpg));

    // The popup names the element that the delete command works on, and CurPointNo the point. Both
    // must be set before the command, which leaves three of the four points.
    w->ShowElementPopup(p, 2, 2);
    w->VScrollBox()->CurPointNo = 1;
    w->miDelPoliPointClick();
    ASSERT_EQ(p->Count(), 3);
    EXPECT_FALSE(box->IsTopology(true)) << "the topology is stale after the point went";
    ASSERT_TRUE(w->miFSaveNewClick());
    w->SetCopyOne(false);
    ASSERT_TRUE(w->CloseMnemo(false));

    // Counts questions from here, so that messages from saving and closing are not taken for
    // messages from opening.
    const std::size_t before = answers.Asked().size();
    auto *item = qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w->miFOpenLoc, QStringLiteral("SCH")));
    ASSERT_NE(item, nullptr);
    w->miFOpenLocClick(item);
    ASSERT_TRUE(w->VPanelExist());
    for (std::size_t i = before; i < answers.Asked().size(); ++i)
        EXPECT_FALSE(answers.Asked()[i].Text.contains(QStringLiteral("топологи")))
            << answers.Asked()[i].Text.toStdString();
}

// A line moved by the arrow key of "Сдвиг вправо" leaves the built topology
// behind the drawing: the commands that read it are off (and do nothing when
// reached another way) until it is built again; then the export and the
// check see the line where it is now.
TEST_F(EditmnmTopology, AMoveTurnsTheTopologyCommandsOffUntilTheTopologyIsBuiltAgain)
{
    w->resize(900, 600);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    linesAlongEachOther();
    w->MouseEdit()->InstallAll(); // as for elements placed with the mouse
    TMyComponent *line = box->GetResource(1);
    const std::vector<QAction *> commands = {tc->miCheckTopo, tc->miSaveTopoAs, tc->miBusTopo->menuAction(),
                                             tc->miTopoView,  tc->tbTopoView,   tc->miGenTopo};
    // The states are refreshed by SyncMethod before they are read; without it the actions would
    // still show what they were before the last change.
    const auto enabled = [&] {
        w->SyncMethod();
        std::vector<bool> on;
        for (QAction *a : commands)
            on.push_back(a->isEnabled());
        return on;
    };
    const std::vector<bool> allOn(commands.size(), true), allOff(commands.size(), false);
    const QString file = QDir(dir.path()).filePath(QStringLiteral("export.txt"));
    // The old export is removed first, so a command that writes nothing gives an empty string and
    // not the text from the time before.
    const auto exported = [&] {
        QFile::remove(file);
        answers.QueueText(file);
        tc->miSaveTopoAsClick();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? fromAnsi(f.readAll()) : QString();
    };
    // The point of the check's finding about the two lines.
    const auto checked = [&] {
        // Closing the panel empties it, so the lines read below can come just from this check.
        tc->btCloseTopoLogClick();
        answers.Queue(mrOk); // the counts
        tc->miCheckTopoClick();
        const QStringList lines = tc->pnTopoLog->Lines();
        for (const QString &l : lines) {
            TTopoLogRef ref;
            if (ParseTopoLogLine(l, ref) && ref.HasX)
                return QPoint(ref.Point.X, ref.Point.Y);
        }
        return QPoint(-1, -1);
    };
    // Builds through the menu. The answers are used in the order queued, first the question and
    // then the counts, and the item must be enabled by SyncMethod or the trigger would do nothing.
    // The log is closed at the end, so the callers start without lines.
    const auto build = [&] {
        answers.Queue(mrYes); // build?
        answers.Queue(mrOk);  // the counts
        w->SyncMethod();
        tc->miTopoBuild->trigger();
        tc->btCloseTopoLogClick();
    };

    build();
    ASSERT_EQ(enabled(), allOn);
    const QString before = exported();
    ASSERT_FALSE(before.isEmpty());
    const QPoint found = checked();
    ASSERT_NE(found, QPoint(-1, -1));

    // The line chosen by a Ctrl+click, then ten steps of the arrow key.
    const int left = line->Left();
    tc->btCloseTopoLogClick();
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(line->Left() + line->PctLeft() + 20, line->Top() + line->PctTop()));
    ASSERT_EQ(box->ListOfSelect->Count(), 1);
    w->RefreshCommands();
    // One key press moves the selected line by one pixel, ten of them by 10.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(w.get(), Qt::Key_Right);
    ASSERT_EQ(line->Left(), left + 10);
    EXPECT_EQ(enabled(), allOff);
    // Reached another way, they leave the old block alone: nothing is asked.
    const std::size_t asked = answers.Asked().size();
    tc->miSaveTopoAsClick();
    tc->btCloseTopoLogClick();
    tc->miCheckTopoClick();
    tc->miDetalBusTopoClick();
    EXPECT_EQ(answers.Asked().size(), asked);
    EXPECT_TRUE(tc->pnTopoLog->Lines().isEmpty()) << "no check of the old block";

    build();
    EXPECT_EQ(enabled(), allOn);
    const QString after = exported();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, box->Topology()->TopologyText().join(CRLF) + CRLF);
    // The finding is in the middle of where the lines overlap: half the move.
    EXPECT_EQ(checked(), found + QPoint(5, 0));
}

// A view switched on over the topology stays in reach when a move leaves the
// topology behind: its button still switches it off.
TEST_F(EditmnmTopology, AViewOnWhenTheDrawingMovesCanStillBeSwitchedOff)
{
    // The offscreen screen is narrow: small icons keep the whole bar on it.
    w->TBarOpenClose->setIconSize(QSize(4, 4));
    w->resize(900, 600);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    linesAlongEachOther();
    w->MouseEdit()->InstallAll();
    TMyComponent *line = box->GetResource(1);
    box->BuildTopo();
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(line->Left() + line->PctLeft() + 20, line->Top() + line->PctTop()));
    ASSERT_EQ(box->ListOfSelect->Count(), 1);
    // The test clicks the real button, not the action, so the button has to be on the visible part
    // of the bar.
    QWidget *button = w->TBarOpenClose->widgetForAction(tc->tbTopoView);
    ASSERT_TRUE(button && button->isVisible());
    w->SyncMethod();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(tc->miTopoView->isChecked());

    const int left = line->Left();
    QTest::keyClick(w.get(), Qt::Key_Right);
    ASSERT_EQ(line->Left(), left + 1);
    w->SyncMethod();
    EXPECT_FALSE(tc->miCheckTopo->isEnabled());
    EXPECT_FALSE(tc->miGenTopo->isEnabled()) << "no other view over the old topology";
    // The button stays enabled because its view is on, while the item of the other view is off
    // already. Were it disabled too, the user could not leave the view.
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(tc->ViewTopo());
    w->SyncMethod();
    EXPECT_FALSE(button->isEnabled()) << "off, it waits for a topology built again";
}

namespace
{
// Two buses, B1 over B2, joined by the line L; B2 is chosen by a Ctrl+click
// (the view off), so that the arrow keys move it while the view is on.
struct StaleTopology : EditmnmTopology {
    TLine *b1 = nullptr, *l = nullptr, *b2 = nullptr;
    void SetUp() override
    {
        EditmnmTopology::SetUp();
        w->resize(900, 600);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        SetBusTraceNodes(false);
        SetBusTraceNodes(true); // the default table: lines are named too
        b1 = numberedLine(box, 1, 50, 100, 300, false, true);
        l = numberedLine(box, 2, 200, 101, 99, true);
        b2 = numberedLine(box, 3, 50, 200, 300, false, true);
        for (auto [e, n] : {std::pair{b1, "B1"}, std::pair{l, "L"}, std::pair{b2, "B2"}})
            e->SetMyHint(QStringLiteral("ПС") + CRLF + QString::fromLatin1(n));
        w->MouseEdit()->InstallAll(); // as for elements placed with the mouse
        box->BuildTopo();
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier, on(b2));
        ASSERT_EQ(box->ListOfSelect->Count(), 1);
        w->SyncMethod();
    }
    // A spot on the bus 20 pixels from its left end, at x = 70 for both buses, well away from L at
    // x = 200, so a click there cannot hit the joining line.
    static QPoint on(TLine *bus)
    {
        return QPoint(bus->Left() + bus->PctLeft() + 20, bus->Top() + bus->PctTop());
    }
    // B2 moved down by the arrow key, away from L.
    void moveB2()
    {
        // Twenty steps take B2 from 200 to 220, while L still ends at 200. The assertion makes
        // sure that the keys reached the window and the bus really left the line.
        const int top = b2->Top();
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(w.get(), Qt::Key_Down);
        ASSERT_EQ(b2->Top(), top + 20);
    }
    static std::string report()
    {
        QFile f(BusTopologyFileName());
        return f.open(QIODevice::ReadOnly) ? fromAnsi(f.readAll()).toStdString() : "<none>";
    }
};
} // namespace

// In the bus-colouring view a Ctrl+Alt click on B1 reports its way to B2 and
// a click shows its chain. Once B2 has moved off, neither click reads the
// joins the drawing has left (no report, no chain) until the topology is
// built again, which knows B2 apart.
TEST_F(StaleTopology, TheBusColouringClicksWaitForATopologyBuiltAfterAMove)
{
    tc->miTopoView->trigger();
    ASSERT_TRUE(tc->miTopoView->isChecked());
    QWidget *canvas = box->viewport();
    // Removes the last report, asks for the way by Ctrl+Alt click, then shows the chain by a plain
    // click. The state is read before the final right click clears the colours, and returned; the
    // report and B2's colour are compared inside.
    const auto clicks = [&](const std::string &way, bool b2InChain) {
        QFile::remove(BusTopologyFileName());
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, on(b1));
        EXPECT_EQ(report(), way);
        QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, on(b1)); // the way's colours go
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, on(b1));
        EXPECT_EQ(b2->NTopoColor() == TopoColorChain, b2InChain);
        const bool shown = box->Topology()->ChainShown();
        QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, on(b1));
        return shown;
    };
    // With the joins intact the report names the way in order, and B2 is coloured as part of B1's
    // chain.
    EXPECT_TRUE(clicks("B1 - L - B2\r\n", true));
    moveB2();
    EXPECT_FALSE(clicks("<none>", false)) << "no chain of the old joins";
    EXPECT_EQ(b1->NTopoColor(), 0);
    box->BuildTopo();
    // The chain is shown again, as the new topology is valid, but B2 is outside it and no way
    // leads there, so there is still no report.
    EXPECT_TRUE(clicks("<none>", false)) << "B1's chain, without B2";
}

// A topology command reached after the drawing moved, before the window has
// looked at it again (its item still enabled; the bus click's handler)
// refuses the old joins itself: nothing asked, logged, written, shown or
// switched on.
TEST_F(StaleTopology, ACommandReachedAfterAMoveRefusesTheTopologyLeftBehind)
{
    // The commands that read the built joins. A null item stands for the click on a bus, which has
    // no menu entry and is tested by calling its handler.
    const struct {
        const char *what;
        QAction *item;
    } cases[] = {
        {"Контроль топологии", tc->miCheckTopo},         {"Сохранить топологию как", tc->miSaveTopoAs},
        {"Показать все элементы", tc->miDetalBusTopo},   {"Показать только шины", tc->miSimpBusTopo},
        {"Топология сети (без сервера)", tc->miGenTopo}, {"Ctrl+Alt on B1", nullptr}};
    const int top = b2->Top();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // B2 on L when the topology is built, then moved off it.
        b2->SetBounds(b2->Left(), top, b2->Width(), b2->Height());
        box->BuildTopo();
        // Moves B2 by code and not by key, and without a SyncMethod afterwards, so the window has
        // not yet switched its commands off. That is the moment in which the commands must notice
        // the change themselves.
        b2->SetBounds(b2->Left(), top + 20, b2->Width(), b2->Height());
        QFile::remove(BusTopologyFileName());
        QFile::remove(TTopoCommands::TopologyLogName());
        const std::size_t asked = answers.Asked().size();
        if (c.item) {
            // A disabled action ignores trigger(), and the case would then pass without its
            // handler having run. Enabling it makes sure the handler itself does the refusing.
            c.item->setEnabled(true);
            c.item->trigger();
        } else {
            tc->TraceBusToBus(b1, TPoint(20, 0));
        }
        // No question, log line, file, chain or view may come of the command. Both files were
        // removed above, so finding one would mean that this case wrote it.
        EXPECT_EQ(answers.Asked().size(), asked);
        EXPECT_TRUE(tc->pnTopoLog->Lines().isEmpty());
        EXPECT_FALSE(QFile::exists(TTopoCommands::TopologyLogName())) << "no check of the old joins";
        EXPECT_EQ(report(), "<none>");
        EXPECT_FALSE(box->Topology()->ChainShown());
        EXPECT_FALSE(tc->ViewTopo());
    }
}
