#include "window/ExImpForm.h"

#include "editor/EditorPaths.h"
#include "editor/MnemoMenus.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/core/FileAside.h"
#include "platform/core/FilePresence.h"
#include "platform/core/IniFile.h"
#include "window/UNewFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <optional>

namespace
{
const QString kQ = QStringLiteral("\"");

// The copy lands beside the target first and is renamed over it, so a full
// disk never leaves half a scheme; a target kept as its backup is kept only
// once the copy is whole, and keeps its name until the copy replaces it.
// BeforeReplace runs last before that rename (false, with Why, drops the copy).
bool copyReplacing(const QString &From, const QString &To, bool KeepBackup, QString &Why,
                   const std::function<bool()> &BeforeReplace = {})
{
    QFile in(From);
    if (!in.open(QIODevice::ReadOnly)) {
        Why = in.errorString();
        return false;
    }
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        Why = in.errorString();
        return false;
    }
    bool backupRefused = false;
    const auto beforeRename = [&] {
        backupRefused = KeepBackup && !MakeBackupFile(To);
        return !backupRefused && (!BeforeReplace || BeforeReplace());
    };
    if (writeFileWhole(To, data, &Why, beforeRename))
        return true;
    if (backupRefused)
        Why.clear(); // the backup has said why
    return false;
}

// Says that File could not be written, and why.
void reportNotWritten(const QString &File, const QString &Why)
{
    MessageDlgAtMouse(QStringLiteral("Не удалось записать файл ") + kQ + File + kQ +
                          (Why.isEmpty() ? QString() : QStringLiteral("\r\n") + Why),
                      mtError, mbOK, 0);
}

// Copies the scheme Src (N in SrcDir) to Dst (T in DstDir) with its
// topology; false, once said, when the scheme was not copied.
bool copyWithTopology(const QString &SrcDir, const QString &DstDir, const QString &N, const QString &T,
                      const QString &Src, const QString &Dst)
{
    // The topology goes with its scheme, and the one there leaves its name
    // just before the copy takes the scheme's (once the copy is on disk and
    // the backup kept): no drawing stands beside another's block, and a
    // stop before that leaves the old scheme whole.
    const QString srcTopo = SchemeFilePath(SrcDir, N, QStringLiteral(".tpg"));
    const QString dstTopo = SchemeFilePath(DstDir, T, QStringLiteral(".tpg"));
    const bool ownTopology = sameFile(srcTopo, dstTopo);
    std::optional<TFileAside> oldTopology;
    bool notAside = false;
    QString why;
    const auto takeOldTopology = [&] {
        if (ownTopology)
            return true;
        oldTopology.emplace(dstTopo);
        notAside = !oldTopology->Ok();
        if (notAside)
            why = oldTopology->Why();
        return !notAside;
    };
    if (!copyReplacing(Src, Dst, T == N, why, takeOldTopology)) {
        // Given back before the box: it runs the event loop.
        QString notBack;
        if (oldTopology && !oldTopology->PutBack(&notBack))
            why += QStringLiteral("\r\n") + notBack;
        if (!why.isEmpty())
            reportNotWritten(notAside ? dstTopo : Dst, why);
        return false;
    }
    if (oldTopology) {
        oldTopology->Drop();
        TFileAside::RemoveLeftBehind(dstTopo);
    }
    // A topology that cannot be looked at may be there: its copy is tried.
    if (!ownTopology && mayBeAFile(srcTopo)) {
        if (oldTopology && oldTopology->LinkTaken())
            // The link's target could not change: the link went, and no
            // block is written in its place.
            reportNotWritten(oldTopology->Target(), oldTopology->TargetWhy());
        else if (!copyReplacing(srcTopo, dstTopo, false, why))
            reportNotWritten(dstTopo, why);
    }
    return true;
}

