/*
 * Implements a table element made of two parts: TvexTable draws the title strip and the selection,
 * and TvexTableGrid holds the cells and shows them in a real Qt table widget. The grid's own
 * arrays are the master copy: fillWindow pushes them to the widget, while CellEdited and
 * SectionResized bring user changes back, with FFilling stopping the echo. The grid state decides
 * whether the mouse goes to the element or the widget, and what can be edited or resized. The
 * widget exists only while the table has a suitable parent. Streaming writes the grid component
 * first and the cell texts after it, and reading depends on that order.
 */
#include "elements/kinds/vexTable.h"

#include "platform/vcl/Streaming.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>

#include <algorithm>

VCL_IMPLEMENT_CLASS(TvexTableGrid)
VCL_IMPLEMENT_CLASS(TvexTable)

// The grid's window: mouse events of the passive grid (and the right button
// always) go to the element, so that the table is chosen and moved as any
// other element; cell edits go back to the grid.
class TGridWidget : public QTableWidget
{
public:
    TGridWidget(TvexTableGrid *Grid, QWidget *Parent) : QTableWidget(Parent), FGrid(Grid)
    {
        horizontalHeader()->hide();
        verticalHeader()->hide();
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setSelectionMode(QAbstractItemView::NoSelection);
        setFocusPolicy(Qt::ClickFocus);
        // Lets the user drag a column or row down to one pixel, below the minimum a style would
        // impose.
        horizontalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setMinimumSectionSize(1);
        // A cell text is placed as aligned and clipped to its cell, never
        // shortened with an ellipsis or wrapped.
        setTextElideMode(Qt::ElideNone);
        setWordWrap(false);
        // Also fires when fillWindow or SetCells changes an item; CellEdited drops those calls
        // through FFilling.
        connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
            FGrid->CellEdited(item->column(), item->row(), item->text());
        });
        // Sent for widths set by the program as well as for drags, so SectionResized has to filter
        // the former out.
        connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int i, int, int size) { FGrid->SectionResized(true, i, size); });
        connect(verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int i, int, int size) { FGrid->SectionResized(false, i, size); });
    }

    // Takes the text of an open in-place editor into its cell.
    void commitOpenEditor()
    {
        // With no editor open there is nothing to take over.
        if (state() != QAbstractItemView::EditingState)
            return;
        for (QLineEdit *ed : viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly)) {
            // The commit must come before the close, since closing alone would drop the typed
            // text. It reaches FCells through itemChanged and CellEdited.
            commitData(ed);
            closeEditor(ed, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    bool toElement(QMouseEvent *e) const
    {
        return FGrid->State() == tgsPassive || e->button() == Qt::RightButton;
    }
    // The message code says only press, move or release: a right press also arrives as
    // WM_LBUTTONDOWN, and the Button argument tells which button it was. The position is relative
    // to the cell area.
    void forward(int Msg, QMouseEvent *e)
    {
        if (FGrid->OnWindowMouse)
            FGrid->OnWindowMouse(Msg, e->button(), e->modifiers(), int(e->position().x()),
                                 int(e->position().y()));
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (toElement(e))
            forward(WM_LBUTTONDOWN, e);
        else
            QTableWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // toElement is no use here: a move event reports no button, so the state alone decides.
        if (FGrid->State() == tgsPassive)
            forward(WM_MOUSEMOVE, e);
        else
            QTableWidget::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (toElement(e))
            forward(WM_LBUTTONUP, e);
        else
            QTableWidget::mouseReleaseEvent(e);
    }
    void focusOutEvent(QFocusEvent *e) override { QTableWidget::focusOutEvent(e); }

private:
    // Not owned; the grid deletes this widget and so must outlive it.
    TvexTableGrid *FGrid;
};

// ---------------------------------------------------------------- TvexTableGrid

TvexTableGrid::TvexTableGrid(TComponent *AOwner) : TControl(AOwner)
{
    // The arrays must match the counts from the start, since the other methods index them by
    // FColCount and FRowCount.
    FColWidths.assign(std::size_t(FColCount), FDefaultColWidth);
    FRowHeights.assign(std::size_t(FRowCount), FDefaultRowHeight);
    FCells.assign(std::size_t(FColCount * FRowCount), QString());
    UpdateBoundsRaw(0, 0, 320, 120);
    FBorderStyle = bsNone;
}

TvexTableGrid::~TvexTableGrid()
{
    // Deleting null is harmless, so a grid that was never attached needs no test.
    delete FWidget.data();
}

QTableWidget *TvexTableGrid::Widget() const
{
    return FWidget.data();
}

void TvexTableGrid::resizeCells(int Cols, int Rows)
{
    // Counts are capped before anything is allocated.
    Cols = std::clamp(Cols, 1, MaxGridCount);
    Rows = std::clamp(Rows, 1, MaxGridCount);
    if (Cols == FColCount && Rows == FRowCount)
        return;
    // Cells are stored column by column, so a change of the row count moves nearly all of them.
    // With 3 rows, cell (1, 2) is at 1 * 3 + 2 = 5; with 4 rows it goes to 1 * 4 + 2 = 6. Cells
    // outside the new size are dropped, and new ones start empty.
    std::vector<QString> cells(std::size_t(Cols) * std::size_t(Rows));
    for (int c = 0; c < std::min(Cols, FColCount); ++c)
        for (int r = 0; r < std::min(Rows, FRowCount); ++r)
            cells[std::size_t(c) * Rows + r] = std::move(FCells[std::size_t(c) * FRowCount + r]);
    FCells = std::move(cells);
    // Surviving columns keep their widths; only added ones get the default.
    FColWidths.resize(std::size_t(Cols), FDefaultColWidth);
    FRowHeights.resize(std::size_t(Rows), FDefaultRowHeight);
    FColCount = Cols;
    FRowCount = Rows;
    // At least one column and one row stay unfixed. The counts are 1 or more here, so the limit
    // cannot fall below 0.
    FFixedCols = std::min(FFixedCols, FColCount - 1);
    FFixedRows = std::min(FFixedRows, FRowCount - 1);
    fillWindow();
}

void TvexTableGrid::SetColCount(int Value)
{
    resizeCells(Value, FRowCount);
}

void TvexTableGrid::SetRowCount(int Value)
{
    resizeCells(FColCount, Value);
}

void TvexTableGrid::SetFixedCols(int Value)
{
    // This changes the count in effect now. While the grid is being edited or sized, go through
    // SetFixedColCount, which keeps the value for the return to passive.
    Value = std::clamp(Value, 0, FColCount - 1);
    if (Value == FFixedCols)
        return;
    FFixedCols = Value;
    fillWindow();
}

void TvexTableGrid::SetFixedRows(int Value)
{
    Value = std::clamp(Value, 0, FRowCount - 1);
    if (Value == FFixedRows)
        return;
    FFixedRows = Value;
    fillWindow();
}

void TvexTableGrid::SetDefaultColWidth(int Value)
{
    Value = std::clamp(Value, 0, 10000);
    FDefaultColWidth = Value;
    // Overwrites widths that were set one by one, so individual widths must be assigned after the
    // default.
    std::fill(FColWidths.begin(), FColWidths.end(), Value);
    fillWindow();
}

void TvexTableGrid::SetDefaultRowHeight(int Value)
{
    Value = std::clamp(Value, 0, 10000);
    FDefaultRowHeight = Value;
    std::fill(FRowHeights.begin(), FRowHeights.end(), Value);
    fillWindow();
}

void TvexTableGrid::SetGridLineWidth(int Value)
{
    FGridLineWidth = std::clamp(Value, 0, 100);
    fillWindow();
}

int TvexTableGrid::ColWidths(int Col) const
{
    // An index outside the grid gets the default width instead of an error.
    return Col >= 0 && Col < FColCount ? FColWidths[std::size_t(Col)] : FDefaultColWidth;
}

void TvexTableGrid::SetColWidths(int Col, int Value)
{
    if (Col < 0 || Col >= FColCount)
        return;
    FColWidths[std::size_t(Col)] = std::clamp(Value, 0, 10000);
    fillWindow();
}

int TvexTableGrid::RowHeights(int Row) const
{
    return Row >= 0 && Row < FRowCount ? FRowHeights[std::size_t(Row)] : FDefaultRowHeight;
}

void TvexTableGrid::SetRowHeights(int Row, int Value)
{
    if (Row < 0 || Row >= FRowCount)
        return;
    FRowHeights[std::size_t(Row)] = std::clamp(Value, 0, 10000);
    fillWindow();
}

QString TvexTableGrid::Cells(int Col, int Row) const
{
    // Reading outside the grid yields an empty string, and SetCells ignores such a write.
    if (Col < 0 || Col >= FColCount || Row < 0 || Row >= FRowCount)
        return {};
    return FCells[std::size_t(Col) * FRowCount + Row];
}

void TvexTableGrid::SetCells(int Col, int Row, const QString &Value)
{
    if (Col < 0 || Col >= FColCount || Row < 0 || Row >= FRowCount)
        return;
    FCells[std::size_t(Col) * FRowCount + Row] = Value;
    // Updates the one item instead of refilling the whole window. FFilling is raised because
    // setText fires itemChanged, which would come back through CellEdited.
    if (FWidget && !FFilling) {
        FFilling = true;
        // The item may not exist yet; fillWindow creates it with the text from FCells.
        if (QTableWidgetItem *it = FWidget->item(Row, Col))
            it->setText(Value);
        FFilling = false;
    }
}

void TvexTableGrid::CellEdited(int Col, int Row, const QString &Text)
{
    // Takes a user's edit from the window into FCells. Nothing is sent back, since the window
    // already shows the text.
    if (FFilling || Col < 0 || Col >= FColCount || Row < 0 || Row >= FRowCount)
        return;
    FCells[std::size_t(Col) * FRowCount + Row] = Text;
}

void TvexTableGrid::SectionResized(bool Column, int Index, int Size)
{
    if (FFilling)
        return;
    // Undoes the line width that fillWindow adds: a column of 64 with a 1 pixel line is a section
    // of 65, and dragging it to 81 stores 80. The lower limit of 0 covers sections thinner than
    // the line.
    if (Column && Index >= 0 && Index < FColCount)
        FColWidths[std::size_t(Index)] = std::max(0, Size - FGridLineWidth);
    else if (!Column && Index >= 0 && Index < FRowCount)
        FRowHeights[std::size_t(Index)] = std::max(0, Size - FGridLineWidth);
}

int TvexTableGrid::FixedColCount() const
{
    // Outside the passive state FFixedCols holds a temporary value, so the saved count is the one
    // to report and to stream.
    return FState != tgsPassive ? FFixedColsBefEdit : FFixedCols;
}

void TvexTableGrid::SetFixedColCount(int Value)
{
    if (Value == FixedColCount())
        return;
    if (FState != tgsPassive)
        FFixedColsBefEdit = Value;
    else
        SetFixedCols(Value);
}

int TvexTableGrid::FixedRowCount() const
{
    return FState != tgsPassive ? FFixedRowsBefEdit : FFixedRows;
}

void TvexTableGrid::SetFixedRowCount(int Value)
{
    if (Value == FixedRowCount())
        return;
    if (FState != tgsPassive)
        FFixedRowsBefEdit = Value;
    else
        SetFixedRows(Value);
}

void TvexTableGrid::SetGridLineColor(TColor Value)
{
    if (Value == FGridLineColor)
        return;
    FGridLineColor = Value;
    fillWindow();
}

void TvexTableGrid::SetTextAlignment(TAlignment Value)
{
    if (Value == FTextAlignment)
        return;
    FTextAlignment = Value;
    fillWindow();
}

void TvexTableGrid::SetTextLayout(TTextLayout Value)
{
    if (Value == FTextLayout)
        return;
    FTextLayout = Value;
    fillWindow();
}

void TvexTableGrid::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    fillWindow();
}

