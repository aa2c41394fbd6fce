/*
 * Keeps the scheme's layer list as text of alternating name and flag lines, and shows such a list
 * in a table widget. A change to the grid's items goes through the list's insert, delete and clear
 * hooks, which resize the table and call Refresh; that fills cells through CellText and fillCell,
 * which the layer grid extends with two flag columns. User edits come back the other way, from
 * itemChanged to SetEditText and into the items, while FFilling masks the grid's own writes. Grid
 * rows count the caption as row 0, so grid row r is table row and item r - 1.
 */
#include "elements/model/LayersGrid.h"

#include "foundation/GridRoutines.h"
#include "foundation/GridRowDrag.h"
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"

#include <QBuffer>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>

// A leading "$" means hexadecimal, so "$1F" gives 31. The final comparison with the untrimmed text
// makes surrounding blanks a failure: " 3" returns def, not 3.
static int strToIntDef(const QString &s, int def)
{
    bool ok = false;
    QString t = s.trimmed();
    int v;
    if (t.startsWith('$'))
        v = int(t.mid(1).toUInt(&ok, 16));
    else
        v = t.toInt(&ok, 10);
    return ok && t == s ? v : def;
}

// Text after the first zero byte is ignored. Blank lines are not skipped: they take their turn as
// a name or a flag word, so the pairing depends purely on line position. "A", "3", "B" gives A
// with flags 3, then B with no flag word read for it.
void TListStrings::LoadFromBytes(const QByteArray &Bytes)
{
    Clear();
    qsizetype end = Bytes.indexOf('\0');
    if (end < 0)
        end = Bytes.size();
    const QString text = fromAnsi(Bytes.constData(), end);
    // Lines end by CR, LF or CR LF; odd lines are names, even lines flag words.
    bool nameLine = true;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && text[j] != '\r' && text[j] != '\n')
            ++j;
        const QString line = text.mid(i, j - i);
        if (nameLine)
            Add(line);
        else
            SetFlags(Count() - 1, strToIntDef(line, 0));
        nameLine = !nameLine;
        // CR LF must be taken as one line end, or the empty line between the two would swap names
        // and flag words from there on. At the end of the text j equals n, so i becomes n + 1 and
        // the loop stops.
        if (j < n && text[j] == '\r' && j + 1 < n && text[j + 1] == '\n')
            j += 2;
        else
            j += 1;
        i = j;
    }
}

void TListStrings::LoadFromStream(QIODevice &Stream)
{
    LoadFromBytes(Stream.readAll());
}

QString LayerNameRefusal(const QString &Name)
{
    for (const QChar c : Name)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return QStringLiteral("Имя слоя не может содержать перевод строки.");
    if (const QString odd = ansiUnrepresentable(Name); !odd.isEmpty())
        return QStringLiteral("В имени слоя есть знаки, которых нет в кодировке Windows-1251: ") + odd;
    return {};
}

// Writes the layout LoadFromBytes reads: a layer "A" with flags 3 becomes "A", CR LF, "3", CR LF.
// A CR LF inside a name turns into two blanks, since the characters are replaced one by one.
QByteArray TListStrings::SaveToBytes() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        // A line break would shift every later name and flag word.
        QString name = Strings(i);
        name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += name;
        text += QStringLiteral("\r\n");
        text += QString::number(Flags(i));
        text += QStringLiteral("\r\n");
    }
    return toAnsi(text);
}

bool TListStrings::LoadFromFile(THeldFile &File)
{
    // A file that cannot be read leaves the list as it was.
    QByteArray bytes;
    if (File.Read(bytes) != TReadOutcome::Read)
        return false;
    LoadFromBytes(bytes);
    return true;
}

bool TListStrings::SaveToFile(THeldFile &File) const
{
    return File.Write(SaveToBytes());
}

bool TLayersList::GetVisibility(int Index) const
{
    return (Flags(Index) & lfVisible) != 0;
}

bool TLayersList::GetSensitivity(int Index) const
{
    return (Flags(Index) & lfSensitive) != 0;
}

void TLayersList::SetVisibility(int Index, bool Value)
{
    // Clearing the bit first and then setting it leaves the other bits alone: flags 3 with Value
    // false becomes 2, still sensitive.
    SetFlags(Index, (Flags(Index) & ~lfVisible) | (Value ? lfVisible : 0));
}

void TLayersList::SetSensitivity(int Index, bool Value)
{
    SetFlags(Index, (Flags(Index) & ~lfSensitive) | (Value ? lfSensitive : 0));
}

