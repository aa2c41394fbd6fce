// Integrity of editing in the editor window: what delete and undo, cut and
// paste, and redo give back is what the scheme stream held before; element
// numbers stay unique whatever comes back; point edits at another zoom are
// undone; a grid size of 0 is no grid; a stored line template lies the way
// the palette says; a window freed with its scheme open frees cleanly.

#include "WindowTestSupport.h"
#include "editor/EditHist.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "window/Editmnm.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoliLine.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Streaming.h"
#include "properties/SetGrid.h"

#include <QSpinBox>

#include <gtest/gtest.h>

#include <set>

namespace
{

constexpr int kLive = 420, kLine = 20, kPoly = 15;

// Palette codes an element is placed with; the picture (a file dialog) and
// the map-bound kinds (recreated by the map underlay, never streamed) aside.
const int PlaceableKinds[] = {15,  20,  30,  40,  50,  55,  60,  70,  80,  90,  94,  96,  98,  105, 110, 115,
                              116, 120, 135, 150, 155, 160, 165, 170, 171, 172, 173, 174, 175, 176, 177, 191,
                              200, 203, 205, 207, 210, 220, 232, 235, 240, 400, 410, 420, 430, 435, 440, 500,
                              600, 610, 615};

struct IntegrityTest : WindowFolderTest {
    std::unique_ptr<TEditMnemo> w;
    void SetUp() override
    {
        WindowFolderTest::SetUp();
        w = std::make_unique<TEditMnemo>();
        w->resize(900, 700);
        w->show();
        answers.Queue(newFileAnswer(QStringLiteral("INT"), QStringLiteral("Целостность")));
        w->mFileNew->trigger();
        ASSERT_TRUE(w->VPanelExist());
        w->SetCopyOne(false);
    }
    void TearDown() override
    {
        PaletteChoice.tbElement = 0;
        PaletteChoice.Variety = 0;
        closeWindow(w);
        WindowFolderTest::TearDown();
    }
    TMSB *box() const { return w->VScrollBox(); }
    TMyControl *place(int kind, int x, int y, int variety = 0)
    {
        PaletteChoice.tbElement = kind;
        PaletteChoice.Variety = variety;
        const std::vector<TPoint> pts{{0, 0}, {120, 0}, {120, 60}};
        TMyControl *e = w->MouseEdit()->sb_Click(x, y, kind == kPoly ? &pts : nullptr);
        PaletteChoice.tbElement = 0;
        PaletteChoice.Variety = 0;
        return e;
    }
    void select(std::initializer_list<TMyControl *> elements)
    {
        w->mUnSelectAllClick();
        for (TMyControl *e : elements) {
            e->SetSelect(true);
            box()->ListOfSelect->AddSel(e);
        }
    }
    std::set<TMyControl *> elements() const
    {
        std::set<TMyControl *> r;
        for (TControl *c : box()->ControlList())
            if (auto *e = dynamic_cast<TMyControl *>(c))
                r.insert(e);
        return r;
    }
    // The one element that is not in Before.
    TMyControl *newOne(const std::set<TMyControl *> &Before) const
    {
        TMyControl *found = nullptr;
        for (TMyControl *e : elements())
            if (!Before.contains(e)) {
                if (found)
                    return nullptr;
                found = e;
            }
        return found;
    }
    void remove(TMyControl *e)
    {
        select({e});
        answers.Queue(mrOk);
        w->mCutClick(w->miDel);
    }
};

// The element as the scheme stream holds it, in text form; without its
// number when asked (a pasted element is a new element with a number of its own).
std::string withoutURI(const std::string &Text)
{
    QStringList lines = QString::fromStdString(Text).split(QLatin1Char('\n'));
    lines.removeIf([](const QString &l) { return l.trimmed().startsWith(QLatin1String("URI =")); });
    return lines.join(QLatin1Char('\n')).toStdString();
}

std::string streamed(TMyControl *e, bool WithURI = true)
{
    TMemoryStream s;
    s.WriteComponent(e);
    const std::string text = ObjectBinaryToText(s.Bytes()).toStdString();
    return WithURI ? text : withoutURI(text);
}

// Gives every published property a value other than its own that the
// element accepts; geometry, name and number stay.
void setEveryStoredProperty(TMyControl *e)
{
    // ParentColor stays: kinds that colour themselves in their constructor
    // read a scheme's ParentColor = True back as their own colour.
    static const QStringList keep{QStringLiteral("Name"),   QStringLiteral("Left"), QStringLiteral("Top"),
                                  QStringLiteral("Width"),  QStringLiteral("Height"), QStringLiteral("URI"),
                                  QStringLiteral("ParentColor")};
    for (const TPropInfo *p : e->ClassType()->Properties()) {
        if (keep.contains(p->Name) || !p->hasSetter())
            continue;
        try {
            if (p->Kind == tkClass) {
                if (auto *f = dynamic_cast<TFont *>(p->getObj ? p->getObj(e) : nullptr))
                    f->SetSize(f->Size() + 3);
            } else if (p->isOrdinal() && p->getOrd && p->setOrd) {
                const std::int64_t v = p->getOrd(e);
                std::int64_t to = v + 3;
                if (p->IsBoolean)
                    to = v ? 0 : 1;
                else if (p->Kind == tkEnumeration && p->Enum && !p->Enum->Names.empty())
                    to = (v + 1) % std::int64_t(p->Enum->Names.size());
                else if (p->Kind == tkSet)
                    to = v ^ 1;
                else if (p->HasRange)
                    to = v < p->MaxValue ? v + 1 : p->MinValue;
                p->setOrd(e, to);
            } else if (p->Kind == tkFloat && p->getFloat && p->setFloat) {
                p->setFloat(e, p->getFloat(e) + 1.25);
            } else if (p->isString() && p->getStr && p->setStr) {
                p->setStr(e, p->getStr(e) + QStringLiteral("1Ж"));
            }
        } catch (const std::exception &) {
            // A value the element refuses stays as it was.
        }
    }
}

} // namespace

