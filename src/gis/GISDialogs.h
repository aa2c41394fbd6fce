#pragma once

// The three map dialogs: "Группы объектов" (the kinds of map objects),
// "Поправочное смещение координат" (offsets of map files) and "Выбор файлов"
// (the map files to write back).

#include "gis/GISMap.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>

class QComboBox;
class QSpinBox;
class QTableWidget;
class QToolButton;
class QPushButton;
class TMapColorDialog;
class TMyFloatSpinEdit;

// The map scales offered, in metres, and their captions ("500м", "2.5км").
const std::vector<int> &GISMapScaleMeters();
QString GISMapScaleCaption(int Meters);
// "Любой" for 0 and less; below 100000 the value div 100 and "м", else div 100000 and "км".
QString GISVisScaleText(int VisScale);

class TFGISObjGroups : public QDialog
{
    Q_OBJECT
public:
    enum Column { colChanged, colCode, colName, colShape, colSize, colColor, colScale, colLabel };
    explicit TFGISObjGroups(QWidget *AOwner = nullptr);
    ~TFGISObjGroups() override;

    TGISMap *GISMap = nullptr;
    TMapColorDialog *MapColorDialog = nullptr;

    void LoadKindInfo();
    void Apply();
    // Writes the changed rows into ".\GISMap.goi"; an error text, empty on success.
    QString SaveToFile();
    bool SaveToServer();
    int ModiGroups() const { return FModiGroups; }

    // The row's value of a column, and an edit of it as the cell editors make it.
    int RowCount() const;
    QVariant Value(int Row, int Col) const;
    void SetValue(int Row, int Col, const QVariant &Value);
    QString CellText(int Row, int Col) const;
    PGIS_ObjKindInfo RowKind(int Row) const;
    int ChangeMask(int Row) const;
    // The title click of column 1 or 2.
    void SortByColumn(int Col);
    // What a mouse-up on a cell does (colour dialog, label toggle, editors).
    void CellClicked(int Row, int Col);
    void CommitEditors();
    void tbApplyClick();
    void tbToServerClick();
    QTableWidget *Grid() const { return StringGrid1; }

private:
    struct RowData {
        PGIS_ObjKindInfo Kind = nullptr;
        QString Name;
        TGISObjShape Shape = gsDefault;
        int Size = 0;
        TColor Color = 0;
        int Scale = 0;
        bool Label = false;
        int Mask = 0;
    };
    void fillRow(int Row);
    void updateMask(int Row);
    QVariant kindValue(const RowData &R, int Col) const;
    std::vector<RowData> FRows;
    int FModiGroups = 0;
    QTableWidget *StringGrid1;
    QToolButton *tbApply;
    QToolButton *tbToServer;
    QComboBox *cbShape;
    QSpinBox *seWidth;
    QComboBox *cbScale;
    int FEditRow = -1;
    bool FFilling = false;
};

class TFGISCoordOffs : public QDialog
{
    Q_OBJECT
public:
    explicit TFGISCoordOffs(QWidget *AOwner = nullptr);
    ~TFGISCoordOffs() override;

    TGISMap *GISMap() const { return FGISMap; }
    void SetGISMap(TGISMap *Value);
    // An offset typed into a cell (column 2 latitude, 3 longitude) and left.
    void EditCell(int Row, int Col, double Value);
    void Apply();
    void SaveToFile() {}
    void tbApplyClick();
    QTableWidget *Grid() const { return StringGrid1; }

private:
    void startEdit(int Row, int Col);
    void leaveEditor();
    TGISMap *FGISMap = nullptr;
    TAGeoPoint FOffset, FPrevOffset, FDiffOffs;
    QTableWidget *StringGrid1;
    TMyFloatSpinEdit *MyEdit1;
    QToolButton *tbApply;
    int FEditRow = -1, FEditCol = -1;
};

class TF_CheckFiles : public QDialog
{
    Q_OBJECT
public:
    explicit TF_CheckFiles(QWidget *AOwner = nullptr);
    ~TF_CheckFiles() override;

    // Names with their check state (1 ticked).
    void AssignFiles(const std::vector<std::pair<QString, int>> &FilesList);
    int FilesCount() const { return int(FFiles.size()); }
    bool GetChecked(int Index) const;
    void SetChecked(int Index, bool Value);
    void ToggleRow(int Index);
    void sbCheckAllClick();
    QPushButton *CheckAllButton() const { return sbCheckAll; }
    QTableWidget *Grid() const { return sgFilesList; }

private:
    void refresh();
    std::vector<std::pair<QString, int>> FFiles;
    QTableWidget *sgFilesList;
    QPushButton *sbOk;
    QPushButton *sbCancel;
    QPushButton *sbCheckAll;
};

// The forms of the map commands, one each at a time.
extern QPointer<TFGISObjGroups> FGISObjGroups;
extern QPointer<TFGISCoordOffs> FGISCoordOffs;
extern QPointer<TF_CheckFiles> F_CheckFiles;
