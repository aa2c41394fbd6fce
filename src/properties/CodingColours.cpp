/*
 * Edits one of three colour lists in a table dialog. The program's list is copied into the grid on
 * opening, changed there, and written back by an apply. The grid's string list is the working
 * copy: each name carries its colour in the object slot beside it, and editing, import and export
 * work on that form. The list as first read is kept, so closing without Ok after an apply can
 * offer to put it back. Import changes just the grid, so its rows reach the program with the next
 * apply, while export sends the grid's rows whether applied or not.
 */
#include "properties/CodingColours.h"

#include "editor/MyScrollBox.h"
#include "elements/model/MyComp.h"
#include "elements/model/ProgramLists.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"
#include "platform/db/OracleQuery.h"
#include "properties/Color.h"
#include "properties/ServerExchange.h"

#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>

// Import lays these down before reading the server, so an entry without a TOPOCOLOR row there ends
// with its default. Red is the low byte: the last value, 0x0000FF, is pure red.
const TColor DefaultTopoColours[4] = {0xFF00FF, 0xC080FF, 0x00FFFF, 0x0000FF};

// Index runs from 0 to 3; outside that range the result is an empty string instead of a read past
// the array.
QString TopoColourName(int Index)
{
    static const char *names[4] = {"Цвет элементов в цепи", "Цвет элементов с разрывом цепи",
                                   "Цвет изолированных элементов", "Цвет заземленных элементов"};
    return Index >= 0 && Index < 4 ? QString::fromUtf8(names[Index]) : QString();
}

