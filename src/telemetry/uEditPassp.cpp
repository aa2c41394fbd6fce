/*
 * Shows and edits the passport of one piece of equipment in a single long-lived window with a view
 * page and an edit page. SetTMA picks the equipment and fills the property grid and the comment,
 * which both pages work from; the view page borrows the shared document view and hosts it in
 * PasspBox. Edits raise FPasspModify, and that flag decides whether Save and Cancel are enabled
 * and whether the user is asked before leaving. An open cell editor has to be closed before the
 * grid is saved, reloaded or reordered. Row order is the exception to Save: MoveRow writes and
 * commits it at once.
 */
#include "telemetry/uEditPassp.h"

#include "foundation/CellEditors.h"
#include "foundation/ErrorOra.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "telemetry/Passport.h"
#include "telemetry/PassportExport.h"
#include "telemetry/PassportGrid.h"
#include "telemetry/PassportToolButton.h"
#include "telemetry/uBmp.h"
#include "telemetry/uPasspView.h"
#include "telemetry/uSetSubkind.h"
#include "telemetry/uTitleEditTMA.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Created by the first Instance() call and cleared by the destructor, so after a deletion the next
// call builds a new window.
TfmEditPassp *gInstance = nullptr;
}

TfmEditPassp *TfmEditPassp::Instance()
{
    if (!gInstance)
        gInstance = new TfmEditPassp;
    return gInstance;
}

void TfmEditPassp::DestroyInstance()
{
    delete gInstance;
}

