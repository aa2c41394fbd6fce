// Prepares a demo working folder: a small scheme drawn with the editor's own
// classes in its local folder, listed in the catalogue (only when the
// catalogue does not have it yet), and in the embedded server database one
// administrator who may edit every scheme and a viewer version that allows
// server saves (only when the database has no users yet).
//
//   mnemo-demo-seed <folder>     (local folder as its tumo.ini says;
//                                 user and password from MNEMO_DEMO_USER and
//                                 MNEMO_DEMO_PASSWORD, default admin/admin)
//
// With MNEMO_DEMO_VISIO=1 it also puts the drawing export folder ZulVisio
// beside the program: a stencil of a few masters and the mapping of the demo
// scheme's kinds to them (the editor then asks at start-up whether to convert).

#include "addressing/generator/GenExcel.h"
#include "addressing/generator/GenGrid.h"
#include "addressing/generator/GenTools.h"
#include "editor/MScrBx.h"
#include "editor/MapFile.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Live.h"
#include "elements/kinds/Off_knf.h"
#include "elements/kinds/Trans_2.h"
#include "elements/kinds/vexText.h"
#include "elements/model/LayersGrid.h"
#include "elements/model/Line.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/GridRoutines.h"
#include "foundation/StringList.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "foundation/db/md5hash.h"
#include "foundation/vexUtils.h"
#include "output/VisioConvert.h"
#include "output/VsdxPackage.h"
#include "platform/core/AnsiText.h"
#include "platform/core/FilePresence.h"
#include "platform/core/HeldFile.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OracleQuery.h"
#include "properties/ScKind.h"
#include "telemetry/Limits.h"
#include "telemetry/Passport.h"
#include "telemetry/PassportContent.h"
#include "telemetry/PictureBlob.h"
#include "telemetry/PropTma.h"
#include "telemetry/TmaProcedures.h"
#include "telemetry/uBmp.h"
#include "telemetry/uPropTable.h"
#include "telemetry/uSetSubkind.h"
#include "telemetry/uTitleEditTMA.h"
#include "window/Editmnm.h"
#include "window/Startup.h"
#include "window/UnitInit.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <tuple>