void TvexTableGrid::SetState(TTableGridState Value)
{
    if (Value == FState)
        return;
    // Must run before the state and the edit flags change, while the editor is still open.
    // Otherwise the text being typed would be lost in the refill.
    if (FState == tgsEditing)
        CommitEdit();
    // Saved only on leaving passive. With 2 fixed columns, going from editing to row sizing keeps
    // the saved 2 and not the temporary 0, so the return to passive restores 2.
    if (FState == tgsPassive) {
        FFixedColsBefEdit = FFixedCols;
        FFixedRowsBefEdit = FFixedRows;
    }
    FState = Value;
    switch (Value) {
    case tgsEditing:
        FFixedCols = 0;
        FFixedRows = 0;
        FCanEdit = true;
        FCanColSize = FCanRowSize = false;
        break;
    case tgsColSizing:
        FFixedCols = 0;
        // One fixed row while columns are sized, or none when the grid has a single row.
        FFixedRows = std::min(1, FRowCount - 1);
        FCanColSize = true;
        FCanEdit = FCanRowSize = false;
        break;
    case tgsRowSizing:
        FFixedCols = std::min(1, FColCount - 1);
        FFixedRows = 0;
        FCanRowSize = true;
        FCanEdit = FCanColSize = false;
        break;
    case tgsPassive:
        // The grid may have shrunk since the counts were saved: 3 fixed columns in a grid now 2
        // wide become 1.
        FFixedCols = std::clamp(FFixedColsBefEdit, 0, FColCount - 1);
        FFixedRows = std::clamp(FFixedRowsBefEdit, 0, FRowCount - 1);
        // -1 marks that nothing is saved; the getters do not read these fields in the passive
        // state.
        FFixedColsBefEdit = -1;
        FFixedRowsBefEdit = -1;
        FCanEdit = FCanColSize = FCanRowSize = false;
        break;
    }
    fillWindow();
}