TfmEditPassp::TfmEditPassp(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("fmEditPassp"));
    setWindowTitle(QStringLiteral("Паспорт оборудования"));
    auto *root = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbSave = PassportToolButton(bar, "tbSave", "Сохранить", QStyle::SP_DialogSaveButton);
    tbCancel = PassportToolButton(bar, "tbCancel", "Отменить", QStyle::SP_DialogResetButton);
    tbClose = PassportToolButton(bar, "tbClose", "Закрыть", QStyle::SP_DialogCloseButton);
    tbTitleTMA = PassportToolButton(bar, "tbTitleTMA", "Шапка паспорта", QStyle::SP_FileDialogInfoView);
    tbPrToDef = PassportToolButton(bar, "tbPrToDef", "Сохранить как шаблон", QStyle::SP_ArrowUp);
    tbPrFromDef = PassportToolButton(bar, "tbPrFromDef", "Взять из шаблона", QStyle::SP_ArrowDown);
    tbImage = PassportToolButton(bar, "tbImage", "Альбом изображений", QStyle::SP_DirIcon);
    tbChSubkind = PassportToolButton(bar, "tbChSubkind", "Изменить подгруппу", QStyle::SP_BrowserReload);
    tbView = PassportToolButton(bar, "tbView", "Просмотреть", QStyle::SP_FileDialogContentsView);
    tbEdit = PassportToolButton(bar, "tbEdit", "Редактировать", QStyle::SP_FileDialogDetailedView);
    tbPreview =
        PassportToolButton(bar, "tbPreview", "Предварительный просмотр", QStyle::SP_FileDialogListView);
    tbPrint = PassportToolButton(bar, "tbPrint", "Вывод на печать", QStyle::SP_ComputerIcon);
    tbPrintW = PassportToolButton(bar, "tbPrintW", "Вывод в Word", QStyle::SP_FileIcon);
    tbPrintE = PassportToolButton(bar, "tbPrintE", "Вывод в Excel", QStyle::SP_FileLinkIcon);
    tbView->setCheckable(true);
    tbEdit->setCheckable(true);
    // The group is exclusive, so checking one button releases the other; the rest of the class
    // reads the current mode from these two buttons.
    auto *mode = new QButtonGroup(this);
    mode->addButton(tbView);
    mode->addButton(tbEdit);
    bar->setProperty("HelpContext", 110);
    root->addWidget(bar);
    PageControl1 = new QStackedWidget(this);
    tsViewPassp = new QWidget;
    tsViewPassp->setObjectName(QStringLiteral("tsViewPassp"));
    tsViewPassp->setProperty("HelpContext", 505);
    auto *vl = new QVBoxLayout(tsViewPassp);
    vl->setContentsMargins(0, 0, 0, 0);
    PasspBox = new QWidget;
    PasspBox->setObjectName(QStringLiteral("PasspBox"));
    vl->addWidget(PasspBox);
    tsEditPassp = new QWidget;
    tsEditPassp->setObjectName(QStringLiteral("tsEditPassp"));
    PageControl1->addWidget(tsViewPassp);
    PageControl1->addWidget(tsEditPassp);
    auto *ev = new QVBoxLayout(tsEditPassp);
    auto *head = new QHBoxLayout;
    PriborName = new QLabel(QStringLiteral("Название оборудования"));
    PriborName->setObjectName(QStringLiteral("PriborName"));
    SubkindLabel = new QLabel(QStringLiteral("Название подгруппы"));
    SubkindLabel->setObjectName(QStringLiteral("SubkindLabel"));
    head->addWidget(PriborName);
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral("Подгруппа:")));
    head->addWidget(SubkindLabel);
    ev->addLayout(head);
    Splitter = new QSplitter(Qt::Vertical);
    auto *split = Splitter;
    StringGrid1 = new QTableWidget(1, 3);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    Edit = new TPassportGridEdit(StringGrid1);
    StringGrid1->setProperty("HelpContext", 520);
    StringGrid1->verticalHeader()->setVisible(true);
    StringGrid1->verticalHeader()->setSectionsMovable(true);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(QFont(QStringLiteral("Times New Roman"), 12));
    Memo1->installEventFilter(this);
    Memo1->setProperty("HelpContext", 530);
    split->addWidget(StringGrid1);
    split->addWidget(Memo1);
    split->setStretchFactor(0, 3);
    ev->addWidget(split, 1);
    root->addWidget(PageControl1, 1);

    Edit->OnEdit = [this] { SetModified(true); };
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        SetModified(true);
        CheckComment();
    });
    // The header has moved only its own section, not the cells. The section is put back first,
    // with signals blocked so that this does not re-enter the handler, and MoveRow then moves the
    // items themselves. Visual and logical row numbers therefore stay equal, which the row indexes
    // used elsewhere depend on.
    connect(StringGrid1->verticalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        {
            const QSignalBlocker b(StringGrid1->verticalHeader());
            StringGrid1->verticalHeader()->moveSection(to, from);
        }
        MoveRow(from, to);
    });
    connect(tbSave, &QToolButton::clicked, this, [this] { Save(); });
    connect(tbCancel, &QToolButton::clicked, this, [this] { Cancel(); });
    // Unsaved edits need a valid open cell before closing; the question about saving them is asked
    // later, in closeEvent.
    connect(tbClose, &QToolButton::clicked, this, [this] {
        if (!FPasspModify || ExitCell(true))
            close();
    });
    connect(tbPrToDef, &QToolButton::clicked, this, [this] {
        if (ExitCell(true))
            SavePassportAsTemplate(FTMA, StringGrid1);
    });
    // The open cell is closed without a check, since the template is about to be loaded into the
    // grid. The result counts as an unsaved edit.
    connect(tbPrFromDef, &QToolButton::clicked, this, [this] {
        ExitCell(false);
        LoadPassportFromTemplate(FTMA, StringGrid1);
        SetModified(true);
    });
    connect(tbImage, &QToolButton::clicked, this, [this] {
        if (ExitCell(true))
            TfBMP::OpenBMP(FTMA, QStringLiteral("@"), false, this, nullptr);
    });
    // An overlong comment stops the command silently here, through CommentLimitText rather than
    // CheckComment. The dialog gets two callbacks: one writes the present grid and comment, the
    // other reloads the passport and clears the modified flag.
    connect(tbChSubkind, &QToolButton::clicked, this, [this] {
        if (!ExitCell(true) || CommentLimitText(Memo1->toPlainText()).size())
            return;
        if (TfmSubKind::ChangeSubkind(
                FKind, FTMA, [this] { WritePassportValues(FTMA, StringGrid1, Memo1->toPlainText()); },
                [this] {
                    ShowTMA();
                    SetModified(false);
                },
                this))
            UpdateButtons();
    });
    connect(tbTitleTMA, &QToolButton::clicked, this, [this] {
        if (ExitCell(true))
            TfmTitleEditTMA::Execute(FTMA, Names(), this);
    });
    connect(tbView, &QToolButton::clicked, this, [this] { ShowView(true); });
    connect(tbEdit, &QToolButton::clicked, this, [this] { ShowView(false); });
    // The view is passed as its own host, whereas ShowView passes PasspBox to embed it in this
    // window.
    auto open = [this](TfmPasspView *v) { v->OpenPassport(v, FTMA, Names(), StringGrid1, Memo1, 2, false); };
    connect(tbPreview, &QToolButton::clicked, this,
            [this, open] { TfmPasspView::PreviewFrom(PageControl1->currentWidget() == tsViewPassp, open); });
    connect(tbPrint, &QToolButton::clicked, this,
            [this, open] { TfmPasspView::PrintFrom(PageControl1->currentWidget() == tsViewPassp, open); });
    connect(tbPrintW, &QToolButton::clicked, this,
            [this] { PassportToWord(this, FTMA, Names(), 2, Memo1, StringGrid1); });
    connect(tbPrintE, &QToolButton::clicked, this,
            [this] { PassportToExcel(this, FTMA, Names(), Memo1, StringGrid1); });
    SetModified(false);
    setProperty("HelpContext", 101);
    resize(800, 600);
    TTempTmp t(this);
    t.LoadBounds();
    const int gridH = t.ReadInteger(QStringLiteral("StringGrid1_fmEditPassp_Height"), 0),
              memoH = t.ReadInteger(QStringLiteral("Memo1_fmEditPassp_Height"), 0);
    // Both heights must be positive: a missing entry reads as 0, and a pane collapsed to 0 at the
    // last closing is not restored that way.
    if (gridH > 0 && memoH > 0)
        Splitter->setSizes({gridH, memoH});
    // setChecked does not emit clicked, so ShowView does not run; the page is set directly because
    // no passport has been chosen yet.
    const bool editMode = t.ReadBool(QStringLiteral("EditMode"), false);
    (editMode ? tbEdit : tbView)->setChecked(true);
    PageControl1->setCurrentWidget(editMode ? tsEditPassp : tsViewPassp);
}

