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

signals:
    void ButtonClicked(int Section);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    bool overPressed(const QPoint &p) const;
    int FPressed = -1;
    bool FSunk = false;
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

signals:
    // Row 0: a column header.
    void FixedCellClick(int ACol, int ARow);

private:
    friend class TBtnHeader;
    TBtnHeader *FHeader;
    bool FFixedButtons = false;
};
