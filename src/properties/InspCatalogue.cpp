/*
 * Holds two in-memory tables, property names with captions and groups, and value names with
 * captions, and answers lookups in both directions. LoadPropCaptions fills them from the catalogue
 * file, or from the built-in list when the file gives nothing; built-in entries the file lacks are
 * then added, and property captions are made distinct. The file state kept from the last read
 * decides the encoding of later writes and whether missing entries may be appended. Lookups scan
 * linearly, ignore letter case and return the first match, so table order matters.
 */
#include "properties/InspEngine.h"

#include "platform/core/AnsiText.h"
#include "platform/core/WholeFile.h"

#include <QFileInfo>
#include <QSet>

// After a file load or a successful save, the UserID of a row equals its index here, so rows must
// not be reordered without renumbering.
std::vector<TPropCompName> PropCaptions;
// Unlike property captions, these are not made distinct after loading; a text that occurs twice
// stays twice.
std::vector<TPropCompName> ValueCaptions;
// The position in this list is the group number written in square brackets in the catalogue: [03]
// is "Оформление". Reordering or inserting names would move the properties of existing files to
// other groups. The last one, 8, also takes entries with no readable group.
const QStringList GroupNames = {QStringLiteral("Границы"),
                                QStringLiteral("Положение"),
                                QStringLiteral("Вид"),
                                QStringLiteral("Оформление"),
                                QStringLiteral("Текст и подсказка"),
                                QStringLiteral("Состояние"),
                                QStringLiteral("Топологические параметры"),
                                QStringLiteral("Кадр"),
                                QStringLiteral("Прочее")};
const QString PropCatalogueFileName = QStringLiteral("Kelva.pec");

