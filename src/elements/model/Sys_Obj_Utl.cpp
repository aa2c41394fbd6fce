/*
 * Keeps the table of element kinds, finds the class behind a palette code, and manages the library
 * of user-made elements in memory, in a file and in the database. Fixed, map and custom kinds
 * share one kind map, where the custom ones sit at the end so that they can be replaced alone. A
 * library is three lists; an element and its script are joined by the number stored as the object
 * of both entries, not by position. Writers check the lists before storing them, and a snapshot of
 * the scripts tells which are already stored. initializeSys_Obj_Utl has to run first.
 */
#include "elements/model/Sys_Obj_Utl.h"

#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "platform/core/AnsiText.h"
#include "platform/core/HeldFile.h"
#include "platform/core/IniFile.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleSession.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

// ---------------------------------------------------------------- kind table

namespace
{

// The rows in their stored order; every count below follows the rows.
constexpr TCodeMapEntry CodeMap[] = {
    {etKindOnly, 233, "Автомат"},
    {etTagAndKind, 55, "Сдвоенный реактор"},
    {etTagOnly, 191, "Арматура"},
    {etTagAndKind, 105, "БСК"},
    {etKindOnly, 411, "Вентиль"},
    {etTagAndKind, 430, "Резервуар"},
    {etTagAndKind, 420, "Выключатель"},
    {etKindOnly, 406, "Выключатель фигурный"},
    {etKindOnly, 238, "Выключатель Нагрузки"},
    {etTagAndKind, 50, "Реактор"},
    {etTagAndKind, 40, "Генератор"},
    {etTagAndKind, 610, "Графическая авария"},
    {etTagAndKind, 110, "ДГК"},
    {etTagOnly, 750, "Живой объект ГИС"},
    {etTagOnly, 410, "Задвижка, Вентиль, Клапан"},
    {etKindOnly, 410, "Задвижка"},
    {etKindOnly, 412, "Задвижка с электроприв."},
    {etTagAndKind, 205, "Заземляющий нож"},
    {etTagAndKind, 207, "Замыкатель"},
    {etTagAndKind, 116, "Земля Длинная"},
    {etTagAndKind, 240, "Земля Короткая"},
    {etTagAndKind, 245, "Земля Короткая Абонентская"},
    {etTagAndKind, 173, "Индуктивность"},
    {etTagAndKind, 96, "Инструкция"},
    {etTagAndKind, 60, "Кабельная воронка"},
    {etTagOnly, 752, "Клапан ГИС"},
    {etKindOnly, 413, "Клапан Обратный"},
    {etKindOnly, 414, "Клапан Регулирующий"},
    {etKindOnly, 415, "Клапан Предохранительный"},
    {etKindOnly, 418, "Клапан Дроссельный"},
    {etTagAndKind, 98, "Кнопка"},
    {etTagOnly, 232, "Коммутационный аппарат"},
    {etTagAndKind, 174, "Конденсатор"},
    {etKindOnly, 193, "Конденсационный горшок"},
    {etKindOnly, 234, "Контактор"},
    {etKindOnly, 237, "Короткозамыкатель"},
    {etKindOnly, 416, "Кран Шаровый"},
    {etKindOnly, 417, "Кран Дисковый"},
    {etTagAndKind, 115, "КСН"},
    {etTagOnly, 20, "Линия, Шина"},
    {etKindOnly, 15, "Линия изогнутая"},
    {etKindOnly, 20, "Линия прямая"},
    {etTagAndKind, 165, "ЛРТ"},
    {etTagAndKind, 170, "Магнитный пускатель"},
    {etTagAndKind, 235, "Многополюсный переключатель"},
    {etKindOnly, 407, "Насос"},
    {etKindOnly, 236, "Отделитель"},
    {etTagAndKind, 203, "Переносное заземление(стационарное)"},
    {etTagOnly, 15, "Полилиния"},
    {etTagAndKind, 120, "Предохранитель"},
    {etTagAndKind, 500, "Прочее"},
    {etTagAndKind, 172, "Прямоугольник"},
    {etKindOnly, 182, "Прямоугольник - Шина ТП"},
    {etTagAndKind, 80, "Раздел линии"},
    {etTagAndKind, 220, "Размыкающие ножи"},
    {etTagAndKind, 210, "Разъединитель"},
    {etKindOnly, 232, "Разъединитель (рубильник)"},
    {etTagAndKind, 200, "Разъединитель + земля"},
    {etKindOnly, 192, "Расходомерная шайба"},
    {etTagAndKind, 135, "Разрядник (РВС,РВП,РВО)"},
    {etKindOnly, 419, "Регулятор Давления"},
    {etTagAndKind, 10, "Рисунок"},
    {etTagAndKind, 176, "Ромб"},
    {etKindOnly, 186, "Ромб - Шина ТП"},
    {etTagAndKind, 615, "Сигнальная авария"},
    {etTagOnly, 700, "Статический объект ГИС"},
    {etTagAndKind, 90, "Таблица"},
    {etTagAndKind, 94, "Текст"},
    {etTagAndKind, 600, "Текстовая авария"},
    {etTagAndKind, 440, "Текущее значение"},
    {etTagAndKind, 70, "Тележка выкатная"},
    {etTagOnly, 701, "Тепловая камера"},
    {etTagAndKind, 30, "Точка соединения"},
    {etTagAndKind, 150, "Трансформатор 2 обмотки"},
    {etTagAndKind, 160, "Трансформатор 3 обмотки"},
    {etTagAndKind, 155, "Трансформатор тока"},
    {etTagAndKind, 175, "Трапеция"},
    {etKindOnly, 185, "Трапеция - Шина ТП"},
    {etTagAndKind, 435, "Тренд"},
    {etTagAndKind, 177, "Треугольник"},
    {etTagOnly, 751, "Участок трубопровода"},
    {etTagOnly, 400, "Фигура Живая"},
    {etKindOnly, 401, "Фигура Живая (Круг)"},
    {etKindOnly, 402, "Фигура Живая (Прямоуг.)"},
    {etKindOnly, 403, "Фигура Живая (Ромб)"},
    {etKindOnly, 404, "Фигура Живая (\"Лыжи\")"},
    {etKindOnly, 405, "Фигура Живая (\"Пи\")"},
    {etKindOnly, 191, "Фильтр-грязевик"},
    {etKindOnly, 16, "Шина изогнутая"},
    {etKindOnly, 21, "Шина прямая"},
    {etKindOnly, 25, "Шина ТП"},
    {etTagAndKind, 171, "Эллипс"},
    {etKindOnly, 181, "Эллипс - Шина ТП"},
};

// Size of ElementKindMap with the fixed and map kinds alone. Custom kinds start at this index, and
// AppendCustomKinds cuts the map back to it before adding them again.
int KindMapBase = 0;

} // namespace

