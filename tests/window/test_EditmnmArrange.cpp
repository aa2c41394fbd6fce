// The editor window's rearranging commands: the context menus of elements,
// polyline points and tables, the align tool window, and each recorded
// command undone and redone exactly, compared through the scheme stream.

#include "WindowTestSupport.h"
#include "editor/EditHist.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "window/AlignSelComp.h"
#include "elements/kinds/vexTable.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/MyPoliLine.h"
#include "platform/core/AnsiText.h"
#include "platform/vcl/Streaming.h"

#include <QApplication>
#include <QMenu>

#include <functional>

namespace
{

// Palette codes: place() puts one of them into PaletteChoice.tbElement before the simulated canvas
// click.
constexpr int kLine = 20, kPoly = 15, kTable = 90;

// Each test gets a shown window with a new scheme. The helpers place elements through the mouse
// editing code, so those elements go through the same path as a user's click, while the selection
// is set directly.
struct EditmnmArrangeTest : OneWindowTest {
    void SetUp() override
    {
        OneWindowTest::SetUp();
        w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(newScheme());
        w->SetCopyOne(false);
    }
    TMSB *box() { return w->VScrollBox(); }
    // PaletteChoice is shared state outside the window, so the element code is set back to 0 after
    // the click; otherwise later mouse calls in the same test would still run with a kind chosen.
    // The points are passed on for polylines and stay null for other kinds.
    TMyControl *place(int kind, int x, int y, const std::vector<TPoint> *points = nullptr)
    {
        PaletteChoice.tbElement = kind;
        PaletteChoice.Variety = 0;
        TMyControl *e = w->MouseEdit()->sb_Click(x, y, points);
        PaletteChoice.tbElement = 0;
        return e;
    }
    TMyPoliLine *polyline(const std::vector<TPoint> &pts, int x = 100, int y = 100)
    {
        return dynamic_cast<TMyPoliLine *>(place(kPoly, x, y, &pts));
    }
    // A selection has two halves, the element's own flag and the canvas's ListOfSelect, and both
    // are set here because no mouse event does it. The old selection is dropped first, and
    // RefreshCommands runs last so that the enabled states match the new selection.
    void select(std::initializer_list<TMyControl *> elements)
    {
        w->mUnSelectAllClick();
        for (TMyControl *e : elements) {
            e->SetSelect(true);
            box()->ListOfSelect->AddSel(e);
        }
        w->RefreshCommands();
    }
    // The scheme as its stream gives it, in the text form.
    std::string stream()
    {
        // The canvas is written in resource form and then turned into text, so a failed comparison
        // shows readable properties. Only what the stream holds is compared: state such as the
        // selection list or the history position needs its own check.
        TMyMemoryStream s;
        s.MyWriteComponentRes(QStringLiteral("TMSB"), box());
        TMemoryStream in, text;
        in.SetBytes(s.Bytes());
        ObjectResourceToText(&in, &text);
        return fromAnsi(text.Bytes()).toStdString();
    }
    QStringList menuNames(QMenu *m)
    {
        QStringList r;
        for (QAction *a : m->actions())
            if (!a->isSeparator())
                r << a->objectName();
        return r;
    }
    QAction *menuItem(QMenu *m, const QString &name)
    {
        for (QAction *a : m->actions())
            if (a->objectName() == name)
                return a;
        return nullptr;
    }
    // Tests compare this count before and after a command, so what earlier steps recorded does not
    // matter.
    int records() { return w->EditHist()->FEditHistCount; }
};

} // namespace

