// The undo and redo history of the editor window, its clipboard and
// selection commands, and the record seam of the property editors: every
// step undone and redone in place, records that survive freed elements,
// zoom changes and scrolling, and copies pasted into another window.

#include "WindowTestSupport.h"
#include "editor/EditHist.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MnemoMenus.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "window/Editmnm.h"
#include "window/UnitInit.h"
#include "elements/kinds/Live.h"
#include "elements/kinds/On_auto.h"
#include "elements/kinds/Trend.h"
#include "elements/kinds/vexTable.h"
#include "elements/kinds/vexText.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoliLine.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "telemetry/SignTable.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Element kinds as the palette numbers them. The casts in the tests show what each one makes: 420
// gives a TLive, 20 a TLine and 15 a TMyPoliLine, which is placed with a list of points.
constexpr int kLive = 420, kLine = 20, kPoly = 15;

// Shared helpers for the history tests. Elements are created through the palette and the mouse
// editor, selected through the selection list, and compared in canvas coordinates or as scheme
// text, so the checks hold across scrolling and across objects that an undo creates anew.
struct EditmnmUndoTest : WindowFolderTest {

    // A window with a new empty scheme.
    std::unique_ptr<TEditMnemo> window(const QString &name)
    {
        // The answer is queued before the action is triggered because the trigger asks for the new
        // scheme's name while it runs. The same name serves both arguments, and each test passes
        // its own. The caller owns the window, and resetting the pointer closes it.
        auto w = std::make_unique<TEditMnemo>();
        w->resize(900, 700);
        w->show();
        answers.Queue(newFileAnswer(name, name));
        w->mFileNew->trigger();
        EXPECT_TRUE(w->VPanelExist());
        w->SetCopyOne(false);
        return w;
    }
    // Puts one element on the scheme the way a palette click does and returns it, or null when
    // nothing was created, so callers check the result. The points matter for the polyline kind.
    // Placing adds no step to the history, so tests may place freely before counting records.
    static TMyControl *place(TEditMnemo &w, int kind, int x, int y,
                             const std::vector<TPoint> *points = nullptr)
    {
        // The palette choice is shared state outside the window. It is set just for this click and
        // tbElement goes back to 0 afterwards, so that later clicks and drags in the same test do
        // not find a kind still chosen.
        PaletteChoice.tbElement = kind;
        PaletteChoice.Variety = 0;
        TMyControl *e = w.MouseEdit()->sb_Click(x, y, points);
        PaletteChoice.tbElement = 0;
        return e;
    }
    // Replaces the selection. The element's own flag and the list's entry are two separate records
    // of the same fact, so both are set here; setting one alone would leave them out of step. The
    // list keeps the order of the arguments, which the filter tests rely on when they compare
    // Items().
    static void select(TEditMnemo &w, std::initializer_list<TMyControl *> elements)
    {
        w.mUnSelectAllClick();
        for (TMyControl *e : elements) {
            e->SetSelect(true);
            w.VScrollBox()->ListOfSelect->AddSel(e);
        }
    }
    // Canvas position: client position plus the scroll positions.
    static TPoint at(TEditMnemo &w, const TControl *c)
    {
        // Left and Top are relative to the visible part, so they change when the canvas scrolls.
        // Adding the scroll position gives a place that stays put: Left 30 with the canvas
        // scrolled by 120 is canvas position 150.
        return TPoint(c->Left() + w.VScrollBox()->PositionHSB(), c->Top() + w.VScrollBox()->PositionVSB());
    }
    // Collects the elements of type T, derived types included, in ControlList order. The result is
    // a snapshot: after a delete, or an undo or redo that removes or recreates elements, fetch it
    // again instead of using the old pointers.
    template <class T> static std::vector<T *> all(TMSB *box)
    {
        std::vector<T *> r;
        for (TControl *c : box->ControlList())
            if (auto *e = dynamic_cast<T *>(c))
                r.push_back(e);
        return r;
    }
    // A move event names no button as its cause but still reports the held ones in buttons, which
    // is how Qt itself delivers a drag. Positions are in viewport coordinates. sendEvent returns
    // after the handlers have run, and processEvents then handles what they posted.
    static void mouse(TMSB *box, QEvent::Type type, int x, int y, Qt::MouseButtons buttons)
    {
        const QPointF pos(x, y);
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent ev(type, pos, box->viewport()->mapToGlobal(pos), b, buttons, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &ev);
        QApplication::processEvents();
    }
    // Press, four moves at quarter distances, release. For a drag of 48 pixels the moves arrive at
    // 12, 24, 36 and 48, so the last one already stands at the target and the release adds no
    // distance. The release reports no held button.
    static void drag(TMSB *box, int x0, int y0, int x1, int y1)
    {
        mouse(box, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            mouse(box, QEvent::MouseMove, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, Qt::LeftButton);
        mouse(box, QEvent::MouseButtonRelease, x1, y1, Qt::NoButton);
    }
    // Serialises the whole scroll box as a component resource and turns that into text. Tests
    // compare complete strings, so a difference in any written property, or in the order of the
    // written elements, makes them fail.
    static std::string schemeText(TMSB *box)
    {
        TMyMemoryStream s;
        s.MyWriteComponentRes(QStringLiteral("TMSB"), box);
        // As text, so a failure shows which property differs.
        TMemoryStream in, text;
        in.SetBytes(s.Bytes());
        ObjectResourceToText(&in, &text);
        return text.Bytes().toStdString();
    }
    // Points are stored relative to the element's corner, and the corner may move when the bounds
    // are refitted. Adding it back makes equal shapes compare equal: corner 100 with point 0 and
    // corner 70 with point 30 both give 100. Scrolling is not added, so compare lists taken at one
    // scroll position.
    static std::vector<TPoint> canvasPoints(TMyPoliLine *l)
    {
        std::vector<TPoint> r;
        for (int i = 0; i < l->Count(); ++i)
            r.emplace_back(l->GetAPoint(i).X + l->Left(), l->GetAPoint(i).Y + l->Top());
        return r;
    }
};

} // namespace

TEST(EditHistCaptions, EveryKindInBothForms)
{
    // dw and dh stand for the size change kept in the record. They matter for edBounds, where they
    // choose the wording: 0 and 0 is a move, 3 and 5 is named after the width although the height
    // changed too, and 0 and -2 is named after the height.
    struct Case {
        TEditAction Kind;
        int dw, dh;
        const char *Undo, *Redo;
    };
    const Case cases[] = {
        {TEditAction::edDelete, 0, 0, "Отменить удаление", "Вернуть удаление"},
        {TEditAction::edPaste, 0, 0, "Отменить вставку", "Вернуть вставку"},
        {TEditAction::edBounds, 0, 0, "Отменить перемещение", "Вернуть перемещение"},
        {TEditAction::edBounds, 3, 5, "Отменить изменение ширины", "Вернуть изменение ширины"},
        {TEditAction::edBounds, 0, -2, "Отменить изменение высоты", "Вернуть изменение высоты"},
        {TEditAction::edDelPoint, 0, 0, "Отменить удаление точки", "Вернуть удаление точки"},
        {TEditAction::edInsPoint, 0, 0, "Отменить вставку точки", "Вернуть вставку точки"},
        {TEditAction::edMovePoint, 0, 0, "Отменить перемещение точки", "Вернуть перемещение точки"},
        {TEditAction::edSepPolyline, 0, 0, "Отменить разделение полилинии", "Вернуть разделение полилинии"},
        {TEditAction::edAlign, 0, 0, "Отменить выравнивание", "Вернуть выравнивание"},
        {TEditAction::edMnemoExt, 0, 0, "Отменить расширение", "Вернуть расширение"},
        {TEditAction::edScaleLctn, 0, 0, "Отменить масштабирование", "Вернуть масштабирование"},
        {TEditAction::edMirror, 0, 0, "Отменить отражение", "Вернуть отражение"},
    };
    for (const Case &c : cases) {
        // One record is used for both captions. The undo text is asked for with the kind as it was
        // done, the redo text with the kind replaced by its undone twin, which is the state a
        // record is in once it has been undone.
        TEditHistRec r;
        r.Action = c.Kind;
        r.dw_ = c.dw;
        r.dh_ = c.dh;
        EXPECT_EQ(EditHistCaption(r, true), QString::fromUtf8(c.Undo)) << int(c.Kind);
        // The undone twin names the same change.
        r.Action = UndoneAction(c.Kind);
        EXPECT_EQ(EditHistCaption(r, false), QString::fromUtf8(c.Redo)) << int(c.Kind);
    }
    TEditHistRec p;
    // A property change takes its caption from the record itself: PropNameRu is put in quotes
    // after the verb. The kind stays edProperty for both forms here, so the second argument alone
    // decides between undo and redo wording.
    p.Action = TEditAction::edProperty;
    p.PropNameRu = QStringLiteral("Цвет");
    EXPECT_EQ(EditHistCaption(p, true), QStringLiteral("Отменить изменение \"Цвет\""));
    EXPECT_EQ(EditHistCaption(p, false), QStringLiteral("Вернуть изменение \"Цвет\""));
    // Fixes the numeric value as well as the name, so a renumbering of the actions fails here.
    EXPECT_EQ(int(TEditAction::edUndoMirror), 24);
    EXPECT_EQ(UndoneAction(TEditAction::edDelete), TEditAction::edUndoDelete);
}

