// Local scheme files: new, open, save, save as, delete and close.

#include "editor/Compressor.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "elements/model/MyControl_Stream.h"
#include "foundation/BaseOfEd.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/core/FileAside.h"
#include "platform/core/FilePresence.h"
#include "platform/core/HeldFile.h"
#include "platform/core/IniFile.h"
#include "platform/core/OwnTempFile.h"
#include "platform/core/WholeFile.h"
#include "window/Editmnm.h"
#include "window/UNewFile.h"
#include "window/WaitCursor.h"
#include "window/uSortMnemo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>

#include <optional>

namespace
{

const QString kQuote = QStringLiteral("\"");

// The program's own store gives the block to a file in pieces.
class TBuiltInTopologyStore : public TTopologyStore
{
public:
    bool WriteTopology(TMyScrollBox *Box, const std::function<void(const QByteArray &)> &Put) override
    {
        return Box->SaveTopology(Put);
    }
};

TBuiltInTopologyStore BuiltInTopologyStore;
TTopologyStore *CurrentTopologyStore = &BuiltInTopologyStore;

enum TFileKind { fkBinary, fkText, fkUtf8, fkUnknown };

TFileKind classify(const QByteArray &b)
{
    if (b.startsWith("\xEF\xBB\xBF"))
        return fkUtf8;
    if (b.isEmpty())
        return fkUnknown;
    const unsigned char c = static_cast<unsigned char>(b[0]);
    if (c == 0xFF || b.startsWith("TPF0") || b.startsWith(QByteArray(4, '\0')))
        return fkBinary;
    if (QByteArrayView("oOiI \r\t\v").contains(char(c)))
        return fkText;
    return fkUnknown;
}

// Writes Box's topology to the file Path, or drops the file when Box holds
// no valid topology; false with the box that says why in Tell, unshown.
bool writeTopologyFile(const QString &Path, TMSB *Box, std::function<void()> &Tell)
{
    if (!TopologyStore()->IsTopology(Box, true)) {
        removeThroughLink(Path);
        return true;
    }
    // The scheme file is already new: a topology file that cannot follow it
    // goes, so no block of the old drawing stays beside the new one; a link
    // stays for the next save to write through. The block goes to the file
    // as it is made.
    TOwnSaveFile f(Path);
    TSaveFileStream out(f);
    bool made = false, onDisk = false;
    if (f.open(QIODevice::WriteOnly)) {
        try {
            made = TopologyStore()->WriteTopology(Box,
                                                  [&out](const QByteArray &Piece) { out.WriteBytes(Piece); });
            onDisk = made && out.AllOnDisk();
        } catch (const std::exception &) {
            made = false;
        }
        if (!made && out.FailureText().isEmpty()) {
            f.cancelWriting();
            removeThroughLink(Path);
            Tell = [] {
                MessageDlgAtMouse(QStringLiteral("Ошибка создания файла топологии!"), mtError, mbOK, 0);
            };
            return false;
        }
    }
    QString synced;
    if (!onDisk || !syncToDevice(f, &synced) || !f.commit()) {
        const QString cut = f.isOpen() ? out.FailureText() : QString();
        const QString why = !cut.isEmpty() ? cut : !synced.isEmpty() ? synced : f.errorString();
        removeThroughLink(Path);
        Tell = [why] { ShowErrorDetails(QStringLiteral("Ошибка создания файла топологии."), why); };
        return false;
    }
    return true;
}

} // namespace

bool TTopologyStore::IsTopology(TMyScrollBox *Box, bool CheckValid)
{
    return CheckValid ? Box->IsTopologyCurrent() : Box->IsTopology(false);
}

bool TTopologyStore::SaveTopology(TMyScrollBox *Box, QByteArray &Block)
{
    return Box->SaveTopology(Block);
}

bool TTopologyStore::WriteTopology(TMyScrollBox *Box, const std::function<void(const QByteArray &)> &Put)
{
    QByteArray block;
    if (!SaveTopology(Box, block))
        return false;
    Put(block);
    return true;
}

bool TTopologyStore::LoadTopology(TMyScrollBox *Box, const QByteArray &Block)
{
    return Box->LoadTopology(Block);
}

TTopologyStore *TopologyStore()
{
    return CurrentTopologyStore;
}

