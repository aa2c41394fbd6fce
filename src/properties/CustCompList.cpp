/*
 * Edits custom element kinds in a table with their libraries, flags and pictures, and moves them
 * between the program's lists, a file and the database server. Loading fills FLibs and FScripts
 * before GridFromCompList builds the rows; CompListFromGrid reads them back, and the program's
 * lists change in Apply. Cells keep code, library id and flags under Qt::UserRole, while scripts
 * and previews sit in maps keyed by code. FCurrRow is -1 for an empty table, whose one blank row
 * has no items. FFilling mutes the grid's handlers while code writes cells; FModified marks
 * unapplied changes, ServerModified unsent ones.
 */
#include "properties/CustCompList.h"

#include "elements/model/Any.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/GridRoutines.h"
#include "foundation/StringList.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "platform/core/FilePresence.h"
#include "platform/db/OracleSession.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "properties/FichePrinc.h"
#include "properties/ShapeScript.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace
{

// Packs a number into the object slot of a string list, where libraries keep their id and scripts
// their element code. The pointer is a plain value: it must never be dereferenced or freed, and
// objInt turns it back.
void *intObj(int v)
{
    return reinterpret_cast<void *>(qintptr(v));
}

int objInt(const TStringList &L, int i)
{
    return int(reinterpret_cast<qintptr>(L.Objects(i)));
}

// One check box of the flags dialog. Entries with the same Group above 0 exclude one another;
// Group 0 entries combine freely.
struct TFlagEntry {
    int Bit;
    const char *Text;
    int Group;
};
// The dialog's list rows are made in this order, and CheckBit reads the group of row i from entry
// i, so rows must not be sorted or inserted on their own.
const TFlagEntry FlagEntries[] = {
    {2, "Электроцепи", 0},          {3, "Гидросети", 0},
    {4, "Земля", 0},                {5, "Линия", 1},
    {6, "Шина", 1},                 {7, "Трансформатор", 1},
    {8, "Коммутирующий", 1},        {9, "Генератор", 1},
    {10, "Центр на линии", 2},      {11, "Сбоку линии", 2},
    {12, "В конце линии", 2},       {13, "Перпендикулярно линии", 0},
    {14, "Вертикальный вверх при 0°", 3}, {15, "Вертикальный вниз при 0°", 3},
};

// Also sets the size of the preview pictures, which are two pixels smaller than the row.
constexpr int RowHeight = 20;

// The name editor refuses a character past the name limit.
class TNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The limit is read each time an editor opens, so a later TakeNameLimit needs no new delegate.
    // An editor that is not a line edit is passed on unchanged.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setMaxLength(TfmCustCompList::NameLimit);
        return w;
    }
};

// Override cursors form a stack, so each one set must be restored exactly once; tying the pair to
// an object's lifetime keeps this true on early returns and exceptions.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---------------------------------------------------------------- flags

