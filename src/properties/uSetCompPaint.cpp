/*
 * Lets the user change the program-wide flag TelegaCross and exchange its value with the server.
 * The check box is a working copy: import writes only to the box and export sends the box, applied
 * or not. TelegaCross itself changes in tbApplyClick, which the OK button also runs before it
 * closes the dialog. FMnemos starts empty and holds plain pointers, so it must be filled before an
 * apply and its boxes must still be alive then.
 */
#include "properties/uSetCompPaint.h"

#include "editor/MyScrollBox.h"
#include "elements/kinds/Telega.h"
#include "foundation/TempTmp.h"
#include "platform/db/OracleQuery.h"
#include "properties/ServerExchange.h"

#include <QCheckBox>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{
// The QPointer turns null by itself when the dialog is destroyed, so Instance() gives null once
// the window is gone.
QPointer<TfmSetCompPaint> instance;
const QString kRow = QStringLiteral("PC_TELEGAKREST");
} // namespace

TfmSetCompPaint *TfmSetCompPaint::Instance()
{
    return instance;
}

TfmSetCompPaint::TfmSetCompPaint(QWidget *AOwner) : QDialog(AOwner)
{
    instance = this;
    setObjectName(QStringLiteral("fmSetCompPaint"));
    setWindowTitle(QStringLiteral("Изображение элементов"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Closing deletes the dialog, so it has to be created with new and not on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    tbImport = AddToolButton(ToolBar1, "tbImport", QStringLiteral("Взять с сервера"), QStringLiteral("⇓"));
    tbExport = AddToolButton(ToolBar1, "tbExport", QStringLiteral("Вернуть на сервер"), QStringLiteral("⇑"));
    ToolBar1->addSeparator();
    tbApply = AddToolButton(ToolBar1, "tbApply", QStringLiteral("Применить"), QStringLiteral("✓"));
    tbSave = AddToolButton(ToolBar1, "tbSave", QStringLiteral("Сохранить"), QStringLiteral("Сохр."));
    tbSave->setVisible(false);
    tbOk = AddToolButton(ToolBar1, "tbOk", QStringLiteral("OK"), QStringLiteral("OK"));
    tbExit = AddToolButton(ToolBar1, "tbExit", QStringLiteral("Выход"), QStringLiteral("✕"));
    layout->addWidget(ToolBar1);
    cbOffTelegaCross = new QCheckBox(QStringLiteral("Выкатные тележки: ОТКЛ в виде креста ......"), this);
    cbOffTelegaCross->setObjectName(QStringLiteral("cbOffTelegaCross"));
    // Starts from the flag in force, so pressing OK without a change repaints nothing.
    cbOffTelegaCross->setChecked(TelegaCross);
    layout->addWidget(cbOffTelegaCross);
    tbImport->setEnabled(SettingsImportAllowed());
    // Export needs both permissions: where import is not allowed, the export right alone does not
    // enable the button.
    tbExport->setEnabled(tbImport->isEnabled() && SettingsExportAllowed());
    connect(tbImport, &QAction::triggered, this, &TfmSetCompPaint::tbImportClick);
    connect(tbExport, &QAction::triggered, this, &TfmSetCompPaint::tbExportClick);
    connect(tbApply, &QAction::triggered, this, &TfmSetCompPaint::tbApplyClick);
    connect(tbOk, &QAction::triggered, this, &TfmSetCompPaint::tbOkClick);
    connect(tbExit, &QAction::triggered, this, &QDialog::reject);
}

TfmSetCompPaint::~TfmSetCompPaint() = default;

void TfmSetCompPaint::tbApplyClick()
{
    // Cleared before the early return, so Repainted() gives 0 when the flag did not change and not
    // the count of an earlier apply.
    FRepainted = 0;
    if (cbOffTelegaCross->isChecked() == TelegaCross)
        return;
    // The flag must change before the trucks are invalidated, as their repaint is meant to show
    // the new state.
    TelegaCross = cbOffTelegaCross->isChecked();
    for (TMyScrollBox *box : FMnemos)
        for (int i = 0; i < box->ComponentCount(); ++i)
            if (auto *t = dynamic_cast<TTelega *>(box->Components(i))) {
                t->Invalidate();
                ++FRepainted;
            }
}

void TfmSetCompPaint::tbOkClick()
{
    tbApplyClick();
    accept();
}

void TfmSetCompPaint::tbImportClick()
{
    // Read whole first: a failed read leaves the box as it was.
    bool checked = false;
    // The box is touched only when ReadFromServer returns true. A read that finds no matching row,
    // or a value other than "1", then clears it.
    if (ReadFromServer([&](TOracleSession &s, QString &sql) {
            sql = QStringLiteral("SELECT NAME_, VALUE_ FROM SYS_PARA WHERE NAME_ LIKE 'PC_%'");
            TOracleQuery q;
            q.Session = &s;
            q.SetSQLText(sql);
            q.Execute();
            for (; !q.Eof(); q.Next())
                if (q.FieldAsString(QStringLiteral("NAME_")).trimmed() == kRow)
                    checked = q.FieldAsString(QStringLiteral("VALUE_")).trimmed() == QLatin1String("1");
        }))
        cbOffTelegaCross->setChecked(checked);
}

// A database without the row receives it.
void TfmSetCompPaint::tbExportClick()
{
    const QString value = cbOffTelegaCross->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    WriteToServer([&](TOracleSession &s, QString &sql) {
        TOracleQuery q;
        q.Session = &s;
        sql = QStringLiteral("UPDATE SYS_PARA SET VALUE_=:aValue WHERE NAME_='PC_TELEGAKREST'");
        q.SetSQLText(sql);
        q.DeclareVariable(QStringLiteral("aValue"), otString);
        q.SetVariable(QStringLiteral("aValue"), value);
        q.Execute();
        // No updated row means the setting is not stored yet, and only then does the insert run;
        // otherwise each export would add another row.
        if (q.RowsProcessed() > 0)
            return;
        sql = QStringLiteral("INSERT INTO SYS_PARA (NAME_,VALUE_) VALUES('PC_TELEGAKREST',:aValue)");
        // The same query object goes on with the insert, which relies on aValue keeping the type
        // and value given for the update.
        q.SetSQLText(sql);
        q.Execute();
    });
}