namespace
{

// True once the tables have been checked against the built-in list or filled from it.
// LoadPropCaptions then skips the check on later loads, until ResetPropCatalogue clears the flag.
bool gComplete = false;

// Same syntax as the file except that property lines lack the three-character visibility prefix,
// so names start at column zero. A line with "=" is a property, otherwise one with "," is a value;
// headings contain neither and are ignored. Keep those two characters out of new headings, and "="
// out of value lines.
const char *const kBuiltin[] = {
    "---------------- PROPERTIES ----------------------------",
    "Свойство  [группа]  Название",
    "AutoSize = [00]Размер автоматически",
    "Left = [00]_Элемент Влево",
    "Top = [00]_Элемент Вверх",
    "PctWidth = [00]Рисунок Ширина",
    "PctHeight = [00]Рисунок Высота",
    "Height = [00]_Элемент Высота",
    "Width = [00]_Элемент Ширина",
    "FormatABC = [00]Формат листа",
    "PenWidth = [00]Толщина линии",
    "DopLine = [00]Отступ контура",
    "MyLevel = [01]_Слой",
    "Direction = [01]_Элемент Направление",
    "Negative = [01]Отражение",
    "Zerkalo = [01]Зеркально",
    "CircleCount = [02]Обмотоки Количество",
    "SectionCount = [02]Секций Количество",
    "VidRound = [02]Вид скругления",
    "ConditionSwitched = [02]Состояние переключено",
    "Doubles = [02]Двойная тележка",
    "Shape = [02]_Элемент Вид",
    "KindCond = [02]Вид разрядника",
    "DugaAll = [02]Дуга Все",
    "DugaOrient = [02]Дуга Ориентация",
    "DugaNegative = [02]Дуга Отражение",
    "Regul = [02]Регулирование (стрелка)",
    "RegulOrient = [02]Регулирование Ориентация",
    "OnOffType = [02]Тип аппарата",
    "GateType = [02]Тип задвижки",
    "ArmatureType = [02]Тип арматуры",
    "Jumper = [02]Перемычка",
    "Vformat = [02]Формат значения",
    "ShowPPP = [02]Показ значения",
    "Spark = [02]Искровой промежуток",
    "PoleCount = [02]Опор Количество",
    "AddlFigure = [02]Дополнительная фигура",
    "Apparatus = [02]Аппарат",
    "CustomTag = [02]Пользовательский вид",
    "Border = [03]3D",
    "BVShape = [03]Рамка Вид",
    "BVStyle = [03]Рамка Стиль",
    "Change_Color = [03]Смена цвета",
    "Color = [03]_Элемент Фон (цвет)",
    "Contour = [03]Контур",
    "FrameSize = [03]Рамка Отступ",
    "NColor1 = [03]_Цвет 1(Напряжение)(ВКЛ.)",
    "NColor2 = [03]Цвет 2",
    "NColor3 = [03]Цвет 3",
    "NColor5 = [03]Цвет (ОТКЛ.)",
    "NColor6 = [03]Цвет 6",
    "NColor7 = [03]Цвет (Не в норме)",
    "NColorB = [03]Цвет (Мигание)",
    "NColorMid = [03]Цвет (Промежуточное)",
    "ParentColor = [03]Фон подложки",
    "Transparent = [03]Прозрачный",
    "TitleColor = [03]Заголовок Цвет",
    "TitleHeight = [03]Заголовок Высота",
    "ColCount = [03]Таблица Столбцов",
    "RowCount = [03]Таблица Строк",
    "FixedCols = [03]Таблица Фикс. столбцов",
    "FixedRows = [03]Таблица Фикс. строк",
    "GridLineWidth = [03]Таблица Толщина линий",
    "GridLineColor = [03]Таблица Цвет линий",
    "StyleLineExt = [03]Стиль линии",
    "Polygon_ = [03]Многоугольник",
    "StringDistance = [03]Межстрочное расстояние",
    "Size = [03]Толщина",
    "BorderSize = [03]Толщина каймы",
    "Stretch = [03]Растянуть",
    "FontIn = [03]Шрифт значения",
    "ParentFontIn = [03]Шрифт значения подложки",
    "ShapeAlignment = [03]Значение Центровка",
    "ShapeAlignPosition = [03]Значение Тип",
    "ShapeLayout = [03]Значение Положение",
    "PoleDiameter = [03]Опора Диаметр",
    "MarginLeft = [03]Поле Слева",
    "MarginTop = [03]Поле Сверху",
    "MarginRight = [03]Поле Справа",
    "MarginBottom = [03]Поле Снизу",
    "Litera = [03]Литера",
    "LegsSize = [03]Выводы Длина",
    "PictureName_ = [03]Имя картинки",
    "Alignment = [04]Текст Центровка",
    "AlignPosition = [04]Текст Тип",
    "AlignText = [04]Текст Положение",
    "Font = [04]_Текст Шрифт",
    "TitleFont = [04]Заголовок Шрифт",
    "MyHint = [04]_Подсказка",
    "ParentFont = [04]Шрифт подложки",
    "Text = [04]_Текст",
    "TxtStringDistance = [04]Текст Межстрочное расстояние",
    "TxtVisible = [04]Текст Видимый",
    "Title = [04]Заголовок",
    "TextAlignment = [04]Текст Выравнивание",
    "TextLayout = [04]Текст Расположение",
    "TextMargin = [04]Текст Отступ",
    "CIM_Visible = [04]CIM-код Показ",
    "Active = [05]Активный",
    "clState = [05]Состояние",
    "CommunState = [05]Состояние коммутации",
    "OwnValue = [05]Значение",
    "LimitRange = [05]Границы значения",
    "Voltage = [06]Напряжение",
    "Voltage2 = [06]Напряжение 2",
    "Voltage3 = [06]Напряжение 3",
    "TMA = [06]ТМА Выбор",
    "TMAStr = [06]ТМА Изменить",
    "SubTMA = [06]ТМА Дополнительный",
    "URI = [06]Номер элемента",
    "LockURI = [06]Номер элемента Закреплён",
    "CommonURI = [06]Номер общего элемента",
    "Appointment = [06]Назначение",
    "PoleOrder = [06]Опора Порядок",
    "PoleOff = [06]Опора Отключена",
    "PowerPoint = [06]Точка питания",
    "CP_Name = [06]CIM0: Объект ЭС (КП)",
    "CP_ = [06]CIM0: Код объекта ЭС",
    "E_CIM_BaseVoltage = [06]CIM1: Класс напряжения",
    "CIM_BaseVoltage = [06]CIM1: Код класса напряжения",
    "E_CIM_FGroupType = [06]CIM2: Тип функциональной группы",
    "CIM_FGroupType = [06]CIM2: Код типа функциональной группы",
    "CIM_FGroupNum = [06]CIM3: Номер функциональной группы",
    "E_CIM_EquipKind = [06]CIM4: Вид оборудования",
    "CIM_EquipKind = [06]CIM4: Код вида оборудования",
    "CIM_EquipNum = [06]CIM5: Номер оборудования",
    "CIM_Code = [06]CIM-код",
    "KadrInstr = [07]Кадр № инструкции:",
    "Kadr = [07]Кадр Действие",
    "KadrGo = [07]Кадр перейти на:",
    "KadrX = [07]Кадр X",
    "KadrY = [07]Кадр Y",
    "ReportEXCEL = [07]Кадр № отчета в MS Excel:",
    "KadrOutForm = [07]Кадр № выходной формы:",
    "ProgTU = [07]Кадр № программы ГАО:",
    "KadrExeFile = [07]Кадр Программа",
    "Caption = [08]_Название",
    "Picture = [08]Картинка",
    "------------- Enumeration --------------------------",
    "True , Да",
    "False , Нет",
    "TaLeftJustify , Слева В",
    "TaRightJustify , Справа В",
    "TaCenter , По центру В",
    "ApHorizontal , Горизонтально П",
    "apVertical , Вертикально П",
    "AtTop , ВВерху П",
    "AtBottom , Внизу П",
    "AtLeft , Слева П",
    "AtRight , Справа П",
    "AtInside , Внутри П",
    "pp0 , 0°",
    "pp90 , 90°",
    "pp180 , 180°",
    "pp270 , 270°",
    "f0 , Выбор размера листа",
    "fA0b , A0 Книга",
    "fA0a , A0 Альбом",
    "fA1b , A1 Книга",
    "fA1a , A1 Альбом",
    "fA2b , A2 Книга",
    "fA2a , A2 Альбом",
    "fA3b , A3 Книга",
    "fA3a , A3 Альбом",
    "fA4b , A4 Книга",
    "fA4a , A4 Альбом",
    "fA5b , A5 Книга",
    "fA5a , A5 Альбом",
    "fB0b , B0 Книга",
    "fB0a , B0 Альбом",
    "fB1b , B1 Книга",
    "fB1a , B1 Альбом",
    "fB2b , B2 Книга",
    "fB2a , B2 Альбом",
    "fB3b , B3 Книга",
    "fB3a , B3 Альбом",
    "fB4b , B4 Книга",
    "fB4a , B4 Альбом",
    "fB5b , B5 Книга",
    "fB5a , B5 Альбом",
    "fC0b , C0 Книга",
    "fC0a , C0 Альбом",
    "fC1b , C1 Книга",
    "fC1a , C1 Альбом",
    "fC2b , C2 Книга",
    "fC2a , C2 Альбом",
    "fC3b , C3 Книга",
    "fC3a , C3 Альбом",
    "fC4b , C4 Книга",
    "fC4a , C4 Альбом",
    "fC5b , C5 Книга",
    "fC5a , C5 Альбом",
    "acNorm , Обычное значение",
    "acProc , В процентах",
    "acNom , От номинала",
    "acText , Текст",
    "acBinary , Двоичное",
    "acHex , Шестнадцатеричное",
    "acDT , Дата и время",
    "psSolid , Сплошная",
    "psDash , Штрих",
    "psDot , Пунктир",
    "psDashDot , Штрих-пунктир",
    "psDashDotDot , Штрих-две точки",
    "psClear , Нет линии",
    "psInsideFrame , Внутри рамки",
    "lsSolid , Сплошная Л",
    "lsDash , Штрих Л",
    "lsDot , Пунктир Л",
    "lsDashDot , Штрих-пунктир Л",
    "lsDashDotDot , Штрих-две точки Л",
    "lsClear , Нет линии Л",
    "lsInsideFrame , Внутри рамки Л",
    "lsDashDashDot , Два штриха-точка Л",
    "duNone , Без дуги",
    "duOne , Одна дуга",
    "duSecond , Две дуги",
    "ltHorizontalA , Горизонтальная линия",
    "ltHorizontalB , Горизонтальная шина",
    "ltVerticalA , Вертикальная линия",
    "ltVerticalB , Вертикальная шина",
    "ltCustom , Произвольная",
    "ltHorizontalRight , Горизонтально вправо",
    "ltHorizontalLeft , Горизонтально влево",
    "ltVerticalDown , Вертикально вниз",
    "ltVerticalUp , Вертикально вверх",
    "OffGrndHorizontalRight , Заземлитель горизонтально вправо",
    "OffGrndHorizontalLeft , Заземлитель горизонтально влево",
    "OffGrndVerticalDown , Заземлитель вертикально вниз",
    "OffGrndVerticalUp , Заземлитель вертикально вверх",
    "ltDgkHorizontalRight , ДГК горизонтально вправо",
    "ltDgkHorizontalLeft , ДГК горизонтально влево",
    "ltDgkVerticalDown , ДГК вертикально вниз",
    "ltDgkVerticalUp , ДГК вертикально вверх",
    "ltKsnHorizontalRight , КСН горизонтально вправо",
    "ltKsnHorizontalLeft , КСН горизонтально влево",
    "ltKsnVerticalDown , КСН вертикально вниз",
    "ltKsnVerticalUp , КСН вертикально вверх",
    "ltKsnEarthHorizontalRight , КСН с землёй горизонтально вправо",
    "ltKsnEarthHorizontalLeft , КСН с землёй горизонтально влево",
    "ltKsnEarthVerticalDown , КСН с землёй вертикально вниз",
    "ltKsnEarthVerticalUp , КСН с землёй вертикально вверх",
    "ltRvsHorizontalRight , Разрядник горизонтально вправо",
    "ltRvsHorizontalLeft , Разрядник горизонтально влево",
    "ltRvsVerticalDown , Разрядник вертикально вниз",
    "ltRvsVerticalUp , Разрядник вертикально вверх",
    "ltCabelHorizontalRight , Кабель горизонтально вправо",
    "ltCabelHorizontalLeft , Кабель горизонтально влево",
    "ltCabelVerticalDown , Кабель вертикально вниз",
    "ltCabelVerticalUp , Кабель вертикально вверх",
    "ltTelegaHorizontalRight , Тележка горизонтально вправо",
    "ltTelegaHorizontalLeft , Тележка горизонтально влево",
    "ltTelegaVerticalDown , Тележка вертикально вниз",
    "ltTelegaVerticalUp , Тележка вертикально вверх",
    "ltBskHorizontalRight , БСК горизонтально вправо",
    "ltBskHorizontalLeft , БСК горизонтально влево",
    "ltBskVerticalDown , БСК вертикально вниз",
    "ltBskVerticalUp , БСК вертикально вверх",
    "ltTrans_3HorizontalUp , Трансформатор 3 горизонтально вверх",
    "ltTrans_3VerticalRight , Трансформатор 3 вертикально вправо",
    "ltTrans_3VerticalLeft , Трансформатор 3 вертикально влево",
    "ltTrans_3HorizontalDown , Трансформатор 3 горизонтально вниз",
    "ltTrans_2Vertical , Трансформатор 2 вертикально",
    "ltTrans_2Horizontal , Трансформатор 2 горизонтально",
    "ltTrans_CVertical , Трансформатор тока вертикально",
    "ltTrans_CHorizontal , Трансформатор тока горизонтально",
    "ltPrezVertical , Предохранитель вертикально",
    "ltPrezHorizontal , Предохранитель горизонтально",
    "ltOff_KnifeVertical , Разъединитель вертикально",
    "ltOff_KnifeHorizontal , Разъединитель горизонтально",
    "ltLiveVertical , Выключатель вертикально",
    "ltLiveHorizontal , Выключатель горизонтально",
    "ltGateVertical , Задвижка вертикально",
    "ltGateHorizontal , Задвижка горизонтально",
    "atHT , Горизонтально вверху",
    "atHB , Горизонтально внизу",
    "atVL , Вертикально слева",
    "atVR , Вертикально справа",
    "gtVRT , Верт. вправо вверх",
    "gtVRB , Верт. вправо вниз",
    "gtVLT , Верт. влево вверх",
    "gtVLB , Верт. влево вниз",
    "gtHRT , Гориз. вправо вверх",
    "gtHRB , Гориз. вправо вниз",
    "gtHLT , Гориз. влево вверх",
    "gtHLB , Гориз. влево вниз",
    "ptHPointA , Точка горизонтальная линии",
    "ptHPointB , Точка горизонтальная шины",
    "ptVPointA , Точка вертикальная линии",
    "ptVPointB , Точка вертикальная шины",
    "otOffOn , Разъединитель (рубильник)",
    "otAutomat , Автомат",
    "otContact , Контактор",
    "otSeparator , Отделитель",
    "otSeparator2 , Короткозамыкатель",
    "otUOff , Выключатель нагрузки",
    "tkNormal , Обычный",
    "tkRegul , Регулируемый",
    "tkClear , Без обозначения",
    "bsLowered , Края углублены",
    "bsRaised , Края приподняты",
    "bsBox , Прямоугольник",
    "bsFrame , Рамка",
    "bsTopLine , Линия вверху",
    "bsBottomLine , Линия внизу",
    "bsLeftLine , Линия слева",
    "bsRightLine , Линия справа",
    "bsSpacer , <Без рамки>",
    "kdNo , Нет перехода",
    "kdGo , Переход на схему",
    "kdInstr , Инструкция",
    "cimInvisible , Нет",
    "cimFullCode , Полный",
    "cimShortCode , Краткий",
    "mshCircle , Круг",
    "mshSquare , Квадрат",
    "mshRhombus , Ромб",
    "mshSki , Лыжа",
    "mshPiFigure , П-фигура",
    "gtVentil , Вентиль",
    "gtGate , Задвижка",
    "gtGateE , Задвижка с приводом",
    "gtBackValve , Обратный клапан",
    "gtCtrlValve , Регулирующий клапан",
    "gtSafetyValve , Предохранительный клапан",
    "gtBallValve , Шаровой кран",
    "gtDiscValve , Дисковый затвор",
    "gtThrottle , Дроссель",
    "gtPressCtrl , Регулятор давления",
    "atFilter , Фильтр",
    "atFlowmeter , Расходомер",
    "atCondensPot , Конденсатоотводчик",
    "jtNone , Без перемычки",
    "jtInside , Перемычка внутри",
    "jtOutside , Перемычка снаружи",
    "afNone , Без фигуры",
    "afTriangle , Треугольник",
    "apUndefine , Не задан",
    "apSwitch , Выключатель А",
    "apPump , Насос",
    "plaLine , Линия",
    "plaBus , Шина",
    "fgaFigure , Фигура",
    "fgaBus , Шина Ф",
    "fgaReactive , Реактивная",
    "csUnknown , Неизвестно",
    "csClosed , Включено",
    "csOpened , Отключено",
    "csPowered , Под напряжением",
    "duUp , Вверх",
    "duDown , Вниз",
    "duLeft , Влево",
    "duRight , Вправо",
    "reNone , Без регулирования",
    "reRightUp , Вправо вверх",
    "reLeftUp , Влево вверх",
    "tlTop , Вверху",
    "tlCenter , По центру Р",
    "tlBottom , Внизу Р",
};

// Negative field widths pad on the right and never cut, so names longer than 50 characters are
// written whole. Property "Left", visible, group 0, becomes "(+)Left", padding, then " = [00]" and
// the caption. The prefix must stay three characters long, since LoadPropCaptions skips exactly
// that many.
QString propertyLine(const TPropCompName &p)
{
    // "(%1s)%-50s = [%0.2d]%-50s"
    return QStringLiteral("(%1)%2 = [%3]%4")
        .arg(p.Visible ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(p.NameProp, -50)
        .arg(p.Group, 2, 10, QLatin1Char('0'))
        .arg(p.Name, -50);
}

// The padding only aligns columns; valueEntry trims it off again on reading.
QString valueLine(const TPropCompName &v)
{
    // "%-50s , %-50s"
    return QStringLiteral("%1 , %2").arg(v.NameProp, -50).arg(v.Name, -50);
}

// Expects a line that contains a comma; both loaders and AppendMissingCatalogue check this first.
TPropCompName valueEntry(const QString &line)
{
    // The first comma splits the line, so a caption may contain commas but a value name may not.
    // "True , Да" gives "True" and "Да".
    const int comma = line.indexOf(QLatin1Char(','));
    TPropCompName v;
    v.NameProp = line.left(comma).trimmed();
    v.Name = line.mid(comma + 1).trimmed();
    return v;
}

// Written back at the head of a UTF-8 file, so that the next read recognises the same encoding.
const QByteArray kUtf8Signature("\xEF\xBB\xBF");

// What the catalogue knows of its file from its own last read of it. The
// file is written in the encoding that read found (UTF-8 when it starts with
// the signature, ANSI otherwise or for a new file); what was made of a failed
// read (the built-in catalogue) is not written until the catalogue has read
// the file whole again, even where another reader has read it since.
struct TCatalogueFile {
    // NotRead makes writeCatalogue read the file first. Only Read lets LoadPropCaptions parse the
    // lines and AppendMissingCatalogue write; Missing and Failed both lead to the built-in
    // catalogue.
    enum { NotRead, Read, Missing, Failed } State = NotRead;
    bool Utf8 = false;
    // Holds headings and unrecognised lines too, so appending keeps them.
    QStringList Lines; // as read, for appending to
    // The same object serves reads, writes and the refusal text, so reading the file by another
    // route would leave it uninformed.
    TFileHold Hold;
};
TCatalogueFile gFile;

// The encoding and lines are set before the outcome is examined, so callers must check State
// before relying on Lines.
void readCatalogueFile()
{
    QByteArray bytes;
    const TReadOutcome got = gFile.Hold.Read(PropCatalogueFileName, bytes);
    gFile.Utf8 = bytes.startsWith(kUtf8Signature);
    gFile.Lines = ansiLines(bytes);
    switch (got) {
    case TReadOutcome::Read:
        gFile.State = TCatalogueFile::Read;
        break;
    case TReadOutcome::Missing:
        gFile.State = TCatalogueFile::Missing;
        break;
    case TReadOutcome::Unreadable:
        gFile.State = TCatalogueFile::Failed;
        break;
    }
}

// The whole file in one encoding, written beside it and renamed over it.
// A Windows-1251 file stays one (the other programs of the dispatch system
// read it so): text with letters it has no byte for is refused, never
// written with "?" in their place.
bool writeCatalogue(const QStringList &Lines, QString *Why = nullptr)
{
    // A save may come before any load; the encoding of the existing file has to be known before
    // text is converted to it.
    if (gFile.State == TCatalogueFile::NotRead)
        readCatalogueFile();
    // The lines are joined so that one check covers the whole text. It applies to ANSI files only:
    // a caption with "Ω" is refused there, with the character named in Why, but is accepted in a
    // UTF-8 file.
    if (const QString odd = gFile.Utf8 ? QString() : ansiUnrepresentable(Lines.join(QLatin1Char('\n')));
        !odd.isEmpty()) {
        if (Why)
            *Why =
                QStringLiteral("В названиях есть знаки, которых нет в кодировке Windows-1251 этого файла: ") +
                odd;
        return false;
    }
    // Built completely in memory before the file is touched. Each line, the last included, ends in
    // CR LF.
    QByteArray out = gFile.Utf8 ? kUtf8Signature : QByteArray();
    for (const QString &l : Lines)
        out += (gFile.Utf8 ? l.toUtf8() : toAnsi(l)) + "\r\n";
    // On failure the state and lines stay as they were, so they still describe the last content
    // read or written.
    if (!gFile.Hold.Write(PropCatalogueFileName, out, Why))
        return false;
    // What was just written counts as read: after a new file is created, later appends can build
    // on these lines.
    gFile.State = TCatalogueFile::Read;
    gFile.Lines = Lines;
    return true;
}

// A row is found by its caption: a later entry whose caption an earlier one
// already has (in any letter case) gets its property name added.
void makeCaptionsDistinct()
{
    // Holds lower-case captions, so "Слой" and "слой" count as the same.
    QSet<QString> seen;
    for (TPropCompName &p : PropCaptions) {
        // Empty captions are left alone and may repeat.
        if (p.Name.isEmpty())
            continue;
        // If "Высота" is taken, the entry with property name PctHeight becomes "Высота
        // (PctHeight)"; if that is taken as well, "Высота (PctHeight 2)", then "(PctHeight 3)".
        // The loop ends because the set is finite and each further attempt gives a new text.
        QString caption = p.Name;
        for (int n = 2; seen.contains(caption.toLower()); ++n)
            caption = p.Name + QStringLiteral(" (") + p.NameProp +
                      (n > 2 ? QLatin1Char(' ') + QString::number(n - 1) : QString()) + QLatin1Char(')');
        // The first holder of a caption keeps it unchanged; only later entries are renamed, so the
        // result depends on table order.
        p.Name = caption;
        seen.insert(caption.toLower());
    }
}

} // namespace

// Converted once, on first use; the returned reference stays valid for the rest of the run.
const QStringList &BuiltinCatalogueLines()
{
    static const QStringList lines = [] {
        QStringList l;
        for (const char *s : kBuiltin)
            l << QString::fromUtf8(s);
        return l;
    }();
    return lines;
}

QString PropCatalogueWriteRefusal()
{
    return gFile.Hold.Refusal(PropCatalogueFileName);
}

// Speaks of the tables in memory, not of the file: it can be true although the missing entries
// could not be written.
bool PropCatalogueComplete()
{
    return gComplete;
}

// Returns to the state before any load. The next load reads the file, detects its encoding anew
// and compares it with the built-in list again.
void ResetPropCatalogue()
{
    PropCaptions.clear();
    ValueCaptions.clear();
    gComplete = false;
    // Replaces the hold along with the state, so what it knew of earlier reads is dropped too.
    gFile = {};
}

// Takes the text after "=". " [03]Прозрачный" gives group 3 and "Прозрачный"; "[ab]Имя" gives
// group 8 and "Имя"; text without a bracket pair gives group 8 and is returned as it stands,
// spaces included.
void SplitGroupCaption(const QString &Rest, int &Group, QString &Caption)
{
    const int open = Rest.indexOf(QLatin1Char('['));
    const int close = Rest.indexOf(QLatin1Char(']'));
    // The first bracket of each kind is used, so brackets later in the caption survive. A "]"
    // ahead of the "[" counts as no group.
    if (open >= 0 && close > open) {
        bool ok = false;
        // toInt works in base 10, so the leading zero is harmless: "08" is 8, not a bad octal
        // number.
        Group = Rest.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
        if (!ok)
            Group = 8;
        // The cut to 255 characters comes before trimming, so leading spaces count towards the
        // limit.
        Caption = Rest.mid(close + 1).left(255).trimmed();
    } else {
        Group = 8;
        Caption = Rest;
    }
}

// Replaces both tables without writing the file, so loading never creates a catalogue where none
// exists.
void LoadBuiltinCatalogue()
{
    PropCaptions.clear();
    ValueCaptions.clear();
    for (const QString &line : BuiltinCatalogueLines()) {
        // "=" is tested before ",", so a property caption may contain commas.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            TPropCompName p;
            p.NameProp = line.left(eq).trimmed();
            SplitGroupCaption(line.mid(eq + 1), p.Group, p.Name);
            PropCaptions.push_back(p);
        } else if (line.contains(QLatin1Char(',')))
            ValueCaptions.push_back(valueEntry(line));
    }
    makeCaptionsDistinct();
    // The tables are the built-in list itself, so nothing can be missing from them.
    gComplete = true;
}