namespace
{

// Runs one SQL statement with its named variables. It does not commit: the seed routines call
// Commit themselves once their related rows are in. Nothing is returned, so the calling routine
// only goes on if no exception is thrown; main catches EOracleError and ends the run with 1.
void exec(TOracleSession &s, const QString &sql, const QVariantMap &vars = {})
{
    // A new query for each call, so no variable set for one statement can carry over into the
    // next.
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(sql);
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    q.Execute();
}

// Writes a demo scheme into the local folder and lists it in the catalogue.
bool saveDemoScheme(TMSB &box, TMapFile &map, const QString &localDir, const QString &name,
                    const QString &longName)
{
    // The stream is given the folder with a closing slash, while the file itself is written
    // separately from the stream's bytes below.
    TMyMemoryStream ms(localDir + QLatin1Char('/'));
    ms.MyWriteComponentRes(QStringLiteral("TMSB"), &box);
    // The scheme file goes to disk before the catalogue record. If the write fails, the catalogue
    // never names a file that is not there; if the record fails instead, the next run finds no
    // section for the scheme and writes both again.
    if (!writeFileWhole(QDir(localDir).filePath(name + QStringLiteral(".mnm")), ms.Bytes()))
        return false;
    // The record repeats what the box already holds, so the box must have its title name, colour
    // and scroll ranges before this call. Width and height are the scroll bar ranges, the extent
    // of the sheet and not that of a window.
    TMapRecordType rec;
    rec.DBFName = name;
    rec.MnmName = box.MnmName();
    rec.LongName = longName;
    rec.Color = box.Color();
    rec.Width = box.HorzScrollBar()->Range();
    rec.Height = box.VertScrollBar()->Range();
    return map.UpdateMapRec(name, rec);
}

// A substation bay and a line bay on one bus: disconnectors, breakers, a
// transformer and the outgoing line.
bool writeDemoScheme(const QString &localDir)
{
    // One name serves as the catalogue section, the file name (PS_YUG.mnm) and the name of the
    // box, so the three cannot drift apart.
    const QString name = QStringLiteral("PS_YUG");
    TMapFile map(QDir(localDir).filePath(QStringLiteral("Map.mmn")));
    QStringList sections;
    map.ReadSections(sections);
    // Only the catalogue decides, whatever the case of the section name. A listed scheme is left
    // alone, edits included, but a PS_YUG.mnm without a catalogue section is written over.
    if (sections.contains(name, Qt::CaseInsensitive))
        return true;
    initializeUnits();
    TMSB box(nullptr);
    // Lines draw their picture: it runs from the picture of one element into
    // that of the next.
    const int b = ElementBorderWidth;
    // Equipment and lines on layer 1, captions on 2, values on 3: the
    // layers the folder names (seedLayers).
    auto vertical = [&box, b](int cx, int top, int bottom) {
        // The line is made with the box as its owner and parent, and nothing here deletes it. The
        // same holds for the elements made below with new.
        auto *l = new TLine(&box);
        l->SetMyLevel(1);
        l->SetParent(&box);
        l->SetShape(ltVerticalA);
        // The picture has to reach b beyond both ends to touch its neighbours' pictures across
        // their borders. For top 100 and bottom 130 the length is 30 + 2b: bounds start at 100 -
        // 2b, the picture b lower at 100 - b, and it ends at 130 + b.
        const int length = bottom - top + 2 * b;
        // The picture is 2 wide and sits b inside the bounds, so a left edge of cx - 1 - b puts it
        // from cx - 1 to cx + 1, centred on the bay's axis.
        l->SetBounds(cx - 1 - b, top - 2 * b, 2 + 2 * b, length + 2 * b);
        l->SetPictBounds(b, b, 2, length);
    };
    // An element's picture at its place, with the border round it that the
    // editor gives every element it places.
    auto place = [&box](TMyControl *e, int cx, int top) {
        // Level and parent are set before the size is read and the bounds are adjusted, so the
        // element already belongs to the sheet when its place is settled.
        e->SetMyLevel(1);
        e->SetParent(&box);
        // The height is taken before AdjustBounds, which may change the bounds. The value
        // returned, top + height, is therefore the lower edge before that adjustment, and the next
        // line or element of the bay starts from it.
        const int height = e->Height();
        e->SetBounds(cx - e->Width() / 2, top, e->Width(), height);
        e->AdjustBounds();
        return top + height;
    };
    // Captions and texts as a substation scheme carries them.
    auto text = [&box](const QString &caption, int left, int top, int size, bool bold = false) {
        auto *t = new TvexText(&box);
        t->SetMyLevel(2);
        t->SetParent(&box);
        // Size, style and caption are all in place before the bounds are set and adjusted, so the
        // bounds are settled last, for the text as it will be shown.
        t->Font()->SetSize(size);
        if (bold)
            t->Font()->SetStyle(TFontStyles{fsBold});
        t->SetCaption(caption);
        t->SetBounds(left, top, t->Width(), t->Height());
        t->AdjustBounds();
        return t;
    };
    text(QStringLiteral("ПС Южная 110 кВ"), 80, 8, 14, true);
    text(QStringLiteral("1 СШ 110 кВ"), 570, 52, 9);
    auto *bus = new TLine(&box);
    bus->SetMyLevel(1);
    // The bus carries its voltage, so names made from it read "110".
    bus->SetVoltage(110000);
    bus->SetParent(&box);
    // The bus picture is 480 by 4 and lies b inside the bounds, so it covers x from 80 + b to 560
    // + b and y from 60 + b to 64 + b. Both bay axes, 200 and 440, must stay within that span to
    // hang on the bus.
    bus->SetBounds(80, 60, 480 + 2 * b, 4 + 2 * b);
    bus->SetPictBounds(b, b, 480, 4);
    struct TBay {
        int cx;
        const char *bus, *breaker, *line, *name;
    };
    // The texts stay as UTF-8 char pointers and are turned into QString where each caption is
    // placed. The first field is also what chooses the kind of bay in the loop below.
    const TBay bays[] = {{200, "ШР-1", "В-1 110", "ТР-1", "Т-1 110/10 кВ"},
                         {440, "ШР-2", "В-2 110", "ЛР-2", "ВЛ 110 кВ Северная"}};
    for (const TBay &bay : bays) {
        const int cx = bay.cx;
        // The lower edge of the bus picture: top 60, border b, thickness 4. The first disconnector
        // starts right there, with no connecting line between them.
        int y = 60 + 4 + b;
        // The bay is in service: its disconnectors and breaker are on.
        const auto on = [](TMyCompLive *e) {
            // Returns the element it switches on, so the call can be wrapped directly in place().
            e->SetOwnValue(1);
            return e;
        };
        // Kept because y moves on with each element, while the captions are placed only after the
        // whole chain is drawn.
        const int knife1 = y;
        // From here y is always the lower edge of the last element. If place returns 150, the
        // connecting line runs from 150 to 180 and the breaker gets top 180; changing one gap of
        // 30 means changing it in both the line and the next top.
        y = place(on(new TOff_Knife(&box)), cx, y);
        vertical(cx, y, y + 30);
        // The bay runs down the sheet: its breaker stands vertical with it.
        auto *breaker = new TLive(&box);
        // The shape is chosen before place, because place reads the width and height to centre the
        // element and to find its lower edge.
        breaker->SetShape(ltLiveVertical);
        const int breakerTop = y + 30;
        y = place(on(breaker), cx, breakerTop);
        vertical(cx, y, y + 30);
        const int knife2 = y + 30;
        y = place(on(new TOff_Knife(&box)), cx, knife2);
        // Captions stand 18 to the right of the axis and take their height from the remembered
        // tops, so they follow their devices if the gaps change.
        text(QString::fromUtf8(bay.bus), cx + 18, knife1 + 4, 8);
        text(QString::fromUtf8(bay.breaker), cx + 18, breakerTop + 8, 8);
        text(QString::fromUtf8(bay.line), cx + 18, knife2 + 4, 8);
        // The axis position picks the ending: 200 gets the transformer, any other value the
        // outgoing line. Moving the first bay in the table needs the same change here, or both
        // bays end as lines.
        if (cx == 200) {
            vertical(cx, y, y + 30);
            // The transformer is placed without the on() wrapper used for the switching devices.
            // Its lower edge is needed only for the bay's name, 8 below it.
            const int bottom = place(new TTrans_2(&box), cx, y + 30);
            text(QString::fromUtf8(bay.name), cx - 50, bottom + 8, 9, true);
        } else {
            // The line is 160 long and the name starts at y + 168, 8 below its end. The measured
            // value at y + 60 and its caption at y + 40 stand beside the line, within its length.
            vertical(cx, y, y + 160); // the outgoing line
            text(QString::fromUtf8(bay.name), cx - 70, y + 168, 9, true);
            // The power the line carries, as the telemetry shows it.
            auto *power = new TCurrent(&box);
            power->SetMyLevel(3);
            power->SetParent(&box);
            power->SetOwnValue(42.7);
            power->SetBounds(cx + 18, y + 60, power->Width(), power->Height());
            power->AdjustBounds();
            text(QStringLiteral("P, МВт"), cx + 18, y + 40, 8);
        }
    }
    const QString longName = QStringLiteral("ПС Южная 110 кВ");
    // The long name goes to the window title here and to the catalogue through the last argument,
    // while the record takes the short name from the box. Both must therefore be set before the
    // save.
    box.setWindowTitle(longName);
    box.SetName(name);
    box.SetMnmName(QStringLiteral("ПС Южная"));
    return saveDemoScheme(box, map, localDir, name, longName);
}

// A small district map under its own scheme: map object kinds, one
// Polish-format file of blocks, a street, heat pipes and chambers with their
// valves, and the rows that give the control objects their elements (in the
// program folder, as the editor reads them). Files present are kept.
bool writeDemoMap(const QString &folder, const QString &localDir)
{
    // A file already there counts as success, so the chain of writes below goes on past it and a
    // second run changes nothing in it.
    auto writeOnce = [](const QString &path, const QByteArray &bytes) {
        if (mayBeThere(path))
            return true;
        return writeFileWhole(path, bytes);
    };
    // The type codes tie these texts together. 0x0A is 10, 0x2F00 is 12032 and 0x2F01 is 12033,
    // the numbers after C- and N- in GISComp.ini below, and the same codes stand in the Type lines
    // of the map. A code changed in one place has to change in the others. The names go through
    // toAnsi, so the file holds ANSI bytes and not UTF-8.
    const QByteArray kinds =
        ".POLYGON\r\n0x05 (200,200,200; L=0; LBL) " + toAnsi(QStringLiteral("Жилой дом")) +
        "\r\n0x07 (150,220,150; L=0) " + toAnsi(QStringLiteral("Сквер")) +
        "\r\n.POLYLINE\r\n0x02 (120,120,120; W=4; L=0; LBL) " + toAnsi(QStringLiteral("Улица")) +
        "\r\n0x0A (255,0,0; W=3; L=3; LBL; N=NUMBER) " + toAnsi(QStringLiteral("Участок теплосети")) +
        "\r\n.POINT\r\n0x2F00 (0,0,255; W=12; L=3; LBL; N=NUM) " + toAnsi(QStringLiteral("Тепловая камера")) +
        "\r\n0x2F01 (0,0,255; W=10; L=3; F=BOW_TIE; N=NUM; OWN=OWNER) " + toAnsi(QStringLiteral("Задвижка")) +
        "\r\n";
    // The district's number 1 comes back as .DISTRICT_001 at the end of this header and as section
    // [1] of Districts.ini.
    QByteArray mp = "[IMG ID]\r\nName=" + toAnsi(QStringLiteral("Заречный район")) +
                    "\r\n[END-IMG ID]\r\n"
                    "[DISTRICT]\r\nNUM=1\r\nNAME=" +
                    toAnsi(QStringLiteral("Заречный")) +
                    "\r\nCOLOR=12632256\r\n[END-DISTRICT]\r\n.DISTRICT_001\r\n";
    // Latitude comes first, with six decimals. QByteArray::number writes a decimal point whatever
    // the system locale, which matters because the comma separates the two values.
    auto coord = [](double lat, double lon) {
        return QByteArray("(") + QByteArray::number(lat, 'f', 6) + ',' + QByteArray::number(lon, 'f', 6) +
               ')';
    };
    for (int i = 0; i < 6; ++i) {
        // Six houses in two rows of three: i / 3 is the row going south, i % 3 the column going
        // east. For i = 4 that is row 1, column 1: latitude 55.7508, longitude 37.6020, label
        // number 5 and house number 9. House numbers run 1, 3, 5 and so on, the odd side of a
        // street.
        const double lat = 55.7520 - 0.0012 * (i / 3), lon = 37.6000 + 0.0020 * (i % 3);
        mp += "[POLYGON]\r\nType=0x05\r\nLabel=" + toAnsi(QStringLiteral("Дом %1").arg(i + 1)) +
              "\r\nStreetDesc=" + toAnsi(QStringLiteral("Ленина")) +
              "\r\nHouseNumber=" + QByteArray::number(2 * i + 1) + "\r\nData0=" + coord(lat, lon) + ',' +
              coord(lat, lon + 0.0012) + ',' + coord(lat - 0.0007, lon + 0.0012) + ',' +
              coord(lat - 0.0007, lon) + "\r\n[END]\r\n";
    }
    // The street runs south of the houses and the heat pipe along the yard
    // between the two rows (55.7508 .. 55.7513), its chamber and valves on it.
    constexpr double street = 55.7497, pipe = 55.75105;
    mp += "[POLYLINE]\r\nType=0x02\r\nLabel=" + toAnsi(QStringLiteral("ул. Ленина")) +
          "\r\nStreetDesc=" + toAnsi(QStringLiteral("Ленина")) + "\r\nData0=" + coord(street, 37.5990) + ',' +
          coord(street, 37.6070) + "\r\n[END]\r\n";
    // The two pipe sections, numbers 11 and 12, share the end point 37.6036, and the chamber
    // stands exactly on it. Moving one of the three without the others breaks the joint.
    mp += "[POLYLINE]\r\nType=0x0A\r\nNumber=11\r\nData0=" + coord(pipe, 37.5995) + ',' +
          coord(pipe, 37.6036) + "\r\n[END]\r\n";
    mp += "[POLYLINE]\r\nType=0x0A\r\nNumber=12\r\nData0=" + coord(pipe, 37.6036) + ',' +
          coord(pipe, 37.6065) + "\r\n[END]\r\n";
    mp += "[POI]\r\nType=0x2F00\r\nNum=20\r\nLabel=" + toAnsi(QStringLiteral("ТК-5")) +
          "\r\nData0=" + coord(pipe, 37.6036) + "\r\n[END]\r\n";
    // Valves 3 and 4 lie at 37.6026 and 37.6046, 0.0010 on either side of the chamber, so there is
    // one on each pipe section. Owner=20 repeats the chamber's Num and is what ties them to it.
    for (int v = 0; v < 2; ++v)
        mp += "[POI]\r\nType=0x2F01\r\nNum=" + QByteArray::number(3 + v) +
              "\r\nOwner=20\r\nData0=" + coord(pipe, 37.6026 + 0.0020 * v) + "\r\n[END]\r\n";
    // GISComp.ini and Districts.ini go into the program's own folder, so working folders seeded by
    // the same program share them and the first run's files stay.
    const QString app = QCoreApplication::applicationDirPath();
    // The chain stops at the first failure, and the MAP folder has to be made before the file
    // inside it. Files written before a failure remain and are passed over next time. Division 1
    // and CP 14 in Districts.ini are a division and a control point that seedTelemetry adds.
    const bool files =
        writeOnce(QDir(folder).filePath(QStringLiteral("GISMap.goi")), kinds) &&
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("MAP"))) &&
        writeOnce(QDir(folder).filePath(QStringLiteral("MAP/zarechny.mp")), mp) &&
        writeOnce(QDir(app).filePath(QStringLiteral("GISComp.ini")),
                  "[COMP_INFO]\r\nC-10=TGISPipe;0,0;04,7\r\nN-12032=TGISCamera;0,0;05,3\r\n"
                  "N-12033=TGISValve;0,0,0;06,5\r\n") &&
        writeOnce(QDir(app).filePath(QStringLiteral("Districts.ini")), "[1]\r\nDivision=1\r\nCP=14\r\n");
    if (!files)
        return false;
    // The files are dealt with before the catalogue is asked, so a deleted map or kinds file comes
    // back even when the scheme is already listed.
    const QString name = QStringLiteral("KARTA");
    TMapFile map(QDir(localDir).filePath(QStringLiteral("Map.mmn")));
    QStringList sections;
    map.ReadSections(sections);
    if (sections.contains(name, Qt::CaseInsensitive))
        return true;
    initializeUnits();
    TMSB box(nullptr);
    const QString longName = QStringLiteral("Теплосеть Заречного района");
    box.setWindowTitle(longName);
    box.SetName(name);
    box.SetMnmName(QStringLiteral("Заречный район"));
    box.SetGISMapScale(5000);
    box.SetGISMapShow(TGISObjDrawKinds{dkPolygon, dkPolyline, dkPoint});
    // The map is named without folder or extension and must match MAP/zarechny.mp written above.
    // The map is switched on last, when scale, object kinds and file name are already set.
    box.SetGISMapFileName(QStringLiteral("zarechny"));
    box.SetUseGISMap(true);
    return saveDemoScheme(box, map, localDir, name, longName);
}