TTopologyStore *SetTopologyStore(TTopologyStore *Store)
{
    TTopologyStore *old = CurrentTopologyStore;
    CurrentTopologyStore = Store ? Store : &BuiltInTopologyStore;
    return old == &BuiltInTopologyStore ? nullptr : old;
}

bool UnpackLocalScheme(QByteArray Bytes, TMyMemoryStream &Stream, bool *Text)
{
    const TFileKind kind = classify(Bytes);
    if (Text)
        *Text = kind == fkText || kind == fkUtf8;
    switch (kind) {
    case fkBinary:
        Stream.SetBytes(std::move(Bytes));
        return true;
    case fkText:
    case fkUtf8: // the text form of a scheme with a name Windows-1251 cannot hold
        ObjectTextToResource(std::move(Bytes), &Stream);
        Stream.SetPosition(0);
        return true;
    case fkUnknown:
        break;
    }
    Stream.SetBytes(std::move(Bytes));
    TMemoryStreamCompressor c(&Stream);
    c.StreamDeCompress();
    Stream.SetPosition(0);
    return c.CompressResult() == crOk && classify(Stream.Bytes()) == fkBinary;
}

QString TEditMnemo::SchemePath(const QString &Name, const QString &Ext, bool Report)
{
    const QString path = SchemeFilePath(LocalDir, Name, Ext);
    if (path.isEmpty() && Report)
        MessageDlgAtMouse(QStringLiteral("Недопустимое имя файла схемы ") + kQuote + Name + kQuote +
                              QStringLiteral(": файл должен лежать в каталоге ") + kQuote + LocalDir + kQuote,
                          mtError, mbOK, 0);
    return path;
}

void TEditMnemo::FileNew(QAction *Sender)
{
    const bool saveAs = Sender == miFSaveAs;
    if (saveAs && !FScrBox)
        return;
    std::unique_ptr<TMSB> fresh;
    TMSB *box = FScrBox.get();
    if (!saveAs) {
        fresh = NewCanvas();
        box = fresh.get();
    }
    {
        auto dlg = TFNewFile::CreateFNewFile(this, box, false);
        dlg->HelpContext = 51900;
        dlg->MaskEdit1->clear();
        if (ExecModal(dlg.get()) != mrOk)
            return;
    }
    if (!saveAs) {
        if (!CloseMnemo(true))
            return;
        SetVScrollBox(std::move(fresh));
        box = FScrBox.get();
    }
    TMapRecordType rec;
    rec.MMenu1 = box->MMenu1();
    rec.MMenu2 = box->MMenu2();
    rec.DBFName = box->Name();
    rec.MnmName = box->MnmName();
    rec.LongName = box->windowTitle();
    rec.Color = box->Color();
    rec.Scale = box->Scale();
    rec.Width = 0;
    rec.Height = 0;
    rec.DateTime = MapNow();
    rec.F_Show = true;
    box->SetNameBase(rec.DBFName);
    miTextFormat->setChecked(false);
    SetupMnemo(rec, miFOpenLoc, false, MakeMnmMenuItemIndex(-1, -1, -2));
    if (!saveAs)
        EnableTableFrame();
}

void TEditMnemo::miNameClick()
{
    if (!FScrBox || !FCurMenuItem)
        return;
    TMSB *box = FScrBox.get();
    {
        auto dlg = TFNewFile::CreateFNewFile(this, box, true);
        dlg->HelpContext = 52500;
        if (ExecModal(dlg.get()) != mrOk)
            return;
    }
    TMnmMenuItem *cur = FCurMenuItem;
    cur->SetCaption(box->windowTitle());
    cur->Rec.MnmName = box->MnmName();
    cur->Rec.LongName = box->windowTitle();
    cur->Rec.Color = box->Color();
    cur->Rec.DateTime = MapNow();
    cur->Rec.F_Show = box->ShowMnm();
    cur->Rec.MMenu1 = box->MMenu1();
    cur->Rec.MMenu2 = box->MMenu2();
    if (TMnmMenuItem *del = MnmMenuItemByIndex(mFileDelete, cur->MnmMenuItemIndex()))
        del->SetCaption(box->windowTitle());
    setWindowTitle(box->windowTitle());
}