TEST_F(EditmnmUndoTest, SixtyFiveChangesKeepSixtyFour)
{
    // The history holds 64 records. Each ShiftSel(4) moves the selection one pixel to the right
    // and adds one record, so the 65th change pushes out the first.
    auto w = window(QStringLiteral("U1"));
    TMyControl *b = place(*w, kLive, 100, 100);
    ASSERT_NE(b, nullptr);
    const int x0 = b->Left();
    select(*w, {b});
    for (int i = 0; i < 65; ++i)
        w->VScrollBox()->ListOfSelect->ShiftSel(4);
    EXPECT_EQ(b->Left(), x0 + 65);
    TEditHist *h = w->EditHist();
    EXPECT_EQ(h->FEditHistCount, 64);
    EXPECT_EQ(w->miUndo->text(), QStringLiteral("Отменить перемещение"));
    // 64 undos take back changes 65 down to 2, which leaves the element at x0 + 1. The first
    // change can no longer be undone because its record is gone.
    for (int i = 0; i < 64; ++i)
        w->tbUndoClick();
    // Back to the state after the dropped first change.
    EXPECT_EQ(b->Left(), x0 + 1);
    // One undo more than there are records must change nothing, neither the element nor the place
    // in the history.
    w->tbUndoClick();
    EXPECT_EQ(b->Left(), x0 + 1);
    w->RefreshCommands();
    EXPECT_FALSE(w->miUndo->isEnabled());
    EXPECT_TRUE(w->miRedo->isEnabled());
    // With nothing to undo the caption falls back to the bare verb, while the redo caption names
    // the change that would come next.
    EXPECT_EQ(w->miUndo->text(), QStringLiteral("Отменить"));
    EXPECT_EQ(w->miRedo->text(), QStringLiteral("Вернуть перемещение"));

    // A new change after undo: nothing left to redo.
    w->tbRedoClick();
    EXPECT_EQ(b->Left(), x0 + 2);
    // After 64 undos and one redo, one record is done and 63 are waiting to be redone. A new
    // change drops those 63 and adds itself, so the count falls to 2. The shift goes down this
    // time, so the new record differs from the ones before it.
    w->VScrollBox()->ListOfSelect->ShiftSel(2);
    w->RefreshCommands();
    EXPECT_FALSE(w->miRedo->isEnabled());
    EXPECT_EQ(w->miRedo->text(), QStringLiteral("Вернуть"));
    EXPECT_EQ(h->FEditHistCount, 2);
    EXPECT_EQ(w->tbUndo->toolTip(), w->miUndo->text());
}

TEST_F(EditmnmUndoTest, MouseRecordsCaptionsAndPlainElementsIgnoreSizeChange)
{
    auto w = window(QStringLiteral("U2"));
    auto *b = static_cast<TMyComponent *>(place(*w, kLive, 100, 100));
    // This element is created through its class, not the palette, because the test needs a
    // TMyControl that is not a TMyComponent and so has no picture bounds. The assertion below
    // guards that assumption.
    auto *plain = static_cast<TMyControl *>(TOn_Auto::StaticClass()->CreateComponent(w->VScrollBox()));
    plain->SetParent(w->VScrollBox());
    plain->SetBounds(300, 300, 40, 30);
    ASSERT_TRUE(b && plain);
    ASSERT_EQ(dynamic_cast<TMyComponent *>(plain), nullptr);
    // Holds left, top, width and height, not two corners. It serves purely as a value to compare
    // with another rectangle built the same way.
    const TRect pict(b->PctLeft(), b->PctTop(), b->PctWidth(), b->PctHeight());
    const TRect bounds = b->BoundsRect();
    struct Case {
        TRect Offsets;
        const char *Caption;
    };
    const Case cases[] = {
        {TRect(5, 7, 0, 0), "Отменить перемещение"},
        {TRect(0, 0, 6, 0), "Отменить изменение ширины"},
        {TRect(0, 0, 0, 4), "Отменить изменение высоты"},
    };
    for (const Case &c : cases) {
        // The record is handed over before the element changes, and it carries differences, not
        // positions. Left and Top of Offsets are the move, Right and Bottom the growth of the
        // picture. Offsets of (0, 0, 6, 0) therefore mean 6 pixels wider, and undo has to take
        // those 6 off again.
        TEditRecord r;
        r.Kind = edBounds;
        r.Offsets = c.Offsets;
        r.Controls = {b};
        w->MouseEdit()->OnEdit(r);
        b->SetPictBounds(b->PctLeft(), b->PctTop(), b->PctWidth() + c.Offsets.Right,
                         b->PctHeight() + c.Offsets.Bottom);
        b->SetBounds(b->Left() + c.Offsets.Left, b->Top() + c.Offsets.Top, b->Width(), b->Height());
        EXPECT_EQ(w->miUndo->text(), QString::fromUtf8(c.Caption));
        w->tbUndoClick();
        EXPECT_EQ(TRect(b->PctLeft(), b->PctTop(), b->PctWidth(), b->PctHeight()), pict) << c.Caption;
        EXPECT_EQ(b->BoundsRect().Left, bounds.Left) << c.Caption;
        EXPECT_EQ(b->BoundsRect().Top, bounds.Top) << c.Caption;
    }
    // A plain element has no picture: a size in the record is not applied to it.
    const TRect lb = plain->BoundsRect();
    // The record claims a growth of 9 by 9 along with a move of 10, but the element is merely
    // moved, from 300 to 310. Undo has to bring it back to 300 and keep 40 by 30; applying the
    // size as well would shrink it to 31 by 21.
    TEditRecord r;
    r.Offsets = TRect(10, 0, 9, 9);
    r.Controls = {plain};
    w->MouseEdit()->OnEdit(r);
    plain->SetBounds(plain->Left() + 10, plain->Top(), plain->Width(), plain->Height());
    w->tbUndoClick();
    EXPECT_EQ(plain->BoundsRect(), lb);
}

TEST_F(EditmnmUndoTest, MouseDragIsUndoneFromTheMenu)
{
    auto w = window(QStringLiteral("U14"));
    TMSB *box = w->VScrollBox();
    TMyControl *b = place(*w, kLive, 100, 100);
    const TRect before = b->BoundsRect();
    // Grabbed in the middle, away from the edges, so that the drag moves the element.
    const TPoint grab(b->Left() + b->Width() / 2, b->Top() + b->Height() / 2);
    drag(box, grab.X, grab.Y, grab.X + 48, grab.Y + 32);
    // Checks just that the element moved, not how far. The exact result is kept in after, which is
    // what redo has to reproduce.
    ASSERT_NE(b->BoundsRect(), before);
    const TRect after = b->BoundsRect();
    // Qt ignores trigger() on a disabled action, so the enabled states are brought up to date
    // before each action is triggered. Without this the undo or redo might silently not run.
    w->RefreshCommands();
    ASSERT_TRUE(w->miUndo->isEnabled());
    EXPECT_EQ(w->miUndo->text(), QStringLiteral("Отменить перемещение"));
    w->miUndo->trigger();
    EXPECT_EQ(b->BoundsRect(), before);
    w->RefreshCommands();
    w->tbRedo->trigger();
    EXPECT_EQ(b->BoundsRect(), after);
}

