// The tools of the generator's table: find and replace, fill, filter, sort,
// row and cell commands, the Excel exchange and the mouse on the grid.

#include "addressing/generator/GenTmaTu.h"

#include "addressing/SelectTMAHook.h"
#include "addressing/generator/GenExcel.h"
#include "addressing/generator/GenGrid.h"
#include "addressing/generator/GenRead.h"
#include "addressing/generator/GenSave.h"
#include "addressing/generator/GenTools.h"
#include "editor/MScrBx.h"
#include "editor/Repl.h"
#include "editor/SelComp.h"
#include "elements/model/MyComp.h"
#include "foundation/BtnStringGrid.h"
#include "foundation/GridRoutines.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBlock>

void TLGenTmaTu::askFind(const QString &Caption, const QString &Action, bool Replace, bool Radios,
                         bool ThreeRadios, bool &Accepted)
{
    TFRepl *f = FRepl();
    f->setWindowTitle(Caption);
    f->SetActionCaption(Action);
    for (QWidget *w : {static_cast<QWidget *>(f->Label3), static_cast<QWidget *>(f->Bevel2),
                       static_cast<QWidget *>(f->lbRepl)})
        w->setVisible(Replace);
    f->rbInHead->setVisible(Radios);
    f->rbInTeal->setVisible(Radios);
    f->rbAll->setVisible(Radios && ThreeRadios);
    if (!ThreeRadios && f->rbAll->isChecked())
        f->rbInHead->setChecked(true);
    f->lbFind->setMaxLength(StringGrid1->currentColumn() == 1 ? 8 : 32767);
    Accepted = ExecModal(f) == mrOk;
}

void TLGenTmaTu::FillColumn(int Mode)
{
    const int col = StringGrid1->currentColumn();
    const int row = StringGrid1->currentRow();
    if (col < 1 || row < 0)
        return;
    const QString value = GenCell(StringGrid1, col, row + 1);
    TFRepl *f = FRepl();
    bool ok = true;
    if (Mode == fmReplace) {
        askFind(QStringLiteral("Найти и заменить текст"), QStringLiteral("Заменить"), true, false, false, ok);
    } else if (Mode == fmAddText) {
        f->LTMA->setText(QStringLiteral("Текст :"));
        askFind(QStringLiteral("Добавить текст"), QStringLiteral("Добавить"), false, true, false, ok);
        f->LTMA->setText(QStringLiteral("Текст для поиска :"));
    }
    if (!ok)
        return;
    ::FillColumn(StringGrid1, col, value, TFillMode(Mode), f->lbFind->text(), f->lbRepl->text(),
                 f->rbInHead->isChecked());
}

void TLGenTmaTu::FilterRows(int Mode)
{
    const int col = StringGrid1->currentColumn();
    const int row = StringGrid1->currentRow();
    if (col < 0 || row < 0)
        return;
    TFRepl *f = FRepl();
    if (Mode >= flKeepMatching) {
        bool ok = false;
        if (Mode == flKeepMatching)
            askFind(QStringLiteral("Найти и оставить"), QStringLiteral("Оставить"), false, true, true, ok);
        else
            askFind(QStringLiteral("Найти и убрать"), QStringLiteral("Убрать"), false, true, true, ok);
        if (!ok)
            return;
    }
    const TFindPlace place = f->rbInTeal->isChecked() ? fpEnd : f->rbAll->isChecked() ? fpAnywhere : fpStart;
    ::FilterRows(StringGrid1, col, GenCell(StringGrid1, col, row + 1), TFilterMode(Mode), f->lbFind->text(),
                 place);
    const QSignalBlocker b(SpinEdit);
    SpinEdit->setValue(GenRowCount(StringGrid1));
}

void TLGenTmaTu::SortByColumn(int Col)
{
    if (Col < 1 || Col > 100)
        return;
    const bool down = ColSortDown[std::size_t(Col)] == 1;
    ColSortDown.fill(0);
    QString error;
    if (!SortGridByColumn(StringGrid1, Col, ColKind[std::size_t(Col)], down, &error)) {
        MessageDlgAtMouse(error, mtError, {mbOK}, 0);
        return;
    }
    ColSortDown[std::size_t(Col)] = down ? 0 : 1;
}

