#include "telemetry/uEditPassp.h"

#include "foundation/CellEditors.h"
#include "foundation/ErrorOra.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "telemetry/Passport.h"
#include "telemetry/PassportGrid.h"
#include "telemetry/uBmp.h"
#include "telemetry/uSetSubkind.h"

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
    auto tool = [&](const char *name, const char *hint, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(hint));
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(style()->standardIcon(icon));
        bar->addWidget(b);
        return b;
    };
    tbSave = tool("tbSave", "Сохранить", QStyle::SP_DialogSaveButton);
    tbCancel = tool("tbCancel", "Отменить", QStyle::SP_DialogResetButton);
    tbClose = tool("tbClose", "Закрыть", QStyle::SP_DialogCloseButton);
    tbTitleTMA = tool("tbTitleTMA", "Шапка паспорта", QStyle::SP_FileDialogInfoView);
    tbPrToDef = tool("tbPrToDef", "Сохранить как шаблон", QStyle::SP_ArrowUp);
    tbPrFromDef = tool("tbPrFromDef", "Взять из шаблона", QStyle::SP_ArrowDown);
    tbImage = tool("tbImage", "Альбом изображений", QStyle::SP_DirIcon);
    tbChSubkind = tool("tbChSubkind", "Изменить подгруппу", QStyle::SP_BrowserReload);
    tbView = tool("tbView", "Просмотреть", QStyle::SP_FileDialogContentsView);
    tbEdit = tool("tbEdit", "Редактировать", QStyle::SP_FileDialogDetailedView);
    tbPreview = tool("tbPreview", "Предварительный просмотр", QStyle::SP_FileDialogListView);
    tbPrint = tool("tbPrint", "Вывод на печать", QStyle::SP_ComputerIcon);
    tbPrintW = tool("tbPrintW", "Вывод в Word", QStyle::SP_FileIcon);
    tbPrintE = tool("tbPrintE", "Вывод в Excel", QStyle::SP_FileLinkIcon);
    tbView->setCheckable(true);
    tbEdit->setCheckable(true);
    tbEdit->setChecked(true);
    // The document view, its printing and export and the title editor come
    // with the passport documents; until then the window edits.
    for (QToolButton *b : {tbTitleTMA, tbView, tbPreview, tbPrint, tbPrintW, tbPrintE})
        b->setEnabled(false);
    root->addWidget(bar);
    PageControl1 = new QStackedWidget(this);
    tsViewPassp = new QWidget;
    tsViewPassp->setObjectName(QStringLiteral("tsViewPassp"));
    tsEditPassp = new QWidget;
    tsEditPassp->setObjectName(QStringLiteral("tsEditPassp"));
    PageControl1->addWidget(tsViewPassp);
    PageControl1->addWidget(tsEditPassp);
    PageControl1->setCurrentWidget(tsEditPassp);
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
    auto *split = new QSplitter(Qt::Vertical);
    StringGrid1 = new QTableWidget(1, 3);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    Edit = new TPassportGridEdit(StringGrid1);
    StringGrid1->verticalHeader()->setVisible(true);
    StringGrid1->verticalHeader()->setSectionsMovable(true);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(QFont(QStringLiteral("Times New Roman"), 12));
    Memo1->installEventFilter(this);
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
    connect(StringGrid1->verticalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        {
            const QSignalBlocker b(StringGrid1->verticalHeader());
            StringGrid1->verticalHeader()->moveSection(to, from);
        }
        MoveRow(from, to);
    });
    connect(tbSave, &QToolButton::clicked, this, [this] { Save(); });
    connect(tbCancel, &QToolButton::clicked, this, [this] { Cancel(); });
    connect(tbClose, &QToolButton::clicked, this, [this] {
        if (!FPasspModify || ExitCell(true))
            close();
    });
    connect(tbPrToDef, &QToolButton::clicked, this, [this] {
        if (ExitCell(true))
            SavePassportAsTemplate(FTMA, StringGrid1);
    });
    connect(tbPrFromDef, &QToolButton::clicked, this, [this] {
        ExitCell(false);
        LoadPassportFromTemplate(FTMA, StringGrid1);
        SetModified(true);
    });
    connect(tbImage, &QToolButton::clicked, this, [this] {
        if (ExitCell(true))
            TfBMP::OpenBMP(FTMA, QStringLiteral("@"), false, this, nullptr);
    });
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
    SetModified(false);
    resize(800, 600);
    TTempTmp(this).LoadBounds();
}