TKindMap ElementTagMap;
TKindMap ElementKindMap;
std::function<std::vector<TGISObjKind>()> GISObjKindListProvider;

std::span<const TCodeMapEntry> ElementCodeMap()
{
    return CodeMap;
}

// Pads with spaces to 23 characters: "Насос" has 5 and gets 18 more. A longer caption is not cut,
// so the result can exceed 23.
QString PadKindCaption(const QString &Caption)
{
    return Caption.leftJustified(23, QLatin1Char(' '));
}

// Searches from the front, so where two entries share a code the earlier one answers; in
// ElementKindMap that puts a fixed row ahead of a map or custom kind. Found may be null; it lets
// the caller tell a missing code from an empty caption.
QString MapCaption(const TKindMap &Map, int Code, bool *Found)
{
    for (const TKindMapEntry &e : Map)
        if (e.Value == Code) {
            if (Found)
                *Found = true;
            return e.Name;
        }
    if (Found)
        *Found = false;
    return {};
}

// Builds both maps anew, which also drops the custom kinds from ElementKindMap; AppendCustomKinds
// has to follow for them to appear again.
void BuildElementMaps()
{
    ElementTagMap.clear();
    ElementKindMap.clear();
    const std::size_t rows = std::size(CodeMap);
    ElementTagMap.reserve(rows);
    ElementKindMap.reserve(rows);
    for (const TCodeMapEntry &row : CodeMap) {
        const TKindMapEntry e{row.Value, PadKindCaption(QString::fromUtf8(row.Name))};
        // One number can mean different things in the two maps: 191 is "Арматура" as a tag and
        // "Фильтр-грязевик" as a kind. A row marked etTagAndKind passes both tests and lands in
        // both maps.
        if (row.Tag != etKindOnly)
            ElementTagMap.push_back(e);
        if (row.Tag != etTagOnly)
            ElementKindMap.push_back(e);
    }
    // Space was reserved for every row, but rows marked etKindOnly were left out. The kind map
    // keeps its spare room because more entries follow.
    ElementTagMap.shrink_to_fit();
    // The provider is optional; calling an empty std::function would throw, so without one the map
    // simply has no map kinds.
    if (GISObjKindListProvider) {
        std::vector<TGISObjKind> kinds = GISObjKindListProvider();
        // A stable sort keeps kinds of equal name in the order the provider gave them.
        std::stable_sort(kinds.begin(), kinds.end(),
                         [](const TGISObjKind &a, const TGISObjKind &b) { return a.Name < b.Name; });
        // Map kinds are numbered from 600, so kind 3 gets code 603. Their captions are not padded,
        // unlike those of the fixed rows.
        for (const TGISObjKind &k : kinds)
            ElementKindMap.push_back({600 + k.Kind, QStringLiteral("Карта: ") + k.Name});
    }
    // Taken after the map kinds are in; taken earlier, the next AppendCustomKinds would cut them
    // off.
    KindMapBase = int(ElementKindMap.size());
}

int ElementKindMapBase()
{
    return KindMapBase;
}

// ---------------------------------------------------------------- factory

namespace
{

// Pairs a palette code with the name of its class. The name is text, so the class itself need not
// be known here.
struct TKindClass {
    int Kind;
    const char *ClassName;
};

// Palette codes and their element classes.
constexpr TKindClass KindClasses[] = {
    {10, "TMyImage"},
    {15, "TMyPoliLine"},
    {20, "TLine"},
    {30, "TMyPoint"},
    {40, "TGen1"},
    {50, "TGen2"},
    {55, "TActivator"},
    {60, "TCabel"},
    {70, "TTelega"},
    {80, "TDivision"},
    {90, "TvexTable"},
    {94, "TvexText"},
    {96, "TvexInstr"},
    {98, "TvexButton"},
    {105, "TBsk"},
    {110, "TDgk"},
    {115, "TKsn"},
    {116, "TKsnEarth"},
    {120, "TPrez"},
    {135, "TRvs"},
    {150, "TTrans_2"},
    {155, "TTrans_C"},
    {160, "TTrans_3"},
    {165, "TTrans_LR"},
    {170, "TMagneticActuator"},
    {171, "TFigure"},
    {172, "TFigure"},
    {173, "TFigure"},
    {174, "TFigure"},
    {175, "TFigure"},
    {176, "TFigure"},
    {177, "TFigure"},
    {191, "TArmature"},
    {200, "TOff_Ground"},
    {203, "TBus_On_Grnd"},
    {205, "TShOff_Ground"},
    {207, "TLongOff"},
    {210, "TOff_Knife"},
    {220, "TOn_Knife"},
    {232, "TOffOn"},
    {235, "TMultiSwitch"},
    {240, "TGround"},
    {400, "TMotor"},
    {410, "TGate"},
    {420, "TLive"},
    {430, "TBochka"},
    {435, "TTrend"},
    {440, "TCurrent"},
    {500, "TAny"},
    {600, "TSAccid"},
    {610, "TBAccid"},
    {615, "TSSAccid"},
    // Map-bound elements, found by name so this unit needs no map unit.
    {700, "TGISComp"},
    {701, "TGISCamera"},
    {750, "TGISCompLive"},
    {751, "TGISPipe"},
    {752, "TGISValve"},
};

} // namespace

