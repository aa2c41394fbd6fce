/*
 * Builds the trend's settings form, copies the trend's values into the controls and writes them
 * back when the user accepts. ShowTrendDial drives the cycle: LoadFrom once, then a modal run and
 * ApplyTo, repeated while a number is bad. The six colours have no control that holds them, so
 * they live in the Colors array, whose index order is shared by the labels, LoadFrom and ApplyTo.
 * registerTrendDial must run before a trend can open the form.
 */
#include "elements/kinds/TrendDial.h"

#include "elements/kinds/Trend.h"
#include "foundation/VexDialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace
{
// Made without a parent; the form layout takes the box over when its row is added. A QSpinBox
// pulls setValue into its range, so LoadFrom shows an out-of-range setting as the nearest limit
// and ApplyTo then stores that limit: a grid step of 1 comes back as 2.
QSpinBox *spin(int Min, int Max)
{
    auto *s = new QSpinBox;
    s->setRange(Min, Max);
    return s;
}

// A number with the program's decimal point ".".
std::optional<double> number(const QString &Text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(Text.trimmed(), &ok);
    // QLocale parses "inf" and "nan" successfully, so the finite test is what keeps them out of
    // the scale limits.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString numberText(double V)
{
    // Fifteen significant digits show 0.1 as "0.1" without binary noise. A value that needs more
    // digits is shortened on its way through the dialog: 1/3 returns as 0.333333333333333.
    return QLocale::c().toString(V, 'g', 15);
}
} // namespace

TTrendDial::TTrendDial(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TrendDial"));
    setWindowTitle(QStringLiteral("        Настройка параметров графика"));
    auto *main = new QVBoxLayout(this);
    auto *grid = new QFormLayout;
    seStepX = spin(2, 30000);
    seStepY = spin(2, 30000);
    seRight = spin(1, 30000);
    seTop = spin(19, 30000);
    seWidthGraph = spin(1, 22);
    seInterval = spin(int(MinTrendInterval), 30000);
    seTimeView = spin(1, 3600);
    grid->addRow(QStringLiteral("Шаг сетки по  времени (пкс)"), seStepX);
    grid->addRow(QStringLiteral("Шаг сетки по значению (пкс)"), seStepY);
    grid->addRow(QStringLiteral("Отступ от графика справа"), seRight);
    grid->addRow(QStringLiteral("Отступ от графика сверху"), seTop);
    grid->addRow(QStringLiteral("Ширина графика (пкс)"), seWidthGraph);
    grid->addRow(QStringLiteral("Время обновления  (млс)"), seInterval);
    grid->addRow(QStringLiteral("За период (сек)"), seTimeView);
    edMin = new QLineEdit;
    edMax = new QLineEdit;
    edControl = new QLineEdit;
    edCaption = new QLineEdit;
    grid->addRow(QStringLiteral("Минимум"), edMin);
    grid->addRow(QStringLiteral("Максимум"), edMax);
    grid->addRow(QStringLiteral("Контрольное"), edControl);
    grid->addRow(QStringLiteral("Название графика"), edCaption);
    main->addLayout(grid);

    cbAprox = new QCheckBox(QStringLiteral("Апроксимация"));
    cbStop = new QCheckBox(QStringLiteral("Останов графика"));
    cbRestart = new QCheckBox(QStringLiteral("Начать работу графика сначала"));
    cbAuto = new QCheckBox(QStringLiteral("Автомасштабирование по значению"));
    for (QCheckBox *c : {cbAprox, cbStop, cbRestart, cbAuto})
        main->addWidget(c);
    // Automatic scaling sets the limits itself, so the two fields are locked while the box is on.
    // They keep their text, and ApplyTo still checks it.
    connect(cbAuto, &QCheckBox::toggled, this, [this](bool on) {
        edMin->setEnabled(!on);
        edMax->setEnabled(!on);
    });

    auto *show = new QGroupBox(QStringLiteral("Показывать на графике:"));
    auto *sl = new QVBoxLayout(show);
    cbTop = new QCheckBox(QStringLiteral("Название"));
    cbLeft = new QCheckBox(QStringLiteral("Вертикальную шкалу "));
    cbBottom = new QCheckBox(QStringLiteral("Горизонтальную шкалу "));
    cbInfo = new QCheckBox(QStringLiteral("Информационную панель"));
    cbRight = new QCheckBox(QStringLiteral("Отступ справа от графика"));
    for (QCheckBox *c : {cbTop, cbLeft, cbBottom, cbInfo, cbRight})
        sl->addWidget(c);
    main->addWidget(show);

    auto *colors = new QGroupBox(QStringLiteral("Настройка цвета"));
    auto *cl = new QGridLayout(colors);
    // Same order as Colors, as the array in LoadFrom and as the colour setters in ApplyTo;
    // reordering one means reordering all four.
    static const char *const names[6] = {"Сетка", "График", "Фон", "Общий", "Текст", "Название"};
    for (int i = 0; i < 6; ++i) {
        btColor[i] = new QPushButton;
        btColor[i]->setFixedSize(32, 18);
        // Three label and button pairs per row: i = 4 gives row 1, with the label in column 2 and
        // the button in column 3.
        cl->addWidget(new QLabel(QString::fromUtf8(names[i])), i / 3, (i % 3) * 2);
        cl->addWidget(btColor[i], i / 3, (i % 3) * 2 + 1);
        connect(btColor[i], &QPushButton::clicked, this, [this, i]() {
            // A system colour is resolved to RGB for the picker. Accepting stores a fixed RGB
            // value in its place, while cancelling leaves the system colour as it was.
            QColorDialog dlg(toQColor(ColorToRGB(Colors[i])), this);
            if (ExecModal(&dlg, dkColor) == mrOk) {
                const QColor c = dlg.selectedColor();
                Colors[i] = RGBColor(c.red(), c.green(), c.blue());
                showColor(i);
            }
        });
    }
    main->addWidget(colors);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("Применить"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
}

void TTrendDial::showColor(int Index)
{
    // Resolves system colours for display only; Colors keeps the original value.
    btColor[Index]->setStyleSheet(
        QStringLiteral("background: %1;").arg(toQColor(ColorToRGB(Colors[Index])).name()));
}

void TTrendDial::LoadFrom(TTrend *T)
{
    seStepX->setValue(T->StepHorizontalScale());
    seStepY->setValue(T->StepVerticalScale());
    seRight->setValue(T->OldSize().Right);
    seTop->setValue(T->OldSize().Top);
    seWidthGraph->setValue(T->WidthGraph());
    // Limited while still unsigned: a value above the int range could turn negative in the cast
    // and show as 25. A stored 60000 shows as 30000 and is saved so on accept.
    seInterval->setValue(int(std::min(T->Interval(), 30000u)));
    seTimeView->setValue(T->TimeView());
    cbAprox->setChecked(T->AproxOk());
    cbStop->setChecked(T->Stop());
    // A one-time command and not a setting of the trend, so it starts cleared on each load.
    cbRestart->setChecked(false);
    cbAuto->setChecked(T->AutoMinMax());
    edMin->setText(numberText(T->MinValue()));
    edMax->setText(numberText(T->MaxValue()));
    // Set here as well as in the toggled handler, because setChecked emits no signal when the
    // state stays the same.
    edMin->setEnabled(!T->AutoMinMax());
    edMax->setEnabled(!T->AutoMinMax());
    edControl->setText(numberText(T->CurentValue));
    edCaption->setText(T->Caption());
    const TTrendTypeSet s = T->TrendType();
    cbTop->setChecked(s.contains(V_Top));
    cbLeft->setChecked(s.contains(V_Left));
    cbBottom->setChecked(s.contains(V_Bottom));
    cbInfo->setChecked(s.contains(V_Info));
    cbRight->setChecked(s.contains(V_Right));
    const TColor c[6] = {T->ColorGrid(), T->ColorGraph(), T->ColorBackground(),
                         T->ColorAll(),  T->ColorText(),  T->ColorCaption()};
    for (int i = 0; i < 6; ++i) {
        Colors[i] = c[i];
        showColor(i);
    }
}

bool TTrendDial::ApplyTo(TTrend *T)
{
    // Every number is checked before anything is applied.
    QLineEdit *fields[3] = {edMin, edMax, edControl};
    double values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto v = number(fields[i]->text());
        if (!v) {
            MessageDlgAtMouse(
                QStringLiteral("'%1' is not a valid floating point value").arg(fields[i]->text()), mtError,
                mbOK, 0);
            // Focus goes to the first bad field, so the user lands on it when ShowTrendDial runs
            // the form again.
            fields[i]->setFocus();
            return false;
        }
        values[i] = *v;
    }
    double mn = values[0];
    const double mx = values[1];
    // The minimum must lie below the maximum. Equal or reversed limits keep the maximum and move
    // the minimum: 10 and 5 become 4.9 and 5.
    if (!(mn < mx))
        mn = mx - 0.1;
    TTrendTypeSet s;
    if (cbTop->isChecked())
        s.include(V_Top);
    if (cbLeft->isChecked())
        s.include(V_Left);
    if (cbBottom->isChecked())
        s.include(V_Bottom);
    if (cbInfo->isChecked())
        s.include(V_Info);
    if (cbRight->isChecked())
        s.include(V_Right);

    T->SetStepHorizontalScale(seStepX->value());
    T->SetStepVerticalScale(seStepY->value());
    T->SetWidthReightEmpty(seRight->value());
    T->SetHeightTopName(seTop->value());
    T->SetWidthGraph(seWidthGraph->value());
    T->SetInterval(unsigned(seInterval->value()));
    T->SetTimeView(seTimeView->value());
    T->SetAproxOk(cbAprox->isChecked());
    T->SetStop(cbStop->isChecked());
    T->SetMinValue(mn);
    T->SetMaxValue(mx);
    T->CurentValue = values[2];
    T->SetAutoMinMax(cbAuto->isChecked());
    T->SetCaption(edCaption->text());
    T->SetTrendType(s);
    T->SetColorGrid(Colors[0]);
    T->SetColorGraph(Colors[1]);
    T->SetColorBackground(Colors[2]);
    T->SetColorAll(Colors[3]);
    T->SetColorText(Colors[4]);
    T->SetColorCaption(Colors[5]);
    // Runs after the new settings are in place, so the restart works with them.
    if (cbRestart->isChecked())
        T->Cancel_();
    // Comes last: the caption and CurentValue were only stored, and this brings all the changes to
    // the screen together.
    T->Rebuild();
    return true;
}

void ShowTrendDial(TTrend *Trend)
{
    // A local object, destroyed on return. The trend is used again after the modal loop, so it
    // must outlive the dialog.
    TTrendDial dlg;
    dlg.LoadFrom(Trend);
    MoveFormToMouse(&dlg);
    FitFormToScreens(&dlg);
    // A bad field keeps the dialog open with nothing applied.
    for (int tries = 0; tries < 1000 && ExecModal(&dlg) == mrOk; ++tries)
        if (dlg.ApplyTo(Trend))
            return;
}

void registerTrendDial()
{
    TTrend::OpenSettings = ShowTrendDial;
}