bool TestLayerFlag(const TStringList *Layers, int Layer, int Mask)
{
    if (Layer == 0)
        return true;
    if (!Layers || Layer < 1 || Layer > Layers->Count())
        return false;
    // Layers count from 1 but list items from 0, so layer 3 reads item 2. With several bits in
    // Mask, one match is enough.
    return (int(ObjToInt(Layers->Objects(Layer - 1))) & Mask) != 0;
}

// ---------------------------------------------------------------- TGridStrings

void TGridStrings::InsertItem(int Index, const QString &S, void *AObject)
{
    // The base insert runs first so that Count() below already includes the new item.
    TStringList::InsertItem(Index, S, AObject);
    TStringsGrid *g = StringsGrid;
    if (!g)
        return;
    const int dataRows = g->RowCount() - TStringsGrid::FixedRows;
    // An empty list still shows one blank data row. The first item then fills that row without
    // adding one, and Click tells the owner that the content under the same row changed. With a
    // second item, 1 row is fewer than 2 items, so a row is added and the new item becomes
    // current.
    if (dataRows < Count()) {
        g->SetRowCount(g->RowCount() + 1);
        g->SetCurrent(g->Col(), Index + TStringsGrid::FixedRows);
    } else if (dataRows == Count()) {
        g->Click();
    }
    g->Refresh();
}

void TGridStrings::DeleteItem(int Index)
{
    TStringList::DeleteItem(Index);
    TStringsGrid *g = StringsGrid;
    if (!g)
        return;
    // The last data row stays, so deleting the sole item leaves a blank row. Otherwise the current
    // row goes to the item that moved up, or to the new last one: with three items, deleting index
    // 2 leaves RowCount 3, and min(3, 2) selects grid row 2.
    if (g->RowCount() - TStringsGrid::FixedRows > 1) {
        g->SetRowCount(g->RowCount() - 1);
        g->SetCurrent(g->Col(), std::min(Index + TStringsGrid::FixedRows, g->RowCount() - 1));
    }
    g->Refresh();
}

void TGridStrings::ClearItems()
{
    if (Count() == 0)
        return;
    TStringList::ClearItems();
    if (StringsGrid) {
        // The caption row plus one blank data row, the same minimum that DeleteItem keeps.
        StringsGrid->SetRowCount(TStringsGrid::FixedRows + 1);
        StringsGrid->Refresh();
    }
}

// ---------------------------------------------------------------- TStringsGrid

TStringsGrid::TStringsGrid(QWidget *parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setColumnCount(2);
    FCaptions = {QStringLiteral("Код"), QStringLiteral("Наименование")};
    setColumnWidth(0, 30);
    setColumnWidth(1, 132);
    resize(170, height());
    // Each added item passes through InsertItem, which creates its row, so the table needs no
    // explicit row count here.
    for (const char *s : {"1", "2", "3", "4"})
        FItems.Add(QString::fromLatin1(s));
    SetCaptions(FCaptions);
    // itemChanged also fires when the program fills a cell. Without the FFilling test every
    // Refresh would be taken for user edits and reach the edit callbacks.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!FFilling)
            SetEditText(item->column(), item->row() + FixedRows, item->text());
    });
    // The drag works in table rows, which start at 0 below the header, while MoveRow expects grid
    // rows; hence FixedRows is added to both ends.
    new TGridRowDrag(
        this, [] { return FixedCols; },
        [this](int From, int To) { MoveRow(From + FixedRows, To + FixedRows); });
}

TStringsGrid::~TStringsGrid()
{
    // Members are destroyed after this body has run. With the pointer null, the item hooks no
    // longer reach for a grid that is being torn down.
    FItems.StringsGrid = nullptr;
}

void TStringsGrid::SetRowCount(int Value)
{
    setRowCount(std::max(0, Value - FixedRows));
}

void TStringsGrid::SetColCount(int Value)
{
    setColumnCount(Value);
    SetCaptions(FCaptions);
}

void TStringsGrid::SetCurrent(int ACol, int ARow)
{
    // The caption row and rows past the end are ignored. Col() is -1 while nothing is current, so
    // a negative column is raised to 0.
    if (ARow - FixedRows >= 0 && ARow - FixedRows < rowCount())
        setCurrentCell(ARow - FixedRows, std::max(0, ACol));
}

// Copies the strings with their objects, which hold the flag words in a layer list. Value must not
// be the grid's own item list, because that is emptied before the copy. When a blank row was left
// by the clear, the first item fires OnClick while the rest are still to come.
void TStringsGrid::SetItems(const TStringList &Value)
{
    FItems.Clear();
    for (int i = 0; i < Value.Count(); ++i)
        FItems.AddObject(Value.Strings(i), Value.Objects(i));
    Refresh();
}