void TEditMnemo::miFOpenLocClick(TMnmMenuItem *Sender)
{
    const QString N = Sender->objectName();
    const QString path = SchemePath(N, QStringLiteral(".mnm"), true);
    if (path.isEmpty())
        return;
    // A file that cannot be looked at may be there: its read tells.
    if (!mayBeAFile(path)) {
        ShowErrorFmt(QStringLiteral("Файл %s не найден."), {QDir::toNativeSeparators(path)});
        return;
    }
    const QPointer<TMnmMenuItem> item(Sender);
    if (!CloseMnemo(true))
        return;
    // The item may have gone with the closed scheme's entry.
    if (!item || !item->ParentMenu() || !item->ParentMenu()->actions().contains(item.data()))
        return;
    const TMapRecordType rec = Sender->Rec;
    const TMnmMenuItemIndex index = Sender->MnmMenuItemIndex();
    const QString caption = Sender->Caption();

    TWaitCursor wait;
    S_First();
    const int counter = S_Begin(QStringLiteral("miFOpenLoc"), -1);
    // The counter and its period end however the reading ends.
    struct TTimingEnd {
        TEditMnemo *W;
        int Counter;
        ~TTimingEnd() { W->EndOpenTiming(Counter); }
    } timing{this, counter};
    QByteArray bytes;
    bool read = false;
    if (readFileWhole(path, bytes) == TReadOutcome::Read) {
        try {
            TMyMemoryStream ms(LocalDir + QLatin1Char('/'));
            bool text = false;
            // The file's bytes go with their conversion, before the elements come.
            if (UnpackLocalScheme(std::move(bytes), ms, &text)) {
                auto box = NewCanvas();
                ms.MyReadComponentRes(box.get());
                miTextFormat->setChecked(text);
                SetVScrollBox(std::move(box));
                read = true;
            }
        } catch (const std::exception &) {
            // A broken stream leaves no half-read scheme behind.
            read = false;
        }
    }
    if (read && FScrBox) {
        TMSB *box = FScrBox.get();
        // Only the reader tells a missing topology file from one it could
        // not read: that one is said now and kept as it is by every save.
        FTopologyFile = THeldFile(SchemePath(N, QStringLiteral(".tpg"), false));
        QByteArray block;
        switch (FTopologyFile.Read(block)) {
        case TReadOutcome::Missing:
            break;
        case TReadOutcome::Read:
            if (!TopologyStore()->LoadTopology(box, block))
                MessageDlgAtMouse(QStringLiteral("Ошибка чтения топологии!"), mtError, mbOK, 0);
            break;
        case TReadOutcome::Unreadable:
            FTopologyFile.TellFailedRead();
            break;
        }
        box->SetName(N);
        box->SetNameBase(N);
        box->SetShowMnm(rec.F_Show);
        // The stream holds no long name: the catalogue's is the canvas text.
        box->setWindowTitle(rec.LongName);
        SetupMnemo(rec, miFOpenLoc, false, index);
    } else {
        ShowErrorFmt(QStringLiteral("Не смог открыть схему %s(Файл %s)!"),
                     {caption, QDir::toNativeSeparators(path)});
    }
}

bool TEditMnemo::SaveTopologyFile(const QString &Name, TMSB *Box)
{
    const QString path = SchemePath(Name, QStringLiteral(".tpg"), false);
    if (path.isEmpty())
        return false;
    std::function<void()> tell;
    if (writeTopologyFile(path, Box ? Box : FScrBox.get(), tell))
        return true;
    if (tell)
        tell();
    return false;
}

bool TEditMnemo::topologyFileHeld(const QString &Topology) const
{
    return FTopologyFile.Holds(Topology) && !FTopologyFile.Refusal().isEmpty();
}

TMnmMenuItem *TEditMnemo::EnsureCurMenuItem()
{
    if (FCurMenuItem)
        return FCurMenuItem;
    // The entry went (deleted in another window): the scheme gets it back
    // under its canvas name rather than being dropped without a word.
    TMSB *box = FScrBox.get();
    const QString name = box->Name();
    if (SchemePath(name, QStringLiteral(".mnm"), false).isEmpty()) {
        MessageDlgAtMouse(QStringLiteral("Схема ") + kQuote + windowTitle() + kQuote +
                              QStringLiteral(" не имеет записи в каталоге и не может быть сохранена."),
                          mtError, mbOK, 0);
        return nullptr;
    }
    if (TMnmMenuItem *there = qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(miFOpenLoc, name))) {
        FCurMenuItem = there;
        return there;
    }
    TMapRecordType rec;
    rec.MMenu1 = box->MMenu1();
    rec.MMenu2 = box->MMenu2();
    rec.DBFName = name;
    rec.MnmName = box->MnmName();
    rec.LongName = windowTitle();
    rec.Color = box->Color();
    rec.Scale = box->Scale();
    rec.DateTime = MapNow();
    rec.F_Show = box->ShowMnm();
    TMnmMenuItemIndex at;
    NewItemOpenDelete(rec, LocalDir, at, true);
    FCurMenuItem = MnmMenuItemByIndex(miFOpenLoc, at);
    return FCurMenuItem;
}