// Several codes may share a class: 171 to 177 all give "TFigure". A code can have a caption and
// still no class row, as 411 does, and then the result is empty.
QString ClassNameByKind(int Kind)
{
    for (const TKindClass &k : KindClasses)
        if (k.Kind == Kind)
            return QString::fromLatin1(k.ClassName);
    return {};
}

// Gives nullptr for a code without a row; for the others the result is whatever GetClass finds
// under the name.
TClass GetClassByKind(int Kind)
{
    const QString name = ClassNameByKind(Kind);
    return name.isEmpty() ? nullptr : GetClass(name);
}

// ---------------------------------------------------------------- TCustCompList

TCustCompList::~TCustCompList()
{
    // The base destructor frees items without our hooks.
    for (int i = 0; i < Count(); ++i)
        delete GetCompData(i);
    // The call is qualified because the override in this class would delete the records a second
    // time.
    TDataList::ClearItems();
}

// The number travels in the object pointer of the entry, so that pointer is a plain integer and
// must not be dereferenced. LibID and KindFlags go into a record which the list owns. The result
// is the index of the entry, which can be an existing one if the list ignores duplicates.
int TCustCompList::AddComp(const QString &CompName, int CustomTag, int LibID, TMyKindFlags KindFlags)
{
    return addOwned(CompName, reinterpret_cast<void *>(qintptr(CustomTag)),
                    std::make_unique<TCustCompData>(TCustCompData{LibID, KindFlags}));
}

int TCustCompList::addOwned(const QString &S, void *AObject, std::unique_ptr<TCustCompData> Data)
{
    // A sorted list ignores a second entry of a name: the entry there keeps
    // its record, and the refused one is freed here.
    int at = -1;
    // The test comes before AddData so that the new record is never attached to an entry that
    // already has one; Data then frees it on return.
    if (Sorted() && Duplicates() == dupIgnore && Find(S, at))
        return at;
    // Data keeps ownership until AddData has returned, so an exception there frees the record.
    // Only afterwards does release hand it to the list.
    const int i = AddData(S, AObject, Data.get());
    Data.release();
    return i;
}

// The pointer is borrowed: the record stays with the list and is gone once the item is deleted or
// the list cleared.
PCustCompData TCustCompList::GetCompData(int Index) const
{
    return static_cast<PCustCompData>(GetData(Index));
}

// The list deletes the stored record together with its item, so lpCompData must come from new and
// must not be shared with another list.
void TCustCompList::PutCompData(int Index, PCustCompData lpCompData)
{
    PutData(Index, lpCompData);
}

// Copies names, objects and records. Source must be a different list, because this one is cleared
// before Source is read.
void TCustCompList::Assign(const TStringList &Source)
{
    BeginUpdate();
    Clear();
    // A plain TStringList has no records; the cast then gives null and each entry gets a default
    // record instead.
    const auto *src = dynamic_cast<const TCustCompList *>(&Source);
    for (int i = 0; i < Source.Count(); ++i) {
        TCustCompData d;
        // The record is copied by value, so each list owns its own and either can be destroyed
        // first.
        if (src && src->GetCompData(i))
            d = *src->GetCompData(i);
        addOwned(Source.Strings(i), Source.Objects(i), std::make_unique<TCustCompData>(d));
    }
    EndUpdate();
}

void TCustCompList::DeleteItem(int Index)
{
    // The record is freed while Index still points at its item; after the base call the index
    // would belong to the next one.
    delete GetCompData(Index);
    TDataList::DeleteItem(Index);
}

void TCustCompList::ClearItems()
{
    for (int i = 0; i < Count(); ++i)
        delete GetCompData(i);
    TDataList::ClearItems();
}

// Replaces the custom part of ElementKindMap with the present entries of this list. It also leaves
// the list sorted by name, so indexes taken before the call may no longer fit.
void TCustCompList::AppendCustomKinds()
{
    // Cutting back to the base first makes repeated calls harmless: without it each call would add
    // every custom kind again.
    ElementKindMap.resize(std::size_t(KindMapBase));
    SetSorted(true);
    // Custom kinds are numbered from 500, so element number 7 gets code 507.
    for (int i = 0; i < Count(); ++i)
        ElementKindMap.push_back({500 + CustomTag(i), Strings(i)});
}

// ---------------------------------------------------------------- the library

namespace
{

// The program-wide library. LibsList holds names with the library number as object, CompsList
// names with the element number, ScriptsList script texts with the same element number. CompsList
// gets sorted by name and ScriptsList does not follow, so a script must be looked up by number,
// never by the index of its element.
TStringList LibsList;
TCustCompList CompsList;
TStringList ScriptsList;

// Reads back the number that intObj stored as an object. Both go through qintptr because int and a
// pointer may differ in size.
int objInt(const TStringList *L, int i)
{
    return int(reinterpret_cast<qintptr>(L->Objects(i)));
}

void *intObj(int v)
{
    return reinterpret_cast<void *>(qintptr(v));
}

constexpr QChar ScriptQuote(u'`');

// Spaces around the number are accepted, but empty text is not a number and raises EConvertError,
// as does anything else toInt refuses.
int strictInt(const QString &S)
{
    bool ok = false;
    const int v = S.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(S.trimmed()));
    return v;
}

// A script line may hold the quote followed by "/", which would end the
// script on reading: the quote, n backslashes and "/" are written with
// n + 1 backslashes and read back with one less.
QString escapeScriptLine(const QString &Line)
{
    QString out;
    out.reserve(Line.size());
    for (int i = 0; i < Line.size(); ++i) {
        out += Line[i];
        if (Line[i] != ScriptQuote)
            continue;
        // Counts past the backslashes after the quote. "`/" is written as "`\/" and "`\/" as
        // "`\\/", while "`\a" stays as it is because no slash follows. No escaped line can
        // therefore contain "`/".
        int j = i + 1;
        while (j < Line.size() && Line[j] == u'\\')
            ++j;
        if (j < Line.size() && Line[j] == u'/')
            out += u'\\';
    }
    return out;
}