// The name of the scheme in the destination; empty to skip it.
QString targetName(const QString &DstDir, const TMapRecordType &Rec)
{
    const QString N = Rec.DBFName;
    QString T = N;
    // A scheme file that cannot be looked at is asked about as one that is there.
    while (mayBeThere(SchemeFilePath(DstDir, T, QStringLiteral(".mnm")))) {
        const QString shown = QDir::toNativeSeparators(QDir(DstDir).filePath(T + QStringLiteral(".mnm")));
        if (MessageDlgAtMouse(QStringLiteral("Файл ") + kQ + shown + kQ + QStringLiteral(" для схемы ") +
                                  Rec.MnmName + QStringLiteral(" существует ! Продолжить ?"),
                              mtWarning, mbOKCancel, 0) != mrOk)
            return {};
        QString answer = N;
        do {
            if (!InputQuery(QStringLiteral("Укажи имя файла схемы ") + kQ + Rec.MnmName + kQ,
                            QStringLiteral("8 символов без расширения"), answer))
                return {};
        } while (!TFNewFile::ValidFileName(answer));
        if (answer.compare(N, Qt::CaseInsensitive) == 0)
            return N; // kept: the file is replaced after a backup
        T = answer;
    }
    return T;
}
} // namespace

int CopySchemes(const QString &SrcDir, const QString &DstDir, TMapFile &DstMap,
                const QList<TMapRecordType> &Entries,
                const std::function<void(const TMapRecordType &)> &OnCopied)
{
    int copied = 0;
    for (TMapRecordType rec : Entries) {
        const QString N = rec.DBFName;
        // A catalogue from elsewhere names files as the new-scheme dialog would, inside its folder.
        const QString src =
            TFNewFile::ValidFileName(N) ? SchemeFilePath(SrcDir, N, QStringLiteral(".mnm")) : QString();
        if (src.isEmpty()) {
            MessageDlgAtMouse(QStringLiteral("Недопустимое имя файла схемы ") + kQ + N + kQ +
                                  QStringLiteral(" (") + rec.MnmName + QStringLiteral("). Схема пропущена."),
                              mtWarning, mbOK, 0);
            continue;
        }
        if (!mayBeAFile(src)) {
            MessageDlgAtMouse(QStringLiteral("Не найден файл ") + kQ + src + kQ, mtWarning, mbOK, 0);
            continue;
        }
        const QString T = targetName(DstDir, rec);
        if (T.isEmpty())
            continue;
        const QString dst = SchemeFilePath(DstDir, T, QStringLiteral(".mnm"));
        if (T != N)
            rec.DBFName = T;
        // A scheme copied onto itself (its own folder, a link, another
        // spelling of the path) is already there with its topology: only
        // its record and menu entries are made.
        if (!sameFile(src, dst) && !copyWithTopology(SrcDir, DstDir, N, T, src, dst))
            continue;
        DstMap.SetMapRec(T, rec);
        if (OnCopied)
            OnCopied(rec);
        ++copied;
    }
    if (copied > 0 && !DstMap.UpdateFile())
        reportNotWritten(QDir(DstDir).filePath(QStringLiteral("Map.mmn")), DstMap.WriteFailure());
    return copied;
}