// Control points, signal kinds and a parameter of every signal type, so that
// "Выбрать" finds something; only into a database without parameters.
void seedTelemetry(TOracleSession &s)
{
    // COUNT(*) yields one row even for an empty table, so N can be read without a test for an end
    // of data. The other routines ask in the same way.
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM MAIN"));
    q.Execute();
    // MAIN answers for all the tables filled below. They are committed together at the end, so
    // rows in MAIN are taken to mean that the whole set is there, and nothing is topped up table
    // by table.
    if (q.FieldAsInteger(QStringLiteral("N")) > 0)
        return;
    const QString divisions[][2] = {{"1", "Южные электрические сети"}, {"2", "Северные электрические сети"}};
    for (const auto &d : divisions)
        exec(s, QStringLiteral("INSERT INTO NAME_DIVISION (DIVISION, NAME) VALUES (:D, :N)"),
             {{QStringLiteral("D"), d[0].toInt()}, {QStringLiteral("N"), d[1]}});
    // The third column is the division, so it must be one of the two codes inserted just before.
    const QString cps[][3] = {
        {"12", "ПС Южная 110 кВ", "1"}, {"14", "ПС Заречная 35 кВ", "1"}, {"21", "ПС Северная 220 кВ", "2"}};
    for (const auto &c : cps)
        exec(s, QStringLiteral("INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (:C, :N, :D)"),
             {{QStringLiteral("C"), c[0].toInt()},
              {QStringLiteral("N"), c[1]},
              {QStringLiteral("D"), c[2].toInt()}});
    const QString types[][2] = {
        {"0", "Телесигнализация"}, {"1", "Телеизмерения текущие"}, {"2", "Телеизмерения интегральные"},
        {"3", "Телеуправление"},   {"4", "Дифференцируемые"},      {"5", "Оборудование"},
        {"6", "Интегрируемые"},    {"7", "Усредняемые"},           {"8", "Расчетные"},
        {"9", "Служебные"}};
    for (const auto &t : types)
        exec(s, QStringLiteral("INSERT INTO NAME_TYPE (ID_TYPE, NAME) VALUES (:T, :N)"),
             {{QStringLiteral("T"), t[0].toInt()}, {QStringLiteral("N"), t[1]}});
    // The third column is the signal type from the list above. Kinds listed here must also be kept
    // in step with the list named all further down, which holds the same thirteen codes.
    const QString kinds[][3] = {
        {"5", "Выключатели", "0"},         {"6", "Разъединители", "0"},     {"12", "Токи", "1"},
        {"13", "Напряжения", "1"},         {"20", "Счетчики энергии", "2"}, {"30", "Команды ТУ", "3"},
        {"40", "Скорость изменения", "4"}, {"500", "Трансформаторы", "5"},  {"60", "Энергия за сутки", "6"},
        {"70", "Средние токи", "7"},       {"80", "Балансы", "8"},          {"910", "Связь с КП", "9"},
        {"89", "Обобщенная авария", "0"}};
    for (const auto &k : kinds)
        exec(s, QStringLiteral("INSERT INTO NAME_KND (KIND, NAME, ID_TYPE) VALUES (:K, :N, :T)"),
             {{QStringLiteral("K"), k[0].toInt()},
              {QStringLiteral("N"), k[1]},
              {QStringLiteral("T"), k[2].toInt()}});
    const QString alarms[] = {"Игнорировать Данное Событие", "Записать в Журнал",
                              "Записать в Журнал и вывести на Экран",
                              "Записать в Журнал, вывести на Экран и Звук1"};
    // The position in the array becomes the code, so the order of the texts matters: 0 is the
    // first, 3 the last.
    for (int i = 0; i < 4; ++i)
        exec(s, QStringLiteral("INSERT INTO ALARM (CODE_, NAME_) VALUES (:C, :N)"),
             {{QStringLiteral("C"), i}, {QStringLiteral("N"), alarms[i]}});
    const QString colours[][3] = {
        {"0", "255", "110 кВ"}, {"1", "16711680", "35 кВ"}, {"2", "32768", "10 кВ"}};
    for (const auto &c : colours)
        exec(s, QStringLiteral("INSERT INTO COLORS (CODE_, VALUE_, NAME_) VALUES (:C, :V, :N)"),
             {{QStringLiteral("C"), c[0].toInt()},
              {QStringLiteral("V"), c[1].toInt()},
              {QStringLiteral("N"), c[2]}});
    exec(s, QStringLiteral("INSERT INTO USER_GROUP (ID, NAME) VALUES (1, 'Диспетчеры')"));
    exec(s, QStringLiteral("INSERT INTO NAME_SHEMA (ID_CODE, NAME) VALUES (0, 'Нормальная схема')"));
    struct Param {
        const char *TMA, *Name;
        int CP, Kind;
        double Val;
    };
    // The first digit of an address equals the signal type of its kind: 20000012 has kind 20,
    // which is of type 2. The transformer is the exception: 10000500 begins with 1, while its kind
    // 500 is listed under type 5. CP and kind must be codes inserted above; later routines refer
    // to these addresses by their text.
    const Param params[] = {
        {"00000012", "Выключатель Q1 110 кВ", 12, 5, 1},
        {"00000013", "Разъединитель QS1", 12, 6, 0},
        {"00000014", "Выключатель Q2 35 кВ", 14, 5, 0},
        {"00000021", "Выключатель Q1 220 кВ", 21, 5, 1},
        {"10000012", "Ток фазы А ВЛ-110", 12, 12, 50.0122},
        {"10000013", "Напряжение шин 110 кВ", 12, 13, 114.7},
        {"10000021", "Ток фазы А ВЛ-220", 21, 12, 320},
        {"20000012", "Энергия активная", 12, 20, 15320},
        {"30000012", "ТУ выключателя Q1", 12, 30, 0},
        {"40000012", "Скорость изменения тока", 12, 40, 0.5},
        {"10000500", "Трансформатор Т1", 12, 500, 0},
        {"60000012", "Энергия за сутки", 12, 60, 1200},
        {"70000012", "Средний ток ВЛ-110", 12, 70, 48},
        {"80000012", "Баланс ПС Южная", 12, 80, 2.5},
        {"90000012", "Связь с КП ПС Южная", 12, 910, 1},
        {"00000089", "Авария ПС Южная", 12, 89, 0},
    };
    // Control point C is bound once and fills both CP and H_CP. Only address, name, control point,
    // kind and the current value differ from row to row; limits, quality and actions are the same
    // for all.
    for (const Param &p : params)
        exec(s,
             QStringLiteral(
                 "INSERT INTO MAIN (TMA, NAME, CP, H_CP, KIND, SOFT_VAL, HARD_VAL, HARD_MIN, HARD_MAX, "
                 "SOFT_MIN, SOFT_MAX, QUALITY, ACTION_ON, ACTION_OFF, NUM_BUS, COD_VOLTAGE, F_WRITING) "
                 "VALUES (:T, :N, :C, :C, :K, :V, :HV, 0, 4095, 0, 100, 0, 3, 1, 1283, 0, 'T')"),
             {{QStringLiteral("T"), QString::fromLatin1(p.TMA)},
              {QStringLiteral("N"), QString::fromUtf8(p.Name)},
              {QStringLiteral("C"), p.CP},
              {QStringLiteral("K"), p.Kind},
              {QStringLiteral("V"), p.Val},
              {QStringLiteral("HV"), 2048}});
    exec(s, QStringLiteral("INSERT INTO TMA_TU (TMA, TU) VALUES ('00000012', '3012.001.01')"));
    exec(s,
         QStringLiteral("INSERT INTO HARD_TMA (TMA, H_TMA, IDFORMULA) VALUES ('10000012', '012.1.17', 0)"));
    // The derived parameters point at measurements from the list above: the rate of change
    // 40000012 and the average 70000012 both take the current 10000012 as their source.
    exec(s, QStringLiteral("INSERT INTO DIFFERENC_TMA (TMA, D_TMA) VALUES ('40000012', '10000012')"));
    exec(s,
         QStringLiteral("INSERT INTO AVERAGE_TMA (TMA, A_TMA, DEPTH) VALUES ('70000012', '10000012', 15)"));
    // The formula and the two BALANS rows below describe the same balance: NUM 0 is the first
    // operand with the sign '^', NUM 1 the second with '-'. Changing the formula's operands means
    // changing those rows too.
    exec(s, QStringLiteral("INSERT INTO BAL_FORM (BAL_CODE, FORMULA, COMMENT_, PRIOR_) "
                           "VALUES ('80000012', '@10000012 - @10000021', 'Небаланс токов', 0)"));
    exec(s, QStringLiteral(
                "INSERT INTO BALANS (BAL_CODE, TMA, NUM, SIGN) VALUES ('80000012', '10000012', 0, '^')"));
    exec(s, QStringLiteral(
                "INSERT INTO BALANS (BAL_CODE, TMA, NUM, SIGN) VALUES ('80000012', '10000021', 1, '-')"));
    // Rated power 16 and voltages 115 and 11 are also the default values of the passport
    // properties that seedPassport defines for this transformer's kind.
    exec(s, QStringLiteral("INSERT INTO TRANS (TMA, MODEL, S_NOM, U_1, U_2, KIND) "
                           "VALUES ('10000500', 'ТДН-16000/110', 16, 115, 11, 2)"));
    exec(s, QStringLiteral("INSERT INTO SHEMA (CODE, TMA, SOFT_VAL) VALUES (0, '00000012', 1)"));
    exec(s,
         QStringLiteral("INSERT INTO PASSPORT (TMA, PASSPORT_) VALUES ('00000012', 'Заменён в 2019 году')"));
    // The generalised alarm watches the switches of ПС Южная and its bus
    // voltage; a switching signal is stored with 0, a measurement with 1.
    const std::pair<const char *, int> watched[] = {{"00000012", 0}, {"00000013", 0}, {"10000013", 1}};
    for (const auto &[tma, type] : watched)
        exec(s,
             QStringLiteral(
                 "INSERT INTO GEN_ALARM_CONTENT (TMA, CONTENT, F_TYPE) VALUES ('00000089', :C, :F)"),
             {{QStringLiteral("C"), QString::fromLatin1(tma)}, {QStringLiteral("F"), type}});
    // Switching devices take switching signals and telecontrol, transformers
    // their own kind and measurements, a current value every measurement,
    // every other element kind every signal kind.
    const QList<int> switching = {5, 6, 30}, transformer = {500, 12, 13},
                     values = {12, 13, 20, 40, 60, 70, 80},
                     all = {5, 6, 12, 13, 20, 30, 40, 500, 60, 70, 80, 910, 89};
    // The tag alone picks the list, and the reference binds to one of the four lists without a
    // copy. Tag 150, for instance, gives three rows: 500, 12 and 13. A tag not named here falls
    // through to the full list, so a new element kind is offered every signal until it is given a
    // list of its own.
    for (const auto &tag : SignalKindTagCodes()) {
        const QList<int> &kinds = QList<int>{420, 210, 200, 205, 207, 232, 235, 120, 203}.contains(tag)
                                      ? switching
                                  : (tag == 150 || tag == 160) ? transformer
                                  : tag == 440                 ? values
                                                               : all;
        for (int kind : kinds)
            exec(s, QStringLiteral("INSERT INTO TAG_KIND (TAG, KIND) VALUES (:T, :K)"),
                 {{QStringLiteral("T"), tag}, {QStringLiteral("K"), kind}});
    }
    // The one commit for everything above, including the MAIN rows that the check at the top looks
    // for.
    s.Commit();
}