// Reads the file on every call and replaces both tables, so pointers into them and row numbers
// taken earlier no longer hold.
void LoadPropCaptions()
{
    // A catalogue missing or unreadable: the built-in one (an unreadable
    // file is not written over).
    readCatalogueFile();
    if (gFile.State != TCatalogueFile::Read) {
        LoadBuiltinCatalogue();
        // The built-in captions would pass for the file's own.
        gFile.Hold.TellFailedRead(PropCatalogueFileName);
        return;
    }
    PropCaptions.clear();
    ValueCaptions.clear();
    // as_const keeps the range loop from detaching, and so copying, the shared Qt list.
    for (const QString &line : std::as_const(gFile.Lines)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            // In "(+)Left = [00]..." the "=" is at 8, so five characters from position 3 give
            // "Left " and, trimmed, "Left". The max guards lines whose "=" comes earlier: a
            // negative length would make mid take the whole rest of the line.
            TPropCompName p;
            // The first three characters "(+)" are skipped whatever they are.
            p.NameProp = line.mid(3, std::max(0, eq - 3)).trimmed();
            SplitGroupCaption(line.mid(eq + 1), p.Group, p.Name);
            // Visible only when the first "+" of the line is its second character; "(-)" or any
            // other prefix hides the property.
            p.Visible = line.indexOf(QLatin1Char('+')) == 1;
            // Taken before the push, so it is the index the row is about to get.
            p.UserID = int(PropCaptions.size());
            PropCaptions.push_back(p);
        } else if (line.contains(QLatin1Char(',')))
            ValueCaptions.push_back(valueEntry(line));
    }
    // Must follow the parsing, since it compares with the filled tables, and precede the renaming
    // below, so that added entries get distinct captions too.
    if (!gComplete)
        AppendMissingCatalogue();
    // Runs after the append, so names added to captions here are not in the text just appended;
    // they reach the file only if the caller later saves these rows.
    makeCaptionsDistinct();
}

