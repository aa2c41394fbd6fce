#pragma once

// "Таблица параметров": the table of a table-valued passport property of one
// piece of equipment. Columns are other properties; row 0 under the captions
// shows the column numbers; the data rows follow. Each column's header record
// holds the template value new rows take.

#include "telemetry/Passport.h"

#include <QDialog>
#include <functional>

class QTableWidget;
class QToolButton;
class TCellEditors;
class TfmEditPassp;

class TfPropTable : public QDialog
{
    Q_OBJECT
public:
    explicit TfPropTable(QWidget *parent = nullptr, bool readOnly = false);
    ~TfPropTable() override;

    // TMA + "." + property id; false when the id is malformed or a query failed.
    bool OpenTable(const QString &tableId);
    // One transaction; false (said, the table kept on screen) on a failure.
    bool SaveTable();
    void AddRow();
    void DeleteRow();
    void RowToTemplate();
    void RowFromTemplate();
    // Opens the passport of the equipment whose title holds the current cell's value.
    void FindByCell();
    // Opens the editor of a data cell.
    QWidget *EditCell(int row, int col);
    bool TableEmpty() const { return FTableEmpty; }
    int FixedCols() const { return FFixedCols; }
    static constexpr int FixedRows = 1; // the column-number row
    // Bounds of the numbers that dictionary rows give: a column number below
    // MaxTableColumns, a row number up to MaxTableRows, a width in pixels.
    static constexpr int MaxTableColumns = 256;
    static constexpr int MaxTableRows = 10000;
    static constexpr int MaxColumnWidth = 2000;
    PPriborProperty Header(int col) const;
    PPriborProperty Cell(int row, int col) const;

    QString TableId, TableTma;
    int PropId = 0;
    QTableWidget *PropTable = nullptr;
    TCellEditors *Editors = nullptr;
    QToolButton *tbSave = nullptr, *tbCancel = nullptr, *tbPrToDef = nullptr, *tbPrFromDef = nullptr,
                *tbAdd = nullptr, *tbDel = nullptr;
    QWidget *GLControl = nullptr;

    // Chooses one address of several (the editor of passports opens it).
    static std::function<QString(const QStringList &)> &ChooseEquipment();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void reject() override;

private:
    void setEmpty(bool empty);
    void renumber();
    void setCell(int row, int col, const PPriborProperty &p);
    // The captions wrap inside their columns; the caption row grows to the tallest.
    void fitCaptionRow();
    // A data row as high as its wrapped texts need; rows never shrink.
    void growRow(int row);

    bool FTableEmpty = true;
    bool FReadOnly = false;
    int FFixedCols = 0;
    int FNumberRowHeight = 0;
    QPair<int, int> FPressCell{-1, -1};
};
