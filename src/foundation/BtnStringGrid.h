#pragma once

// A string grid whose column headers act as push buttons: a header sinks
// while pressed and clicks only when the mouse is released over it.

#include <QHeaderView>
#include <QTableWidget>

#include <functional>

class TBtnHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TBtnHeader(QWidget *parent = nullptr);
    // The header being pressed (-1 for none) and whether it is drawn sunk.
    int PressedSection() const { return FPressed; }
    bool Sunk() const { return FSunk; }
    // Ends a press without a click (sizes or scrolling changed under it).
    void CancelTracking();

signals:
    void ButtonClicked(int Section);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    bool overPressed(const QPoint &p) const;
    int FPressed = -1;
    bool FSunk = false;
    // A right press on a header turned into a left one, so it drags the column.
    bool FSwapButtons = false;
};

class TBtnStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TBtnStringGrid(QWidget *parent = nullptr);
    bool FixedButtons() const { return FFixedButtons; }
    void SetFixedButtons(bool Value);
    // May refuse a press on a header (the press then beeps).
    std::function<bool(int ACol)> OnCheckButton;
    TBtnHeader *ButtonHeader() const { return FHeader; }
    // Columns left of FixedCols are fixed: they take no edits, and dragging
    // such a cell moves its row when row moving is on.
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int Value) { FFixedCols = Value; }
    bool RowMoving() const { return FRowMoving; }
    void SetRowMoving(bool Value) { FRowMoving = Value; }
    // Dragging a header moves the column with its cells (with FixedButtons
    // the right button drags, the left one clicks).
    bool ColMoving() const { return FColMoving; }
    void SetColMoving(bool Value);
    // The grid's own row move, the RowMoved signal included.
    void RowMoved(int FromIndex, int ToIndex);

protected:
    // Fixed cells are never edited.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

signals:
    // Row 0: a column header.
    void FixedCellClick(int ACol, int ARow);
    void OnRowMoved(int FromIndex, int ToIndex);
    void OnColumnMoved(int FromIndex, int ToIndex);

private:
    friend class TBtnHeader;
    void headerSectionMoved(int From, int To);
    TBtnHeader *FHeader;
    bool FFixedButtons = false;
    int FFixedCols = 0;
    bool FRowMoving = false;
    bool FColMoving = false;
};