// Compares by name alone: an entry present in the file keeps its caption, group and visibility,
// even where the built-in ones differ.
void AppendMissingCatalogue()
{
    // New entries are gathered apart, so the built-in list is compared only with what the file
    // supplied, and both tables grow after the scan.
    std::vector<TPropCompName> props, values;
    for (const QString &line : BuiltinCatalogueLines()) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            const QString name = line.left(eq).trimmed();
            bool found = false;
            for (const TPropCompName &p : PropCaptions)
                found = found || p.NameProp == name;
            if (found)
                continue;
            TPropCompName p;
            p.NameProp = name;
            SplitGroupCaption(line.mid(eq + 1), p.Group, p.Name);
            // Counts the rows still waiting: with 100 rows loaded, the second missing property
            // gets 100 + 1 = 101, its index once both are pushed below.
            p.UserID = int(PropCaptions.size() + props.size());
            props.push_back(p);
        } else if (line.contains(QLatin1Char(','))) {
            const TPropCompName v = valueEntry(line);
            bool found = false;
            for (const TPropCompName &x : ValueCaptions)
                found = found || x.NameProp == v.NameProp;
            if (!found)
                values.push_back(v);
        }
    }
    // Set even when nothing is missing, and before the write, because it records that the
    // comparison was made.
    gComplete = true;
    // A complete file is left untouched rather than rewritten with the same content.
    if (props.empty() && values.empty())
        return;
    // New properties land after the value lines of the file. That is harmless, since the type of a
    // line is told by its separator and not by its section.
    QStringList add;
    for (const TPropCompName &p : props) {
        add << propertyLine(p);
        PropCaptions.push_back(p);
    }
    // The entries join the tables whether or not the write below succeeds, so the current load has
    // them in either case.
    for (const TPropCompName &v : values) {
        add << valueLine(v);
        ValueCaptions.push_back(v);
    }
    // Appended only to a file the catalogue holds as it read it whole.
    if (gFile.State != TCatalogueFile::Read)
        return;
    // The whole file as read is written again beside the old one and renamed
    // over it, so a failed write never leaves half a catalogue. One that
    // cannot be read is not written (the writer refuses it) and the user is
    // told.
    if (!writeCatalogue(gFile.Lines + add))
        tellRefusedWrite(PropCatalogueFileName);
}

