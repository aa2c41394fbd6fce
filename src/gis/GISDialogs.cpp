/*
 * Builds three dialogs for the map underlay: one edits how object kinds look, one edits a
 * coordinate offset per map file, and one ticks files in a list. The first two work on copies: a
 * cell edit changes only the dialog's own rows, and Apply passes the changes to the kind records
 * or the map and redraws it. The kind dialog can then write the changed kinds to a file and send
 * that file to the server, in that order. Cell editors float over the grids, so the buttons take
 * in an open editor before they apply anything.
 */
#include "gis/GISDialogs.h"

#include "editor/Srv.h"
#include "foundation/ErrorOra.h"
#include "foundation/MySpinEdit.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "platform/db/OracleSession.h"
#include "platform/vcl/Graphics.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace gistext;

// A QPointer turns null when its dialog is destroyed, so a null test is enough before use.
QPointer<TFGISObjGroups> FGISObjGroups;
QPointer<TFGISCoordOffs> FGISCoordOffs;
QPointer<TF_CheckFiles> F_CheckFiles;

// The list is static, so the returned reference stays valid for the rest of the run. The scale
// combo offers these steps in this order.
const std::vector<int> &GISMapScaleMeters()
{
    static const std::vector<int> m{1,   2,   5,   10,   20,   25,   50,   75,   100,  200,
                                    250, 500, 750, 1000, 2000, 2500, 5000, 7500, 10000};
    return m;
}

QString GISMapScaleCaption(int Meters)
{
    if (Meters < 1000)
        return QString::number(Meters) + QStringLiteral("м");
    // The 'g' format drops trailing zeros: 2500 reads as 2.5км and 1000 as 1км.
    return QString::number(Meters / 1000.0, 'g', 6) + QStringLiteral("км");
}

// A visibility scale counts hundredths of a metre: 50000 reads as 500м and 1000000 as 10км. Zero
// or less stands for any scale.
QString GISVisScaleText(int VisScale)
{
    if (VisScale <= 0)
        return QStringLiteral("Любой");
    if (VisScale < 100000)
        return QString::number(VisScale / 100) + QStringLiteral("м");
    return QString::number(VisScale / 100000) + QStringLiteral("км");
}

namespace
{

QString shapeText(TGISObjShape s, TGISObjDrawKind dk)
{
    switch (s) {
    case gsSquare:
        return QStringLiteral("Квадрат");
    case gsCircle:
        return QStringLiteral("Круг");
    case gsTriangle:
        return QStringLiteral("Треугольник");
    case gsRhombus:
        return QStringLiteral("Ромб");
    case gsBowTie:
        return QStringLiteral("Вентиль");
    default:
        // The default shape has no fixed name, since its look depends on the draw kind: polygons
        // and polylines are named as such, and a point reads as a square.
        return dk == dkPolygon    ? QStringLiteral("Полигон")
               : dk == dkPolyline ? QStringLiteral("Полилиния")
                                  : QStringLiteral("Квадрат");
    }
}

// Lists the shapes the user may pick for a draw kind; a polygon has only its default.
std::vector<TGISObjShape> shapeChoices(TGISObjDrawKind dk)
{
    if (dk == dkPolygon)
        return {gsDefault};
    if (dk == dkPolyline)
        return {gsDefault, gsSquare, gsCircle, gsTriangle, gsRhombus, gsBowTie};
    // gsSquare is left out because the default of a point already reads as a square.
    return {gsDefault, gsCircle, gsTriangle, gsRhombus};
}

// Column 5 (colour swatch or "Район") and check-box columns drawn as the grid of the form draws them.
class TGridPainter : public QStyledItemDelegate
{
public:
    // A column of -1 switches that special drawing off, since no valid index has that column; the
    // file list uses this for the colour.
    TGridPainter(QObject *parent, int colorCol, int checkCol)
        : QStyledItemDelegate(parent), FColor(colorCol), FCheck(checkCol)
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        if (i.column() != FColor && i.column() != FCheck) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        p->save();
        p->fillRect(o.rect, Qt::white);
        TCanvas c;
        c.SetHandle(p);
        // QRect::right() is the last pixel inside, while TRect wants the edge after it, hence the
        // + 1: a cell 59 wide starting at 0 has right() 58 and needs Right 59.
        const TRect r(o.rect.left(), o.rect.top(), o.rect.right() + 1, o.rect.bottom() + 1);
        // The raw value travels in UserRole; fillRow and refresh store it there, apart from the
        // visible text.
        const QVariant v = i.data(Qt::UserRole);
        if (i.column() == FColor) {
            // A negative colour means that the object takes the colour of its district, so a word
            // is shown instead of a swatch.
            if (v.toInt() < 0) {
                p->setPen(Qt::black);
                p->drawText(o.rect, Qt::AlignCenter, QStringLiteral("Район"));
            } else {
                const TColor col = TColor(v.toInt());
                // TColor keeps red in the lowest byte and blue in the third, so the channels are
                // taken apart one by one. The swatch stays one pixel inside the cell.
                p->fillRect(QRect(r.Left + 1, r.Top + 1, r.Right - r.Left - 2, r.Bottom - r.Top - 2),
                            QColor(col & 0xFF, (col >> 8) & 0xFF, (col >> 16) & 0xFF));
            }
        } else {
            const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
            DrawCheckBox(&c, Rect(cx - 6, cy - 6, cx + 6, cy + 6), v.toInt() == 1);
        }
        // The painter belongs to Qt, so the canvas gives it up before the painter's state is
        // restored and the canvas goes out of scope.
        c.SetHandle(nullptr);
        p->restore();
    }

private:
    int FColor, FCheck;
};