namespace
{

// Stores the colour number itself in the pointer-sized object slot of a string list. It is not an
// address, so the slot must not be dereferenced or deleted; objColour turns it back into a colour.
void *colourObj(TColor c)
{
    return IntToObj(qintptr(c));
}

TColor objColour(void *o)
{
    return TColor(ObjToInt(o));
}

// Number, name and a cell filled with the row's colour; only names are
// chosen, a click on a colour opens the picker.
class TColoursGrid : public TStringsGrid
{
public:
    TColoursGrid(TCodingColoursForm *Form) : TStringsGrid(Form), FForm(Form)
    {
        SetColCount(3);
        SetCaptions({QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Цвет")});
        setColumnWidth(0, 40);
        setColumnWidth(1, 220);
        setColumnWidth(2, 60);
    }
    QString CellText(int ACol, int ARow) const override
    {
        if (ACol == 0)
            return FForm->RowNumber(ARow - FixedRows);
        // The colour column gives no text because fillCell shows its value as the background.
        return ACol == 2 ? QString() : TStringsGrid::CellText(ACol, ARow);
    }
    // Returning false refuses the cell as the current one, which keeps the selection in the name
    // column. For the colour column the picker runs inside this call, before the refusal is
    // returned.
    bool SelectCell(int ACol, int ARow) override
    {
        if (ACol == 2) {
            FForm->PickColour(ARow - FixedRows);
            return false;
        }
        return ACol == 1;
    }

protected:
    void fillCell(QTableWidgetItem *item, int ACol, int ARow) const override
    {
        TStringsGrid::fillCell(item, ACol, ARow);
        const int row = ARow - FixedRows;
        // The range check also covers the time when the form has no grid pointer yet: RowCount is
        // then 0 and no colour is looked up.
        if (ACol == 2 && row >= 0 && row < FForm->RowCount()) {
            // Set after the base call so that these flags are the ones that stay: the cell is
            // enabled but neither selectable nor editable.
            item->setFlags(Qt::ItemIsEnabled);
            const TColor c = FForm->RowColour(row);
            // NoCodingColour is a marker and not a paintable colour, so such a cell takes the
            // normal table background.
            item->setBackground(c == NoCodingColour ? palette().base() : QBrush(toQColor(c)));
        }
    }

private:
    TCodingColoursForm *FForm;
};

// A value of the server as a colour; false for no number.
bool colourOf(const QString &Text, TColor &Colour)
{
    // Parsed as a decimal number after trimming: " 255 " gives 255, while an empty text or "0xFF"
    // fails. On failure Colour keeps what the caller put in it.
    bool ok = false;
    const qlonglong v = Text.trimmed().toLongLong(&ok);
    if (ok)
        Colour = TColor(v);
    return ok;
}

} // namespace

TCodingColoursForm::TCodingColoursForm(QWidget *AOwner, TCodingColours Kind,
                                       const std::vector<TMyScrollBox *> &Canvases)
    : QDialog(AOwner), MainWnd(Canvases), FKind(Kind)
{
    setObjectName(QStringLiteral("CodingColoursForm"));
    setWindowTitle(QStringLiteral("Кодирующие цвета"));
    // The customised title bar has a caption but no close button, so leaving goes through the
    // toolbar or the Esc key, and both end in done().
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    tbAdd = AddToolButton(ToolBar1, "tbAdd", QStringLiteral("Добавить цвет"), QStringLiteral("+"));
    tbDelete = AddToolButton(ToolBar1, "tbDelete", QStringLiteral("Удалить цвет"), QStringLiteral("−"));
    ToolBar1->addSeparator();
    tbImport = AddToolButton(ToolBar1, "tbImport", QStringLiteral("Взять с сервера"), QStringLiteral("⇓"));
    tbExport = AddToolButton(ToolBar1, "tbExport", QStringLiteral("Вернуть на сервер"), QStringLiteral("⇑"));
    ToolBar1->addSeparator();
    tbApply = AddToolButton(ToolBar1, "tbApply", QStringLiteral("Применить"), QStringLiteral("✓"));
    tbSave = AddToolButton(ToolBar1, "tbSave", QStringLiteral("Сохранить"), QStringLiteral("Сохр."));
    tbSave->setVisible(false);
    tbOk = AddToolButton(ToolBar1, "tbOk", QStringLiteral("Ok"), QStringLiteral("Ok"));
    tbExit = AddToolButton(ToolBar1, "tbExit", QStringLiteral("Выход"), QStringLiteral("✕"));
    layout->addWidget(ToolBar1);
    StringsGrid1 = new TColoursGrid(this);
    StringsGrid1->setObjectName(QStringLiteral("StringsGrid1"));
    layout->addWidget(StringsGrid1);
    resize(380, 420);

    // FOldStrList serves twice: it fills the grid now and is the state that done() can restore
    // later, so it must not change after this point.
    loadFromProgram(FOldStrList);
    StringsGrid1->SetItems(FOldStrList);
    SetCurrRow(0);
    // The topology list has four fixed entries, so rows can be neither added nor deleted there.
    const bool growable = FKind != ccTopology;
    tbAdd->setEnabled(growable);
    setDeleteEnabled();
    tbApply->setEnabled(!MainWnd.empty());
    tbImport->setEnabled(SettingsImportAllowed());
    // Export needs the import permission as well as its own.
    tbExport->setEnabled(tbImport->isEnabled() && SettingsExportAllowed());
    // Comes after resize, so that 380 by 420 is just the starting size and stored bounds can
    // replace it.
    TTempTmp(this).LoadBounds(40);

    connect(tbAdd, &QAction::triggered, this, &TCodingColoursForm::tbAddClick);
    connect(tbDelete, &QAction::triggered, this, &TCodingColoursForm::tbDeleteClick);
    connect(tbImport, &QAction::triggered, this, &TCodingColoursForm::tbImportClick);
    connect(tbExport, &QAction::triggered, this, &TCodingColoursForm::tbExportClick);
    connect(tbApply, &QAction::triggered, this, &TCodingColoursForm::tbApplyClick);
    connect(tbOk, &QAction::triggered, this, &TCodingColoursForm::tbOkClick);
    connect(tbExit, &QAction::triggered, this, &QDialog::reject);
}

TCodingColoursForm::~TCodingColoursForm()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

// List is emptied first, so a missing element list gives an empty table. The colours go into the
// object slots, the form storeToProgram expects back.
void TCodingColoursForm::loadFromProgram(TStringList &List) const
{
    List.Clear();
    switch (FKind) {
    case ccElements:
        if (ElementColorList)
            List.Assign(*ElementColorList);
        break;
    case ccDistricts:
        for (const TDistrictColor &d : DistrictColorList)
            List.AddObject(d.Name, colourObj(d.Color));
        break;
    case ccTopology:
        for (int i = 0; i < 4; ++i)
            List.AddObject(TopoColourName(i), colourObj(TopoColors[i]));
        break;
    }
}

void TCodingColoursForm::storeToProgram(const TStringList &List) const
{
    switch (FKind) {
    case ccElements:
        if (ElementColorList)
            ElementColorList->Assign(List);
        break;
    case ccDistricts:
        // The district list is rebuilt from the rows in grid order, so deleted rows vanish and new
        // ones are appended.
        DistrictColorList.clear();
        for (int i = 0; i < List.Count(); ++i)
            DistrictColorList.push_back({List.Strings(i), objColour(List.Objects(i))});
        break;
    case ccTopology:
        // Just the colours are taken back; the names of the topology entries are not stored in the
        // program.
        for (int i = 0; i < 4 && i < List.Count(); ++i)
            TopoColors[i] = objColour(List.Objects(i));
        break;
    }
}

int TCodingColoursForm::RowCount() const
{
    // The grid draws its cells while it is being made.
    return StringsGrid1 ? StringsGrid1->Items()->Count() : 0;
}

QString TCodingColoursForm::RowName(int Row) const
{
    return Row >= 0 && Row < RowCount() ? StringsGrid1->Items()->Strings(Row) : QString();
}

TColor TCodingColoursForm::RowColour(int Row) const
{
    return Row >= 0 && Row < RowCount() ? objColour(StringsGrid1->Items()->Objects(Row)) : NoCodingColour;
}

// Changes the grid's copy, not the program's list. The colour cell is redrawn explicitly for the
// new value; a row out of range is ignored.
void TCodingColoursForm::SetRowColour(int Row, TColor Value)
{
    if (Row < 0 || Row >= RowCount())
        return;
    StringsGrid1->Items()->PutObject(Row, colourObj(Value));
    StringsGrid1->UpdateCell(2, Row + TStringsGrid::FixedRows, ufCell);
}

// Element colours are indexes from 0; the other lists count from 1.
QString TCodingColoursForm::RowNumber(int Row) const
{
    return QStringLiteral("%1.").arg(FKind == ccElements ? Row : Row + 1);
}

int TCodingColoursForm::CurrRow() const
{
    return StringsGrid1->Row() - TStringsGrid::FixedRows;
}

// Goes to column 1 because SelectCell accepts no other. A value out of range does nothing, so
// callers may pass 0 or -1 for an empty list.
void TCodingColoursForm::SetCurrRow(int Value)
{
    if (Value >= 0 && Value < RowCount())
        StringsGrid1->SetCurrent(1, Value + TStringsGrid::FixedRows);
}

void TCodingColoursForm::setDeleteEnabled()
{
    tbDelete->setEnabled(FKind != ccTopology && RowCount() > 0);
}

void TCodingColoursForm::PickColour(int Row)
{
    if (Row < 0 || Row >= RowCount())
        return;
    // The picker works on a local copy, so the row keeps its colour unless the answer is mrOk.
    TColor c = RowColour(Row);
    if (ExecuteColorForm(c, this) == mrOk)
        SetRowColour(Row, c);
}

void TCodingColoursForm::tbAddClick()
{
    if (FKind == ccTopology)
        return;
    // Appending at the end leaves the index of the existing rows unchanged, which matters for
    // element colours because elements refer to them by index.
    StringsGrid1->Items()->AddObject(QStringLiteral("<Без имени>"), colourObj(NoCodingColour));
    StringsGrid1->Refresh();
    SetCurrRow(RowCount() - 1);
    setDeleteEnabled();
}

void TCodingColoursForm::tbDeleteClick()
{
    const int row = CurrRow();
    if (FKind == ccTopology || row < 0 || row >= RowCount())
        return;
    StringsGrid1->Items()->Delete(row);
    StringsGrid1->Refresh();
    // The row that moved up takes the selection, or the new last row if the end was deleted.
    // Deleting row 2 of three leaves two rows, and min(2, 1) selects row 1. Deleting a sole row
    // gives -1, which SetCurrRow ignores.
    SetCurrRow(std::min(row, RowCount() - 1));
    setDeleteEnabled();
}

void TCodingColoursForm::tbApplyClick()
{
    THourGlass wait;
    // The program's lists must be updated before OnApplied and the repaint, since both are there
    // to pass on the new colours.
    storeToProgram(*StringsGrid1->Items());
    if (OnApplied)
        OnApplied();
    // District colours reach the maps through OnApplied, so the schemes are not told about them.
    if (FKind != ccDistricts)
        for (TMyScrollBox *box : MainWnd) {
            box->ColorChanged();
            box->Invalidate();
        }
    // From here on, closing without Ok asks whether to restore the old colours.
    IsApply = true;
}

void TCodingColoursForm::tbOkClick()
{
    tbApplyClick();
    accept();
}

// Accepting, rejecting and Esc all pass through here. The question appears when something was
// applied and the dialog is not being accepted; FAsked is set before it is shown, so it cannot
// come twice. Either answer closes the dialog.
void TCodingColoursForm::done(int r)
{
    if (IsApply && r != QDialog::Accepted && !FAsked) {
        FAsked = true;
        if (MessageDlgAtMouse(
                QStringLiteral("Цвета элементов мнемосхемы были изменены.\r\nВосстановить исходные?"),
                mtConfirmation, mbOKCancel, 0) == mrOk) {
            StringsGrid1->SetItems(FOldStrList);
            // Restoring is an ordinary apply of the saved rows, so the program's list, the
            // OnApplied listener and the schemes are brought back together.
            tbApplyClick();
        }
    }
    QDialog::done(r);
}

void TCodingColoursForm::tbImportClick()
{
    QStringList bad;
    // Read whole into a copy first: a failed read leaves the table as it was.
    TStringList rows;
    rows.Assign(*StringsGrid1->Items());
    TStringList *items = &rows;
    const bool read = ReadFromServer([&](TOracleSession &s, QString &sql) {
        TOracleQuery q;
        q.Session = &s;
        if (FKind == ccTopology) {
            for (int i = 0; i < 4 && i < items->Count(); ++i)
                items->PutObject(i, colourObj(DefaultTopoColours[i]));
            sql = QStringLiteral(
                "SELECT NAME_,VALUE_,DESCRIPTION_ FROM SYS_PARA WHERE NAME_ LIKE 'TOPOCOLOR%'");
            q.SetSQLText(sql);
            q.Execute();
            for (; !q.Eof(); q.Next()) {
                const QString name = q.FieldAsString(QStringLiteral("NAME_")).trimmed().toUpper();
                // The name must be exactly "TOPOCOLOR" and one digit from 1 to 4, because LIKE
                // also matches longer names. The digit picks the row: TOPOCOLOR3 goes to row 2.
                if (name.size() != 10 || name.at(9) < QLatin1Char('1') || name.at(9) > QLatin1Char('4'))
                    continue;
                const int row = name.at(9).digitValue() - 1;
                TColor c = 0;
                if (!colourOf(q.FieldAsString(QStringLiteral("VALUE_")), c)) {
                    bad << name;
                    continue;
                }
                items->PutStrings(row, q.FieldAsString(QStringLiteral("DESCRIPTION_")));
                items->PutObject(row, colourObj(c));
            }
            return;
        }
        items->Clear();
        // CODE_ just sets the order; a row's position is counted as it is read. Export writes
        // consecutive codes, so an exported list comes back with the same positions.
        sql = FKind == ccElements ? QStringLiteral("SELECT * FROM COLORS ORDER BY CODE_")
                                  : QStringLiteral("SELECT * FROM DISTRICT_COLORS ORDER BY CODE_");
        q.SetSQLText(sql);
        q.Execute();
        for (; !q.Eof(); q.Next()) {
            TColor c = NoCodingColour;
            const QString name = q.FieldAsString(QStringLiteral("NAME_"));
            if (!colourOf(q.FieldAsString(QStringLiteral("VALUE_")), c)) {
                bad << name;
                c = NoCodingColour;
            }
            // A row whose value is no number is still added, as dropping it would shift the index
            // of each row after it.
            items->AddObject(name, colourObj(c));
        }
    });
    if (!read)
        return;
    StringsGrid1->SetItems(rows);
    StringsGrid1->Refresh();
    SetCurrRow(0);
    setDeleteEnabled();
    if (!bad.isEmpty())
        MessageDlgAtMouse(QStringLiteral("Цвет не число, оставлен прежний: ") +
                              bad.join(QStringLiteral(", ")),
                          mtWarning, {mbOK}, 0);
}

void TCodingColoursForm::tbExportClick()
{
    TStringList rows;
    // The rows are copied from the grid, so edits not yet applied are exported too.
    rows.Assign(*StringsGrid1->Items());
    WriteToServer([&](TOracleSession &s, QString &sql) {
        TOracleQuery q;
        q.Session = &s;
        if (FKind == ccTopology) {
            // The old rows are deleted first, so the inserts below replace the whole set.
            sql = QStringLiteral("DELETE FROM SYS_PARA WHERE NAME_ LIKE 'TOPOCOLOR%'");
            q.SetSQLText(sql);
            q.Execute();
            for (int i = 0; i < 4 && i < rows.Count(); ++i) {
                // The descriptions are the fixed texts whatever the rows are named.
                sql = QStringLiteral("INSERT INTO SYS_PARA (NAME_,TYPE_,VALUE_,DESCRIPTION_) "
                                     "VALUES('TOPOCOLOR%1',5,:aValue,'%2')")
                          .arg(i + 1)
                          .arg(TopoColourName(i));
                // The statement is set anew for each entry, so the variable of the previous pass
                // is removed before aValue is declared again.
                q.DeleteVariables();
                q.SetSQLText(sql);
                q.DeclareVariable(QStringLiteral("aValue"), otString);
                q.SetVariable(QStringLiteral("aValue"), QString::number(qint32(objColour(rows.Objects(i)))));
                q.Execute();
            }
            return;
        }
        const QString table =
            FKind == ccElements ? QStringLiteral("COLORS") : QStringLiteral("DISTRICT_COLORS");
        sql = QStringLiteral("DELETE FROM ") + table;
        q.SetSQLText(sql);
        q.Execute();
        // One statement serves all rows: the variables are declared once and get new values on
        // each pass.
        sql = QStringLiteral("INSERT INTO %1 (CODE_,NAME_,VALUE_) VALUES(:aCode,:aName,:aValue)").arg(table);
        q.SetSQLText(sql);
        q.DeclareVariable(QStringLiteral("aCode"), otInteger);
        q.DeclareVariable(QStringLiteral("aName"), otString);
        q.DeclareVariable(QStringLiteral("aValue"), otInteger);
        for (int i = 0; i < rows.Count(); ++i) {
            // Codes follow the numbers shown in the grid: the first row is 0 for element colours
            // and 1 for districts.
            q.SetVariable(QStringLiteral("aCode"), FKind == ccElements ? i : i + 1);
            q.SetVariable(QStringLiteral("aName"), rows.Strings(i));
            q.SetVariable(QStringLiteral("aValue"), qint64(objColour(rows.Objects(i))));
            q.Execute();
        }
    });
}