// Also run by SetColCount, so that newly added columns get header items, bold titles and their
// hints. Columns beyond the end of the list get an empty title.
void TStringsGrid::SetCaptions(const QStringList &Value)
{
    FCaptions = Value;
    for (int c = 0; c < columnCount(); ++c) {
        auto *h = horizontalHeaderItem(c);
        if (!h) {
            h = new QTableWidgetItem;
            setHorizontalHeaderItem(c, h);
        }
        h->setText(c < FCaptions.size() ? FCaptions[c] : QString());
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        h->setToolTip(c < FHints.size() ? FHints[c] : QString());
    }
    GridFitTitles(this);
    Refresh();
}

void TStringsGrid::SetHints(const QStringList &Value)
{
    FHints = Value;
    for (int c = 0; c < columnCount(); ++c)
        if (auto *h = horizontalHeaderItem(c))
            h->setToolTip(c < FHints.size() ? FHints[c] : QString());
}

void TStringsGrid::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    Refresh();
}

void TStringsGrid::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    fitAutoSize();
}

void TStringsGrid::fitAutoSize()
{
    if (!FAutoSize || columnCount() < 2)
        return;
    int others = 0;
    for (int c = 0; c < columnCount(); ++c)
        if (c != 1)
            others += columnWidth(c);
    // Column 1 takes what the others leave, less one pixel per column: a 210 pixel viewport with
    // columns of 30, 20 and 20 gives 210 - 70 - 4 = 136.
    setColumnWidth(1, std::max(0, viewport()->width() - others - columnCount()));
}

void TStringsGrid::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    fitAutoSize();
}

void TStringsGrid::DrawTextCell(TCanvas *Canvas, const QString &AText, const TRect &ARect,
                                TAlignment AAlignment)
{
    const TSize ext = Canvas->TextExtent(AText);
    const int w = ext.cx, h = ext.cy;
    // Text that does not fit starts at the left, so its beginning stays readable. Otherwise, in a
    // cell from 0 to 100, a text 40 wide starts at 58 when right-aligned and at 30 when centred.
    if (ARect.Width() < w + 2)
        AAlignment = taLeftJustify;
    int x;
    switch (AAlignment) {
    case taRightJustify:
        x = std::max(ARect.Right - w - 2, ARect.Left + 2);
        break;
    case taCenter:
        x = std::max((ARect.Left + ARect.Right - w) / 2, ARect.Left + 2);
        break;
    default:
        x = ARect.Left + 2;
        break;
    }
    const int y = std::max((ARect.Top + ARect.Bottom - h) / 2, ARect.Top + 2);
    Canvas->TextRect(ARect, x, y, AText);
}

bool TStringsGrid::MouseToCell(int X, int Y, int &ACol, int &ARow) const
{
    const QModelIndex i = indexAt(QPoint(X, Y));
    if (!i.isValid())
        return false;
    ACol = i.column();
    ARow = i.row() + FixedRows;
    return true;
}

void TStringsGrid::UpdateCell(int ACol, int ARow, TUpdateFlag Flag)
{
    auto fill = [this](int c, int r) {
        if (r - FixedRows < 0 || r - FixedRows >= rowCount() || c < 0 || c >= columnCount())
            return;
        QTableWidgetItem *it = item(r - FixedRows, c);
        if (!it) {
            it = new QTableWidgetItem;
            setItem(r - FixedRows, c, it);
        }
        fillCell(it, c, r);
    };
    // setText emits itemChanged at once, within this call, so the flag has to cover the whole
    // fill. It is simply cleared afterwards, so fills must not be nested.
    FFilling = true;
    if (Flag == ufCell)
        fill(ACol, ARow);
    else if (Flag == ufRow)
        for (int c = 0; c < columnCount(); ++c)
            fill(c, ARow);
    else
        for (int r = FixedRows; r < RowCount(); ++r)
            fill(ACol, r);
    FFilling = false;
}

void TStringsGrid::Refresh()
{
    for (int r = FixedRows; r < RowCount(); ++r)
        UpdateCell(0, r, ufRow);
}

// The number is the grid row itself, so the first item shows "1.". The blank row of an empty list
// is numbered too, but has no name.
QString TStringsGrid::CellText(int ACol, int ARow) const
{
    const int index = ARow - FixedRows;
    if (ACol == 0)
        return QStringLiteral("%1.").arg(ARow);
    if (ACol == 1 && index >= 0 && index < FItems.Count())
        return FItems.Strings(index);
    return {};
}

void TStringsGrid::fillCell(QTableWidgetItem *item, int ACol, int ARow) const
{
    item->setText(CellText(ACol, ARow));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The blank row has no item behind it to take the text, so it is not editable.
    if (ACol == 1 && ARow - FixedRows < FItems.Count())
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (ACol == 0) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        item->setBackground(palette().button());
    } else if (ACol == 1) {
        const Qt::Alignment h = FAlignment == taRightJustify ? Qt::AlignRight
                                : FAlignment == taCenter     ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
        item->setTextAlignment(h | Qt::AlignVCenter);
    }
}