QTableWidget *makeGrid(QWidget *parent, const QStringList &titles, const std::vector<int> &widths)
{
    auto *g = new QTableWidget(parent);
    g->setColumnCount(int(titles.size()));
    g->setHorizontalHeaderLabels(titles);
    for (std::size_t i = 0; i < widths.size(); ++i)
        g->setColumnWidth(int(i), widths[i]);
    g->verticalHeader()->hide();
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing is off for all grids made here; fillRow turns it on again for the kind grid.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

QToolButton *toolButton(QToolBar *bar, const QString &hint, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(bar);
    b->setToolTip(hint);
    b->setIcon(bar->style()->standardIcon(icon));
    bar->addWidget(b);
    return b;
}

} // namespace

// ---------------------------------------------------------------- TFGISObjGroups

TFGISObjGroups::TFGISObjGroups(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FGISObjGroups"));
    setWindowTitle(QStringLiteral("Группы объектов"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *lay = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    tbApply = toolButton(bar, QStringLiteral("Применить"), QStyle::SP_DialogApplyButton);
    tbToServer = toolButton(bar, QStringLiteral("Сохранить на сервер"), QStyle::SP_DriveNetIcon);
    lay->addWidget(bar);
    StringGrid1 = makeGrid(this,
                           {QStringLiteral("Изм."), QStringLiteral("Код"), QStringLiteral("Наименование"),
                            QStringLiteral("Изображение"), QStringLiteral("S"), QStringLiteral("Цвет"),
                            QStringLiteral("Масштаб"), QStringLiteral("Текст")},
                           {32, 40, 211, 87, 49, 59, 57, 48});
    // A view does not take ownership of its delegate, so the grid is made its parent to destroy
    // it.
    StringGrid1->setItemDelegate(new TGridPainter(StringGrid1, colColor, colLabel));
    lay->addWidget(StringGrid1);
    // The editors are children of the viewport, not of the dialog, so a cell rectangle from
    // visualItemRect can be their geometry without conversion.
    cbShape = new QComboBox(StringGrid1->viewport());
    cbShape->hide();
    seWidth = new QSpinBox(StringGrid1->viewport());
    seWidth->setRange(1, 99);
    seWidth->hide();
    cbScale = new QComboBox(StringGrid1->viewport());
    cbScale->addItem(QStringLiteral("Любой"), 0);
    // The item data is in the unit of VisScale, 100 to the metre, so findData can look up a row's
    // scale directly.
    for (int m : GISMapScaleMeters())
        cbScale->addItem(GISMapScaleCaption(m), m * 100);
    cbScale->hide();
    MapColorDialog = new TMapColorDialog(this);
    resize(620, 420);
    TTempTmp(this).LoadBounds(40);
    TTempTmp::SaveBoundsOnDestroy(this);
    connect(tbApply, &QToolButton::clicked, this, [this] { tbApplyClick(); });
    connect(tbToServer, &QToolButton::clicked, this, [this] { tbToServerClick(); });
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int r, int c) { CellClicked(r, c); });
    // itemChanged also fires when the program fills cells. Without the FFilling test, fillRow
    // would call SetValue, which ends in fillRow again.
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (!FFilling && it->column() == colName)
            SetValue(it->row(), colName, it->text());
    });
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { SortByColumn(c); });
    auto leave = [this] { CommitEditors(); };
    // activated comes only from the user, and also when the same entry is picked again, so the
    // combo closes in either case while clear() and setCurrentIndex() do not trigger a commit.
    connect(cbShape, &QComboBox::activated, this, leave);
    connect(cbScale, &QComboBox::activated, this, leave);
    connect(seWidth, &QSpinBox::editingFinished, this, leave);
}