void TLGenTmaTu::StringGrid1Click()
{
    const int r = StringGrid1->currentRow() + 1;
    if (r < 1)
        return;
    int index = -1;
    if (!GenRowIndex(StringGrid1, r, index) || index < 0)
        return;
    const TGenPage page = CurrentPage();
    auto follow = [this, r](int Col, const char *Edit, const char *Grid, const char *Field) {
        const QString v = GenCell(StringGrid1, Col, r);
        if (v.isEmpty())
            return;
        if (Edit)
            edit(Edit)->setText(v);
        lookup(Grid).MoveTo(QLatin1String(Field), v);
    };
    if (page == gpTMA) {
        follow(7, "Edit32", "DBGridEh4", "KIND");
        follow(8, "Edit34", "DBGridEh5", "CP");
        follow(9, "Edit35", "DBGridEh6", "ID_OBJECT");
    } else if (page == gpNode) {
        follow(4, "Edit47", "DBGridEh7", "NODEID");
    } else if (page == gpSIM) {
        follow(5, nullptr, "dbgCIMBaseVoltage", "ID");
        follow(6, nullptr, "dbgCIMTFGroup", "ID");
        follow(8, nullptr, "dbgCIMVEqupment", "ID");
    }
    TMyControl *e = sel() && index < sel()->Count() ? sel()->Element(index) : nullptr;
    if (!e || !VScrollBox_)
        return;
    VScrollBox_->SetShape(e->Left() - 4, e->Top() - 4, e->Width() + 8, e->Height() + 8, 6);
    const int w = VScrollBox_->viewport()->width(), h = VScrollBox_->viewport()->height();
    if (check("CheckBox10")->isChecked() &&
        (e->Left() < 0 || e->Top() < 0 || e->Left() > w || e->Top() > h)) {
        TControlScrollBar *hb = VScrollBox_->HorzScrollBar(), *vb = VScrollBox_->VertScrollBar();
        hb->SetPosition(hb->Position() + (e->Left() - 4) - RoundHalfAway(w / 2.0));
        vb->SetPosition(vb->Position() + (e->Top() - 4) - RoundHalfAway(h / 2.0));
        VScrollBox_->viewport()->update();
    }
}

void TLGenTmaTu::StringGrid1DblClick()
{
    if (CurrentPage() != gpTMA || StringGrid1->currentColumn() != 1)
        return;
    const int r = StringGrid1->currentRow() + 1;
    int index = -1;
    if (!GenRowIndex(StringGrid1, r, index)) {
        MessageDlgAtMouse(QStringLiteral("'%1' is not a valid integer value").arg(GenCell(StringGrid1, 3, r)),
                          mtError, {mbOK}, 0);
        return;
    }
    TMyControl *e = sel() && index >= 0 && index < sel()->Count() ? sel()->Element(index) : nullptr;
    QString tma = e ? e->TMA() : QString();
    if (tma.isEmpty())
        tma = GenCell(StringGrid1, 1, r);
    TPickedSignal picked;
    if (!SelectTMAHook() || !SelectTMAHook()(QString::number(e ? e->MyKind() : 0), tma, picked))
        return;
    SetGenCell(StringGrid1, 1, r, picked.SelectedTMA);
    SetGenCell(StringGrid1, 2, r, picked.Name_TMA_);
    SetGenCell(StringGrid1, 7, r, picked.Kind_);
    SetGenCell(StringGrid1, 8, r, picked.CP_);
    SetGenCell(StringGrid1, 9, r, picked.ID_OBJECT_);
}

void TLGenTmaTu::memoDblClick(const QString &Line, bool Compose)
{
    const int r = StringGrid1->currentRow() + 1;
    if (r < 1)
        return;
    SetGenCell(StringGrid1, 2, r, Compose ? ComposeName(Line, GenCell(StringGrid1, 2, r)) : Line);
}

void TLGenTmaTu::ChangeNames()
{
    // Every connection's name, by number.
    QHash<QString, QString> names;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("select ID_OBJECT, CP, NAME from NAME_OBJECT order by ID_OBJECT"));
    if (!q.TuvakOpen())
        return;
    for (; !q.Eof(); q.Next())
        names.insert(q.FieldAsString(QStringLiteral("ID_OBJECT")), q.FieldAsString(QStringLiteral("NAME")));
    QString connection;
    for (int r = 1; r <= GenRowCount(StringGrid1); ++r) {
        if (GenCell(StringGrid1, 1, r).isEmpty())
            continue;
        const QString id = GenCell(StringGrid1, 9, r);
        if (!id.isEmpty() && id != QLatin1String("0")) {
            edit("Edit35")->setText(id);
            connection = names.value(id);
        }
        SetGenCell(StringGrid1, 2, r, NameWithConnection(GenCell(StringGrid1, 2, r), connection));
    }
}

bool TLGenTmaTu::HideRows()
{
    // Every row is checked first: a row the user added changes nothing.
    if (FirstRowWithoutIndex(StringGrid1))
        return false;
    for (int r = 1; r <= GenRowCount(StringGrid1); ++r)
        if (TMyControl *e = GenRowElement(StringGrid1, sel(), r))
            e->SetInvisible(true);
    return true;
}

void TLGenTmaTu::KeepRows()
{
    if (HideRows() && SelectInvisible)
        SelectInvisible();
}