// Returns the first caption that repeats an earlier one, trimmed but in its own letter case, or an
// empty string if there is none. For "Слой" followed by " слой " it returns "слой".
QString DuplicateCaption(const std::vector<TPropCompName> &Props)
{
    QSet<QString> seen;
    for (const TPropCompName &p : Props) {
        const QString key = p.Name.trimmed().toLower();
        // Blank captions may repeat, as in makeCaptionsDistinct.
        if (key.isEmpty())
            continue;
        if (seen.contains(key))
            return p.Name.trimmed();
        seen.insert(key);
    }
    return {};
}

// Writes the file first and changes the table only on success. Value captions cannot be altered
// this way; they are written from the current table.
bool SavePropCaptions(const std::vector<TPropCompName> &Props, QString *Why)
{
    // The file is rebuilt from the two tables alone, so headings and lines that gave no entry are
    // not carried over, unlike in AppendMissingCatalogue.
    QStringList lines;
    for (const TPropCompName &p : Props)
        lines << propertyLine(p);
    for (const TPropCompName &v : ValueCaptions)
        lines << valueLine(v);
    // Duplicates are rejected because a caption must lead back to one property. This refusal
    // leaves Why untouched; callers can get the offending caption from DuplicateCaption.
    if (!DuplicateCaption(Props).isEmpty() || !writeCatalogue(lines, Why))
        return false;
    PropCaptions = Props;
    // The caller may have sorted or removed rows, so the numbers are made to match the positions
    // again. The caller's own vector keeps its old numbers.
    for (std::size_t i = 0; i < PropCaptions.size(); ++i)
        PropCaptions[i].UserID = int(i);
    return true;
}