TfmKindFlags::TfmKindFlags(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmKindFlags"));
    setWindowTitle(QStringLiteral("Флаги элемента"));
    auto *l = new QVBoxLayout(this);
    List = new QListWidget(this);
    for (const TFlagEntry &e : FlagEntries) {
        auto *it = new QListWidgetItem(QString::fromUtf8(e.Text), List);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
        it->setData(Qt::UserRole, e.Bit);
    }
    // Fourteen entries in a height of fifteen rows, which leaves one row to spare.
    List->setMinimumHeight(List->sizeHintForRow(0) * 15);
    l->addWidget(List);
    auto *b = new QDialogButtonBox(this);
    b->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    b->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    l->addWidget(b);
    connect(b, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(b, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // setCheckState emits itemChanged just as a click does. FChanging tells the two apart; without
    // it CheckBit would call itself again for each box it clears.
    connect(List, &QListWidget::itemChanged, this, [this](QListWidgetItem *it) {
        if (!FChanging)
            CheckBit(it->data(Qt::UserRole).toInt(), it->checkState() == Qt::Checked);
    });
}

// Takes the set as it is, without enforcing the groups: two flags of one group given here both
// show as checked until the user checks a box in that group.
void TfmKindFlags::SetFlags(TMyKindFlags Value)
{
    FFlags = Value;
    FChanging = true;
    for (int i = 0; i < List->count(); ++i) {
        const int bit = List->item(i)->data(Qt::UserRole).toInt();
        List->item(i)->setCheckState(Value.contains(TMyKindFlag(bit)) ? Qt::Checked : Qt::Unchecked);
    }
    FChanging = false;
}

// Applies one box to FFlags and the list together. Checking a box clears the others of its group:
// with 2 and 5 set, checking 6 drops 5, as both are in group 1, and keeps 2, which is in group 0.
// Unchecking touches no other flag, so a group may end up with none set.
void TfmKindFlags::CheckBit(int Bit, bool On)
{
    int group = 0;
    for (const TFlagEntry &e : FlagEntries)
        if (e.Bit == Bit)
            group = e.Group;
    FChanging = true;
    if (On) {
        FFlags.include(TMyKindFlag(Bit));
        if (group > 0)
            for (int i = 0; i < List->count(); ++i) {
                const int b = List->item(i)->data(Qt::UserRole).toInt();
                if (b != Bit && FlagEntries[i].Group == group) {
                    List->item(i)->setCheckState(Qt::Unchecked);
                    FFlags.exclude(TMyKindFlag(b));
                }
            }
    } else {
        FFlags.exclude(TMyKindFlag(Bit));
    }
    // After a click the box already shows this state; a direct call of CheckBit needs it set here.
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->data(Qt::UserRole).toInt() == Bit)
            List->item(i)->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    FChanging = false;
}

// ---------------------------------------------------------------- the dialog

bool TfmCustCompList::ServerModified = false;
// Longest element name in characters. It is shared by the class, so it can be set before the
// dialog exists.
int TfmCustCompList::NameLimit = 32;

// A width of zero or less counts as unknown and gives the default of 32.
void TfmCustCompList::TakeNameLimit(int ColumnWidth)
{
    NameLimit = ColumnWidth > 0 ? ColumnWidth : 32;
}

// Hands out one shared dialog, created on first use. The QPointer turns null when the dialog is
// destroyed, so a later call builds a new one instead of returning a dead pointer. Connected
// matters only to a call that creates the dialog; otherwise the name limit stays as it was.
TfmCustCompList *CustCompList(bool Connected)
{
    static QPointer<TfmCustCompList> w;
    if (!w) {
        if (Connected)
            TfmCustCompList::TakeNameLimit(GetColumnWidth(QStringLiteral("CUSTOM_COMP"), QStringLiteral("COMP_NAME")));
        w = new TfmCustCompList(nullptr);
        // Destroyed at the program's end, so its bounds are saved.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, &QObject::deleteLater);
    }
    return w;
}

TfmCustCompList::TfmCustCompList(QWidget *parent, TOracleSession *Session)
    : QDialog(parent), FSession(Session), FLibs(std::make_unique<TStringList>())
{
    setObjectName(QStringLiteral("fmCustCompList"));
    setWindowTitle(QStringLiteral("Пользовательские элементы"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *l = new QVBoxLayout(this);
    // Two rows of buttons: the captions are long.
    auto *bar = new QGridLayout;
    bar->setSpacing(2);
    l->addLayout(bar);
    int at = 0;
    // Makes an action and its button and puts the button in the next grid cell, seven to a row.
    // The order of the calls below is therefore the layout: tbExport is the eighth, at = 7, and
    // lands at row 1, column 0.
    auto act = [&](const char *name, const QString &hint, void (TfmCustCompList::*slot)()) {
        auto *a = new QAction(hint, this);
        a->setObjectName(QString::fromUtf8(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        auto *b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bar->addWidget(b, at / 7, at % 7);
        ++at;
        return a;
    };
    tbNewLib = act("tbNewLib", QStringLiteral("Создать библиотеку"), &TfmCustCompList::NewLibrary);
    tbRenameLib = act("tbRenameLib", QStringLiteral("Переименовать библиотеку"), &TfmCustCompList::RenameLibrary);
    tbDelLibs = act("tbDelLibs", QStringLiteral("Удалить пустые библиотеки"), &TfmCustCompList::DeleteEmptyLibraries);
    tbAdd = act("tbAdd", QStringLiteral("Добавить"), &TfmCustCompList::AddKind);
    tbDelete = act("tbDelete", QStringLiteral("Удалить"), &TfmCustCompList::DeleteKind);
    tbEditPicture = act("tbEditPicture", QStringLiteral("Редактировать изображение"), &TfmCustCompList::EditPicture);
    tbImport = act("tbImport", QStringLiteral("Взять с сервера"), &TfmCustCompList::FromServer);
    tbExport = act("tbExport", QStringLiteral("Вернуть на сервер"), &TfmCustCompList::ToServer);
    tbFromFile = act("tbFromFile", QStringLiteral("Взять из файла"), &TfmCustCompList::FromFile);
    tbToFile = act("tbToFile", QStringLiteral("Сохранить в файл"), &TfmCustCompList::ToFile);
    tbRestore = act("tbRestore", QStringLiteral("Восстановить текущие"), &TfmCustCompList::GetCurrent);
    tbApply = act("tbApply", QStringLiteral("Применить"), &TfmCustCompList::Apply);
    tbOk = act("tbOk", QStringLiteral("OK"), &TfmCustCompList::Ok);
    tbExit = act("tbExit", QStringLiteral("Выход"), &TfmCustCompList::reject);

    Grid1 = new QTableWidget(1, 6, this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setHorizontalHeaderLabels({QStringLiteral("№п/п"), QStringLiteral("Код"), QStringLiteral("Наименование"),
                                      QStringLiteral("Библиотека"), QStringLiteral("Флаги"),
                                      QStringLiteral("Изображение")});
    const int widths[] = {30, 34, 193, 182, 210, 40};
    for (int i = 0; i < 6; ++i)
        Grid1->setColumnWidth(i, widths[i]);
    Grid1->verticalHeader()->hide();
    Grid1->verticalHeader()->setDefaultSectionSize(RowHeight);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    QFont bold = Grid1->horizontalHeader()->font();
    bold.setBold(true);
    Grid1->horizontalHeader()->setFont(bold);
    GridFitTitles(Grid1);
    l->addWidget(Grid1, 1);
    connect(Grid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmCustCompList::SortBy);
    // Follows the user's cell and lays the library box or the flags edit over it. Both are hidden
    // first, so that at most one of them shows and none stays behind on the cell just left.
    connect(Grid1, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (FFilling || FCurrRow < 0)
            return;
        if (row >= 0)
            FCurrRow = row;
        cbLibList->hide();
        edFlags->hide();
        // visualRect counts from the viewport, while the box and the edit are children of the grid
        // itself. The shift by the viewport's position makes up for the headers; without it they
        // would sit too high.
        const QRect r = Grid1->visualRect(Grid1->model()->index(row, col));
        if (col == 3) {
            const int lib = RowLib(row);
            // An element without a library is not found (-1), and the box then shows its first
            // entry. Showing it assigns nothing; the cell changes when the user picks an entry.
            cbLibList->setCurrentIndex(std::max(0, cbLibList->findData(lib)));
            cbLibList->setGeometry(r.translated(Grid1->viewport()->pos()));
            cbLibList->show();
            cbLibList->setFocus();
        } else if (col == 4) {
            edFlags->setText(Grid1->item(row, 4) ? Grid1->item(row, 4)->text() : QString());
            edFlags->setGeometry(r.translated(Grid1->viewport()->pos()));
            edFlags->show();
        }
        UpdateActions();
    });
    // Handles edits of the name column. Text set past the editor can still exceed the limit, so it
    // is cut here, with FFilling raised because setText would bring this handler up again.
    connect(Grid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (FFilling || it->column() != 2)
            return;
        if (it->text().size() > NameLimit) {
            FFilling = true;
            it->setText(it->text().left(NameLimit));
            FFilling = false;
        }
        setModified();
    });
    // The view does not take ownership of a delegate; the grid as its parent does.
    Grid1->setItemDelegateForColumn(2, new TNameDelegate(Grid1));
    cbLibList = new QComboBox(Grid1);
    cbLibList->setObjectName(QStringLiteral("cbLibList"));
    cbLibList->hide();
    // activated comes from a user's choice alone, not from setCurrentIndex, and also when the
    // entry already shown is chosen. That lets the first entry be assigned to an element that has
    // no library yet.
    connect(cbLibList, &QComboBox::activated, this, [this](int i) { ChooseLibrary(FCurrRow, i); });
    edFlags = new QLineEdit(Grid1);
    edFlags->setObjectName(QStringLiteral("edFlags"));
    edFlags->setReadOnly(true);
    // The "..." button at the edit's right end (placed on its resizing).
    btnFlags = new QToolButton(edFlags);
    btnFlags->setObjectName(QStringLiteral("btnFlags"));
    btnFlags->setText(QStringLiteral("..."));
    btnFlags->setCursor(Qt::ArrowCursor);
    // Keeps the keyboard focus in the edit when the button is clicked.
    btnFlags->setFocusPolicy(Qt::NoFocus);
    connect(btnFlags, &QToolButton::clicked, this, &TfmCustCompList::EditFlags);
    edFlags->installEventFilter(this);
    edFlags->hide();

    tbImport->setEnabled(connected());
    // Has to come after the widgets are made, as it fills the grid and the library box and
    // switches the actions.
    GetCurrent();
    resize(760, 420);
    // The size set above stands when the saved bounds cannot be loaded; such a failure must not
    // keep the dialog from opening.
    try {
        TTempTmp(this).LoadBounds(40);
    } catch (const Exception &) {
    }
}

TfmCustCompList::~TfmCustCompList()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

// A session given to the constructor decides alone, even when it is disconnected. The program's
// shared database is asked only when there is none.
bool TfmCustCompList::connected() const
{
    if (FSession)
        return FSession->Connected();
    return FOracleBase && FOracleBase->ADatabase && FOracleBase->ADatabase->Connected();
}

// Created on first use as a child of this dialog and then reused. It still holds the flags of the
// last element, so SetFlags must come before each showing.
TfmKindFlags *TfmCustCompList::KindFlags()
{
    if (!FKindFlags)
        FKindFlags = new TfmKindFlags(this);
    return FKindFlags;
}

// Records an edit made in the table. The two marks end separately: Apply clears the first, while
// the second lasts until the data is sent to or read from the server, even if this dialog is
// destroyed, as it is static.
void TfmCustCompList::setModified()
{
    FModified = true;
    ServerModified = true;
    UpdateActions();
}

// Must be called after any change of FCurrRow or of the two marks, since the buttons do not follow
// them by themselves. Sending to the server needs a connection, an administrator and something
// unsent, all three.
void TfmCustCompList::UpdateActions()
{
    const bool canImport = connected();
    tbImport->setEnabled(canImport);
    tbExport->setEnabled(canImport && UserIsAdmin && ServerModified);
    tbApply->setEnabled(FModified);
    tbRestore->setEnabled(FModified);
    tbEditPicture->setEnabled(FCurrRow != -1);
    tbDelete->setEnabled(FCurrRow != -1);
    tbRenameLib->setEnabled(FCurrRow != -1);
}

// Gives an empty string for an id that is not in the list, which is how an element outside any
// library gets a blank cell.
QString TfmCustCompList::libName(int Id) const
{
    for (int i = 0; i < FLibs->Count(); ++i)
        if (objInt(*FLibs, i) == Id)
            return FLibs->Strings(i);
    return QString();
}

// Gives 0 for the blank row of an empty table. New codes start at 1, so AddKind never hands out 0.
int TfmCustCompList::RowCode(int Row) const
{
    const QTableWidgetItem *it = Grid1->item(Row, 1);
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

int TfmCustCompList::RowLib(int Row) const
{
    const QTableWidgetItem *it = Grid1->item(Row, 3);
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

TMyKindFlags TfmCustCompList::RowFlags(int Row) const
{
    const QTableWidgetItem *it = Grid1->item(Row, 4);
    return IntToKindFlags(it ? it->data(Qt::UserRole).toInt() : 0);
}

QString TfmCustCompList::RowScript(int Row) const
{
    return FScripts.value(RowCode(Row));
}

// The preview still belongs to FPreviews. The pointer dies when the element is deleted, the table
// is reloaded or the rows are sorted, so it must not be kept.
TAny *TfmCustCompList::RowPreview(int Row) const
{
    auto it = FPreviews.find(RowCode(Row));
    return it == FPreviews.end() ? nullptr : it->second.get();
}

// Appends an element, or fills the blank row of an empty table. The script must already be in
// FScripts, because the preview is drawn at the end, and FLibs must hold the library for its name
// to appear. FCurrRow is left alone: the caller has to move it off -1.
void TfmCustCompList::addRow(int Code, const QString &Name, int Lib, TMyKindFlags Flags)
{
    // The earlier value is put back at the end, so a caller that has already raised FFilling keeps
    // it raised.
    const bool filling = FFilling;
    FFilling = true;
    int row = Grid1->rowCount();
    if (FCurrRow == -1 && row == 1 && !Grid1->item(0, 1))
        row = 0; // the blank row of an empty table
    else
        Grid1->setRowCount(row + 1);
    auto item = [](const QString &text, const QVariant &data, bool editable) {
        auto *it = new QTableWidgetItem(text);
        it->setData(Qt::UserRole, data);
        it->setFlags(editable ? it->flags() | Qt::ItemIsEditable : it->flags() & ~Qt::ItemIsEditable);
        return it;
    };
    Grid1->setItem(row, 0, item(QString(), QVariant(), false));
    auto *code = item(QString::number(Code), Code, false);
    code->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Grid1->setItem(row, 1, code);
    Grid1->setItem(row, 2, item(Name, Code, true));
    Grid1->setItem(row, 3, item(libName(Lib), Lib, false));
    Grid1->setItem(row, 4, item(KindFlagsToStr(Flags), KindFlagsToInt(Flags), false));
    Grid1->setItem(row, 5, item(QString(), QVariant(), false));
    FFilling = filling;
    refreshPreview(row);
}

// Redraws the picture cell from the stored script. The TAny for a code is made once and then given
// the new text, so that EditPicture can read the parsed picture back from it. With rows of 20 the
// bitmap is 18 by 18, filled with the button colour before painting.
void TfmCustCompList::refreshPreview(int Row)
{
    const int code = RowCode(Row);
    auto &any = FPreviews[code];
    if (!any)
        any = std::make_unique<TAny>(nullptr);
    any->TestPaintText(FScripts.value(code));
    const int side = RowHeight - 2;
    TBitmap bmp(side, side);
    bmp.Canvas()->Brush()->SetColor(clBtnFace);
    bmp.Canvas()->FillRect(TRect(0, 0, side, side));
    any->PaintToBitmap(&bmp, 0);
    // An existing label is reused; a second installation would be needless. The filter on it is
    // what catches the double click.
    auto *label = qobject_cast<QLabel *>(Grid1->cellWidget(Row, 5));
    if (!label) {
        label = new QLabel;
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->installEventFilter(this);
        Grid1->setCellWidget(Row, 5, label);
    }
    // The label remembers the element's code, not its row, since rows shift on deleting.
    label->setProperty("Code", code);
    label->setPixmap(QPixmap::fromImage(bmp.image()));
}

// Writes the position numbers "1.", "2." and so on. They belong to the place, not to the element,
// so this follows each change in the number or order of rows. FCurrRow must be set first: at -1
// the numbers are blanked.
void TfmCustCompList::renumber()
{
    const bool filling = FFilling;
    FFilling = true;
    for (int r = 0; r < Grid1->rowCount(); ++r)
        if (QTableWidgetItem *it = Grid1->item(r, 0)) {
            it->setText(FCurrRow == -1 ? QString() : QStringLiteral("%1.").arg(r + 1));
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    FFilling = filling;
}

void TfmCustCompList::setScript(int Code, const QString &Script)
{
    FScripts[Code] = Script;
}

// Ignored for an empty table or a row out of range. It goes to the name column, where neither the
// library box nor the flags edit appears. The grid sends no signal when that cell is already
// current, hence the direct call of UpdateActions.
void TfmCustCompList::SetCurrRow(int Row)
{
    if (FCurrRow == -1 || Row < 0 || Row >= Grid1->rowCount())
        return;
    FCurrRow = Row;
    Grid1->setCurrentCell(Row, 2);
    UpdateActions();
}

// Replaces all rows. A null or empty list leaves the blank row. Flags and library of an element
// without data become empty and 0.
void TfmCustCompList::GridFromCompList(TCustCompList *CompList)
{
    FFilling = true;
    FPreviews.clear();
    Grid1->clearContents();
    Grid1->setRowCount(1);
    FCurrRow = -1;
    FFilling = false;
    for (int i = 0; CompList && i < CompList->Count(); ++i) {
        const PCustCompData d = CompList->GetCompData(i);
        addRow(CompList->CustomTag(i), CompList->Strings(i), d ? d->LibID : 0, d ? d->KindFlags : TMyKindFlags());
        // The table is no longer empty once a row is in; with several elements the first stays
        // current.
        FCurrRow = 0;
    }
    renumber();
    cbLibList->clear();
    // The id goes along as item data, as an entry's position in the box says nothing about its
    // library id.
    for (int i = 0; i < FLibs->Count(); ++i)
        cbLibList->addItem(FLibs->Strings(i), objInt(*FLibs, i));
    UpdateActions();
}

// Writes the elements in row order, without their scripts, which callers pass separately. The
// check for an empty table is vital: the blank row has no name item to read.
void TfmCustCompList::CompListFromGrid(TCustCompList *CompList) const
{
    CompList->Clear();
    if (FCurrRow == -1)
        return;
    for (int r = 0; r < Grid1->rowCount(); ++r)
        CompList->AddComp(Grid1->item(r, 2)->text(), RowCode(r), RowLib(r), RowFlags(r));
}

// Drops unapplied edits and shows the program's lists again. ServerModified is left as it is,
// because changes applied earlier may still be unsent.
void TfmCustCompList::GetCurrent()
{
    FCurrRow = -1;
    TCustCompList comps;
    TStringList scripts;
    FLibs->Clear();
    GetCustomComps(FLibs.get(), &comps, &scripts);
    FScripts.clear();
    for (int i = 0; i < scripts.Count(); ++i)
        FScripts[objInt(scripts, i)] = scripts.Strings(i);
    GridFromCompList(&comps);
    FModified = false;
    UpdateActions();
}

// Looks at both the program's lists and the table. An element deleted here but not yet applied
// still holds its code in the program, and one added here is not known there yet. With 7 in the
// program and 9 in the table the result is 9, and AddKind takes 10.
int TfmCustCompList::maxCode() const
{
    int m = std::max(0, MaxCustomTag());
    if (FCurrRow != -1)
        for (int r = 0; r < Grid1->rowCount(); ++r)
            m = std::max(m, RowCode(r));
    return m;
}

// The new id is one above the highest in the program's lists and in FLibs: with 3 and 5 it becomes
// 6. A name of blanks alone is refused, but an accepted one is stored as typed, without trimming.
void TfmCustCompList::NewLibrary()
{
    QString name;
    if (!InputQuery(QStringLiteral("Создать библиотеку"), QStringLiteral("Название: "), name) || name.trimmed().isEmpty())
        return;
    int id = std::max(0, MaxCustomLibID());
    for (int i = 0; i < FLibs->Count(); ++i)
        id = std::max(id, objInt(*FLibs, i));
    FLibs->AddObject(name, intObj(id + 1));
    cbLibList->addItem(name, id + 1);
    setModified();
}

// Renames the library of the current element. The name is held in three places, FLibs, the library
// box and the cells of its elements, and all three change together; the id stays, so no element
// loses its library.
void TfmCustCompList::RenameLibrary()
{
    if (FCurrRow == -1)
        return;
    const int lib = RowLib(FCurrRow);
    if (lib <= 0) {
        MessageDlgAtMouse(QStringLiteral("Элемент не входит в библиотеку: переименовывать нечего."), mtInformation, mbOK,
                          0);
        return;
    }
    const QString old = libName(lib);
    QString name = old;
    if (!InputQuery(QStringLiteral("Переименовать библиотеку"), QStringLiteral("Новое название: "), name) ||
        name.isEmpty() || name == old)
        return;
    for (int i = 0; i < FLibs->Count(); ++i)
        if (objInt(*FLibs, i) == lib)
            FLibs->PutStrings(i, name);
    cbLibList->setItemText(cbLibList->findData(lib), name);
    FFilling = true;
    for (int r = 0; r < Grid1->rowCount(); ++r)
        if (RowLib(r) == lib)
            Grid1->item(r, 3)->setText(name);
    FFilling = false;
    setModified();
}

// Removes the libraries that no row refers to, after one question naming them all. In an empty
// table every library counts as unused.
void TfmCustCompList::DeleteEmptyLibraries()
{
    QStringList names;
    std::vector<int> ids;
    for (int i = 0; i < FLibs->Count(); ++i) {
        const int id = objInt(*FLibs, i);
        bool used = false;
        for (int r = 0; FCurrRow != -1 && r < Grid1->rowCount() && !used; ++r)
            used = RowLib(r) == id;
        if (!used) {
            names << FLibs->Strings(i);
            ids.push_back(id);
        }
    }
    if (names.isEmpty())
        return;
    if (MessageDlgAtMouse(QStringLiteral("Удаляются пустые библиотеки:\r\n") + names.join(QStringLiteral("\r\n")),
                          mtConfirmation, {mbYes, mbCancel}, 0) != mrYes)
        return;
    // Runs backwards because deleting an entry moves the later ones down, and a forward loop would
    // skip the one after it.
    for (int i = FLibs->Count() - 1; i >= 0; --i)
        if (std::find(ids.begin(), ids.end(), objInt(*FLibs, i)) != ids.end())
            FLibs->Delete(i);
    for (int id : ids)
        cbLibList->removeItem(cbLibList->findData(id));
    setModified();
}

void TfmCustCompList::AddKind()
{
    const int code = maxCode() + 1;
    // Codes up to 99 pass: 99 gives 599, while 100 gives 600 and is refused. Since the code
    // follows the highest one in use, gaps left by deleted elements are not filled.
    if (500 + code >= 600) {
        MessageDlgAtMouse(QStringLiteral("Исчерпан лимит количества видов\r\nпользовательских элементов (%1)")
                              .arg(CustomTagLimit),
                          mtError, mbOK, 0);
        return;
    }
    setScript(code, QStringLiteral("//"));
    addRow(code, QStringLiteral("<Новый элемент %1>").arg(code), 0, TMyKindFlags());
    // Set before the two calls below, which both take -1 for an empty table.
    FCurrRow = Grid1->rowCount() - 1;
    renumber();
    SetCurrRow(FCurrRow);
    setModified();
}

void TfmCustCompList::DeleteKind()
{
    if (FCurrRow == -1)
        return;
    const QString name = Grid1->item(FCurrRow, 2)->text();
    if (MessageDlgAtMouse(QStringLiteral("Удаляется элемент '%1'!\r\nВы уверены, что его нет на мнемосхемах?").arg(name),
                          mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    const int code = RowCode(FCurrRow);
    FPreviews.erase(code);
    FScripts.remove(code);
    FFilling = true;
    // The last element's row is emptied and kept, since the blank row is what addRow looks for in
    // an empty table.
    if (Grid1->rowCount() == 1) {
        Grid1->clearContents();
        Grid1->removeCellWidget(0, 5);
        FCurrRow = -1;
    } else {
        Grid1->removeRow(FCurrRow);
        // The element that moves up becomes current, or the new last one when the end was deleted:
        // of five rows, deleting row 1 stays at 1, deleting row 4 gives min(4, 3) = 3.
        FCurrRow = std::min(FCurrRow, Grid1->rowCount() - 1);
    }
    FFilling = false;
    renumber();
    setModified();
}

// Loads the picture editor from the element's preview, which holds the script already split into
// range, grid and paint parts. On OK the parts are joined into a script again, stored, and only
// then redrawn, as refreshPreview reads the stored text. On cancel the element stays as it was.
void TfmCustCompList::EditPicture()
{
    if (FCurrRow == -1)
        return;
    TFichePrinc *w = FichePrinc();
    // Fixed here so that the result goes to the row the editor was opened for.
    const int row = FCurrRow;
    TAny *any = RowPreview(row);
    w->setWindowTitle(QStringLiteral("Изображение элемента \"%1\"").arg(Grid1->item(row, 2)->text()));
    // A range counts only when its minimum is below its maximum; otherwise both boxes show 0.
    const bool ranged = any && any->MinConstrValue() < any->MaxConstrValue();
    // The two values are set one after the other; blocked signals keep listeners from acting on a
    // new minimum paired with the old maximum.
    w->seMin->blockSignals(true);
    w->seMax->blockSignals(true);
    w->seMin->setValue(ranged ? int(any->MinConstrValue()) : 0);
    w->seMax->setValue(ranged ? int(any->MaxConstrValue()) : 0);
    w->seMin->blockSignals(false);
    w->seMax->blockSignals(false);
    // A missing preview or a grid that is not positive gives a step of 20.
    w->SetGridStep(any && any->Grid() > 0 ? any->Grid() : 20);
    QStringList parts;
    for (int i = 0; any && i < any->PaintPartCount(); ++i)
        parts << any->GetPaintPart(i);
    w->FPaint_ = PartsToTexts(parts);
    if (ExecModal(w) != QDialog::Accepted)
        return;
    setScript(RowCode(row), StoredScript(w->seMin->value(), w->seMax->value(), w->Picture().GridStep, w->FPaint_));
    refreshPreview(row);
    setModified();
}

// Reads into local lists first, so a failed read costs the user nothing.
void TfmCustCompList::FromServer()
{
    TStringList libs, scripts;
    TCustCompList comps;
    if (!ReadCustomCompsFromDB(&libs, &comps, &scripts, FSession))
        return; // the read reported its error; the table stays
    comps.Sort();
    FLibs->Assign(libs);
    FScripts.clear();
    for (int i = 0; i < scripts.Count(); ++i)
        FScripts[objInt(scripts, i)] = scripts.Strings(i);
    GridFromCompList(&comps);
    // The table now matches the server but not yet the program, so there is something to apply and
    // nothing to send.
    FModified = true;
    ServerModified = false;
    UpdateActions();
}

// Sends the table as it stands, including edits not yet applied, and leaves FModified alone. After
// a failure ServerModified stays set, so sending can be tried again.
void TfmCustCompList::ToServer()
{
    TCustCompList comps;
    CompListFromGrid(&comps);
    TStringList scripts;
    for (auto it = FScripts.cbegin(); it != FScripts.cend(); ++it)
        scripts.AddObject(it.value(), intObj(it.key()));
    if (!WriteCustomCompsToDB(FLibs.get(), &comps, &scripts, FSession))
        return;
    ServerModified = false;
    UpdateActions();
}

// The table is replaced only after the whole file has been read; an exception leaves it untouched.
// Unlike data from the server, a file's contents count as both unapplied and unsent.
void TfmCustCompList::FromFile()
{
    const QString file =
        getOpenFileName(this, QString(), QString(), QStringLiteral("Библиотеки элементов  (*.ccl)|*.ccl"));
    if (file.isEmpty())
        return;
    TStringList libs, scripts;
    TCustCompList comps;
    try {
        ReadCustomCompsFromFile(file, &libs, &comps, &scripts);
    } catch (const Exception &e) {
        MessageDlgAtMouse(QStringLiteral("Библиотека элементов %1 не прочитана:\r\n%2").arg(file, e.Message()), mtError,
                          mbOK, 0);
        return;
    }
    FLibs->Assign(libs);
    FScripts.clear();
    for (int i = 0; i < scripts.Count(); ++i)
        FScripts[objInt(scripts, i)] = scripts.Strings(i);
    GridFromCompList(&comps);
    setModified();
}

// Saves the table with its unapplied edits. This is a copy on the side, so neither modification
// mark changes.
void TfmCustCompList::ToFile()
{
    // The question about a file that is there is this dialog's own, asked
    // once; a look that fails counts as there.
    const QString file = getSaveFileName(this, QStringLiteral("Укажите файл экспорта"), QString(),
                                         QStringLiteral("Библиотеки элементов (*.ccl)|*.ccl"), nullptr,
                                         false);
    if (file.isEmpty())
        return;
    if (mayBeThere(file) &&
        MessageDlgAtMouse(QStringLiteral("Файл '%1' существует.\r\nПерезаписать ?").arg(file), mtConfirmation, mbYesNo,
                          0) != mrYes)
        return;
    TCustCompList comps;
    CompListFromGrid(&comps);
    TStringList scripts;
    for (auto it = FScripts.cbegin(); it != FScripts.cend(); ++it)
        scripts.AddObject(it.value(), intObj(it.key()));
    try {
        WriteCustomCompsToFile(file, FLibs.get(), &comps, &scripts);
    } catch (const Exception &e) {
        MessageDlgAtMouse(QStringLiteral("Библиотека элементов %1 не записана:\r\n%2").arg(file, e.Message()), mtError,
                          mbOK, 0);
    }
}

// Hands the table to the program's lists, saves them and refreshes the elements in use. The unsent
// mark stays set, as the server has not seen the change.
void TfmCustCompList::Apply()
{
    // Optional so that the failure branch can end the wait cursor before its message box;
    // otherwise it would stay on while the user reads. On the other paths it ends with the
    // function.
    std::optional<TWaitCursor> wait(std::in_place);
    TCustCompList comps;
    CompListFromGrid(&comps);
    TStringList scripts;
    // Takes a script for each row in row order, an empty one if none is stored.
    for (int r = 0; FCurrRow != -1 && r < Grid1->rowCount(); ++r)
        scripts.AddObject(FScripts.value(RowCode(r)), intObj(RowCode(r)));
    // The library file is written from the program's lists: they take the
    // table first and get back what they held when the file is not written,
    // before the box; the table's change stays to apply.
    TStringList oldLibs, oldScripts;
    TCustCompList oldComps;
    GetCustomComps(&oldLibs, &oldComps, &oldScripts);
    SetCustomComps(FLibs.get(), &comps, &scripts);
    try {
        SaveCustomCompsToFile(CustomCompFileName());
    } catch (const Exception &e) {
        SetCustomComps(&oldLibs, &oldComps, &oldScripts);
        wait.reset();
        MessageDlgAtMouse(
            QStringLiteral("Библиотека элементов %1 не записана:\r\n%2").arg(CustomCompFileName(), e.Message()),
            mtError, mbOK, 0);
        return;
    }
    // Runs once the save has succeeded, so that the drawn elements never pick up lists that are
    // about to be put back.
    if (Mnemo)
        for (int i = 0; i < Mnemo->ControlCount(); ++i)
            if (auto *a = dynamic_cast<TAny *>(Mnemo->Controls(i)))
                a->RefrCustomTag();
    FModified = false;
    UpdateActions();
    // Called last, when the lists, the elements and the buttons are already up to date. It may be
    // unset.
    if (OnApplied)
        OnApplied();
}

void TfmCustCompList::Ok()
{
    if (FModified)
        Apply();
    accept();
}

// The cell's text and its stored id change together: the text is what the user sees and sorts by,
// the id is what gets saved. FFilling is up for both writes, so the change is recorded once, by
// setModified.
void TfmCustCompList::ChooseLibrary(int Row, int LibIndex)
{
    if (FCurrRow == -1 || Row < 0 || LibIndex < 0)
        return;
    const int id = cbLibList->itemData(LibIndex).toInt();
    FFilling = true;
    Grid1->item(Row, 3)->setText(cbLibList->itemText(LibIndex));
    Grid1->item(Row, 3)->setData(Qt::UserRole, id);
    FFilling = false;
    setModified();
}

void TfmCustCompList::EditFlags()
{
    if (FCurrRow == -1)
        return;
    TfmKindFlags *f = KindFlags();
    f->setWindowTitle(QStringLiteral("Флаги элемента \"%1\"").arg(Grid1->item(FCurrRow, 2)->text()));
    f->SetFlags(RowFlags(FCurrRow));
    if (ExecModal(f) != QDialog::Accepted)
        return;
    FFilling = true;
    Grid1->item(FCurrRow, 4)->setText(KindFlagsToStr(f->Flags()));
    Grid1->item(FCurrRow, 4)->setData(Qt::UserRole, KindFlagsToInt(f->Flags()));
    FFilling = false;
    // The edit lies over the cell and holds its own copy of the text, so it would go on showing
    // the old flags.
    edFlags->setText(KindFlagsToStr(f->Flags()));
    setModified();
}

// Sorts by code, name or library; clicks on the other headers do nothing. It is not marked as a
// change, though CompListFromGrid will write the new order.
void TfmCustCompList::SortBy(int Column)
{
    if (FCurrRow == -1 || Column < 1 || Column > 3)
        return;
    struct Row {
        int Code, Lib, Flags;
        QString Name, LibName;
    };
    std::vector<Row> rows;
    for (int r = 0; r < Grid1->rowCount(); ++r)
        rows.push_back({RowCode(r), RowLib(r), KindFlagsToInt(RowFlags(r)), Grid1->item(r, 2)->text(),
                        Grid1->item(r, 3)->text()});
    // Equal rows keep their order, so sorting by name and then by library leaves the names sorted
    // within each library. Codes compare as numbers, so 9 comes before 10.
    std::stable_sort(rows.begin(), rows.end(), [Column](const Row &a, const Row &b) {
        if (Column == 1)
            return a.Code < b.Code;
        return QString::localeAwareCompare(Column == 2 ? a.Name : a.LibName, Column == 2 ? b.Name : b.LibName) < 0;
    });
    FFilling = true;
    Grid1->setRowCount(0);
    FFilling = false;
    std::map<int, std::unique_ptr<TAny>> keep;
    // Empties FPreviews so that addRow builds new previews from the scripts; the old ones live
    // until this function returns.
    keep.swap(FPreviews);
    for (const Row &r : rows)
        addRow(r.Code, r.Name, r.Lib, IntToKindFlags(r.Flags));
    renumber();
}

// Serves two kinds of watched widgets: the flags edit, whose button is placed on resizing, and the
// preview labels, whose double click opens the picture editor.
bool TfmCustCompList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edFlags && event->type() == QEvent::Resize) {
        const int h = edFlags->height();
        // At least a square, wider if the dots need it: at a height of 20 with dots 9 wide,
        // max(20, 17) gives 20. The same width becomes the right text margin, so the text does not
        // run under the button.
        const int w = std::max(h, btnFlags->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 8);
        btnFlags->setGeometry(edFlags->width() - w, 0, w, h);
        edFlags->setTextMargins(0, 0, w, 0);
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto *label = qobject_cast<QLabel *>(watched)) {
            const int code = label->property("Code").toInt();
            // Finds the row by code at the moment of the click. The row is made current first
            // because EditPicture works on FCurrRow.
            for (int r = 0; r < Grid1->rowCount(); ++r)
                if (RowCode(r) == code && FCurrRow != -1) {
                    SetCurrRow(r);
                    EditPicture();
                    return true;
                }
        }
    }
    return QDialog::eventFilter(watched, event);
}