QString unescapeScriptLine(const QString &Line)
{
    QString out;
    out.reserve(Line.size());
    for (int i = 0; i < Line.size(); ++i) {
        out += Line[i];
        if (Line[i] != ScriptQuote)
            continue;
        int j = i + 1;
        while (j < Line.size() && Line[j] == u'\\')
            ++j;
        // At least one backslash is needed, so a bare "`/" passes unchanged. For "`\/" the step
        // moves i to the backslash and the loop then goes on to the slash, which gives "`/".
        if (j > i + 1 && j < Line.size() && Line[j] == u'/')
            ++i; // drop one backslash
    }
    return out;
}

// Looks for the mark anywhere in the line, which works because escapeScriptLine leaves no "`/" in
// the script text itself.
bool endsScript(const QString &Line)
{
    return Line.contains(QStringLiteral("`/"));
}

// The scripts of the library as last read from or written to storage.
QHash<int, QString> &persistedScripts()
{
    // Keyed by element number. It describes storage, not the lists in memory, so editing the lists
    // must not change it.
    static QHash<int, QString> h;
    return h;
}

// Replaces the snapshot with the scripts now in CustomScripts. Call it when the lists and the
// storage agree, that is after a load or a successful save.
void rememberPersisted()
{
    QHash<int, QString> &h = persistedScripts();
    // Without this, an element that was removed from the library would still count as stored.
    h.clear();
    for (int i = 0; i < CustomScripts->Count(); ++i)
        h.insert(objInt(CustomScripts, i), CustomScripts->Strings(i));
}

// "File, line N: text" of a damaged library file.
QString atLine(const QString &FileName, int Line, const QString &Text)
{
    return QStringLiteral("Файл %1, строка %2: %3").arg(FileName).arg(Line).arg(Text);
}

} // namespace

// These point at the static lists above, so callers may change the contents but must not delete
// the lists.
TStringList *CustomLibs = &LibsList;
TCustCompList *CustomComps = &CompsList;
TStringList *CustomScripts = &ScriptsList;

QString CustomCompFileName()
{
    return QStringLiteral("CustomComp.lbr");
}

int CustomCompCount()
{
    return CustomComps->Count();
}

// Gives 0 for an empty library, so the first element gets number 1.
int MaxCustomTag()
{
    int m = 0;
    for (int i = 0; i < CustomComps->Count(); ++i)
        m = std::max(m, CustomComps->CustomTag(i));
    return m;
}

// The highest library number in use, or 0 when there are no libraries or none is above zero.
int MaxCustomLibID()
{
    int m = 0;
    for (int i = 0; i < CustomLibs->Count(); ++i)
        m = std::max(m, objInt(CustomLibs, i));
    return m;
}

// Compares the whole text exactly. If two elements have the same script, the one earlier in the
// list is returned; -1 means that none has it.
int CustomTagOfScript(const QString &Script)
{
    for (int i = 0; i < CustomScripts->Count(); ++i)
        if (CustomScripts->Strings(i) == Script)
            return objInt(CustomScripts, i);
    return -1;
}

// Succeeds only if both the element and its script are found; on false the three outputs are
// untouched. Data also keeps its old value when the element has no record, even though the result
// is true.
bool GetCustomComp(int CustomTag, QString &CompName, QString &Script, TCustCompData &Data)
{
    const int k = CustomComps->IndexOfObject(intObj(CustomTag));
    const int s = CustomScripts->IndexOfObject(intObj(CustomTag));
    if (k < 0 || s < 0)
        return false;
    CompName = CustomComps->Strings(k);
    Script = CustomScripts->Strings(s);
    if (const PCustCompData d = CustomComps->GetCompData(k))
        Data = *d;
    return true;
}

// Checks the range from 1 to CustomTagLimit and, if Comps is given, that the number is not yet
// used in it. With a null Comps the range alone decides.
bool CustomTagAllowed(int Tag, const TCustCompList *Comps)
{
    return Tag >= 1 && Tag <= CustomTagLimit && (!Comps || Comps->IndexOfObject(intObj(Tag)) < 0);
}

namespace
{
QString tagFault(int Tag, const QString &Name)
{
    return QStringLiteral("Недопустимый номер %1 пользовательского элемента \"%2\": номер должен быть "
                          "от 1 до %3 и не повторяться")
        .arg(Tag)
        .arg(Name)
        .arg(CustomTagLimit);
}
} // namespace

// Returns the message for the first bad number, or an empty string. Numbers are checked against
// those already passed rather than against Comps, where each would find itself: for 3, 5, 3 the
// third entry is refused.
QString CustomTagsFault(const TCustCompList *Comps)
{
    TCustCompList seen;
    for (int i = 0; i < Comps->Count(); ++i) {
        const int tag = Comps->CustomTag(i);
        if (!CustomTagAllowed(tag, &seen))
            return tagFault(tag, Comps->Strings(i));
        // The number is what the next checks look up; library and flags play no part, so they are
        // left at nothing.
        seen.AddComp(Comps->Strings(i), tag, 0, {});
    }
    return {};
}

// Adds the element to the program-wide lists and the kind map and returns its number, or -1 at the
// limit. Nothing is stored yet, so CustomKindPersisted reports the new script only after a save.
int AddCustomComp(int LibID, const QString &CompName, const QString &Script, TMyKindFlags KindFlags,
                  QString *Refusal)
{
    // Free lower numbers are not reused; a list past the limit gives no number.
    const int top = MaxCustomTag();
    // With numbers 1, 2 and 7 in use the new one is 8. At or past the limit the result is one
    // above it, which the next check refuses; comparing before adding also keeps a huge number
    // from overflowing.
    const int tag = top < CustomTagLimit ? top + 1 : CustomTagLimit + 1;
    if (!CustomTagAllowed(tag, CustomComps)) {
        const QString text =
            QStringLiteral("Исчерпан лимит количества видов\r\nпользовательских элементов (%1)")
                .arg(CustomTagLimit);
        // A caller that passes Refusal shows the text itself, so no dialog opens in that case.
        if (Refusal)
            *Refusal = text;
        else
            MessageDlgAtMouse(text, mtError, {mbOK}, 0);
        return -1;
    }
    CustomComps->AddComp(CompName, tag, LibID, KindFlags);
    CustomScripts->AddObject(Script, intObj(tag));
    // Puts the new element into ElementKindMap at once and restores the name order of the list.
    CustomComps->AppendCustomKinds();
    return tag;
}