TfrExImp::TfrExImp(QWidget *AOwner, QMenu *Mi, std::shared_ptr<TMapFile> AMap, bool ExImpFlag)
    : QDialog(AOwner), FExImpFlag(ExImpFlag), FLocalMap(std::move(AMap)), FLocalDir(LocalDir)
{
    setObjectName(QStringLiteral("frExImp"));
    setProperty("HelpContext", ExImpFlag ? 52700 : 52600);
    auto *lay = new QGridLayout(this);
    SrcList = new QListWidget(this);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    DstList = new QListWidget(this);
    DstList->setObjectName(QStringLiteral("DstList"));
    sbOpenDialogSrc = new QToolButton(this);
    sbOpenDialogSrc->setObjectName(QStringLiteral("sbOpenDialogSrc"));
    sbOpenDialogSrc->setText(QStringLiteral("..."));
    sbOpenDialogSrc->setToolTip(QStringLiteral("Выбрать каталог-источник"));
    sbOpenDialogDst = new QToolButton(this);
    sbOpenDialogDst->setObjectName(QStringLiteral("sbOpenDialogDst"));
    sbOpenDialogDst->setText(QStringLiteral("..."));
    sbOpenDialogDst->setToolTip(QStringLiteral("Выбрать каталог-приемник"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setEnabled(false);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    lay->addWidget(new QLabel(QStringLiteral("Источник:"), this), 0, 0);
    lay->addWidget(sbOpenDialogSrc, 0, 1, Qt::AlignRight);
    lay->addWidget(new QLabel(QStringLiteral("Приемник:"), this), 0, 2);
    lay->addWidget(sbOpenDialogDst, 0, 3, Qt::AlignRight);
    lay->addWidget(SrcList, 1, 0, 1, 2);
    lay->addWidget(DstList, 1, 2, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    lay->addLayout(buttons, 2, 0, 1, 4);
    connect(OKBtn, &QPushButton::clicked, this, &TfrExImp::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbOpenDialogSrc, &QToolButton::clicked, this, &TfrExImp::chooseFolder);
    connect(sbOpenDialogDst, &QToolButton::clicked, this, &TfrExImp::chooseFolder);

    // The local side: the scheme items of the "Открыть" menu, all levels,
    // once the menus follow the catalogue as the file has it now (one that
    // could not be read before, another program's entries).
    FLocalMap->Refresh();
    QListWidget *local = ExImpFlag ? DstList : SrcList;
    for (TMnmMenuItem *m = Mi ? FirstMnmMenuItem(Mi) : nullptr; m; m = NextMnmMenuItem(Mi, m)) {
        auto *it = new QListWidgetItem(m->text().remove(u'&'), local);
        it->setData(Qt::UserRole, m->Rec.DBFName);
        if (!ExImpFlag)
            it->setCheckState(Qt::Unchecked);
    }
    (ExImpFlag ? sbOpenDialogDst : sbOpenDialogSrc)->hide();
    const QString folder = QDir::toNativeSeparators(FLocalDir);
    setWindowTitle((ExImpFlag ? QStringLiteral("Импорт схем в ") : QStringLiteral("Экспорт схем из ")) + kQ +
                   fontMetrics().elidedText(folder, Qt::ElideMiddle, 420) + kQ);
    resize(520, 360);
    TTempTmp(this).LoadBounds();
}

TfrExImp::~TfrExImp()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

void TfrExImp::fillList(QListWidget *List, const TMapFile &Map, bool Checkable)
{
    List->clear();
    QStringList sections;
    Map.ReadSections(sections);
    for (const QString &s : sections) {
        TMapRecordType rec;
        Map.GetMapRec(s, rec);
        auto *it = new QListWidgetItem(rec.MnmName, List);
        it->setData(Qt::UserRole, s);
        if (Checkable)
            it->setCheckState(Qt::Unchecked);
    }
}

void TfrExImp::SetOtherFolder(const QString &Dir)
{
    FOtherDir = Dir;
    FOtherMap = std::make_unique<TMapFile>(QDir(Dir).filePath(QStringLiteral("Map.mmn")));
    fillList(FExImpFlag ? SrcList : DstList, *FOtherMap, FExImpFlag);
    OKBtn->setEnabled(true);
}

void TfrExImp::chooseFolder()
{
    const QString dir = getExistingDirectory(this, QStringLiteral("Каталог локальных таблиц"), FOtherDir);
    if (!dir.isEmpty())
        SetOtherFolder(dir);
}

void TfrExImp::OKBtnClick()
{
    if (!FOtherMap)
        return;
    TMapFile &srcMap = FExImpFlag ? *FOtherMap : *FLocalMap;
    TMapFile &dstMap = FExImpFlag ? *FLocalMap : *FOtherMap;
    const QString srcDir = FExImpFlag ? FOtherDir : FLocalDir;
    const QString dstDir = FExImpFlag ? FLocalDir : FOtherDir;
    QList<TMapRecordType> entries;
    for (int i = 0; i < SrcList->count(); ++i) {
        const QListWidgetItem *it = SrcList->item(i);
        if (it->checkState() != Qt::Checked)
            continue;
        TMapRecordType rec;
        srcMap.GetMapRec(it->data(Qt::UserRole).toString(), rec);
        entries << rec;
    }
    CopySchemes(srcDir, dstDir, dstMap, entries, FExImpFlag ? OnImported : nullptr);
    accept();
}