TFGISObjGroups::~TFGISObjGroups() = default;

// Gives the value held by the kind record itself, against which an edited row is compared. It has
// to return the same variant types per column as Value(), such as 1 or 0 for the label, or
// updateMask would see differences where there are none.
QVariant TFGISObjGroups::kindValue(const RowData &R, int Col) const
{
    const TGIS_ObjKindInfo *k = R.Kind;
    switch (Col) {
    case colName:
        return k->Name;
    case colShape:
        return int(k->DrawSet.Shape);
    case colSize:
        return k->DrawSet.Size;
    case colColor:
        return int(k->DrawSet.Color);
    case colScale:
        return k->VisScale;
    case colLabel:
        return k->ShowLabel ? 1 : 0;
    default:
        return {};
    }
}

// Gives the edited value of a row, which may differ from the kind record until Apply. An index
// outside the rows gives an invalid variant.
QVariant TFGISObjGroups::Value(int Row, int Col) const
{
    if (Row < 0 || Row >= RowCount())
        return {};
    const RowData &r = FRows[std::size_t(Row)];
    switch (Col) {
    case colChanged:
        return r.Mask;
    case colCode:
        return r.Kind->Kind;
    case colName:
        return r.Name;
    case colShape:
        return int(r.Shape);
    case colSize:
        return r.Size;
    case colColor:
        return int(r.Color);
    case colScale:
        return r.Scale;
    case colLabel:
        return r.Label ? 1 : 0;
    default:
        return {};
    }
}

int TFGISObjGroups::RowCount() const
{
    return int(FRows.size());
}

PGIS_ObjKindInfo TFGISObjGroups::RowKind(int Row) const
{
    return Row >= 0 && Row < RowCount() ? FRows[std::size_t(Row)].Kind : nullptr;
}

// Bit c of the mask is set when column c differs from the kind record; 0 means an unchanged row or
// one outside the list.
int TFGISObjGroups::ChangeMask(int Row) const
{
    return Row >= 0 && Row < RowCount() ? FRows[std::size_t(Row)].Mask : 0;
}

QString TFGISObjGroups::CellText(int Row, int Col) const
{
    const QTableWidgetItem *it = StringGrid1->item(Row, Col);
    return it ? it->text() : QString();
}

// Takes fresh copies of the kinds, polygons first, then polylines, then points. Edits that were
// not applied are lost, and no row is marked afterwards.
void TFGISObjGroups::LoadKindInfo()
{
    FRows.clear();
    std::vector<std::pair<QString, PGIS_ObjKindInfo>> list;
    for (TGISObjDrawKind dk : {dkPolygon, dkPolyline, dkPoint})
        GetGISObjKindList(list, dk, true, false);
    for (const auto &[name, k] : list)
        FRows.push_back(
            {k, k->Name, k->DrawSet.Shape, k->DrawSet.Size, k->DrawSet.Color, k->VisScale, k->ShowLabel, 0});
    FFilling = true;
    StringGrid1->setRowCount(RowCount());
    for (int r = 0; r < RowCount(); ++r)
        fillRow(r);
    FFilling = false;
    FModiGroups = 0;
}

