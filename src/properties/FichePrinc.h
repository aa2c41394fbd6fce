#pragma once

// "Редактор Элементов": the window in which the picture of one user element
// kind is drawn. It keeps the shape layers, shows them on the drawing canvas,
// keeps the part texts in the script text panel and previews the script in
// the test panel. Made once per program run and reused.

#include "platform/core/Colors.h"
#include "properties/ShapeScript.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QWidget;
class TAny;
class TShapeCanvas;

// "Параметры": the drawing size, the three line widths and the grid step.
class TfmProperties : public QDialog
{
    Q_OBJECT
public:
    explicit TfmProperties(QWidget *parent = nullptr);
    QSpinBox *seHeight, *seWidth, *seGrid, *seLine1, *seLine2, *seLine3;
    QPushButton *btnSave, *btnCancel;
    // Stores the six values into Picture when every field holds a number;
    // otherwise names the empty field and stores nothing.
    bool Store(TShapePicture &Picture);
    void Load(const TShapePicture &Picture);
};

class TFichePrinc : public QDialog
{
    Q_OBJECT
public:
    explicit TFichePrinc(QWidget *parent = nullptr);
    ~TFichePrinc() override;

    // What the caller sets before showing and reads after OK.
    QSpinBox *seMin, *seMax;
    QStringList FPaint_;
    void SetGridStep(int Step);

    TShapePicture &Picture() { return FPic; }
    TShapeCanvas *Canvas() const { return FCanvas; }
    TfmProperties *Properties() const { return FProps; }
    TAny *Any_() const { return FAny.get(); }
    int ValueCount() const { return FValueCount; }

    // ---- the window's commands
    void Opening();
    void UpdateLayers();
    void AddLayer(int Min, int Max);
    void DrawFromText();    // "Нарисовать из текста"
    void SaveToText();      // "Сохранить нарисованное в текст"
    void SaveAndExit();     // "Сохранить и выйти"
    void ExitAsked();       // "Выйти" and "Закрыть"
    void ToggleTest();      // "Тест ->"
    void ShowParameters();  // "Параметры"
    void SetTextPanel(bool Shown);
    void ChooseLayer(int Index);
    void DrawPicture();

    // Controls the tests reach.
    QPlainTextEdit *MemoBegin, *MemoEnd, *MemoBig;
    QPlainTextEdit *ValueMemo(int k) const;
    QCheckBox *ValueCheck(int k) const;
    QComboBox *cbLayer, *cbPenColor, *cbPenStyle, *cbPenWidth, *cbPenMode, *cbBrushColor, *cbBrushStyle;
    QCheckBox *cbGrid, *cbText, *cbBegin, *cbEnd;
    QWidget *TextPanel, *TestPanel;
    QLabel *LabelEnd;
    QSpinBox *seTestValue, *seTestWidth, *seTestHeight;
    QCheckBox *cbEqual;
    QLabel *Preview;
    std::vector<QToolButton *> ToolButtons;
    std::vector<QComboBox *> TestColors;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTop(QWidget *Bar);
    void buildTools(QWidget *Column);
    void buildRight(QWidget *Column);
    void buildTextPanel();
    void buildTestPanel();
    void buildMenu(class QMenuBar *Bar);
    QStringList memoTexts() const;
    void setMemoTexts(const QStringList &Texts);
    void showAttrs();
    void applyAttrControls();
    void updatePreview();
    void emptyLayers();
    void memoDoubleClick(QPlainTextEdit *Memo);
    void hideTestPanel();
    int FTestWidth = 0; // what showing the test panel added to the width

    TShapePicture FPic;
    TShapeCanvas *FCanvas = nullptr;
    QScrollArea *FScroll = nullptr;
    TfmProperties *FProps = nullptr;
    std::unique_ptr<TAny> FAny;
    int FValueCount = 0;
    std::vector<QPlainTextEdit *> FValueMemos;
    std::vector<QLabel *> FValueLabels;
    std::vector<QCheckBox *> FValueChecks;
    QWidget *FRightColumn = nullptr;
    QPlainTextEdit *FBigSource = nullptr;
    QLabel *FStatus[10] = {};
    QToolButton *FPenSwatch = nullptr, *FBrushSwatch = nullptr;
    TColor FPenRGB = 0, FBrushRGB = 0;
    bool FSyncing = false;
    bool FBoundsLoaded = false;
};

// The window of the program run, made on first use (owner: the application).
TFichePrinc *FichePrinc();
