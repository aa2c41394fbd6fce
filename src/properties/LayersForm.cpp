/*
 * Edits a grid whose row position is the layer number: row 0 is layer 1, and each row carries a
 * name plus flag bits for visible and mouse-sensitive. Changes reach the canvases by two paths. A
 * single switch goes straight through layerClick to the elements of that layer, while tbApplyClick
 * takes a copy of the grid and pushes it to every window. With the group button down, switches
 * wait for the second path. FIsModify records edits since the last apply, and closing uses it to
 * decide whether to offer the list the dialog was opened with.
 */
#include "properties/LayersForm.h"

#include "editor/MyScrollBox.h"
#include "elements/model/MyControl.h"
#include "foundation/GridRoutines.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "platform/db/OracleQuery.h"
#include "properties/ServerExchange.h"

#include <QCloseEvent>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// A QPointer becomes null by itself when the dialog is destroyed, so Instance() needs no clearing
// in the destructor.
QPointer<TfrLayers> instance;

const QString kNoName = QStringLiteral("<Без имени>");

// Components that are not TMyControl are skipped. The canvas is repainted once after the loop, so
// Apply need not invalidate elements itself.
template <typename F> void forLayer(TMyScrollBox *Box, F &&Apply)
{
    if (!Box)
        return;
    for (int i = 0; i < Box->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(Box->Components(i)))
            Apply(e);
    Box->Invalidate();
}

// The style flag is the inverse of the switch: a sensitive element lacks mcsWithoutMouse. The set
// is changed in a local copy, so it has to be written back.
void setSensitive(TMyControl *e, bool Value)
{
    TMyControlStyle s = e->MyControlStyle();
    if (Value)
        s.exclude(mcsWithoutMouse);
    else
        s.include(mcsWithoutMouse);
    e->SetMyControlStyle(s);
}

} // namespace

TfrLayers *TfrLayers::Instance()
{
    return instance;
}

