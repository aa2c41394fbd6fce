/*
 * Builds the property rows for the selected elements, turns values into text and text back into
 * values, and applies an edited row to the selection. BuildInspectorItems takes the rows of the
 * first element, strikes those the other kinds cannot share, sorts them and fills in the common
 * values. ApplyInspectorValue parses one row with TProp::Value and then, depending on Mode, writes
 * to the listed elements with undo records or uses the value to widen or narrow the selection. The
 * kind filters narrow the same FList and keep the previous selection in FSelect. Rows are matched
 * to properties by caption, so captions must be unique.
 */
#include "properties/InspEngine.h"

#include "properties/Color.h"

#include "addressing/CIM.h"
#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/kinds/MyImage.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"
#include "foundation/vexUtils.h"
#include "platform/vcl/Graphics.h"
#include "properties/EditHistory.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>

// Entry of KindCombo that stands for no kind at all: kindFilter compares against it and brings
// back the selection saved in FSelect.
const QString AllKindsItem = QStringLiteral("<<Все>>");

namespace
{

// Tail of the text shown for a value outside its list. TProp::Value searches for it without the
// first two characters and reads the number between the brackets, so this string and listText must
// change together.
const QString kNotInList = QStringLiteral("] Нет в списке");

bool isColorName(const QString &Upper)
{
    // The comparison is exact, so the caller must pass the name in upper case. These properties
    // are shown through the colour captions and compared as plain numbers when filtering.
    return Upper == QLatin1String("COLOR") || Upper == QLatin1String("TITLECOLOR") ||
           Upper == QLatin1String("GRIDLINECOLOR");
}

bool isGeometry(const QString &Upper)
{
    // Expects an upper-case name. These are the values divided by 4 for display when Metric is on
    // and multiplied by 4 again when applied.
    return Upper == QLatin1String("LEFT") || Upper == QLatin1String("TOP") ||
           Upper == QLatin1String("WIDTH") || Upper == QLatin1String("HEIGHT") ||
           Upper == QLatin1String("PCTWIDTH") || Upper == QLatin1String("PCTHEIGHT");
}

// A colour as the colour picker names it to the user.
QString hexColor(qlonglong v)
{
    return ColorCaption(TColor(v));
}

// Index into a value list: below 0 the first caption, beyond it "[v] Нет в списке".
QString listText(const QStringList &List, qlonglong Index, qlonglong Shown)
{
    // With five captions, index 7 gives "[7] Нет в списке", which TProp::Value reads back as 7, so
    // a value outside the list survives an edit that leaves the text alone. For layers Index is
    // one less than Shown, because layers count from 1.
    if (Index < 0)
        return List.value(0);
    if (Index >= List.size())
        return QLatin1Char('[') + QString::number(Shown) + kNotInList;
    return List.at(int(Index));
}

QStringList colourNames()
{
    QStringList r;
    // Without a colour list the result is empty, and a colour number from 0 up is then shown in
    // the bracket form of listText.
    if (ElementColorList)
        for (int i = 0; i < ElementColorList->Count(); ++i)
            r << ElementColorList->Strings(i);
    return r;
}

template <class R> void fillCIM(TProp &Row, const TCIMDictionary<R> &D)
{
    // cb and cbKeys are parallel: the caption at position i belongs to the key at position i. Both
    // lookups, from key to caption and back, depend on this, so nothing may be added to one alone.
    for (const auto &i : D) {
        Row.cb << i.Name;
        Row.cbKeys.push_back(i.Key);
    }
}

const TPropInfo *findProp(const TPersistent *E, const QString &Name)
{
    // E must not be null. A null result is taken by the callers to mean that the element has no
    // such property, and they skip it.
    return E->ClassType()->FindProperty(Name);
}

bool sameValueType(const TPropInfo &A, const TPropInfo &B)
{
    // Decides whether one row may serve two kinds, as the same stored number has to mean the same
    // thing in both.
    if (A.Kind != B.Kind || A.IsBoolean != B.IsBoolean)
        return false;
    // Two separate enumeration descriptions still match if their name lists are equal, order
    // included. If just one side has a description, the types differ.
    if (A.Kind == tkEnumeration || A.Kind == tkSet)
        return A.Enum == B.Enum || (A.Enum && B.Enum && A.Enum->Names == B.Enum->Names);
    return A.HasRange == B.HasRange && A.MinValue == B.MinValue && A.MaxValue == B.MaxValue;
}

// Another element of the canvas that holds topology number N.
bool uriTakenByOther(TMyControl *E, qlonglong N)
{
    // Numbers of 0 and below count as unassigned and are never reported as taken, so several
    // elements may hold them.
    auto *canvas = N > 0 ? dynamic_cast<TComponent *>(E->Owner()) : nullptr;
    if (!canvas)
        return false;
    for (int i = 0; i < canvas->ComponentCount(); ++i)
        if (auto *c = dynamic_cast<TMyComponent *>(canvas->Components(i)); c && c != E && c->URI() == N)
            return true;
    return false;
}

int scrollOf(TMyControl *E, bool Horizontal)
{
    // valueText adds this offset to Left or Top and ApplyInspectorValue subtracts it, which keeps
    // the shown position independent of how far the canvas is scrolled.
    const TPoint p = E->ParentScrollPos();
    return Horizontal ? p.X : p.Y;
}

} // namespace

