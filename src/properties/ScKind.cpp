/*
 * Edits named sets of layers and shows a scheme by one of them. FStringList holds the kinds as
 * lines "name=layer text"; the grid and the ticks are views of it, redrawn by FillGrid and
 * ShowRow, and FCurrRow is the index that joins the three. Edits go straight back into the list
 * through storeRow, while FShowing mutes the signals that redrawing causes. The file is written on
 * tbSaveClick alone, and the server table is touched only by import and export. Applying a kind
 * changes the elements' visibility, which done offers to restore when the dialog closes.
 */
#include "properties/ScKind.h"

#include "editor/MyScrollBox.h"
#include "elements/model/MyControl.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"
#include "platform/db/OracleQuery.h"
#include "properties/LayersForm.h"
#include "properties/ServerExchange.h"

#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

const QString kNoName = QStringLiteral("<Без имени>");
// The line of a new kind: its text names layer 0 and nothing else. It also fills a list that would
// otherwise start empty.
const QString kEmptyKind = QStringLiteral("<Без имени>=00");
constexpr int kGridMinWidth = 150;
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

QString nameOf(const QString &Line)
{
    // Cut at the first "=", as in textOf: "Main=00|03" gives "Main" here and "00|03" there. A line
    // without "=" is all name.
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    return eq < 0 ? Line : Line.left(eq);
}

QString textOf(const QString &Line)
{
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    return eq < 0 ? QStringLiteral("00") : Line.mid(eq + 1);
}

} // namespace

QString LayerText(const QList<int> &Layers)
{
    // The leading "00" keeps layer 0 in every kind, even for an empty list. Two digits are a
    // minimum: 3, 12 and 105 give "00|03|12|105".
    QString s = QStringLiteral("00");
    for (int l : Layers)
        s += QLatin1Char('|') + QStringLiteral("%1").arg(l, 2, 10, QLatin1Char('0'));
    return s;
}

// Numbers, not text: layer 10 is no part of a kind that holds layer 100.
QSet<int> LayerSet(const QString &LayerText)
{
    // For example "00|03|x|12" gives 0, 3 and 12.
    QSet<int> out;
    for (const QString &part : LayerText.split(QLatin1Char('|'))) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok)
            out.insert(n);
    }
    return out;
}

// ---------------------------------------------------------------- the kinds

TScKindsString::TScKindsString(TScKindsForm *AOwner, const QString &ALocalDir)
    : FFile(QDir(ALocalDir).filePath(QStringLiteral("ScKinds.ini"))), FOwner(AOwner)
{
    // A missing, unreadable or empty file still leaves one row to edit.
    if (!LoadFile() || Count() == 0)
        Add(kEmptyKind);
}

QString TScKindsString::FileName() const
{
    return FFile.FileName();
}

bool TScKindsString::LoadFile()
{
    QByteArray bytes;
    QString why;
    const TReadOutcome outcome = FFile.Read(bytes, &why);
    // No file yet is an ordinary start and is not reported, unlike a file that exists and cannot
    // be read.
    if (outcome == TReadOutcome::Missing)
        return false;
    const QStringList lines = ansiLines(bytes);
    if (outcome != TReadOutcome::Read) {
        MessageDlgAtMouse(QStringLiteral("Не удалось прочитать файл ") + FileName() +
                              (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why),
                          mtError, {mbOK}, 0);
        return false;
    }
    // Cleared only after a good read, so a failure above leaves the list untouched.
    Clear();
    // Lines without "=" are gathered so that one message names them together; blank lines are
    // dropped silently.
    QStringList bad;
    for (const QString &l : lines) {
        if (l.contains(QLatin1Char('=')))
            Add(l);
        else if (!l.trimmed().isEmpty())
            bad << l;
    }
    if (!bad.isEmpty())
        MessageDlgAtMouse(QStringLiteral("В файле ") + FileName() +
                              QStringLiteral(" пропущены строки без знака \"=\":\r\n") +
                              bad.join(QStringLiteral("\r\n")),
                          mtWarning, {mbOK}, 0);
    return true;
}

bool TScKindsString::SaveFile() const
{
    QString text;
    for (int i = 0; i < Count(); ++i)
        text += Strings(i) + QStringLiteral("\r\n");
    // Windows-1251 as the other programs write it; a name it cannot hold
    // makes the file UTF-8 with a byte order mark rather than lose letters.
    const QByteArray bytes = isAnsiRepresentable(text) ? toAnsi(text) : kUtf8Bom + text.toUtf8();
    QString why;
    // The earlier read is not checked here: whatever makes FFile refuse the write arrives as false
    // with its reason in why.
    if (FFile.Write(bytes, &why))
        return true;
    MessageDlgAtMouse(QStringLiteral("Не удалось записать файл ") + FileName() + QStringLiteral("\r\n") + why,
                      mtError, {mbOK}, 0);
    return false;
}