void TLGenTmaTu::RemoveRows()
{
    if (HideRows() && UnSelectInvisible)
        UnSelectInvisible();
}

void TLGenTmaTu::LookupCimKey(int Row)
{
    auto *c = dynamic_cast<TMyComponent *>(GenRowElement(StringGrid1, sel(), Row));
    if (!c)
        return;
    TTuvakQuery q;
    q.SetSQLText(
        QStringLiteral("SELECT ID_VOLTAGE, ID_TYPE_FG, N_FG, ID_EQUIPMENT, NUM\nFROM CIM_CODE_EQUIPMENT\n"
                       "WHERE TMA = :TMA"));
    q.SetVariable(QStringLiteral("TMA"), c->TMA());
    if (!q.TuvakOpen() || q.Eof())
        return;
    for (int i = 0; i < 5; ++i)
        SetGenCell(StringGrid1, 5 + i, Row, QString::number(q.Field(i).AsInteger()));
}

void TLGenTmaTu::ExportToExcel(const QString &File)
{
    QString error;
    if (!ExportGridToXlsx(StringGrid1, ExcelFileName(File), &error))
        MessageDlgAtMouse(
            QStringLiteral("Файл \"%1\" не записан: %2.").arg(QDir::toNativeSeparators(File), error), mtError,
            {mbOK}, 0);
}

bool TLGenTmaTu::ImportFromExcel(const QString &File)
{
    QList<QStringList> rows;
    QString error;
    bool truncated = false;
    if (!ReadWorkbookRows(File, rows, &error, GenMaxSheetRows, &truncated)) {
        MessageDlgAtMouse(
            QStringLiteral("Файл \"%1\" не прочитан: %2.").arg(QDir::toNativeSeparators(File), error),
            mtError, {mbOK}, 0);
        return false;
    }
    const int left = ImportRowsToGrid(StringGrid1, rows);
    if (left > 0 || truncated)
        MessageDlgAtMouse(
            QStringLiteral("В файле \"%1\" слишком много строк: в таблицу вошли только первые %2.")
                .arg(QDir::toNativeSeparators(File))
                .arg(GenRowCount(StringGrid1)),
            mtWarning, {mbOK}, 0);
    return true;
}

bool TLGenTmaTu::eventFilter(QObject *o, QEvent *e)
{
    const QEvent::Type t = e->type();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease;
    if (mouse && o == StringGrid1->viewport()) {
        auto *m = static_cast<QMouseEvent *>(e);
        const auto cellAt = [this](const QPoint &p, int &Col, int &Row) {
            const QModelIndex i = StringGrid1->indexAt(p);
            Col = i.column();
            Row = i.row() + 1;
            return i.isValid();
        };
        if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            const Qt::KeyboardModifiers k = m->modifiers();
            int col = -1, row = -1;
            if ((k & (Qt::ControlModifier | Qt::ShiftModifier)) &&
                cellAt(m->position().toPoint(), col, row)) {
                GCol = col;
                GRow = row;
                FDragCopy = k & Qt::ControlModifier;
                FDragInc = k & Qt::ShiftModifier;
                StringGrid1->viewport()->setCursor(Qt::DragCopyCursor);
                if (FDragCopy && FDragInc && CurrentPage() == gpSIM)
                    LookupCimKey(row);
                return true;
            }
        } else if (e->type() == QEvent::MouseMove && (FDragCopy || FDragInc)) {
            int col = -1, row = -1;
            if (cellAt(m->position().toPoint(), col, row) && col > 0) {
                if (FDragCopy && (m->modifiers() & Qt::ControlModifier))
                    SetGenCell(StringGrid1, col, row, GenCell(StringGrid1, GCol, GRow));
                else if (FDragInc && (m->modifiers() & Qt::ShiftModifier) && row > 1)
                    SetGenCell(StringGrid1, col, row,
                               QString::number(GenCellInt(StringGrid1, col, row - 1, 0) + 1));
            }
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease && (FDragCopy || FDragInc)) {
            FDragCopy = FDragInc = false;
            StringGrid1->viewport()->unsetCursor();
            return true;
        }
    }
    if ((o == Memo1->viewport() || o == Memo2->viewport()) && e->type() == QEvent::MouseButtonDblClick) {
        const bool compose = o == Memo2->viewport();
        QPlainTextEdit *memo = compose ? Memo2 : Memo1;
        const QPoint p = static_cast<QMouseEvent *>(e)->position().toPoint();
        int line = 0, column = 0;
        MemoPosFromPoint(memo, p.x(), p.y(), line, column);
        memoDblClick(memo->document()->findBlockByNumber(line).text(), compose);
        return true;
    }
    return QWidget::eventFilter(o, e);
}