TEST_F(EditmnmArrangeTest, ElementMenuRecipe)
{
    TMyControl *line = place(kLine, 100, 100);
    // Only this line gets an address. The menu cases rely on the difference: this line alone
    // offers miMergeLines1, while the pair of it and the plain one offers miMergeLines2 instead.
    line->SetTMA(QStringLiteral("01000001"));
    TMyControl *plain = place(kLine, 100, 300);
    TMyPoliLine *poly = polyline({{0, 0}, {100, 0}, {100, 80}}, 400, 100);
    // A null On stands for the canvas itself. Names in neither Has nor HasNot are not checked, so
    // a new menu command does not break a case until it is listed.
    struct Case {
        const char *What;
        std::function<void()> Prepare;
        TControl *On;
        QStringList Has, HasNot;
    };
    const QStringList editing{"mCut", "mCopy", "miDupl", "miDel"};
    const Case cases[] = {
        {"empty canvas", [this] { w->mUnSelectAllClick(); }, nullptr,
         {"miHorzExtend", "miVertExtend", "miScaleHorzLocation", "miScaleVertLocation"},
         QStringList{"miMirrorLeftRight", "miMirrorTopBottom", "miMakeContainer", "miFreeContainer", "miAlign",
                     "miMergeLines1", "miConvToPoly", "mUnSelectAll"} +
             editing},
        {"line with a signal", [this] { w->mUnSelectAllClick(); }, line,
         {"miMergeLines1", "miConvToPoly"}, {"miMergeLines2", "miAlignPoliLine", "miMirrorLeftRight"}},
        {"polyline", [this] { w->mUnSelectAllClick(); }, poly,
         {"miAlignPoliLine"}, {"miConvToPoly", "miMergeLines1", "miMergeLines2"}},
        {"two selected", [&] { select({line, plain}); }, plain,
         QStringList{"mUnSelectAll", "miMakeContainer", "miMirrorLeftRight", "miMirrorTopBottom", "miAlign",
                     "miAlignSelGrid", "miMergeLines2", "miConvToPoly"} +
             editing,
         {"miFreeContainer", "miMergeLines1", "miAlignPoliLine"}},
    };
    for (const Case &c : cases) {
        // The selection has to be in place before the popup opens, because the rows offered depend
        // on it: miMakeContainer, for example, is expected for two selected elements and not on
        // the empty canvas.
        c.Prepare();
        w->ShowElementPopup(c.On ? c.On : static_cast<TControl *>(box()), 5, 5);
        const QStringList names = menuNames(w->PopupMenuEd);
        for (const QString &n : c.Has)
            EXPECT_TRUE(names.contains(n)) << c.What << ": " << n.toStdString();
        for (const QString &n : c.HasNot)
            EXPECT_FALSE(names.contains(n)) << c.What << ": " << n.toStdString();
        // Commands another unit has not made yet are left out, never empty rows.
        for (const char *n : {"miDefault", "miVSelect", "miVUnSelect"})
            EXPECT_EQ(names.contains(QLatin1String(n)), w->FindCommand(QLatin1String(n)) != nullptr) << n;
        for (QAction *a : w->PopupMenuEd->actions()) {
            // In Qt, two enabled actions with the same key in one window make the shortcut
            // ambiguous and neither is triggered, so the popup's entries must carry no key.
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
            EXPECT_TRUE(a->isSeparator() || a->isEnabled()) << a->objectName().toStdString();
        }
        // For the canvas case the cast of a null pointer gives null, so this also checks that no
        // element is remembered from an earlier popup.
        EXPECT_EQ(w->PopupComponent(), dynamic_cast<TMyControl *>(c.On));
        w->PopupMenuEd->hide();
    }
}

TEST_F(EditmnmArrangeTest, RightClickOnASelectionOpensTheElementMenu)
{
    TMyControl *line = place(kLine, 100, 100);
    select({line});
    w->MouseEdit()->CompMouseDown(line, mbRight, {}, 3, 3);
    EXPECT_TRUE(menuNames(w->PopupMenuEd).contains(QStringLiteral("miMirrorLeftRight")));
    EXPECT_EQ(w->PopupComponent(), line);
    // A click on an element arrives in the element's coordinates, so its Left and Top are added to
    // get the canvas point: (3, 3) becomes (Left + 3, Top + 3). The canvas click further down is
    // kept as it came, (500, 400).
    EXPECT_EQ(w->PopupPoint(), TPoint(line->Left() + 3, line->Top() + 3));
    w->PopupMenuEd->hide();
    w->MouseEdit()->ScrollBoxMouseDown(box(), mbRight, {}, 500, 400);
    EXPECT_EQ(w->PopupComponent(), nullptr);
    EXPECT_EQ(w->PopupPoint(), TPoint(500, 400));
    w->PopupMenuEd->hide();
}