QString PropValueText(const TPersistent *Instance, const TPropInfo &Info)
{
    // A value with no name in the enumeration comes out as its number instead of an empty text.
    if (Info.Kind == tkEnumeration && Info.Enum) {
        const qlonglong v = GetPropValue(Instance, Info).toLongLong();
        return Info.Enum->Names.value(int(v), QString::number(v));
    }
    // The stored value is treated as a 32-bit mask, and SetToString makes the member text from it.
    if (Info.Kind == tkSet && Info.Enum)
        return SetToString(*Info.Enum, std::uint32_t(GetPropValue(Instance, Info).toLongLong()));
    if (Info.Kind == tkFloat)
        return FloatToStrNoExp(GetPropValue(Instance, Info).toDouble());
    return GetPropValue(Instance, Info).toString();
}

// ---------------------------------------------------------------- TProp values

std::optional<QVariant> TProp::Value() const
{
    // Parses the row text by kind; the order of the tests matters, since the special kinds must be
    // caught before the general integer reading at the end. An empty optional means that the text
    // cannot be read, and ApplyInspectorValue then refuses it with a message.
    const QString t = Text;
    // The frame row stores the name that belongs to the caption.
    if (MyKind == tkGoto && !EnumArray.isEmpty()) {
        // cb holds what the user sees and EnumArray the name to store at the same position. A text
        // that is not among the captions gives an empty name, not a refusal.
        const int i = cb.indexOf(t);
        return QVariant(i >= 0 && i < EnumArray.size() ? EnumArray.at(i) : QString());
    }
    if (Kind == tkUString || Kind == tkString || Kind == tkLString || Kind == tkWString)
        return QVariant(t);
    // The text is only passed along here. For an object the real value is in ObjClass, and for a
    // set LiveStateOfText parses the text at the time it is applied.
    if (Kind == tkClass || Kind == tkSet)
        return QVariant(t);
    if (Kind == tkFloat) {
        QString s = t.trimmed();
        // Both decimal signs are accepted: "1,5" and "1.5" give 1.5.
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? std::optional<QVariant>(d) : std::nullopt;
    }
    if (MyKind == tkE_CIM_ID) {
        const int i = cb.indexOf(t);
        // Stores the key, not the position in the list. A caption that is not found, including an
        // empty one, gives -1.
        return QVariant(qlonglong(i >= 0 ? cbKeys.at(std::size_t(i)) : -1));
    }
    if (MyKind == tkColor || Editor == peColor) {
        TColor c = 0;
        if (!ColorFromCaption(t, c))
            return std::nullopt;
        return QVariant(qlonglong(c));
    }
    const auto readInt = [](const QString &s, bool *ok) -> qlonglong {
        const QString x = s.trimmed();
        // A leading dollar sign marks hexadecimal, so "$1F" reads as 31 and "31" gives the same
        // number.
        if (x.startsWith(QLatin1Char('$')))
            return x.mid(1).toLongLong(ok, 16);
        return x.toLongLong(ok, 10);
    };
    std::optional<qlonglong> v;
    if (HasValueList()) {
        // The out-of-list form is tested first, because it is not one of the captions: "[7] Нет в
        // списке" yields 7. The number in brackets is already the stored value, so WithOne adds
        // nothing to it.
        const int at = t.indexOf(kNotInList.mid(2));
        if (at >= 3) {
            bool ok = false;
            const qlonglong n = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).toLongLong(&ok);
            v = ok ? n : 0;
        } else if (const int i = cb.indexOf(t); i >= 0)
            v = i + (WithOne ? 1 : 0);
        else if (WithOne)
            v = 0;
        else {
            // In a list counted from 0 a number may be typed in place of a caption. Other text
            // gives 0 and is not refused.
            bool ok = false;
            const qlonglong n = readInt(t, &ok);
            v = ok ? n : 0;
        }
    } else {
        bool ok = false;
        const qlonglong n = readInt(t, &ok);
        if (!ok)
            return std::nullopt;
        v = n;
    }
    // A typed count outside 1 to 3 is refused, whereas SetValue replaces such a count with 3.
    if (MyKind == tkCircleCount && (*v < 1 || *v > 3))
        return std::nullopt;
    return QVariant(*v);
}

void TProp::SetValue(const QVariant &V)
{
    // An invalid or empty value clears the text before any number conversion, so it does not turn
    // into "0".
    if (!V.isValid() || V.toString().isEmpty()) {
        Text.clear();
        return;
    }
    if (MyKind == tkColor || Editor == peColor)
        Text = hexColor(V.toLongLong());
    else if (MyKind == tkCircleCount) {
        const qlonglong n = V.toLongLong();
        // Counts of 1 to 3 are kept; both 0 and 7 become 3.
        Text = QString::number(n < 1 || n > 3 ? 3 : n);
    } else if (Kind == tkFloat)
        Text = FloatToStrNoExp(V.toDouble());
    else
        Text = V.toString();
}

// ---------------------------------------------------------------- rows

int TInspectorEngine::IndexOfCaption(const QString &Caption) const
{
    // Gives the first exact match, case included, or -1. It is used to keep captions unique while
    // rows are added and to find the row of a property when values are refreshed.
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].Caption == Caption)
            return int(i);
    return -1;
}

