#pragma once
// The undo history of an editor window as the property editors see it.
// The editor window implements it; the property dialogs, the group
// inspector and the direct editors (TMA, CP, CIM code) record through it, so
// this subsystem never includes the window.

#include "platform/vcl/Classes.h"

#include <QList>
#include <QString>
#include <QVariant>

class TMyControl;

class IEditHistory
{
public:
    virtual ~IEditHistory() = default;

    // A value applied to many elements is one record: open it once, then
    // record each element's old value before changing that element.
    // Returns the record's number for AddControlPropItem.
    virtual int AddPropHistItem(const QString &NameEng, const QString &NameRus, TTypeKind TypeKind,
                                const QVariant &NewValue) = 0;
    // Object-valued property (font, picture): the record keeps a copy of NewValue.
    virtual int AddPropHistItem(const QString &NameEng, const QString &NameRus, const TPersistent *NewValue) = 0;
    virtual void AddControlPropItem(int Record, TMyControl *MyControl, const QString &PropName) = 0;

    // An editor that writes many properties of whole elements at once (a
    // property dialog) records them before the write-back: one step, undone
    // and redone as a whole; Caption names it in the undo and redo captions.
    virtual void AddElementsHistItem(const QString &Caption, const QList<TMyControl *> &Elements) = 0;
};
