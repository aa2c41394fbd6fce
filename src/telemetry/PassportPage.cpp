#include "telemetry/PassportPage.h"

#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbSchema.h"
#include "telemetry/Passport.h"
#include "telemetry/PassportGrid.h"
#include "telemetry/uBmp.h"
#include "telemetry/uSetSubkind.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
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
    auto *bar = new QHBoxLayout;
    auto tool = [&](const char *name, const char *hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(hint));
        b->setToolTip(QString::fromUtf8(hint));
        bar->addWidget(b);
        return b;
    };
    sbView = tool("sbView", "Просмотреть");
    sbEdit = tool("sbEdit", "Редактировать");
    bbWord = tool("bbWord", "Вывод в Word");
    bbExcel = tool("bbExcel", "Вывод в Excel");
    bbPreview = tool("bbPreview", "Предварительный просмотр");
    bbPrint = tool("bbPrint", "Печать");
    sbView->setCheckable(true);
    sbEdit->setCheckable(true);
    sbEdit->setChecked(true);
    bar->addStretch();
    root->addLayout(bar);
    PasspPages = new QStackedWidget(this);
    PasspPages->setObjectName(QStringLiteral("PasspPages"));
    tsViewPassp = new QScrollArea;
    tsViewPassp->setObjectName(QStringLiteral("tsViewPassp"));
    tsEditPassp = new QWidget;
    tsEditPassp->setObjectName(QStringLiteral("tsEditPassp"));
    PasspPages->addWidget(tsViewPassp);
    PasspPages->addWidget(tsEditPassp);
    PasspPages->setCurrentWidget(tsEditPassp);
    auto *ev = new QVBoxLayout(tsEditPassp);
    ev->setContentsMargins(0, 0, 0, 0);
    EditBar = new QWidget;
    auto *eb = new QHBoxLayout(EditBar);
    eb->setContentsMargins(0, 0, 0, 0);
    eb->addWidget(new QLabel(QStringLiteral("Подгруппа:")));
    SubkindLabel = new QLabel;
    SubkindLabel->setObjectName(QStringLiteral("SubkindLabel"));
    eb->addWidget(SubkindLabel, 1);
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

    connect(bbPrFromDef, &QPushButton::clicked, this, [this] {
        Edit->ExitCell(false);
        LoadPassportFromTemplate(FTMA, StringGrid1);
    });
    connect(bbPrToDef, &QPushButton::clicked, this, [this] {
        if (Edit->ExitCell(true))
            SavePassportAsTemplate(FTMA, StringGrid1);
    });
    connect(bbPrImage, &QPushButton::clicked, this,
            [this] { TfBMP::OpenBMP(FTMA, QStringLiteral("@"), false, this, nullptr); });
    connect(bbFromBD, &QPushButton::clicked, this, [this] { ShowPasport(FTMA, FKind); });
    connect(bbChSubkind, &QPushButton::clicked, this, [this] {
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
    Edit->ExitCell(false);
    FLoaded = CheckStructure() &&
              LoadPassportGrid(tma, kind, StringGrid1, SubKindCount, CurrentSubKind, SubkindLabel, Memo2);
    SetEnabledDeep(tsEditPassp, FLoaded, 0);
    bbChSubkind->setEnabled(FLoaded && SubKindCount > 1);
    // The document view, its printing and export come with the passport
    // documents; until then the page edits.
    for (QToolButton *b : {sbView, bbWord, bbExcel, bbPreview, bbPrint})
        b->setEnabled(false);
    sbEdit->setEnabled(FLoaded);
}

void TPassportPage::WriteValues()
{
    if (!FLoaded)
        return;
    if (!Edit->ExitCell(true))
        throw std::runtime_error("Значение паспорта не принято");
    const QString limit = CommentLimitText(Memo2->toPlainText());
    if (!limit.isEmpty())
        throw std::runtime_error(limit.toStdString());
    WritePassportValues(FTMA, StringGrid1, Memo2->toPlainText());
}

bool TPassportPage::UpdatePropValue()
{
    if (!FLoaded)
        return true;
    if (!Edit->ExitCell(true))
        return false;
    return SavePassportValues(FTMA, StringGrid1, Memo2->toPlainText());
}