// Metering points and devices of ПС Южная (one of each protocol and a
// wall-board unit) and the board's indicator types, so that the address
// dialogs have a tree; only into a database without metering points.
void seedDevices(TOracleSession &s)
{
    // The metering points are the mark for the whole group, devices and indicator types included.
    // Their control point 12 comes from seedTelemetry, which main calls first.
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM C_POINTS"));
    q.Execute();
    if (q.FieldAsInteger(QStringLiteral("N")) > 0)
        return;
    exec(s, QStringLiteral("INSERT INTO C_POINTS (ID_POINT, CP, NAME) VALUES (1, 12, 'Ввод 110 кВ Т1')"));
    exec(s, QStringLiteral("INSERT INTO C_POINTS (ID_POINT, CP, NAME) VALUES (2, 12, 'Щит диспетчера')"));
    // The ids are written in hexadecimal but stored as plain integers: 0x101 becomes 257 and 0x1A
    // becomes 26. Point is the metering point the device hangs on, so the first three belong to
    // point 1 and the board unit to point 2.
    const struct {
        int Id, Point, Type, Real, PO;
        const char *Name;
    } devices[] = {{0x101, 1, 1, 104, 0, "КП МЭК 60870-5-104"},
                   {0x102, 1, 1, 3, 0, "Счётчик MODBUS"},
                   {0x103, 1, 1, 7, 1, "ПЕЛИКС ТМ"},
                   {0x1A, 2, 2000, 0, 0, "БУИ щита"}};
    for (const auto &d : devices) {
        // The device row comes first and the row that links it to its point second, so the link
        // never names a device that has not been added.
        exec(s,
             QStringLiteral("INSERT INTO C_COUNTS (ID_COUNT, ID_COUNT_TYPE, NAME, ID_COUNT_REAL_TYPE, ID_PO) "
                            "VALUES (:I, :T, :N, :R, :P)"),
             {{QStringLiteral("I"), d.Id},
              {QStringLiteral("T"), d.Type},
              {QStringLiteral("N"), QString::fromUtf8(d.Name)},
              {QStringLiteral("R"), d.Real},
              {QStringLiteral("P"), d.PO}});
        exec(s, QStringLiteral("INSERT INTO C_POINTS_COUNTS (ID_POINT, ID_COUNT) VALUES (:P, :I)"),
             {{QStringLiteral("P"), d.Point}, {QStringLiteral("I"), d.Id}});
    }
    exec(s, QStringLiteral("INSERT INTO NAME_SHIELD (SHCLR_IND_MODE, NAME) VALUES (2, 'Двухцветный')"));
    exec(s, QStringLiteral("INSERT INTO NAME_SHIELD (SHCLR_IND_MODE, NAME) VALUES (3, 'Цифровой')"));
    s.Commit();
}

// A user element library on the server, so that "Пользовательские
// элементы..." has kinds to take: written once, while the server has none.
void seedUserKinds(TOracleSession &s)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM CUSTOM_COMP"));
    q.Execute();
    if (q.FieldAsInteger(QStringLiteral("N")) > 0)
        return;
    TStringList libs, scripts;
    TCustCompList comps;
    // Numbers are carried in the object pointers: the value 1 is the library's id, not an address,
    // and must never be dereferenced or freed.
    libs.AddObject(QStringLiteral("Насосная"), reinterpret_cast<void *>(qintptr(1)));
    // The second argument is the element's id and the third its library, the 1 stored with the
    // library name. The id has to match the number stored with the element's script: 1 for this
    // one, 2 for the next.
    comps.AddComp(QStringLiteral("Задвижка"), 1, 1, TMyKindFlags{mkfLive, mkfBreaker, mkfCenterLine});
    scripts.AddObject(
        QStringLiteral("ConstrValRange=(0,1); Grid=10##Height=100 | Width=100 | Line1=6 | Line2=8 | "
                       "Line3=10 | Pen.Color=-1 | Pen.Width=-1 | Brush.Style=1 | "
                       "Polygon(10;20;90;80;90;20;10;80) | ~~Pen.Color=-5 | Ellipse(35;35;65;65) | "
                       "~~Brush.Color=-1 | Brush.Style=0 | Ellipse(35;35;65;65) | ~~"
                       "MoveTo(50;0) | LineTo(50;20) | "),
        reinterpret_cast<void *>(qintptr(1)));
    comps.AddComp(QStringLiteral("Бак"), 2, 1, TMyKindFlags{mkfHydroChain, mkfEndLine});
    scripts.AddObject(
        QStringLiteral("ConstrValRange=(0,-1); Grid=20##Height=100 | Width=100 | Line1=6 | Line2=8 | "
                       "Line3=10 | Pen.Color=-1 | Brush.Color=-4 | Rectangle(10;30;90;90) | "
                       "Ellipse(10;10;90;50) | "),
        reinterpret_cast<void *>(qintptr(2)));
    // Libraries, elements and scripts go in together, since they refer to each other only by the
    // numbers set above.
    WriteCustomCompsToDB(&libs, &comps, &scripts, &s);
}