// Rewrites the grid cells of one row from FRows, creating the items on first use. FRows is the
// source and the grid only shows it, so each change to a row has to end here.
void TFGISObjGroups::fillRow(int Row)
{
    const RowData &d = FRows[std::size_t(Row)];
    // The old flag is put back at the end rather than cleared, so a call from LoadKindInfo does
    // not end the suppression for the rows that follow.
    const bool was = FFilling;
    FFilling = true;
    // Sets the visible text and the raw value together. The kind code is shown in hexadecimal with
    // at least four digits, so 26 reads as 001A, while its raw value stays a number.
    auto set = [&](int col, const QString &text, const QVariant &value, Qt::Alignment align, bool editable) {
        auto *it = StringGrid1->item(Row, col);
        if (!it) {
            it = new QTableWidgetItem;
            StringGrid1->setItem(Row, col, it);
        }
        it->setText(text);
        it->setData(Qt::UserRole, value);
        it->setTextAlignment(align | Qt::AlignVCenter);
        // Only the name cell stays editable in place; the other columns are changed through
        // CellClicked.
        it->setFlags(editable ? it->flags() | Qt::ItemIsEditable : it->flags() & ~Qt::ItemIsEditable);
    };
    set(colChanged, d.Mask ? QStringLiteral("*") : QString(), d.Mask, Qt::AlignHCenter, false);
    set(colCode, QStringLiteral("%1").arg(d.Kind->Kind, 4, 16, QLatin1Char('0')).toUpper(), d.Kind->Kind,
        Qt::AlignHCenter, false);
    set(colName, d.Name, QVariant::fromValue<void *>(d.Kind), Qt::AlignLeft, true);
    set(colShape, shapeText(d.Shape, d.Kind->DrawKind), int(d.Shape), Qt::AlignHCenter, false);
    set(colSize, d.Kind->DrawKind == dkPolygon ? QString() : QString::number(d.Size), d.Size,
        Qt::AlignHCenter, false);
    set(colColor, QString(), int(d.Color), Qt::AlignHCenter, false);
    set(colScale, GISVisScaleText(d.Scale), d.Scale, Qt::AlignHCenter, false);
    set(colLabel, QString(), d.Label ? 1 : 0, Qt::AlignHCenter, false);
    // The triggers apply to the whole grid; the item flags set above confine typing to the name
    // column.
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    FFilling = was;
}

// Works the mask out anew from all editable columns, so typing an old value back clears its bit.
// If only the colour in column 5 differs, the mask is 1 << 5 = 32. The loop needs the columns from
// colName to colLabel to be consecutive.
void TFGISObjGroups::updateMask(int Row)
{
    RowData &d = FRows[std::size_t(Row)];
    d.Mask = 0;
    for (int c = colName; c <= colLabel; ++c)
        if (Value(Row, c) != kindValue(d, c))
            d.Mask |= 1 << c;
    // Counts over all rows instead of adding one, since an edit can also unmark a row.
    // tbToServerClick uses the count to decide whether the file must be written first.
    FModiGroups =
        int(std::count_if(FRows.begin(), FRows.end(), [](const RowData &r) { return r.Mask != 0; }));
    fillRow(Row);
}

// The one way for edits to enter a row, whether from typing, the editors or a click. It changes
// the copy only; the kind record waits for Apply. Unknown columns and rows are ignored.
void TFGISObjGroups::SetValue(int Row, int Col, const QVariant &V)
{
    if (Row < 0 || Row >= RowCount())
        return;
    RowData &d = FRows[std::size_t(Row)];
    switch (Col) {
    case colName:
        d.Name = V.toString();
        break;
    case colShape:
        d.Shape = TGISObjShape(V.toInt());
        break;
    case colSize:
        // A polygon has no size: its cell stays blank and a value for it is refused.
        if (d.Kind->DrawKind == dkPolygon)
            return;
        d.Size = V.toInt();
        break;
    case colColor:
        d.Color = TColor(V.toInt());
        break;
    case colScale:
        d.Scale = V.toInt();
        break;
    case colLabel:
        d.Label = V.toInt() == 1;
        break;
    default:
        return;
    }
    updateMask(Row);
}

