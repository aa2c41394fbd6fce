#pragma once

// The group inspector's engine: the catalogue of property captions
// (Kelva.pec or the built-in one), the rows common to the selected elements
// with their values, and a typed value applied to every selected element as
// one undo record, or used to narrow or widen the selection.

#include "elements/model/MyComp.h"
#include "elements/model/MyControl_Types.h"
#include "platform/vcl/Classes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IEditHistory;
class TListOfSelect;
class TMyControl;

// ---------------------------------------------------------------- catalogue

struct TPropCompName {
    QString NameProp; // property name, or value text of a value entry
    QString Name;     // caption
    int Group = 8;
    int UserID = 0;
    bool Visible = true;
};

extern std::vector<TPropCompName> PropCaptions;
extern std::vector<TPropCompName> ValueCaptions;
extern const QStringList GroupNames;
// The catalogue file of the current folder.
extern const QString PropCatalogueFileName;

// From Kelva.pec when it exists (completed once per run from the built-in
// lines), otherwise the built-in catalogue.
void LoadPropCaptions();
void LoadBuiltinCatalogue();
// Appends the built-in entries the file lacks to the arrays and to the file.
void AppendMissingCatalogue();
// The first caption of Props that an earlier entry already has, letter case
// ignored (a row is found by its caption); empty when all differ.
QString DuplicateCaption(const std::vector<TPropCompName> &Props);
// Writes the file anew: Props in the given order, then ValueCaptions, in
// the encoding the catalogue's last read of the file found. The old file
// stays whole when the write fails or two captions collide, and while what
// the catalogue holds was made of a failed read of it (false; Why then says
// why the write failed or was refused).
bool SavePropCaptions(const std::vector<TPropCompName> &Props, QString *Why = nullptr);
// Why the catalogue in memory may not be written over the file: it was made
// of a failed read of it (names the file and the system's reason). Empty once
// the catalogue has read the file whole or found none.
QString PropCatalogueWriteRefusal();
// The built-in lines.
const QStringList &BuiltinCatalogueLines();
// Whether the catalogue is complete (built-in loaded or merged once).
bool PropCatalogueComplete();
void ResetPropCatalogue();

// "[GG]caption": group and trimmed caption; otherwise group 8 and the whole rest.
void SplitGroupCaption(const QString &Rest, int &Group, QString &Caption);
QString PropCaptionOf(const QString &Name);
bool PropCatalogueItem(const QString &Name, int &Group, int &UserID, QString &Caption, bool &Visible);
QString PropNameOfCaption(const QString &Caption);
QString ValueCaptionOf(const QString &Text);

// ---------------------------------------------------------------- rows

enum TMyTypeKind { tkMyUnknown, tkGoto, tkColor, tkCircleCount, tkE_CIM_ID, tkNoStored };
// The value editor a row opens.
enum TPropEditor { peNone, peColor, peReport, peText, peTMA, peCP, peCIMCode, peFont, pePicture };

class TProp
{
public:
    QString Text;
    std::unique_ptr<TPersistent> ObjClass; // font or picture copy
    TPropEditor Editor = peNone;
    int ReportMode = 0; // peReport: 0 ReportEXCEL, 1 KadrOutForm, 2 ProgTU
    bool DelItem = false;
    bool WithOne = false;
    QStringList cb;          // value list
    std::vector<int> cbKeys; // identifiers of the value list (CIM rows)
    QStringList EnumArray;   // frame row: the stored values of the captions
    bool ColorSwatches = false;
    TTypeKind Kind = tkUnknown;
    TMyTypeKind MyKind = tkMyUnknown;
    int Group = 8, UserID = 0;

    // The edited text as a property value; empty when the text is unusable.
    std::optional<QVariant> Value() const;
    void SetValue(const QVariant &V);
    bool HasValueList() const { return !cb.isEmpty() || Kind == tkEnumeration; }
};

struct TInspRow {
    QString Caption;
    std::unique_ptr<TProp> Prop; // none for a group header
};

enum TInspMode { imEdit, imFilterKeep, imFilterAdd };
enum TPropsSortMode { psmAlphabetic, psmGroup, psmUnsorted };

extern const QString AllKindsItem; // "<<Все>>"

class TInspectorEngine
{
public:
    std::vector<TInspRow> Rows;
    QStringList ssName;    // distinct kind labels of the selection
    QString MyControlName; // the kind shown as current
    TMyControl *FMyControl = nullptr;
    QStringList KindCombo; // items of "Оставить" and "Удалить"

    TInspMode Mode = imEdit;
    bool ShowAll = false; // "Все" instead of "Только выбранные"
    TPropsSortMode SortMode = psmAlphabetic;
    bool Metric = false; // coordinates in units of 4 pixels
    // The file last chosen for a picture row; a picture element takes its name.
    QString PictFileName;
    IEditHistory *History = nullptr;
    // The editor's reaction to a new selection count.
    std::function<void(int Count)> SelectAction;
    // Jump targets: captions and names of the server schemes; returns the
    // caption of Element's target.
    std::function<QString(TMyControl *Element, QStringList &Captions, QStringList &Names)> KadrTargets;

    void BuildInspectorItems(TListOfSelect *Select, TListOfSelect *List, const QStringList &Layers);
    void RefreshInspectorValues();
    // False when the row's text gives no value (the error is shown).
    bool ApplyInspectorValue(int Item);
    void KeepKindInSelection(const QString &KindLabel);
    void RemoveKindFromSelection(const QString &KindLabel);
    void SortItems();
    // Forgets the rows and the selection (the canvas is going).
    void ClearItems();
    int IndexOfCaption(const QString &Caption) const;
    TListOfSelect *Selection() const { return FList; }
    TListOfSelect *SavedSelection() const { return FSelect; }

private:
    void addPropertyRows(TMyControl *Element);
    QString valueText(TMyControl *Element, const TPropInfo &Info, const TProp &Row) const;
    void kindFilter(const QString &K, bool Keep);
    TListOfSelect *FSelect = nullptr;
    TListOfSelect *FList = nullptr;
    QStringList FLayers;
};

// Turns an element's bounds when its shape (or direction) changes orientation.
ThvType AdjustBoundsForOrientation(int Value, bool IsDirection, TMyControl *Control);
// clState from a comma-separated list of state names.
void ApplyLiveStateText(TMyControl *Control, const QString &Text);
// The states such a list names (clsVisible with any of them).
TSetCompLiveState LiveStateOfText(const QString &Text);
// The value of a property as the catalogue names it: member names of
// enumerations ("True", "taCenter"), numbers, texts, sets.
QString PropValueText(const TPersistent *Instance, const TPropInfo &Info);