void TvexTableGrid::CommitEdit()
{
    if (FWidget)
        FWidget->commitOpenEditor();
}

void TvexTableGrid::AdjustBounds()
{
    // Both edges together: no border adds nothing, any other style adds 4 pixels to each
    // dimension.
    const int b = FBorderStyle == bsNone ? 0 : 4;
    int w = b, h = b;
    // Each column brings its own line: five columns of 64 with 1 pixel lines make 5 * 65 = 325,
    // and five rows of 24 make 125.
    for (int c = 0; c < FColCount; ++c)
        w += FColWidths[std::size_t(c)] + FGridLineWidth;
    for (int r = 0; r < FRowCount; ++r)
        h += FRowHeights[std::size_t(r)] + FGridLineWidth;
    SetBounds(Left(), Top(), w, h);
    Invalidate();
}

TPoint TvexTableGrid::TextPlace(const TRect &Cell, int cx, int cy) const
{
    // Returns the top-left corner for a text of size cx by cy, with a 2 pixel margin at the edges.
    // For a cell from 0 to 64 and a text 20 wide, x is 2, 42 or 22 for left, right and centre. A
    // centred text wider than the cell starts left of it: a width of 100 gives -18.
    int x = 0, y = 0;
    switch (FTextAlignment) {
    case taLeftJustify:
        x = Cell.Left + 2;
        break;
    case taRightJustify:
        x = Cell.Right - cx - 2;
        break;
    case taCenter:
        x = (Cell.Left + Cell.Right - cx) / 2;
        break;
    }
    switch (FTextLayout) {
    case tlTop:
        y = Cell.Top + 2;
        break;
    case tlCenter:
        y = (Cell.Top + Cell.Bottom - cy) / 2;
        break;
    case tlBottom:
        y = Cell.Bottom - cy - 2;
        break;
    }
    return {x, y};
}

