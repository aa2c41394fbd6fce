/*
 * Drives the print preview through its widgets: the sheet grid, the picture panel lying on it and
 * the handle that stretches the panel. The fixture shows the form, lays out one picture on page 1
 * and displays that page, so the tests start from a scale of 1. Resizing the panel or dragging a
 * grid line then changes the scale in opposite directions. The last test runs the preview inside
 * the print command and looks for the PDF to learn whether printing took place.
 */
#include "OutputTestSupport.h"

#include "output/Print_preview.h"
#include "output/SchemePrint.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

using namespace outputtest;

namespace
{

std::shared_ptr<QPicture> picture(int w, int h)
{
    auto pic = std::make_shared<QPicture>();
    QPainter p(pic.get());
    p.fillRect(0, 0, w, h, Qt::blue);
    p.end();
    // Sets the picture's size outright, so layout does not depend on the bounds the painter
    // recorded.
    pic->setBoundingRect(QRect(0, 0, w, h));
    return pic;
}

void mouse(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
{
    // A move is caused by no button, so the held one travels in buttons alone. On release the
    // callers pass no buttons, since the left one is already up.
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A printout of one picture over a 3 x 2 sheet grid, laid out as shown.
struct PreviewTest : PrintFixture {
    std::unique_ptr<TPrintout> po;
    void SetUp() override
    {
        PrintFixture::SetUp();
        po = std::make_unique<TPrintout>();
        // The form is shown and its events handled before the layout, so the widgets have their
        // sizes by then.
        po->form()->show();
        QApplication::processEvents();
        po->ClearPrintBuff();
        po->AddSplitters(3, 2);
        po->add_metafile(1, picture(600, 400), 0, 0);
        po->DisplayPage(1);
    }
    TPanelWithCanvas *area() const { return po->form()->PaintArea; }
    // Needs a picture already added to page 1, as front() on an empty list is undefined.
    TPanelWithCanvas *panel() const { return po->Page(1)->FControls.front(); }
};

} // namespace

TEST_F(PreviewTest, SheetGridIsSquareAndNumberedRowByRow)
{
    area()->grab(); // paints the grid
    // The 3 by 2 request becomes a 3 by 3 square, hence nine cells.
    EXPECT_EQ(area()->Matrix, 3);
    ASSERT_EQ(area()->AArea.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(area()->AArea[std::size_t(i)].Number, i + 1);
    // Index 5 is sheet 6, third column and second row. X and Y are its last pixel at the lower
    // right, one less than the next cell's start.
    EXPECT_EQ(area()->AArea[5].X, 3 * area()->pWidth - 1);
    EXPECT_EQ(area()->AArea[5].Y, 2 * area()->pHeight - 1);
    EXPECT_DOUBLE_EQ(po->GetScale(), 1.0);
}

TEST_F(PreviewTest, PictureAndCellSizesGiveTheScale)
{
    const QSize start = panel()->size();
    // Scale is picture size against cell size: twice the panel gives 2, and twice the cells
    // further down gives 0.5.
    panel()->resize(start * 2);
    EXPECT_NEAR(po->GetScale(), 2.0, 0.01);
    po->form()->ResetScale();
    EXPECT_NEAR(po->GetScale(), 1.0, 0.001);

    // Dragging the first horizontal line down by one cell doubles the cells.
    const int h = area()->pHeight, w = area()->pWidth;
    // The line lies on the last pixel row of the first cell, so the press must land at h - 1.
    const QPoint line(w / 2, h - 1);
    mouse(area(), QEvent::MouseButtonPress, line, Qt::LeftButton);
    mouse(area(), QEvent::MouseMove, line + QPoint(0, h), Qt::LeftButton);
    mouse(area(), QEvent::MouseButtonRelease, line + QPoint(0, h), Qt::NoButton);
    EXPECT_EQ(area()->pHeight, 2 * h);
    EXPECT_NEAR(po->GetScale(), 0.5, 0.01);
    po->form()->ResetScale();
    EXPECT_EQ(area()->pHeight, h);
    EXPECT_NEAR(po->GetScale(), 1.0, 0.001);
}

TEST_F(PreviewTest, DraggingTheHandleCornerScalesThePicture)
{
    TStretchHandle *handle = po->form()->StretchHandle;
    ASSERT_EQ(handle->Attached().size(), 1u);
    const QSize start = panel()->size();
    const QPoint corner(handle->width() - 2, handle->height() - 2);
    // A panel of 300 by 200 would give d = 50 and end as 375 by 250, a scale of 1.25. The width
    // grows by 75, not by the 50 the mouse moved.
    const int d = start.height() / 4;
    mouse(handle, QEvent::MouseButtonPress, corner, Qt::LeftButton);
    mouse(handle, QEvent::MouseMove, corner + QPoint(d, d), Qt::LeftButton);
    mouse(handle, QEvent::MouseButtonRelease, corner + QPoint(d, d), Qt::NoButton);
    // The sides keep their proportion: a quarter larger each way.
    EXPECT_NEAR(panel()->height(), start.height() + d, 1);
    EXPECT_NEAR(double(panel()->width()) / panel()->height(), double(start.width()) / start.height(), 0.02);
    EXPECT_NEAR(po->GetScale(), double(start.height() + d) / start.height(), 0.02);
    // The top left corner stays in place while the opposite one is dragged.
    EXPECT_EQ(panel()->pos(), QPoint(2, 2));
}

TEST_F(PreviewTest, PageOutsideTheRangeHidesTheArea)
{
    // There is one page, so 0 and 2 lie just outside the range on either side.
    for (int page : {0, 2}) {
        po->DisplayPage(page);
        EXPECT_FALSE(area()->isVisible());
    }
    po->DisplayPage(1);
    EXPECT_TRUE(area()->isVisible());
}

TEST_F(PreviewTest, FormGoesWithItsPrintout)
{
    // QPointer turns null when its object is destroyed, so it can be read after the printout has
    // gone.
    QPointer<QDialog> form = po->form();
    po.reset();
    EXPECT_TRUE(form.isNull());
}

// The preview inside the print command: print or close.
TEST_F(PrintFixture, PreviewDecidesWhetherTheSchemePrints)
{
    add(clRed, Rect(0, 0, 1500, 1000));
    struct Case {
        const char *Name;
        std::function<TModalResult(QDialog *)> Answer;
        bool Prints;
    };
    const Case cases[] = {
        {"print", [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("bbPrint"))->click(); return TModalResult(d->result()); }, true},
        {"close box", [](QDialog *d) { d->close(); return d->result() == QDialog::Rejected ? mrCancel : d->result(); }, false},
        {"exit", [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("bbClose"))->click(); return TModalResult(d->result()); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A PDF left by the "print" case would make the later cases look as if they had printed.
        QFile::remove(pdf());
        answerDialog([](TExtendedPrintDialog *d) { d->chk3->setChecked(true); });
        // Two dialogs come in turn: the print dialog, where chk3 is ticked, then the preview,
        // which takes this answer.
        answers.QueueDialog(c.Answer);
        PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
        EXPECT_EQ(QFile::exists(pdf()), c.Prints);
        EXPECT_EQ(box->Scale(), 100);
    }
}