void TfmEditPassp::Present()
{
    // While another window is application modal, a non-modal one would get no input, so this
    // window becomes modal too. At the next call without such a dialog it returns to non-modal.
    const QWidget *modal = QApplication::activeModalWidget();
    const Qt::WindowModality m = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != m) {
        // The modality of a window is set while it is hidden.
        hide();
        setWindowModality(m);
    }
    show();
    raise();
    activateWindow();
}

// Besides returning the names, this refreshes the fields DN, CN, KN and MN. The subgroup name is
// taken from the label, so ShowTMA must have run for the current passport first.
TPassportNames TfmEditPassp::Names()
{
    TPassportNames n;
    QString full;
    GetPassportNames(FTMA, n.DN, n.CN, full, n.KN, n.MN);
    DN = n.DN;
    CN = n.CN;
    KN = n.KN;
    MN = n.MN;
    n.SKN = SubkindLabel->text();
    return n;
}

void TfmEditPassp::ShowView(bool view)
{
    TfmPasspView *v = TfmPasspView::Instance();
    if (view) {
        v->OpenPassport(PasspBox, FTMA, Names(), StringGrid1, Memo1, 2, false);
        PageControl1->setCurrentWidget(tsViewPassp);
    } else {
        v->LeaveSheet();
        PageControl1->setCurrentWidget(tsEditPassp);
    }
    UpdateButtons();
}

TfmEditPassp::~TfmEditPassp()
{
    // The document view goes back to its own window before this one goes.
    if (TfmPasspView *v = TfmPasspView::Existing(); v && !v->ViewInForm() && PasspBox->isAncestorOf(v->rv))
        v->SetViewParent(v);
    {
        TTempTmp t(this);
        t.WriteInteger(QStringLiteral("StringGrid1_fmEditPassp_Height"), Splitter->sizes().value(0));
        t.WriteInteger(QStringLiteral("Memo1_fmEditPassp_Height"), Splitter->sizes().value(1));
    }
    TTempTmp::SaveBoundsOnDestroy(this);
    // Only the shared instance clears the pointer; a separately constructed window leaves it
    // alone.
    if (gInstance == this)
        gInstance = nullptr;
}

// True means the caller may go on. Answering no only drops the flag, without reloading the old
// values, because SetTMA loads another passport next; false means that Save did not succeed.
bool TfmEditPassp::askSave()
{
    if (!FPasspModify)
        return true;
    if (MessageDlgAtMouse(QStringLiteral("Сохранить изменения в паспорте\r\n") + PriborName->text() +
                              QLatin1Char('?'),
                          mtConfirmation, {mbYes, mbNo}, 0) == mrYes)
        return Save();
    SetModified(false);
    return true;
}