bool TStringsGrid::SelectCell(int ACol, int ARow)
{
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(ACol, ARow, can);
    return can;
}

void TStringsGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    const int index = ARow - FixedRows;
    if (ACol != 1 || index < 0 || index >= FItems.Count())
        return;
    // By now the table cell already shows the typed text; Refresh puts the stored name back.
    if (OnValidateText && !OnValidateText(ACol, ARow, Value)) {
        Refresh();
        return;
    }
    FItems.PutStrings(index, Value);
    if (OnSetEditText)
        OnSetEditText(ACol, ARow, Value);
}

// A handler set in OnRowMoved replaces the move: the items then stay as they are unless the
// handler moves them, for instance through MoveItem.
void TStringsGrid::MoveRow(int From, int To)
{
    if (OnRowMoved)
        OnRowMoved(From, To);
    else
        MoveItem(From, To);
}

bool TStringsGrid::MoveItem(int From, int To)
{
    const int from = From - FixedRows, to = To - FixedRows;
    if (from < 0 || from >= FItems.Count() || to < 0 || to >= FItems.Count() || from == to)
        return false;
    FItems.Move(from, to);
    Refresh();
    return true;
}

void TStringsGrid::Click()
{
    if (OnClick)
        OnClick();
}

void TStringsGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    // A refused press does not reach the base class, so current cell and selection stay put. In
    // the layer grid the SelectCell call itself toggles the flag.
    if (i.isValid() && !SelectCell(i.column(), i.row() + FixedRows)) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

QModelIndex TStringsGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = QTableWidget::moveCursor(cursorAction, modifiers);
    // Keyboard moves ask SelectCell as clicks do, and returning the current index cancels the
    // move. A move that ends where it began is not asked about, since in the layer grid asking has
    // an effect.
    if (target.isValid() && target != currentIndex() &&
        !SelectCell(target.column(), target.row() + FixedRows))
        return currentIndex();
    return target;
}

// ---------------------------------------------------------------- TLayersGrid

TLayersGrid::TLayersGrid(QWidget *parent) : TStringsGrid(parent)
{
    // The columns must exist before their widths are set. The base constructor filled cells with
    // its own CellText; the fills started from here use this class's version and so show the
    // flags.
    SetColCount(4);
    setColumnWidth(2, 20);
    setColumnWidth(3, 20);
    resize(210, height());
    SetHints({QString(), QString(), QStringLiteral("Видимость"), QStringLiteral("Чувствительность")});
    SetCaptions(
        {QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("В"), QStringLiteral("Ч")});
}

QString TLayersGrid::CellText(int ACol, int ARow) const
{
    const int index = ARow - FixedRows;
    if ((ACol == 2 || ACol == 3) && index >= 0 && index < const_cast<TLayersGrid *>(this)->Items()->Count()) {
        const int flags = int(ObjToInt(const_cast<TLayersGrid *>(this)->Items()->Objects(index)));
        // Column 2 shows bit 0 and column 3 bit 1, so a flag word of 1 reads "+" and "-".
        return (flags & (1 << (ACol - 2))) ? QStringLiteral("+") : QStringLiteral("-");
    }
    return TStringsGrid::CellText(ACol, ARow);
}

void TLayersGrid::fillCell(QTableWidgetItem *item, int ACol, int ARow) const
{
    TStringsGrid::fillCell(item, ACol, ARow);
    if (ACol >= 2) {
        item->setTextAlignment(Qt::AlignCenter);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
    }
}

// Selecting a flag cell is the toggle, so every call on one changes data; do not use it as a mere
// query. With flags 3, column 3 gives 3 ^ 2 = 1, and OnSensibleClick receives the layer number,
// counted from 1, and false. The new word is stored before the callback, which therefore sees the
// list up to date. Returning false keeps the flag cell from becoming current, so it can be clicked
// again.
bool TLayersGrid::SelectCell(int ACol, int ARow)
{
    const int index = ARow - FixedRows;
    if (ACol >= FixedCols + 1 && index >= 0 && index < Items()->Count()) {
        const int bit = ACol - FixedCols - 1;
        const int flags = int(ObjToInt(Items()->Objects(index))) ^ (1 << bit);
        Items()->PutObject(index, IntToObj(flags));
        const bool value = (flags & (1 << bit)) != 0;
        if (bit == 0 && OnVisibleClick)
            OnVisibleClick(index + 1, value);
        else if (bit == 1 && OnSensibleClick)
            OnSensibleClick(index + 1, value);
        UpdateCell(ACol, ARow, ufRow);
        return false;
    }
    return true;
}