TEST_F(EditmnmArrangeTest, TableMenuFollowsTheGridState)
{
    auto *t = dynamic_cast<TvexTable *>(place(kTable, 200, 200));
    ASSERT_NE(t, nullptr);
    // The state is set before the menu opens and is not the passive one, so the check marks read
    // below must come from the table.
    t->SetGridState(tgsColSizing);
    // A right click on a table that is not selected opens its own menu.
    w->MouseEdit()->CompMouseDown(t, mbRight, {}, 4, 4);
    EXPECT_EQ(w->PopupComponent(), t);
    w->PopupMenu2Popup();
    QAction *edit = w->FindCommand(QStringLiteral("miTextEditing"));
    QAction *col = w->FindCommand(QStringLiteral("miColSizing"));
    QAction *row = w->FindCommand(QStringLiteral("miRowSizing"));
    EXPECT_FALSE(edit->isChecked());
    EXPECT_TRUE(col->isChecked());
    EXPECT_FALSE(row->isChecked());
    struct Step {
        QAction *Item;
        TTableGridState After;
    };
    // The steps run in order on one table, each starting from the state the last one left.
    // Choosing the active item switches it off, so col goes from tgsColSizing to tgsPassive;
    // choosing another goes straight to its state, as edit does from tgsRowSizing.
    const Step steps[] = {{col, tgsPassive}, {row, tgsRowSizing}, {edit, tgsEditing}, {edit, tgsPassive}};
    for (const Step &s : steps) {
        s.Item->trigger();
        EXPECT_EQ(t->GridState(), s.After) << s.Item->objectName().toStdString();
        // The three items exclude one another, and in the passive state none is checked, hence at
        // most one and not exactly one.
        EXPECT_LE(int(edit->isChecked()) + int(col->isChecked()) + int(row->isChecked()), 1);
    }
    w->PopupMenu2->hide();
}

TEST_F(EditmnmArrangeTest, PointMenuCases)
{
    // Point is a zero-based index into Points.
    struct Case {
        const char *What;
        std::vector<TPoint> Points;
        int Point;
        // Caption and enabled state of each item in order.
        std::vector<std::pair<QString, bool>> Items;
    };
    const QString split = QStringLiteral("Разделить полилинию"), head = QStringLiteral("Отделить начало"),
                  tail = QStringLiteral("Отделить хвост"), del = QStringLiteral("Удалить точку");
    // Splitting needs an inner point, and deleting is refused when only two points are left. If
    // the line passes the point again, the split item gives way to two items that cut off the head
    // or the tail: in "passed again inside" points 1 and 3 are both (100, 0) and neither is an
    // end. When the repeat is the last point, as in the final case, the single split item stays.
    const Case cases[] = {
        {"two points", {{0, 0}, {100, 0}}, 0, {{split, false}, {del, false}}},
        {"inner point", {{0, 0}, {100, 0}, {100, 80}, {200, 80}}, 1, {{split, true}, {del, true}}},
        {"last point", {{0, 0}, {100, 0}, {100, 80}}, 2, {{split, false}, {del, true}}},
        {"closed, first point", {{0, 0}, {100, 0}, {100, 80}, {0, 0}}, 0, {{split, false}, {del, true}}},
        {"passed again inside", {{0, 0}, {100, 0}, {100, 80}, {100, 0}, {200, 0}}, 1,
         {{head, true}, {tail, true}, {del, true}}},
        {"passed again at the end", {{0, 0}, {100, 0}, {100, 80}, {100, 0}}, 1, {{split, true}, {del, true}}},
    };
    for (const Case &c : cases) {
        TMyPoliLine *p = polyline(c.Points);
        ASSERT_NE(p, nullptr) << c.What;
        // The current point must be set before the popup opens, since the captions and enabled
        // states are worked out for it.
        box()->CurPointNo = c.Point;
        w->ShowPointPopup(p, 0, 0);
        std::vector<std::pair<QString, bool>> items;
        for (QAction *a : w->PopupMenuEd->actions())
            items.emplace_back(a->text(), a->isEnabled());
        // The whole list is compared, so order and number of items count too. Separators are not
        // filtered out here, so one added to this menu would show up as an extra pair and fail the
        // case.
        EXPECT_EQ(items, c.Items) << c.What;
        w->PopupMenuEd->hide();
    }
}