// A computed parameter whose formula, and a measurement whose limits, are
// written by the property frame's and the limits dialog's own routines.
void seedComputed(TOracleSession &s)
{
    // The check is for this one address and not for an empty table, because seedTelemetry has
    // already filled MAIN by now.
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM MAIN WHERE TMA = '80000013'"));
    q.Execute();
    if (q.FieldAsInteger(QStringLiteral("N")) > 0)
        return;
    exec(s, QStringLiteral("INSERT INTO MAIN (TMA, NAME, CP, H_CP, KIND, SOFT_VAL) VALUES ('80000013', "
                           "'Сумма токов ВЛ', 12, 12, 80, 0)"));
    // Committed before the frame is used, so that the rollback after a failed SaveFormula undoes
    // only the formula and leaves the parameter itself.
    s.Commit();
    RegisterTelemetryProcedures();
    // Not named again: it works by its lifetime, which reaches to the end of the function and so
    // spans every frame and dialog call below.
    TScriptedAnswerer answers;
    // DBWriteEnabled is shared by the whole program, so its old value is kept and put back at the
    // end. It has to be on before the frame and the dialog save anything.
    const bool writing = DBWriteEnabled;
    DBWriteEnabled = true;
    {
        // The block ends the frame's life before the limits dialog is made.
        TTMAProp frame;
        // The parameter is opened first and the two texts are set afterwards; the other way round,
        // opening it could replace them.
        frame.SMPropertyClick(QStringLiteral("80000013"), 0);
        // With the seeded values 50.0122 and 320 the condition holds and the result is 50.0122 +
        // 160 = 210.0122. With the second current at 100 or less the IF part adds 0 and only the
        // first current remains.
        frame.E_Formula->setPlainText(QStringLiteral("@10000012 + IF(@10000021 > 100; @10000021 * 0.5; 0)"));
        frame.M_Comment->setPlainText(QStringLiteral("Ток ВЛ-110 и половина тока ВЛ-220 выше 100 А"));
        if (frame.SaveFormula(QStringLiteral("80000013")))
            s.Commit();
        else
            s.Rollback();
    }
    TfmLimits limits;
    // The choice of a parameter is answered in code: it fills in the breaker's address and name
    // and reports true, as after a confirmed choice. It must be in place before the criterion
    // click, with no user there to choose.
    limits.PickParameter = [](const QString &, const QString &, QString &tma, QString &name) {
        tma = QStringLiteral("00000012");
        name = QStringLiteral("Выключатель Q1 110 кВ");
        return true;
    };
    limits.SetTMA(QStringLiteral("10000012"));
    const QStringList rows[] = {{"0", "0", "5", "80", "95"}, {"1", "10", "20", "300", "400"}};
    // The rows must exist before their cells are set. The loops below are bound to the table
    // above, two rows of five values, and have to change with it.
    limits.StringGrid1->setRowCount(2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            SetGridCell(limits.StringGrid1, r, c, rows[r][c]);
    limits.miCriterionClick();
    // Saving comes last, when the limits and the criterion are both in the dialog.
    limits.miSaveClick();
    DBWriteEnabled = writing;
}

// A transformer passport of the subgroup "Силовые" with two pictures in its
// album, made by the passport routines themselves.
void seedPassport(TOracleSession &s)
{
    // One constant for the windings' maker and the title's maker, because the search from the one
    // to the other needs exactly the same text.
    const char *const kMaker = "ОАО «Тольяттинский трансформатор»";
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM PRIBOR_PROPERTY"));
    q.Execute();
    if (q.FieldAsInteger(QStringLiteral("N")) > 0)
        return;
    // Both subgroups belong to kind 500, the transformers. Their codes 1 and 2 are what the GrKind
    // lists of the properties below refer to.
    exec(s, QStringLiteral(
                "INSERT INTO PRIBOR_SUB_KIND (SUB_KIND, NAME_PSK, GR_KIND) VALUES ('1', 'Силовые', '500')"));
    exec(s, QStringLiteral(
                "INSERT INTO PRIBOR_SUB_KIND (SUB_KIND, NAME_PSK, GR_KIND) VALUES ('2', 'Сухие', '500')"));
    struct Prop {
        int Id;
        const char *Name;
        int Type;
        double Min, Max;
        const char *List, *GrKind, *Default;
    };
    // GrKind lists subgroup codes separated by a space. Properties 10 and 11 have none, because
    // they are not passport lines of their own: they serve only as columns of the table property
    // 8.
    const Prop props[] = {
        {1, "Изготовитель", 1, 3, 60, "", "1 2", "Тольяттинский трансформатор"},
        {2, "Номинальная мощность, МВА", 0, 0, 1000, "", "1 2", "16"},
        {3, "Напряжение:ВН, кВ", 0, 0, 750, "", "1 2", "115"},
        {4, "Напряжение:НН, кВ", 0, 0, 750, "", "1 2", "11"},
        {5, "Охлаждение", 2, 0, 0, "М,Д,ДЦ", "1", "Д"},
        {6, "Дата ввода", 3, 0, 0, "", "1 2", ""},
        {7, "Фотографии", 4, 0, 0, "", "1", ""},
        {8, "Обмотки", 5, 0, 0, "", "1", ""},
        {9, "Особые отметки", 6, 0, 0, "", "1 2", ""},
        {10, "Обмотка", 1, 0, 20, "", "", ""},
        {11, "Сопротивление, Ом", 0, 0, 1000, "", "", ""},
    };
    // This stores the definitions only. The default values are not part of them and go in by
    // subgroup in the next loop.
    for (const Prop &p : props)
        exec(s,
             QStringLiteral(
                 "INSERT INTO PRIBOR_PROPERTY (ID_PRIB_PROP, NAME_PROP, TYPE_PROP, MIN_VALUE, MAX_VALUE, "
                 "STEP, LIST, GR_KIND) VALUES (:I, :N, :T, :MI, :MA, 1, :L, :G)"),
             {{QStringLiteral("I"), p.Id},
              {QStringLiteral("N"), QString::fromUtf8(p.Name)},
              {QStringLiteral("T"), p.Type},
              {QStringLiteral("MI"), p.Min},
              {QStringLiteral("MA"), p.Max},
              {QStringLiteral("L"), QString::fromUtf8(p.List)},
              {QStringLiteral("G"), QString::fromUtf8(p.GrKind)}});
    for (const Prop &p : props) {
        for (const char *code : {"1", "2"})
            if (p.Id <= 9 && GrKindHasCode(QString::fromUtf8(p.GrKind), QString::fromUtf8(code)))
                exec(s,
                     QStringLiteral(
                         "INSERT INTO PROP_IN_PRIBOR_DEF (ID_PRIB_PROP, GR_KIND, PROP_DEF_VALUE, N_PP) "
                         "VALUES (:I, :G, :V, :I)"),
                     {{QStringLiteral("I"), p.Id},
                      {QStringLiteral("G"), QString::fromUtf8(code)},
                      {QStringLiteral("V"), QString::fromUtf8(p.Default)}});
    }
    // The columns of table 8 are, in order, properties 10, 11 and 1. The winding rows written
    // further down give their values in this same order.
    exec(s, QStringLiteral(
                "INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (8, 10, 1, 0)"));
    exec(s, QStringLiteral(
                "INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (8, 11, 2, 0)"));
    // The windings' maker is the title's maker, so Ctrl+F on that cell finds
    // the transformer whose title carries it.
    exec(s, QStringLiteral(
                "INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (8, 1, 3, 0)"));
    // The definitions are committed before the passport routines start to work from them.
    s.Commit();
    TScriptedAnswerer answers;
    const bool writing = DBWriteEnabled;
    DBWriteEnabled = true;
    const QString tma = QStringLiteral("10000500");
    // Subgroup 1 must be one of the codes added above. The transformer itself, 10000500, comes
    // from seedTelemetry.
    TfmSubKind::InsertNew(tma, QStringLiteral("1"), true);
    s.Commit();
    QTableWidget grid;
    int count = 0;
    QString sub;
    LoadPassportGrid(tma, 500, &grid, count, sub, nullptr, nullptr);
    // Rows are searched by property id and not by position, and a row without a property is passed
    // over. Id 6 is the commissioning date, one of the properties that have an empty default.
    for (int r = 0; r < grid.rowCount(); ++r)
        if (const auto p = RowProperty(&grid, r); p && p->ID == 6)
            p->CurValue = QStringLiteral("15.06.2011");
    // Saved after the date has been changed, so the defaults and the new date go in together with
    // the remark.
    SavePassportValues(tma, &grid, QStringLiteral("Капитальный ремонт в 2021 году"));
    TfPropTable table;
    // The key is the address, a dot and the id of the table property: 10000500.8. If the table
    // does not open, the passport simply stays without windings.
    if (table.OpenTable(tma + QStringLiteral(".8"))) {
        const char *rows[][3] = {{"ВН", "0.42", kMaker}, {"НН", "0.011", kMaker}};
        for (const auto &r : rows) {
            table.AddRow();
            // AddRow appends, so the new row is the last one. Columns 1 to 3 are filled from array
            // positions 0 to 2, and column 0 is left alone.
            const int row = table.PropTable->rowCount() - 1;
            for (int c = 1; c <= 3; ++c) {
                // Both the property's value and the text of its cell are set, so that what is
                // stored and what the grid shows agree.
                table.Cell(row, c)->CurValue = QString::fromUtf8(r[c - 1]);
                table.PropTable->item(row, c)->setText(QString::fromUtf8(r[c - 1]));
            }
        }
        table.SaveTable();
    }
    TfBMP album;
    if (album.Load(tma, QStringLiteral("@"))) {
        // Both pictures go through the same p.bmp, and the folder disappears at the end of this
        // block. The album therefore has to have taken in a picture by the time ImportFile
        // returns.
        QTemporaryDir dir;
        const std::pair<const char *, QColor> pictures[] = {{"Общий вид", QColor(70, 110, 160)},
                                                            {"Шильдик", QColor(190, 150, 60)}};
        for (const auto &[caption, colour] : pictures) {
            QImage img(480, 320, QImage::Format_RGB32);
            img.fill(colour);
            QPainter painter(&img);
            painter.setPen(Qt::white);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
            painter.drawText(img.rect(), Qt::AlignCenter, QString::fromUtf8(caption));
            // Painting is ended before the image is encoded, so the painter has let go of it and
            // the caption is in the pixels.
            painter.end();
            const QString file = dir.filePath(QStringLiteral("p.bmp"));
            // A picture that cannot be written is left out before AddPicture, so the album gets no
            // empty entry for it.
            if (!writeFileWhole(file, EncodeBmp(img)))
                continue;
            album.AddPicture();
            album.ImportFile(file);
            // The caption goes to the entry just added, the last one, and is set before the single
            // Save after the loop.
            album.BMPList->item(album.Count() - 1, 1)->setText(QString::fromUtf8(caption));
        }
        album.Save();
    }
    // The title layout every passport prints (the program reads it, never
    // writes it), and this transformer's own title value entered as a user would.
    const std::tuple<int, int, const char *, int, int, int, int, const char *> title[] = {
        {1, 0, "Times New Roman", 16, 1, 2, 0, "ПАСПОРТ ОБОРУДОВАНИЯ "},
        {2, 0, "Times New Roman", 12, 0, 2, 3, ""},
        {2, 1, "Times New Roman", 12, 0, 2, 0, ", ."},
        {2, 2, "Times New Roman", 12, 0, 2, 4, ""},
        {3, 0, "Times New Roman", 14, 1, 0, 5, ""},
        {3, 1, "Times New Roman", 14, 1, 0, 0, " ."},
        {3, 2, "Times New Roman", 14, 1, 0, 7, ""},
        {4, 0, "Times New Roman", 12, 2, 1, 0, "Изготовитель: ."},
        {4, 1, "Times New Roman", 12, 2, 1, 32, ""},
        {5, 0, "Times New Roman", 10, 0, 1, 0, "Дата печати: ."},
        {5, 1, "Times New Roman", 10, 0, 1, 1, ""}};
    for (const auto &[row, pos, font, size, style, align, kind, text] : title)
        exec(s,
             QStringLiteral(
                 "INSERT INTO PASSP_TITLE_FLD (NROW, NPOS, FONT_NAME, FONT_SIZE, FONT_STYLE, ALIGNMENT, "
                 "KIND, TEXT) VALUES (:R, :P, :F, :S, :ST, :A, :K, :T)"),
             {{QStringLiteral("R"), row},
              {QStringLiteral("P"), pos},
              {QStringLiteral("F"), QString::fromUtf8(font)},
              {QStringLiteral("S"), size},
              {QStringLiteral("ST"), style},
              {QStringLiteral("A"), align},
              {QStringLiteral("K"), kind},
              {QStringLiteral("T"), QString::fromUtf8(text)}});
    // The layout is committed before the title editor loads it, since the maker can only be
    // entered for a title that exists.
    s.Commit();
    TPassportNames names;
    ReadPassportNames(tma, names);
    TfmTitleEditTMA titleEditor;
    titleEditor.SetInfo(tma, names);
    titleEditor.LoadTitle();
    // The result is null when the loaded title has no such property; then nothing is changed and
    // nothing saved.
    if (const auto maker = titleEditor.Property(1)) {
        maker->CurValue = QString::fromUtf8(kMaker);
        titleEditor.Save();
    }
    DBWriteEnabled = writing;
}

// A master of the demo stencil: a box of 0.5 inch whose outline rows (X, Y
// pairs as fractions of its size, "M" starting a figure) follow its size.
QString demoMaster(int id, const QString &type, const QString &place, const QString &geometry)
{
    // The number is filled in first, the three strings in one call. That call replaces its markers
    // in a single pass, so percent signs inside a placement or geometry are not mistaken for
    // markers. An empty place means a shape standing alone, centred at 0.25 in its 0.5 box; a part
    // of a group brings its own placement.
    return QStringLiteral("<Shape ID='%1' Type='%2' LineStyle='0' FillStyle='0' TextStyle='0'>%3"
                          "<Cell N='LocPinX' V='0.25' F='Width*0.5'/><Cell N='LocPinY' V='0.25' "
                          "F='Height*0.5'/>%4</Shape>")
        .arg(id)
        .arg(type,
             place.isEmpty() ? QStringLiteral("<Cell N='PinX' V='0.25'/><Cell N='PinY' V='0.25'/>"
                                              "<Cell N='Width' V='0.5'/><Cell N='Height' V='0.5'/>")
                             : place,
             geometry);
}

// Builds one geometry section from points given as fractions of the shape's size. A point with NaN
// as its x is no point but lifts the pen: it produces no row, and the next point starts a new
// figure.
QString outline(const QList<std::pair<double, double>> &points, int section = 0, bool noFill = true)
{
    QString rows;
    for (int i = 0; i < points.size(); ++i) {
        // The test for the first point comes first and keeps the look at the previous point from
        // reading before the list.
        const bool move = i == 0 || std::isnan(points[i - 1].first);
        if (std::isnan(points[i].first))
            continue;
        const double x = points[i].first, y = points[i].second;
        // V is the value at the drawn size and F the formula that keeps it in proportion: 0.3
        // gives V 0.15 and Width*0.3. IX is taken from the position in the list, skipped points
        // included, so the disconnector's outline has rows 1, 2, 4, 5, 7, 8: not gapless, but
        // rising and unique.
        rows += QStringLiteral("<Row T='%1' IX='%2'><Cell N='X' V='%3' F='Width*%4'/><Cell N='Y' V='%5' "
                               "F='Height*%6'/></Row>")
                    .arg(move ? QStringLiteral("MoveTo") : QStringLiteral("LineTo"))
                    .arg(i + 1)
                    .arg(FloatToStr(x * 0.5), FloatToStr(x), FloatToStr(y * 0.5), FloatToStr(y));
    }
    return QStringLiteral("<Section N='Geometry' IX='%1'>%2%3</Section>")
        .arg(section)
        .arg(noFill ? QStringLiteral("<Cell N='NoFill' V='1'/>") : QString(), rows);
}

// A circle on the vertical middle line, with cy and r as fractions of the size. For cy 0.35 and r
// 0.3 the centre is (0.5, 0.35), the side point (0.8, 0.35) and the upper point (0.5, 0.65). The
// radius follows the width one way and the height the other, so a shape that is not square shows
// an ellipse.
QString circle(int section, double cy, double r)
{
    // Centre, then a point on each axis.
    const auto cell = [](const char *n, double v, const char *size) {
        return QStringLiteral("<Cell N='%1' V='%2' F='%3*%4'/>")
            .arg(QLatin1String(n), FloatToStr(v * 0.5), QLatin1String(size), FloatToStr(v));
    };
    // Each circle needs its own section number within a shape: the transformer uses 0 and 1 for
    // its two.
    return QStringLiteral("<Section N='Geometry' IX='%1'><Cell N='NoFill' V='1'/><Row T='Ellipse' IX='1'>")
               .arg(section) +
           cell("X", 0.5, "Width") + cell("Y", cy, "Height") + cell("A", 0.5 + r, "Width") +
           cell("B", cy, "Height") + cell("C", 0.5, "Width") + cell("D", cy + r, "Height") +
           QStringLiteral("</Row></Section>");
}

// The drawing export folder beside the program, made once: the stencil and
// the mapping of every kind of the demo scheme (the measured value is drawn
// as an inscription).
bool seedVisio(const QString &programDir)
{
    const QString dir = VisioDirOf(programDir);
    // The mapping file is the mark that the folder is done. It is written after the stencil, so a
    // stencil that failed leaves no mark and the next run tries again.
    if (mayBeThere(VisioMappingFile(dir)))
        return true;
    // The pen-up mark for outline(), which tests the x of a point for NaN; an ordinary number
    // could be a real coordinate.
    const double gap = std::nan("");
    // Parts of a group take position and size from Sheet.5, that is from the shape with ID 5. The
    // group must keep that number, or its parts no longer follow it when it is resized.
    const QString sub = QStringLiteral(
        "<Cell N='PinX' V='0.25' F='Sheet.5!Width*0.5'/><Cell N='PinY' V='0.25' F='Sheet.5!Height*0.5'/>"
        "<Cell N='Width' V='0.5' F='Sheet.5!Width'/><Cell N='Height' V='0.5' F='Sheet.5!Height'/>");
    // The disconnector is a group of two: shape 6 holds the fixed contacts, two stubs and a
    // crossbar, and shape 7 the blade from (0.5, 0.3) to (0.9, 0.7). The breaker is the one
    // outline with a fill. The inscription has no geometry at all. The names here are repeated in
    // the mapping below and must match letter for letter.
    const std::vector<std::pair<QString, QString>> masters{
        {QStringLiteral("Выключатель"),
         demoMaster(5, QStringLiteral("Shape"), {},
                    outline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 0, false))},
        {QStringLiteral("Разъединитель"),
         demoMaster(5, QStringLiteral("Group"), {},
                    QStringLiteral("<Shapes>") +
                        demoMaster(6, QStringLiteral("Shape"), sub,
                                   outline({{0.5, 0},
                                            {0.5, 0.3},
                                            {gap, gap},
                                            {0.5, 0.75},
                                            {0.5, 1},
                                            {gap, gap},
                                            {0.3, 0.75},
                                            {0.7, 0.75}})) +
                        demoMaster(7, QStringLiteral("Shape"), sub, outline({{0.5, 0.3}, {0.9, 0.7}})) +
                        QStringLiteral("</Shapes>"))},
        {QStringLiteral("Трансформатор"),
         demoMaster(5, QStringLiteral("Shape"), {}, circle(0, 0.35, 0.3) + circle(1, 0.65, 0.3))},
        {QStringLiteral("Линия"), demoMaster(5, QStringLiteral("Shape"), {}, outline({{0, 0.5}, {1, 0.5}}))},
        {QStringLiteral("Надпись"), demoMaster(5, QStringLiteral("Shape"), {}, {})},
    };
    QString error;
    const QString stencil = QStringLiteral("Наши элементы.vssx");
    if (!QDir().mkpath(dir) || !WriteStencil(QDir(dir).filePath(stencil), masters, &error))
        return false;
    // These elements are never put on a sheet. They exist only so that VisioKeyOf can give the key
    // the editor will look for, instead of numbers written out here.
    TOff_Knife knife(nullptr);
    TLive breaker(nullptr);
    TTrans_2 transformer(nullptr);
    TLine bus(nullptr);
    // The bay lines (kind 20) beside the buses (kind 21): one master draws both.
    TLine line(nullptr);
    line.SetShape(ltHorizontalA);
    TvexText label(nullptr);
    TCurrent value(nullptr);
    TVisioConversion conv;
    conv.VisioDir = dir;
    // Each entry reads key=master. Several elements may share a master, as the two lines and the
    // two kinds of text do, but every master named must be in the stencil.
    for (const auto &[element, master] : {std::pair<TMyControl *, const char *>{&breaker, "Выключатель"},
                                          {&knife, "Разъединитель"},
                                          {&transformer, "Трансформатор"},
                                          {&bus, "Линия"},
                                          {&line, "Линия"},
                                          {&label, "Надпись"},
                                          {&value, "Надпись"}})
        conv.ElemList << QString::number(VisioKeyOf(element)) + QLatin1Char('=') + QString::fromUtf8(master);
    // The settings stay in memory until UpdateFile. They are written out before WriteMapping, so
    // that a later flush of them does not replace the mapping entries.
    TMemIniFile ini(VisioMappingFile(dir));
    ini.WriteString(QStringLiteral("FILE_VSS"), QStringLiteral("ZUL_VSS"), stencil);
    return ini.UpdateFile() && conv.WriteMapping();
}