void TvexTableGrid::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TvexTableGrid *>(Source);
    if (!src)
        return;
    SetColor(src->Color());
    Font()->Assign(*src->Font());
    // Zero counts make resizeCells carry over no old cells and keep it from returning early when
    // both grids have the same size.
    FColCount = FRowCount = 0;
    FCells.clear();
    resizeCells(src->FColCount, src->FRowCount);
    FCells = src->FCells;
    FColWidths = src->FColWidths;
    FRowHeights = src->FRowHeights;
    // Fields are set directly so that the final fillWindow shows them together, instead of one
    // refill per setter.
    FGridLineWidth = src->FGridLineWidth;
    FFixedCols = src->FFixedCols;
    FFixedRows = src->FFixedRows;
    // A source being edited has temporary fixed counts in its fields. FixedColCount gives its real
    // count, and the setter puts it where this grid's own state needs it. The state itself is not
    // copied.
    SetFixedColCount(src->FixedColCount());
    SetFixedRowCount(src->FixedRowCount());
    FGridLineColor = src->FGridLineColor;
    FTextAlignment = src->FTextAlignment;
    FTextLayout = src->FTextLayout;
    FTransparent = src->FTransparent;
    fillWindow();
}

void TvexTableGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    syncWindow();
}

void TvexTableGrid::BoundsUpdated()
{
    syncWindow();
}

void TvexTableGrid::Invalidate()
{
    // Without a window there is nothing to repaint; cell drawing is left to the Qt widget.
    if (FWidget)
        FWidget->viewport()->update();
}

void TvexTableGrid::FontChanged()
{
    TControl::FontChanged();
    fillWindow();
}

void TvexTableGrid::ColorPropertyChanged()
{
    fillWindow();
}

void TvexTableGrid::DefineProperties(TFiler *Filer)
{
    TControl::DefineProperties(Filer);
    // Column widths and row heights, as the string grid keeps them: only
    // when one differs from the default.
    const bool colsDiffer =
        std::any_of(FColWidths.begin(), FColWidths.end(), [this](int w) { return w != FDefaultColWidth; });
    const bool rowsDiffer =
        std::any_of(FRowHeights.begin(), FRowHeights.end(), [this](int h) { return h != FDefaultRowHeight; });
    auto readList = [](TReader *R, std::vector<int> &Into) {
        R->ReadListBegin();
        std::size_t i = 0;
        while (!R->EndOfList()) {
            const int v = R->ReadInteger();
            // Surplus values are still read, so that the reader reaches the end of the list, but
            // not stored. A short list leaves the remaining sizes alone. The vectors must already
            // have their final length, so the counts have to be loaded first.
            if (i < Into.size())
                Into[i] = std::clamp(v, 0, 10000);
            ++i;
        }
        R->ReadListEnd();
    };
    auto writeList = [](TWriter *W, const std::vector<int> &From) {
        W->WriteListBegin();
        for (int v : From)
            W->WriteInteger(v);
        W->WriteListEnd();
    };
    Filer->DefineProperty(
        QStringLiteral("ColWidths"), [this, readList](TReader *R) { readList(R, FColWidths); },
        [this, writeList](TWriter *W) { writeList(W, FColWidths); }, colsDiffer);
    Filer->DefineProperty(
        QStringLiteral("RowHeights"), [this, readList](TReader *R) { readList(R, FRowHeights); },
        [this, writeList](TWriter *W) { writeList(W, FRowHeights); }, rowsDiffer);
}

