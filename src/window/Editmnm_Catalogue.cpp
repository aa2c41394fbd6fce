// The local catalogue of the editor window: the scheme menus built from
// "Map.mmn" and kept in step when an entry is deleted or changed.

#include "window/Editmnm.h"

#include "editor/MScrBx.h"
#include "foundation/VexDialogs.h"

#include <QDir>
#include <QFileInfo>

TMapMnemo::TMapMnemo(TEditMnemo *AOwner, const QString &FileName, bool FreeMnemo)
    : FOwner(AOwner), FMap(SharedMapFile(FileName))
{
    if (FreeMnemo)
        FOwner->CloseWindowMnemo(false);
    FOwner->miFOpenLoc->clear();
    FOwner->mFileDelete->clear();
    QStringList sections;
    FMap->ReadSections(sections);
    for (const QString &s : sections) {
        TMapRecordType rec;
        FMap->GetMapRec(s, rec);
        TMnmMenuItemIndex idx;
        FOwner->NewItemOpenDelete(rec, QFileInfo(FileName).absolutePath(), idx, false);
    }
    // The empty menus would say nothing of it.
    FMap->TellFailedRead();
}

bool TMapMnemo::DeleteFromMap(TMnmMenuItem *mi)
{
    const QString name = mi->objectName();
    const TMnmMenuItemIndex idx = mi->MnmMenuItemIndex();
    // The catalogue is shared: every window of the folder drops the entry.
    for (int i = 1; i <= 4; ++i) {
        TEditMnemo *w = EditMnemoTable[i];
        if (!w || !w->MapMnemo || w->MapMnemo->Map() != FMap.get())
            continue;
        TMnmMenuItemIndex at = idx;
        if (w != FOwner && !FindMnemoMenuIndex(w->miFOpenLoc, name, at))
            continue;
        FreeMnmMenuItem(w->miFOpenLoc, at);
        FreeMnmMenuItem(w->mFileDelete, at);
    }
    const bool wasUnread = FMap->ReadFailed();
    if (FMap->DeleteFromMap(name)) {
        ListEntriesReadSince(wasUnread);
        return true;
    }
    // The delete commands have no box of their own for a catalogue they
    // could not write.
    tellRefusedWrite(FMap->FileName());
    return false;
}

bool TMapMnemo::UpdateMapRec(const QString &Section, TMapRecordType &AMapRec)
{
    const bool wasUnread = FMap->ReadFailed();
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
    ListEntriesReadSince(wasUnread);
    return ok;
}

void TMapMnemo::ListEntriesReadSince(bool WasUnread)
{
    if (!WasUnread || FMap->ReadFailed())
        return;
    QStringList sections;
    FMap->ReadSections(sections);
    const QString dir = QFileInfo(FMap->FileName()).absolutePath();
    for (int i = 1; i <= 4; ++i) {
        TEditMnemo *w = EditMnemoTable[i];
        if (!w || !w->MapMnemo || w->MapMnemo->Map() != FMap.get())
            continue;
        for (const QString &s : sections) {
            TMnmMenuItemIndex at;
            if (FindMnemoMenuIndex(w->miFOpenLoc, s, at))
                continue;
            TMapRecordType rec;
            FMap->GetMapRec(s, rec);
            w->NewItemOpenDelete(rec, dir, at, false);
        }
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
        TMnmMenuItem *open = AddMnmMenuItem(Rec, SchemeFilePresent(Dir, Rec.DBFName), w->miFOpenLoc,
                                            [w](TMnmMenuItem *item) { w->miFOpenLocClick(item); });
        AddMnmMenuItem(Rec, true, w->mFileDelete, [w](TMnmMenuItem *item) { w->FileDelete(item); });
        if (w == this)
            Index = open->MnmMenuItemIndex();
    }
}
