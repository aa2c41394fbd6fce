/*
 * Asks which slanted polyline segments are to be straightened and turns the answer into a pixel
 * limit for each axis. The choice lives only in the widgets: Prepare presets them before a
 * showing, and Limits reads them afterwards. Prepare leaves the radio buttons alone, so a dialog
 * that is shown again keeps the option chosen last.
 */
#include "properties/uAlignPoliLine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

TfmAlignPoliLine::TfmAlignPoliLine(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAlignPoliLine"));
    setWindowTitle(QStringLiteral("Выровнять участки полилинии"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto *v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Будут выровнены участки:"), this);
    v->addWidget(Label1);
    RadioButton1 = new QRadioButton(QStringLiteral("С наклоном не более 2-х шагов сетки"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    v->addWidget(RadioButton1);
    auto *row = new QHBoxLayout;
    RadioButton2 = new QRadioButton(QStringLiteral("С наклоном не более"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The range also clamps what Prepare sets: a grid step of 0 gives 1, and a step of 60000 gives
    // 100000 instead of 120000.
    SpinEdit1->setRange(1, 100000);
    Label2 = new QLabel(QStringLiteral("пкс"), this);
    row->addWidget(RadioButton2);
    row->addWidget(SpinEdit1);
    row->addWidget(Label2);
    row->addStretch();
    v->addLayout(row);
    RadioButton3 = new QRadioButton(QStringLiteral("Любые диагональные участки"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    v->addWidget(RadioButton3);
    cbAll = new QCheckBox(QStringLiteral("Выровнять все выделенные полилинии"), this);
    cbAll->setObjectName(QStringLiteral("cbAll"));
    v->addWidget(cbAll);
    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // One switch fires toggled twice, for the button going off and the one going on; radioChanged
    // only reads the present state, so the repeat does no harm.
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3})
        connect(r, &QRadioButton::toggled, this, [this] { radioChanged(); });
    // RadioButton1 was checked before the signals were connected, so the spin box gets its first
    // enabled state here.
    radioChanged();
}

void TfmAlignPoliLine::radioChanged()
{
    SpinEdit1->setEnabled(RadioButton2->isChecked());
}

void TfmAlignPoliLine::Prepare(int GridWidth, int GridHeight)
{
    // A grid of 20 by 10 presets 40, since the larger step counts.
    SpinEdit1->setValue(2 * std::max(GridWidth, GridHeight));
    cbAll->setChecked(false);
}

void TfmAlignPoliLine::Limits(int GridWidth, int GridHeight, int &dX, int &dY) const
{
    if (RadioButton1->isChecked()) {
        // Each axis follows its own grid step: a 20 by 10 grid gives dX = 40 and dY = 20, whereas
        // the pixel option uses one number for both.
        dX = 2 * GridWidth;
        dY = 2 * GridHeight;
    } else if (RadioButton2->isChecked()) {
        dX = dY = SpinEdit1->value();
    } else {
        // Stands for no limit. Compare against it only; adding to it would overflow an int.
        dX = dY = INT_MAX;
    }
}