TfrLayers::TfrLayers(QWidget *AOwner, TMyScrollBox *AMyScrollBox, const TLayersList &ALayers)
    : QDialog(AOwner), MyScrollBox(AMyScrollBox)
{
    setObjectName(QStringLiteral("frLayers"));
    setWindowTitle(QStringLiteral("Управление слоями"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The dialog deletes itself when closed, so a caller that keeps a plain pointer is left with a
    // dangling one.
    setAttribute(Qt::WA_DeleteOnClose);
    instance = this;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    tbAdd = AddToolButton(ToolBar1, "tbAdd", QStringLiteral("Добавить слой"), QStringLiteral("+"));
    tbDelete = AddToolButton(ToolBar1, "tbDelete", QStringLiteral("Удалить слой"), QStringLiteral("−"));
    ToolBar1->addSeparator();
    tbImport = AddToolButton(ToolBar1, "tbImport", QStringLiteral("Взять с сервера"), QStringLiteral("⇓"));
    tbExport = AddToolButton(ToolBar1, "tbExport", QStringLiteral("Вернуть на сервер"), QStringLiteral("⇑"));
    ToolBar1->addSeparator();
    tbGroup = AddToolButton(ToolBar1, "tbGroup", QStringLiteral("Групповое применение переключений"),
                            QStringLiteral("Σ"));
    tbGroup->setCheckable(true);
    tbApply = AddToolButton(ToolBar1, "tbApply", QStringLiteral("Применить"), QStringLiteral("✓"));
    tbOk = AddToolButton(ToolBar1, "tbOk", QStringLiteral("Ok"), QStringLiteral("Ok"));
    ToolButton3 = AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("Выход"), QStringLiteral("✕"));
    layout->addWidget(ToolBar1);
    LayersGrid1 = new TLayersGrid(this);
    LayersGrid1->setObjectName(QStringLiteral("LayersGrid1"));
    LayersGrid1->setColumnWidth(0, 30);
    LayersGrid1->setColumnWidth(1, 140);
    GridFitTitles(LayersGrid1);
    layout->addWidget(LayersGrid1);
    resize(260, 320);

    connect(tbAdd, &QAction::triggered, this, &TfrLayers::tbAddClick);
    connect(tbDelete, &QAction::triggered, this, &TfrLayers::tbDeleteClick);
    connect(tbImport, &QAction::triggered, this, &TfrLayers::tbImportClick);
    connect(tbExport, &QAction::triggered, this, &TfrLayers::tbExportClick);
    connect(tbApply, &QAction::triggered, this, &TfrLayers::tbApplyClick);
    connect(tbOk, &QAction::triggered, this, &TfrLayers::tbOkClick);
    connect(ToolButton3, &QAction::triggered, this, &TfrLayers::btCancelClick);
    LayersGrid1->OnVisibleClick = [this](int Layer, bool Value) { layerClick(Layer, Value, false); };
    LayersGrid1->OnSensibleClick = [this](int Layer, bool Value) { layerClick(Layer, Value, true); };
    LayersGrid1->OnSetEditText = [this](int, int, const QString &) { FIsModify = true; };
    LayersGrid1->OnRowMoved = [this](int From, int To) {
        if (LayersGrid1->MoveItem(From, To))
            FIsModify = true;
    };
    // An empty reason means the name is accepted; otherwise the user sees the reason and false
    // goes back to the grid.
    LayersGrid1->OnValidateText = [](int, int, const QString &Value) {
        const QString why = LayerNameRefusal(Value);
        if (!why.isEmpty())
            MessageDlgAtMouse(why, mtError, {mbOK}, 0);
        return why.isEmpty();
    };

    LayersGrid1->SetItems(ALayers);
    // Kept apart from the grid's own items, so closeEvent can bring back the opening list after
    // any number of edits.
    FOldLevels.Assign(ALayers);
    FLevelCount = ALayers.Count();
    tbImport->setEnabled(SettingsImportAllowed());
    tbExport->setEnabled(tbImport->isEnabled() && SettingsExportAllowed());
    TTempTmp state(this);
    state.LoadBounds(40);
    tbGroup->setChecked(state.ReadBool(QStringLiteral("tbGroup.Down"), false));
}

TfrLayers::~TfrLayers()
{
    // An exception that left a destructor would end the program. The buttons can still be read
    // here because child objects are destroyed later, by the QObject base.
    try {
        TTempTmp state(this);
        state.SaveBounds();
        state.WriteBool(QStringLiteral("tbGroup.Down"), tbGroup->isChecked());
    } catch (const std::exception &) {
        // An unwritable state file only loses the placement.
    }
}

void TfrLayers::gridList(TLayersList &List)
{
    List.Assign(*LayersGrid1->Items());
}

void TfrLayers::SetVisSens(TMyScrollBox *AMyScrollBox, const TStringList &AStrings)
{
    THourGlass wait;
    forLayer(AMyScrollBox, [&AStrings](TMyControl *e) {
        // Levels count from 1 and list rows from 0. An element of level 0, or of level 6 in a
        // five-row list, falls outside and keeps its state.
        const int i = e->MyLevel() - 1;
        if (i < 0 || i >= AStrings.Count())
            return;
        const int flags = int(ObjToInt(AStrings.Objects(i)));
        // Each flag is tested on its own bit, so a row with flags 0 hides its elements and also
        // takes the mouse from them.
        e->SetInvisible(!(flags & TLayersList::lfVisible));
        setSensitive(e, flags & TLayersList::lfSensitive);
    });
}

void TfrLayers::layerClick(int Layer, bool Value, bool Sensitivity)
{
    FIsModify = true;
    if (tbGroup->isChecked())
        return; // waits for "Применить"
    THourGlass wait;
    // Only the switched elements are repainted, not the whole canvases.
    for (const TLayerWindow &w : mnemos()) {
        if (!w.Canvas)
            continue;
        for (int i = 0; i < w.Canvas->ComponentCount(); ++i) {
            auto *e = dynamic_cast<TMyControl *>(w.Canvas->Components(i));
            if (!e || e->MyLevel() != Layer)
                continue;
            if (Sensitivity) {
                // Invisible is the opposite of Value, so equality means the element is in the
                // wrong state: switching on (true) an element whose Invisible is true must show
                // it. Elements already right are not repainted.
                setSensitive(e, Value);
            } else if (e->Invisible() == Value) {
                e->SetInvisible(!Value);
                e->Invalidate();
            }
        }
    }
}

void TfrLayers::SessionChanged(bool Connected)
{
    tbImport->setEnabled(Connected);
    tbExport->setEnabled(Connected && SettingsExportAllowed());
}

void TfrLayers::tbAddClick()
{
    // Flags 0 make the new layer neither visible nor sensitive until its switches are set. It gets
    // the next free number, since it goes to the end.
    LayersGrid1->Items()->AddObject(kNoName, IntToObj(0));
    LayersGrid1->Refresh();
    FIsModify = true;
}

void TfrLayers::tbDeleteClick()
{
    // The grid's row count includes the fixed title rows; without a data row selected the result
    // is negative and nothing is deleted.
    const int row = LayersGrid1->Row() - TStringsGrid::FixedRows;
    if (row < 0 || row >= LayersGrid1->Items()->Count())
        return;
    LayersGrid1->Items()->Delete(row);
    LayersGrid1->Refresh();
    FIsModify = true;
    // Only an apply hides the elements whose level now lies past the end of the list, so outside
    // group mode it runs at once.
    if (!tbGroup->isChecked())
        tbApplyClick();
}

void TfrLayers::tbApplyClick()
{
    TLayersList list;
    gridList(list);
    const int rows = list.Count();
    // Elements of deleted layers disappear in every window, whichever window
    // opened the manager.
    const int before = std::max(FLevelCount, rows);
    for (const TLayerWindow &w : mnemos()) {
        int hidden = 0;
        forLayer(w.Canvas, [&](TMyControl *e) {
            if (e->MyLevel() > rows && e->MyLevel() <= before) {
                // Counts only elements that were still showing, so a repeated apply does not
                // report them again.
                hidden += e->Invisible() ? 0 : 1;
                e->SetInvisible(true);
                setSensitive(e, false);
            }
        });
        if (hidden > 0 && w.ReportHidden)
            w.ReportHidden(hidden);
        if (w.Canvas)
            SetVisSens(w.Canvas, list);
        if (w.SetLayers)
            w.SetLayers(list);
    }
    // Updated after the loop, so that every window is judged against the same old count.
    FLevelCount = rows;
    FIsModify = false;
}

void TfrLayers::tbOkClick()
{
    tbApplyClick();
    accept();
}

void TfrLayers::btCancelClick()
{
    close();
}

void TfrLayers::closeEvent(QCloseEvent *event)
{
    // Ok puts the opening list back into the grid; any other answer keeps the edits. The apply
    // below runs either way, because single switches have already changed the canvases and a
    // restored list must overwrite them.
    if (FIsModify && MessageDlgAtMouse(
                         QStringLiteral("Слои элементов мнемосхемы были изменены.\r\nВосстановить исходные?"),
                         mtConfirmation, mbOKCancel, 0) == mrOk)
        LayersGrid1->SetItems(FOldLevels);
    tbApplyClick();
    QDialog::closeEvent(event);
}

void TfrLayers::tbImportClick()
{
    QList<int> refused;
    int last = -1;
    // Read whole into a copy first: a failed read leaves the grid as it was.
    TStringList rows;
    rows.Assign(*LayersGrid1->Items());
    TStringList *items = &rows;
    const bool read = ReadFromServer([&](TOracleSession &s, QString &sql) {
        sql = QStringLiteral("SELECT CODE, NAME FROM LAYERS ORDER BY CODE");
        TOracleQuery q;
        q.Session = &s;
        q.SetSQLText(sql);
        q.Execute();
        for (; !q.Eof(); q.Next()) {
            const int code = q.FieldAsInteger(QStringLiteral("CODE"));
            if (code < 1 || code > MaxLayerCode) {
                refused << code;
                continue;
            }
            const int index = code - 1;
            // Gaps in the codes become unnamed rows with no flags. With 2 rows in the grid and
            // code 4 arriving, rows 3 and 4 are added and row 4 then takes the name.
            while (items->Count() <= index)
                items->AddObject(kNoName, IntToObj(0));
            items->PutStrings(index, q.FieldAsString(QStringLiteral("NAME")));
            last = index;
        }
        // Codes arrive in ascending order, so last is the highest accepted one and surplus rows
        // behind it go. If no code was accepted, last stays -1 and the list becomes empty.
        while (items->Count() > last + 1)
            items->Delete(items->Count() - 1);
    });
    if (!read)
        return;
    LayersGrid1->SetItems(rows);
    LayersGrid1->Refresh();
    // The imported list is only in the grid so far; the windows get it with the next apply.
    FIsModify = true;
    if (!refused.isEmpty()) {
        QStringList codes;
        for (int c : refused)
            codes << QString::number(c);
        MessageDlgAtMouse(QStringLiteral("Слои с кодами %1 не взяты: код слоя должен быть от 1 до %2.")
                              .arg(codes.join(QStringLiteral(", ")))
                              .arg(MaxLayerCode),
                          mtWarning, {mbOK}, 0);
    }
}

void TfrLayers::tbExportClick()
{
    TLayersList list;
    gridList(list);
    WriteToServer([&](TOracleSession &s, QString &sql) {
        TOracleQuery q;
        q.Session = &s;
        // The table is emptied first because codes are row positions: after a move or deletion,
        // the old rows would no longer match. Only names are sent, not the visibility and
        // sensitivity flags.
        sql = QStringLiteral("DELETE FROM LAYERS");
        q.SetSQLText(sql);
        q.Execute();
        sql = QStringLiteral("INSERT INTO LAYERS (CODE,NAME) VALUES(:aCode,:aName)");
        q.SetSQLText(sql);
        q.DeclareVariable(QStringLiteral("aCode"), otInteger);
        q.DeclareVariable(QStringLiteral("aName"), otString);
        for (int i = 0; i < list.Count(); ++i) {
            q.SetVariable(QStringLiteral("aCode"), i + 1);
            q.SetVariable(QStringLiteral("aName"), list.Strings(i));
            q.Execute();
        }
    });
}

TfrLayers *CreateLayersForm(QWidget *AOwner, TMyScrollBox *AMyScrollBox, const TLayersList &ALayers)
{
    return new TfrLayers(AOwner, AMyScrollBox, ALayers);
}
