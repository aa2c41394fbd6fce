// The local catalogue of the editor window: the scheme menus built from
// "Map.mmn" and kept in step when an entry is deleted or changed, here or
// by another program on the working folder.

#include "window/Editmnm.h"

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

// The windows whose local menus show Map.
QList<TEditMnemo *> windowsOf(const TMapFile *Map)
{
    QList<TEditMnemo *> windows;
    for (int i = 1; i <= 4; ++i)
        if (TEditMnemo *w = EditMnemoTable[i]; w && w->MapMnemo && w->MapMnemo->Map() == Map)
            windows << w;
    return windows;
}

// A new item of a scheme for one of W's local menus (Root: "Открыть" or
// "Удалить"), not yet placed; an "Открыть" item works only while its file
// is there.
TMnmMenuItem *newSchemeItem(TEditMnemo *W, QMenu *Root, const TMapRecordType &Rec, const QString &Dir)
{
    if (Root == W->miFOpenLoc)
        return NewMnmMenuItem(Rec, SchemeFilePresent(Dir, Rec.DBFName), Root,
                              [W](TMnmMenuItem *item) { W->miFOpenLocClick(item); });
    return NewMnmMenuItem(Rec, true, Root, [W](TMnmMenuItem *item) { W->FileDelete(item); });
}

TMnmMenuItem *addSchemeItem(TEditMnemo *W, QMenu *Root, const TMapRecordType &Rec, const QString &Dir)
{
    TMnmMenuItem *item = newSchemeItem(W, Root, Rec, Dir);
    item->PlaceIn(Root);
    return item;
}

// An item that stays takes the catalogue's record of its scheme. The item
// opens the file of its own name, whichever case the catalogue spells it in.
void takeRecord(TEditMnemo *W, QMenu *Root, TMnmMenuItem *Item, const TMapRecordType &Rec, const QString &Dir)
{
    Item->Rec = Rec;
    Item->Rec.DBFName = Item->objectName();
    Item->SetCaption(Rec.LongName.trimmed());
    Item->setEnabled(Root != W->miFOpenLoc || SchemeFilePresent(Dir, Item->objectName()));
}

// Frees W's items of the scheme Name in both local menus, each found by name.
void freeSchemeItems(TEditMnemo *W, const QString &Name)
{
    for (QMenu *root : {W->miFOpenLoc, W->mFileDelete}) {
        TMnmMenuItemIndex at;
        if (FindMnemoMenuIndex(root, Name, at))
            FreeMnmMenuItem(root, at);
    }
}

bool listedIn(const TMapFile &Map, const QString &Name)
{
    QStringList sections;
    Map.ReadSections(sections);
    return std::any_of(sections.cbegin(), sections.cend(),
                       [&](const QString &s) { return s.compare(Name, Qt::CaseInsensitive) == 0; });
}

} // namespace

TMapMnemo::TMapMnemo(TEditMnemo *AOwner, const QString &FileName, bool FreeMnemo)
    : FOwner(AOwner), FMap(SharedMapFile(FileName))
{
    if (FreeMnemo)
        FOwner->CloseWindowMnemo(false);
    FOwner->miFOpenLoc->clear();
    FOwner->mFileDelete->clear();
    // Another program sharing the folder may have written it since.
    FMap->Refresh();
    FollowCatalogue();
    FWatch = FMap->Watch([this] { FollowCatalogue(); });
    // The empty menus would say nothing of it.
    FMap->TellFailedRead();
}

TMapMnemo::~TMapMnemo()
{
    FMap->Unwatch(FWatch);
}

bool TMapMnemo::DeleteFromMap(TMnmMenuItem *mi)
{
    const QString name = mi->objectName();
    // The catalogue is shared: every window of the folder drops the entry,
    // this one as well, its items found by the scheme's name.
    for (TEditMnemo *w : windowsOf(FMap.get()))
        freeSchemeItems(w, name);
    // An entry only the menus had (a scheme never saved here) leaves the
    // catalogue as it is.
    if (!listedIn(*FMap, name) || FMap->DeleteFromMap(name))
        return true;
    // The delete commands have no box of their own for a catalogue they
    // could not write; the entry stays deleted here and goes from the file
    // with the next write.
    if (!tellRefusedWrite(FMap->FileName()))
        ShowErrorDetails(QStringLiteral("Не удалось записать каталог схем"),
                         QDir::toNativeSeparators(FMap->FileName()) + QStringLiteral("\r\n") +
                             FMap->WriteFailure());
    return false;
}

bool TMapMnemo::UpdateMapRec(const QString &Section, TMapRecordType &AMapRec)
{
    const bool ok = FMap->UpdateMapRec(Section, AMapRec);
    if (TMnmMenuItem *cur = FOwner->CurMenuItem()) {
        cur->SetCaption(AMapRec.LongName);
        if (TMnmMenuItem *del = MnmMenuItemByIndex(FOwner->mFileDelete, cur->MnmMenuItemIndex()))
            del->SetCaption(AMapRec.LongName);
        cur->Rec.MMenu1 = AMapRec.MMenu1;
        cur->Rec.MMenu2 = AMapRec.MMenu2;
        cur->Rec.LongName = AMapRec.LongName;
        cur->Rec.Color = AMapRec.Color;
        cur->Rec.F_Show = AMapRec.F_Show;
        FOwner->setWindowTitle(AMapRec.LongName);
        // The same colour again must not turn "Стандартный цвет" off.
        if (TMSB *box = FOwner->VScrollBox(); box && box->Color() != AMapRec.Color)
            box->SetColor(AMapRec.Color);
    }
    return ok;
}