// Opens the editor that fits the column, or changes the value at once for the label. Typing in the
// name column is left to the grid itself.
void TFGISObjGroups::CellClicked(int Row, int Col)
{
    if (Row < 0 || Row >= RowCount())
        return;
    // Must come before FEditRow changes: a still open editor belongs to the row clicked earlier,
    // and its value would otherwise go to the new one.
    CommitEditors();
    const RowData &d = FRows[std::size_t(Row)];
    const QRect cell = StringGrid1->visualItemRect(StringGrid1->item(Row, Col));
    FEditRow = Row;
    switch (Col) {
    case colShape: {
        cbShape->clear();
        for (TGISObjShape s : shapeChoices(d.Kind->DrawKind))
            cbShape->addItem(shapeText(s, d.Kind->DrawKind), int(s));
        // A shape the list does not offer (a point drawn as a valve) is shown
        // but not chosen, so leaving the combo keeps it.
        cbShape->setPlaceholderText(shapeText(d.Shape, d.Kind->DrawKind));
        cbShape->setCurrentIndex(cbShape->findData(int(d.Shape)));
        cbShape->setGeometry(cell);
        cbShape->show();
        cbShape->setFocus();
        break;
    }
    case colSize:
        if (d.Kind->DrawKind == dkPolygon)
            break;
        seWidth->setValue(d.Size);
        seWidth->setGeometry(cell);
        seWidth->show();
        seWidth->setFocus();
        break;
    case colColor:
        // A colour of -1 stands for the district colour. The dialog then gets grey as a starting
        // colour, and its district choice is turned back into -1.
        MapColorDialog->SetDistrictColor(d.Color == -1);
        MapColorDialog->SetColor(d.Color == -1 ? clGray : d.Color);
        if (MapColorDialog->Execute())
            SetValue(Row, colColor, MapColorDialog->DistrictColor() ? -1 : int(MapColorDialog->Color()));
        break;
    case colScale:
        cbScale->setCurrentIndex(std::max(0, cbScale->findData(d.Scale)));
        cbScale->setGeometry(cell);
        cbScale->show();
        cbScale->setFocus();
        break;
    case colLabel:
        SetValue(Row, colLabel, d.Label ? 0 : 1);
        break;
    default:
        break;
    }
}

// Closes the open editors and stores what they hold. Each one is hidden before its value is
// stored, and hidden editors are skipped, so calling this again has no effect. A value equal to
// the row's own is not stored.
void TFGISObjGroups::CommitEditors()
{
    const int row = FEditRow;
    if (cbShape->isVisible()) {
        cbShape->hide();
        // An index below 0 means nothing was chosen, so the row keeps a shape that the combo does
        // not offer.
        if (row >= 0 && cbShape->currentIndex() >= 0 &&
            cbShape->currentData().toInt() != Value(row, colShape).toInt())
            SetValue(row, colShape, cbShape->currentData());
    }
    if (seWidth->isVisible()) {
        seWidth->hide();
        if (row >= 0 && seWidth->value() != Value(row, colSize).toInt())
            SetValue(row, colSize, seWidth->value());
    }
    if (cbScale->isVisible()) {
        cbScale->hide();
        if (row >= 0 && cbScale->currentIndex() >= 0 &&
            cbScale->currentData().toInt() != Value(row, colScale).toInt())
            SetValue(row, colScale, cbScale->currentData());
    }
}

void TFGISObjGroups::SortByColumn(int Col)
{
    // Clicks on the other column headers do nothing.
    if (Col != colCode && Col != colName)
        return;
    // FEditRow is a position in FRows, so the open editor has to be stored before the rows move.
    CommitEditors();
    // Sorts the rows themselves, so grid row and FRows index stay the same and the change marks
    // move along. Being stable, it keeps rows with equal keys in their former order. The order is
    // ascending on each click.
    std::stable_sort(FRows.begin(), FRows.end(), [Col](const RowData &a, const RowData &b) {
        return Col == colCode ? a.Kind->Kind < b.Kind->Kind : QString::localeAwareCompare(a.Name, b.Name) < 0;
    });
    for (int r = 0; r < RowCount(); ++r)
        fillRow(r);
}

// Copies the marked rows into the kind records and redraws the map if there is one. The marks
// stay, because SaveToFile picks its rows by them.
void TFGISObjGroups::Apply()
{
    for (RowData &d : FRows) {
        if (!d.Mask)
            continue;
        d.Kind->Name = d.Name;
        d.Kind->DrawSet.Shape = d.Shape;
        d.Kind->DrawSet.Size = d.Size;
        d.Kind->DrawSet.Color = d.Color;
        d.Kind->VisScale = d.Scale;
        d.Kind->ShowLabel = d.Label;
    }
    if (GISMap)
        GISMap->Redraw();
}