TEST_F(EditmnmArrangeTest, RecordedCommandsUndoAndRedoExactly)
{
    struct Case {
        const char *What;
        std::function<void()> Command;
        const char *Undo, *Redo;
    };
    TMyControl *a = nullptr, *b = nullptr;
    TMyPoliLine *p = nullptr;
    // Every case works on new elements because the previous one ends by deleting the scheme's
    // contents. The commands capture a, b and p by reference, so they see the pointers assigned
    // here and not the null ones from when the table was built.
    auto fresh = [&] {
        a = place(kLine, 113, 127);
        b = place(kLine, 260, 180);
        p = polyline({{0, 0}, {60, 0}, {60, 40}, {120, 40}, {120, 90}, {180, 90}}, 300, 300);
        dynamic_cast<TMyComponent *>(a)->SetAlignText(atLeft);
        select({a, b});
    };
    const Case cases[] = {
        {"align", [&] { w->AlignSelected(QStringLiteral("miAlignLeft")); }, "Отменить выравнивание",
         "Вернуть выравнивание"},
        {"align without text", [&] { w->AlignSelected(QStringLiteral("miAlignBottomNoText")); },
         "Отменить выравнивание", "Вернуть выравнивание"},
        {"grid",
         [&] {
             // Aligning to the grid does nothing while the grid is hidden, so it has to be shown
             // for a record to appear.
             box()->SetShowGrid(true);
             w->miAlignGridClick(false);
         },
         "Отменить выравнивание", "Вернуть выравнивание"},
        {"mirror",
         [&] {
             // Opening the menu sets the popup component and point as a right click would; the
             // menu is then hidden and the command called directly.
             w->ShowElementPopup(a, 7, 3);
             w->PopupMenuEd->hide();
             w->miMirrorClick(true);
         },
         "Отменить отражение", "Вернуть отражение"},
        {"mirror top-bottom",
         [&] {
             w->ShowElementPopup(a, 7, 3);
             w->PopupMenuEd->hide();
             w->miMirrorClick(false);
         },
         "Отменить отражение", "Вернуть отражение"},
        {"shift", [&] { w->miShiftClick(4); }, "Отменить перемещение", "Вернуть перемещение"},
        {"extension",
         [&] {
             w->ShowElementPopup(b, 1, 1);
             w->PopupMenuEd->hide();
             // Answers are queued before the command because its question is asked, and answered,
             // inside the call.
             answers.Queue(mrNo); // no topology built
             w->ExtendScheme(false, w->PopupPoint().X, 50);
         },
         "Отменить расширение", "Вернуть расширение"},
        {"scaling",
         [&] {
             w->mUnSelectAllClick();
             answers.QueueText(QStringLiteral("150"));
             w->ScaleLocations(true, false);
         },
         "Отменить масштабирование", "Вернуть масштабирование"},
        {"split",
         [&] {
             w->ShowPointPopup(p, 0, 0);
             w->PopupMenuEd->hide();
             // Index 2 of the six points is an inner one, where a split is allowed. The popup
             // above has already told the window which polyline is meant.
             box()->CurPointNo = 2;
             w->miSepPoliLineClick(false);
         },
         "Отменить разделение полилинии", "Вернуть разделение полилинии"},
        {"delete point",
         [&] {
             w->ShowPointPopup(p, 0, 0);
             w->PopupMenuEd->hide();
             box()->CurPointNo = 3;
             w->miDelPoliPointClick();
         },
         "Отменить удаление точки", "Вернуть удаление точки"},
    };
    for (const Case &c : cases) {
        fresh();
        const std::string before = stream();
        // Counted after fresh(), so anything recorded while placing the elements is left out.
        const int n = records();
        c.Command();
        const std::string after = stream();
        // This must stop the test and not just report: without exactly one new record, the undo
        // below would take back some other step, and the comparisons after it would mean nothing.
        ASSERT_EQ(records(), n + 1) << c.What;
        EXPECT_NE(after, before) << c.What;
        EXPECT_EQ(w->miUndo->text(), QString::fromUtf8(c.Undo)) << c.What;
        w->tbUndoClick();
        // Undo must give back the full stream as it was and redo the full stream after the
        // command, so a property that a record forgets shows up here even if positions look right.
        EXPECT_EQ(stream(), before) << c.What;
        EXPECT_EQ(w->miRedo->text(), QString::fromUtf8(c.Redo)) << c.What;
        w->tbRedoClick();
        EXPECT_EQ(stream(), after) << c.What;
        w->tbUndoClick();
        // The next case starts on an empty scheme.
        w->mSelectAllClick();
        answers.Queue(mrOk);
        // The sender decides what the handler does: with miDel it deletes, and the question it
        // asks first takes the mrOk queued above.
        w->mCutClick(w->miDel);
    }
}