// Both number and text must match the snapshot, so an element whose script was edited after the
// last load or save counts as not stored.
bool CustomKindPersisted(int CustomTag, const QString &Script)
{
    const auto it = persistedScripts().constFind(CustomTag);
    return it != persistedScripts().constEnd() && *it == Script;
}

namespace
{

// Walks the text line by line as a state machine: section headings choose the state, an element
// line with a quote opens its script, and a line with "`/" closes it. FileName serves only for
// messages. A bad number or a cut script raises an exception.
void parseCustomComps(const QString &FileName, const QByteArray &bytes, TStringList *Libs,
                      TCustCompList *Comps, TStringList *Scripts)
{
    // A byte order mark: the writer's UTF-8 form for text outside the code page.
    static const QByteArray bom("\xEF\xBB\xBF");
    QString text = bytes.startsWith(bom) ? QString::fromUtf8(bytes.mid(bom.size())) : fromAnsi(bytes);
    // Both kinds of line break become one, so a file with bare LF reads the same; the script lines
    // are joined with CR LF again below.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break after the last line

    // Read into temporaries: a damaged file leaves the given lists alone.
    TStringList libs, scripts;
    TCustCompList comps;
    // stScript lasts from the line after the opening quote to the closing mark and then returns to
    // stKinds.
    enum { stNone, stLibs, stKinds, stScript } state = stNone;
    // Number of the element whose script is being read; it goes back to 0 when the script or
    // section ends.
    int tag = 0;
    // Index in comps of the last element read, needed because its flags stand on the line that
    // closes the script.
    int kindIndex = -1;
    int kindLine = 0;
    QString script;
    // Tells an empty script from one that has already taken an empty line, so that a leading blank
    // line is not lost.
    bool firstLine = true;
    int lineNo = 0;
    // Adds file and line to the message of a bad number. lineNo is captured by reference, so it
    // names the line being read at that moment.
    auto number = [&](const QString &Text) {
        try {
            return strictInt(Text);
        } catch (const EConvertError &e) {
            throw EConvertError(atLine(FileName, lineNo, e.Message()));
        }
    };
    for (const QString &line : std::as_const(lines)) {
        ++lineNo;
        // Inside a script a line that looks like a section heading is script text and must not
        // change the state.
        if (state != stScript || tag < 1) {
            if (line == QLatin1String("[Custom Libraries]")) {
                state = stLibs;
                tag = 0;
                continue;
            }
            if (line == QLatin1String("[Custom Components]")) {
                state = stKinds;
                tag = 0;
                continue;
            }
        }
        switch (state) {
        case stNone:
            break;
        case stLibs: {
            const int eq = line.indexOf(QLatin1Char('='));
            // Blank lines and others without "=" are skipped, not treated as damage.
            if (eq < 0)
                break;
            const int id = number(line.left(eq));
            // The same 128 characters that fileFault allows, so a name which passed the writer is
            // never cut here.
            libs.AddObject(line.mid(eq + 1).trimmed().left(128), intObj(id));
            break;
        }
        case stKinds: {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                break;
            const int ob = line.indexOf(QLatin1Char('{'));
            const int cb = line.indexOf(QLatin1Char('}'));
            // The search starts at "=". For "7{2} = Valve; `" the number is 7, the library 2, and
            // the name the trimmed text between "=" and ";", "Valve".
            const int sc = line.indexOf(QLatin1Char(';'), eq);
            tag = number(ob >= 0 ? line.left(ob) : line.left(eq));
            // Without a pair of braces the text is empty and number refuses it, so an element line
            // has to state its library.
            const int lib = number(ob >= 0 && cb > ob ? line.mid(ob + 1, cb - ob - 1) : QString());
            const QString name = (sc >= 0 ? line.mid(eq + 1, sc - eq - 1) : line.mid(eq + 1)).trimmed();
            // Checked against the elements read so far, so the second use of a number stops the
            // read with its line.
            if (!CustomTagAllowed(tag, &comps))
                throw EReadError(atLine(FileName, lineNo, tagFault(tag, name)));
            // The flags are still unknown and stay empty unless the closing line brings them.
            kindIndex = comps.AddComp(name, tag, lib, TMyKindFlags{});
            kindLine = lineNo;
            // Without a quote there is no script to read, and the next line is taken as another
            // element.
            if (line.contains(ScriptQuote) && tag > 0) {
                script.clear();
                firstLine = true;
                state = stScript;
            }
            break;
        }
        case stScript:
            if (!endsScript(line) || tag < 1) {
                // The break goes before each line except the first, so lines "a" and "b" give "a",
                // CR LF, "b" with nothing after the last.
                if (!firstLine)
                    script += QStringLiteral("\r\n");
                script += unescapeScriptLine(line);
                firstLine = false;
                break;
            }
            scripts.AddObject(script, intObj(tag));
            {
                const int p = line.indexOf(QStringLiteral("`/"));
                const int sc = line.indexOf(QLatin1Char(';'), p + 2);
                // Flags count only when ";" directly follows the mark, as in "`/;5", which gives
                // 5. With the bare mark the element keeps its empty flags.
                if (sc == p + 2 && kindIndex >= 0)
                    comps.GetCompData(kindIndex)->KindFlags =
                        IntToKindFlags(number(line.mid(sc + 1).trimmed().left(255)));
            }
            state = stKinds;
            tag = 0;
            break;
        }
    }
    // A file cut inside a script is damaged, not a shorter library.
    if (state == stScript)
        throw EReadError(atLine(FileName, kindLine,
                                QStringLiteral("описание рисунка элемента \"%1\" не закончено: файл обрезан")
                                    .arg(comps.Strings(kindIndex))));
    Libs->Assign(libs);
    // Assign copies the records, which is needed because comps frees its own when this function
    // returns.
    Comps->Assign(comps);
    Scripts->Assign(scripts);
}

// The file the program-wide library was read from, with what that read was:
// what a failed read left in the lists never replaces the file.
THeldFile &libraryFile()
{
    // Shared by loading and saving, so that a save knows how the last read of the same file ended.
    static THeldFile f;
    return f;
}

// A library file read whole, or EInOutError naming it.
void throwUnlessRead(TReadOutcome Outcome, const QString &FileName, const QString &Why)
{
    switch (Outcome) {
    case TReadOutcome::Read:
        return;
    case TReadOutcome::Missing:
        throw EInOutError(QStringLiteral("Не удалось открыть файл %1").arg(FileName));
    case TReadOutcome::Unreadable:
        throw EInOutError(QStringLiteral("Ошибка чтения файла %1\r\n%2").arg(FileName, Why));
    }
}

// Reads FileName through the library's own hold into the program-wide lists;
// they stay as they were unless it was read whole. Raises for a damaged file.
TReadOutcome loadLibrary(const QString &FileName, QString *Why)
{
    THeldFile &held = libraryFile();
    // The hold is set to the new name before reading, so it belongs to this file even if the read
    // fails, and a later save under that name goes through it.
    held = THeldFile(FileName);
    QByteArray bytes;
    const TReadOutcome outcome = held.Read(bytes, Why);
    if (outcome != TReadOutcome::Read)
        return outcome;
    // An exception here leaves the lists, the snapshot and the kind map as they were, since the
    // steps below have not run.
    parseCustomComps(FileName, bytes, CustomLibs, CustomComps, CustomScripts);
    rememberPersisted();
    CustomComps->AppendCustomKinds();
    return outcome;
}

} // namespace