void TInspectorEngine::addPropertyRows(TMyControl *Element)
{
    // Makes one row per catalogued property of the element, with its starting text, choices,
    // editor and special kind. Only pointers are sorted; the order by name decides which property
    // keeps a caption that two of them share.
    std::vector<const TPropInfo *> props(Element->ClassType()->Properties().begin(),
                                         Element->ClassType()->Properties().end());
    std::sort(props.begin(), props.end(), [](const TPropInfo *a, const TPropInfo *b) {
        return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
    });
    for (const TPropInfo *info : props) {
        int group = 8, userID = 0;
        QString caption;
        bool visible = false;
        // A property that the catalogue does not know, or knows without a caption, gets no row
        // even with ShowAll on; ShowAll only lifts the visibility flag.
        if (!PropCatalogueItem(info->Name, group, userID, caption, visible) || caption.isEmpty())
            continue;
        if (!ShowAll && !visible)
            continue;
        // The first property in name order wins a shared caption. A second row with it could never
        // be reached, since IndexOfCaption stops at the first.
        if (IndexOfCaption(caption) >= 0)
            continue;
        auto row = std::make_unique<TProp>();
        TProp &r = *row;
        r.Kind = info->Kind;
        r.Group = group;
        r.UserID = userID;
        const QString upper = info->Name.toUpper();
        if (info->Kind == tkClass) {
            TPersistent *obj = info->getObj ? info->getObj(Element) : nullptr;
            const bool font = obj && obj->InheritsFrom(TFont::StaticClass());
            const bool picture =
                obj && info->ObjClass && info->ObjClass->ClassName().contains(QLatin1String("Picture"));
            // Among object properties only fonts and pictures are offered. One whose object is
            // null is left out as well.
            if (!font && !picture)
                continue;
            r.Text = QLatin1Char('(') + info->ObjClass->ClassName() + QLatin1Char(')');
            if (font) {
                // The row owns a separate object filled from the element. ApplyInspectorValue
                // later assigns it to each selected element that has the property.
                auto copy = std::make_unique<TFont>();
                copy->Assign(obj);
                r.ObjClass = std::move(copy);
                r.Editor = peFont;
            } else {
                auto copy = std::make_unique<TPictureProperty>();
                copy->Assign(obj);
                r.ObjClass = std::move(copy);
                r.Editor = pePicture;
            }
        } else if (info->isOrdinal() || info->Kind == tkFloat || info->isString()) {
            r.Text = ValueCaptionOf(PropValueText(Element, *info));
            if (upper == QLatin1String("MYLEVEL")) {
                r.cb = FLayers;
                r.WithOne = true;
                // A level below 1 is shown as the first layer. Level 3 gives index 2, and
                // TProp::Value adds the 1 back because of WithOne.
                const qlonglong v = std::max<qlonglong>(1, GetPropValue(Element, *info).toLongLong());
                r.Text = listText(r.cb, v - 1, v);
            } else if (upper.contains(QLatin1String("NCOLOR"))) {
                r.cb = colourNames();
                r.ColorSwatches = true;
                const qlonglong v = GetPropValue(Element, *info).toLongLong();
                r.Text = listText(r.cb, v, v);
            } else if (upper == QLatin1String("KADRGO")) {
                // The names stay with their captions: a chosen caption stores its name.
                if (KadrTargets)
                    r.Text = KadrTargets(Element, r.cb, r.EnumArray);
            } else if (upper == QLatin1String("E_CIM_BASEVOLTAGE") ||
                       upper == QLatin1String("E_CIM_FGROUPTYPE") ||
                       upper == QLatin1String("E_CIM_EQUIPKIND")) {
                if (upper == QLatin1String("E_CIM_BASEVOLTAGE"))
                    fillCIM(r, CIMBaseVoltages);
                else if (upper == QLatin1String("E_CIM_FGROUPTYPE"))
                    fillCIM(r, CIMTypeFGs);
                else
                    fillCIM(r, CIMEquipments);
                const int v = GetPropValue(Element, *info).toInt();
                // The number itself is not shown: a key missing from the dictionary leaves the
                // text empty.
                r.Text.clear();
                for (std::size_t i = 0; i < r.cbKeys.size(); ++i)
                    if (r.cbKeys[i] == v)
                        r.Text = r.cb.at(int(i));
            } else if (info->Kind == tkEnumeration && info->Enum)
                for (const QString &n : info->Enum->Names)
                    r.cb << ValueCaptionOf(n);
            // This chain is separate from the one above, so a property can get a value list there
            // and an editor here. The list is then dropped again below.
            if (upper == QLatin1String("PROGTU") || upper == QLatin1String("KADROUTFORM") ||
                upper == QLatin1String("REPORTEXCEL")) {
                r.Editor = peReport;
                r.ReportMode = upper == QLatin1String("REPORTEXCEL")   ? 0
                               : upper == QLatin1String("KADROUTFORM") ? 1
                                                                       : 2;
            } else if (upper == QLatin1String("CAPTION") || upper == QLatin1String("MYHINT") ||
                       upper == QLatin1String("TEXT"))
                r.Editor = peText;
            else if (upper == QLatin1String("TMA"))
                r.Editor = peTMA;
            else if (upper == QLatin1String("CP_NAME"))
                r.Editor = peCP;
            else if (upper == QLatin1String("CIM_CODE"))
                r.Editor = peCIMCode;
            else if (isColorName(upper)) {
                r.Editor = peColor;
                r.Text = hexColor(GetPropValue(Element, *info).toLongLong());
            }
            // A row with an editor of its own offers no value list, so choices collected above,
            // such as enumeration names, are removed.
            if (r.Editor != peNone)
                r.cb.clear();
            // MyKind steers how TProp::Value reads the text. A row marked tkNoStored is neither
            // written by SetPropValue nor recorded in the history.
            if (upper == QLatin1String("KADRGO"))
                r.MyKind = tkGoto;
            else if ((upper == QLatin1String("COLOR") && Element->MyTag_() == 98) ||
                     ((upper == QLatin1String("TITLECOLOR") || upper == QLatin1String("GRIDLINECOLOR")) &&
                      Element->MyTag_() == 90))
                r.MyKind = tkColor;
            else if (upper == QLatin1String("CIRCLECOUNT"))
                r.MyKind = tkCircleCount;
            else if (upper.startsWith(QLatin1String("E_CIM_")))
                r.MyKind = tkE_CIM_ID;
            else if (upper == QLatin1String("CIM_CODE") || upper == QLatin1String("CP_NAME") ||
                     upper == QLatin1String("PICTURENAME_"))
                r.MyKind = tkNoStored;
        } else
            continue;
        Rows.push_back({caption, std::move(row)});
    }
}