bool TEditMnemo::miFSaveNewClick()
{
    if (!FScrBox)
        return false;
    // Only a folder known to be absent is offered to be made; one that
    // cannot be looked at may be there, and the save's own write says why
    // when it cannot be written to.
    if (filePresence(LocalDir) == TPresence::Absent &&
        (MessageDlgAtMouse(QStringLiteral("Каталог ") + LocalDir + QStringLiteral(" не существует. Создать?"),
                           mtWarning, mbOKCancel, 0) != mrOk ||
         !QDir().mkpath(LocalDir)))
        return false;
    TMnmMenuItem *cur = EnsureCurMenuItem();
    if (!cur)
        return false;
    const QString name = cur->objectName();
    const QString path = SchemePath(name, QStringLiteral(".mnm"), true);
    if (path.isEmpty())
        return false;
    askKeepControlPointAreas();
    // A topology file that could not be read is not missing: it stays.
    if (!topologyFileHeld(SchemePath(name, QStringLiteral(".tpg"), false)))
        AskMissingTopology();
    return writeLocalScheme(FScrBox.get(), cur, name, path, windowTitle());
}

bool TEditMnemo::writeLocalScheme(TMSB *box, TMnmMenuItem *cur, const QString &name, const QString &path,
                                  const QString &LongName)
{
    const int scale = box->Scale();
    // The details name the file that failed, then why.
    const auto fail = [&](const QString &why, const QString &file) {
        box->SetScale(scale);
        ShowErrorDetails(QStringLiteral("Ошибка создания файла."),
                         QDir::toNativeSeparators(file) + QStringLiteral("\r\n") + why);
        return false; // the temporary file is dropped with f
    };
    // The new content goes to a temporary file beside the scheme first; the
    // old file becomes the backup only once that is complete, so a failed
    // save leaves the scheme file as it was.
    TOwnSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString(), path);
    box->SetScale(100);
    box->setWindowTitle(LongName);
    box->SetName(name);
    box->SetMnmName(cur->Rec.MnmName);
    box->SetMMenu1(cur->Rec.MMenu1);
    box->SetMMenu2(cur->Rec.MMenu2);
    // The stream goes to the file as it is made: no copy of the whole scheme
    // is held beside its elements (the text form holds the binary one only).
    TSaveFileStream out(f);
    // The text form's binary file that a stopped save left goes with any
    // save, in either form.
    removeOwnLeftovers(path);
    try {
        TStreamMessages messages;
        struct TShowAfter {
            TStreamMessages &M;
            ~TShowAfter() { M.Show(); }
        } after{messages};
        if (miTextFormat->isChecked()) {
            // The binary stream goes to a temporary file of the program's own
            // beside the scheme and is converted from there in pieces.
            TOwnTempHold binaryName;
            QString made;
            if (!binaryName.Create(path, &made))
                throw EStreamError(made);
            // Written and read back through the descriptor that made it: a
            // link put in its place meanwhile leads nowhere.
            QFile binary;
            const auto removeBinary = qScopeGuard([&binary, &binaryName] {
                binary.close();
                binaryName.Remove();
            });
            if (!binaryName.Open(binary, QIODevice::ReadWrite, &made))
                throw EStreamError(made);
            TSaveFileStream bin(binary);
            try {
                MyWriteComponentRes(&bin, QStringLiteral("TMSB"), box, LocalDir + QLatin1Char('/'), messages);
            } catch (const std::exception &) {
                // The disk took part of the binary form: that is the reason.
                const QString why = bin.FailureText();
                if (why.isEmpty())
                    throw;
                throw EStreamError(why);
            }
            if (!bin.AllOnDisk())
                throw EStreamError(bin.FailureText());
            bin.SetPosition(0);
            ObjectResourceToText(&bin, &out);
        } else {
            MyWriteComponentRes(&out, QStringLiteral("TMSB"), box, LocalDir + QLatin1Char('/'), messages);
        }
    } catch (const std::exception &e) {
        // A failed write of the file itself says why in the file's terms.
        const QString why = out.FailureText();
        return fail(why.isEmpty() ? QString::fromUtf8(e.what()) : why, path);
    }
    if (!out.AllOnDisk())
        return fail(out.FailureText(), path);
    QString why;
    if (!syncToDevice(f, &why))
        return fail(why, path);
    // The backup is a second name of the old file, so the scheme's name holds
    // a whole file until the rename of the commit puts the new one there.
    if (!MakeBackupFile(path)) {
        box->SetScale(scale);
        return false;
    }
    // The old drawing's topology leaves its name before the new drawing takes
    // the scheme's: a stop in between leaves a drawing without a topology,
    // never the new drawing beside the old block. A failed commit gives it
    // back before the box is shown: the box runs the event loop, where an
    // autosave may write the topology again.
    // A topology file whose read failed stays where it is, whatever the
    // drawing now holds.
    const QString topology = SchemePath(name, QStringLiteral(".tpg"), false);
    const bool topologyHeld = topologyFileHeld(topology);
    std::optional<TFileAside> oldTopology;
    if (!topologyHeld) {
        oldTopology.emplace(topology);
        if (!oldTopology->Ok())
            return fail(oldTopology->Why(), topology);
    }
    if (!f.commit()) {
        QString why = f.errorString();
        QString notBack;
        if (oldTopology && !oldTopology->PutBack(&notBack))
            why += QStringLiteral("\r\n") + notBack;
        return fail(why, path);
    }
    if (oldTopology) {
        oldTopology->Drop();
        TFileAside::RemoveLeftBehind(topology);
    }
    // The new topology follows the scheme file at once: the catalogue's
    // write below may wait seconds for another program's turn, and the
    // scheme is not left without its topology file for so long. What it has
    // to say comes after the catalogue, as ever.
    std::function<void()> tellTopology;
    if (topologyHeld)
        tellTopology = [this] { FTopologyFile.TellRefused(); };
    else if (oldTopology->LinkTaken() && TopologyStore()->IsTopology(box, true))
        // The link's target could not change: the link went, and no block is
        // written in its place.
        tellTopology = [target = oldTopology->Target(), why = oldTopology->TargetWhy()] {
            ShowErrorDetails(QStringLiteral("Ошибка создания файла топологии."),
                             QDir::toNativeSeparators(target) + QStringLiteral("\r\n") + why);
        };
    else if (!topology.isEmpty())
        writeTopologyFile(topology, box, tellTopology);
    cur->setEnabled(true);
    cur->Rec.MnmName = box->MnmName();
    cur->Rec.DBFName = name;
    cur->Rec.LongName = LongName;
    cur->Rec.MMenu1 = box->MMenu1();
    cur->Rec.MMenu2 = box->MMenu2();
    cur->Rec.Color = box->Color();
    cur->Rec.Width = box->HorzScrollBar()->Range();
    cur->Rec.Height = box->VertScrollBar()->Range();
    cur->Rec.DateTime = MapNow();
    TMapRecordType rec = cur->Rec;
    const bool listed = MapMnemo->UpdateMapRec(name, rec);
    cur->Rec.DateTime = rec.DateTime;
    // The same scheme's entries in the other windows now have a file.
    for (int i = 1; i <= 4; ++i)
        if (TEditMnemo *w = EditMnemoTable[i])
            if (QAction *a = FindMnemoMenuItem(w->miFOpenLoc, name))
                a->setEnabled(true);
    if (tellTopology)
        tellTopology();
    box->SetScale(scale);
    if (!listed) {
        // The scheme is on disk, but the catalogue could not take it.
        ShowErrorDetails(QStringLiteral("Файл схемы \"%1\" сохранен, но каталог схем не записан.")
                             .arg(QDir::toNativeSeparators(path)),
                         QDir::toNativeSeparators(QDir(LocalDir).filePath(QStringLiteral("Map.mmn"))) +
                             QStringLiteral("\r\n") + MapMnemo->Map()->WriteFailure());
        return false;
    }
    return true;
}

