#pragma once

// The table element: a title bar drawn by the element over a string grid
// that is a real child window of the scheme box, kept under the title as
// the element moves, resizes, scrolls, zooms and hides. The cells are kept
// in the scheme stream through the custom property "Grid".

#include "elements/model/MyControl.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QTableWidget;
class TGridWidget;

enum TTableGridState { tgsPassive, tgsEditing, tgsColSizing, tgsRowSizing };

// Largest column and row count a grid takes (from a stream or in code).
constexpr int MaxGridCount = 1000;

class TvexTableGrid : public TControl
{
    VCL_DECLARE_CLASS(TvexTableGrid, TControl)
public:
    explicit TvexTableGrid(TComponent *AOwner);
    ~TvexTableGrid() override;

    // ---- the string grid
    int ColCount() const { return FColCount; }
    void SetColCount(int Value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int Value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int Value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int Value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int Value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value) { FBorderStyle = Value; }
    int ColWidths(int Col) const;
    void SetColWidths(int Col, int Value);
    int RowHeights(int Row) const;
    void SetRowHeights(int Row, int Value);
    QString Cells(int Col, int Row) const;
    void SetCells(int Col, int Row, const QString &Value);
    bool EditingOptions() const { return FCanEdit; }
    bool ColSizingOption() const { return FCanColSize; }
    bool RowSizingOption() const { return FCanRowSize; }

    // ---- this grid
    int FixedColCount() const;
    void SetFixedColCount(int Value);
    int FixedRowCount() const;
    void SetFixedRowCount(int Value);
    TColor GridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TColor Value);
    TTableGridState State() const { return FState; }
    void SetState(TTableGridState Value);
    TAlignment TextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment Value);
    TTextLayout TextLayout() const { return FTextLayout; }
    void SetTextLayout(TTextLayout Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);

    // Fits the bounds to the columns and rows.
    virtual void AdjustBounds();
    // Where a cell text of extent (cx, cy) is written in the cell rectangle.
    TPoint TextPlace(const TRect &Cell, int cx, int cy) const;
    // Takes the text of a cell being edited in place.
    void CommitEdit();

    void Assign(const TPersistent *Source) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetParentComponent(TComponent *Value) override { (void)Value; }
    void DefineProperties(TFiler *Filer) override;
    void Invalidate() override;

    // The real window, on the viewport of the scheme box (null before).
    QTableWidget *Widget() const;
    // Puts the window on the viewport of Box (a scrolling area), or takes it off.
    void AttachTo(TWinControl *Box);
    void SetWindowVisible(bool Value);
    // Called by the window when a cell text was changed there.
    void CellEdited(int Col, int Row, const QString &Text);
    void SectionResized(bool Column, int Index, int Size);
    std::function<void(int Msg, Qt::MouseButton Button, Qt::KeyboardModifiers Mods, int X, int Y)>
        OnWindowMouse;

protected:
    void BoundsUpdated() override;
    void FontChanged() override;
    void ColorPropertyChanged() override;

private:
    void syncWindow();
    void fillWindow();
    void resizeCells(int Cols, int Rows);

    int FColCount = 5, FRowCount = 5, FFixedCols = 1, FFixedRows = 1;
    int FDefaultColWidth = 64, FDefaultRowHeight = 24, FGridLineWidth = 1;
    TBorderStyle FBorderStyle = bsNone;
    std::vector<int> FColWidths, FRowHeights;
    std::vector<QString> FCells; // column by column
    bool FCanEdit = false, FCanColSize = false, FCanRowSize = false;
    int FFixedColsBefEdit = -1;
    int FFixedRowsBefEdit = -1;
    TColor FGridLineColor = TColor(0xC0C0C0);
    TTableGridState FState = tgsPassive;
    TAlignment FTextAlignment = taCenter;
    TTextLayout FTextLayout = tlCenter;
    bool FTransparent = false;
    bool FWindowVisible = true;
    bool FFilling = false;
    QPointer<TGridWidget> FWidget;
};

class TvexTable : public TMyControl
{
    VCL_DECLARE_CLASS(TvexTable, TMyControl)
public:
    explicit TvexTable(TComponent *AOwner);
    ~TvexTable() override;

    TvexTableGrid *Grid() const { return FGrid; }
    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &Value);
    TColor TitleColor() const { return FTitleColor; }
    void SetTitleColor(TColor Value);
    int TitleHeight() const { return FTitleHeight; }
    void SetTitleHeight(int Value);
    TFont *TitleFont() const { return FTitleFont.get(); }
    void SetTitleFont(const TFont *Value) { FTitleFont->Assign(*Value); }
    TTableGridState GridState() const { return FGrid->State(); }
    void SetGridState(TTableGridState Value) { FGrid->SetState(Value); }

    void Assign(const TPersistent *Source) override;
    void DefineProperties(TFiler *Filer) override;
    void CopyStreamData(const TMyControl *From) override;
    void SetParent(TWinControl *Value) override;
    void Invalidate() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Paint() override;
    void SetTransparent(bool Value) override;
    bool AdjustBounds() override;

protected:
    void BoundsUpdated() override;
    void FontChanged() override;
    void ColorPropertyChanged() override;

private:
    void placeGrid();
    void readGrid(TReader *Reader);
    void writeGrid(TWriter *Writer);

    TvexTableGrid *FGrid = nullptr;
    QString FTitle;
    TColor FTitleColor = clActiveCaption;
    int FTitleHeight = 18;
    std::unique_ptr<TFont> FTitleFont;
    bool FCreating = true;
};

void registervexTable();
