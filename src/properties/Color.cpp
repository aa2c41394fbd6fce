/*
 * Lets the user choose a colour from sixteen standard ones, a table of system colours or a free
 * picker, and converts colours to names and back. ExecuteColorForm is the way in: it preloads the
 * form, runs it modally and hands the colour back on OK. A click on a panel chooses and closes at
 * once, while the free picker just sets the current colour and leaves the form open. The panels,
 * the captions and the "FG" mark depend on the same two tables, whose order ties buttons to
 * colours.
 */
#include "properties/Color.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/WindowFrame.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace
{

struct SystemColour {
    // Serves as the panel's tooltip and as the colour's name in ColorCaption and ColorFromCaption,
    // so changing the text also changes what can be typed.
    const char *hint;
    TColor color;
    const char *label; // the short label beside some panels
};

// SystemPanels is filled in this order and SetColor finds each panel's colour by the same index.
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

// The background may be a system colour, so it is resolved to RGB first. The text colour is not
// resolved, so callers must pass a plain RGB value. Setting the text works for buttons and labels;
// another widget just gets the style.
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

// The names of the grid's sixteen colours, in its order.
const char *const kGridNames[] = {"Чёрный",      "Тёмно-красный", "Зелёный",      "Оливковый",
                                  "Тёмно-синий", "Пурпурный",     "Сине-зелёный", "Серый",
                                  "Серебристый", "Красный",       "Салатовый",    "Жёлтый",
                                  "Синий",       "Фуксия",        "Голубой",      "Белый"};

// Each of red, green and blue becomes 0 where the panel's byte is 128 or more, else 255.
TColor contrastOf(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    // Each channel is judged alone: (200, 100, 50) becomes (0, 255, 255). Middle grey also stays
    // readable, as 128 gives 0 and 127 gives 255.
    const auto flip = [](int v) { return v >= 128 ? 0 : 255; };
    return RGBColor(flip(GetRValue(rgb)), flip(GetGValue(rgb)), flip(GetBValue(rgb)));
}

const char *kSection = "ColorForm";

} // namespace