void TEditMnemo::miFSaveAsClick()
{
    if (!FScrBox)
        return;
    const QString before = FScrBox->Name();
    FileNew(miFSaveAs);
    if (FScrBox->Name() == before)
        return;
    miFSaveNewClick();
}

void TEditMnemo::FileDelete(TMnmMenuItem *Sender)
{
    const QString N = Sender->objectName();
    const QString path = SchemePath(N, QStringLiteral(".mnm"), true);
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    if (MessageDlgAtMouse(QStringLiteral("Внимание! Ссылка ") + kQuote + Sender->Caption() + kQuote +
                              QStringLiteral(" на файл ") + kQuote + shown + kQuote +
                              QStringLiteral(" будет удалена!"),
                          mtWarning, mbOKCancel, 0) != mrOk)
        return;
    // A scheme open on this entry, here or in another window of the same
    // catalogue, is closed first; a close that is refused keeps the entry.
    for (int i = 1; i <= 4; ++i) {
        TEditMnemo *w = EditMnemoTable[i];
        if (!w || !w->FScrBox || !w->FCurMenuItem ||
            w->FCurMenuItem->objectName().compare(N, Qt::CaseInsensitive) != 0)
            continue;
        if (w != this && (!w->MapMnemo || !MapMnemo || w->MapMnemo->Map() != MapMnemo->Map()))
            continue;
        if (!w->CloseWindowMnemo(false))
            return;
        w->RefreshCommands();
    }
    // Closing an unsaved scheme has already dropped its entry; the entry is
    // found by its name in the menu the command came from.
    TMnmMenuItem *entry = qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(mFileDelete, N));
    if (mayBeAFile(path) && MessageDlgAtMouse(QStringLiteral("Внимание! Файл ") + kQuote + shown + kQuote +
                                                  QStringLiteral(" будет удален!"),
                                              mtWarning, mbOKCancel, 0) == mrOk)
        QFile::remove(path); // the topology file stays with its scheme's name
    if (entry)
        MapMnemo->DeleteFromMap(entry);
    RefreshCommands();
}

