/*
 * Shows a dialog that edits a canvas's grid and writes changes straight into it. ExecuteGridDialog
 * copies the grid, fills the dialog through SetGridXY or SetGridColor, and puts the copy back
 * unless the dialog ends with OK. Both fill methods share two spin boxes, so they set the mode
 * first and detach the boxes while loading. Once attached, a change in a connected box runs
 * BitBtn1Click, which reads the mode to choose which grid values to write.
 */
#include "properties/SetGrid.h"

#include "editor/MScrBx.h"
#include "foundation/VexDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFSetGrid::TFSetGrid(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSetGrid"));
    setWindowTitle(QStringLiteral("Сетка"));
    setWindowFlags(Qt::Tool);
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const auto row = [&](int r, QLabel *&l, QSpinBox *&s, const char *name, const char *caption, int lo) {
        l = new QLabel(QString::fromUtf8(caption), this);
        s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, 100);
        grid->addWidget(l, r, 0);
        grid->addWidget(s, r, 1);
    };
    row(0, LX, SEX, "SEX", "Размер сетки по горизонтали :", 0);
    row(1, LY, SEY, "SEY", "Размер сетки по вертикали :", 0);
    row(2, LM, SEM, "SEM", "Жирная полоса через :", 2);
    row(3, LDX, SEDX, "SEDX", "Сдвижка по горизонтали :", -100);
    row(4, LDY, SEDY, "SEDY", "Сдвижка по вертикали :", -100);
    root->addLayout(grid);
    cbDefault = new QCheckBox(QStringLiteral("Использовать для новых схем"), this);
    root->addWidget(cbDefault);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        accept();
    });
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    // Closing this way undoes nothing here; ExecuteGridDialog restores the grid when it sees a
    // result other than OK.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *apply = new QPushButton(QStringLiteral("Применить"), this);
    connect(apply, &QPushButton::clicked, this, &TFSetGrid::BitBtn1Click);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    root->addLayout(buttons);
    setProperty("HelpContext", 61300);
}

// Drops the old connections even when attaching, so a repeated call cannot make one change run
// BitBtn1Click twice.
void TFSetGrid::attach(bool On)
{
    QSpinBox *boxes[] = {SEX, SEY, SEM, SEDX, SEDY};
    for (QSpinBox *s : boxes)
        disconnect(s, nullptr, this, nullptr);
    FAttached = On;
    if (!On)
        return;
    // Mode 2 connects just SEX and SEY, the first two of the array, so Status_ must be set before
    // this call.
    const int n = Status_ == 2 ? 2 : 5;
    for (int i = 0; i < n; ++i)
        connect(boxes[i], &QSpinBox::valueChanged, this, [this] { BitBtn1Click(); });
}

void TFSetGrid::SetGridXY(TMSB *VSB)
{
    VScrollBox = VSB;
    Status_ = 1;
    // Changing a range or value can emit valueChanged; with the boxes still attached, BitBtn1Click
    // would write half-loaded values into the grid.
    attach(false);
    SEM->setMaximum(1000);
    // The ranges come before the values because a spin box clamps setValue to its current range.
    SEX->setRange(MinGridStep, 1000);
    SEY->setRange(MinGridStep, 1000);
    LX->setText(QStringLiteral("Размер сетки по горизонтали :"));
    LY->setText(QStringLiteral("Размер сетки по вертикали :"));
    for (QWidget *w :
         {static_cast<QWidget *>(LM), static_cast<QWidget *>(SEM), static_cast<QWidget *>(LDX),
          static_cast<QWidget *>(SEDX), static_cast<QWidget *>(LDY), static_cast<QWidget *>(SEDY)})
        w->setVisible(true);
    const TMnemoGrid *g = VSB->Grid();
    SEM->setValue(g->GridMain());
    SEX->setValue(g->GridWidth());
    SEY->setValue(g->GridHeight());
    SEDX->setValue(g->GridDWidth());
    SEDY->setValue(g->GridDHeight());
    attach(true);
    setProperty("HelpContext", 61300);
}

void TFSetGrid::SetGridColor(TMSB *VSB)
{
    VScrollBox = VSB;
    Status_ = 2;
    attach(false);
    resize(260, height());
    LX->setText(QStringLiteral("Цвет сетки основной :"));
    LY->setText(QStringLiteral("Цвет сетки дополнительной :"));
    // This replaces the step range; SetGridXY sets its own again, so one dialog can switch modes.
    SEX->setRange(0, 15);
    SEY->setRange(0, 15);
    // Grey levels 0..15 are bits 4..7 of the colour.
    SEX->setValue((VSB->Grid()->GridColorB() >> 4) & 0x0F);
    SEY->setValue((VSB->Grid()->GridColorS() >> 4) & 0x0F);
    for (QWidget *w :
         {static_cast<QWidget *>(LM), static_cast<QWidget *>(SEM), static_cast<QWidget *>(LDX),
          static_cast<QWidget *>(SEDX), static_cast<QWidget *>(LDY), static_cast<QWidget *>(SEDY)})
        w->setVisible(false);
    attach(true);
    setProperty("HelpContext", 61400);
}

void TFSetGrid::BitBtn1Click()
{
    if (!VScrollBox)
        return;
    TMnemoGrid *g = VScrollBox->Grid();
    if (Status_ == 1) {
        g->SetGridMain(SEM->value());
        g->SetGridWidth(SEX->value());
        g->SetGridHeight(SEY->value());
        g->SetGridDWidth(SEDX->value());
        g->SetGridDHeight(SEDY->value());
    } else if (Status_ == 2) {
        // Inverse of the load in SetGridColor: level 13 gives 208 in each channel, and 208 >> 4 is
        // 13 again. The low four bits are lost, so 210 comes back as 208.
        const auto grey = [](int level) { return RGBColor(level * 16, level * 16, level * 16); };
        g->SetGridColorB(grey(SEX->value()));
        g->SetGridColorS(grey(SEY->value()));
    }
    VScrollBox->viewport()->update();
}

bool ExecuteGridDialog(TMSB *Box, int Mode, QWidget *Parent)
{
    if (!Box)
        return false;
    // The edits reach the canvas while the dialog is open, so the old values must be copied before
    // it is filled.
    TMnemoGrid saved;
    saved.Assign(Box->Grid());
    TFSetGrid dlg(Parent);
    if (Mode == 2)
        dlg.SetGridColor(Box);
    else
        dlg.SetGridXY(Box);
    if (ExecModal(&dlg) != mrOk) {
        Box->Grid()->Assign(&saved);
        Box->viewport()->update();
        return false;
    }
    // False means either a cancelled dialog or an unticked box; the caller cannot tell them apart.
    return dlg.cbDefault->isChecked();
}