// An empty result means an unknown property or one whose caption is blank; PropCatalogueItem tells
// the two apart.
QString PropCaptionOf(const QString &Name)
{
    for (const TPropCompName &p : PropCaptions)
        if (p.NameProp.compare(Name, Qt::CaseInsensitive) == 0)
            return p.Name;
    return {};
}

// Sets all four outputs in both cases, so values from an earlier call cannot linger.
bool PropCatalogueItem(const QString &Name, int &Group, int &UserID, QString &Caption, bool &Visible)
{
    for (const TPropCompName &p : PropCaptions)
        if (p.NameProp.compare(Name, Qt::CaseInsensitive) == 0) {
            Group = p.Group;
            UserID = p.UserID;
            Caption = p.Name;
            Visible = p.Visible;
            return true;
        }
    // -1 marks a property not in the catalogue, as opposed to group 8, which a listed property
    // gets when its group is unreadable.
    Group = -1;
    UserID = -1;
    Caption.clear();
    Visible = false;
    return false;
}

// The inverse of PropCaptionOf: "_Слой" gives "MyLevel". It relies on distinct captions, as the
// first match wins. An unknown caption is returned unchanged, so a result equal to the argument
// does not prove a match.
QString PropNameOfCaption(const QString &Caption)
{
    for (const TPropCompName &p : PropCaptions)
        if (p.Name.compare(Caption, Qt::CaseInsensitive) == 0)
            return p.NameProp;
    return Caption;
}

// "True" gives "Да", while text that is not a listed value name, such as "15", comes back as it
// is, so it can be applied to any property value.
QString ValueCaptionOf(const QString &Text)
{
    for (const TPropCompName &v : ValueCaptions)
        if (v.NameProp.compare(Text, Qt::CaseInsensitive) == 0)
            return v.Name;
    return Text;
}