// A small city map in the map folder, so that a scheme can lie on a map and
// the find dialog's map page has objects to find by address and by name;
// written once, while the file is missing.
void writeCityMap(const QString &mapDir)
{
    const QString path = QDir(mapDir).filePath(QStringLiteral("Демо.mp"));
    // The order of the tests counts: an empty folder name would stand for the current directory,
    // so it is ruled out before any folder is made or file written.
    if (mapDir.isEmpty() || mayBeThere(path) || !QDir().mkpath(mapDir))
        return;
    // The street names Ленина and Мира are the two that seedStreets puts in the street list, so a
    // street picked there has objects on this map.
    const QString text = QStringLiteral(
        "[POLYGON]\r\nType=0x05\r\nLabel=Школа № 5\r\nStreetDesc=Ленина\r\nHouseNumber=12\r\n"
        "Data0=(55.7500,37.6000),(55.7510,37.6000),(55.7510,37.6020),(55.7500,37.6020)\r\n[END]\r\n"
        "[POLYLINE]\r\nType=0x0A\r\nLabel=Теплотрасса\r\nStreetDesc=Ленина\r\n"
        "Data0=(55.7495,37.5990),(55.7495,37.6100)\r\n[END]\r\n"
        "[POI]\r\nType=0x2F00\r\nLabel=Колодец К-7\r\nStreetDesc=Мира\r\nHouseNumber=5\r\n"
        "Data0=(55.7520,37.6050)\r\n[END]\r\n"
        "[POI]\r\nType=0x2F00\r\nLabel=Колодец К-8\r\nStreetDesc=Мира\r\nHouseNumber=7\r\n"
        "Data0=(55.7525,37.6080)\r\n[END]\r\n");
    // The result is not passed on: without this map the rest can still be prepared, so main does
    // not stop for it.
    writeFileWhole(path, toAnsi(text));
}