TEST_F(EditmnmUndoTest, DeleteThenUndoPassesReferencesBack)
{
    auto w = window(QStringLiteral("U3"));
    TMyControl *a = place(*w, kLive, 100, 100);
    TMyControl *b = place(*w, kLive, 200, 100);
    TMyControl *c = place(*w, kLive, 300, 100);
    const TPoint a0 = at(*w, a);
    // This move is the first record and it names element a. The delete further down makes that
    // pointer stale, which is the situation under test.
    select(*w, {a});
    w->VScrollBox()->ListOfSelect->ShiftSel(2); // down one pixel

    // Cancel keeps everything; the question names the count.
    select(*w, {a, b, c});
    answers.Queue(mrCancel);
    // mCutClick serves cut, copy, duplicate and delete, and the action passed in tells them apart.
    // Delete asks first, so an answer is queued before the call; cut and copy are called without
    // one. After a cancel the count stays at 1, the earlier move.
    w->mCutClick(w->miDel);
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Внимание! Выделенные элементы будут удалены! Всего 3!"));
    EXPECT_EQ(all<TLive>(w->VScrollBox()).size(), 3u);
    EXPECT_EQ(w->EditHist()->FEditHistCount, 1);

    select(*w, {a});
    answers.Queue(mrOk);
    w->mCutClick(w->miDel);
    ASSERT_EQ(all<TLive>(w->VScrollBox()).size(), 2u);
    EXPECT_EQ(w->miUndo->text(), QStringLiteral("Отменить удаление"));
    w->tbUndoClick();
    std::vector<TLive *> lives = all<TLive>(w->VScrollBox());
    ASSERT_EQ(lives.size(), 3u);
    // The restored element may be a different object, so a is not used any more. It is found as
    // the one TLive that is neither b nor c.
    TLive *back = nullptr;
    for (TLive *l : lives)
        if (l != b && l != c)
            back = l;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(at(*w, back), TPoint(a0.X, a0.Y + 1));
    // The move record now names the restored element.
    w->tbUndoClick();
    EXPECT_EQ(at(*w, back), a0);
    // And both steps replay forward again.
    w->tbRedoClick();
    EXPECT_EQ(at(*w, back), TPoint(a0.X, a0.Y + 1));
    // The second redo repeats the delete without asking again: no answer is queued for it.
    w->tbRedoClick();
    EXPECT_EQ(all<TLive>(w->VScrollBox()).size(), 2u);
}

TEST_F(EditmnmUndoTest, PasteMoveUndoTwiceRedoTwice)
{
    auto w = window(QStringLiteral("U4"));
    TMyControl *line = place(*w, kLine, 100, 100);
    ASSERT_NE(line, nullptr);
    select(*w, {line});
    // The copy is pasted at the place of its source, so the two lines cover each other and can be
    // told apart only by pointer.
    w->mCutClick(w->mCopy);
    w->mPasteClick();
    std::vector<TLine *> lines = all<TLine>(w->VScrollBox());
    ASSERT_EQ(lines.size(), 2u);
    TLine *pasted = lines[0] == line ? lines[1] : lines[0];
    EXPECT_TRUE(pasted->Select());
    EXPECT_EQ(w->VScrollBox()->ListOfSelect->Count(), 1);
    EXPECT_EQ(at(*w, pasted), at(*w, line));
    // Redoing the paste has to give the line this number again. A fresh number would break
    // whatever refers to the element by it.
    const int uri = pasted->URI();
    w->VScrollBox()->ListOfSelect->ShiftSel(4);
    w->VScrollBox()->ListOfSelect->ShiftSel(4);
    const TPoint moved = at(*w, pasted);

    // The history holds three steps: the paste and two moves. The third undo removes the pasted
    // line, so the pointer is looked up again after the redos. The moves must then act on the
    // recreated line, or it would stay where it was pasted.
    w->tbUndoClick();
    w->tbUndoClick();
    w->tbUndoClick();
    EXPECT_EQ(all<TLine>(w->VScrollBox()).size(), 1u);
    w->tbRedoClick();
    w->tbRedoClick();
    w->tbRedoClick();
    lines = all<TLine>(w->VScrollBox());
    ASSERT_EQ(lines.size(), 2u);
    TLine *again = lines[0] == line ? lines[1] : lines[0];
    EXPECT_EQ(at(*w, again), moved);
    EXPECT_EQ(again->URI(), uri);

    // With MNEMO_SCREENSHOT set the window is grabbed with its edit menu open.
    if (const QString shot = qEnvironmentVariable("MNEMO_SCREENSHOT"); !shot.isEmpty()) {
        w->RefreshCommands();
        // The open menu is a window of its own, so grabbing the main window does not include it.
        // It is grabbed separately and painted over the image at the point where it was opened.
        // The painter is ended before saving because it still works on the image until then.
        QWidget *bar = w->menuWidget();
        const QPoint under = bar->mapTo(w.get(), QPoint(60, bar->height()));
        w->mEdit->popup(w->mapToGlobal(under));
        QApplication::processEvents();
        QImage image = w->grab().toImage();
        QPainter painter(&image);
        painter.drawPixmap(under, w->mEdit->grab());
        painter.end();
        image.save(shot);
        w->mEdit->hide();
    }
}

TEST_F(EditmnmUndoTest, DuplicateSelectsOnlyTheCopyOneGridCellAway)
{
    auto w = window(QStringLiteral("U5"));
    TMyControl *b = place(*w, kLive, 100, 100);
    select(*w, {b});
    // Duplicating moves the copy by 8 pixels both ways, so it does not hide its source, and hands
    // the selection to it. In the history it counts as a paste.
    w->mCutClick(w->miDupl);
    std::vector<TLive *> lives = all<TLive>(w->VScrollBox());
    ASSERT_EQ(lives.size(), 2u);
    TLive *copy = lives[0] == b ? lives[1] : lives[0];
    EXPECT_EQ(copy->Left(), b->Left() + 8);
    EXPECT_EQ(copy->Top(), b->Top() + 8);
    EXPECT_FALSE(b->Select());
    EXPECT_TRUE(copy->Select());
    EXPECT_EQ(w->VScrollBox()->ListOfSelect->Count(), 1);
    EXPECT_EQ(w->miUndo->text(), QStringLiteral("Отменить вставку"));
}

TEST_F(EditmnmUndoTest, ClipboardBetweenWindowsWithAndWithoutTMA)
{
    auto w1 = window(QStringLiteral("C1"));
    auto w2 = window(QStringLiteral("C2"));
    TMyControl *b = place(*w1, kLive, 120, 140);
    b->SetTMA(QStringLiteral("00010203"));
    // TMA travels with a copy if the option is on, and with a cut in either case, since a cut
    // moves the element instead of making a second one.
    struct Case {
        const char *Name;
        bool Option;
        bool Cut;
        bool KeepsTMA;
    };
    const Case cases[] = {
        {"copy, option off", false, false, false},
        {"copy, option on", true, false, true},
        {"cut", false, true, true},
    };
    for (const Case &c : cases) {
        // The click toggles the option, so it is used when the state differs from the one wanted.
        // The state carries over from case to case: the second row turns the option on and the
        // third turns it off again.
        if (w1->miCopyTMA->isChecked() != c.Option)
            w1->miCopyTMAClick();
        EXPECT_EQ(w1->tbCopyTMA->isChecked(), c.Option);
        // Fetched anew for each case, because undoing a cut may put a different object back in the
        // first window.
        TMyControl *src = all<TLive>(w1->VScrollBox()).at(0);
        const TPoint where = at(*w1, src);
        select(*w1, {src});
        w1->mCutClick(c.Cut ? w1->mCut : w1->mCopy);
        w2->mPasteClick();
        std::vector<TLive *> got = all<TLive>(w2->VScrollBox());
        ASSERT_EQ(got.size(), 1u) << c.Name;
        EXPECT_EQ(at(*w2, got[0]), where) << c.Name;
        EXPECT_EQ(got[0]->TMA().isEmpty(), !c.KeepsTMA) << c.Name;
        if (c.Cut) {
            EXPECT_TRUE(all<TLive>(w1->VScrollBox()).empty());
            // Each window has its own history: undoing the cut here leaves the pasted element in
            // the second window alone. It also gives the first window its element back.
            w1->tbUndoClick();
            EXPECT_EQ(all<TLive>(w1->VScrollBox()).size(), 1u);
        }
        // Empties the second window for the next case, which expects to find exactly one element
        // after its paste.
        w2->tbUndoClick();
        EXPECT_TRUE(all<TLive>(w2->VScrollBox()).empty()) << c.Name;
    }
    // A paste at a point puts the group's top-left corner there.
    const TPoint point(40, 50);
    // Pastes what the last case cut. The clipboard still holds it although both windows have
    // undone their steps.
    w2->mPasteClick(&point);
    ASSERT_EQ(all<TLive>(w2->VScrollBox()).size(), 1u);
    EXPECT_EQ(all<TLive>(w2->VScrollBox())[0]->Left(), 40);
    EXPECT_EQ(all<TLive>(w2->VScrollBox())[0]->Top(), 50);
    // The clipboard outlives nothing: closing the copying window empties it.
    w1.reset();
    EXPECT_EQ(ClipboardList, nullptr);
}