void TInspectorEngine::BuildInspectorItems(TListOfSelect *Select, TListOfSelect *List,
                                           const QStringList &Layers)
{
    // The lists are kept by pointer and used by later calls, so both must outlive the rows, until
    // ClearItems or the next build.
    FSelect = Select;
    FList = List;
    FLayers = Layers;
    Rows.clear();
    ssName.clear();
    KindCombo.clear();
    MyControlName.clear();
    PictFileName.clear();
    FMyControl = nullptr;
    if (!List || List->Count() == 0)
        return;
    FMyControl = List->Element(0);
    for (int i = 0; i < List->Count(); ++i) {
        TMyControl *e = List->Element(i);
        // One element stands for its whole kind: the rows depend on the class, so further elements
        // with the same label add nothing.
        if (!e || ssName.contains(e->KindLabel()))
            continue;
        ssName << e->KindLabel();
        // The first element supplies all rows. Other kinds can only strike some of them, which
        // leaves the properties common to the whole selection.
        if (i == 0) {
            addPropertyRows(e);
            continue;
        }
        QStringList captions;
        for (const TPropInfo *p : e->ClassType()->Properties())
            captions << PropCaptionOf(p->Name);
        for (TInspRow &r : Rows) {
            if (!captions.contains(r.Caption)) {
                // Rows are only marked inside these loops and erased together later, so the vector
                // does not change while it is being walked.
                r.Prop->DelItem = true;
                continue;
            }
            // One row, one value type: a number means the same member in
            // every kind or the row is not offered.
            const QString name = PropNameOfCaption(r.Caption);
            const TPropInfo *mine = findProp(FMyControl, name), *other = findProp(e, name);
            if (mine && other && !sameValueType(*mine, *other))
                r.Prop->DelItem = true;
        }
    }
    for (TInspRow &r : Rows) {
        const QString name = PropNameOfCaption(r.Caption);
        // These two are offered only while the selection is of a single kind.
        if (ssName.size() > 1 && (name.compare(QLatin1String("Shape"), Qt::CaseInsensitive) == 0 ||
                                  name.compare(QLatin1String("KadrGo"), Qt::CaseInsensitive) == 0))
            r.Prop->DelItem = true;
        // An address and a topology number belong to one element each.
        if (List->Count() > 1 && (name.compare(QLatin1String("TMA"), Qt::CaseInsensitive) == 0 ||
                                  name.compare(QLatin1String("URI"), Qt::CaseInsensitive) == 0))
            r.Prop->DelItem = true;
    }
    // This has to run before SortItems, because the group headers made there have no Prop and the
    // test reads it in every row.
    Rows.erase(std::remove_if(Rows.begin(), Rows.end(), [](const TInspRow &r) { return r.Prop->DelItem; }),
               Rows.end());
    SortItems();
    KindCombo = ssName;
    KindCombo.sort();
    // With a single kind left, its name becomes the current one. The entry for all kinds is added
    // only if Select holds elements, as otherwise kindFilter would have nothing to restore.
    if (KindCombo.size() == 1) {
        MyControlName = KindCombo.first();
        if (Select && Select->Count() > 0)
            KindCombo << AllKindsItem;
    }
    RefreshInspectorValues();
}

void TInspectorEngine::ClearItems()
{
    // Besides the rows, the pointers to the lists and to the element are dropped, so that later
    // calls return early instead of reaching lists that may be gone.
    Rows.clear();
    ssName.clear();
    KindCombo.clear();
    MyControlName.clear();
    FMyControl = nullptr;
    FSelect = nullptr;
    FList = nullptr;
}

void TInspectorEngine::SortItems()
{
    // Headers go; they are made again for the group order.
    Rows.erase(std::remove_if(Rows.begin(), Rows.end(), [](const TInspRow &r) { return !r.Prop; }),
               Rows.end());
    // The numbers are padded with zeros so that comparing strings gives numeric order: group 2
    // becomes "[02]" and sorts before "[10]". The caption follows and orders rows within one
    // group. It reads Prop, so the headers must already be gone.
    const auto key = [this](const TInspRow &r) {
        switch (SortMode) {
        case psmGroup:
            return QStringLiteral("[%1]").arg(r.Prop->Group, 2, 10, QLatin1Char('0')) + r.Caption;
        case psmUnsorted:
            return QStringLiteral("[%1]").arg(r.Prop->UserID, 3, 10, QLatin1Char('0')) + r.Caption;
        default:
            return r.Caption;
        }
    };
    std::stable_sort(Rows.begin(), Rows.end(), [&](const TInspRow &a, const TInspRow &b) {
        return QString::compare(key(a), key(b), Qt::CaseInsensitive) < 0;
    });
    if (SortMode != psmGroup)
        return;
    std::vector<TInspRow> out;
    // A starting value meant to differ from every real group, so that the first row also gets a
    // header.
    int group = -1000;
    for (TInspRow &r : Rows) {
        if (r.Prop->Group != group) {
            group = r.Prop->Group;
            // A header is a row with a null Prop, which other methods test before using a row. A
            // group without a name shows its number.
            out.push_back(
                {QStringLiteral("--- ") + GroupNames.value(group, QString::number(group)), nullptr});
        }
        // The rows own their TProp, so they are moved; the old vector is left with emptied rows
        // and is replaced below.
        out.push_back(std::move(r));
    }
    Rows = std::move(out);
}

