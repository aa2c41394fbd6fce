// The scheme parameters dialog as a user works it: the fonts come with their
// colour from the font dialog with effects, the background from the
// program's colour dialog.

#include "WindowTestSupport.h"

#include "editor/MScrBx.h"
#include "foundation/FontDialog.h"
#include "properties/Color.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QTest>

namespace
{

struct NewFileDialogTest : OneWindowTest {
};

QPushButton *buttonNamed(QWidget *W, const QString &Text)
{
    for (QPushButton *b : W->findChildren<QPushButton *>())
        if (b->text() == Text)
            return b;
    return nullptr;
}

void clickOn(QWidget *W)
{
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, W->rect().center());
}

// "Шрифт текста..." and "Шрифт измерений...": the colour typed into the font
// dialog's "Цвет:" (its first letter) is the font's, and unticks its
// "Стандартный цвет"; OK with the colour left as it was keeps both.
// "Цвет подложки..." opens "Определить цвет"; the colour clicked there is the
// background's.
TEST_F(NewFileDialogTest, TheFontDialogGivesTheColourAndTheBackgroundComesFromTheProgramsColourDialog)
{
    ASSERT_TRUE(newScheme());
    TMSB *box = w->VScrollBox();
    box->Font()->SetColor(clWindowText);
    box->FontIn()->SetColor(clWindowText);
    w->show();
    // The font dialog: Letter typed into "Цвет:" (none: left alone), then OK.
    const auto fontDialog = [this](const char *Letter, QString *Listed) {
        answers.QueueDialog([=](QDialog *d) {
            auto *f = dynamic_cast<TFontEffectsDialog *>(d);
            if (!f)
                return mrCancel;
            f->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
            EXPECT_TRUE(f->cbColor->isVisibleTo(f));
            *Listed = f->cbColor->currentText();
            if (Letter) {
                const QString letter = QString::fromUtf8(Letter);
                testsupport::TypeKey(f->cbColor, letter.at(0).toUpper().unicode(), letter);
            }
            clickOn(f->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
            return TModalResult(f->result());
        });
    };
    QString textListed, pictListed, colourCaption;
    answers.QueueDialog([&](QDialog *d) {
        auto *f = dynamic_cast<TFNewFile *>(d);
        if (!f)
            return mrCancel;
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        EXPECT_TRUE(f->cbStdFontColor->isChecked());
        EXPECT_TRUE(f->cbStdPictFontColor->isChecked());
        fontDialog("К", &textListed);
        clickOn(f->pnTextFont);
        EXPECT_EQ(f->TextFont().Color(), clRed);
        EXPECT_FALSE(f->cbStdFontColor->isChecked());
        fontDialog(nullptr, &pictListed);
        clickOn(f->pnPictFont);
        EXPECT_EQ(f->PictFont().Color(), clWindowText);
        EXPECT_TRUE(f->cbStdPictFontColor->isChecked());

        answers.QueueDialog([&](QDialog *c) {
            auto *form = dynamic_cast<TColorForm *>(c);
            if (!form)
                return mrCancel;
            colourCaption = form->windowTitle();
            form->show();
            clickOn(form->GridButtons.at(12)); // blue
            clickOn(buttonNamed(form, QStringLiteral("OK")));
            return TModalResult(form->result());
        });
        clickOn(f->PColor);
        EXPECT_EQ(f->SampleColor(), clBlue);
        EXPECT_FALSE(f->cbParentColor->isChecked());
        clickOn(f->OKBtn);
        return TModalResult(f->result());
    });
    w->SyncMethod();
    w->miName->trigger();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(textListed, QStringLiteral("Текст в окне")) << "the font's own colour comes first";
    EXPECT_EQ(pictListed, QStringLiteral("Текст в окне"));
    EXPECT_EQ(colourCaption, QStringLiteral("Определить цвет"));
    EXPECT_EQ(box->Font()->Color(), clRed);
    EXPECT_EQ(box->FontIn()->Color(), clWindowText);
    EXPECT_EQ(box->Color(), clBlue);
}

} // namespace