TEST_F(EditmnmUndoTest, PolylinePointsUndoAndUnrecordedChanges)
{
    auto w = window(QStringLiteral("U6"));
    const std::vector<TPoint> pts{{0, 0}, {100, 0}, {100, 80}, {200, 80}};
    auto *p = dynamic_cast<TMyPoliLine *>(place(*w, kPoly, 100, 100, &pts));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Count(), 4);
    const std::vector<TPoint> start = canvasPoints(p);

    // The first point deleted and put back before the former second point.
    TEditRecord del;
    del.Kind = edDelPoint;
    del.Controls = {p};
    del.Point = p->GetAPoint(0);
    del.Index = 0;
    w->MouseEdit()->OnEdit(del);
    p->Delete(0);
    EXPECT_EQ(w->miUndo->text(), QStringLiteral("Отменить удаление точки"));
    w->tbUndoClick();
    EXPECT_EQ(canvasPoints(p), start);
    // Undo and redo are repeated on the same record, which shows that replaying it once does not
    // wear it out or change what it holds.
    w->tbRedoClick();
    EXPECT_EQ(p->Count(), 3);
    w->tbUndoClick();
    EXPECT_EQ(canvasPoints(p), start);

    // A point moved, undone and redone.
    TEditRecord mv;
    mv.Kind = edMovePoint;
    mv.Controls = {p};
    // Point holds the position before the move, here (100, 80). The new position, (130, 90), is
    // set after the record was sent, so redo can reach it just because the undo notes where the
    // point stood.
    mv.Point = p->GetAPoint(2);
    mv.Index = 2;
    w->MouseEdit()->OnEdit(mv);
    p->SetAPoint(2, TPoint(p->GetAPoint(2).X + 30, p->GetAPoint(2).Y + 10));
    p->SetRect();
    const std::vector<TPoint> movedPts = canvasPoints(p);
    w->tbUndoClick();
    EXPECT_EQ(canvasPoints(p), start);
    w->tbRedoClick();
    EXPECT_EQ(canvasPoints(p), movedPts);
    w->tbUndoClick();

    // A point inserted in front of the first one comes back at its place on redo.
    TEditRecord front;
    front.Kind = edInsPoint;
    front.Controls = {p};
    // This point lies to the left of the element's corner, so fitting the bounds may shift the
    // corner and renumber the stored coordinates. Comparing canvas points leaves that out of the
    // result.
    front.Point = TPoint(-30, 10);
    front.Index = 0;
    w->MouseEdit()->OnEdit(front);
    p->Insert(0, front.Point);
    p->SetRect();
    const std::vector<TPoint> withFront = canvasPoints(p);
    w->tbUndoClick();
    EXPECT_EQ(canvasPoints(p), start);
    w->tbRedoClick();
    EXPECT_EQ(canvasPoints(p), withFront);
    w->tbUndoClick();

    // A point inserted, then a command without a record inserts another in
    // front: the record no longer fits and leaves the points alone.
    TEditRecord ins;
    ins.Kind = edInsPoint;
    ins.Controls = {p};
    ins.Point = TPoint(50, 0);
    ins.Index = 1;
    w->MouseEdit()->OnEdit(ins);
    // The record expects (50, 0) at index 1. The second insertion, at index 0, pushes it to index
    // 2, and index 1 now holds the former first point. Removing by index alone would take the
    // wrong point, so the undo must notice the mismatch and leave all 6 points, the 4 given plus
    // 2.
    p->Insert(1, TPoint(50, 0));
    p->Insert(0, TPoint(-20, 0));
    p->SetRect();
    const std::vector<TPoint> shifted = canvasPoints(p);
    w->tbUndoClick();
    EXPECT_EQ(canvasPoints(p), shifted);
    EXPECT_EQ(p->Count(), 6);
}

TEST_F(EditmnmUndoTest, SplitPolylineUndoRedo)
{
    auto w = window(QStringLiteral("U7"));
    const std::vector<TPoint> pts{{0, 0}, {100, 0}, {100, 80}, {200, 80}};
    auto *p = dynamic_cast<TMyPoliLine *>(place(*w, kPoly, 100, 100, &pts));
    ASSERT_NE(p, nullptr);
    const std::vector<TPoint> whole = canvasPoints(p);
    // The split as the command makes it: the tail starts at point 2.
    auto *tail = dynamic_cast<TMyPoliLine *>(TMyPoliLine::StaticClass()->CreateComponent(w->VScrollBox()));
    tail->Assign(p);
    tail->SetParent(w->VScrollBox());
    tail->SetBounds(p->Left(), p->Top(), p->Width(), p->Height());
    for (int i = 0; i < 2; ++i)
        tail->Delete(0);
    p->Delete(3);
    tail->SetRect();
    p->SetRect();
    const std::vector<TPoint> head = canvasPoints(p), rest = canvasPoints(tail);
    // Unlike the records sent through OnEdit, this one is added after the change, because it names
    // the tail, which has to exist first. The 2 is the index of the shared point.
    w->EditHist()->AddSepPolylineHistItem(p, tail, 2);
    EXPECT_EQ(w->miUndo->text(), QStringLiteral("Отменить разделение полилинии"));

    // Undo removes the tail and gives its points back to the first half, so tail must not be used
    // from here on. Redo creates the second half again, found as the polyline that is not p.
    w->tbUndoClick();
    ASSERT_EQ(all<TMyPoliLine>(w->VScrollBox()).size(), 1u);
    EXPECT_EQ(canvasPoints(p), whole);
    w->tbRedoClick();
    std::vector<TMyPoliLine *> lines = all<TMyPoliLine>(w->VScrollBox());
    ASSERT_EQ(lines.size(), 2u);
    TMyPoliLine *again = lines[0] == p ? lines[1] : lines[0];
    EXPECT_EQ(canvasPoints(p), head);
    EXPECT_EQ(canvasPoints(again), rest);
}

TEST_F(EditmnmUndoTest, FreedElementsAreNeverReplayed)
{
    auto w = window(QStringLiteral("U8"));
    TMyControl *line = place(*w, kLine, 100, 100);
    TMyControl *b = place(*w, kLive, 300, 100);
    // One move record names both elements, while the property record below names just the line.
    // When the line is freed, the first record must go on working for b and the second has nothing
    // left to act on.
    select(*w, {line, b});
    w->VScrollBox()->ListOfSelect->ShiftSel(4);
    const int q = w->AddPropHistItem(QStringLiteral("Hint"), QStringLiteral("Подсказка"), tkString,
                                     QStringLiteral("новая"));
    // The call passes the element and the property name but no old value, so the value has to be
    // read from the element at this moment. That is why it comes before SetHint.
    w->AddControlPropItem(q, line, QStringLiteral("Hint"));
    line->SetHint(QStringLiteral("новая"));
    // A conversion without a record of its own frees the line.
    const TPoint bAt = at(*w, b);
    line->Free();
    // The first undo is the hint of the freed line and touches nothing. The second is the move,
    // which still takes b one pixel back. Both steps are passed over in the same way on redo.
    w->tbUndoClick();
    w->tbUndoClick();
    EXPECT_EQ(at(*w, b), TPoint(bAt.X - 1, bAt.Y));
    w->tbRedoClick();
    w->tbRedoClick();
    EXPECT_EQ(at(*w, b), bAt);
    // A stale number from a property editor is ignored.
    w->AddControlPropItem(99, b, QStringLiteral("Hint"));
    w->AddControlPropItem(0, b, QStringLiteral("Hint"));
}