TEST_F(IntegrityTest, DeleteUndoAndCutPasteRedoKeepEveryStoredProperty)
{
    int x = 40;
    for (int kind : PlaceableKinds) {
        if (!GetClassByKind(kind))
            continue;
        SCOPED_TRACE(kind);
        TMyControl *e = place(kind, x, 60);
        ASSERT_NE(e, nullptr);
        x += 10;
        setEveryStoredProperty(e);
        const std::string before = streamed(e);

        std::set<TMyControl *> others = elements();
        others.erase(e);
        remove(e);
        w->tbUndoClick();
        TMyControl *back = newOne(others);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(streamed(back), before);

        select({back});
        w->mCutClick(w->mCut);
        w->mPasteClick();
        TMyControl *pasted = newOne(others);
        ASSERT_NE(pasted, nullptr);
        const std::string afterPaste = streamed(pasted, false);
        EXPECT_EQ(afterPaste, withoutURI(before));

        w->tbUndoClick();
        EXPECT_EQ(newOne(others), nullptr);
        w->tbRedoClick();
        TMyControl *again = newOne(others);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(streamed(again, false), afterPaste);
    }
}

TEST_F(IntegrityTest, NumbersStayUniqueWhenARestoredNumberIsTaken)
{
    TMSB *b = box();
    auto numbered = [&](int x) {
        auto *c = dynamic_cast<TMyComponent *>(place(kLine, x, 100));
        return c;
    };
    auto unique = [&] {
        std::set<int> seen;
        for (TMyControl *e : elements())
            if (auto *c = dynamic_cast<TMyComponent *>(e); c && c->URI() > 0)
                if (!seen.insert(c->URI()).second)
                    return false;
        return true;
    };
    TMyComponent *a = numbered(100);
    TMyComponent *c = numbered(200);
    ASSERT_TRUE(a && c);
    a->SetURI(1);
    c->SetURI(2);
    ASSERT_EQ(a->URI(), 1);
    ASSERT_EQ(c->URI(), 2);

    struct Case {
        const char *Name;
        // What happens to number N between the delete of c and its undo.
        std::function<void(int N)> Meanwhile;
    };
    const Case cases[] = {
        {"a new element takes the number",
         [&](int N) {
             TMyComponent *placed = numbered(300);
             ASSERT_NE(placed, nullptr);
             EXPECT_EQ(placed->URI(), N);
         }},
        {"an element is renumbered to it",
         [&](int N) {
             a->SetURI(N);
             EXPECT_EQ(a->URI(), N);
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Name);
        const int n = c->URI();
        remove(c);
        k.Meanwhile(n);
        const std::set<TMyControl *> others = elements();
        w->tbUndoClick();
        auto *back = dynamic_cast<TMyComponent *>(newOne(others));
        ASSERT_NE(back, nullptr);
        EXPECT_GT(back->URI(), 0);
        EXPECT_NE(back->URI(), n);
        EXPECT_EQ(b->GetResource(back->URI() - 1), back);
        EXPECT_TRUE(b->TopoInvalidate());
        EXPECT_TRUE(unique());
        c = back;
    }

    // Redo of a paste whose number was taken meanwhile.
    select({c});
    w->mCutClick(w->mCopy);
    std::set<TMyControl *> others = elements();
    w->mPasteClick();
    auto *pasted = dynamic_cast<TMyComponent *>(newOne(others));
    ASSERT_NE(pasted, nullptr);
    const int n = pasted->URI();
    ASSERT_GT(n, 0);
    w->tbUndoClick();
    TMyComponent *taker = numbered(400);
    ASSERT_NE(taker, nullptr);
    taker->SetURI(n);
    ASSERT_EQ(taker->URI(), n);
    others = elements();
    w->tbRedoClick();
    auto *again = dynamic_cast<TMyComponent *>(newOne(others));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->URI(), n);
    EXPECT_TRUE(unique());
}