// Returns an error text, or an empty one on success. Only kind codes are handed on, not the edited
// values, so Apply has to run first to bring those into the kind records.
QString TFGISObjGroups::SaveToFile()
{
    std::vector<int> codes[3];
    for (const RowData &d : FRows)
        if (d.Mask)
            codes[d.Kind->DrawKind - dkPolygon].push_back(d.Kind->Kind);
    // With no marked row the file is left untouched, and the result is the same empty text as
    // after a successful write.
    if (codes[0].empty() && codes[1].empty() && codes[2].empty())
        return {};
    const QString err = SaveGISObjKindRows(GISObjKindsFileName(), codes[0], codes[1], codes[2]);
    // The marks go only with a written file: a retry writes them, and the
    // server never gets the old file for the new one.
    if (!err.isEmpty())
        return err;
    for (int r = 0; r < RowCount(); ++r)
        if (FRows[std::size_t(r)].Mask) {
            FRows[std::size_t(r)].Mask = 0;
            fillRow(r);
        }
    FModiGroups = 0;
    return {};
}

// Sends the file to the main database and, when mirroring is on, to the reserve one. Each session
// commits or rolls back by itself, so one may hold the new file while the other failed. A session
// that is absent or not connected is skipped and does not make the result false.
bool TFGISObjGroups::SaveToServer()
{
    if (!FOracleBase)
        return false;
    const QString file = GISObjKindsFileName();
    bool ok = true;
    for (TOracleSession *s : {FOracleBase->ADatabase, MirrorToReserve ? FOracleBase->BDatabase : nullptr}) {
        if (!s || !s->Connected())
            continue;
        bool saved = false;
        try {
            // An exception counts as a failed save, so the rollback and message below cover both
            // cases and the loop goes on to the next session.
            saved = SaveGISFileSrv(s, file);
        } catch (const std::exception &) {
            saved = false;
        }
        if (saved) {
            s->Commit();
        } else {
            s->Rollback();
            MessageDlgAtMouse(QStringLiteral("Файл поддержки \"GISMap.goi\" не сохранён!"), mtError, {mbOK},
                              0);
            ok = false;
        }
    }
    return ok;
}

void TFGISObjGroups::tbApplyClick()
{
    CommitEditors();
    Apply();
    const QString err = SaveToFile();
    if (!err.isEmpty())
        MessageDlgAtMouse(err, mtError, {mbOK}, 0);
}

// Sends the file as it stands when no row is marked. Otherwise the edits are applied and written
// first, and a failed write ends the action before the server is reached.
void TFGISObjGroups::tbToServerClick()
{
    CommitEditors();
    if (FModiGroups > 0) {
        Apply();
        const QString err = SaveToFile();
        if (!err.isEmpty()) {
            MessageDlgAtMouse(err, mtError, {mbOK}, 0);
            return;
        }
    }
    SaveToServer();
}

// ---------------------------------------------------------------- TFGISCoordOffs

TFGISCoordOffs::TFGISCoordOffs(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FGISCoordOffs"));
    setWindowTitle(QStringLiteral("Поправочное смещение координат"));
    auto *lay = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    tbApply = toolButton(bar, QStringLiteral("Применить"), QStyle::SP_DialogApplyButton);
    lay->addWidget(bar);
    StringGrid1 = makeGrid(this,
                           {QStringLiteral("№"), QStringLiteral("Имя файла"), QStringLiteral("Широта"),
                            QStringLiteral("Долгота")},
                           {32, 422, 84, 85});
    lay->addWidget(StringGrid1);
    MyEdit1 = new TMyFloatSpinEdit(StringGrid1->viewport());
    MyEdit1->SetIncrement(1);
    MyEdit1->SetMinValue(-1e9);
    MyEdit1->SetMaxValue(1e9);
    MyEdit1->hide();
    resize(660, 260);
    TTempTmp(this).LoadBounds(40);
    TTempTmp::SaveBoundsOnDestroy(this);
    connect(tbApply, &QToolButton::clicked, this, [this] { tbApplyClick(); });
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int r, int c) { startEdit(r, c); });
    connect(MyEdit1, &QLineEdit::editingFinished, this, [this] { leaveEditor(); });
}

TFGISCoordOffs::~TFGISCoordOffs() = default;