TEST_F(EditmnmUndoTest, UndoAfterZoomAndScrollRestoresSchemePlaces)
{
    auto w = window(QStringLiteral("U9"));
    TMSB *box = w->VScrollBox();
    TMyControl *far = place(*w, kLive, 2400, 1800); // makes the canvas scroll
    TMyControl *b = place(*w, kLive, 100, 100);
    const TPoint b0 = at(*w, b);
    select(*w, {b});
    w->VScrollBox()->ListOfSelect->ShiftSel(4);
    w->VScrollBox()->ListOfSelect->ShiftSel(2);

    // Away from 100 % the history and the clipboard commands are refused, not queued: the count
    // stays at 2 and both elements remain. Calling the handlers directly shows that they check the
    // scale themselves and do not rely on disabled actions.
    w->ApplyScale(200);
    ASSERT_EQ(box->Scale(), 200);
    w->RefreshCommands();
    EXPECT_FALSE(w->miUndo->isEnabled());
    w->tbUndoClick(); // refused away from 100 %
    w->mCutClick(w->mCut);
    EXPECT_EQ(w->EditHist()->FEditHistCount, 2);
    EXPECT_EQ(all<TLive>(box).size(), 2u);
    w->ApplyScale(100);
    ASSERT_EQ(box->Scale(), 100);
    w->RefreshCommands();
    EXPECT_TRUE(w->miUndo->isEnabled());
    // The two moves were recorded before the zoom and are undone after it, so the zoom to 200 and
    // back must not have changed what the records refer to.
    w->tbUndoClick();
    w->tbUndoClick();
    EXPECT_EQ(at(*w, b), b0);

    // A property change of Left on a scrolled canvas comes back to the same
    // scheme place after scrolling elsewhere.
    box->HorzScrollBar()->SetPosition(120);
    ASSERT_EQ(box->PositionHSB(), 120);
    const TPoint f0 = at(*w, far);
    IEditHistory &h = *w;
    // Left is a client coordinate, so its value depends on scrolling. The old value is read at
    // scroll position 120 and undone at 40. Writing the same number back would put the element 80
    // pixels too far left, so the record has to allow for the difference.
    const int q = h.AddPropHistItem(QStringLiteral("Left"), QStringLiteral("Слева"), tkInteger, 10);
    h.AddControlPropItem(q, far, QStringLiteral("Left"));
    far->SetBounds(far->Left() - 300, far->Top(), far->Width(), far->Height());
    box->HorzScrollBar()->SetPosition(40);
    w->tbUndoClick();
    EXPECT_EQ(at(*w, far), f0);
    EXPECT_EQ(w->miRedo->text(), QStringLiteral("Вернуть изменение \"Слева\""));
}

// Elements that grew the canvas take the grown range with them when undone:
// the scheme is written byte for byte as before they came.
TEST_F(EditmnmUndoTest, UndoneFarElementsLeaveTheSchemeStreamAsBefore)
{
    auto w = window(QStringLiteral("U11"));
    TMSB *box = w->VScrollBox();
    TMyControl *near = place(*w, kLive, 100, 100);
    ASSERT_NE(near, nullptr);
    // Lets posted events finish before the text is taken, so that the baseline shows the settled
    // state of the canvas.
    QApplication::processEvents();
    const std::string before = schemeText(box);

    // Placing is no step of the history: the far element comes back by a
    // paste after it is cut.
    TMyControl *far = place(*w, kLive, 200, 2600);
    ASSERT_NE(far, nullptr);
    QApplication::processEvents();
    select(*w, {far});
    // Cutting the far element must also take back the vertical range it added, otherwise the text
    // would differ from the one taken before it was placed.
    w->mCutClick(w->mCut);
    QApplication::processEvents();
    EXPECT_EQ(schemeText(box), before);
    w->mPasteClick();
    QApplication::processEvents();
    ASSERT_EQ(all<TLive>(box).size(), 2u);
    const std::string grown = schemeText(box);
    // Makes sure that the far element really enlarged the range. Without this the comparisons
    // after undo would pass even if the range were never touched.
    ASSERT_NE(grown.find("VertRange = 2633"), std::string::npos) << grown;
    w->tbUndoClick();
    EXPECT_EQ(schemeText(box), before);
    w->tbRedoClick();
    EXPECT_EQ(schemeText(box), grown);

    // The same with the canvas scrolled down to the pasted element.
    w->mUnSelectAllClick();
    // The canvas can be scrolled this far just because of the pasted element. Undoing the paste
    // shrinks the range, so the position has to go back to 0 and must not leave a trace in the
    // written scheme.
    box->VertScrollBar()->SetPosition(2000);
    QApplication::processEvents();
    ASSERT_GT(box->PositionVSB(), 0);
    w->tbUndoClick();
    QApplication::processEvents();
    EXPECT_EQ(box->PositionVSB(), 0);
    EXPECT_EQ(schemeText(box), before);
}

// A paste of many elements of several kinds lands among the others in the
// z-order; its undo gives back the scheme byte for byte, the z-order and the
// owner's order of every element that stayed, and leaves none selected.
// Deleting many of them and undoing gives back the scheme as well.
TEST_F(EditmnmUndoTest, ManyPastedOrDeletedElementsComeBackAsTheyWere)
{
    auto w = window(QStringLiteral("U30"));
    TMSB *box = w->VScrollBox();
    // Lists the box's components in owner order. This is a different list from ControlList, which
    // gives the z-order, and an undo has to restore both.
    auto components = [box] {
        std::vector<TComponent *> r;
        for (int i = 0; i < box->ComponentCount(); ++i)
            r.push_back(box->Components(i));
        return r;
    };
    const std::vector<TPoint> pts{{0, 0}, {50, 0}, {50, 30}};
    std::vector<TMyControl *> placed;
    // The kinds alternate as live, line, polyline, 80 of each, in 12 rows of 20. The remainder of
    // the index by 3 therefore gives the kind, which the selections further down use.
    for (int i = 0; i < 240; ++i) {
        const int kind = i % 3 == 0 ? kLive : i % 3 == 1 ? kLine : kPoly;
        TMyControl *e = place(*w, kind, 40 + 70 * (i % 20), 40 + 60 * (i / 20), kind == kPoly ? &pts : nullptr);
        ASSERT_NE(e, nullptr) << i;
        placed.push_back(e);
    }
    QApplication::processEvents();
    const std::string before = schemeText(box);
    const std::vector<TControl *> zBefore = box->ControlList();
    const std::vector<TComponent *> ownBefore = components();

    w->mUnSelectAllClick();
    // Every second element, 120 in all and of mixed kinds: index 0 is a live, 2 a polyline and 4 a
    // line. That is why the third selected copy below is the copy of placed[4].
    for (std::size_t i = 0; i < placed.size(); i += 2) {
        placed[i]->SetSelect(true);
        box->ListOfSelect->AddSel(placed[i]);
    }
    w->mCutClick(w->mCopy);
    // The last row starts at 40 + 60 * 11 = 700, so pasting at 900 puts the copies below the
    // existing elements.
    const TPoint below(40, 900);
    w->mPasteClick(&below);
    QApplication::processEvents();
    ASSERT_EQ(all<TMyControl>(box).size(), 360u);
    ASSERT_EQ(box->ListOfSelect->Count(), 120);
    // The pasted lines lie under the lives placed before them.
    const auto &z = box->ControlList();
    const TControl *line = box->ListOfSelect->GetControl(2); // the copy of placed[4]
    ASSERT_NE(dynamic_cast<const TLine *>(line), nullptr);
    EXPECT_LT(std::find(z.begin(), z.end(), line), std::find(z.begin(), z.end(), placed[0]));
    const std::string pasted = schemeText(box);

    w->tbUndoClick();
    EXPECT_EQ(schemeText(box), before);
    // Compares pointers, not just contents: the elements that stayed must be the same objects in
    // the same order, not equal copies.
    EXPECT_EQ(box->ControlList(), zBefore);
    EXPECT_EQ(components(), ownBefore);
    EXPECT_EQ(box->ListOfSelect->Count(), 0);
    // No number is left naming a freed element.
    for (int i = 0; i < box->ResourceCount(); ++i) {
        if (const auto *r = box->GetResource(i)) {
            EXPECT_NE(std::find(zBefore.begin(), zBefore.end(), r), zBefore.end()) << i;
        }
    }
    w->tbRedoClick();
    EXPECT_EQ(schemeText(box), pasted);
    w->tbUndoClick();
    EXPECT_EQ(schemeText(box), before);
    EXPECT_EQ(box->ControlList(), zBefore);

    // Every third element deleted, then brought back.
    w->mUnSelectAllClick();
    // Starting at index 1 in steps of 3 picks the 80 lines, the last being 238, and leaves 160 of
    // the 240 elements.
    for (std::size_t i = 0; i < placed.size(); i += 3) {
        placed[i + 1]->SetSelect(true);
        box->ListOfSelect->AddSel(placed[i + 1]);
    }
    answers.Queue(mrOk);
    w->mCutClick(w->miDel);
    ASSERT_EQ(all<TMyControl>(box).size(), 160u);
    std::vector<TControl *> zRest;
    // Keeps each control whose index in placed does not leave remainder 1, that is, whatever was
    // not deleted. A control that is not in placed gets index 240, whose remainder is 0, so it is
    // kept too.
    for (TControl *c : zBefore)
        if ((std::find(placed.begin(), placed.end(), c) - placed.begin()) % 3 != 1)
            zRest.push_back(c);
    EXPECT_EQ(box->ControlList(), zRest);
    w->tbUndoClick();
    // After undoing a delete the texts are compared, not the pointers, since restored elements may
    // be other objects than the deleted ones.
    EXPECT_EQ(schemeText(box), before);
}