// ---------------------------------------------------------------- the form

TScKindsForm::TScKindsForm(QWidget *AOwner, TMyScrollBox *MyScrBx, const QString &LocalDir,
                           const TLayersList &ALayers)
    : QDialog(AOwner), MainWnd(MyScrBx)
{
    setObjectName(QStringLiteral("ScKindsForm"));
    setWindowTitle(QStringLiteral("Типы схем"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    tbAdd = AddToolButton(ToolBar1, "tbAdd", QStringLiteral("Добавить схему"), QStringLiteral("+"));
    tbDelete = AddToolButton(ToolBar1, "tbDelete", QStringLiteral("Удалить схему"), QStringLiteral("−"));
    ToolBar1->addSeparator();
    tbImport =
        AddToolButton(ToolBar1, "tbImport", QStringLiteral("Взять схемы с сервера"), QStringLiteral("⇓"));
    tbExport =
        AddToolButton(ToolBar1, "tbExport", QStringLiteral("Вернуть схемы на сервер"), QStringLiteral("⇑"));
    ToolBar1->addSeparator();
    tbOk = AddToolButton(ToolBar1, "tbOk", QStringLiteral("Применить"), QStringLiteral("✓"));
    tbSave = AddToolButton(ToolBar1, "tbSave", QStringLiteral("Сохранить"), QStringLiteral("Сохр."));
    layout->addWidget(ToolBar1);
    auto *body = new QHBoxLayout;
    LayersGrid1 = new TStringsGrid(this);
    LayersGrid1->setObjectName(QStringLiteral("LayersGrid1"));
    LayersGrid1->SetCaptions({QStringLiteral("Код"), QStringLiteral("Наименование")});
    LayersGrid1->setMinimumWidth(kGridMinWidth);
    clbScKinds = new QListWidget(this);
    clbScKinds->setObjectName(QStringLiteral("clbScKinds"));
    body->addWidget(LayersGrid1);
    body->addWidget(clbScKinds, 1);
    layout->addLayout(body, 1);
    resize(420, 320);

    // A copy of its own, since done needs the layers long after the constructor's argument may be
    // gone.
    FLayers.Assign(ALayers);
    for (int i = 0; i < ALayers.Count(); ++i) {
        // Row i stands for layer i + 1; ShowRow and TickedText rely on this. Layer 0 has no row
        // and so cannot be unticked.
        auto *item = new QListWidgetItem(ALayers.Strings(i), clbScKinds);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    FStringList = new TScKindsString(this, LocalDir);
    FillGrid();
    // Filling leaves the grid on its last row: the first kind is both the
    // highlighted one and the one ticked.
    FCurrRow = -1;
    SetCurrRow(0);
    tbOk->setEnabled(MainWnd != nullptr);
    // Set once, when the form is made; ReadFromServer and WriteToServer check again at the moment
    // of use.
    tbImport->setEnabled(SettingsImportAllowed());
    tbExport->setEnabled(tbImport->isEnabled() && SettingsExportAllowed());
    tbDelete->setEnabled(FStringList->Count() > 0);
    TTempTmp state(this);
    state.LoadBounds(40);
    // A stored width of 90 becomes 150, so the grid cannot shrink out of use.
    LayersGrid1->setFixedWidth(
        std::max(kGridMinWidth, state.ReadInteger(QStringLiteral("LayersGrid1.Width"), 190)));

    connect(tbAdd, &QAction::triggered, this, &TScKindsForm::tbAddClick);
    connect(tbDelete, &QAction::triggered, this, &TScKindsForm::tbDeleteClick);
    connect(tbImport, &QAction::triggered, this, &TScKindsForm::tbImportClick);
    connect(tbExport, &QAction::triggered, this, &TScKindsForm::tbExportClick);
    connect(tbOk, &QAction::triggered, this, &TScKindsForm::bbApplyClick);
    connect(tbSave, &QAction::triggered, this, &TScKindsForm::tbSaveClick);
    // itemChanged also fires for the ticks ShowRow sets. Without the flag, showing a kind would
    // write half-set ticks back into it.
    connect(clbScKinds, &QListWidget::itemChanged, this, [this] {
        if (!FShowing)
            clbScKindsClick();
    });
    // This row counts from 0 without the header, like FCurrRow, whereas TStringsGrid's own calls
    // include FixedRows. The grid has already moved, so the ticks alone are redrawn.
    connect(LayersGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!FShowing && row >= 0 && row != FCurrRow) {
            FCurrRow = row;
            ShowRow();
        }
    });
    // The edited row is taken to be FCurrRow; the position passed in is not used.
    LayersGrid1->OnSetEditText = [this](int, int, const QString &Value) { storeRow(Value); };
    LayersGrid1->OnRowMoved = [this](int From, int To) {
        const int from = From - TStringsGrid::FixedRows, to = To - TStringsGrid::FixedRows;
        if (from < 0 || to < 0 || from >= FStringList->Count() || to >= FStringList->Count() || from == to)
            return;
        FStringList->Move(from, to);
        FillGrid();
        SetCurrRow(to);
        // SetCurrRow returns early when FCurrRow already equals the target, though another kind
        // may stand there now, so the ticks are redrawn in any case.
        ShowRow();
    };
}

TScKindsForm::~TScKindsForm()
{
    try {
        TTempTmp state(this);
        state.SaveBounds();
        state.WriteInteger(QStringLiteral("LayersGrid1.Width"), LayersGrid1->width());
    } catch (const std::exception &) {
        // An unwritable state file only loses the placement.
    }
    // The list is no QObject child of the form, so the form deletes it itself.
    delete FStringList;
}

void TScKindsForm::done(int r)
{
    // QDialog sends accept, reject and closing through done, so the question is met on each of
    // these ways out. FAsked limits it to once per form; Cancel leaves the scheme as the kind
    // shows it.
    if (IsApply && MainWnd && !FAsked) {
        FAsked = true;
        if (MessageDlgAtMouse(
                QStringLiteral("Видимость элементов мнемосхемы была изменена.\r\nВосстановить стандартную?"),
                mtConfirmation, mbOKCancel, 0) == mrOk)
            TfrLayers::SetVisSens(MainWnd, FLayers);
    }
    QDialog::done(r);
}

void TScKindsForm::FillGrid()
{
    // Clearing and adding rows can move the current cell, which must not change FCurrRow. The
    // grid's row is unreliable afterwards, so callers follow up with SetCurrRow.
    FShowing = true;
    LayersGrid1->Items()->Clear();
    for (int i = 0; i < FStringList->Count(); ++i)
        LayersGrid1->Items()->Add(nameOf(FStringList->Strings(i)));
    LayersGrid1->Refresh();
    FShowing = false;
}

void TScKindsForm::SetCurrRow(int Value)
{
    // Both must agree to skip the work: after FillGrid the grid may stand elsewhere. Callers set
    // FCurrRow to -1 first to force a redraw when the index is the same but the kind is new.
    if (Value == FCurrRow && LayersGrid1->Row() - TStringsGrid::FixedRows == Value)
        return;
    FCurrRow = Value;
    FShowing = true;
    LayersGrid1->SetCurrent(1, Value + TStringsGrid::FixedRows);
    // FShowing is a plain flag, not a counter. ShowRow sets and clears it itself, so it is dropped
    // before that call.
    FShowing = false;
    ShowRow();
}

void TScKindsForm::ShowRow()
{
    // A row outside the list, as when no kind is left, shows as "00" and clears the ticks.
    const QString text = FCurrRow >= 0 && FCurrRow < FStringList->Count()
                             ? textOf(FStringList->Strings(FCurrRow))
                             : QStringLiteral("00");
    const QSet<int> set = LayerSet(text);
    FShowing = true;
    for (int i = 0; i < clbScKinds->count(); ++i)
        clbScKinds->item(i)->setCheckState(set.contains(i + 1) ? Qt::Checked : Qt::Unchecked);
    FShowing = false;
}

QString TScKindsForm::TickedText() const
{
    // With 5 layers listed, ticks on 1 and 3, and a stored text "00|02|07|07", the result is
    // "00|01|03|07": 2 was unticked, and 7 lies beyond the list and is kept once.
    QList<int> layers;
    for (int i = 0; i < clbScKinds->count(); ++i)
        if (clbScKinds->item(i)->checkState() == Qt::Checked)
            layers << i + 1;
    // Layers this window does not list stay in the kind as they were.
    if (FCurrRow >= 0 && FCurrRow < FStringList->Count()) {
        QList<int> kept;
        for (const QString &part : textOf(FStringList->Strings(FCurrRow)).split(QLatin1Char('|'))) {
            bool ok = false;
            const int n = part.trimmed().toInt(&ok);
            if (ok && n > clbScKinds->count() && !kept.contains(n))
                kept << n;
        }
        std::sort(kept.begin(), kept.end());
        layers += kept;
    }
    return LayerText(layers);
}

void TScKindsForm::storeRow(const QString &Name)
{
    // The whole line is rebuilt from the given name and the present ticks, so the ticks must
    // already show the current kind when this runs.
    if (FCurrRow >= 0 && FCurrRow < FStringList->Count())
        FStringList->PutStrings(FCurrRow, Name + QLatin1Char('=') + TickedText());
}

void TScKindsForm::clbScKindsClick()
{
    if (FCurrRow >= 0 && FCurrRow < FStringList->Count())
        storeRow(nameOf(FStringList->Strings(FCurrRow)));
}

void TScKindsForm::tbAddClick()
{
    // The new kind takes the current row and pushes the old one down: with row 1 current it lands
    // at 1 and the former kind moves to 2. In an empty list it lands at 0.
    const int at = std::clamp(FCurrRow, 0, FStringList->Count());
    FStringList->Insert(at, kEmptyKind);
    FillGrid();
    FCurrRow = -1;
    SetCurrRow(at);
    tbDelete->setEnabled(FStringList->Count() > 0);
}

void TScKindsForm::tbDeleteClick()
{
    if (FCurrRow < 0 || FCurrRow >= FStringList->Count())
        return;
    FStringList->Delete(FCurrRow);
    FillGrid();
    // The kind that moves up becomes current; after the last of three, row 2, it is row 1. When
    // none is left the row becomes -1, is raised to 0 below, and ShowRow clears the ticks.
    const int row = std::min(FCurrRow, FStringList->Count() - 1);
    FCurrRow = -1;
    SetCurrRow(std::max(row, 0));
    tbDelete->setEnabled(FStringList->Count() > 0);
}

void TScKindsForm::bbApplyClick()
{
    if (!MainWnd)
        return;
    THourGlass wait;
    // Taken from the ticks through LayerText, so layer 0 is in the set and its elements stay
    // visible.
    const QSet<int> set = LayerSet(TickedText());
    for (int i = 0; i < MainWnd->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(MainWnd->Components(i)))
            e->SetInvisible(!set.contains(e->MyLevel()));
    MainWnd->Invalidate();
    // Tells done that there is a visibility to restore.
    IsApply = true;
}

void TScKindsForm::tbSaveClick()
{
    FStringList->SaveFile();
}

void TScKindsForm::tbImportClick()
{
    // Read whole first: a failed read leaves the kinds as they were.
    QStringList read;
    if (!ReadFromServer([&](TOracleSession &s, QString &sql) {
            sql = QStringLiteral("SELECT * FROM SCKINDS");
            TOracleQuery q;
            q.Session = &s;
            q.SetSQLText(sql);
            q.Execute();
            for (; !q.Eof(); q.Next())
                read << q.FieldAsString(QStringLiteral("NAME")) + QLatin1Char('=') +
                            q.FieldAsString(QStringLiteral("L_STR"));
        }))
        return;
    // The server's kinds replace the whole list rather than join it; ScKinds.ini keeps its old
    // content until saved.
    FStringList->Clear();
    for (const QString &line : read)
        FStringList->Add(line);
    FillGrid();
    if (FStringList->Count() > 0) {
        FCurrRow = -1;
        SetCurrRow(0);
    } else {
        // An empty table leaves no row to select, so SetCurrRow is passed over and the ticks are
        // just cleared.
        FCurrRow = 0;
        ShowRow();
    }
}

void TScKindsForm::tbExportClick()
{
    WriteToServer([&](TOracleSession &s, QString &sql) {
        TOracleQuery q;
        q.Session = &s;
        // Emptying and refilling share one transaction: WriteToServer commits after this function
        // returns and rolls back if it throws, so a failed insert does not leave the table
        // committed empty. sql is kept at the current statement for the error report.
        sql = QStringLiteral("DELETE FROM SCKINDS");
        q.SetSQLText(sql);
        q.Execute();
        sql = QStringLiteral("INSERT INTO SCKINDS (NAME,L_STR) VALUES(:aName,:aL_Str)");
        q.SetSQLText(sql);
        q.DeclareVariable(QStringLiteral("aName"), otString);
        q.DeclareVariable(QStringLiteral("aL_Str"), otString);
        for (int i = 0; i < FStringList->Count(); ++i) {
            q.SetVariable(QStringLiteral("aName"), nameOf(FStringList->Strings(i)));
            q.SetVariable(QStringLiteral("aL_Str"), textOf(FStringList->Strings(i)));
            q.Execute();
        }
    });
}

TScKindsForm *CreateScKindsForm(QWidget *AOwner, TMyScrollBox *MyScrBx, const QString &LocalDir,
                                const TLayersList &ALayers)
{
    return new TScKindsForm(AOwner, MyScrBx, LocalDir, ALayers);
}