// Reads into lists of the caller without touching the library hold, the script snapshot or the
// kind map. Raises EInOutError for a file that is missing or unreadable.
void ReadCustomCompsFromFile(const QString &FileName, TStringList *Libs, TCustCompList *Comps,
                             TStringList *Scripts)
{
    QByteArray bytes;
    QString why;
    throwUnlessRead(readFileWhole(FileName, bytes, &why), FileName, why);
    parseCustomComps(FileName, bytes, Libs, Comps, Scripts);
}

// Makes the file the program-wide library and raises an exception for a missing file too, where
// the start of the program accepts one silently.
void LoadCustomCompsFromFile(const QString &FileName)
{
    QString why;
    throwUnlessRead(loadLibrary(FileName, &why), FileName, why);
}

namespace
{
// What the file cannot hold as it is, as a message; empty when it can.
QString fileFault(const TStringList *Libs, const TCustCompList *Comps, const TStringList *Scripts)
{
    // Numbers come first, because the later messages and the file itself identify elements by
    // them.
    const QString tags = CustomTagsFault(Comps);
    if (!tags.isEmpty())
        return tags;
    const QRegularExpression breaks(QStringLiteral("[\r\n]"));
    // The reader trims names to 128 characters and ends them at the line break, so a longer or
    // broken name would come back changed.
    for (int i = 0; i < Libs->Count(); ++i)
        if (Libs->Strings(i).contains(breaks) || Libs->Strings(i).size() > 128)
            return QStringLiteral("Имя библиотеки \"%1\" длиннее 128 знаков или содержит перевод строки")
                .arg(Libs->Strings(i));
    // The reader ends the name at the first ";" after "=", so a name containing one would lose its
    // tail.
    for (int i = 0; i < Comps->Count(); ++i)
        if (Comps->Strings(i).contains(breaks) || Comps->Strings(i).contains(QLatin1Char(';')))
            return QStringLiteral("Имя элемента \"%1\" содержит \";\" или перевод строки")
                .arg(Comps->Strings(i));
    // Scripts keep their lines joined by CR LF; a bare CR or LF would change.
    for (int i = 0; i < Scripts->Count(); ++i)
        if (QString(Scripts->Strings(i)).remove(QStringLiteral("\r\n")).contains(breaks))
            return QStringLiteral("Описание рисунка элемента номер %1 содержит перевод строки без CR LF")
                .arg(objInt(Scripts, i));
    return {};
}
} // namespace