TEST_F(EditmnmUndoTest, ElementsRecordIsOneStep)
{
    auto w = window(QStringLiteral("U10"));
    TMyControl *a = place(*w, kLive, 100, 100);
    TMyControl *b = place(*w, kLive, 300, 100);
    const TRect ra = a->BoundsRect(), rb = b->BoundsRect();
    IEditHistory &h = *w;
    // The record covers the elements as a whole and is taken before they change. Any number of
    // properties on any of them then goes back in a single undo, where a property record would
    // need one step for each property.
    h.AddElementsHistItem(QStringLiteral("Свойства"), {a, b});
    a->SetMyHint(QStringLiteral("первый"));
    a->SetTMA(QStringLiteral("00000007"));
    b->SetMyHint(QStringLiteral("второй"));
    b->SetBounds(b->Left() + 40, b->Top() + 20, b->Width(), b->Height());
    EXPECT_EQ(w->miUndo->text(), QStringLiteral("Отменить изменение \"Свойства\""));
    EXPECT_EQ(w->EditHist()->FEditHistCount, 1);

    // Undo writes the old state into the same objects: a and b are still used afterwards, unlike
    // after an undone delete.
    w->tbUndoClick();
    EXPECT_TRUE(a->MyHint().isEmpty());
    EXPECT_TRUE(a->TMA().isEmpty());
    EXPECT_TRUE(b->MyHint().isEmpty());
    EXPECT_EQ(a->BoundsRect(), ra);
    EXPECT_EQ(b->BoundsRect(), rb);
    EXPECT_EQ(w->miRedo->text(), QStringLiteral("Вернуть изменение \"Свойства\""));
    w->tbRedoClick();
    EXPECT_EQ(a->MyHint(), QStringLiteral("первый"));
    EXPECT_EQ(a->TMA(), QStringLiteral("00000007"));
    EXPECT_EQ(b->MyHint(), QStringLiteral("второй"));
    EXPECT_EQ(b->Left(), rb.Left + 40);
}

TEST_F(EditmnmUndoTest, UndoOfDeleteKeepsTheNumberOfEveryKind)
{
    // A trend is no chain element: its number comes from a file, never from
    // the numbering, and must survive a delete and its undo all the same.
    auto w = window(QStringLiteral("U17"));
    TMyControl *line = place(*w, kLine, 100, 100);
    auto *trend = dynamic_cast<TMyComponent *>(place(*w, 435, 300, 200));
    ASSERT_TRUE(line && trend);
    auto *numbered = dynamic_cast<TMyComponent *>(line);
    numbered->SetURI(7);
    // The number is kept in a local variable so that the later checks do not depend on the line,
    // nor on what TakeURIFrom does to its source.
    const int uri = numbered->URI();
    ASSERT_EQ(uri, 7);
    trend->TakeURIFrom(numbered);
    ASSERT_EQ(trend->URI(), uri);
    select(*w, {trend});
    answers.Queue(mrOk);
    w->mCutClick(w->miDel);
    ASSERT_TRUE(all<TTrend>(w->VScrollBox()).empty());
    w->tbUndoClick();
    const std::vector<TTrend *> back = all<TTrend>(w->VScrollBox());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->URI(), uri);
}

namespace
{
// Gives every stored plain property of E a value other than its declared
// default (or, without one, other than its value now); the element may
// refuse or adjust a value: the round trips compare what it keeps.
void setEveryStoredProperty(TMyControl *E, int Seed)
{
    // Properties that give an element its name, place or number are left alone. Changing them
    // could make two elements clash or move one off the grid the test lays out.
    static const QSet<QString> identity{"Name", "Left", "Top", "Width", "Height", "URI", "Tag"};
    // Looks at properties that are written for this element and can be set. Objects and methods
    // are skipped, as they have no plain value to change.
    for (const TPropInfo *p : E->ClassType()->Properties()) {
        if (!p->isStored(E) || !p->hasSetter() || p->Kind == tkClass || p->Kind == tkMethod ||
            identity.contains(p->Name))
            continue;
        try {
            // Tested before the enumeration branch, so that a boolean is negated and not treated
            // as a list of names.
            if (p->IsBoolean) {
                p->setOrd(E, p->HasDefault ? !p->Default : !p->getOrd(E));
            } else if (p->Kind == tkEnumeration && p->Enum && p->Enum->Names.size() > 1) {
                // Takes the next value and wraps at the end: with three names, 2 becomes 0. An
                // enumeration with a single name is skipped above, as it has no other value.
                const std::int64_t from = p->HasDefault ? p->Default : p->getOrd(E);
                p->setOrd(E, (from + 1) % p->Enum->Names.size());
            } else if (p->Kind == tkInteger) {
                // Moves 1 to 3 away from the default: with default 0 and Seed 5 the value is 0 + 1
                // + 2 = 3. If the property has a range the result is clamped to it, so a default
                // already at the maximum stays as it is.
                std::int64_t v = (p->HasDefault ? p->Default : p->getOrd(E)) + 1 + Seed % 3;
                if (p->HasRange)
                    v = std::clamp(v, p->MinValue, p->MaxValue);
                p->setOrd(E, v);
            } else if (p->isString() && p->getStr(E).isEmpty()) {
                // Strings that already have a value are left alone. Names starting with TMA get
                // eight digits, so Seed 23 gives 01000003, while other strings get v23.
                p->setStr(E, p->Name.startsWith(QLatin1String("TMA")) ? QStringLiteral("0100000%1").arg(Seed % 10)
                                                                       : QStringLiteral("v%1").arg(Seed));
            }
        } catch (const std::exception &) {
            // A value the element refuses: it keeps its own.
        }
    }
    // The base's fields every kind stores, set for certain.
    E->SetCursor(TCursor(-21));
    // Seed is a running count from 0, so KadrX is at least 17. The check for a value above 16 at
    // the end of the byte-for-byte test depends on this.
    E->SetKadrX(17 + Seed);
    E->SetKadrY(23 + Seed);
}
} // namespace

