/*
 * Edits shape, colour and caption of an element and keeps the size fields in step with the chosen
 * shape. The constructor fills the controls from the copy in FMyControl, and ShapeChanged then
 * adjusts the fields but not the element. bbSaveClick writes shape, colour and caption to the copy
 * and calls the base save last. FPos is the shape index whose orientation the fields have, which
 * need not be the index chosen last.
 */
#include "properties/EdMyComp.h"

#include "elements/model/MyComp.h"
#include "foundation/vexUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

// Both sizes are read before any field is set, or the first setValue would lose one. With Turn the
// centre stays: 100 x 20 at (10, 50) gives a = 40, so it becomes 20 x 100 at (50, 10), and the
// centre is (60, 60) both times.
void SwapSizeFields(QSpinBox *X, QSpinBox *Y, QSpinBox *W, QSpinBox *H, bool Turn)
{
    const int w = W->value(), h = H->value();
    if (Turn) {
        const int a = RoundHalfAway((w - h) / 2.0);
        X->setValue(X->value() + a);
        Y->setValue(Y->value() - a);
    }
    W->setValue(h);
    H->setValue(w);
}

TEdMyCompForm::TEdMyCompForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdMyControlCompForm(AOwner, AMyControl, Context)
{
    addTextBox();
    auto *form = new QFormLayout;
    cbShape = new QComboBox(this);
    cbShape->setObjectName(QStringLiteral("cbShape"));
    PArOfStr names = nullptr;
    const int last = FMyControl->GetTypeStr(names);
    // GetTypeStr returns the last index, not a count, hence the <=; the size test guards against a
    // shorter list. Without names the combo stays empty.
    if (names)
        for (int i = 0; i <= last && i < names->size(); ++i)
            cbShape->addItem(names->at(i));
    FPos = FMyControl->ShapeValue();
    SetComboKeeping(cbShape, FPos);
    // A shape of -1 locks the combo, and bbSaveClick skips a locked combo.
    cbShape->setEnabled(FPos != -1);
    form->addRow(QStringLiteral("Вид :"), cbShape);
    cbColor = new QComboBox(this);
    cbColor->setObjectName(QStringLiteral("cbColor"));
    auto *cc = dynamic_cast<TMyControlComp *>(FMyControl.get());
    FillColorCombo(cbColor, cc ? cc->NColor1() : -1);
    lColor = new QLabel(QStringLiteral("Цвет:"), this);
    form->addRow(lColor, cbColor);
    if (FMyControl->MyControlStyle().contains(mcsNoColor)) {
        cbColor->hide();
        lColor->hide();
    }
    // For other tags edInstr stays null, which bbSaveClick tests before reading it.
    if (FMyControl->MyTag_() == 615) {
        edInstr = new QLineEdit(FMyControl->KadrInstr(), this);
        edInstr->setMaxLength(12);
        form->addRow(QStringLiteral("№ инструкции :"), edInstr);
    }
    FBody->addLayout(form);

    buildCaptionPage(true);

    // A line's thickness field is locked across its orientation.
    if (FMyControl->MyTag_() == 20) {
        const ThvType o = FMyControl->TypeHV();
        seH->setEnabled(o != hvHorizontal);
        seW->setEnabled(o != hvVertical);
    }
    connect(cbShape, &QComboBox::currentIndexChanged, this, &TEdMyCompForm::ShapeChanged);
}

void TEdMyCompForm::ShapeChanged(int Index)
{
    if (Index < 0)
        return;
    const bool line = FMyControl->MyTag_() == 20;
    if (line) {
        seW->setEnabled(true);
        seH->setEnabled(true);
    }
    const ThvType o = FMyControl->hvType(TShapeValue(Index));
    // FPos changes only with a swap. Choosing another shape of the same orientation turns nothing,
    // but for a line it sets the thickness: 2 for index 0 or 2, otherwise 5, in the height field
    // when horizontal and in the width field if not. An unknown start position (below 0) counts as
    // a change of orientation.
    if (o != hvNo && FMyControl->TypeHV() != hvNo) {
        if (FPos < 0 || o != FMyControl->hvType(TShapeValue(FPos))) {
            SwapSizeFields(seX, seY, seW, seH, true);
            FPos = Index;
        } else if (line) {
            // Same orientation: line against bus takes its thickness.
            (o == hvHorizontal ? seH : seW)->setValue(Index == 0 || Index == 2 ? 2 : 5);
        }
    }
    // Both fields were unlocked above, so the thickness field of the new orientation has to be
    // locked again, whether or not a swap took place.
    if (line) {
        const ThvType now = FMyControl->hvType(TShapeValue(Index));
        seH->setEnabled(now != hvHorizontal);
        seW->setEnabled(now != hvVertical);
    }
}

void TEdMyCompForm::bbSaveClick()
{
    TMyControl *c = FMyControl.get();
    if (auto *mc = dynamic_cast<TMyComponent *>(c)) {
        if (cbShape->currentIndex() >= 0 && cbShape->isEnabled())
            mc->SetShapeValue(cbShape->currentIndex());
        if (!c->MyControlStyle().contains(mcsNoColor) && cbColor->currentIndex() >= 0)
            mc->SetNColor1(cbColor->currentIndex());
    }
    applyCaptionPage();
    if (edInstr)
        c->SetKadrInstr(edInstr->text());
    TEdMyControlCompForm::bbSaveClick();
}
