/*
 * Extends the toolkit's font dialog with a colour list and carries the result back into a TFont.
 * The constructor loads the font and builds the list, showColor tints the sample text whenever the
 * choice moves, and AssignTo writes everything out. ChooseFontWithEffects runs the whole round and
 * changes the caller's font only after OK.
 */
#include "foundation/FontDialog.h"

#include "foundation/VexDialogs.h"
#include "platform/vcl/FontMap.h"
#include "platform/vcl/Graphics.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace
{

QIcon swatch(TColor Color)
{
    QPixmap p(24, 12);
    p.fill(toQColor(ColorToRGB(Color)));
    QPainter painter(&p);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, p.width() - 1, p.height() - 1);
    return QIcon(p);
}

} // namespace

TFontEffectsDialog::TFontEffectsDialog(const TFont &Font, QWidget *Parent, const TColorNamer &ColorName)
    : QFontDialog(Parent), FColorName(ColorName)
{
    setObjectName(QStringLiteral("FontEffectsDialog"));
    // The toolkit's own widgets, so the colour can join the effects.
    setOption(QFontDialog::DontUseNativeDialog);
    setCurrentFont(FontForDialog(Font.qfont()));

    cbColor = new QComboBox(this);
    cbColor->setObjectName(QStringLiteral("cbColor"));
    auto *label = new QLabel(QStringLiteral("Цвет:"), this);
    label->setBuddy(cbColor);
    QGroupBox *effects = nullptr;
    // The dialog offers no accessor for its parts, so they are found by content: the first group
    // box holding a check box is the effects box, and a line edit in another box is the sample.
    for (QGroupBox *g : findChildren<QGroupBox *>()) {
        if (!effects && g->findChild<QCheckBox *>())
            effects = g;
        else if (!FSample)
            FSample = g->findChild<QLineEdit *>();
    }
    // Without a box layout to extend, the pair goes into a new row below the dialog's own grid.
    if (auto *box = effects ? qobject_cast<QBoxLayout *>(effects->layout()) : nullptr) {
        box->addWidget(label);
        box->addWidget(cbColor);
    } else if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(cbColor, row, 1);
    }
    SetSelectedColor(Font.Color());
    connect(cbColor, &QComboBox::currentIndexChanged, this, [this] { showColor(); });
}

void TFontEffectsDialog::SetSelectedColor(TColor Color)
{
    // Clearing and refilling move the current index; blocked, they cannot call showColor on a
    // half-built list, so it is called once at the end.
    const QSignalBlocker block(cbColor);
    cbColor->clear();
    const auto &standard = StandardColors();
    std::vector<TColor> listed;
    if (std::find(standard.begin(), standard.end(), Color) == standard.end())
        listed.push_back(Color);
    listed.insert(listed.end(), standard.begin(), standard.end());
    for (TColor c : listed)
        cbColor->addItem(swatch(c), FColorName ? FColorName(c) : ColorToString(c), int(c));
    // The entry is found in either case, since a colour outside the standard ones was put first.
    cbColor->setCurrentIndex(cbColor->findData(int(Color)));
    showColor();
}

TColor TFontEffectsDialog::SelectedColor() const
{
    return TColor(cbColor->currentData().toInt());
}

void TFontEffectsDialog::showColor()
{
    if (!FSample)
        return;
    QPalette p = FSample->palette();
    p.setColor(QPalette::Text, toQColor(ColorToRGB(SelectedColor())));
    FSample->setPalette(p);
}

void TFontEffectsDialog::AssignTo(TFont &Font) const
{
    const QFont f = currentFont();
    Font.SetName(f.family());
    // A font sized in pixels reports -1 here, and Font then keeps its size.
    if (f.pointSize() > 0)
        Font.SetSize(f.pointSize());
    TFontStyles style;
    if (f.bold())
        style.include(fsBold);
    if (f.italic())
        style.include(fsItalic);
    if (f.underline())
        style.include(fsUnderline);
    if (f.strikeOut())
        style.include(fsStrikeOut);
    Font.SetStyle(style);
    Font.SetColor(SelectedColor());
}

bool ChooseFontWithEffects(TFont &Font, QWidget *Parent, const TColorNamer &ColorName)
{
    TFontEffectsDialog dlg(Font, Parent, ColorName);
    if (ExecModal(&dlg) != mrOk)
        return false;
    dlg.AssignTo(Font);
    return true;
}