// Setting the same map again returns at once and keeps the edits in progress. Another map refills
// the grid from the stored corrections, and null empties it.
void TFGISCoordOffs::SetGISMap(TGISMap *Value)
{
    if (Value == FGISMap)
        return;
    FGISMap = Value;
    const int n = Value ? Value->FilesCount() : 0;
    FOffset.assign(std::size_t(n), {});
    StringGrid1->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const QString name = Value->GetFileName(i);
        // Corrections are looked up by file name, not by position in the map.
        FOffset[std::size_t(i)] = GISMapCorrect.GetCorrect(name);
        // Fifteen significant digits are what a double holds reliably, so 0.1 shows as 0.1 without
        // stray digits.
        const QString cells[] = {QString::number(i + 1), name,
                                 QString::number(FOffset[std::size_t(i)].Lat, 'g', 15),
                                 QString::number(FOffset[std::size_t(i)].Lon, 'g', 15)};
        for (int c = 0; c < 4; ++c) {
            auto *it = new QTableWidgetItem(cells[c]);
            it->setTextAlignment((c == 1   ? Qt::AlignLeft
                                  : c == 0 ? Qt::AlignHCenter
                                           : Qt::AlignRight) |
                                 Qt::AlignVCenter);
            StringGrid1->setItem(i, c, it);
        }
    }
    // FPrevOffset keeps the offsets as of the last Apply and FDiffOffs the change since then. Both
    // have one entry per file, like FOffset, and leaveEditor indexes all three with the same row.
    FPrevOffset = FOffset;
    FDiffOffs.assign(std::size_t(n), {});
}

// Places the editor over a latitude or longitude cell, columns 2 and 3; clicks elsewhere are
// ignored. The value comes from FOffset, not from the cell text.
void TFGISCoordOffs::startEdit(int Row, int Col)
{
    if ((Col != 2 && Col != 3) || Row < 0 || Row >= int(FOffset.size()))
        return;
    FEditRow = Row;
    FEditCol = Col;
    const TGeoPoint &o = FOffset[std::size_t(Row)];
    MyEdit1->SetValue(Col == 2 ? o.Lat : o.Lon);
    MyEdit1->setGeometry(StringGrid1->visualItemRect(StringGrid1->item(Row, Col)).adjusted(1, 1, 1, 1));
    MyEdit1->show();
    MyEdit1->setFocus();
}

// Enters a value from code without showing the editor. It goes through leaveEditor like a typed
// one, so cell, offset and difference stay in step.
void TFGISCoordOffs::EditCell(int Row, int Col, double Value)
{
    if ((Col != 2 && Col != 3) || Row < 0 || Row >= int(FOffset.size()))
        return;
    FEditRow = Row;
    FEditCol = Col;
    MyEdit1->SetValue(Value);
    leaveEditor();
}

void TFGISCoordOffs::leaveEditor()
{
    // No cell is being edited, for instance when editingFinished arrives again after the value was
    // taken.
    if (FEditRow < 0)
        return;
    MyEdit1->RefreshValue();
    const double v = MyEdit1->Value();
    const std::size_t r = std::size_t(FEditRow);
    StringGrid1->item(FEditRow, FEditCol)->setText(QString::number(v, 'g', 15));
    if (FEditCol == 2) {
        FOffset[r].Lat = v;
        // The difference is taken from the last applied offset, not from the previous edit: with 5
        // applied, typing 8 gives 3, and then typing 6 gives 1.
        FDiffOffs[r].Lat = FOffset[r].Lat - FPrevOffset[r].Lat;
    } else {
        FOffset[r].Lon = v;
        FDiffOffs[r].Lon = FOffset[r].Lon - FPrevOffset[r].Lon;
    }
    MyEdit1->hide();
    // Marks the edit as finished, so a further call returns at the top.
    FEditRow = FEditCol = -1;
}

// The map gets only the differences, while the correction table gets the full offsets: going from
// 5 to 8 passes 3 to the map and stores 8.
void TFGISCoordOffs::Apply()
{
    if (!FGISMap)
        return;
    FGISMap->CorrectCoord(FDiffOffs);
    FGISMap->Redraw();
    for (std::size_t i = 0; i < FOffset.size(); ++i)
        GISMapCorrect.PutCorrect(FGISMap->GetFileName(int(i)), FOffset[i]);
    // The applied offsets become the new base and the differences go to zero, so a second Apply
    // without edits does not pass the same shift again.
    FPrevOffset = FOffset;
    FDiffOffs.assign(FOffset.size(), {});
}

