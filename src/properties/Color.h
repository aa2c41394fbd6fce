#pragma once

// The program's colour choice "Определить цвет": sixteen standard colours,
// the system colours by name and the standard colour dialog for any other.

#include "platform/core/Colors.h"

#include "foundation/mForms.h"

#include <vector>

class QLabel;
class QPushButton;

class TColorForm : public TMForm
{
    Q_OBJECT
public:
    explicit TColorForm(QWidget *parent = nullptr);
    ~TColorForm() override;

    // Presets the picker: the grid's foreground, the sample and the "FG" marks.
    void SetColor(TColor Color);
    TColor Color() const { return FColor; }
    // The grid's foreground index, -1 for a colour not in the grid.
    int ForegroundIndex() const { return FForeground; }

    QLabel *LblColor;
    std::vector<QPushButton *> GridButtons;  // the 16-colour grid
    std::vector<QPushButton *> SystemPanels; // one per system colour, its name as tool tip
    QPushButton *Button2;                    // "Другой"

private:
    void pick(TColor Color);
    void otherColor();
    TColor FColor = clBlack;
    int FForeground = -1;
};

// How the picker names a colour to the user: a grid colour or a system colour
// by its Russian name, any other as "#RRGGBB", as the colour dialog writes it.
QString ColorCaption(TColor Color);
// The colour a text names: a caption of ColorCaption (any letter case), or a
// colour as files write it ("clRed", "$000000FF", a decimal number).
bool ColorFromCaption(const QString &Text, TColor &Color);

// Creates the picker preset with Color over Parent (the active window when
// none), shows it modally and on OK writes the chosen colour back; returns
// the modal result.
int ExecuteColorForm(TColor &Color, QWidget *Parent = nullptr);