// Values are compared as stored, without resolving system colours, so a system colour keeps its
// own name even when it looks the same as a standard one. The standard names are tried first.
QString ColorCaption(TColor Color)
{
    const auto &grid = StandardColors();
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (grid[i] == Color)
            return QString::fromUtf8(kGridNames[i]);
    for (const SystemColour &s : kSystemColours)
        if (s.color == Color)
            return QString::fromUtf8(s.hint);
    // A set top byte means the value is no plain RGB colour, so it must not be cut down to the hex
    // form below.
    if ((quint32(Color) >> 24) != 0)
        return ColorToString(Color); // a special value (clNone, clDefault)
    // Two digits for each channel, padded with zero, red first: red 10, green 11, blue 12 gives
    // "#0A0B0C".
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(Color), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(Color), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(Color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The reverse of ColorCaption, trying the names in the same order and ignoring case and outer
// spaces. An empty text returns false and leaves Color untouched.
bool ColorFromCaption(const QString &Text, TColor &Color)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return false;
    const auto &grid = StandardColors();
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (t.compare(QString::fromUtf8(kGridNames[i]), Qt::CaseInsensitive) == 0) {
            Color = grid[i];
            return true;
        }
    for (const SystemColour &s : kSystemColours)
        if (t.compare(QString::fromUtf8(s.hint), Qt::CaseInsensitive) == 0) {
            Color = s.color;
            return true;
        }
    // A text of this shape is decided here: bad hex digits return false without a try at
    // StringToColor. Other lengths after "#" fall through to it.
    if (t.startsWith(QLatin1Char('#')) && t.size() == 7) {
        bool ok = false;
        const uint rgb = t.mid(1).toUInt(&ok, 16);
        if (!ok)
            return false;
        Color = RGBColor(int(rgb >> 16), int(rgb >> 8), int(rgb));
        return true;
    }
    return StringToColor(t, Color);
}

TColorForm::TColorForm(QWidget *parent) : TMForm(parent)
{
    setObjectName(QStringLiteral("ColorForm"));
    setWindowTitle(QStringLiteral("Определить цвет"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *root = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    auto *grid = new QGridLayout;
    grid->setSpacing(1);
    const auto &colours = StandardColors();
    for (int i = 0; i < int(colours.size()); ++i) {
        auto *b = new QPushButton(this);
        b->setFixedSize(28, 28);
        paintPanel(b, colours[std::size_t(i)], {}, clBlack);
        b->setToolTip(ColorCaption(colours[std::size_t(i)]));
        connect(b, &QPushButton::clicked, this, [this, i] { pick(StandardColors()[std::size_t(i)]); });
        // Kept in the order of StandardColors, since SetColor marks a button by its colour's
        // index.
        GridButtons.push_back(b);
        // Four buttons to a row: index 5 lands in row 1, column 1.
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
        // The value is copied so that the click handler holds the colour itself and not a
        // reference to the loop variable.
        const TColor c = s.color;
        connect(b, &QPushButton::clicked, this, [this, c] { pick(c); });
        SystemPanels.push_back(b);
        // Entries go in pairs, each taking a panel column and a label column: entry 3 stands in
        // grid row 1 with its panel in column 2 and its label in column 3.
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
    // The size has to be settled before the centring below, which uses the frame's width and
    // height.
    adjustSize();

    // Where the user left it; a first opening stands over the window it was
    // opened from. The bounds are the outer frame, fitted on the screens.
    TTempTmp state(this, LocalTempTmpName);
    state.SetSectionName(QString::fromLatin1(kSection));
    // INT_MIN stands for a missing value, so stored bounds are used just when both Left and Top
    // exist. Otherwise the form is centred: over a window centred at (500, 400), a 300 by 200
    // frame starts at (350, 300).
    if (state.ReadInteger(QStringLiteral("Left"), INT_MIN) != INT_MIN &&
        state.ReadInteger(QStringLiteral("Top"), INT_MIN) != INT_MIN)
        state.LoadBounds(40);
    else if (parent)
        SetWindowFrameRect(this, QRect(parent->window()->frameGeometry().center() -
                                           QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2),
                                       frameGeometry().size()));
    FitFormToScreens(this);
    AfterConstruction();
}

TColorForm::~TColorForm()
{
    // A state file that cannot be written only loses the position.
    try {
        TTempTmp state(this, LocalTempTmpName);
        state.SetSectionName(QString::fromLatin1(kSection));
        state.SaveBounds();
    } catch (...) {
    }
}

// Makes Color current and redraws the marks, without closing the form. FForeground is the index
// among the standard colours, or -1 when Color is not one of them, and then no grid button is
// marked.
void TColorForm::SetColor(TColor Color)
{
    FColor = Color;
    const auto &colours = StandardColors();
    FForeground = -1;
    for (int i = 0; i < int(colours.size()); ++i)
        if (colours[std::size_t(i)] == Color)
            FForeground = i;
    for (int i = 0; i < int(GridButtons.size()); ++i)
        GridButtons[std::size_t(i)]->setText(i == FForeground ? QStringLiteral("FG") : QString());
    paintPanel(LblColor, Color, {}, clBlack);
    for (std::size_t i = 0; i < SystemPanels.size(); ++i) {
        const TColor c = kSystemColours[i].color;
        // The panel is restyled as a whole, because its mark needs a text colour that contrasts
        // with its own background.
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
    // The current colour may be a system colour, which the Qt dialog cannot show until it is
    // resolved to RGB.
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

// Color is both the starting value and the result, and it changes just when the answer is mrOk.
// The form lives on the stack, so its position is saved by the destructor on return, after a
// cancel too.
int ExecuteColorForm(TColor &Color, QWidget *Parent)
{
    // Owned by the window it is opened from, so it opens above that window
    // (a stay-on-top inspector included), never hidden beneath it.
    TColorForm f(Parent ? Parent : QApplication::activeWindow());
    f.SetColor(Color);
    const int r = ExecModal(&f);
    if (r == mrOk)
        Color = f.Color();
    return r;
}
