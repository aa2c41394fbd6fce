/*
 * Drives the colour picker and the grid dialog through their own controls. The picker is tried
 * with preset colours, with clicks, with names read back as colours, and for its place over a
 * parent window. The grid dialog changes the grid of a TMSB while it is still open, so its tests
 * look at the grid both during the dialog and after it. Modal dialogs are run by functions queued
 * in a scripted answerer, each returning the result the dialog is to close with.
 */
#include "editor/MScrBx.h"
#include "editor/SchemeClasses.h"
#include "foundation/VexDialogs.h"
#include "properties/Color.h"
#include "properties/SetGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

TEST(ColorForm, PresetMarksTheGridOrTheSystemPanel)
{
    struct Case {
        const char *what;
        TColor color;
        int gridIndex;
        int panelWithFG; // index among the system panels, -1 none
    };
    // An index of -1 means that nothing is marked on that side, so the RGB colour in the last case
    // marks neither the grid nor a panel.
    const Case cases[] = {
        {"standard red", clRed, 9, -1},
        {"white is the last grid colour", clWhite, 15, -1},
        {"a system colour selects nothing in the grid", clBtnFace, -1, 23},
        {"an RGB colour of neither", RGBColor(1, 2, 3), -1, -1},
    };
    for (const Case &c : cases) {
        TColorForm f;
        f.SetColor(c.color);
        EXPECT_EQ(f.ForegroundIndex(), c.gridIndex) << c.what;
        EXPECT_EQ(f.Color(), c.color) << c.what;
        // Every panel is checked, so a mark left on a wrong panel fails as well as a missing one.
        for (int i = 0; i < int(f.SystemPanels.size()); ++i)
            EXPECT_EQ(f.SystemPanels[std::size_t(i)]->text(),
                      i == c.panelWithFG ? QStringLiteral("FG") : QString())
                << c.what << " panel " << i;
    }
}

TEST(ColorForm, SystemPanelsCarryTheirNames)
{
    TColorForm f;
    ASSERT_EQ(f.SystemPanels.size(), 25u);
    EXPECT_EQ(f.SystemPanels[0]->toolTip(), QStringLiteral("Фон органа управления"));
    EXPECT_EQ(f.SystemPanels[24]->toolTip(), QStringLiteral("Текст органа управления"));
}

TEST(ColorForm, ClickPicksAndOtherKeepsThePickerOpen)
{
    TScriptedAnswerer answers;
    // A click on a grid colour closes with OK.
    answers.QueueDialog([](QDialog *d) {
        // The result is taken from the form itself: if the click did not accept it, mrCancel comes
        // back and the check for mrOk fails.
        auto *f = dynamic_cast<TColorForm *>(d);
        f->GridButtons[12]->click();
        return f->result() == QDialog::Accepted ? mrOk : mrCancel;
    });
    TColor c = clRed;
    EXPECT_EQ(ExecuteColorForm(c), mrOk);
    EXPECT_EQ(c, clBlue);

    // "Другой" takes the standard dialog's colour; then Cancel leaves the caller's colour.
    TColor seen = 0;
    // Two dialogs nest here. The click on Button2 opens the colour dialog while this function is
    // still running, so the function queued second answers it. The form's colour is then read
    // before mrCancel is returned.
    answers.QueueDialog([&seen](QDialog *d) {
        auto *f = dynamic_cast<TColorForm *>(d);
        f->Button2->click();
        seen = f->Color();
        return mrCancel;
    });
    answers.QueueDialog([](QDialog *d) {
        static_cast<QColorDialog *>(d)->setCurrentColor(QColor(10, 20, 30));
        return mrOk;
    });
    c = clRed;
    EXPECT_EQ(ExecuteColorForm(c), mrCancel);
    EXPECT_EQ(seen, RGBColor(10, 20, 30));
    EXPECT_EQ(c, clRed);
}

