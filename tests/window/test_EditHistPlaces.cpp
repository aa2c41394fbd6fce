// Undo and redo give elements back exactly where and as they were: bounds,
// the place of the picture inside them and the caption beside it. Elements
// as files and the demo scheme hold them have their picture without the
// border; every command that re-fits them (a property dialog's apply, align
// to the grid, scaling, a mirror that moves the caption, a resize) must not
// leave that re-fit behind when undone.

#include "WindowTestSupport.h"
#include "editor/EditHist.h"
#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/kinds/Live.h"
#include "elements/model/MyControl_Stream.h"
#include "platform/vcl/Streaming.h"
#include "properties/EdObjs.h"

#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

struct EditHistPlaces : OneWindowTest {
    TMSB *box = nullptr;
    TMyComponent *breaker = nullptr, *captioned = nullptr, *line = nullptr;

    void SetUp() override
    {
        OneWindowTest::SetUp();
        ASSERT_TRUE(newScheme());
        box = w->VScrollBox();
        // Far off, so that the canvas scrolls.
        read("object TLive\n Left = 2400\n Top = 1800\n Width = 25\n Height = 25\n"
             " PctWidth = 25\n PctHeight = 25\nend\n");
    }
    // Each case its own elements.
    void fresh(int Row)
    {
        const QByteArray y = QByteArray::number(100 + 120 * Row);
        // The demo scheme's breaker: 25 x 25, its picture at 0,0.
        auto *b = new TLive(box);
        b->SetMyLevel(1);
        b->SetParent(box);
        b->SetShape(ltLiveVertical);
        b->SetBounds(188, 100 + 120 * Row, b->Width(), b->Height());
        breaker = b;
        // As a file holds them: a breaker whose caption lies left of its
        // bounds, and a bus section line.
        captioned =
            read("object TLive\n Left = 300\n Top = " + y +
                 "\n Width = 25\n Height = 25\n PctWidth = 25\n PctHeight = 25\n"
                 " Text = 'B-1'\n TxtVisible = True\n AlignText = atLeft\n Shape = ltLiveVertical\nend\n");
        line =
            read("object TLine\n Left = 400\n Top = " + y +
                 "\n Width = 2\n Height = 57\n PctWidth = 2\n PctHeight = 57\n Shape = ltVerticalA\nend\n");
        QApplication::processEvents();
    }
    TMyComponent *read(const QByteArray &Text)
    {
        TMemoryStream bin;
        ObjectTextToBinary(Text, &bin);
        bin.SetPosition(0);
        const QByteArray cls = Text.mid(7, Text.indexOf('\n') - 7);
        auto *e = static_cast<TMyComponent *>(FindClass(QString::fromLatin1(cls))->CreateComponent(box));
        bin.ReadComponent(e);
        e->SetParent(box);
        return e;
    }
    void select(std::initializer_list<TMyControl *> Elements)
    {
        w->mUnSelectAllClick();
        for (TMyControl *e : Elements) {
            e->SetSelect(true);
            box->ListOfSelect->SetSel(e, true);
        }
    }
    // The scheme as text, so that a failure names what differs, and where
    // the caption lies against the picture (which the stream leaves out).
    std::string scheme() const
    {
        TMyMemoryStream s;
        s.MyWriteComponentRes(QStringLiteral("TMSB"), box);
        TMemoryStream in, text;
        in.SetBytes(s.Bytes());
        ObjectResourceToText(&in, &text);
        const TRect t = captioned->GetTextRect();
        return text.Bytes().toStdString() + "caption " + std::to_string(t.Left - captioned->PctLeft()) + "," +
               std::to_string(t.Top - captioned->PctTop());
    }
};

} // namespace

TEST_F(EditHistPlaces, EveryStepComesBackAsItWas)
{
    // "Применить" pressed in an element's dialog without a change.
    const auto applyDialog = [this](TMyControl *e) {
        answers.QueueDialog([](QDialog *d) {
            auto *f = dynamic_cast<TEdObjsForm *>(d);
            if (!f)
                return mrCancel;
            f->bbSave->click();
            return f->result() == QDialog::Accepted ? mrOk : mrCancel;
        });
        EditorClassByTag(e->MyTag_())(e, w.get());
    };
    struct Case {
        const char *What;
        std::function<void()> Step;
    };
    const Case cases[] = {
        {"dialog, breaker",
         [&] {
             applyDialog(breaker);
             // It re-fits: the picture gets the border.
             EXPECT_EQ(breaker->Width(), 33);
             EXPECT_EQ(breaker->PctLeft(), 4);
         }},
        {"dialog, caption", [&] { applyDialog(captioned); }},
        {"grid",
         [&] {
             box->SetShowGrid(true);
             w->miAlignGridClick(false);
         }},
        {"scaling",
         [&] {
             w->mUnSelectAllClick();
             answers.QueueText(QStringLiteral("150"));
             w->ScaleLocations(true, false);
         }},
        {"mirror",
         [&] {
             select({breaker, captioned, line});
             w->ShowElementPopup(captioned, 7, 3);
             w->PopupMenuEd->hide();
             w->miMirrorClick(true);
         }},
        {"resize",
         [&] {
             // As the mouse resizes: recorded with the element, then re-fitted.
             w->EditHist()->AddBoundsHistItem(0, 0, 6, 0, {captioned});
             captioned->SetPictBounds(captioned->PctLeft(), captioned->PctTop(), captioned->PctWidth() + 6,
                                      captioned->PctHeight());
         }},
    };
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        box->HorzScrollBar()->SetPosition(0);
        fresh(row++);
        ASSERT_EQ(breaker->PctLeft(), 0);
        const std::string before = scheme();
        const int steps = w->EditHist()->FEditHistUndoItem;
        c.Step();
        ASSERT_EQ(w->EditHist()->FEditHistUndoItem, steps + 1) << "one step";
        const std::string after = scheme();
        EXPECT_NE(after, before);
        // Scrolled between the step and its undo: places are scheme places.
        box->HorzScrollBar()->SetPosition(120);
        ASSERT_EQ(box->PositionHSB(), 120);
        w->tbUndoClick();
        EXPECT_EQ(scheme(), before);
        w->tbRedoClick();
        EXPECT_EQ(scheme(), after);
        w->tbUndoClick();
        EXPECT_EQ(scheme(), before);
    }
}