// The streets of the demo map for the street lookup; only into an empty list.
void seedStreets(TOracleSession &s)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM STREET"));
    q.Execute();
    if (q.FieldAsInteger(QStringLiteral("N")) > 0)
        return;
    int id = 0;
    // The ids are counted up before use, so the streets get 1 and 2.
    for (const QString &name : {QStringLiteral("Ленина"), QStringLiteral("Мира")})
        exec(s, QStringLiteral("INSERT INTO STREET (STREETID, NAME) VALUES (:I, :N)"),
             {{QStringLiteral("I"), ++id}, {QStringLiteral("N"), name}});
    s.Commit();
}

// The address generator's lookups, its name memos in the scheme folder and a
// workbook to import in the working folder.
void seedGenerator(TOracleSession &s, const QString &folder, const QString &local)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM NODE_NAME_V"));
    q.Execute();
    // No early return here, unlike in the other routines: the memo files and the workbook below
    // have their own checks and may be missing even when the database is already filled.
    if (q.FieldAsInteger(QStringLiteral("N")) == 0) {
        const char *nodes[][3] = {{"1", "Узел связи ПС Южная", "Южная"},
                                  {"2", "Узел связи ПС Заречная", "Заречная"}};
        for (const auto &n : nodes)
            exec(s,
                 QStringLiteral("INSERT INTO NODE_NAME_V (NODEID, NAME, N1, N2) VALUES (:I, :N, :A, NULL)"),
                 {{QStringLiteral("I"), QString::fromUtf8(n[0]).toInt()},
                  {QStringLiteral("N"), QString::fromUtf8(n[1])},
                  {QStringLiteral("A"), QString::fromUtf8(n[2])}});
        exec(s, QStringLiteral("INSERT INTO FORMULATMA (ID, CMNT) VALUES (0, 'Без обработки')"));
        exec(s, QStringLiteral("INSERT INTO FORMULATMA (ID, CMNT) VALUES (1, 'Инверсия')"));
        exec(s, QStringLiteral("INSERT INTO FORMULAPMZ (ID, CMNT) VALUES (0, 'Без масштабирования')"));
        // Both objects belong to control point 12 and are found only under it.
        exec(s, QStringLiteral(
                    "INSERT INTO NAME_OBJECT (ID_OBJECT, NAME, CP) VALUES (1, 'Ввод 110 кВ Т1', 12)"));
        exec(s,
             QStringLiteral("INSERT INTO NAME_OBJECT (ID_OBJECT, NAME, CP) VALUES (2, 'Ввод 10 кВ Т1', 12)"));
        s.Commit();
    }
    const QString memo = QDir(local).filePath(QStringLiteral("Memo.tmp"));
    // Memo.tmp stands for both memo files: if it is there, neither is written. The scheme folder
    // is not created here, so without it the memos are passed over.
    if (QDir(local).exists() && !mayBeThere(memo)) {
        THeldFile memo1(memo), memo2(QDir(local).filePath(QStringLiteral("Memo2.tmp")));
        SaveMemoFile(memo1, {QStringLiteral("Ток фазы А"), QStringLiteral("Напряжение"),
                             QStringLiteral("Выключатель")});
        SaveMemoFile(memo2, {QStringLiteral("Ввод # кВ"), QStringLiteral("Ячейка #"), QStringLiteral("Т1")});
    }
    // The workbook goes to the working folder, not to the scheme folder, and is checked by itself.
    const QString book = QDir(folder).filePath(ExcelFileName(QStringLiteral("ФизАдрес")));
    if (!mayBeThere(book)) {
        // Six visible columns and, behind them, the hidden ones the generator's grid has, so that
        // the export finds the layout it works with.
        QTableWidget grid(2, 6 + GenHiddenColumns);
        const char *captions[] = {" №", " Адрес", " Параметр", " Индекс", " Физадрес", " Код обработки"};
        for (int c = 0; c < 6; ++c)
            SetGenCaption(&grid, c, QString::fromUtf8(captions[c]));
        // The addresses are parameters from seedTelemetry, so the imported rows meet existing
        // ones; 10000012 with 012.1.17 is the same pair as in HARD_TMA.
        const char *rows[][6] = {{"  1", "10000012", "Ток Т1", "0", "012.1.17", "0"},
                                 {"  2", "00000012", "Выключатель Т1", "1", "012.1.18", "1"}};
        // SetGenCell takes the column before the row and counts data rows from 1, hence c first
        // and r + 1.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 6; ++c)
                SetGenCell(&grid, c, r + 1, QString::fromUtf8(rows[r][c]));
        QString error;
        // The outcome is not looked at: a missing workbook does not stop the rest, and the next
        // run tries again because the file is still not there.
        ExportGridToXlsx(&grid, book, &error);
    }
}

} // namespace

// The demo's layers: every level its elements use, 4 being where an element
// lands without a chosen layer (and where schemes of earlier demos stand).
const char *const DemoLayers[] = {"Оборудование", "Подписи", "Измерения", "Прочее"};

// Layer names and scheme kinds to switch between; once. The folder's layer
// list shows and lets the mouse reach every layer.
void seedLayers(TOracleSession &s, const QString &folder)
{
    int code = 0;
    for (const char *name : DemoLayers) {
        // The position in the list is the layer number, starting at 1, and must agree with the
        // levels writeDemoScheme gives its elements: 1 equipment, 2 captions, 3 values. Reordering
        // the names would rename the layers of existing schemes.
        ++code;
        TOracleQuery q;
        q.Session = &s;
        // Asked for each layer and not once for the table, so a database with only some of the
        // layers gets the rest, and names already there are kept.
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM LAYERS WHERE CODE = :C"));
        q.DeclareVariable(QStringLiteral("C"), otInteger);
        q.SetVariable(QStringLiteral("C"), code);
        q.Execute();
        if (q.FieldAsInteger(QStringLiteral("N")) == 0)
            exec(s, QStringLiteral("INSERT INTO LAYERS (CODE, NAME) VALUES (:C, :N)"),
                 {{QStringLiteral("C"), code}, {QStringLiteral("N"), QString::fromUtf8(name)}});
    }
    s.Commit();
    const QString layersFile = QDir(folder).filePath(QStringLiteral("Layers.ini"));
    // Database, layer file and scheme kinds are checked separately, so each is filled in when it
    // alone is missing.
    if (!mayBeThere(layersFile)) {
        TLayersList layers;
        for (const char *name : DemoLayers)
            layers.AddFlags(QString::fromUtf8(name), TLayersList::lfVisible | TLayersList::lfSensitive);
        THeldFile file(layersFile);
        layers.SaveToFile(file);
    }
    TScKindsString kinds(nullptr, folder);
    if (mayBeThere(kinds.FileName()))
        return;
    // The list starts empty, so the file will hold just the two entries added here.
    kinds.Clear();
    // An entry is a name, an equals sign and its layers as text. The second entry covers 2 and 3
    // together; layer 4 is in neither.
    kinds.Add(QStringLiteral("Оборудование=") + LayerText({1}));
    kinds.Add(QStringLiteral("Подписи и измерения=") + LayerText({2, 3}));
    kinds.SaveFile();
}

// Abbreviations of dispatch names, so "Присвоить ТМА выбранным и внести в
// MAIN" finds a type and a kind for the usual names.
void seedDispatchNames(TOracleSession &s)
{
    // A database made before the table came gets it with the structure check.
    if (!EngineTableExists(s, QStringLiteral("DISPNAME_KIND")))
        return;
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM DISPNAME_KIND"));
    q.Execute();
    if (q.FieldAsInteger(QStringLiteral("N")) > 0)
        return;
    // Abbreviation, type and kind. Т gets type 1 with kind 500, which fits the address 10000500,
    // although NAME_KND lists kind 500 under type 5. The type is stored as text and the kind as a
    // number.
    const QString names[][3] = {{"Л", "0", "6"},    {"ВЛ", "0", "6"},   {"КЛ", "0", "6"},  {"ШР", "0", "6"},
                                {"ЛР", "0", "6"},   {"МВ", "0", "5"},   {"ВМ", "0", "5"},  {"Т", "1", "500"},
                                {"(I)", "1", "12"}, {"(U)", "1", "13"}, {"ТСН", "1", "12"}};
    int id = 0;
    for (const auto &n : names)
        exec(s, QStringLiteral("INSERT INTO DISPNAME_KIND (ID, ABBR, TYPE_, KIND) VALUES (:I, :A, :T, :K)"),
             {{QStringLiteral("I"), ++id},
              {QStringLiteral("A"), n[0]},
              {QStringLiteral("T"), n[1]},
              {QStringLiteral("K"), n[2].toInt()}});
    // The ids were given by hand, so the sequence is moved past them: after eleven names it
    // restarts at 12, and the next entry made through it does not collide.
    RestartSequence(s, QStringLiteral("S_DISPNAME_KIND"), id + 1);
    s.Commit();
}

