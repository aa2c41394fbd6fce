#include "properties/Color.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

struct SystemColour {
    const char *hint;
    TColor color;
    const char *label; // the short label beside some panels
};

const SystemColour kSystemColours[] = {
    {"Фон органа управления", clHighlight, ""},
    {"Фон многооконного приложения", clAppWorkSpace, ""},
    {"Рамка вокруг неактивного окна", clInactiveBorder, ""},
    {"Рамка вокруг активного окна", clActiveBorder, ""},
    {"Текст заголовка активного окна", clCaptionText, ""},
    {"Текст в окне", clWindowText, ""},
    {"Текст меню", clMenuText, "Текст Меню"},
    {"Фон окна", clWindow, "Окно"},
    {"Фон меню", clMenu, "Фон Меню"},
    {"Заголовок неактивного окна", clInactiveCaption, "Неактивн Загол"},
    {"Заголовок активного окна", clActiveCaption, "Активный Загол"},
    {"Рабочий стол", clBackground, "Рабочий Стол"},
    {"Полоса прокрутки", clScrollBar, "Полоса Прокрут"},
    {"Рамка окна", clWindowFrame, ""},
    {"Фон подсказки", clInfoBk, ""},
    {"Текст подсказки", clInfoText, ""},
    {"Свет 3D элементов", cl3DLight, ""},
    {"Темная тень 3D элементов", cl3DDkShadow, ""},
    {"Выбранная кнопка", clBtnHighlight, ""},
    {"Текст заголовка неактивного окна", clInactiveCaptionText, ""},
    {"Текст кнопок", clBtnText, ""},
    {"Серый текст", clGrayText, ""},
    {"Тень кнопок", clBtnShadow, ""},
    {"Фон кнопок", clBtnFace, ""},
    {"Текст органа управления", clHighlightText, ""},
};

void paintPanel(QWidget *w, TColor c, const QString &text, TColor textColor)
{
    const QColor bg = toQColor(ColorToRGB(c));
    const QColor fg = toQColor(textColor);
    w->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2; border: 1px solid gray;").arg(bg.name(), fg.name()));
    if (auto *b = qobject_cast<QPushButton *>(w))
        b->setText(text);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(text);
}

// Each of red, green and blue becomes 0 where the panel's byte is 128 or more, else 255.
TColor contrastOf(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    const auto flip = [](int v) { return v >= 128 ? 0 : 255; };
    return RGBColor(flip(GetRValue(rgb)), flip(GetGValue(rgb)), flip(GetBValue(rgb)));
}

const char *kSection = "ColorForm";

} // namespace

const std::vector<TColor> &TColorForm::GridColors()
{
    static const std::vector<TColor> colours = {clBlack, clMaroon,  clGreen,  clOlive, clNavy, clPurple,
                                                clTeal,  clGray,    clSilver, clRed,   clLime, clYellow,
                                                clBlue,  clFuchsia, clAqua,   clWhite};
    return colours;
}

TColorForm::TColorForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ColorForm"));
    setWindowTitle(QStringLiteral("Определить цвет"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *root = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    auto *grid = new QGridLayout;
    grid->setSpacing(1);
    const auto &colours = GridColors();
    for (int i = 0; i < int(colours.size()); ++i) {
        auto *b = new QPushButton(this);
        b->setFixedSize(28, 28);
        paintPanel(b, colours[std::size_t(i)], {}, clBlack);
        connect(b, &QPushButton::clicked, this, [this, i] { pick(GridColors()[std::size_t(i)]); });
        GridButtons.push_back(b);
        grid->addWidget(b, i / 4, i % 4);
    }
    left->addLayout(grid);
    LblColor = new QLabel(this);
    LblColor->setObjectName(QStringLiteral("LblColor"));
    LblColor->setMinimumHeight(32);
    left->addWidget(LblColor);
    left->addStretch();
    root->addLayout(left);

    auto *sys = new QGridLayout;
    sys->setSpacing(2);
    int row = 0;
    for (const SystemColour &s : kSystemColours) {
        auto *b = new QPushButton(this);
        b->setFixedSize(36, 18);
        b->setToolTip(QString::fromUtf8(s.hint));
        paintPanel(b, s.color, {}, clBlack);
        const TColor c = s.color;
        connect(b, &QPushButton::clicked, this, [this, c] { pick(c); });
        SystemPanels.push_back(b);
        const int col = (row % 2) * 2;
        sys->addWidget(b, row / 2, col);
        sys->addWidget(new QLabel(QString::fromUtf8(s.label), this), row / 2, col + 1);
        ++row;
    }
    root->addLayout(sys);

    auto *buttons = new QVBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Button2 = new QPushButton(QStringLiteral("Другой"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button2, &QPushButton::clicked, this, &TColorForm::otherColor);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(Button2);
    buttons->addStretch();
    root->addLayout(buttons);
    adjustSize();

    TIniFile ini(LocalTempTmpName);
    const QString sec = QString::fromLatin1(kSection);
    setGeometry(ini.ReadInteger(sec, QStringLiteral("Left"), x()),
                ini.ReadInteger(sec, QStringLiteral("Top"), y()),
                ini.ReadInteger(sec, QStringLiteral("Width"), width()),
                ini.ReadInteger(sec, QStringLiteral("Height"), height()));
    FitFormToScreens(this);
}

TColorForm::~TColorForm()
{
    // A state file that cannot be written only loses the position.
    try {
        TIniFile ini(LocalTempTmpName);
        const QString sec = QString::fromLatin1(kSection);
        ini.WriteInteger(sec, QStringLiteral("Left"), x());
        ini.WriteInteger(sec, QStringLiteral("Top"), y());
        ini.WriteInteger(sec, QStringLiteral("Width"), width());
        ini.WriteInteger(sec, QStringLiteral("Height"), height());
    } catch (...) {
    }
}

void TColorForm::SetColor(TColor Color)
{
    FColor = Color;
    const auto &colours = GridColors();
    FForeground = -1;
    for (int i = 0; i < int(colours.size()); ++i)
        if (colours[std::size_t(i)] == Color)
            FForeground = i;
    for (int i = 0; i < int(GridButtons.size()); ++i)
        GridButtons[std::size_t(i)]->setText(i == FForeground ? QStringLiteral("FG") : QString());
    paintPanel(LblColor, Color, {}, clBlack);
    for (std::size_t i = 0; i < SystemPanels.size(); ++i) {
        const TColor c = kSystemColours[i].color;
        paintPanel(SystemPanels[i], c, c == Color ? QStringLiteral("FG") : QString(), contrastOf(c));
    }
}

void TColorForm::pick(TColor Color)
{
    SetColor(Color);
    accept();
}

void TColorForm::otherColor()
{
    QColorDialog dlg(this);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    dlg.setCurrentColor(toQColor(ColorToRGB(FColor)));
    TDialogQuestion q;
    q.Kind = dkColor;
    q.Caption = dlg.windowTitle();
    if (ExecQuestion(&dlg, q) != mrOk)
        return;
    const QColor c = dlg.currentColor();
    // The picker stays open with the new colour.
    SetColor(RGBColor(c.red(), c.green(), c.blue()));
}

int ExecuteColorForm(TColor &Color)
{
    TColorForm f;
    f.SetColor(Color);
    const int r = ExecModal(&f);
    if (r == mrOk)
        Color = f.Color();
    return r;
}