// Asking for the passport already shown does nothing and does not reload it. The order matters:
// askSave and ExitCell run while FTMA still names the old passport, because Save writes under
// FTMA.
void TfmEditPassp::SetTMA(const QString &tma)
{
    if (tma == FTMA)
        return;
    if (!askSave())
        return;
    ExitCell(false);
    FTMA = tma;
    Edit->TMA = tma;
    TTuvakQuery q;
    q.SetSQLText(
        QStringLiteral("SELECT MAIN.KIND KIND, MAIN.NAME NAME, NAME_KND.NAME KND_NAME FROM MAIN, NAME_KND "
                       "WHERE TMA = :TMA AND MAIN.KIND = NAME_KND.KIND"));
    q.SetVariable(QStringLiteral("TMA"), tma);
    if (!q.TuvakOpen())
        return;
    if (!q.Eof()) {
        FKind = q.FieldAsInteger(QStringLiteral("KIND"));
        PriborName->setText(q.FieldAsString(QStringLiteral("KND_NAME")) + QLatin1Char(' ') +
                            q.FieldAsString(QStringLiteral("NAME")));
    }
    // FKind has to be set before this call, and Names() has to come after it to pick up the new
    // subgroup label.
    ShowTMA();
    if (tbView->isChecked())
        TfmPasspView::Instance()->OpenPassport(PasspBox, FTMA, Names(), StringGrid1, Memo1, 2, false);
    else
        Names();
    // Comes after loading, so the new passport starts as unmodified whatever was marked on the
    // way.
    SetModified(false);
    UpdateButtons();
}

// Memo1 signals are blocked because setting its text would otherwise mark the passport modified
// and could raise the comment limit message during loading.
void TfmEditPassp::ShowTMA()
{
    const QSignalBlocker b(Memo1);
    LoadPassportGrid(FTMA, FKind, StringGrid1, vSubkindCount, CurrentSubKind, SubkindLabel, Memo1);
}

bool TfmEditPassp::ExitCell(bool withCheck)
{
    return Edit->ExitCell(withCheck);
}

// The open cell goes first so that its value is checked and in the grid before writing. False
// means the passport stays modified: a cell or comment was refused, or the values were not
// written.
bool TfmEditPassp::Save()
{
    if (!ExitCell(true))
        return false;
    if (!CheckComment())
        return false;
    if (!SavePassportValues(FTMA, StringGrid1, Memo1->toPlainText()))
        return false;
    // The values are already saved here, so a failed refresh is only reported and Save still
    // succeeds.
    try {
        TTuvakPackage p;
        p.CallProcedure(QStringLiteral("REFRESH_TMA"), {FTMA});
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), QStringLiteral("Ошибка при обновлении. Процедура REFRESH_TMA"));
    }
    SetModified(false);
    return true;
}

// The editor is closed before the reload, so an unfinished entry cannot land in the freshly loaded
// grid; the flag is cleared last.
void TfmEditPassp::Cancel()
{
    ExitCell(false);
    ShowTMA();
    SetModified(false);
}

// An empty text from CommentLimitText means the comment fits. Otherwise the text is shown and
// focus returns to the comment; this runs on typing, on leaving the field and from Save.
bool TfmEditPassp::CheckComment()
{
    const QString t = CommentLimitText(Memo1->toPlainText());
    if (t.isEmpty())
        return true;
    ShowMessageAtMouse(t);
    Memo1->setFocus();
    return false;
}

// FPasspModify is changed through here so that the flag and the Save and Cancel buttons cannot
// disagree.
void TfmEditPassp::SetModified(bool on)
{
    FPasspModify = on;
    tbSave->setEnabled(on);
    tbCancel->setEnabled(on);
}

void TfmEditPassp::UpdateButtons()
{
    const bool edit = tbEdit->isChecked();
    tbPrToDef->setEnabled(edit);
    tbPrFromDef->setEnabled(edit);
    // Changing the subgroup needs another one to choose, so a count of 1 keeps the button disabled
    // even in edit mode.
    tbChSubkind->setEnabled(edit && vSubkindCount > 1);
    tbImage->setEnabled(edit);
    tbTitleTMA->setEnabled(edit);
}