void TMapMnemo::FollowCatalogue()
{
    QSet<QString> open;
    for (TEditMnemo *w : windowsOf(FMap.get()))
        if (w->FCurMenuItem)
            open.insert(w->FCurMenuItem->objectName().toCaseFolded());
    const QString own = FOwner->FCurMenuItem ? FOwner->FCurMenuItem->objectName().toCaseFolded() : QString();
    const QString dir = QFileInfo(FMap->FileName()).absolutePath();
    // Each scheme once (the first of equal names wins), its record read
    // once for both menus.
    QStringList sections;
    FMap->ReadSections(sections);
    std::vector<std::pair<QString, TMapRecordType>> listed;
    listed.reserve(std::size_t(sections.size()));
    {
        QSet<QString> seen;
        for (const QString &s : std::as_const(sections)) {
            QString key = s.toCaseFolded();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            TMapRecordType rec;
            FMap->GetMapRec(s, rec);
            listed.emplace_back(std::move(key), std::move(rec));
        }
    }
    for (QMenu *root : {FOwner->miFOpenLoc, FOwner->mFileDelete}) {
        // An item whose scheme stays listed takes its new place (a command
        // running from it goes on); the others go.
        const QList<TMnmMenuItem *> had = MnmMenuItemsOf(root);
        // The items by name, each taken once, in menu order.
        QHash<QString, QList<qsizetype>> byName;
        for (qsizetype i = 0; i < had.size(); ++i)
            byName[had[i]->objectName().toCaseFolded()] << i;
        std::vector<bool> taken(std::size_t(had.size()), false);
        const auto take = [&](const QString &Key) -> TMnmMenuItem * {
            const auto it = byName.find(Key);
            if (it == byName.end() || it->isEmpty())
                return nullptr;
            const qsizetype i = it->takeFirst();
            taken[std::size_t(i)] = true;
            return had[i];
        };
        TMnmMenuLayout layout(root);
        for (const auto &[key, rec] : listed) {
            TMnmMenuItem *m = take(key);
            if (!m)
                m = newSchemeItem(FOwner, root, rec, dir);
            else if (key != own) // the open scheme's item holds what the window will save
                takeRecord(FOwner, root, m, rec, dir);
            layout.Add(m);
        }
        // A scheme open in a window and not listed (new, or its entry
        // deleted elsewhere) keeps its entry after the listed ones.
        QList<TMnmMenuItem *> gone;
        for (qsizetype i = 0; i < had.size(); ++i) {
            if (taken[std::size_t(i)])
                continue;
            if (open.contains(had[i]->objectName().toCaseFolded()))
                layout.Add(had[i]);
            else
                gone << had[i];
        }
        layout.Apply();
        for (TMnmMenuItem *m : std::as_const(gone))
            m->deleteLater();
    }
}

void TEditMnemo::LoadLocalMenu(const QString &Dir, bool FreeMnemo)
{
    MapMnemo.reset();
    MapMnemo = std::make_unique<TMapMnemo>(this, QDir(Dir).filePath(QStringLiteral("Map.mmn")), FreeMnemo);
}

void TEditMnemo::NewItemOpenDelete(const TMapRecordType &Rec, const QString &Dir, TMnmMenuItemIndex &Index,
                                   bool ForAll)
{
    for (int i = 1; i <= 4; ++i) {
        TEditMnemo *w = ForAll ? EditMnemoTable[i] : (i == 1 ? this : nullptr);
        if (!w)
            continue;
        // One entry per scheme, as the catalogue has one section per name.
        auto *open = qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w->miFOpenLoc, Rec.DBFName));
        auto *del = qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w->mFileDelete, Rec.DBFName));
        const bool itsOwn = open && open == w->FCurMenuItem;
        for (auto [root, item] : {std::pair{w->miFOpenLoc, open}, std::pair{w->mFileDelete, del}}) {
            if (!item)
                item = addSchemeItem(w, root, Rec, Dir);
            else if (!itsOwn)
                takeRecord(w, root, item, Rec, Dir);
            if (root == w->miFOpenLoc && w == this)
                Index = item->MnmMenuItemIndex();
        }
    }
}

void TEditMnemo::takeServerEntry(const QString &Name)
{
    TMnmMenuItem *cur = FCurMenuItem;
    if (!cur || cur->objectName().compare(Name, Qt::CaseInsensitive) == 0)
        return;
    const QString was = cur->objectName();
    // The window now shows the server's scheme: its entry is that scheme's,
    // as when it is opened from the server, and works once its file is here.
    TMapRecordType rec = cur->Rec;
    rec.DBFName = Name;
    TMnmMenuItemIndex at;
    NewItemOpenDelete(rec, LocalDir, at, true);
    FCurMenuItem = MnmMenuItemByIndex(miFOpenLoc, at);
    // The entry the scheme had keeps its file and its catalogue section;
    // one that only the menus had goes once no window shows its scheme.
    if (SchemeFilePresent(LocalDir, was) || listedIn(*MapMnemo->Map(), was))
        return;
    const QList<TEditMnemo *> windows = windowsOf(MapMnemo->Map());
    const bool shown = std::any_of(windows.cbegin(), windows.cend(), [&](TEditMnemo *w) {
        return w->FCurMenuItem && w->FCurMenuItem->objectName().compare(was, Qt::CaseInsensitive) == 0;
    });
    if (!shown)
        for (TEditMnemo *w : windows)
            freeSchemeItems(w, was);
}
