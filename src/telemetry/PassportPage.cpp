/*
 * Shows one equipment passport either as a document or as an editable grid with a comment, and
 * writes the changes. ShowPasport fills the grid and the comment box, which then serve as the
 * single source for the view, the exports, the templates and the saving. Changes are found by
 * comparing each property's CurValue with its OldValue and the comment with FComment. An open cell
 * editor has to be closed through Edit->ExitCell before values are read for saving. A caller with
 * its own transaction uses CloseEditors, WriteValues and then MarkWritten; UpdatePropValue and
 * KeepEdits work on their own.
 */
#include "telemetry/PassportPage.h"

#include "foundation/FlowLayout.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbSchema.h"
#include "telemetry/Passport.h"
#include "telemetry/PassportExport.h"
#include "telemetry/PassportGrid.h"
#include "telemetry/PassportToolButton.h"
#include "telemetry/uBmp.h"
#include "telemetry/uPasspView.h"
#include "telemetry/uSetSubkind.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

TPassportPage::TPassportPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PassportPage"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // Both panels wrap their buttons onto another line rather than leave any
    // out of reach in a narrow picker; they do not widen the frame either.
    auto *tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    (new TFlowLayout(tools))->setContentsMargins(2, 2, 2, 2);
    auto tool = [&](const char *name, const char *hint, QStyle::StandardPixmap icon) {
        QToolButton *b = PassportToolButton(tools, name, hint, icon);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    };
    sbView = tool("sbView", "Просмотреть", QStyle::SP_FileDialogContentsView);
    sbEdit = tool("sbEdit", "Редактировать", QStyle::SP_FileDialogDetailedView);
    bbWord = tool("bbWord", "Вывод в Word", QStyle::SP_FileIcon);
    bbExcel = tool("bbExcel", "Вывод в Excel", QStyle::SP_FileLinkIcon);
    bbPreview = tool("bbPreview", "Предварительный просмотр", QStyle::SP_FileDialogListView);
    bbPrint = tool("bbPrint", "Печать", QStyle::SP_ComputerIcon);
    sbView->setCheckable(true);
    sbEdit->setCheckable(true);
    // The group makes the two checkable buttons exclusive. ShowPasport later reads sbView's
    // checked state to decide whether the document has to be opened.
    auto *mode = new QButtonGroup(this);
    mode->addButton(sbView);
    mode->addButton(sbEdit);
    sbView->setChecked(true);
    root->addWidget(tools);
    PasspPages = new QStackedWidget(this);
    PasspPages->setObjectName(QStringLiteral("PasspPages"));
    // Created without a parent: the stacked widget takes ownership when the sheet is added, as the
    // layouts do for the widgets below.
    tsViewPassp = new QWidget;
    tsViewPassp->setObjectName(QStringLiteral("tsViewPassp"));
    auto *vl = new QVBoxLayout(tsViewPassp);
    vl->setContentsMargins(0, 0, 0, 0);
    PasspBox = new QWidget;
    PasspBox->setObjectName(QStringLiteral("PasspBox"));
    vl->addWidget(PasspBox);
    tsEditPassp = new QWidget;
    tsEditPassp->setObjectName(QStringLiteral("tsEditPassp"));
    PasspPages->addWidget(tsViewPassp);
    PasspPages->addWidget(tsEditPassp);
    PasspPages->setCurrentWidget(tsViewPassp);
    auto *ev = new QVBoxLayout(tsEditPassp);
    ev->setContentsMargins(0, 0, 0, 0);
    EditBar = new QWidget;
    auto *eb = new TFlowLayout(EditBar, 4);
    eb->setContentsMargins(0, 0, 0, 0);
    eb->addWidget(new QLabel(QStringLiteral("Подгруппа:")));
    SubkindLabel = new QLabel;
    SubkindLabel->setObjectName(QStringLiteral("SubkindLabel"));
    eb->addWidget(SubkindLabel);
    auto button = [&](const char *name, const char *hint) {
        auto *b = new QPushButton(QString::fromUtf8(hint));
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromUtf8(hint));
        eb->addWidget(b);
        return b;
    };
    bbPrFromDef = button("bbPrFromDef", "Взять из шаблона");
    bbPrToDef = button("bbPrToDef", "Сохранить как шаблон");
    bbPrImage = button("bbPrImage", "Альбом изображений");
    bbFromBD = button("bbFromBD", "Взять с сервера");
    bbChSubkind = button("bbChSubkind", "Изменить подгруппу");
    ev->addWidget(EditBar);
    StringGrid1 = new QTableWidget(1, 3);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    Edit = new TPassportGridEdit(StringGrid1);
    ev->addWidget(StringGrid1, 1);
    Memo2 = new QPlainTextEdit;
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setMaximumHeight(90);
    ev->addWidget(Memo2);
    root->addWidget(PasspPages, 1);

    connect(sbView, &QToolButton::clicked, this, [this] { ShowView(true); });
    connect(sbEdit, &QToolButton::clicked, this, [this] { ShowView(false); });
    // Reads FTMA, the names, the grid and the comment when it is called, not when the button is
    // connected, so it opens the passport shown at that moment. Preview and print share it.
    auto open = [this](TfmPasspView *v) { v->OpenPassport(v, FTMA, Names(), StringGrid1, Memo2, 2, false); };
    connect(bbPreview, &QToolButton::clicked, this,
            [this, open] { TfmPasspView::PreviewFrom(PasspPages->currentWidget() == tsViewPassp, open); });
    connect(bbPrint, &QToolButton::clicked, this,
            [this, open] { TfmPasspView::PrintFrom(PasspPages->currentWidget() == tsViewPassp, open); });
    connect(bbWord, &QToolButton::clicked, this,
            [this] { PassportToWord(this, FTMA, Names(), 2, Memo2, StringGrid1); });
    connect(bbExcel, &QToolButton::clicked, this,
            [this] { PassportToExcel(this, FTMA, Names(), Memo2, StringGrid1); });
    connect(bbPrFromDef, &QPushButton::clicked, this, [this] {
        // The open editor is dropped without taking its value, since the template is about to be
        // loaded into the same grid.
        Edit->ExitCell(false);
        LoadPassportFromTemplate(FTMA, StringGrid1);
    });
    connect(bbPrToDef, &QPushButton::clicked, this, [this] {
        if (Edit->ExitCell(true))
            SavePassportAsTemplate(FTMA, StringGrid1);
    });
    connect(bbPrImage, &QPushButton::clicked, this,
            [this] { TfBMP::OpenBMP(FTMA, QStringLiteral("@"), false, this, nullptr); });
    // Reloading does not ask about changed values; a caller that wants them kept has to call
    // KeepEdits before ShowPasport.
    connect(bbFromBD, &QPushButton::clicked, this, [this] { ShowPasport(FTMA, FKind); });
    connect(bbChSubkind, &QPushButton::clicked, this, [this] {
        // The editor and the comment length are checked before the subgroup dialog starts, because
        // WriteValues, handed over as a callback, throws on either. Here the user gets a message
        // and can correct the entry instead.
        if (!Edit->ExitCell(true))
            return;
        const QString limit = CommentLimitText(Memo2->toPlainText());
        if (!limit.isEmpty()) {
            MessageDlgAtMouse(limit, mtError, {mbOK}, 0);
            return;
        }
        TfmSubKind::ChangeSubkind(
            FKind, FTMA, [this] { WriteValues(); }, [this] { ShowPasport(FTMA, FKind); }, this);
    });
}

