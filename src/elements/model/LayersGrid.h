#pragma once

// Layers of a scheme: the layer list (names with a flag word each: bit 0
// visible, bit 1 sensitive), its two-lines-per-layer text file, the flag test
// elements apply, and the grids that show and toggle the flags.

#include "foundation/StringList.h"
#include "platform/core/HeldFile.h"
#include "platform/vcl/Controls.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <functional>

// A string list whose stream is the layout of Layers.ini: per item the
// string, then its object as a decimal integer, each ended by CR LF.
class TListStrings : public TStringList
{
public:
    // Reads the rest of the device from its position; the list is cleared first.
    void LoadFromStream(QIODevice &Stream);
    void LoadFromBytes(const QByteArray &Bytes);
    QByteArray SaveToBytes() const;
    // False when the file cannot be read (the list is then unchanged) or
    // written. File is the file with its holder's reads: a list made from a
    // failed read is never written over the file.
    bool LoadFromFile(THeldFile &File);
    bool SaveToFile(THeldFile &File) const;
    // The flag word kept as the item's object.
    int Flags(int Index) const { return int(ObjToInt(Objects(Index))); }
    void SetFlags(int Index, int Value) { PutObject(Index, IntToObj(Value)); }
    int AddFlags(const QString &S, int Value) { return AddObject(S, IntToObj(Value)); }
};

// Why the layer file cannot hold Name (it is a line of a Windows-1251 text):
// a line break or a letter the code page lacks; empty when it can.
QString LayerNameRefusal(const QString &Name);

// The layer list: layer names with their flag words.
class TLayersList : public TListStrings
{
public:
    enum { lfVisible = 1, lfSensitive = 2 };
    bool GetVisibility(int Index) const;
    bool GetSensitivity(int Index) const;
    void SetVisibility(int Index, bool Value);
    void SetSensitivity(int Index, bool Value);
};

// True for layer 0; otherwise whether layer Layer (from 1) exists in Layers and
// its flag word has a bit of Mask. Layers may be null (no list: only layer 0 passes).
bool TestLayerFlag(const TStringList *Layers, int Layer, int Mask);

// ---------------------------------------------------------------- grids

class TStringsGrid;

enum TUpdateFlag { ufCell, ufRow, ufCol };
using TObjectClickEvent = std::function<void(int Index, bool Value)>;

// The items of a list grid: every insert, delete and clear keeps the grid's
// rows in step (the grid always keeps at least one data row).
class TGridStrings : public TStringList
{
public:
    explicit TGridStrings(TStringsGrid *Grid) : StringsGrid(Grid) {}
    TStringsGrid *StringsGrid;

protected:
    void InsertItem(int Index, const QString &S, void *AObject) override;
    void DeleteItem(int Index) override;
    void ClearItems() override;
};

// A two-column list grid: row numbers, then the items. Row 0 is the caption
// row (the header), column 0 the number column; grid rows and columns below
// count them as the fixed row and column.
class TStringsGrid : public QTableWidget
{
public:
    explicit TStringsGrid(QWidget *parent = nullptr);
    ~TStringsGrid() override;

    static constexpr int FixedRows = 1;
    static constexpr int FixedCols = 1;
    // Rows including the caption row.
    int RowCount() const { return rowCount() + FixedRows; }
    void SetRowCount(int Value);
    int ColCount() const { return columnCount(); }
    void SetColCount(int Value);
    // Current cell in grid coordinates (caption row 0).
    int Row() const { return currentRow() + FixedRows; }
    int Col() const { return currentColumn(); }
    void SetCurrent(int ACol, int ARow);

    TGridStrings *Items() { return &FItems; }
    void SetItems(const TStringList &Value);
    const QStringList &Captions() const { return FCaptions; }
    void SetCaptions(const QStringList &Value);
    const QStringList &Hints() const { return FHints; }
    void SetHints(const QStringList &Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    // Cell text placed as the grid draws it: left-aligned whenever the cell is
    // narrower than the text plus 2, vertically centred, clipped to the cell.
    static void DrawTextCell(TCanvas *Canvas, const QString &AText, const TRect &ARect,
                             TAlignment AAlignment);
    // The cell under a client point (grid coordinates); false outside cells.
    bool MouseToCell(int X, int Y, int &ACol, int &ARow) const;
    void UpdateCell(int ACol, int ARow, TUpdateFlag Flag);
    // Whether a cell may become current; the list grid asks OnSelectCell.
    virtual bool SelectCell(int ACol, int ARow);
    // Text of a cell as drawn (grid coordinates).
    virtual QString CellText(int ACol, int ARow) const;

    std::function<void(int ACol, int ARow, const QString &Value)> OnSetEditText;
    // Asked before edited text is taken: false keeps the cell as it was.
    std::function<bool(int ACol, int ARow, const QString &Value)> OnValidateText;
    std::function<void(int From, int To)> OnRowMoved;
    std::function<void(int ACol, int ARow, bool &CanSelect)> OnSelectCell;
    std::function<void()> OnClick;

    // Moves a row as dragging its number cell does (grid coordinates):
    // OnRowMoved when set, else MoveItem.
    void MoveRow(int From, int To);
    // The item moves with its object; false when either row is no item's.
    bool MoveItem(int From, int To);
    // Writes text edited in a cell (grid coordinates).
    void SetEditText(int ACol, int ARow, const QString &Value);
    void Click();
    void Refresh();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent *event) override;
    virtual void fillCell(QTableWidgetItem *item, int ACol, int ARow) const;
    void fitAutoSize();

private:
    friend class TGridStrings;
    TGridStrings FItems{this};
    QStringList FCaptions;
    QStringList FHints;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = false;
    bool FFilling = false;
};

// The layer grid: name, then the visibility and sensitivity flags, toggled
// by selecting their cells.
class TLayersGrid : public TStringsGrid
{
public:
    explicit TLayersGrid(QWidget *parent = nullptr);
    bool SelectCell(int ACol, int ARow) override;
    QString CellText(int ACol, int ARow) const override;

    TObjectClickEvent OnVisibleClick;
    TObjectClickEvent OnSensibleClick;

protected:
    void fillCell(QTableWidgetItem *item, int ACol, int ARow) const override;
};