// Colours read as the picker names them: grid and system colours by their
// Russian names, others as the colour dialog writes them; every name reads back.
TEST(ColorForm, ColoursReadAsThePickerNamesThem)
{
    struct Case {
        TColor color;
        const char *caption;
    } cases[] = {{clRed, "Красный"},        {clBlack, "Чёрный"},    {clWhite, "Белый"},
                 {clBtnFace, "Фон кнопок"}, {clWindow, "Фон окна"}, {RGBColor(0x12, 0xAB, 0xFF), "#12ABFF"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(ColorCaption(c.color), QString::fromUtf8(c.caption));
        // Starts at a value that none of the cases uses, so a reader that leaves it alone is
        // noticed.
        TColor back = 1;
        // Names are passed in lower case, so reading must not depend on case: "#12abff" has to
        // give the same colour as "#12ABFF".
        ASSERT_TRUE(ColorFromCaption(QString::fromUtf8(c.caption).toLower(), back));
        EXPECT_EQ(back, c.color);
    }
    // What files write still reads, anything else is refused.
    TColor c = 0;
    EXPECT_TRUE(ColorFromCaption(QStringLiteral("clRed"), c));
    EXPECT_EQ(c, clRed);
    // The $ form holds blue in its highest byte, so $00FF0000 is blue, while the # form starts
    // with red.
    EXPECT_TRUE(ColorFromCaption(QStringLiteral("$00FF0000"), c));
    EXPECT_EQ(c, clBlue);
    // Refused in turn: an empty text, an unknown name, too few digits, and six characters that are
    // not hexadecimal.
    for (const char *bad : {"", "Бирюзово-лиловый", "#12AB", "#GGGGGG"})
        EXPECT_FALSE(ColorFromCaption(QString::fromUtf8(bad), c)) << bad;
    // The grid names its colours the same way.
    TColorForm f;
    EXPECT_EQ(f.GridButtons[9]->toolTip(), QStringLiteral("Красный"));
}

// Opened from a window, the picker belongs to it (so it opens above it, a
// stay-on-top inspector included) and stands over it, not in a screen corner.
TEST(ColorForm, OpensOverTheWindowItIsOpenedFrom)
{
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QWidget inspector(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    inspector.setGeometry(300, 150, 200, 250);
    inspector.show();
    QApplication::processEvents();
    TScriptedAnswerer answers;
    QWidget *parent = nullptr;
    QRect frame;
    // Parent and position are noted while the dialog is up, and checked after it has closed.
    answers.QueueDialog([&](QDialog *d) {
        parent = d->parentWidget();
        frame = d->frameGeometry();
        return mrCancel;
    });
    TColor c = clRed;
    ExecuteColorForm(c, &inspector);
    EXPECT_EQ(parent, &inspector);
    EXPECT_TRUE(frame.contains(inspector.frameGeometry().center())) << frame.x() << "," << frame.y();
    QDir::setCurrent(saved);
}

// Each test gets a fresh canvas, so grid settings changed by one do not reach the next.
class GridDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerSchemeClasses(); }
    TMSB box{nullptr};
};

TEST_F(GridDialog, BrightnessLevelsGiveGreys)
{
    TFSetGrid d;
    d.SetGridColor(&box);
    // Level 15 gives 0xF0 in all three channels, which is 15 * 16, and level 0 gives black.
    d.SEX->setValue(15); // applies at once
    d.SEY->setValue(0);
    EXPECT_EQ(box.Grid()->GridColorB(), TColor(0xF0F0F0));
    EXPECT_EQ(box.Grid()->GridColorS(), clBlack);
    // The dialog is never shown, so isVisible() would be false for any control; isVisibleTo tells
    // whether this one was hidden on its own account.
    EXPECT_FALSE(d.SEM->isVisibleTo(&d));
}

TEST_F(GridDialog, CancelAfterLiveChangesRestoresAllFive)
{
    // All five start values differ from those typed below (5, 8, 9, 1, 2 against 4, 20, 30, -3,
    // 7), so any one that is not restored stands out.
    TMnemoGrid *g = box.Grid();
    g->SetGridMain(5);
    g->SetGridWidth(8);
    g->SetGridHeight(9);
    g->SetGridDWidth(1);
    g->SetGridDHeight(2);
    TScriptedAnswerer answers;
    answers.QueueDialog([g](QDialog *d) {
        auto *f = static_cast<TFSetGrid *>(d);
        f->SEX->setValue(20);
        f->SEY->setValue(30);
        f->SEM->setValue(4);
        f->SEDX->setValue(-3);
        f->SEDY->setValue(7);
        EXPECT_EQ(g->GridWidth(), 20) << "changes show at once";
        EXPECT_EQ(g->GridDWidth(), -3);
        return mrCancel;
    });
    EXPECT_FALSE(ExecuteGridDialog(&box, 1));
    EXPECT_EQ(g->GridMain(), 5);
    EXPECT_EQ(g->GridWidth(), 8);
    EXPECT_EQ(g->GridHeight(), 9);
    EXPECT_EQ(g->GridDWidth(), 1);
    EXPECT_EQ(g->GridDHeight(), 2);

    answers.QueueDialog([](QDialog *d) {
        // The width is back at 8 after the cancelled run, so the 12 found at the end comes from
        // this accepted one.
        auto *f = static_cast<TFSetGrid *>(d);
        f->SEX->setValue(12);
        f->cbDefault->setChecked(true);
        return mrOk;
    });
    EXPECT_TRUE(ExecuteGridDialog(&box, 1)) << "OK with the tick: the window copies the defaults";
    EXPECT_EQ(g->GridWidth(), 12);
}

} // namespace