void TFGISCoordOffs::tbApplyClick()
{
    // An editor that is still open is taken in first, or its value would be missing from this
    // Apply.
    if (MyEdit1->isVisible())
        leaveEditor();
    Apply();
    SaveToFile();
}

// ---------------------------------------------------------------- TF_CheckFiles

TF_CheckFiles::TF_CheckFiles(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("F_CheckFiles"));
    setWindowTitle(QStringLiteral("Выбор файлов"));
    auto *lay = new QVBoxLayout(this);
    sgFilesList = makeGrid(this, {QStringLiteral("№"), QStringLiteral("Имя файла"), QStringLiteral("Выбор")},
                           {30, 215, 46});
    // There is no colour column here, hence -1; column 2 is drawn as check boxes.
    sgFilesList->setItemDelegate(new TGridPainter(sgFilesList, -1, 2));
    sgFilesList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lay->addWidget(sgFilesList);
    auto *buttons = new QHBoxLayout;
    sbOk = new QPushButton(QStringLiteral("Сохранить"), this);
    sbCancel = new QPushButton(QStringLiteral("Отмена"), this);
    sbCheckAll = new QPushButton(QStringLiteral("Выбрать все"), this);
    // The tag holds what the last click of this button set: 0 means that the next click checks all
    // files.
    sbCheckAll->setProperty("tag", 0);
    buttons->addWidget(sbCheckAll);
    buttons->addStretch();
    buttons->addWidget(sbOk);
    buttons->addWidget(sbCancel);
    lay->addLayout(buttons);
    resize(330, 260);
    TTempTmp(this).LoadBounds(40);
    TTempTmp::SaveBoundsOnDestroy(this);
    // Both buttons only close the dialog. The flags in FFiles are not reset on cancel, so the
    // caller has to go by the dialog result.
    connect(sbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(sbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbCheckAll, &QPushButton::clicked, this, [this] { sbCheckAllClick(); });
    connect(sgFilesList, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (c == 2)
            ToggleRow(r);
    });
}

TF_CheckFiles::~TF_CheckFiles() = default;

// Takes a copy of the list. The number of each pair is its check flag: 1 is checked, any other
// value counts as unchecked.
void TF_CheckFiles::AssignFiles(const std::vector<std::pair<QString, int>> &FilesList)
{
    FFiles = FilesList;
    refresh();
}

// Brings the grid in line with FFiles and reuses existing items. Nothing listens to item changes
// in this grid, so no guard is needed while it fills.
void TF_CheckFiles::refresh()
{
    sgFilesList->setRowCount(FilesCount());
    for (int i = 0; i < FilesCount(); ++i) {
        const QString cells[] = {QString::number(i + 1), FFiles[std::size_t(i)].first, QString()};
        for (int c = 0; c < 3; ++c) {
            auto *it = sgFilesList->item(i, c);
            if (!it) {
                it = new QTableWidgetItem;
                sgFilesList->setItem(i, c, it);
            }
            it->setText(cells[c]);
            if (c == 2)
                it->setData(Qt::UserRole, FFiles[std::size_t(i)].second == 1 ? 1 : 0);
        }
    }
}

bool TF_CheckFiles::GetChecked(int Index) const
{
    return Index >= 0 && Index < FilesCount() && FFiles[std::size_t(Index)].second == 1;
}

void TF_CheckFiles::SetChecked(int Index, bool Value)
{
    if (Index < 0 || Index >= FilesCount())
        return;
    FFiles[std::size_t(Index)].second = Value ? 1 : 0;
    refresh();
}

// An index outside the list reads as unchecked and is then ignored by SetChecked.
void TF_CheckFiles::ToggleRow(int Index)
{
    SetChecked(Index, !GetChecked(Index));
}

// Alternates between checking and clearing all files: the first click sets the tag to 1, checks
// every file and changes the caption to the clearing one. The tag follows this button only, so
// ticking single rows does not alter what the next click does.
void TF_CheckFiles::sbCheckAllClick()
{
    const int tag = sbCheckAll->property("tag").toInt() == 1 ? 0 : 1;
    sbCheckAll->setProperty("tag", tag);
    sbCheckAll->setText(tag == 1 ? QStringLiteral("Сбросить") : QStringLiteral("Выбрать все"));
    for (auto &f : FFiles)
        f.second = tag;
    refresh();
}
