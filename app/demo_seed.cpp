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
#include "elements/kinds/Live.h"
#include "elements/kinds/Off_knf.h"
#include "elements/kinds/Trans_2.h"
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
    auto *bus = new TLine(&box);
    bus->SetParent(&box);
    bus->SetBounds(80, 60, 480 + 2 * b, 4 + 2 * b);
    bus->SetPictBounds(b, b, 480, 4);
    for (int cx : {200, 440}) {
        int y = 60 + 4 + b;
        y = place(new TOff_Knife(&box), cx, y);
        vertical(cx, y, y + 30);
        y = place(new TLive(&box), cx, y + 30);
        vertical(cx, y, y + 30);
        y = place(new TOff_Knife(&box), cx, y + 30);
        if (cx == 200) {
            vertical(cx, y, y + 30);
            place(new TTrans_2(&box), cx, y + 30);
        } else {
            vertical(cx, y, y + 160); // the outgoing line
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