void TvexTableGrid::AttachTo(TWinControl *Box)
{
    // A null Box also fails this cast, so AttachTo(nullptr) is the way to remove the window.
    auto *area = dynamic_cast<QAbstractScrollArea *>(Box);
    if (!area) {
        delete FWidget.data();
        return;
    }
    if (!FWidget)
        FWidget = new TGridWidget(this, area->viewport());
    else if (FWidget->parentWidget() != area->viewport())
        FWidget->setParent(area->viewport());
    fillWindow();
    // Needed after a move as well, because QWidget::setParent hides the widget; syncWindow shows
    // it again if FWindowVisible allows.
    syncWindow();
}

void TvexTableGrid::SetWindowVisible(bool Value)
{
    FWindowVisible = Value;
    // isVisibleTo ignores hidden ancestors. Plain isVisible would be false in a box not shown yet
    // and would hide the grid's own setting.
    if (FWidget && FWidget->isVisibleTo(FWidget->parentWidget()) != Value)
        FWidget->setVisible(Value);
}

void TvexTableGrid::syncWindow()
{
    if (!FWidget)
        return;
    // A table lower than its title gives the grid a negative height, which Qt must not get: height
    // 10 with a title of 18 would be -8 and becomes 0.
    const QRect r(Left(), Top(), std::max(0, Width()), std::max(0, Height()));
    if (FWidget->geometry() != r)
        FWidget->setGeometry(r);
    if (FWidget->isVisibleTo(FWidget->parentWidget()) != FWindowVisible)
        FWidget->setVisible(FWindowVisible);
}