TEST_F(EditmnmArrangeTest, AlignEmptiesTheSelectionAndJumpTargetsFollowAnExtension)
{
    TMyControl *a = place(kLine, 113, 127);
    TMyControl *b = place(kLine, 260, 180);
    select({a, b});
    w->AlignSelected(QStringLiteral("miAlignTop"));
    EXPECT_EQ(box()->ListOfSelect->Count(), 0);
    EXPECT_EQ(a->Top(), b->Top());
    // The two targets lie on either side of the rule. The scheme is widened by 50 at 300, so 400
    // lies beyond the place and becomes 450, while 300 lies exactly on it and stays.
    a->SetKadrX(400);
    b->SetKadrX(300);
    answers.Queue(mrNo);
    // The position is given relative to the visible part of the canvas, so the scroll offset is
    // subtracted to hit 300 in scheme coordinates.
    w->ExtendScheme(false, 300 - box()->PositionHSB(), 50);
    EXPECT_EQ(a->KadrX(), 450);
    EXPECT_EQ(b->KadrX(), 300);
    // Undo takes the jump targets back with the elements.
    w->tbUndoClick();
    EXPECT_EQ(a->KadrX(), 400);
}

TEST_F(EditmnmArrangeTest, CancelledOrBadAmountsChangeAndRecordNothing)
{
    TMyControl *a = place(kLine, 113, 127);
    place(kLine, 260, 180);
    // Taken once for the whole table: no case may change the scheme or add a record, so each one
    // is compared with the same starting state.
    const std::string before = stream();
    const int n = records();
    struct Case {
        const char *What;
        std::function<void()> Run;
    };
    const Case cases[] = {
        {"extension cancelled",
         [&] {
             // A marker value, checked after the loop: neither the cancelled extension nor the one
             // by 0 may overwrite the stored amount.
             w->dX__ = 40;
             answers.Queue(mrCancel);
             w->miExtendClick(false);
         }},
        {"extension by 0",
         [&] {
             answers.QueueText(QStringLiteral("0"));
             w->miExtendClick(true);
         }},
        {"scaling cancelled",
         [&] {
             answers.Queue(mrCancel);
             w->ScaleLocations(true, true);
         }},
        {"scaling by 0",
         [&] {
             answers.QueueText(QStringLiteral("0"));
             // A refused percentage brings up a message, which needs its own answer after the
             // typed text. The extension by 0 above queues none.
             answers.Queue(mrOk);
             w->ScaleLocations(true, false);
         }},
        {"scaling by a fraction",
         [&] {
             // The percentage must be a whole number, so a value with a decimal comma is refused
             // like 0.
             answers.QueueText(QStringLiteral("50,5"));
             answers.Queue(mrOk);
             w->ScaleLocations(false, true);
         }},
        {"grid hidden",
         [&] {
             box()->SetShowGrid(false);
             w->miAlignGridClick(false);
         }},
    };
    for (const Case &c : cases) {
        c.Run();
        EXPECT_EQ(records(), n) << c.What;
        EXPECT_EQ(stream(), before) << c.What;
    }
    EXPECT_EQ(w->dX__, 40);
    // The bad percentage is named in the message.
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("50,5")));
    (void)a;
}

TEST_F(EditmnmArrangeTest, AlignWindowActsOnItsWindowAndClosingUnchecks)
{
    TMyControl *a = place(kLine, 113, 127);
    TMyControl *b = place(kLine, 260, 180);
    w->tbAlignClick();
    TFAlignSelComp *f = FindAlignSelComp();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Выравнивание"));
    EXPECT_TRUE(w->miAlign->isChecked());
    EXPECT_TRUE(w->tbAlign->isChecked());
    w->RefreshCommands();
    EXPECT_FALSE(f->tbLeftAll->isEnabled());
    // The align buttons follow the selection through the RefreshCommands call inside select(),
    // which is why no refresh is needed here.
    select({a, b});
    EXPECT_TRUE(f->tbLeftAll->isEnabled());
    f->tbTop->trigger();
    // Top plus PctTop is compared and not Top alone, so the check holds even where the two lines
    // sit at different offsets inside their frames.
    EXPECT_EQ(a->Top() + dynamic_cast<TMyComponent *>(a)->PctTop(),
              b->Top() + dynamic_cast<TMyComponent *>(b)->PctTop());
    EXPECT_EQ(box()->ListOfSelect->Count(), 0);
    // Off hides it; closing it then leaves "Выровнять" off.
    w->tbAlignClick();
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(w->miAlign->isChecked());
    f->close();
    QApplication::processEvents();
    // The window was already hidden when it was closed, so closing must not flip the command back
    // on.
    EXPECT_FALSE(w->miAlign->isChecked());
    EXPECT_FALSE(w->tbAlign->isChecked());
    // Made again by the next "Выровнять"; closing it switches the command off.
    w->tbAlignClick();
    // The window is looked up again because the pointer from before close() may no longer be
    // valid.
    f = FindAlignSelComp();
    ASSERT_NE(f, nullptr);
    f->close();
    QApplication::processEvents();
    EXPECT_FALSE(w->miAlign->isChecked());
}