namespace
{
// The bytes of a library file, or EWriteError naming the file.
QByteArray libraryBytes(const QString &FileName, const TStringList *Libs, const TCustCompList *Comps,
                        const TStringList *Scripts)
{
    // Checked before any text is built, so a library that cannot be stored never gets as far as
    // the file.
    const QString fault = fileFault(Libs, Comps, Scripts);
    if (!fault.isEmpty())
        throw EWriteError(
            QStringLiteral("Библиотека элементов не записана в файл %1:\r\n%2").arg(FileName, fault));
    QString out = QStringLiteral("[Custom Libraries]\r\n");
    for (int i = 0; i < Libs->Count(); ++i)
        out += QStringLiteral("%1 = %2\r\n").arg(objInt(Libs, i)).arg(Libs->Strings(i));
    out += QStringLiteral("\r\n[Custom Components]\r\n");
    for (int i = 0; i < Comps->Count(); ++i) {
        const int tag = Comps->CustomTag(i);
        const PCustCompData d = Comps->GetCompData(i);
        // The script is found by number, since elements and scripts may stand in different orders.
        const int s = Scripts->IndexOfObject(intObj(tag));
        const QString script = s >= 0 ? Scripts->Strings(s) : QString(); // a kind without script: empty
        // Element 7 of library 2 named Valve gives "7{2} = Valve; `", the form parseCustomComps
        // takes apart. The script starts on the next line.
        out += QStringLiteral("%1{%2} = %3; `\r\n").arg(tag).arg(d ? d->LibID : 0).arg(Comps->Strings(i));
        // An empty script splits into one empty line, which the reader turns back into an empty
        // script.
        QStringList lines = script.split(QStringLiteral("\r\n"));
        for (QString &l : lines)
            l = escapeScriptLine(l);
        out += lines.join(QStringLiteral("\r\n"));
        out += QStringLiteral("\r\n`/;%1\r\n").arg(KindFlagsToInt(d ? d->KindFlags : TMyKindFlags{}));
    }
    // The code page is used when it can hold all the text; otherwise UTF-8 with a byte order mark,
    // by which the reader tells the two apart.
    return isAnsiRepresentable(out) ? toAnsi(out) : QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

void writeLibraryFile(const QString &FileName, THeldFile &File, const QByteArray &Bytes)
{
    QString why;
    if (!File.Write(Bytes, &why))
        throw EInOutError(QStringLiteral("Не удалось записать файл %1\r\n%2").arg(FileName, why));
}
} // namespace

// Writes lists of the caller through a hold of its own and leaves the snapshot alone, so an export
// does not make the library count as saved.
void WriteCustomCompsToFile(const QString &FileName, const TStringList *Libs, const TCustCompList *Comps,
                            const TStringList *Scripts)
{
    THeldFile file(FileName);
    writeLibraryFile(FileName, file, libraryBytes(FileName, Libs, Comps, Scripts));
}

void SaveCustomCompsToFile(const QString &FileName)
{
    // Built before any file is touched: a library with a fault raises EWriteError here and the old
    // file stays.
    const QByteArray bytes = libraryBytes(FileName, CustomLibs, CustomComps, CustomScripts);
    // The file the lists were read from is written through their own hold;
    // they were made of no other file.
    THeldFile other(FileName);
    writeLibraryFile(FileName, libraryFile().Holds(FileName) ? libraryFile() : other, bytes);
    // Reached only after a successful write, because a failed one raises an exception; the
    // snapshot thus never runs ahead of the file.
    rememberPersisted();
}

namespace
{
// A given session wins; otherwise the main one of FOracleBase, or null while there is none, which
// callers have to check.
TOracleSession *mainSession(TOracleSession *Session)
{
    if (Session)
        return Session;
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}
} // namespace

// Returns false without a connection and then leaves the lists alone. Once they are cleared, a
// failing query is shown to the user and also gives false, with the lists holding what was read up
// to then.
bool ReadCustomCompsFromDB(TStringList *Libs, TCustCompList *Comps, TStringList *Scripts,
                           TOracleSession *Session)
{
    TOracleSession *db = mainSession(Session);
    if (!db || !db->Connected())
        return false;
    Libs->Clear();
    Comps->Clear();
    Scripts->Clear();
    TOracleQuery q;
    q.Session = db;
    try {
        q.SetSQLText(QStringLiteral("SELECT * FROM CUSTOM_LIBS ORDER BY LIB_ID"));
        q.Execute();
        for (; !q.Eof(); q.Next())
            Libs->AddObject(q.FieldAsString(QStringLiteral("LIB_NAME")),
                            intObj(q.FieldAsInteger(QStringLiteral("LIB_ID"))));
        q.SetSQLText(QStringLiteral("SELECT * FROM CUSTOM_COMP ORDER BY CUSTOM_TAG"));
        q.Execute();
        QStringList refused;
        for (; !q.Eof(); q.Next()) {
            const int tag = q.FieldAsInteger(QStringLiteral("CUSTOM_TAG"));
            const QString name = q.FieldAsString(QStringLiteral("COMP_NAME"));
            // Comps holds the rows accepted so far, so of two rows with one number the first is
            // kept. A refused row is skipped and collected for one message at the end; it does not
            // fail the read.
            if (!CustomTagAllowed(tag, Comps)) {
                refused << tagFault(tag, name);
                continue;
            }
            Comps->AddComp(name, tag, q.FieldAsInteger(QStringLiteral("LIB_ID")),
                           IntToKindFlags(q.FieldAsInteger(QStringLiteral("KIND_FLAGS"))));
            Scripts->AddObject(q.FieldAsString(QStringLiteral("PAINT_SCRIPT")), intObj(tag));
        }
        if (!refused.isEmpty())
            ShowErrorDetails(
                QStringLiteral("Пользовательские элементы с недопустимыми номерами не прочитаны"),
                refused.join(QStringLiteral("\r\n")));
    } catch (const std::exception &e) {
        // The query still holds the statement that failed, so the user sees it beside the error
        // text.
        ShowErrorDetails(q.SQLText(), ExceptionText(e));
        return false;
    }
    return true;
}

void LoadCustomCompsFromDB(TOracleSession *Session)
{
    TOracleSession *db = mainSession(Session);
    // Without a connection the present library and its snapshot stay in use.
    if (!db || !db->Connected())
        return;
    ReadCustomCompsFromDB(CustomLibs, CustomComps, CustomScripts, db);
    rememberPersisted();
    CustomComps->AppendCustomKinds();
}

namespace
{
bool writeLibraryOn(TOracleSession *db, const TStringList *Libs, const TCustCompList *Comps,
                    const TStringList *Scripts)
{
    if (!db || !db->Connected())
        return false;
    // The numbers are checked before the first DELETE, so a bad library changes nothing on the
    // server.
    if (const QString fault = CustomTagsFault(Comps); !fault.isEmpty()) {
        ShowErrorDetails(QStringLiteral("Библиотека элементов не записана на сервер"), fault);
        return false;
    }
    // One transaction: a failed statement leaves the old library whole.
    TOracleQuery q;
    q.Session = db;
    try {
        // The tables are emptied and filled again, so rows of removed libraries and elements
        // disappear without a search for differences.
        q.SetSQLText(QStringLiteral("DELETE FROM CUSTOM_LIBS"));
        q.Execute();
        q.SetSQLText(QStringLiteral("INSERT INTO CUSTOM_LIBS (LIB_ID, LIB_NAME)\nVALUES (:aLibID, :aName)"));
        q.DeclareVariable(QStringLiteral("aLibID"), otInteger);
        q.DeclareVariable(QStringLiteral("aName"), otString);
        for (int i = 0; i < Libs->Count(); ++i) {
            q.SetVariable(QStringLiteral("aLibID"), objInt(Libs, i));
            q.SetVariable(QStringLiteral("aName"), Libs->Strings(i));
            q.Execute();
        }
        // The next INSERT declares its own set of variables, so those of the libraries are dropped
        // first.
        q.DeleteVariables();
        q.SetSQLText(QStringLiteral("DELETE FROM CUSTOM_COMP"));
        q.Execute();
        q.SetSQLText(QStringLiteral("INSERT INTO CUSTOM_COMP (CUSTOM_TAG, LIB_ID, COMP_NAME, PAINT_SCRIPT, "
                                    "KIND_FLAGS)\nVALUES (:aCustomTag, :aLibID, :aName, :aPaintScript, "
                                    ":aKindFlags)"));
        q.DeclareVariable(QStringLiteral("aCustomTag"), otInteger);
        q.DeclareVariable(QStringLiteral("aLibID"), otInteger);
        q.DeclareVariable(QStringLiteral("aName"), otString);
        q.DeclareVariable(QStringLiteral("aPaintScript"), otString);
        q.DeclareVariable(QStringLiteral("aKindFlags"), otInteger);
        for (int i = 0; i < Comps->Count(); ++i) {
            const int tag = Comps->CustomTag(i);
            const PCustCompData d = Comps->GetCompData(i);
            const int s = Scripts->IndexOfObject(intObj(tag));
            q.SetVariable(QStringLiteral("aCustomTag"), tag);
            q.SetVariable(QStringLiteral("aLibID"), d ? d->LibID : 0);
            q.SetVariable(QStringLiteral("aName"), Comps->Strings(i));
            // An element without a script is still written, with an empty text, just as in the
            // file.
            q.SetVariable(QStringLiteral("aPaintScript"), s >= 0 ? Scripts->Strings(s) : QString());
            q.SetVariable(QStringLiteral("aKindFlags"), KindFlagsToInt(d ? d->KindFlags : TMyKindFlags{}));
            q.Execute();
        }
        // The single commit covers both tables, so other sessions never see new libraries beside
        // old elements.
        db->Commit();
        return true;
    } catch (const std::exception &e) {
        // Both texts are taken before the rollback, so the user sees the first error with its
        // statement.
        const QString sql = q.SQLText(), text = ExceptionText(e);
        // A rollback can fail as well, for instance on a lost connection; that error is dropped in
        // favour of the one that caused it.
        try {
            db->Rollback();
        } catch (const std::exception &) {
        }
        ShowErrorDetails(sql, text);
        return false;
    }
}
} // namespace

bool WriteCustomCompsToDB(const TStringList *Libs, const TCustCompList *Comps, const TStringList *Scripts,
                          TOracleSession *Session)
{
    // An explicit session is written alone, without mirroring.
    if (Session)
        return writeLibraryOn(Session, Libs, Comps, Scripts);
    // The main server first; the second one, while writes are mirrored, in a
    // transaction of its own.
    if (!writeLibraryOn(mainSession(nullptr), Libs, Comps, Scripts))
        return false;
    // The main server is already committed here, so false from this call means that the second
    // copy failed, not that nothing was written.
    if (MirrorToReserve && FOracleBase && FOracleBase->BDatabase && FOracleBase->BDatabase->Connected())
        return writeLibraryOn(FOracleBase->BDatabase, Libs, Comps, Scripts);
    return true;
}

// A null list leaves its counterpart as it is. The snapshot is not changed, so new or edited
// scripts count as not stored until the next save.
void SetCustomComps(const TStringList *Libs, const TCustCompList *Comps, const TStringList *Scripts)
{
    if (Libs)
        CustomLibs->Assign(*Libs);
    if (Comps)
        CustomComps->Assign(*Comps);
    if (Scripts)
        CustomScripts->Assign(*Scripts);
    CustomComps->AppendCustomKinds();
}

// Fills the given lists with copies, so the caller can edit them freely and hand them back through
// SetCustomComps; a null list is skipped.
void GetCustomComps(TStringList *Libs, TCustCompList *Comps, TStringList *Scripts)
{
    if (Libs)
        Libs->Assign(*CustomLibs);
    if (Comps)
        Comps->Assign(*CustomComps);
    if (Scripts)
        Scripts->Assign(*CustomScripts);
}

void initializeSys_Obj_Utl()
{
    // Comes first because loading ends in AppendCustomKinds, which relies on the base size set
    // here.
    BuildElementMaps();
    CustomLibs->Clear();
    CustomComps->Clear();
    CustomScripts->Clear();
    persistedScripts().clear();
    // An earlier load leaves the list sorted; a new start begins unsorted until AppendCustomKinds
    // turns sorting on again.
    CustomComps->SetSorted(false);
    try {
        // A missing library leaves the lists empty without a word; one that
        // is there but cannot be read is said, and kept as it is.
        if (loadLibrary(CustomCompFileName(), nullptr) == TReadOutcome::Unreadable)
            libraryFile().TellFailedRead();
    } catch (const Exception &e) {
        // A damaged library must not stop the program; the user hears of it.
        ShowErrorDetails(QStringLiteral("Ошибка чтения библиотеки элементов %1").arg(CustomCompFileName()),
                         e.Message());
    }
}

// Empties the maps and lists and frees the element records while the program still runs, not
// during the destruction of static objects.
void finalizeSys_Obj_Utl()
{
    ElementTagMap.clear();
    ElementKindMap.clear();
    CustomLibs->Clear();
    CustomComps->Clear();
    CustomScripts->Clear();
    persistedScripts().clear();
    // Replaces the hold with an empty one, so the library is no longer tied to the file it was
    // read from.
    libraryFile() = THeldFile();
}
