// Prepares a demo working folder: a small scheme drawn with the editor's own
// classes in its local folder, listed in the catalogue (only when the
// catalogue does not have it yet), and in the embedded server database one
// administrator who may edit every scheme and a viewer version that allows
// server saves (only when the database has no users yet).
//
//   mnemo-demo-seed <folder>     (local folder as its tumo.ini says;
//                                 user and password from MNEMO_DEMO_USER and
//                                 MNEMO_DEMO_PASSWORD, default admin/admin)

#include "editor/MScrBx.h"
#include "editor/MapFile.h"
#include "window/Startup.h"
#include "window/UnitInit.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Live.h"
#include "elements/kinds/Off_knf.h"
#include "elements/kinds/Trans_2.h"
#include "elements/kinds/vexText.h"
#include "elements/model/Line.h"
#include "elements/model/MyControl_Stream.h"
#include "foundation/db/OracleBase.h"
#include "foundation/db/md5hash.h"
#include "platform/db/OracleQuery.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>
#include <QDateTime>
#include <QDir>

#include <cstdio>

namespace
{

void exec(TOracleSession &s, const QString &sql, const QVariantMap &vars = {})
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(sql);
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    q.Execute();
}

// A substation bay and a line bay on one bus: disconnectors, breakers, a
// transformer and the outgoing line.
bool writeDemoScheme(const QString &localDir)
{
    const QString name = QStringLiteral("PS_YUG");
    TMapFile map(QDir(localDir).filePath(QStringLiteral("Map.mmn")));
    QStringList sections;
    map.ReadSections(sections);
    if (sections.contains(name, Qt::CaseInsensitive))
        return true;
    initializeUnits();
    TMSB box(nullptr);
    // Lines draw their picture: it runs from the picture of one element into
    // that of the next.
    const int b = ElementBorderWidth;
    auto vertical = [&box, b](int cx, int top, int bottom) {
        auto *l = new TLine(&box);
        l->SetParent(&box);
        l->SetShape(ltVerticalA);
        const int length = bottom - top + 2 * b;
        l->SetBounds(cx - 1 - b, top - 2 * b, 2 + 2 * b, length + 2 * b);
        l->SetPictBounds(b, b, 2, length);
    };
    auto place = [&box](TMyControl *e, int cx, int top) {
        e->SetParent(&box);
        e->SetBounds(cx - e->Width() / 2, top, e->Width(), e->Height());
        return top + e->Height();
    };
    // Captions and texts as a substation scheme carries them.
    auto text = [&box](const QString &caption, int left, int top, int size, bool bold = false) {
        auto *t = new TvexText(&box);
        t->SetParent(&box);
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
    bus->SetParent(&box);
    bus->SetBounds(80, 60, 480 + 2 * b, 4 + 2 * b);
    bus->SetPictBounds(b, b, 480, 4);
    struct TBay {
        int cx;
        const char *bus, *breaker, *line, *name;
    };
    const TBay bays[] = {{200, "ШР-1", "В-1 110", "ТР-1", "Т-1 110/10 кВ"},
                         {440, "ШР-2", "В-2 110", "ЛР-2", "ВЛ 110 кВ Северная"}};
    for (const TBay &bay : bays) {
        const int cx = bay.cx;
        int y = 60 + 4 + b;
        // The bay is in service: its disconnectors and breaker are on.
        const auto on = [](TMyCompLive *e) {
            e->SetOwnValue(1);
            return e;
        };
        const int knife1 = y;
        y = place(on(new TOff_Knife(&box)), cx, y);
        vertical(cx, y, y + 30);
        // The bay runs down the sheet: its breaker stands vertical with it.
        auto *breaker = new TLive(&box);
        breaker->SetShape(ltLiveVertical);
        const int breakerTop = y + 30;
        y = place(on(breaker), cx, breakerTop);
        vertical(cx, y, y + 30);
        const int knife2 = y + 30;
        y = place(on(new TOff_Knife(&box)), cx, knife2);
        text(QString::fromUtf8(bay.bus), cx + 18, knife1 + 4, 8);
        text(QString::fromUtf8(bay.breaker), cx + 18, breakerTop + 8, 8);
        text(QString::fromUtf8(bay.line), cx + 18, knife2 + 4, 8);
        if (cx == 200) {
            vertical(cx, y, y + 30);
            const int bottom = place(new TTrans_2(&box), cx, y + 30);
            text(QString::fromUtf8(bay.name), cx - 50, bottom + 8, 9, true);
        } else {
            vertical(cx, y, y + 160); // the outgoing line
            text(QString::fromUtf8(bay.name), cx - 70, y + 168, 9, true);
            // The power the line carries, as the telemetry shows it.
            auto *power = new TCurrent(&box);
            power->SetParent(&box);
            power->SetOwnValue(42.7);
            power->SetBounds(cx + 18, y + 60, power->Width(), power->Height());
            text(QStringLiteral("P, МВт"), cx + 18, y + 40, 8);
        }
    }
    const QString longName = QStringLiteral("ПС Южная 110 кВ");
    box.setWindowTitle(longName);
    box.SetName(name);
    box.SetMnmName(QStringLiteral("ПС Южная"));
    TMyMemoryStream ms(localDir + QLatin1Char('/'));
    ms.MyWriteComponentRes(QStringLiteral("TMSB"), &box);
    QSaveFile f(QDir(localDir).filePath(name + QStringLiteral(".mnm")));
    if (!f.open(QIODevice::WriteOnly) || f.write(ms.Bytes()) != ms.Bytes().size() || !f.commit())
        return false;
    TMapRecordType rec;
    rec.DBFName = name;
    rec.MnmName = box.MnmName();
    rec.LongName = longName;
    rec.Color = box.Color();
    rec.Width = box.HorzScrollBar()->Range();
    rec.Height = box.VertScrollBar()->Range();
    return map.UpdateMapRec(name, rec);
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing is shown: the scheme's canvas only needs a widget platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mnemo-demo-seed <working folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString local = ReadStartPaths(folder, 4).LocalDir;
    if (QDir(local).exists() && !writeDemoScheme(local)) {
        std::fprintf(stderr, "the demo scheme could not be written in %s\n", qPrintable(local));
        return 1;
    }
    const QString user = qEnvironmentVariable("MNEMO_DEMO_USER", QStringLiteral("admin"));
    const QString password = qEnvironmentVariable("MNEMO_DEMO_PASSWORD", QStringLiteral("admin"));
    try {
        TFOracleBase base(nullptr, folder);
        TOracleSession &s = *base.ADatabase;
        s.LogOn();
        TOracleQuery q;
        q.Session = &s;
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM USER_PSW"));
        q.Execute();
        if (q.FieldAsInteger(QStringLiteral("N")) > 0)
            return 0;
        exec(s,
             QStringLiteral("INSERT INTO USER_PSW (TABNUM, NAME, PWD, GROUPID, ALLNAME, WENABLED) "
                            "VALUES (1, :N, :P, 1, :N, 'T')"),
             {{QStringLiteral("N"), user}, {QStringLiteral("P"), PasswordHash(password, true)}});
        // 27: work with the server; 14: full rights over schemes.
        exec(s, QStringLiteral("INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (1, 27)"));
        exec(s, QStringLiteral("INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (1, 14)"));
        exec(s, QStringLiteral("INSERT INTO PROGRAMMEXE (PRNAME, PRDATE_TIME) VALUES ('PTUVAK_O.EXE', :T)"),
             {{QStringLiteral("T"), QDateTime::currentDateTime()}});
        s.Commit();
        std::printf("demo user %s created in %s\n", qPrintable(user), qPrintable(s.DisplayDatabase()));
    } catch (const EOracleError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