QString TInspectorEngine::valueText(TMyControl *Element, const TPropInfo &Info, const TProp &Row) const
{
    // Gives the text of one property of one element, using the choices already held in the row.
    // ApplyInspectorValue has to undo each conversion made here, so the two must be changed
    // together.
    const QString upper = Info.Name.toUpper();
    QString text = ValueCaptionOf(PropValueText(Element, Info));
    // With Metric on, a stored 12 is shown as 3, and applying 3 multiplies it back to 12.
    const auto metric = [this](qlonglong v) { return Metric ? qlonglong(RoundHalfAway(v / 4.0)) : v; };
    if (upper == QLatin1String("LEFT") || upper == QLatin1String("TOP")) {
        const bool left = upper == QLatin1String("LEFT");
        // The shown position is that of the picture on the canvas. A Left of 100 with a scroll of
        // 30 and a picture offset of 5 is shown as 135.
        qlonglong v = GetPropValue(Element, Info).toLongLong() + scrollOf(Element, left);
        if (auto *c = dynamic_cast<TMyComponent *>(Element))
            v += left ? c->PctLeft() : c->PctTop();
        text = QString::number(metric(v));
    } else if (isGeometry(upper))
        text = QString::number(metric(GetPropValue(Element, Info).toLongLong()));
    else if (upper == QLatin1String("MYLEVEL")) {
        const qlonglong v = std::max<qlonglong>(1, GetPropValue(Element, Info).toLongLong());
        text = listText(Row.cb, v - 1, v);
    } else if (upper.contains(QLatin1String("NCOLOR"))) {
        const qlonglong v = GetPropValue(Element, Info).toLongLong();
        text = listText(Row.cb, v, v);
    } else if (upper.startsWith(QLatin1String("E_CIM_"))) {
        const int v = GetPropValue(Element, Info).toInt();
        text.clear();
        for (std::size_t i = 0; i < Row.cbKeys.size(); ++i)
            if (Row.cbKeys[i] == v)
                text = Row.cb.at(int(i));
    } else if (isColorName(upper))
        text = hexColor(GetPropValue(Element, Info).toLongLong());
    return text;
}

void TInspectorEngine::RefreshInspectorValues()
{
    // Only the first element's properties need a look, because the rows were made from them.
    if (!FList || FList->Count() == 0)
        return;
    TMyControl *first = FList->Element(0);
    for (const TPropInfo *info : first->ClassType()->Properties()) {
        const int at = IndexOfCaption(PropCaptionOf(info->Name));
        if (at < 0 || !Rows[std::size_t(at)].Prop)
            continue;
        TProp &row = *Rows[std::size_t(at)].Prop;
        // These rows keep the text they were built with or edited to, as their value is not a
        // plain one that can be compared here.
        if (info->Kind == tkClass || info->Kind == tkSet ||
            info->Name.compare(QLatin1String("KadrGo"), Qt::CaseInsensitive) == 0)
            continue;
        QString common;
        bool same = true;
        // The loop stops at the first difference. An element without the property counts as having
        // an empty text.
        for (int i = 0; i < FList->Count() && same; ++i) {
            TMyControl *e = FList->Element(i);
            const TPropInfo *p = e ? findProp(e, info->Name) : nullptr;
            const QString t = p ? valueText(e, *p, row) : QString();
            if (i == 0)
                common = t;
            else
                same = t == common;
        }
        // An empty text tells the user that the selected elements hold different values.
        row.Text = same ? common : QString();
    }
}

// ---------------------------------------------------------------- applying