void TvexTableGrid::fillWindow()
{
    // Rebuilds the whole window from the fields, so its cost grows with the number of cells. A
    // call made during a fill returns at once.
    if (!FWidget || FFilling)
        return;
    // The calls below fire itemChanged and sectionResized. While the flag is up, CellEdited and
    // SectionResized ignore them, so a half-filled window cannot write back into the arrays.
    FFilling = true;
    TGridWidget *w = FWidget.data();
    w->setFont(Font()->qfont());
    // The colour goes out with its alpha channel, since a plain RGB name would turn transparent
    // into solid black.
    const QColor back = FTransparent ? QColor(Qt::transparent) : toQColor(ColorToRGB(Color()));
    w->setStyleSheet(QStringLiteral("QTableWidget { background: %1; gridline-color: %2; border: none; }")
                         .arg(back.name(QColor::HexArgb), toQColor(ColorToRGB(FGridLineColor)).name()));
    w->setShowGrid(FGridLineWidth > 0);
    w->setColumnCount(FColCount);
    w->setRowCount(FRowCount);
    Qt::Alignment align = FTextAlignment == taLeftJustify    ? Qt::AlignLeft
                          : FTextAlignment == taRightJustify ? Qt::AlignRight
                                                             : Qt::AlignHCenter;
    align |= FTextLayout == tlTop      ? Qt::AlignTop
             : FTextLayout == tlBottom ? Qt::AlignBottom
                                       : Qt::AlignVCenter;
    const QColor fixed = toQColor(ColorToRGB(clBtnFace));
    for (int c = 0; c < FColCount; ++c) {
        // The section has to hold the cell and its grid line; SectionResized takes the line off
        // again.
        w->setColumnWidth(c, FColWidths[std::size_t(c)] + FGridLineWidth);
        for (int r = 0; r < FRowCount; ++r) {
            QTableWidgetItem *it = w->item(r, c);
            if (!it) {
                it = new QTableWidgetItem;
                // The table widget owns the item from here, so later fills find it and reuse it.
                w->setItem(r, c, it);
            }
            it->setText(FCells[std::size_t(c) * FRowCount + r]);
            it->setTextAlignment(align);
            const bool isFixed = c < FFixedCols || r < FFixedRows;
            // Replaces Qt's default flags, which allow editing. Enabled stays on so that the text
            // is not greyed, and fixed cells stay read-only even in the editing state.
            Qt::ItemFlags f = Qt::ItemIsEnabled;
            if (FCanEdit && !isFixed)
                f |= Qt::ItemIsEditable | Qt::ItemIsSelectable;
            it->setFlags(f);
            it->setBackground(isFixed && !FTransparent ? QBrush(fixed) : QBrush());
        }
    }
    for (int r = 0; r < FRowCount; ++r)
        w->setRowHeight(r, FRowHeights[std::size_t(r)] + FGridLineWidth);
    // Second half of the edit lock: outside the editing state no key or double click opens an
    // editor.
    w->setEditTriggers(FCanEdit ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    // A header is shown only while its sections can be dragged, since it is the handle for that.
    // Fixed mode stops the user, but not the widths set above.
    w->horizontalHeader()->setVisible(FCanColSize);
    w->horizontalHeader()->setSectionResizeMode(FCanColSize ? QHeaderView::Interactive : QHeaderView::Fixed);
    w->verticalHeader()->setVisible(FCanRowSize);
    w->verticalHeader()->setSectionResizeMode(FCanRowSize ? QHeaderView::Interactive : QHeaderView::Fixed);
    FFilling = false;
}

// ---------------------------------------------------------------- TvexTable

TvexTable::TvexTable(TComponent *AOwner) : TMyControl(AOwner)
{
    FMyTag = 90;
    FKindLabel = QStringLiteral("Таблица");
    FTitleColor = clActiveCaption;
    FTitleHeight = 18;
    FTitleFont = std::make_unique<TFont>();
    // The table is the owner component of the grid, and the destructor removes just the grid's
    // window.
    FGrid = new TvexTableGrid(this);
    FGrid->Font()->Assign(*Font());
    // Passes the window's mouse events on as if the table had received them, with the table as
    // sender and Qt modifiers turned into VCL shift flags.
    FGrid->OnWindowMouse = [this](int Msg, Qt::MouseButton Button, Qt::KeyboardModifiers Mods, int X, int Y) {
        TShiftState shift;
        if (Mods & Qt::ShiftModifier)
            shift.include(ssShift);
        if (Mods & Qt::ControlModifier)
            shift.include(ssCtrl);
        if (Mods & Qt::AltModifier)
            shift.include(ssAlt);
        const TMouseButton b = Button == Qt::RightButton    ? mbRight
                               : Button == Qt::MiddleButton ? mbMiddle
                                                            : mbLeft;
        // The grid starts below the title, so its y has to be moved into table coordinates: 5 in
        // the grid is 23 with a title of 18.
        Y += FTitleHeight;
        if (Msg == WM_LBUTTONDOWN && OnMouseDown)
            OnMouseDown(this, b, shift, X, Y);
        else if (Msg == WM_LBUTTONUP && OnMouseUp)
            OnMouseUp(this, b, shift, X, Y);
        else if (Msg == WM_MOUSEMOVE) {
            // The window covers the element, so the hint has to be shown by the window. Refreshing
            // it on each move picks up a changed hint.
            if (FGrid->Widget())
                FGrid->Widget()->setToolTip(Hint());
            if (OnMouseMove)
                OnMouseMove(this, shift, X, Y);
        }
    };
    // The table is as wide as the grid and taller by the title: 320 by 120 becomes 320 by 138.
    UpdateBoundsRaw(0, 0, FGrid->Width(), FGrid->Height() + FTitleHeight);
    SetTransparent(false);
    FCreating = false;
}

TvexTable::~TvexTable()
{
    // The window goes before the element it reports to.
    if (FGrid)
        FGrid->AttachTo(nullptr);
}

void TvexTable::SetTitle(const QString &Value)
{
    if (Value == FTitle)
        return;
    FTitle = Value;
    Invalidate();
}

void TvexTable::SetTitleColor(TColor Value)
{
    if (Value == FTitleColor)
        return;
    FTitleColor = Value;
    Invalidate();
}

void TvexTable::SetTitleHeight(int Value)
{
    Value = std::clamp(Value, 0, 10000);
    if (Value == FTitleHeight)
        return;
    FTitleHeight = Value;
    // The table keeps its height and the grid gives way: in a table 138 high, raising the title
    // from 18 to 30 shrinks the grid from 120 to 108.
    placeGrid();
}

void TvexTable::placeGrid()
{
    // Uses the table's own Left and Top because the window is a child of the parent box and not of
    // the table.
    FGrid->SetBounds(Left(), Top() + FTitleHeight, Width(), Height() - FTitleHeight);
}

void TvexTable::SetParent(TWinControl *Value)
{
    // Creates, moves or, for null, deletes the grid window, so the placing and visibility calls
    // below act on the new one.
    FGrid->AttachTo(Value);
    TMyControl::SetParent(Value);
    placeGrid();
    Invalidate();
}

void TvexTable::Invalidate()
{
    TMyControl::Invalidate();
    // The window is a separate widget that does not vanish when the table stops painting, so its
    // visibility is brought up to date here. Code that hides or shows the table must end in
    // Invalidate.
    if (FGrid)
        FGrid->SetWindowVisible(!Invisible() && Visible());
}

void TvexTable::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TMyControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FGrid)
        placeGrid();
}

void TvexTable::BoundsUpdated()
{
    if (FGrid)
        placeGrid();
}

void TvexTable::SetTransparent(bool Value)
{
    // Compared before the base setter runs, because afterwards the two values would already agree.
    const bool changed = Value != Transparent();
    TMyControl::SetTransparent(Value);
    if (changed && FGrid)
        FGrid->SetTransparent(Value);
}

void TvexTable::FontChanged()
{
    TMyControl::FontChanged();
    if (FGrid)
        FGrid->Font()->Assign(*Font());
}

