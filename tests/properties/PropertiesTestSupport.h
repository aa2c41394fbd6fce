/*
 * Gives the property tests their common ground: class registration, a shown canvas that makes
 * elements by kind code, and a history that keeps what it is told in plain vectors. A test
 * registers the classes first, because TestCanvas looks them up by kind. FakeHistory hands out the
 * index of each property record, and old values are then added under that index. Snapshot flattens
 * an element into named strings, and Changed compares two such maps, taken before and after an
 * edit.
 */
#pragma once

// Start-up registrations, a scheme canvas with elements by kind code, a
// recording undo history and property snapshots for the property editor tests.

#include "editor/MScrBx.h"
#include "editor/SchemeClasses.h"
#include "editor/SelComp.h"
#include "editor/TuvakShape.h"
#include "elements/kinds/ElementKinds.h"
#include "elements/model/Any.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoint.h"
#include "elements/model/MyPoliLine.h"
#include "elements/model/ProgramLists.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "properties/EditHistory.h"

#include <QApplication>
#include <QMap>

#include <memory>
#include <vector>

inline void registerForPropertyTests()
{
    registerSchemeClasses();
    BuildElementMaps();
}

// Records what the editors write into the history. Elements records keep a
// text snapshot of each element so a test can undo them.
class FakeHistory : public IEditHistory
{
public:
    struct PropRecord {
        QString NameEng, NameRus;
        QVariant NewValue;
        std::vector<std::pair<TMyControl *, QVariant>> Old;
    };
    struct ElementsRecord {
        QString Caption;
        QList<TMyControl *> Elements;
    };
    std::vector<PropRecord> Props;
    std::vector<ElementsRecord> ElementRecords;

    int AddPropHistItem(const QString &NameEng, const QString &NameRus, TTypeKind,
                        const QVariant &NewValue) override
    {
        // The index of the new entry is its record number: the first call returns 0, the second 1.
        // Old starts empty and is filled by AddControlPropItem.
        Props.push_back({NameEng, NameRus, NewValue, {}});
        return int(Props.size()) - 1;
    }
    int AddPropHistItem(const QString &NameEng, const QString &NameRus, const TPersistent *) override
    {
        // An object value is not kept, so NewValue stays an invalid QVariant and a test can check
        // only the names.
        Props.push_back({NameEng, NameRus, {}, {}});
        return int(Props.size()) - 1;
    }
    void AddControlPropItem(int Record, TMyControl *MyControl, const QString &PropName) override
    {
        const TPropInfo *p = MyControl->ClassType()->FindProperty(PropName);
        // The value is read at the time of the call, so an element has to be recorded before its
        // property is changed. An unknown property is kept as an invalid QVariant, and a record
        // number out of range makes at() throw.
        Props.at(std::size_t(Record))
            .Old.emplace_back(MyControl, p ? GetPropValue(MyControl, *p) : QVariant());
    }
    void AddElementsHistItem(const QString &Caption, const QList<TMyControl *> &Elements) override
    {
        ElementRecords.push_back({Caption, Elements});
    }
    // Undoes the last property record.
    void UndoLastProp()
    {
        const PropRecord &r = Props.back();
        // Going backwards leaves the earliest value when an element was recorded twice: with old
        // values 1 and then 2, it sets 2 and finishes with 1. The property is looked up by the
        // record's NameEng, and an element without it is passed over. At least one record must
        // exist.
        for (auto it = r.Old.rbegin(); it != r.Old.rend(); ++it)
            if (const TPropInfo *p = it->first->ClassType()->FindProperty(r.NameEng))
                SetPropValue(it->first, *p, it->second);
        // r refers into Props, so the record can go only after the loop has finished with it.
        Props.pop_back();
    }
};

// Every stored value of an element's published properties, objects by their
// own properties ("Font.Name").
inline QMap<QString, QString> Snapshot(const TPersistent *e, const QString &prefix = {})
{
    QMap<QString, QString> m;
    for (const TPropInfo *p : e->ClassType()->Properties()) {
        if (p->Kind == tkMethod)
            continue;
        if (p->Kind == tkClass) {
            // A nested object adds its own properties under a longer prefix: Name inside Font
            // becomes "Font.Name". A null object, or a property without an object getter, adds no
            // keys at all.
            if (p->getObj)
                if (const TPersistent *o = p->getObj(e))
                    m.insert(Snapshot(o, prefix + p->Name + QLatin1Char('.')));
            continue;
        }
        m.insert(prefix + p->Name, GetPropValue(e, *p).toString());
    }
    return m;
}

// The keys whose values differ.
inline QStringList Changed(const QMap<QString, QString> &a, const QMap<QString, QString> &b)
{
    QStringList r;
    // Only the keys of a are visited, so a key found in b alone is not reported. A key missing
    // from b reads as an empty string and therefore counts as changed only if its value in a is
    // not empty.
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.value(it.key()) != it.value())
            r << it.key();
    return r;
}

// A canvas on screen with elements made by kind code.
class TestCanvas
{
public:
    TestCanvas()
    {
        box = std::make_unique<TMSB>(nullptr);
        box->resize(800, 600);
        box->show();
        // Lets the show and resize events be handled before a test uses the canvas.
        QApplication::processEvents();
    }
    TMyControl *Add(int Kind, int X = 40, int Y = 40)
    {
        // Null comes back when no class has this kind code or when the created component is not a
        // TMyControl, so callers that pass an uncertain code must check the result.
        TClass cls = GetClassByKind(Kind);
        if (!cls)
            return nullptr;
        auto *e = dynamic_cast<TMyControl *>(cls->CreateComponent(box.get()));
        if (!e)
            return nullptr;
        // Codes 171 to 177 also serve as the value of the Shape property: Kind 173 sets Shape to
        // 173.
        if (Kind >= 171 && Kind <= 177)
            if (const TPropInfo *p = e->ClassType()->FindProperty(QStringLiteral("Shape")))
                SetPropValue(e, *p, Kind);
        e->SetParent(box.get());
        if (auto *p = dynamic_cast<TMyPoliLine *>(e)) {
            p->SetBounds(X, Y, p->Width(), p->Height());
            // With the default X and Y of 40 the corner line runs (40, 50), (100, 50), (100, 90).
            // SetRect follows once all three points are in.
            p->Add(TPoint(X, Y + 10));
            p->Add(TPoint(X + 60, Y + 10));
            p->Add(TPoint(X + 60, Y + 50));
            p->SetRect();
        } else if (auto *c = dynamic_cast<TMyComponent *>(e)) {
            // The picture sits 4 pixels in from each edge, so the element is 8 larger both ways: a
            // picture 32 wide gives an element 40 wide.
            c->SetPictBounds(4, 4, c->PctWidth(), c->PctHeight());
            c->SetBounds(X, Y, c->PctWidth() + 8, c->PctHeight() + 8);
        } else
            e->SetBounds(X, Y, e->Width(), e->Height());
        e->SetMyLevel(1);
        return e;
    }
    std::unique_ptr<TMSB> box;
};