bool TPassportPage::CheckStructure()
{
    // The answer is worked out once and kept in FStructure, so the warning appears at most once
    // per page. The chain of && keeps a missing database from being dereferenced in the loop, and
    // the first update not recorded ends the queries.
    if (FStructure < 0) {
        bool ok = FOracleBase && FOracleBase->ADatabase && FOracleBase->ADatabase->Connected();
        for (int n : {62, 64, 65, 85})
            ok = ok && UpdateRecorded(*FOracleBase->ADatabase, n);
        FStructure = ok ? 1 : 0;
        if (!ok)
            MessageDlgAtMouse(QStringLiteral("Структура таблиц паспортизации не обновлена!\r\n"
                                             "Возможны сбои в работе программы!"),
                              mtWarning, {mbOK}, 0);
    }
    return FStructure == 1;
}

void TPassportPage::ShowPasport(const QString &tma, int kind)
{
    FTMA = tma;
    FKind = kind;
    Edit->TMA = tma;
    // Hides the editors without taking a value: it belongs to the passport being left and must not
    // end up in the newly loaded rows.
    Edit->ExitCell(false);
    // A failed structure check skips the loading altogether; FLoaded then stays false, which makes
    // the saving methods do nothing.
    FLoaded = CheckStructure() &&
              LoadPassportGrid(tma, kind, StringGrid1, SubKindCount, CurrentSubKind, SubkindLabel, Memo2);
    // Taken from the box rather than from the loaded data, so that Modified compares two texts
    // that went through the same control.
    FComment = Memo2->toPlainText();
    SetEnabledDeep(tsEditPassp, FLoaded, 0);
    // Set after the state of the whole sheet, because this button lies on that sheet. With a
    // single subgroup there is nothing to change to, so it stays disabled.
    bbChSubkind->setEnabled(FLoaded && SubKindCount > 1);
    for (QToolButton *b : {sbView, sbEdit, bbWord, bbExcel, bbPreview, bbPrint})
        b->setEnabled(FLoaded);
    if (FLoaded && sbView->isChecked())
        TfmPasspView::Instance()->OpenPassport(PasspBox, FTMA, Names(), StringGrid1, Memo2, 2, false);
}