void TvexTable::ColorPropertyChanged()
{
    TMyControl::ColorPropertyChanged();
    if (FGrid)
        FGrid->SetColor(Color());
}

bool TvexTable::AdjustBounds()
{
    // The grid fits itself to its cells first, then the table takes its size plus the title: a
    // grid of 325 by 125 gives a table of 325 by 143.
    FGrid->AdjustBounds();
    // The base setter: the fitted grid stays where it is.
    TMyControl::SetBounds(Left(), Top(), FGrid->Width(), FGrid->Height() + FTitleHeight);
    return true;
}

void TvexTable::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    // Offset of the element on the drawing canvas. Just the title strip, its text and the
    // selection are drawn here; the cells belong to the grid window.
    const int dx = GetDrawLeft(), dy = GetDrawTop();
    if (!Transparent()) {
        SetBrushColor(c, FTitleColor);
        c->FillRect(TRect(dx, dy, dx + Width(), dy + FTitleHeight));
    }
    if (!FTitle.isEmpty()) {
        c->Font()->Assign(*FTitleFont);
        c->Brush()->SetStyle(bsClear);
        const TSize s = c->TextExtent(FTitle);
        // Centred both ways; a title wider than the table sticks out equally on both sides.
        c->TextOut(dx + (Width() - s.cx) / 2, dy + (FTitleHeight - s.cy) / 2, FTitle);
    }
    PaintSelection();
}

void TvexTable::Assign(const TPersistent *Source)
{
    TMyControl::Assign(Source);
    const auto *src = dynamic_cast<const TvexTable *>(Source);
    if (!src)
        return;
    SetAlign(src->Align());
    SetColor(src->Color());
    // Follows SetColor because in the VCL giving a control its own colour clears ParentColor; this
    // order leaves the flag as the source has it.
    SetParentColor(src->ParentColor());
    Font()->Assign(*src->Font());
    SetTitle(src->FTitle);
    SetTitleColor(src->FTitleColor);
    FTitleFont->Assign(*src->FTitleFont);
    SetTitleHeight(src->FTitleHeight);
    // Brings over cells, sizes and line settings, but not the source's editing state.
    FGrid->Assign(src->FGrid);
}

void TvexTable::CopyStreamData(const TMyControl *From)
{
    TMyControl::CopyStreamData(From);
    if (const auto *from = dynamic_cast<const TvexTable *>(From))
        FGrid->Assign(from->FGrid);
}

void TvexTable::DefineProperties(TFiler *Filer)
{
    TMyControl::DefineProperties(Filer);
    Filer->DefineProperty(
        QStringLiteral("Grid"), [this](TReader *R) { readGrid(R); }, [this](TWriter *W) { writeGrid(W); },
        true);
}

void TvexTable::writeGrid(TWriter *Writer)
{
    // Saving ends any editing state, with the text being typed kept.
    FGrid->SetState(tgsPassive);
    // The component goes first because it carries the counts that readGrid needs to place the
    // strings. The texts follow column by column.
    Writer->WriteComponent(FGrid);
    Writer->WriteListBegin();
    for (int c = 0; c < FGrid->ColCount(); ++c)
        for (int r = 0; r < FGrid->RowCount(); ++r)
            Writer->WriteString(FGrid->Cells(c, r));
    Writer->WriteListEnd();
}

void TvexTable::readGrid(TReader *Reader)
{
    Reader->ReadComponent(FGrid);
    Reader->ReadListBegin();
    // Taken after ReadComponent, which has set them. Both are at least 1 through resizeCells, so
    // the division below is defined.
    const int cols = FGrid->ColCount(), rows = FGrid->RowCount();
    const std::int64_t expected = std::int64_t(cols) * rows;
    std::int64_t i = 0;
    while (!Reader->EndOfList()) {
        const QString s = Reader->ReadString();
        if (i < expected)
            FGrid->SetCells(int(i / rows), int(i % rows), s);
        ++i;
    }
    Reader->ReadListEnd();
    // Too few or too many strings fail the load. The cells read until then have already been
    // replaced.
    if (i != expected)
        throw EReadError(QStringLiteral("Invalid property value"));
    // The grid may have loaded bounds of its own; this puts it back under the title.
    placeGrid();
}

