#pragma once

// The font dialog "with effects": the toolkit's font choice (family, style,
// size, strike-out, underline) with the colour of the text among the
// effects, as the system font dialog offers it: the sixteen standard colours,
// and the font's own colour first when it is none of them.

#include "platform/core/Colors.h"

#include <QFontDialog>

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class TFont;

// How a colour is named in the list; empty: by its stream name ("clRed").
using TColorNamer = std::function<QString(TColor)>;

class TFontEffectsDialog : public QFontDialog
{
    Q_OBJECT
public:
    TFontEffectsDialog(const TFont &Font, QWidget *Parent = nullptr, const TColorNamer &ColorName = {});

    TColor SelectedColor() const;
    void SetSelectedColor(TColor Color);
    // Font takes the choice: name, size, style and colour.
    void AssignTo(TFont &Font) const;

    QComboBox *cbColor;

private:
    void showColor();
    TColorNamer FColorName;
    QLineEdit *FSample = nullptr;
};

// Shows the dialog on Font through the dialog service; on OK Font takes the
// choice and true is returned.
bool ChooseFontWithEffects(TFont &Font, QWidget *Parent = nullptr, const TColorNamer &ColorName = {});
