/*
 * Turns the element base's enumerations and flag sets into vectors, texts and integers. The
 * identifier lists and the direction table are indexed by the enumerators' numeric values, so
 * their order must follow the enums in the header. The lists are function-local statics, which
 * makes the returned references valid for the rest of the program.
 */
#include "elements/model/MyControl_Types.h"

TPoint DirectionKoeff(TDirection d)
{
    static constexpr TPoint table[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    // The mask keeps the index within the four entries: 5 reads as pp90 and -1 as pp270.
    return table[int(d) & 3];
}

const TArOfStr &DirectionNames()
{
    static const TArOfStr names{QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"),
                                QStringLiteral("270°")};
    return names;
}

int AlignPositionEscapement(TAlignPosition p)
{
    return p == apVertical ? 900 : 0;
}

const QStringList &DirectionIdents()
{
    static const QStringList n{"pp0", "pp90", "pp180", "pp270"};
    return n;
}

const QStringList &AlignPositionIdents()
{
    static const QStringList n{"apHorizontal", "apVertical"};
    return n;
}

const QStringList &MyControlStyleIdents()
{
    // Entry i names the enumerator with value i, so a new style item needs its name at the same
    // place here.
    static const QStringList n{"mcsText",       "mcsTMA",       "mcsTMA_TU",      "mcsWithoutMouse",
                               "mcsStreamLoad", "mcsNoColor",   "mcsNoShape",     "mcsTimer",
                               "mcsEditor",     "mcsAssignDef", "mcsNoAssignTMA", "mcsTemporary",
                               "mcsPrintColor", "mcsNoParent"};
    return n;
}

const QStringList &MyKindFlagIdents()
{
    static const QStringList n{"mkfLive",    "mkfResource",  "mkfElectricChain", "mkfHydroChain",
                               "mkfGround",  "mkfLine",      "mkfBus",           "mkfTransformer",
                               "mkfBreaker", "mkfGenerator", "mkfCenterLine",    "mkfSideLine",
                               "mkfEndLine", "mkfLine90",    "mkfVerticalUp",    "mkfVerticalDown"};
    return n;
}

QString KindFlagsToStr(TMyKindFlags Flags)
{
    struct Entry {
        TMyKindFlag flag;
        const char *text;
    };
    // The ground flag is listed after the generator flag.
    static const Entry order[] = {
        {mkfLive, "'Живой', "},
        {mkfResource, "Ресурс, "},
        {mkfElectricChain, "Электроцепи, "},
        {mkfHydroChain, "Гидросети, "},
        {mkfLine, "Линия, "},
        {mkfBus, "Шина, "},
        {mkfTransformer, "Трансформатор, "},
        {mkfBreaker, "Коммутирующий, "},
        {mkfGenerator, "Генератор, "},
        {mkfGround, "Земля, "},
        {mkfCenterLine, "Центр на линии, "},
        {mkfSideLine, "Сбоку линии, "},
        {mkfEndLine, "В конце линии, "},
        {mkfLine90, "Перпендикулярно линии, "},
        {mkfVerticalUp, "Вертикальный вверх при 0°, "},
        {mkfVerticalDown, "Вертикальный вниз при 0°, "},
    };
    // Texts follow the table's order, not the enum's: a set of ground, bus and live gives
    // "'Живой', Шина, Земля".
    QString s;
    for (const Entry &e : order)
        if (Flags.contains(e.flag))
            s += QString::fromUtf8(e.text);
    // Each text ends in a comma and a space, so two characters go from the end; on an empty set
    // the string simply stays empty.
    s.chop(2);
    return s;
}

QString KindFlagsIntToStr(int Flags)
{
    return KindFlagsToStr(IntToKindFlags(Flags));
}

TMyKindFlags IntToKindFlags(int Value)
{
    // Sixteen flags fill the low 16 bits and higher bits are dropped: 0x12345 becomes 0x2345, and
    // -1 selects all sixteen.
    return TMyKindFlags::fromInt(std::uint32_t(Value) & 0xFFFFu);
}

int KindFlagsToInt(TMyKindFlags Flags)
{
    return int(Flags.toInt() & 0xFFFFu);
}