TfmEditPassp::~TfmEditPassp()
{
    TTempTmp::SaveBoundsOnDestroy(this);
    if (gInstance == this)
        gInstance = nullptr;
}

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
    ShowTMA();
    QString full;
    GetPassportNames(FTMA, DN, CN, full, KN, MN);
    SetModified(false);
    UpdateButtons();
}

void TfmEditPassp::ShowTMA()
{
    const QSignalBlocker b(Memo1);
    LoadPassportGrid(FTMA, FKind, StringGrid1, vSubkindCount, CurrentSubKind, SubkindLabel, Memo1);
}

bool TfmEditPassp::ExitCell(bool withCheck)
{
    return Edit->ExitCell(withCheck);
}

bool TfmEditPassp::Save()
{
    if (!ExitCell(true))
        return false;
    if (!CheckComment())
        return false;
    if (!SavePassportValues(FTMA, StringGrid1, Memo1->toPlainText()))
        return false;
    try {
        TTuvakPackage p;
        p.CallProcedure(QStringLiteral("REFRESH_TMA"), {FTMA});
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), QStringLiteral("Ошибка при обновлении. Процедура REFRESH_TMA"));
    }
    SetModified(false);
    return true;
}

void TfmEditPassp::Cancel()
{
    ExitCell(false);
    ShowTMA();
    SetModified(false);
}

bool TfmEditPassp::CheckComment()
{
    const QString t = CommentLimitText(Memo1->toPlainText());
    if (t.isEmpty())
        return true;
    ShowMessageAtMouse(t);
    Memo1->setFocus();
    return false;
}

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
    tbChSubkind->setEnabled(edit && vSubkindCount > 1);
    tbImage->setEnabled(edit);
}

void TfmEditPassp::MoveRow(int from, int to)
{
    const int n = StringGrid1->rowCount();
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    ExitCell(false);
    const PPriborProperty p = RowProperty(StringGrid1, from);
    int count = 1;
    if (p && p->PType == ptHeading)
        count += p->SubPos;
    count = qMin(count, n - from);
    // A heading carries its members: moving down the block ends at the
    // target row, moving up it starts there.
    int dest = to > from ? to - count + 1 : to;
    if (to > from && dest <= from)
        return;
    dest = qBound(0, dest, n - count);
    QList<QList<QTableWidgetItem *>> block;
    for (int i = 0; i < count; ++i) {
        QList<QTableWidgetItem *> row;
        for (int c = 0; c < 3; ++c)
            row << StringGrid1->takeItem(from, c);
        StringGrid1->removeRow(from);
        block << row;
    }
    for (int i = 0; i < count; ++i) {
        StringGrid1->insertRow(dest + i);
        for (int c = 0; c < 3; ++c)
            StringGrid1->setItem(dest + i, c, block[i][c]);
    }
    RenumberPassportGrid(StringGrid1);
    TTuvakQuery q;
    try {
        for (int r = 0; r < StringGrid1->rowCount(); ++r) {
            const PPriborProperty rp = RowProperty(StringGrid1, r);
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
                if (q.WriteSkipped())
                    throw EOracleError(0, QStringLiteral("Запись в базу данных выключена"));
            }
        }
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        FOracleBase->Rollback_();
        ShowErrorDetails(QStringLiteral("Порядок строк паспорта не сохранён!"),
                         ExceptionText(e) + QStringLiteral("\r\n") + q.SQLText());
        const bool modified = FPasspModify;
        if (!modified)
            ShowTMA();
    }
}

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
    if (o == Memo1 && e->type() == QEvent::FocusIn)
        SetModified(true);
    if (o == Memo1 && e->type() == QEvent::FocusOut)
        CheckComment();
    return QWidget::eventFilter(o, e);
}
