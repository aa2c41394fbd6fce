#pragma once

// The converter window "Конвертор в MS Visio": converts the scheme of an
// editor window into a drawing (VisioConvert), lists its shapes and the
// kinds without a master, and saves it as a .vsdx package or an SVG picture.

#include "output/VisioConvert.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QTableWidget;
class QToolBar;
class TMyScrollBox;

class TfDCDC : public QWidget
{
    Q_OBJECT
public:
    // ProgramDir: the folder holding ZulVisio.
    explicit TfDCDC(const QString &ProgramDir, QWidget *parent = nullptr);
    ~TfDCDC() override;

    // Shows the window for the scheme NameShema drawn on CurentSB.
    void Visio(const QString &NameShema, TMyScrollBox *CurentSB);

    void tbConvertClick();
    void tbSetPageSizeClick();
    // Writes <NameSh>.vsdx into the converter folder, made when missing.
    bool tbSaveClick();
    // Save dialog; the chosen name takes the extension of its format.
    bool tbSaveAsClick();
    // Writes File in the format of the save dialog's filter (1 .vsdx, 2 .svg).
    bool SaveAs(const QString &File, int FilterIndex);
    void tbClearClick();
    void ToolButton2Click();
    bool tbFigNotSaveClick();

    TVisioConversion Conv;
    QString NameSh;
    QPointer<TMyScrollBox> CSB;
    QString ProgramDir;

    QToolBar *ToolBar1;
    QAction *tbClear, *tbSetPageSize, *ToolButton2, *tbConvert, *tbSave, *tbSaveAs, *tbFigNotSave;
    QWidget *Panel1;
    QLabel *StaticText1;
    QComboBox *cbFigureNot;
    QProgressBar *ProgressBar1;
    QTableWidget *ShapesGrid; // the shapes of the page
    QListWidget *MastersList; // "Элементы ЗУЛ": the masters of the stencil

    // Extensions of the save dialog's filters, by index from 1.
    static QString FilterExt(int FilterIndex);

private:
    void fillShapes();
    bool reportSave(bool ok, const QString &error);
};

// The single converter window, or null when the program runs without one.
extern TfDCDC *fDCDC;