TPassportNames TPassportPage::Names() const
{
    TPassportNames n;
    QString full;
    GetPassportNames(FTMA, n.DN, n.CN, full, n.KN, n.MN);
    n.SKN = SubkindLabel->text();
    return n;
}

void TPassportPage::ShowView(bool view)
{
    TfmPasspView *v = TfmPasspView::Instance();
    if (view) {
        v->OpenPassport(PasspBox, FTMA, Names(), StringGrid1, Memo2, 2, false);
        PasspPages->setCurrentWidget(tsViewPassp);
        return;
    }
    // With no current subgroup the passport is loaded again before the edit sheet is shown.
    if (CurrentSubKind.isEmpty())
        ShowPasport(FTMA, FKind);
    v->LeaveSheet();
    PasspPages->setCurrentWidget(tsEditPassp);
}

bool TPassportPage::Modified() const
{
    if (!FLoaded)
        return false;
    // Rows without a property are skipped. Text still in an open editor is not seen here, which is
    // why KeepEdits closes the editor first.
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        if (const PPriborProperty p = RowProperty(StringGrid1, r); p && p->CurValue != p->OldValue)
            return true;
    return Memo2->toPlainText() != FComment;
}

void TPassportPage::KeepEdits()
{
    if (!FLoaded)
        return;
    // A value its check refused was said so; it is not taken.
    if (!Edit->ExitCell(true))
        Edit->ExitCell(false);
    if (!Modified())
        return;
    const TPassportNames n = Names();
    if (MessageDlgAtMouse(QStringLiteral("Сохранить изменения в паспорте\r\n") + n.KN + QLatin1Char(' ') +
                              n.MN + QLatin1Char('?'),
                          mtConfirmation, {mbYes, mbNo}, 0) == mrYes) {
        // A failed write was said; the values stay to be asked about again.
        if (UpdatePropValue())
            MarkWritten();
        return;
    }
    // Declined: the page shows what is stored.
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        if (const PPriborProperty p = RowProperty(StringGrid1, r); p && p->CurValue != p->OldValue) {
            // The property and the cell text are put back together: the comparison uses the
            // property, while the user sees the cell.
            p->CurValue = p->OldValue;
            if (QTableWidgetItem *it = StringGrid1->item(r, 2))
                it->setText(p->CurValue);
        }
    Memo2->setPlainText(FComment);
}

// Makes the shown values the new baseline, so Modified returns false until the next change. It is
// separate from WriteValues because that runs inside a transaction which its caller may still roll
// back.
void TPassportPage::MarkWritten()
{
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        if (const PPriborProperty p = RowProperty(StringGrid1, r))
            p->OldValue = p->CurValue;
    FComment = Memo2->toPlainText();
}

TPassportPage::~TPassportPage()
{
    // The document view is shared and may sit inside this page's box. It is moved back to its own
    // form here, before the base destructor deletes the child widgets and the view with them.
    // Existing is used because there may be no form, and none should be created now.
    if (TfmPasspView *v = TfmPasspView::Existing(); v && PasspBox->isAncestorOf(v->rv))
        v->SetViewParent(v);
}

bool TPassportPage::CloseEditors()
{
    return !FLoaded || Edit->ExitCell(true);
}

void TPassportPage::WriteValues()
{
    if (!FLoaded)
        return;
    // Both refusals are thrown before the first write, so the caller can abandon its transaction
    // with nothing from this page in it.
    if (!Edit->ExitCell(true))
        throw std::runtime_error("Значение паспорта не принято");
    const QString limit = CommentLimitText(Memo2->toPlainText());
    if (!limit.isEmpty())
        throw std::runtime_error(limit.toStdString());
    WritePassportValues(FTMA, StringGrid1, Memo2->toPlainText());
}

bool TPassportPage::UpdatePropValue()
{
    // With no passport loaded there is nothing to save, which counts as success; a refused editor
    // value counts as failure.
    if (!FLoaded)
        return true;
    if (!Edit->ExitCell(true))
        return false;
    return SavePassportValues(FTMA, StringGrid1, Memo2->toPlainText());
}