TEST_F(EditmnmUndoTest, EveryKindWithEveryPropertySetComesBackByteForByte)
{
    auto w = window(QStringLiteral("U18"));
    TMSB *box = w->VScrollBox();
    int n = 0;
    // Tries each number below 1000 and skips those without a registered class. The polyline is
    // left out because it needs points. n counts placed elements, not numbers tried, so the grid
    // of 8 columns has no holes.
    for (int tag = 1; tag < 1000; ++tag) {
        if (!GetClassByKind(tag) || tag == kPoly)
            continue;
        TMyControl *e = place(*w, tag, 40 + 90 * (n % 8), 40 + 90 * (n / 8));
        if (!e)
            continue;
        setEveryStoredProperty(e, n);
        ++n;
    }
    // Guards against an empty run: if creation failed for most kinds, the comparisons below would
    // pass without testing much.
    ASSERT_GT(n, 40);
    QApplication::processEvents();
    // As read from its file, the way a user meets the scheme.
    ASSERT_TRUE(w->miFSaveNewClick());
    ASSERT_TRUE(w->CloseMnemo(false));
    auto *item = qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w->miFOpenLoc, QStringLiteral("U18")));
    ASSERT_NE(item, nullptr);
    w->miFOpenLocClick(item);
    ASSERT_TRUE(w->VPanelExist());
    // Opening the scheme again may create another box, so the pointer is fetched anew, and the
    // element pointers from the loop are not used any more.
    box = w->VScrollBox();
    QApplication::processEvents();
    const std::string before = schemeText(box);
    // Two spot checks that the written text really contains the values set above and one of the
    // vex kinds.
    ASSERT_NE(before.find("KadrX = "), std::string::npos);
    ASSERT_NE(before.find("object TvexText"), std::string::npos) << before;

    // Delete and undo: every record as it was.
    w->mSelectAllClick();
    answers.Queue(mrOk);
    w->mCutClick(w->miDel);
    ASSERT_TRUE(all<TMyControl>(box).empty());
    w->tbUndoClick();
    EXPECT_EQ(schemeText(box), before);

    // Cut and undo, then cut and paste in place: the same records again.
    w->mSelectAllClick();
    w->mCutClick(w->mCut);
    ASSERT_TRUE(all<TMyControl>(box).empty());
    w->tbUndoClick();
    EXPECT_EQ(schemeText(box), before);
    // Here the elements come back through the clipboard, not the history. The text must still
    // match, so paste has to restore numbers, order and places as well as the properties.
    w->mSelectAllClick();
    w->mCutClick(w->mCut);
    ASSERT_TRUE(all<TMyControl>(box).empty());
    w->mPasteClick();
    QApplication::processEvents();
    EXPECT_EQ(schemeText(box), before);
    // The text comparison would also pass if a value were missing on both sides, so the vex kinds
    // are checked for the values themselves.
    for (TMyControl *e : all<TMyControl>(box))
        if (e->ClassName().startsWith(QLatin1String("Tvex"))) {
            EXPECT_EQ(e->Cursor(), -21) << e->ClassName().toStdString();
            EXPECT_GT(e->KadrX(), 16) << e->ClassName().toStdString();
        }
}

// An element the stream refuses (here one placed beyond the coordinates a
// file holds) is copied without it: still with every stored property,
// Cursor and KadrX / KadrY included, which the plainer kinds' Assign leaves out.
TEST_F(EditmnmUndoTest, ElementsTheStreamRefusesKeepEveryStoredProperty)
{
    auto w = window(QStringLiteral("U19"));
    for (int tag : {94, 98, 96, 90}) { // text, button, instruction, table
        SCOPED_TRACE(tag);
        TMyControl *e = place(*w, tag, 100, 100);
        ASSERT_NE(e, nullptr);
        e->SetCursor(-21);
        e->SetKadrX(17);
        e->SetKadrY(23);
        e->SetMyHint(QStringLiteral("объект\r\nкнопка"));
        // Set last, so the other values are already in place. Being 10 beyond the limit makes the
        // stream refuse the element, which forces the copy to be made another way.
        e->SetLeft(MaxStreamCoord + 10);
        std::unique_ptr<TControl> copy = w->EditHist()->CreateUndoControl(e);
        auto *c = dynamic_cast<TMyControl *>(copy.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Cursor(), -21);
        EXPECT_EQ(c->KadrX(), 17);
        EXPECT_EQ(c->KadrY(), 23);
        EXPECT_EQ(c->MyHint(), e->MyHint());
        // The copy stays owned by the unique pointer; PlaceCopies receives a bare pointer and
        // returns the elements it puts on the scheme. The values are checked twice because they
        // have to survive both steps.
        const std::vector<TMyControl *> placed = w->EditHist()->PlaceCopies({copy.get()}, TPoint(0, 0));
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0]->Cursor(), -21);
        EXPECT_EQ(placed[0]->KadrX(), 17);
        EXPECT_EQ(placed[0]->KadrY(), 23);
    }
}

TEST_F(EditmnmUndoTest, ElementsRecordRestoresWhatTheStreamCarriesBesideProperties)
{
    auto w = window(QStringLiteral("U16"));
    TMyControl *live = place(*w, kLive, 100, 100);
    auto *table = dynamic_cast<TvexTable *>(place(*w, 90, 300, 100));
    ASSERT_NE(table, nullptr);
    // The SID and the table's cells are written to the stream beside the published properties. A
    // record that walked through the property list alone would miss them, so both are changed here
    // and checked in both directions.
    live->SetSID(QStringLiteral("A1"));
    table->Grid()->SetCells(0, 0, QStringLiteral("Ввод 1"));
    IEditHistory &h = *w;
    h.AddElementsHistItem(QStringLiteral("Свойства"), {live, table});
    live->SetSID(QStringLiteral("B2"));
    table->Grid()->SetCells(0, 0, QStringLiteral("Ввод 2"));
    w->tbUndoClick();
    EXPECT_EQ(live->SID(), QStringLiteral("A1"));
    EXPECT_EQ(table->Grid()->Cells(0, 0), QStringLiteral("Ввод 1"));
    w->tbRedoClick();
    EXPECT_EQ(live->SID(), QStringLiteral("B2"));
    EXPECT_EQ(table->Grid()->Cells(0, 0), QStringLiteral("Ввод 2"));
}

TEST_F(EditmnmUndoTest, ElementsRecordOfAPolylineTheStreamRefuses)
{
    auto w = window(QStringLiteral("U15"));
    const std::vector<TPoint> pts{{0, 0}, {100, 0}, {100, 80}};
    auto *p = dynamic_cast<TMyPoliLine *>(place(*w, kPoly, 100, 100, &pts));
    ASSERT_NE(p, nullptr);
    // A point 5 beyond the stored limit makes the stream refuse the polyline. Taking the record
    // must still succeed without an exception and must include the points, since the undo below
    // has to bring back the deleted one.
    p->SetAPoint(2, TPoint(MaxStoredCoord + 5, 80));
    const std::vector<TPoint> before = canvasPoints(p);
    IEditHistory &h = *w;
    EXPECT_NO_THROW(h.AddElementsHistItem(QStringLiteral("Линия"), {p}));
    p->SetMyHint(QStringLiteral("изменена"));
    p->Delete(1);
    w->tbUndoClick();
    EXPECT_TRUE(p->MyHint().isEmpty());
    EXPECT_EQ(canvasPoints(p), before);
}

TEST_F(EditmnmUndoTest, ObjectValuedPropertyAcrossElements)
{
    auto w = window(QStringLiteral("U13"));
    TMyControl *a = place(*w, kLive, 100, 100);
    TMyControl *b = place(*w, kLive, 300, 100);
    a->Font()->SetSize(9);
    b->Font()->SetSize(11);
    TFont value;
    value.SetSize(20);
    IEditHistory &h = *w;
    // This form takes an object as the new value. Adding each element before its font is assigned
    // saves its own old size, 9 and 11, while both share the one new value and form one step.
    const int q = h.AddPropHistItem(QStringLiteral("Font"), QStringLiteral("Шрифт"), &value);
    for (TMyControl *e : {a, b}) {
        h.AddControlPropItem(q, e, QStringLiteral("Font"));
        e->Font()->Assign(&value);
    }
    value.SetSize(30); // the record keeps its own copy
    EXPECT_EQ(w->EditHist()->FEditHistCount, 1);
    w->tbUndoClick();
    EXPECT_EQ(a->Font()->Size(), 9);
    EXPECT_EQ(b->Font()->Size(), 11);
    // Redo gives 20, the size when the record was made, not the 30 set on the caller's object
    // afterwards.
    w->tbRedoClick();
    EXPECT_EQ(a->Font()->Size(), 20);
    EXPECT_EQ(b->Font()->Size(), 20);
}

