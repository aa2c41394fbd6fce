/*
 * Each recording call is passed on to an owned TEditHist bound to the given box. The calls that
 * open a property record return its FEditHistUndoItem, and the caller gives that number back as
 * Record to add the elements the record covers.
 */
#pragma once

// The editor's own undo history behind the interface the inspector records
// through, so that a test can undo what the inspector applied.

#include "editor/EditHist.h"
#include "properties/EditHistory.h"

#include <vector>

class EditorHistory : public IEditHistory
{
public:
    explicit EditorHistory(TMSB *Box) { Hist.SetBox(Box); }
    int AddPropHistItem(const QString &NameEng, const QString &NameRus, TTypeKind TypeKind,
                        const QVariant &NewValue) override
    {
        Hist.AddPropHistItem(NameEng, NameRus, TypeKind, NewValue);
        return Hist.FEditHistUndoItem;
    }
    int AddPropHistItem(const QString &NameEng, const QString &NameRus, const TPersistent *NewValue) override
    {
        Hist.AddPropHistItem(NameEng, NameRus, NewValue);
        return Hist.FEditHistUndoItem;
    }
    void AddControlPropItem(int Record, TMyControl *MyControl, const QString &PropName) override
    {
        // Record has to be a number that AddPropHistItem returned, so the property record comes
        // first and its elements after it.
        Hist.AddControlPropItem(&Hist.Record(Record), MyControl, PropName);
    }
    void AddElementsHistItem(const QString &Caption, const QList<TMyControl *> &Elements) override
    {
        // Only the pointers are copied into the vector; the elements stay the same objects.
        Hist.AddElementsHistItem(Caption, std::vector<TMyControl *>(Elements.begin(), Elements.end()));
    }
    int Steps() const { return Hist.FEditHistUndoItem; }
    TEditHist Hist;
};