void TEditMnemo::miCloseClick()
{
    CloseWindowMnemo(true);
    RefreshCommands();
}

// ---------------------------------------------------------------- sort

void TEditMnemo::mFileSortClick()
{
    if (!MapMnemo)
        return;
    const QString current = FCurMenuItem ? FCurMenuItem->objectName() : QString();
    TfmSortMnemo dlg(this);
    dlg.SetHelpContext(52400);
    dlg.CreateTree(miFOpenLoc);
    if (ExecModal(&dlg) != mrOk)
        return;
    TMapFile *map = MapMnemo->Map();
    // The sections move as they are, dates included; a section the tree does
    // not show stays behind the sorted ones.
    const QStringList before = map->GetStrings();
    QList<QStringList> blocks;
    for (const QString &line : before) {
        if (line.startsWith(u'['))
            blocks.append(QStringList());
        if (!blocks.isEmpty())
            blocks.last().append(line);
    }
    auto nameOf = [](const QStringList &block) { return block.first().mid(1, block.first().size() - 2); };
    QStringList sorted;
    for (QAction *node : dlg.NodesInTreeOrder()) {
        auto *item = qobject_cast<TMnmMenuItem *>(node);
        if (!item)
            continue;
        for (qsizetype i = 0; i < blocks.size(); ++i)
            if (nameOf(blocks[i]).compare(item->objectName(), Qt::CaseInsensitive) == 0) {
                sorted += blocks.takeAt(i);
                break;
            }
    }
    for (const QStringList &rest : blocks)
        sorted += rest;
    map->SetStrings(sorted);
    if (!map->UpdateFile()) {
        map->SetStrings(before);
        ShowErrorDetails(QStringLiteral("Не удалось записать каталог схем"),
                         map->FileName() + QStringLiteral("\r\n") + map->WriteFailure());
        return;
    }
    LoadLocalMenu(LocalDir, false);
    TMnmMenuItemIndex at;
    FCurMenuItem = !current.isEmpty() && FindMnemoMenuIndex(miFOpenLoc, current, at)
                       ? MnmMenuItemByIndex(miFOpenLoc, at)
                       : nullptr;
    RefreshCommands();
}