void registervexTable()
{
    // The names must follow the order of the enumerators, since they are matched by position.
    registerEnum<TTableGridState>("TTableGridState",
                                  {"tgsPassive", "tgsEditing", "tgsColSizing", "tgsRowSizing"});
    using G = TvexTableGrid;
    // A value equal to its default is not written, so each default here must match the value a new
    // grid starts with. The counts must be loaded before the fixed counts, which are clamped to
    // them.
    publishProperties<G>([](TPublisher<G> &p) {
        p.integer("ColCount", &G::ColCount, &G::SetColCount).defaultValue(5);
        p.integer("RowCount", &G::RowCount, &G::SetRowCount).defaultValue(5);
        p.integer("DefaultColWidth", &G::DefaultColWidth, &G::SetDefaultColWidth).defaultValue(64);
        p.integer("DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight).defaultValue(24);
        p.integer("GridLineWidth", &G::GridLineWidth, &G::SetGridLineWidth).defaultValue(1);
        p.enumeration("BorderStyle", &G::BorderStyle, &G::SetBorderStyle).defaultValue(bsNone);
        // Without a default the count is written each time. The getter reports the saved value
        // during editing, so the temporary one does not reach the stream.
        p.integer("FixedColCount", &G::FixedColCount, &G::SetFixedColCount).noDefault();
        p.integer("FixedRowCount", &G::FixedRowCount, &G::SetFixedRowCount).noDefault();
        p.color("GridLineColor", &G::GridLineColor, &G::SetGridLineColor).defaultValue(0xC0C0C0);
        p.enumeration("State", &G::State, &G::SetState).defaultValue(tgsPassive);
        p.enumeration("TextAlignment", &G::TextAlignment, &G::SetTextAlignment).defaultValue(taCenter);
        p.enumeration("TextLayout", &G::TextLayout, &G::SetTextLayout).defaultValue(tlCenter);
        p.boolean("Transparent", &G::Transparent, &G::SetTransparent).defaultValue(0);
    });
    RegisterClass(G::StaticClass());

    using T = TvexTable;
    publishProperties<T>([](TPublisher<T> &p) {
        p.enumeration(
             "Align", [](const T *c) { return c->Align(); }, [](T *c, TAlign v) { c->SetAlign(v); })
            .defaultValue(alNone);
        // A colour or font inherited from the parent is left out of the stream, so that it follows
        // the parent again after loading.
        p.color(
             "Color", [](const T *c) { return c->Color(); }, [](T *c, TColor v) { c->SetColor(v); })
            .defaultValue(clWindow)
            .storedIf<T>([](const T *c) { return !c->ParentColor(); });
        p.object(
             "Font", [](const T *c) { return c->Font(); }, [](T *c, TFont *f) { c->Font()->Assign(*f); })
            .storedIf<T>([](const T *c) { return !c->ParentFont(); });
        p.boolean(
             "ParentColor", [](const T *c) { return c->ParentColor(); },
             [](T *c, bool v) { c->SetParentColor(v); })
            .defaultValue(1);
        // The properties from here to TextLayout are views of the inner grid. They are not stored,
        // because the grid component writes the same values itself under "Grid".
        auto grid = [](const T *c) { return c->Grid(); };
        p.integer(
             "ColCount", [grid](const T *c) { return grid(c)->ColCount(); },
             [grid](T *c, int v) { grid(c)->SetColCount(v); })
            .notStored();
        p.integer(
             "RowCount", [grid](const T *c) { return grid(c)->RowCount(); },
             [grid](T *c, int v) { grid(c)->SetRowCount(v); })
            .notStored();
        p.integer(
             "FixedCols", [grid](const T *c) { return grid(c)->FixedColCount(); },
             [grid](T *c, int v) { grid(c)->SetFixedColCount(v); })
            .notStored();
        p.integer(
             "FixedRows", [grid](const T *c) { return grid(c)->FixedRowCount(); },
             [grid](T *c, int v) { grid(c)->SetFixedRowCount(v); })
            .notStored();
        p.color(
             "GridLineColor", [grid](const T *c) { return grid(c)->GridLineColor(); },
             [grid](T *c, TColor v) { grid(c)->SetGridLineColor(v); })
            .notStored();
        p.integer(
             "GridLineWidth", [grid](const T *c) { return grid(c)->GridLineWidth(); },
             [grid](T *c, int v) { grid(c)->SetGridLineWidth(v); })
            .notStored();
        p.enumeration(
             "TextAlignment", [grid](const T *c) { return grid(c)->TextAlignment(); },
             [grid](T *c, TAlignment v) { grid(c)->SetTextAlignment(v); })
            .notStored();
        p.enumeration(
             "TextLayout", [grid](const T *c) { return grid(c)->TextLayout(); },
             [grid](T *c, TTextLayout v) { grid(c)->SetTextLayout(v); })
            .notStored();
        p.string("Title", &T::Title, &T::SetTitle);
        p.color("TitleColor", &T::TitleColor, &T::SetTitleColor).defaultValue(clActiveCaption);
        p.integer("TitleHeight", &T::TitleHeight, &T::SetTitleHeight).defaultValue(18);
        p.object("TitleFont", &T::TitleFont, &T::SetTitleFont);
        p.redeclare("Transparent").defaultValue(0);
    });
    RegisterClass(T::StaticClass());
}