void TfmEditPassp::MoveRow(int from, int to)
{
    const int n = StringGrid1->rowCount();
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    ExitCell(false);
    const PPriborProperty p = RowProperty(StringGrid1, from);
    int count = 1;
    // SubPos of a heading is used as the number of rows below it that belong to it. A heading at
    // row 3 with SubPos 2 dragged to row 8 gives count 3 and dest 6, so the block ends up in rows
    // 6 to 8.
    if (p && p->PType == ptHeading)
        count += p->SubPos;
    count = qMin(count, n - from);
    // A heading carries its members: moving down the block ends at the
    // target row, moving up it starts there.
    int dest = to > from ? to - count + 1 : to;
    // The drop fell inside the block itself: the same heading dropped on row 4 gives dest 2, and
    // nothing moves.
    if (to > from && dest <= from)
        return;
    dest = qBound(0, dest, n - count);
    QList<QList<QTableWidgetItem *>> block;
    for (int i = 0; i < count; ++i) {
        QList<QTableWidgetItem *> row;
        // takeItem hands over ownership; items left in the table would be deleted by removeRow.
        // The index stays at from because the following rows slide up into it.
        for (int c = 0; c < 3; ++c)
            row << StringGrid1->takeItem(from, c);
        StringGrid1->removeRow(from);
        block << row;
    }
    for (int i = 0; i < count; ++i) {
        // dest counts rows with the block already taken out, which is why the block could be
        // removed completely first.
        StringGrid1->insertRow(dest + i);
        for (int c = 0; c < 3; ++c)
            StringGrid1->setItem(dest + i, c, block[i][c]);
    }
    RenumberPassportGrid(StringGrid1);
    TTuvakQuery q;
    try {
        for (int r = 0; r < StringGrid1->rowCount(); ++r) {
            const PPriborProperty rp = RowProperty(StringGrid1, r);
            // Headings are not written but still use up a number: with a heading in row 0, the
            // property below it gets N_PP 2.
            if (!rp || rp->PType == ptHeading)
                continue;
            const QVariantMap v{{QStringLiteral("N"), r + 1},
                                {QStringLiteral("ID"), rp->ID},
                                {QStringLiteral("SUB"), CurrentSubKind}};
            for (const char *sql :
                 {"UPDATE PROP_IN_PRIBOR SET N_PP = :N WHERE ID_PRIBOR_PROP = :ID AND GR_KIND = :SUB",
                  "UPDATE PROP_IN_PRIBOR_DEF SET N_PP = :N WHERE ID_PRIB_PROP = :ID AND GR_KIND = :SUB"}) {
                q.SetSQLText(QString::fromUtf8(sql));
                for (auto it = v.cbegin(); it != v.cend(); ++it)
                    q.SetVariable(it.key(), it.value());
                q.Execute();
                // A skipped write raises no error by itself, so it is turned into an exception to
                // reach the rollback and the message.
                if (q.WriteSkipped())
                    throw EOracleError(0, QStringLiteral("Запись в базу данных выключена"));
            }
        }
        // One commit after the last row, so the new order is stored as a whole or not at all.
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        FOracleBase->Rollback_();
        ShowErrorDetails(QStringLiteral("Порядок строк паспорта не сохранён!"),
                         ExceptionText(e) + QStringLiteral("\r\n") + q.SQLText());
        // The grid already shows the new order. It is reloaded from the database only when there
        // are no unsaved edits, since a reload would discard them.
        const bool modified = FPasspModify;
        if (!modified)
            ShowTMA();
    }
}

// Closing only hides the window, and the event is ignored either way, so the shared instance
// survives for the next Present(). If the user chose to save and that failed, the window stays
// open with its edits.
void TfmEditPassp::closeEvent(QCloseEvent *e)
{
    if (FPasspModify) {
        if (MessageDlgAtMouse(QStringLiteral("Сохранить изменения в паспорте\r\n") + PriborName->text() +
                                  QLatin1Char('?'),
                              mtConfirmation, {mbYes, mbNo}, 0) == mrYes &&
            !Save()) {
            e->ignore();
            return;
        }
        SetModified(false);
    }
    hide();
    e->ignore();
}

bool TfmEditPassp::eventFilter(QObject *o, QEvent *e)
{
    // Entering the comment already counts as a modification, which enables Save and Cancel before
    // anything is typed.
    if (o == Memo1 && e->type() == QEvent::FocusIn)
        SetModified(true);
    if (o == Memo1 && e->type() == QEvent::FocusOut)
        CheckComment();
    return QWidget::eventFilter(o, e);
}