// Values of the current to look at in "Свойства параметра": an hour sheet
// and an archive of the last three days (the dispatch server writes them),
// hand-input graphs and replacement sources, placards and abbreviations.
void seedValues(TOracleSession &s)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM HOUR_REP"));
    q.Execute();
    if (q.FieldAsInteger(QStringLiteral("N")) > 0)
        return;
    // Midnight three days ago. The 72 hourly values therefore run to 23:00 yesterday, and today
    // has none.
    const QDateTime day(QDate::currentDate().addDays(-3), QTime(0, 0));
    // The values follow a daily wave between 40 and 60: 60 at hour 6, 40 at hour 18, again every
    // 24 hours. Quality 16 falls on hours 5, 22, 39 and 56, so the sheet also shows values with a
    // different quality.
    for (int h = 0; h < 72; ++h)
        exec(s,
             QStringLiteral(
                 "INSERT INTO HOUR_REP (TMA, PAR_DATE_TIME, PAR_VALUE, QUALITY, F_HAND, OPERATOR_TABNUM) "
                 "VALUES ('10000012', :T, :V, :Q, 0, 1)"),
             {{QStringLiteral("T"), day.addSecs(h * 3600)},
              {QStringLiteral("V"), 50 + 10 * std::sin(h * 3.14159 / 12)},
              {QStringLiteral("Q"), h % 17 == 5 ? 16 : 0}});
    // The archive table and its index are made here if they are missing, and have to exist before
    // the inserts below.
    exec(s,
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS BASE_01 (TMA VARCHAR(20), PAR_DATE_TIME TIMESTAMP, PAR_VALUE DOUBLE "
             "PRECISION, QUALITY BIGINT)"));
    exec(s, QStringLiteral("CREATE INDEX IF NOT EXISTS BASE_01_I1 ON BASE_01 (TMA, PAR_DATE_TIME)"));
    // Number 1 in BASES is the table BASE_01. Its range of 30 days from the first value covers all
    // three days written below.
    exec(s, QStringLiteral("INSERT INTO BASES (BASE_NUMBER, DATE_BEG, DATE_END) VALUES (1, :B, :E)"),
         {{QStringLiteral("B"), day}, {QStringLiteral("E"), day.addDays(30)}});
    // One value every five minutes for three days, 864 rows. With 720 minutes to half a wave this
    // is the same curve as the hourly one: minute 360 and hour 6 both give 60.
    for (int m = 0; m < 72 * 60; m += 5)
        exec(s,
             QStringLiteral("INSERT INTO BASE_01 (TMA, PAR_DATE_TIME, PAR_VALUE, QUALITY) "
                            "VALUES ('10000012', :T, :V, 0)"),
             {{QStringLiteral("T"), day.addSecs(m * 60)},
              {QStringLiteral("V"), 50 + 10 * std::sin(m * 3.14159 / 720)}});
    exec(s, QStringLiteral("INSERT INTO CAT_HAND_GRAPH (ID, NAME) VALUES (1, 'Зимний рабочий день')"));
    exec(s, QStringLiteral("INSERT INTO CAT_HAND_GRAPH (ID, NAME) VALUES (2, 'Летний выходной')"));
    exec(s, QStringLiteral(
                "INSERT INTO HAND_ALTER_LIST (TMA, TMA_LIST, SIGNAL) VALUES ('10000012', '10000021', '+')"));
    // Id, name, caption code and font style. With a code the caption stays empty; with 0 it is the
    // first three letters of the name, so Шунт becomes Шун. The id also serves as the order number
    // N_PP.
    const std::tuple<int, const char *, int, const char *> placards[] = {
        {1, "Заземление", 9650, "1"}, {6, "Ремонтное положение", 0, "14"}, {16, "Шунт", 0, "2"}};
    for (const auto &p : placards)
        exec(
            s,
            QStringLiteral(
                "INSERT INTO NAME_TRANSP (ID_TRANSP, PRIORITY, NAME, CAPTION, CAPTION_KOD, VIDFIG, "
                "COLOR, FONTCOLOR, FONTCHARSET, FONTNAME, FONTSTYLE, WIDTH, FONTSIZE, N_BMP, N_PP, "
                "VISIBLE) VALUES (:I, 100, :N, :C, :K, 0, 65535, 255, 204, 'Arial', :S, 0, 0.5, 0, :I, 'T')"),
            {{QStringLiteral("I"), std::get<0>(p)},
             {QStringLiteral("N"), QString::fromUtf8(std::get<1>(p))},
             {QStringLiteral("C"), std::get<2>(p) ? QString() : QString::fromUtf8(std::get<1>(p)).left(3)},
             {QStringLiteral("K"), std::get<2>(p)},
             {QStringLiteral("S"), QString::fromLatin1(std::get<3>(p))}});
    // Placard 1 is offered for kind 5, the breakers; the kind must be one that seedTelemetry
    // added.
    exec(s, QStringLiteral("INSERT INTO TRANSP_KIND (ID_TRANSP, KIND) VALUES (1, 5)"));
    s.Commit();
}

// Prepares the files first and the database second. Returns 0 when all is in place, also when it
// already was, 1 when a scheme, the drawing folder or the database fails, and 2 without a folder
// argument. A run cut short can be repeated, since each routine checks what is already there.
int main(int argc, char **argv)
{
    // Nothing is shown: the scheme's canvas only needs a widget platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made before the arguments are counted: QApplication takes its own options out of argc and
    // argv, so what remains is the program's.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mnemo-demo-seed <working folder>\n");
        return 2;
    }
    // Made absolute once, so the paths built from it do not depend on the current directory.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const TStartPaths paths = ReadStartPaths(folder, 4);
    const QString local = paths.LocalDir;
    writeCityMap(paths.MapDir);
    // A local folder that does not exist is no error: the schemes are then left out and the
    // database is still filled.
    if (QDir(local).exists() && !writeDemoScheme(local)) {
        std::fprintf(stderr, "the demo scheme could not be written in %s\n", qPrintable(local));
        return 1;
    }
    if (QDir(local).exists() && !writeDemoMap(folder, local)) {
        std::fprintf(stderr, "the demo map could not be written in %s\n", qPrintable(folder));
        return 1;
    }
    if (qEnvironmentVariableIntValue("MNEMO_DEMO_VISIO") == 1 &&
        !seedVisio(QCoreApplication::applicationDirPath())) {
        std::fprintf(stderr, "the drawing export folder could not be written beside %s\n",
                     qPrintable(QCoreApplication::applicationDirPath()));
        return 1;
    }
    // The default applies only when the variable is not set at all; a variable set to nothing
    // gives an empty name, and the same goes for the password.
    const QString user = qEnvironmentVariable("MNEMO_DEMO_USER", QStringLiteral("admin"));
    const QString password = qEnvironmentVariable("MNEMO_DEMO_PASSWORD", QStringLiteral("admin"));
    try {
        TFOracleBase base(nullptr, folder);
        // The session belongs to base, so this reference is good only within the block in which
        // base lives.
        TOracleSession &s = *base.ADatabase;
        s.LogOn();
        // A demo folder made by an earlier build gets the tables added since.
        ApplyMissingSchemaScripts(s);
        // The order matters: the telemetry rows come first because the computed parameter, the
        // limits and the passport are built on its addresses, and the devices on its control
        // points.
        seedTelemetry(s);
        seedDevices(s);
        seedUserKinds(s);
        seedComputed(s);
        seedPassport(s);
        seedLayers(s, folder);
        seedDispatchNames(s);
        try {
            // The one routine with a catch of its own, so a database error there does not keep the
            // generator, the values and the user from being added.
            seedStreets(s);
        } catch (const EOracleError &) {
            // A database without the street table yet gets its streets next time.
        }
        seedGenerator(s, folder, local);
        seedValues(s);
        // Asked last, after all the seeding. With a user present the program ends here with
        // success and touches neither users, rights nor the program version.
        TOracleQuery q;
        q.Session = &s;
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM USER_PSW"));
        q.Execute();
        if (q.FieldAsInteger(QStringLiteral("N")) > 0)
            return 0;
        // Group 1 is the one seedTelemetry creates, and the rights below are given to that group
        // and not to the user. N is bound once for both the login and the full name, and the
        // password is stored as a hash.
        exec(s,
             QStringLiteral("INSERT INTO USER_PSW (TABNUM, NAME, PWD, GROUPID, ALLNAME, WENABLED) "
                            "VALUES (1, :N, :P, 1, :N, 'T')"),
             {{QStringLiteral("N"), user}, {QStringLiteral("P"), PasswordHash(password, true)}});
        // 27: work with the server; 14: full rights over schemes.
        exec(s, QStringLiteral("INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (1, 27)"));
        exec(s, QStringLiteral("INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (1, 14)"));
        // The version carries the time of this run, so it is as new as the folder itself.
        exec(s, QStringLiteral("INSERT INTO PROGRAMMEXE (PRNAME, PRDATE_TIME) VALUES ('PTUVAK_O.EXE', :T)"),
             {{QStringLiteral("T"), QDateTime::currentDateTime()}});
        // User, rights and version are committed together, so an account is not left without its
        // rights.
        s.Commit();
        std::printf("demo user %s created in %s\n", qPrintable(user), qPrintable(s.DisplayDatabase()));
    } catch (const EOracleError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