TEST_F(IntegrityTest, PointEditAtHalfZoomIsUndoneAtFullZoom)
{
    auto *p = dynamic_cast<TMyPoliLine *>(place(kPoly, 100, 100));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Count(), 3);
    auto canvasPoints = [&] {
        std::vector<TPoint> r;
        for (int i = 0; i < p->Count(); ++i)
            r.emplace_back(p->GetAPoint(i).X + p->Left(), p->GetAPoint(i).Y + p->Top());
        return r;
    };
    const std::vector<TPoint> start = canvasPoints();

    w->ApplyScale(50);
    ASSERT_EQ(box()->Scale(), 50);
    // Shift and a click in the middle of the first segment insert a point.
    const TPoint a = p->GetAPoint(0), c = p->GetAPoint(1);
    const TPoint mid((a.X + c.X) / 2, (a.Y + c.Y) / 2);
    w->MouseEdit()->CompMouseDown(p, mbLeft, TShiftState{ssShift, ssLeft}, mid.X, mid.Y);
    ASSERT_EQ(p->Count(), 4);
    w->ApplyScale(100);
    ASSERT_EQ(box()->Scale(), 100);
    ASSERT_EQ(p->Count(), 4);
    const std::vector<TPoint> inserted = canvasPoints();
    // The 100 % points are whole: the ends stay where they were.
    EXPECT_EQ(inserted.front(), start.front());
    EXPECT_EQ(inserted.back(), start.back());

    w->tbUndoClick();
    EXPECT_EQ(canvasPoints(), start);
    EXPECT_EQ(w->EditHist()->FEditHistUndoItem, 0);
    w->tbRedoClick();
    EXPECT_EQ(canvasPoints(), inserted);

    // A record that no longer fits the points is not replayed, and the
    // step stays where it is.
    p->Delete(1);
    p->SetRect();
    const int at = w->EditHist()->FEditHistUndoItem;
    EXPECT_FALSE(w->EditHist()->Undo());
    EXPECT_EQ(w->EditHist()->FEditHistUndoItem, at);
}