// "Выровнять" from the menu, the tool button and the element menu runs one
// routine: each opens the window when it is shut and shuts it when open, and
// the window belongs to the main window, above it.
TEST_F(EditmnmArrangeTest, AlignFromTheMenuTheButtonAndTheElementMenu)
{
    TMyControl *a = place(kLine, 113, 127);
    TMyControl *b = place(kLine, 260, 180);
    select({a, b});
    w->RefreshCommands();
    ASSERT_TRUE(w->miAlign->isEnabled());
    w->miAlign->trigger();
    TFAlignSelComp *f = FindAlignSelComp();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(w->miAlign->isChecked());
    EXPECT_TRUE(w->tbAlign->isChecked());
    EXPECT_EQ(f->parentWidget(), w.get()) << "the align window stays above its main window";
    // In Qt a widget with a parent is normally drawn inside it; this makes sure the align window
    // has the parent and is still a separate top-level window.
    EXPECT_TRUE(f->isWindow());
    w->miAlign->trigger();
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(w->miAlign->isChecked());

    w->tbAlign->trigger();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(w->miAlign->isChecked());
    w->tbAlign->trigger();
    EXPECT_FALSE(f->isVisible());

    // The selection is made anew so that the element menu is opened on two selected elements, the
    // case in which it offers miAlign.
    select({a, b});
    w->ShowElementPopup(a, 2, 2);
    QAction *copy = nullptr;
    for (QAction *c : w->PopupMenuEd->actions())
        if (c->objectName() == QLatin1String("miAlign"))
            copy = c;
    ASSERT_NE(copy, nullptr);
    w->PopupMenuEd->hide();
    // The entry is triggered after the menu is hidden, so the menu must keep its actions alive
    // past hide(). The main window's own miAlign has to end up checked as well.
    copy->trigger();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(w->miAlign->isChecked());
    w->tbAlignClick();
    EXPECT_FALSE(f->isVisible());
}

TEST_F(EditmnmArrangeTest, UndoAfterConversionMergingAndCrossingsTouchesNothingGone)
{
    TLine *line = dynamic_cast<TLine *>(place(kLine, 100, 100));
    ASSERT_NE(line, nullptr);
    line->SetTMA(QStringLiteral("01000009"));
    select({line});
    w->miShiftClick(4); // a record that names the line
    w->mUnSelectAllClick();
    // The popup makes the unselected line the one to convert.
    w->ShowElementPopup(line, 2, 2);
    w->PopupMenuEd->hide();
    w->miConvToPolyClick();
    const std::vector<TControl *> now = box()->ControlList();
    // The conversion must remove the old line and not leave it beside the polyline; the address
    // checked below shows that its signal is carried over.
    ASSERT_EQ(std::count_if(now.begin(), now.end(), [](TControl *c) { return dynamic_cast<TLine *>(c); }), 0);
    TMyPoliLine *p = nullptr;
    for (TControl *c : now)
        if (auto *x = dynamic_cast<TMyPoliLine *>(c))
            p = x;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->TMA(), QStringLiteral("01000009"));
    // Taken after the conversion, so the undo that follows must leave the new polyline exactly
    // where it is.
    const std::string before = stream();
    w->tbUndoClick(); // the shift of the freed line: nothing to move
    EXPECT_EQ(stream(), before);

    // A point record, then hops change the line: its undo is refused.
    polyline({{0, 100}, {300, 100}, {300, 200}}, 50, 400);
    // This vertical line crosses the long horizontal run of the first polyline. Its middle point
    // lies on the straight line between the ends, so deleting it leaves two points and the same
    // shape.
    TMyPoliLine *v = polyline({{150, 0}, {150, 100}, {150, 200}}, 120, 350);
    w->ShowPointPopup(v, 0, 0);
    w->PopupMenuEd->hide();
    box()->CurPointNo = 1;
    w->miDelPoliPointClick();
    ASSERT_EQ(v->Count(), 2);
    answers.Queue(mrYes); // build the topology
    w->miCrossLineArcClick();
    // One crossing turns the two points into eight, so the stored point record no longer fits the
    // line.
    ASSERT_EQ(v->Count(), 8); // the later line takes the hop
    const std::string hopped = stream();
    w->tbUndoClick();
    // Refusing has to be complete: the stream must show no partly restored points.
    EXPECT_EQ(stream(), hopped);
}