bool TInspectorEngine::ApplyInspectorValue(int Item)
{
    // Group headers have no Prop and cannot be applied, the same as an index outside the rows.
    if (Item < 0 || Item >= int(Rows.size()) || !Rows[std::size_t(Item)].Prop)
        return false;
    TInspRow &rowRef = Rows[std::size_t(Item)];
    TProp &row = *rowRef.Prop;
    const QString caption = rowRef.Caption;
    const std::optional<QVariant> value = row.Value();
    const QString name = PropNameOfCaption(caption);
    const QString upper = name.toUpper();
    // Layers are numbered from 1: a text that names none is refused.
    const bool badLayer = upper == QLatin1String("MYLEVEL") && value && value->toLongLong() < 1;
    // Sets and objects pass this check, because their value does not come from the parsed text.
    if ((!value || badLayer) && row.Kind != tkSet && row.Kind != tkClass) {
        MessageDlgAtMouse(QStringLiteral("Задано неверное значение свойства \"") + caption + QLatin1Char('"'),
                          mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    QVariant v = value ? *value : QVariant();
    // A picture of no pixels is what the element's size setters ignore (only
    // a file giving one is refused, by the reader): nothing changes.
    if (Mode == imEdit && (upper == QLatin1String("PCTWIDTH") || upper == QLatin1String("PCTHEIGHT")) &&
        v.canConvert<qlonglong>() && v.toLongLong() <= 0) {
        RefreshInspectorValues();
        return true;
    }
    // Used by the two filter modes. Colours, layers and dictionary values are compared as stored
    // numbers, so this must take the same form as the result of valueCaption below.
    QString compare = row.Text;
    if (isColorName(upper) || upper.startsWith(QLatin1String("NCOLOR")) ||
        upper == QLatin1String("MYLEVEL") || row.MyKind == tkE_CIM_ID)
        compare = QString::number(v.toLongLong());
    // Turns shown units back into stored ones, the reverse of the division by 4 in valueText.
    const int factor = Metric && isGeometry(upper) ? 4 : 1;
    const bool editing = Mode == imEdit && FList;
    const bool stored = row.MyKind != tkNoStored && row.Kind != tkSet && row.Kind != tkClass;

    // The value element E receives (positions are kept relative to the
    // canvas and the picture, a text through the caption rule).
    const auto elementValue = [&](TMyControl *e, const TPropInfo &p) -> QVariant {
        if (upper == QLatin1String("LEFT") || upper == QLatin1String("TOP")) {
            const bool left = upper == QLatin1String("LEFT");
            // Reverses valueText: a typed 135 with a scroll of 30 and a picture offset of 5 stores
            // 100. The offsets are taken per element, so equal shown positions may mean different
            // stored ones.
            qlonglong n = v.toLongLong() * factor - scrollOf(e, left);
            if (auto *c = dynamic_cast<TMyComponent *>(e))
                n -= left ? c->PctLeft() : c->PctTop();
            return n;
        }
        if (isGeometry(upper))
            return v.toLongLong() * factor;
        if (upper == QLatin1String("TEXT")) {
            // The first "#" marks a joint. Typed "A#B" turns an old "xy" into "AxyB" and an old
            // "x#y" into "xABy"; typed "T" turns "x#y" into "xTy". With no mark on either side the
            // typed text simply replaces the old one.
            const QString T = v.toString(), S = PropValueText(e, p);
            const int ht = T.indexOf(QLatin1Char('#')), hs = S.indexOf(QLatin1Char('#'));
            if (ht >= 0) {
                const QString T1 = T.left(ht), T2 = T.mid(ht + 1);
                return hs >= 0 ? S.left(hs) + T1 + T2 + S.mid(hs + 1) : T1 + S + T2;
            }
            if (hs >= 0)
                return S.left(hs) + T + S.mid(hs + 1);
        }
        return v;
    };
    // Every element must be able to hold its value (and the file to read
    // it back) before anything changes.
    if (editing && stored)
        for (int i = 0; i < FList->Count(); ++i) {
            TMyControl *e = FList->Element(i);
            const TPropInfo *p = e ? findProp(e, name) : nullptr;
            // Only ordinal properties with a setter are checked for range; others go on to the
            // writing loop unchecked.
            if (!p || !p->hasSetter() || !p->isOrdinal())
                continue;
            const QVariant x = elementValue(e, *p);
            if (x.typeId() == QMetaType::QString)
                continue; // member names are checked by the setter's own list
            bool ok = false;
            const qlonglong n = x.toLongLong(&ok);
            // Checked for each element ahead of any write, so a refusal leaves the whole selection
            // as it was.
            if (upper == QLatin1String("URI") && ok && uriTakenByOther(e, n)) {
                MessageDlgAtMouse(QStringLiteral("Номер %1 уже есть у другого элемента схемы").arg(n),
                                  mtError, TMsgDlgButtons{mbOK}, 0);
                return false;
            }
            if (!ok || !PropOrdInRange(*p, n)) {
                MessageDlgAtMouse(QStringLiteral("Задано неверное значение свойства \"") + caption +
                                      QLatin1Char('"'),
                                  mtError, TMsgDlgButtons{mbOK}, 0);
                return false;
            }
        }

    // Stays -1 when there is no per-property record, which includes the whole-element case; the
    // writing loop then adds nothing to the history.
    int record = -1;
    if (Mode == imEdit && row.MyKind != tkNoStored && History) {
        // A picture changes with the name it is stored under, a text differs
        // per element: whole elements, so undo and redo give back what each
        // element had and received.
        if ((upper == QLatin1String("PICTURE") || upper == QLatin1String("TEXT")) && FList) {
            QList<TMyControl *> elements;
            for (int i = 0; i < FList->Count(); ++i)
                if (TMyControl *e = FList->Element(i); e && findProp(e, name))
                    elements << e;
            History->AddElementsHistItem(caption, elements);
        } else if (row.Kind == tkClass && row.ObjClass)
            record = History->AddPropHistItem(name, caption, row.ObjClass.get());
        else if (row.Kind == tkSet)
            // The states the elements receive, not the typed names.
            record = History->AddPropHistItem(name, caption, row.Kind,
                                              QVariant(qlonglong(LiveStateOfText(row.Text).toInt())));
        else
            record = History->AddPropHistItem(
                name, caption, row.Kind,
                factor != 1 && v.canConvert<qlonglong>() ? QVariant(v.toLongLong() * factor) : v);
    }
    // The text an element is matched by in the filter modes. An element without the property gives
    // an empty one.
    const auto valueCaption = [&name](TMyControl *e) {
        const TPropInfo *p = findProp(e, name);
        if (!p)
            return QString();
        if (isColorName(name.toUpper()) || name.toUpper().startsWith(QLatin1String("NCOLOR")) ||
            name.toUpper() == QLatin1String("MYLEVEL") || name.toUpper().startsWith(QLatin1String("E_CIM_")))
            return QString::number(GetPropValue(e, *p).toLongLong());
        return ValueCaptionOf(PropValueText(e, *p));
    };

    if (Mode == imFilterAdd && FMyControl) {
        // Adding looks through the whole canvas that owns the first element, not just the
        // selection. Invisible elements, those without the property and those already selected are
        // passed over.
        if (auto *canvas = dynamic_cast<TComponent *>(FMyControl->Owner()))
            for (int i = 0; i < canvas->ComponentCount(); ++i) {
                auto *e = dynamic_cast<TMyControl *>(canvas->Components(i));
                if (!e || e->Invisible() || !findProp(e, name) || e->Select())
                    continue;
                if (valueCaption(e) == compare) {
                    e->SetSelect(true);
                    FList->SetSel(e, true);
                }
            }
    } else if (FList) {
        TMyControl *last = nullptr;
        // Runs backwards because the keep filter takes elements out of the list as it goes, which
        // must not shift those still to be visited.
        for (int i = FList->Count() - 1; i >= 0; --i) {
            TMyControl *e = FList->Element(i);
            if (!e)
                continue;
            if (Mode == imFilterKeep) {
                if (valueCaption(e) != compare) {
                    e->SetSelect(false);
                    FList->SetSel(e, false);
                }
                continue;
            }
            const TPropInfo *p = findProp(e, name);
            if (!p)
                continue;
            // Called before the write below, while the element still has its previous value.
            if (record >= 0)
                History->AddControlPropItem(record, e, name);
            last = e;
            if (row.Kind == tkSet) {
                ApplyLiveStateText(e, row.Text);
            } else if (row.Kind == tkClass) {
                if (row.ObjClass && p->getObj)
                    if (TPersistent *target = p->getObj(e))
                        target->Assign(row.ObjClass.get());
                // Only the file name is kept, without folders. Backslashes are turned into slashes
                // first, since QFileInfo splits at those on every platform: "pics\a.bmp" gives
                // "a.bmp".
                if (upper == QLatin1String("PICTURE") && !PictFileName.isEmpty())
                    if (auto *image = dynamic_cast<TMyImage *>(e))
                        image->SetPictureName(
                            QFileInfo(QString(PictFileName).replace(QLatin1Char('\\'), QLatin1Char('/')))
                                .fileName());
            } else {
                const QVariant x = elementValue(e, *p);
                // The bounds must be adjusted before the property is written. The function
                // compares the new orientation with the element's present one, and after the write
                // there would be no difference left to act on.
                if (upper == QLatin1String("SHAPE"))
                    AdjustBoundsForOrientation(v.toInt(), false, e);
                else if (upper == QLatin1String("DIRECTION"))
                    AdjustBoundsForOrientation(v.toInt(), true, e);
                if (row.MyKind != tkNoStored && p->hasSetter())
                    SetPropValue(e, *p, x);
            }
            e->Invalidate();
        }
        if (Mode == imEdit && last) {
            // Reads the values back, so the rows show what the elements now hold and not just what
            // was typed.
            RefreshInspectorValues();
            last->Invalidate();
        }
    }
    // Comes last, after the final use of the row references, so a callback that rebuilds the rows
    // cannot leave them dangling here.
    if (Mode != imEdit && SelectAction && FList)
        SelectAction(FList->Count());
    return true;
}

ThvType AdjustBoundsForOrientation(int Value, bool IsDirection, TMyControl *Control)
{
    // Turns the bounds around their centre when the new shape or direction changes the
    // orientation, and returns the new orientation. It must be called while the control still has
    // its old value, since both TypeHV and ShapeValue are read as the present state.
    const ThvType o = IsDirection ? Control->hvType(TDirection(Value)) : Control->hvType(TShapeValue(Value));
    const ThvType p = Control->TypeHV();
    auto *mc = dynamic_cast<TMyComponent *>(Control);
    int left = Control->Left(), top = Control->Top(), w = Control->Width(), h = Control->Height();
    if (mc) {
        // For a TMyComponent the picture is what turns, so the work is done in the coordinates of
        // the parent; the control's own position is subtracted again at the end.
        left += mc->PctLeft();
        top += mc->PctTop();
        w = mc->PctWidth();
        h = mc->PctHeight();
    }
    // If either orientation is hvNo there is nothing to turn between, and the bounds stay
    // untouched.
    if (o == hvNo || p == hvNo)
        return o;
    if (o != p) {
        // Shifting by half the difference keeps the centre in place: 40 by 10 at (100, 50) gives a
        // = 15 and becomes 10 by 40 at (115, 35), with the centre still at (120, 55).
        const int a = RoundHalfAway((w - h) / 2.0);
        left += a;
        top -= a;
        std::swap(w, h);
    }
    if (!IsDirection) {
        const int present = Control->ShapeValue();
        // The lowest bit of the exclusive or tells whether the old and new values differ in
        // parity: 0 to 1 sets a new thickness, 1 to 3 does not. The thickness goes to the height
        // of a horizontal element and to the width otherwise.
        if (Control->MyTag_() == 20 && ((Value ^ present) & 1)) {
            const int thick = Value == 0 || Value == 2 ? 2 : 5;
            (o == hvHorizontal ? h : w) = thick;
        } else if (Control->MyTag_() == 30 && ((Value ^ present) & 1)) {
            static const int sizes[4][2] = {{4, 4}, {6, 5}, {4, 4}, {5, 6}};
            // The guard keeps the table index in range; another value leaves the size as the turn
            // above made it. Value 1 gives 6 by 5 and value 3 gives 5 by 6.
            if (Value >= 0 && Value < 4) {
                w = sizes[Value][0];
                h = sizes[Value][1];
            }
        }
    }
    if (mc)
        mc->SetPictBounds(left - Control->Left(), top - Control->Top(), w, h);
    else
        Control->SetBounds(left, top, w, h);
    return o;
}

void ApplyLiveStateText(TMyControl *Control, const QString &Text)
{
    // Only a TMyCompLive has these states, so other controls are passed over silently. The state
    // is set to the empty set first and then to the parsed one, so the new members do not meet the
    // old ones.
    auto *live = dynamic_cast<TMyCompLive *>(Control);
    if (!live)
        return;
    live->SetclState(TSetCompLiveState());
    live->SetclState(LiveStateOfText(Text));
}

TSetCompLiveState LiveStateOfText(const QString &Text)
{
    // Empty text means no states at all. Any other text gives at least clsVisible, even "[]" or a
    // list of unknown names.
    TSetCompLiveState s;
    if (Text.trimmed().isEmpty())
        return s;
    s.include(clsVisible);
    // The order must follow TCompLiveState from clsHandHard on, because the position found here is
    // added to that member. The entries are in lower case to match the lowered input.
    static const QStringList names = {
        QStringLiteral("clshandhard"),        QStringLiteral("clshand"),       QStringLiteral("clshandgraph"),
        QStringLiteral("clshandalt"),         QStringLiteral("clschanged"),    QStringLiteral("clsregl"),
        QStringLiteral("clsnotreal"),         QStringLiteral("clsnotnorm"),    QStringLiteral("clsloloalarm"),
        QStringLiteral("clsloalarm"),         QStringLiteral("clshialarm"),    QStringLiteral("clshihialarm"),
        QStringLiteral("clshandhardvisible"), QStringLiteral("clstsminzero"),  QStringLiteral("clstsmaxone"),
        QStringLiteral("clsmswitchlock"),     QStringLiteral("clssswitchlock")};
    QString t = Text;
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    for (const QString &part : t.split(QLatin1Char(','))) {
        // Names are matched without regard to case or surrounding spaces, and unknown ones are
        // skipped. "[clsHand, clsRegl]" finds positions 1 and 5 and adds the members that far
        // after clsHandHard.
        const int i = names.indexOf(part.trimmed().toLower());
        if (i >= 0)
            s.include(TCompLiveState(clsHandHard + i));
    }
    return s;
}

// ---------------------------------------------------------------- kind filters

void TInspectorEngine::kindFilter(const QString &K, bool Keep)
{
    // Keeps or removes one kind in the selection, or restores the saved selection. The select flag
    // of an element and its place in FList are always changed together, since drawing and editing
    // rely on separate halves of that state.
    if (!FList || !FSelect)
        return;
    const int before = FList->Count();
    TMyControl *last = nullptr;
    if (K == AllKindsItem) {
        if (FSelect->Count() > 0) {
            // The current elements lose their flag before the saved ones get it, so an element in
            // both lists ends up selected.
            for (int i = FList->Count() - 1; i >= 0; --i)
                if (TMyControl *e = FList->Element(i))
                    e->SetSelect(false);
            FList->Clear();
            for (int i = 0; i < FSelect->Count(); ++i)
                if (TMyControl *e = FSelect->Element(i)) {
                    e->SetSelect(true);
                    FList->SetSel(e, true);
                    last = e;
                }
            // The saved selection is used up: asking for all kinds again does nothing until
            // another filter has run.
            FSelect->Clear();
        }
    } else {
        // Saves the selection as it is just before this filter. Only one step is held, so a second
        // filter overwrites what the first one saved.
        FSelect->Clear();
        for (int i = 0; i < FList->Count(); ++i)
            if (TMyControl *e = FList->Element(i)) {
                e->SetSelect(true);
                FSelect->SetSel(e, true);
            }
        for (int i = FList->Count() - 1; i >= 0; --i) {
            TMyControl *e = FList->Element(i);
            if (!e)
                continue;
            const bool same = e->KindLabel().compare(K, Qt::CaseInsensitive) == 0;
            // With Keep set, elements of other kinds go; without it, those of the kind K go.
            if (same != Keep) {
                e->SetSelect(false);
                FList->SetSel(e, false);
                last = e;
            }
        }
    }
    // A change is judged by the count alone. If it is the same as before, there is neither a
    // repaint nor a call of SelectAction.
    if (FList->Count() != before) {
        if (last && last->Parent())
            last->Parent()->Invalidate();
        if (SelectAction)
            SelectAction(FList->Count());
    }
}

void TInspectorEngine::KeepKindInSelection(const QString &KindLabel)
{
    kindFilter(KindLabel, true);
}

void TInspectorEngine::RemoveKindFromSelection(const QString &KindLabel)
{
    // The elements removed here remain in FSelect, so choosing AllKindsItem afterwards selects
    // them again.
    kindFilter(KindLabel, false);
}
