#pragma once

// "Типы схем": named sets of layers. Showing a scheme as a kind shows exactly
// the elements whose layer belongs to the set (layer 0 always). The kinds
// live in ScKinds.ini of the working folder and in the server table SCKINDS.

#include "elements/model/LayersGrid.h"
#include "platform/core/HeldFile.h"

#include <QDialog>
#include <QSet>

class QAction;
class QListWidget;
class QToolBar;
class TMyScrollBox;
class TScKindsForm;

// The layer text of a kind: "00", then "|" and the number ("%.2d") of every
// layer of the set.
QString LayerText(const QList<int> &Layers);
// The layer numbers a layer text names; parts that are no number are passed.
QSet<int> LayerSet(const QString &LayerText);

// The kinds, one line "name=layer text" each, in grid order.
class TScKindsString : public TStringList
{
public:
    TScKindsString(TScKindsForm *AOwner, const QString &ALocalDir);
    QString FileName() const;
    // Lines without "=" are reported and passed; a file that cannot be read
    // leaves the list as it was and is said. False when nothing was read.
    bool LoadFile();
    // Written beside and renamed over the old file; false with a message when
    // that fails, or while the list was made of a failed read of it.
    bool SaveFile() const;

private:
    mutable THeldFile FFile;
    TScKindsForm *FOwner;
};

class TScKindsForm : public QDialog
{
    Q_OBJECT
public:
    TScKindsForm(QWidget *AOwner, TMyScrollBox *MyScrBx, const QString &LocalDir, const TLayersList &ALayers);
    ~TScKindsForm() override;

    TMyScrollBox *MainWnd = nullptr;
    bool IsApply = false;
    TScKindsString *FStringList = nullptr;

    TStringsGrid *LayersGrid1;
    QListWidget *clbScKinds;
    QToolBar *ToolBar1;
    QAction *tbAdd, *tbDelete, *tbImport, *tbExport, *tbOk, *tbSave;

    int CurrRow() const { return FCurrRow; }
    void SetCurrRow(int Value);
    // The layer text of the ticks, with the current kind's layers beyond
    // those listed.
    QString TickedText() const;

    void tbAddClick();
    void tbDeleteClick();
    void bbApplyClick();
    void tbSaveClick();
    void tbImportClick();
    void tbExportClick();
    void clbScKindsClick();
    // Shows the kind of the current row as ticks.
    void ShowRow();
    // The grid's names from the list.
    void FillGrid();

protected:
    void done(int r) override;

private:
    void storeRow(const QString &Name);
    TLayersList FLayers;
    int FCurrRow = 0;
    bool FShowing = false;
    bool FAsked = false;
};

TScKindsForm *CreateScKindsForm(QWidget *AOwner, TMyScrollBox *MyScrBx, const QString &LocalDir,
                                const TLayersList &ALayers);