TEST_F(EditmnmUndoTest, SelectionCommands)
{
    auto w = window(QStringLiteral("U11"));
    TMyControl *a = place(*w, kLive, 100, 100);
    TMyControl *b = place(*w, kLive, 200, 100);
    TMyControl *c = place(*w, kLive, 300, 100);
    TListOfSelect *sel = w->VScrollBox()->ListOfSelect.get();
    // Hidden elements are passed over by both select all and invert: the first gives 2 of 3, and
    // inverting a selection of a leaves just b.
    c->SetInvisible(true);
    w->mSelectAllClick();
    EXPECT_EQ(sel->Count(), 2);
    select(*w, {a});
    w->mInvertAllClick();
    EXPECT_FALSE(a->Select());
    EXPECT_TRUE(b->Select());
    EXPECT_FALSE(c->Select());
    EXPECT_EQ(sel->Count(), 1);
    w->mUnSelectAllClick();
    EXPECT_EQ(sel->Count(), 0);

    // Filtering by control point: two of the point, one without TMA.
    w->SignTable = std::make_unique<TSignTable>(16);
    // The first argument is matched with an element's TMA and the last is the control point it
    // belongs to. An element finds its control point through this table, so c, which has no TMA,
    // belongs to none.
    w->SignTable->AddToSigTableNew(QStringLiteral("00010001"), QString(), QString(), QStringLiteral("7"));
    w->SignTable->AddToSigTableNew(QStringLiteral("00010002"), QString(), QString(), QStringLiteral("8"));
    c->SetInvisible(false);
    a->SetTMA(QStringLiteral("00010001"));
    b->SetTMA(QStringLiteral("00010001"));
    select(*w, {a, b, c});
    // Narrows the present selection: a and b belong to point 7 and stay, c is dropped and loses
    // its selected flag as well as its place in the list.
    w->mSelectCP(QStringLiteral("7"), true);
    EXPECT_EQ(sel->Items(), (std::vector<TControl *>{a, b}));
    EXPECT_FALSE(c->Select());
    b->SetTMA(QStringLiteral("00010002"));
    w->mSelectAllCP(QStringLiteral("8"));
    EXPECT_EQ(sel->Items(), (std::vector<TControl *>{b}));

    // Hidden elements: "Оставить" keeps and shows them, "Убрать" drops them.
    a->SetInvisible(true);
    select(*w, {a, b});
    w->SelectInvisible();
    EXPECT_EQ(sel->Items(), (std::vector<TControl *>{a}));
    EXPECT_FALSE(a->Invisible());
    // The command before has made a visible, so it is hidden again to give the opposite command
    // the same starting point.
    a->SetInvisible(true);
    select(*w, {a, b});
    w->UnSelectInvisible();
    EXPECT_EQ(sel->Items(), (std::vector<TControl *>{b}));
}

TEST_F(EditmnmUndoTest, EnabledStatesFollowTheWindow)
{
    // A window without a scheme must offer none of these commands, whatever the clipboard may
    // hold.
    TEditMnemo empty;
    empty.RefreshCommands();
    for (QAction *a : {empty.miUndo, empty.miRedo, empty.tbUndo, empty.tbRedo, empty.mCut, empty.mCopy,
                       empty.mPaste, empty.miDupl, empty.miDel})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    auto w = window(QStringLiteral("U12"));
    TMyControl *b = place(*w, kLive, 100, 100);
    // The rows are steps of one story, not independent cases: each Do works on what the rows
    // before it left, so their order must not be changed.
    struct State {
        const char *Name;
        std::function<void()> Do;
        bool Undo, Redo, Cut, Paste;
    };
    // The first two rows read the clipboard when the table is built, before anything is copied
    // here, so a clipboard left from elsewhere does not upset them. Copying drops the selection,
    // hence no cut after it; pasting selects the new element, hence cut again. Zooming turns
    // everything off, and at 100 % the pending redo is back.
    const State states[] = {
        {"open scheme", [] {}, false, false, false, ClipboardList != nullptr},
        {"selected", [&] { select(*w, {b}); }, false, false, true, ClipboardList != nullptr},
        {"copied", [&] { w->mCutClick(w->mCopy); }, false, false, false, true},
        {"changed", [&] { w->mPasteClick(); }, true, false, true, true},
        {"undone", [&] { w->tbUndoClick(); }, false, true, false, true},
        {"zoomed", [&] { w->ApplyScale(200); }, false, false, false, false},
        {"back at 100 %", [&] { w->ApplyScale(100); }, false, true, false, true},
    };
    for (const State &s : states) {
        s.Do();
        w->RefreshCommands();
        EXPECT_EQ(w->miUndo->isEnabled(), s.Undo) << s.Name;
        EXPECT_EQ(w->tbUndo->isEnabled(), s.Undo) << s.Name;
        EXPECT_EQ(w->miRedo->isEnabled(), s.Redo) << s.Name;
        EXPECT_EQ(w->tbRedo->isEnabled(), s.Redo) << s.Name;
        EXPECT_EQ(w->mCut->isEnabled(), s.Cut) << s.Name;
        EXPECT_EQ(w->miDel->isEnabled(), s.Cut) << s.Name;
        EXPECT_EQ(w->mPaste->isEnabled(), s.Paste) << s.Name;
    }
    // Closing the scheme empties the history.
    w->miCloseClick();
    // The history object itself outlives the scheme and is merely emptied, so records cannot name
    // elements of a scheme that is closed.
    EXPECT_EQ(w->EditHist()->FEditHistCount, 0);
}

TEST_F(EditmnmUndoTest, MenuItemsInPlaceWithShortcuts)
{
    TEditMnemo w;
    struct Item {
        const char *Name, *Caption, *Shortcut;
    };
    const Item items[] = {
        {"mSelectAll", "Выделить все", "Ctrl+A"},
        {"mInvertAll", "Обратить выделение", "Ctrl+S"},
        {"mUnSelectAll", "Отменить выделение", "Ctrl+D"},
        {"mCut", "Вырезать", "Ctrl+X"},
        {"mCopy", "Копировать", "Ctrl+C"},
        {"mPaste", "Вставить", "Ctrl+V"},
        {"miDupl", "&Дублировать", ""},
        {"miDel", "&Удалить", "Del"},
        {"miUndo", "Отменить", "Ctrl+Z"},
        {"miRedo", "Вернуть", "Ctrl+Alt+Z"},
    };
    // In this order, the history after the clipboard, a separator before the
    // clipboard group and after the history.
    QStringList names;
    for (QAction *a : w.mEdit->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    // Neighbouring equal entries are merged, so two separators in a row count as one. Action names
    // differ from each other and are not affected.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const QStringList want{"mSelectAll", "mInvertAll", "mUnSelectAll", "-",    "miMakeContainer", "miFreeContainer",
                           "-",          "mCut",       "mCopy",        "mPaste", "miDupl",          "miDel",
                           "miUndo",     "miRedo",     "-"};
    // Compares just the beginning of the menu, so items may be added after the last separator
    // without a change here.
    EXPECT_EQ(names.mid(0, want.size()), want);
    for (const Item &i : items) {
        auto *a = w.findChild<QAction *>(QLatin1String(i.Name));
        ASSERT_NE(a, nullptr) << i.Name;
        EXPECT_EQ(a->text(), QString::fromUtf8(i.Caption)) << i.Name;
        // An empty string gives an empty key sequence, so the rows without a shortcut also check
        // that none is set.
        EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(i.Shortcut))) << i.Name;
    }
    const QList<QAction *> setting = w.miSetting->actions();
    EXPECT_EQ(setting.indexOf(w.miCopyTMA) + 1, setting.indexOf(w.miSaveAnotherSel));
    EXPECT_TRUE(setting.at(setting.indexOf(w.miCopyTMA) - 1)->isSeparator());
    const QList<QAction *> tools = w.TBarOpenClose->actions();
    // The toolbar is checked relative to the autosave button: copy TMA just before it, then a
    // separator, undo, redo and another separator. Buttons elsewhere on the bar may change freely.
    const int autosave = tools.indexOf(w.tbAutoSave);
    EXPECT_EQ(tools.indexOf(w.tbCopyTMA) + 1, autosave);
    EXPECT_TRUE(tools.at(autosave + 1)->isSeparator());
    EXPECT_EQ(tools.at(autosave + 2), w.tbUndo);
    EXPECT_EQ(tools.at(autosave + 3), w.tbRedo);
    EXPECT_TRUE(tools.at(autosave + 4)->isSeparator());
    EXPECT_FALSE(w.tbUndo->icon().isNull());
}
