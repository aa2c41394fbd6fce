#include "editor/MapFile.h"
#include "editor/MnemoMenus.h"
#include "platform/core/AnsiText.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct MapFileTest : ::testing::Test {
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("Map.mmn")); }
};

} // namespace

TEST_F(MapFileTest, ReadsByIniRulesAndWritesBackOnlySections)
{
    writeBytes(file(), toAnsi(QStringLiteral(
                           "stray=1\r\n; comment\r\n[Schema1]\r\nMnmName=ПС Южная\r\n\r\n"
                           "LongName=a=b =c\r\nColor=0x10\r\n[EMPTY]\r\n[schema1]\r\nMnmName=second\r\n")));
    TMapFile m(file());
    QStringList sections;
    m.ReadSections(sections);
    EXPECT_EQ(sections,
              (QStringList{QStringLiteral("Schema1"), QStringLiteral("EMPTY"), QStringLiteral("schema1")}));
    // The first of two equal sections wins; the value is the whole rest after "=".
    EXPECT_EQ(m.ReadString(QStringLiteral("SCHEMA1"), QStringLiteral("mnmname"), {}),
              QStringLiteral("ПС Южная"));
    EXPECT_EQ(m.ReadString(QStringLiteral("Schema1"), QStringLiteral("LongName"), {}),
              QStringLiteral("a=b =c"));

    TMapRecordType r;
    m.GetMapRec(QStringLiteral("Schema1"), r);
    EXPECT_EQ(r.Color, TColor(16));
    EXPECT_EQ(r.DBFName, QStringLiteral("Schema1"));

    // A section without keys gives the defaults.
    TMapRecordType e;
    m.GetMapRec(QStringLiteral("EMPTY"), e);
    EXPECT_EQ(e.MnmName, QStringLiteral("<Без имени>"));
    EXPECT_EQ(e.LongName, QStringLiteral("<Без имени>"));
    EXPECT_EQ(e.Color, TColor(0));
    EXPECT_EQ(e.Scale, 100);
    EXPECT_EQ(e.Width, 200);
    EXPECT_EQ(e.Height, 200);
    EXPECT_TRUE(e.F_Show);
    EXPECT_GT(e.DateTime, 40000.0); // now

    ASSERT_TRUE(m.UpdateFile());
    EXPECT_EQ(readBytes(file()),
              toAnsi(QStringLiteral("[Schema1]\r\nMnmName=ПС Южная\r\nLongName=a=b =c\r\nColor=0x10\r\n\r\n"
                                    "[EMPTY]\r\n\r\n[schema1]\r\nMnmName=second\r\n\r\n")));
}

TEST_F(MapFileTest, RecordRoundTripKeepsKeyOrderAndReplacesInPlace)
{
    {
        TMapFile m(file());
        TMapRecordType r;
        r.MnmName = QStringLiteral("Кор");
        r.LongName = QStringLiteral("Полное имя");
        r.Color = 0x00FF00;
        r.Scale = 150;
        r.Width = 2000;
        r.Height = 1500;
        r.F_Show = false;
        r.MMenu1 = QStringLiteral("Р1");
        r.MMenu2 = QStringLiteral("Р2");
        ASSERT_TRUE(m.UpdateMapRec(QStringLiteral("S1"), r));
        r.LongName = QStringLiteral("Другое");
        ASSERT_TRUE(m.UpdateMapRec(QStringLiteral("S1"), r));
    }
    QStringList keys;
    TMapFile m(file());
    m.ReadSection(QStringLiteral("S1"), keys);
    EXPECT_EQ(keys, (QStringList{"MnmName", "LongName", "Color", "Scale", "Width", "Height", "DateTime",
                                 "F_Show", "MMenu1", "MMenu2"}));
    TMapRecordType r;
    m.GetMapRec(QStringLiteral("s1"), r);
    EXPECT_EQ(r.MnmName, QStringLiteral("Кор"));
    EXPECT_EQ(r.LongName, QStringLiteral("Другое"));
    EXPECT_EQ(r.Color, TColor(0x00FF00));
    EXPECT_EQ(r.Scale, 150);
    EXPECT_EQ(r.Width, 2000);
    EXPECT_EQ(r.Height, 1500);
    EXPECT_FALSE(r.F_Show);
    EXPECT_EQ(r.MMenu1, QStringLiteral("Р1"));
    EXPECT_EQ(r.MMenu2, QStringLiteral("Р2"));
    EXPECT_EQ(m.ReadString(QStringLiteral("S1"), QStringLiteral("F_Show"), {}), QStringLiteral("0"));
    QString dt = m.ReadString(QStringLiteral("S1"), QStringLiteral("DateTime"), {});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(dt)
                    .hasMatch())
        << dt.toStdString();

    // Unreadable values fall back to the defaults; a missing file is an empty catalogue.
    m.WriteString(QStringLiteral("S1"), QStringLiteral("Scale"), QStringLiteral("abc"));
    m.WriteString(QStringLiteral("S1"), QStringLiteral("DateTime"), QStringLiteral("вчера"));
    m.GetMapRec(QStringLiteral("S1"), r);
    EXPECT_EQ(r.Scale, 100);
    EXPECT_GT(r.DateTime, 40000.0);
    ASSERT_TRUE(m.DeleteFromMap(QStringLiteral("S1")));
    EXPECT_TRUE(TMapFile(file()).GetStrings().isEmpty());
    EXPECT_TRUE(TMapFile(dir.filePath(QStringLiteral("none.mmn"))).GetStrings().isEmpty());
}