TEST_F(IntegrityTest, GridSizeBelowOneIsNoGrid)
{
    TMnemoGrid *g = box()->Grid();
    for (int size : {0, -8}) {
        g->SetGridWidth(size);
        g->SetGridHeight(size);
        EXPECT_EQ(g->GridWidth(), MinGridStep) << size;
        EXPECT_EQ(g->GridHeight(), MinGridStep) << size;
    }
    EXPECT_FALSE(IsGridStep(0));
    EXPECT_TRUE(IsGridStep(1));

    // The scheme stream keeps its size too.
    TMemoryStream s;
    s.WriteComponent(box());
    QByteArray text = ObjectBinaryToText(s.Bytes());
    text.replace("Grid.GridWidth = 1", "Grid.GridWidth = 0");
    ASSERT_TRUE(text.contains("Grid.GridWidth = 0"));
    {
        TMemoryStream in(ObjectTextToBinary(text));
        TMSB read(nullptr);
        in.ReadComponent(&read);
        EXPECT_EQ(read.Grid()->GridWidth(), MinGridStep);
    }

    // The grid dialog offers no size below one.
    TFSetGrid dlg(w.get());
    dlg.SetGridXY(box());
    EXPECT_EQ(dlg.SEX->minimum(), MinGridStep);
    EXPECT_EQ(dlg.SEY->minimum(), MinGridStep);

    // A line end dragged on the smallest grid follows the pointer, without a message.
    w->miPaintGrid->setChecked(true);
    box()->SetShowGrid(true);
    auto *line = dynamic_cast<TLine *>(place(kLine, 100, 200));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->TypeHV(), hvHorizontal);
    const int x = line->PctLeft() + line->PctWidth() - 3, y = line->PctTop() + line->PctHeight() / 2;
    const std::size_t asked = answers.Asked().size();
    const int right = line->Left() + line->PctLeft() + line->PctWidth();
    w->MouseEdit()->CompMouseDown(line, mbLeft, TShiftState{ssLeft}, x, y);
    for (int dx = 1; dx <= 17; dx += 4)
        w->MouseEdit()->CompMouseMove(line, TShiftState{ssLeft}, x + dx, y);
    w->MouseEdit()->CompMouseUp(line, mbLeft, TShiftState{}, x + 17, y);
    for (std::size_t i = asked; i < answers.Asked().size(); ++i)
        ADD_FAILURE() << answers.Asked()[i].Text.toStdString();
    // The end follows the pointer; the snap widens a line's frame by half its thickness.
    EXPECT_NEAR(line->Left() + line->PctLeft() + line->PctWidth(), right + 17, 2);
}

TEST_F(IntegrityTest, StoredLineTemplateLiesThePaletteWay)
{
    // Horizontal templates of both line kinds.
    for (TLineType shape : {ltHorizontalA, ltHorizontalB}) {
        auto *t = dynamic_cast<TLine *>(TLine::StaticClass()->CreateComponent(nullptr));
        ASSERT_NE(t, nullptr);
        t->SetShape(shape);
        t->SetMyHint(QStringLiteral("шаблон"));
        ASSERT_EQ(t->TypeHV(), hvHorizontal);
        w->StoredMyComp.emplace_back(t->ClassName() + QStringLiteral(".") + QString::number(t->MyKind()),
                                     std::unique_ptr<TComponent>(t));
    }
    for (int variety : {int(ltVerticalA), int(ltVerticalB), int(ltHorizontalA)}) {
        SCOPED_TRACE(variety);
        auto *l = dynamic_cast<TLine *>(place(kLine, 100 + variety * 60, 100, variety));
        ASSERT_NE(l, nullptr);
        const bool vertical = variety == ltVerticalA || variety == ltVerticalB;
        EXPECT_EQ(l->TypeHV(), vertical ? hvVertical : hvHorizontal);
        EXPECT_EQ(l->PctHeight() > l->PctWidth(), vertical);
        EXPECT_EQ(l->MyHint(), QStringLiteral("шаблон"));
    }
}

TEST_F(IntegrityTest, WindowFreedWithItsSchemeOpen)
{
    // The mouse editing unhooks itself from a canvas that still exists.
    for (int i = 0; i < 5; ++i)
        place(kLive, 60 + 40 * i, 80);
    TMyControl *e = place(kLive, 300, 200);
    w->MouseEdit()->CompMouseDown(e, mbLeft, TShiftState{ssLeft}, 5, 5);
    w.reset();
    SUCCEED();
}