TEST_F(MapFileTest, OneSharedCatalogueForEverySpellingOfTheFile)
{
    auto a = SharedMapFile(file());
    auto b = SharedMapFile(dir.path() + QStringLiteral("/./Map.mmn"));
    EXPECT_EQ(a.get(), b.get());
    TMapRecordType r;
    a->SetMapRec(QStringLiteral("A"), r);
    b->SetMapRec(QStringLiteral("B"), r);
    ASSERT_TRUE(b->UpdateFile());
    EXPECT_EQ(TMapFile(file()).GetStrings().filter(QStringLiteral("[")).size(), 2);
}

TEST(SchemeFilePath, NamesStayInsideTheWorkingFolder)
{
    const QString dir = QStringLiteral("/w/local");
    EXPECT_EQ(SchemeFilePath(dir, QStringLiteral("Схема1"), QStringLiteral(".mnm")),
              QStringLiteral("/w/local/Схема1.mnm"));
    EXPECT_EQ(SchemeFilePath(dir + QStringLiteral("/"), QStringLiteral("a_b"), QStringLiteral(".tpg")),
              QStringLiteral("/w/local/a_b.tpg"));
    for (const char *bad : {"", ".", "..", "../x", "..\\x", "a/b", "/etc/passwd", "C:x", "sub\\..\\..\\y"})
        EXPECT_TRUE(SchemeFilePath(dir, QString::fromUtf8(bad), QStringLiteral(".mnm")).isEmpty()) << bad;
}

TEST(MnemoMenus, ItemsGoUnderTheirSubmenusAndAreWalkedDepthFirst)
{
    QMenu root;
    auto rec = [](const char *name, const char *m1, const char *m2) {
        TMapRecordType r;
        r.DBFName = QLatin1String(name);
        r.MnmName = QStringLiteral("m") + QLatin1String(name);
        r.LongName = QStringLiteral("  L") + QLatin1String(name) + QStringLiteral(" ");
        r.MMenu1 = QString::fromUtf8(m1);
        r.MMenu2 = QString::fromUtf8(m2);
        return r;
    };
    int clicked = 0;
    TMnmMenuItem *a = AddMnmMenuItem(rec("A", "", ""), true, &root, [&](TMnmMenuItem *) { ++clicked; });
    TMnmMenuItem *b = AddMnmMenuItem(rec("B", "Подстанции", ""), true, &root, {});
    TMnmMenuItem *c = AddMnmMenuItem(rec("C", "&подстанции", "110"), false, &root, {});
    TMnmMenuItem *d = AddMnmMenuItem(rec("D", "", "ignored"), true, &root, {});
    TMnmMenuItem *e = AddMnmMenuItem(rec("E", "ПОДСТАНЦИИ", ""), true, &root, {});

    EXPECT_EQ(a->Caption(), QStringLiteral("LA"));
    EXPECT_EQ(a->Rec.MnmName, QStringLiteral("mA"));
    a->trigger();
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(c->isEnabled());
    // One submenu "Подстанции" (case and "&" ignored), D directly in the menu.
    ASSERT_EQ(root.actions().size(), 3);
    EXPECT_TRUE(MnmMenuItemIndexEqual(a->MnmMenuItemIndex(), MakeMnmMenuItemIndex(-1, -1, 0)));
    EXPECT_TRUE(MnmMenuItemIndexEqual(b->MnmMenuItemIndex(), MakeMnmMenuItemIndex(1, -1, 0)));
    EXPECT_TRUE(MnmMenuItemIndexEqual(c->MnmMenuItemIndex(), MakeMnmMenuItemIndex(1, 1, 0)));
    EXPECT_TRUE(MnmMenuItemIndexEqual(d->MnmMenuItemIndex(), MakeMnmMenuItemIndex(-1, -1, 2)));
    EXPECT_TRUE(MnmMenuItemIndexEqual(e->MnmMenuItemIndex(), MakeMnmMenuItemIndex(1, -1, 2)));
    for (TMnmMenuItem *m : {a, b, c, d, e})
        EXPECT_EQ(MnmMenuItemByIndex(&root, m->MnmMenuItemIndex()), m);

    std::vector<TMnmMenuItem *> walk;
    for (TMnmMenuItem *m = FirstMnmMenuItem(&root); m; m = NextMnmMenuItem(&root, m))
        walk.push_back(m);
    EXPECT_EQ(walk, (std::vector<TMnmMenuItem *>{a, b, c, e, d}));

    EXPECT_EQ(FindMnmMenuItem(&root, QStringLiteral("mC")), c);
    EXPECT_EQ(FindMnmMenuItem(&root, QStringLiteral("mc")), nullptr);
    TMnmMenuItemIndex idx;
    ASSERT_TRUE(FindMnemoMenuIndex(&root, QStringLiteral("c"), idx));
    EXPECT_TRUE(MnmMenuItemIndexEqual(idx, MakeMnmMenuItemIndex(1, 1, 0)));
    EXPECT_EQ(FindMnemoMenuItem(&root, QStringLiteral("e")), e);
    EXPECT_FALSE(FindMnemoMenuIndex(&root, QStringLiteral("zz"), idx));
    EXPECT_EQ(idx.ItemIndex, -1);

    FreeMnmMenuItem(&root, b->MnmMenuItemIndex());
    EXPECT_TRUE(MnmMenuItemIndexEqual(e->MnmMenuItemIndex(), MakeMnmMenuItemIndex(1, -1, 1)));
}
