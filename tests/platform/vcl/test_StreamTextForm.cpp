// The text form against its stored bytes: a binary stream with every value
// kind the writer knows (extreme integers and floats, quotes, control
// characters, Cyrillic and characters outside the basic plane, long strings,
// binary blocks, sets, lists, collections, the table's nested grid, child
// flags and Russian names) converts to exactly the text kept in tests/data,
// and that text converts back to the same binary bytes.

#include "platform/core/AnsiText.h"
#include "platform/core/WholeFile.h"
#include "platform/vcl/Streaming.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace
{

// Writes a binary component stream by hand. An object is its prefix, class name and name, then
// properties as name and value, then children. Both the property list and the child list need a
// closing mark, so an object without children takes two end calls in a row.
class TStreamBuilder
{
public:
    // Puts the signature in front at once, so the builder has to be made once per stream, before
    // its first object.
    explicit TStreamBuilder(TStream *s) : W(s, 4096) { W.WriteSignature(); }
    TWriter W;

    // Leaves the object open: what is written next goes into its property list until the first
    // end. Pos matters when Flags holds ffChildPos.
    void object(const QString &ClassName, const QString &Name, int Flags = 0, int Pos = 0)
    {
        W.WritePrefix(Flags, Pos);
        W.WriteStr(ClassName);
        W.WriteStr(Name);
    }
    // Writes the name alone; a value must follow through W before the next name or end.
    void prop(const QString &Name) { W.WriteStr(Name); }
    void end() { W.WriteListEnd(); }
};

// Builds the stream the stored texts were made for, so a value added, removed or moved here needs
// both text files changed too. ChildName is the one part that varies, and it decides whether the
// text fits Windows-1251 or needs UTF-8.
QByteArray everyValueStream(const QString &ChildName)
{
    using L = std::numeric_limits<double>;
    TMemoryStream s;
    {
        // The scope destroys the writer, with its 4096-byte buffer, before the bytes are taken
        // from the stream at the end.
        TStreamBuilder b(&s);
        b.object(QStringLiteral("TTestRoot"), QStringLiteral("Схема_Главная1"));
        // Values on both sides of the 8, 16 and 32-bit limits, where the stored width of an
        // integer changes, and the ends of the 64-bit range.
        const std::int64_t ints[] = {0,
                                     -1,
                                     127,
                                     -128,
                                     128,
                                     -129,
                                     32767,
                                     -32768,
                                     32768,
                                     std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::int32_t>::min(),
                                     std::int64_t(1) << 40,
                                     std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::min()};
        int n = 0;
        for (std::int64_t v : ints) {
            // The names are numbered by place, Int0 to Int13, so a value put in the middle renames
            // all that follow it.
            b.prop(QStringLiteral("Int%1").arg(n++));
            b.W.WriteInteger(v);
        }
        // Includes the largest, the smallest normal and the smallest denormal double. Negative
        // zero and NaN are missing on purpose: they don't survive the way back and have their own
        // test below.
        const double floats[] = {
            0.0,           0.1,           -2.5e-3,  1e300,     -1e-300,  5e-324, 1e-5,    7e-300,
            1.0 / 3,       123456789.125, L::max(), -L::max(), L::min(), 1.5,    -1234.5, 55.75512345678901,
            L::infinity(), -L::infinity()};
        n = 0;
        for (double v : floats) {
            b.prop(QStringLiteral("Float%1").arg(n++));
            b.W.WriteFloat(v);
        }
        const float singles[] = {0.0f, 1.5f, -3.4e38f, 1e-45f, 0.1f, 16777216.0f};
        n = 0;
        for (float v : singles) {
            b.prop(QStringLiteral("Single%1").arg(n++));
            b.W.WriteSingle(v);
        }
        b.prop(QStringLiteral("Money"));
        // Currency counts ten-thousandths in a 64-bit integer: this value is -9223372036854775 of
        // them, and the next one, 0.0001, is a single one.
        b.W.WriteCurrency(-922337203685.4775);
        b.prop(QStringLiteral("Money2"));
        b.W.WriteCurrency(0.0001);
        b.prop(QStringLiteral("Stamp"));
        b.W.WriteDate(46000.5123456789);
        // Quotes, control characters, several scripts and lengths up to 300, which is more than a
        // one-byte length can hold. The last one contains a zero character, so its length must
        // come from the string and not from a terminator.
        const QString strings[] = {
            QString(),
            QStringLiteral("It's"),
            QStringLiteral("''"),
            QStringLiteral("tab\there\r\nnew line\x01\x1F end"),
            QStringLiteral("Выключатель Q1 «Север» №5"),
            QStringLiteral("ÄÖü é ø"),
            QStringLiteral("Δέλτα 😀 中文"),
            QString(64, u'x'),
            QString(65, u'y'),
            QString(200, u'z') + QStringLiteral("Ж"),
            QString(300, u'w'),
            QStringLiteral("'") + QString(70, u'q') + QStringLiteral("'#$+"),
            QString(QChar(0)) + QStringLiteral("null inside"),
        };
        n = 0;
        for (const QString &v : strings) {
            b.prop(QStringLiteral("Text%1").arg(n++));
            b.W.WriteString(v);
        }
        for (const char *ident : {"clRed", "True", "False", "nil", "Null", "mbYes"}) {
            b.prop(QStringLiteral("Ident_") + QLatin1String(ident));
            b.W.WriteIdent(QLatin1String(ident));
        }
        b.prop(QStringLiteral("Font.Style"));
        b.W.WriteValue(vaSet);
        // A set is a run of element names closed by an empty string, so the empty set is just the
        // closing string.
        b.W.WriteStr(QString());
        b.prop(QStringLiteral("Options"));
        b.W.WriteValue(vaSet);
        for (const char *m : {"toBold", "toHidden", "toMarked"})
            b.W.WriteStr(QLatin1String(m));
        b.W.WriteStr(QString());
        b.prop(QStringLiteral("Points"));
        b.W.WriteListBegin();
        for (std::int64_t v : {std::int64_t(1), std::int64_t(-70000), std::int64_t(1) << 33})
            b.W.WriteInteger(v);
        // A list inside the list, holding a string and then an empty third list. The three ends
        // below close them from the inside out.
        b.W.WriteListBegin();
        b.W.WriteString(QStringLiteral("вложенный"));
        b.W.WriteListBegin();
        b.W.WriteListEnd();
        b.W.WriteListEnd();
        b.W.WriteListEnd();
        b.prop(QStringLiteral("Empty"));
        b.W.WriteListBegin();
        b.W.WriteListEnd();
        b.prop(QStringLiteral("Entries"));
        // The kind itself opens the collection, without a list begin. Its items are lists of
        // properties, and one more list end closes the whole.
        b.W.WriteValue(vaCollection);
        b.W.WriteListBegin();
        b.prop(QStringLiteral("Caption"));
        b.W.WriteString(QStringLiteral("первый"));
        b.prop(QStringLiteral("Value"));
        b.W.WriteInteger(-7);
        b.W.WriteListEnd();
        // An integer in front of an item is its index, so the second item is empty but carries the
        // number 3.
        b.W.WriteInteger(3);
        b.W.WriteListBegin();
        b.W.WriteListEnd();
        b.W.WriteListEnd();
        b.prop(QStringLiteral("NoEntries"));
        b.W.WriteValue(vaCollection);
        b.W.WriteListEnd();
        int blob = 0;
        for (int size : {0, 3, 31, 32, 70}) {
            QByteArray data;
            for (int i = 0; i < size; ++i)
                data.append(char(i * 37 + size));
            b.prop(QStringLiteral("Blob%1").arg(blob++));
            b.W.WriteBinary(data);
        }
        // Closes the root's properties. Its child list stays open from here to the last end of the
        // function.
        b.end();
        // Children: plain, with a Russian name, inherited, inline, at a
        // position, without a name; one holds the table's nested grid.
        b.object(QStringLiteral("TTestItem"), ChildName);
        b.prop(QStringLiteral("Grid"));
        // The value of Grid is a whole unnamed object with its own two ends, followed directly by
        // a list of cell strings that has no property name. Table.Grid below repeats this with a
        // named object and an empty list.
        b.object(QStringLiteral("TGridCells"), QString());
        b.prop(QStringLiteral("ColCount"));
        b.W.WriteInteger(2);
        b.end();
        b.end();
        b.W.WriteListBegin();
        b.W.WriteString(QStringLiteral("ячейка"));
        b.W.WriteString(QString());
        b.W.WriteListEnd();
        b.prop(QStringLiteral("Table.Grid"));
        b.object(QStringLiteral("TGridCells"), QStringLiteral("Сетка"));
        b.end();
        b.end();
        b.W.WriteListBegin();
        b.W.WriteListEnd();
        b.end();
        b.end();
        b.object(QStringLiteral("TTestItem"), QStringLiteral("Inh"), ffInherited);
        b.end();
        b.end();
        b.object(QStringLiteral("TTestItem"), QStringLiteral("Inl"), ffInline);
        b.end();
        b.end();
        // A position too large for 16 bits; the nameless child below has a negative one together
        // with the inherited flag.
        b.object(QStringLiteral("TTestItem"), QStringLiteral("At"), ffChildPos, 70000);
        b.prop(QStringLiteral("Level"));
        b.W.WriteInteger(-5);
        b.end();
        b.end();
        b.object(QStringLiteral("TTestItem"), QString(), ffInherited | ffChildPos, -3);
        b.end();
        b.end();
        // Closes the root's child list, left open since its properties ended.
        b.end();
    }
    return s.Bytes();
}

// Reads without text mode, so line ends are compared byte for byte. EXPECT is used because ASSERT
// can't leave a function that returns a value; a file that can't be opened gives empty bytes, and
// the comparison fails as well.
QByteArray storedText(const QString &Name)
{
    QFile f(testsupport::dataDir() + QStringLiteral("/stream/") + Name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name.toStdString();
    return f.readAll();
}

// Shows 80 bytes of both sides from 40 before the first mismatch: at 100 they are bytes 60 to 139,
// at 10 they start from 0. If one side is the beginning of the other, the position is the length
// of the shorter.
std::string firstDifference(const QByteArray &a, const QByteArray &b)
{
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return "first difference at " + std::to_string(at) + ":\n" +
           a.mid(std::max<qsizetype>(0, at - 40), 80).toStdString() + "\n---\n" +
           b.mid(std::max<qsizetype>(0, at - 40), 80).toStdString();
}

} // namespace

TEST(StreamTextForm, EveryValueKindGivesTheStoredBytesBothWays)
{
    const struct {
        const char *child, *file;
    } cases[] = {
        {"Выключатель_Ж1", "every_value.txt"}, // Windows-1251 names
        {"Δέλτα", "every_value_utf8.txt"},     // a name ANSI cannot hold: UTF-8 after its signature
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray binary = everyValueStream(QString::fromUtf8(c.child));
        const QByteArray text = ObjectBinaryToText(binary);
        const QByteArray expected = storedText(QLatin1String(c.file));
        EXPECT_EQ(text, expected) << firstDifference(text, expected);
        // Starts from the stored text and not from the text just made, so each direction is
        // checked on its own and an error in one can't hide one in the other.
        const QByteArray back = ObjectTextToBinary(expected);
        // The bytes are shown in hex, so the reported position counts hex digits, two to a byte.
        EXPECT_EQ(back, binary) << firstDifference(back.toHex(), binary.toHex());
        // Into a stream that already holds bytes, and from one at an offset.
        TMemoryStream in, out;
        in.WriteBytes(QByteArray("prefix"));
        in.WriteBytes(binary);
        // Just behind the 6 bytes of the prefix. The conversion has to start at the current
        // position, append to what the output holds, and leave the input read to its end.
        in.SetPosition(6);
        out.WriteBytes(QByteArray("head"));
        ObjectBinaryToText(&in, &out);
        EXPECT_EQ(out.Bytes(), QByteArray("head") + expected);
        EXPECT_EQ(in.Position(), in.Size());
    }
}

// A file is converted in pieces: blocks larger than the piece in hand,
// one after another, give the text the bytes in memory give.
TEST(StreamTextForm, BlocksLargerThanThePieceConvertFromAFileAsFromMemory)
{
    TMemoryStream s;
    {
        TStreamBuilder b(&s);
        b.object(QStringLiteral("TTestRoot"), QStringLiteral("Схема"));
        int n = 0;
        for (int size : {1000, 70000, 200000, 150000, 500000}) {
            QByteArray data(size, Qt::Uninitialized);
            for (int i = 0; i < size; ++i)
                data[i] = char(i * 7 + size);
            b.prop(QStringLiteral("Caption%1").arg(n));
            // Long Cyrillic strings, 10 to 5000 characters, stand between the blocks, so that text
            // as well as binary data can fall across the border of a piece.
            b.W.WriteString(QString(size / 100, QChar(u'ж')));
            b.prop(QStringLiteral("Blob%1").arg(n++));
            b.W.WriteBinary(data);
        }
        b.end();
        b.end();
    }
    // The conversion in memory is the reference here, so no stored file is needed for data of this
    // size.
    const QByteArray expected = ObjectBinaryToText(s.Bytes());
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    TSaveFileStream in(file);
    in.WriteBuffer(s.Memory(), s.Size());
    // Writing left the position at the end, and the conversion reads from where the stream stands.
    in.SetPosition(0);
    TMemoryStream out;
    ObjectBinaryToText(&in, &out);
    EXPECT_EQ(out.Bytes(), expected) << firstDifference(out.Bytes(), expected);
}

namespace
{
// A file whose device fails every read from Limit bytes on.
class TFailingReads : public QTemporaryFile
{
public:
    explicit TFailingReads(qint64 Limit) : FLimit(Limit) {}
    // Unbuffered, so that reads reach readData with the position they really have; a buffer would
    // read ahead and blur the limit.
    bool open() { return QTemporaryFile::open(QIODevice::ReadWrite | QIODevice::Unbuffered); }

protected:
    qint64 readData(char *Data, qint64 MaxSize) override
    {
        // A read across the limit is cut to what is left, and the next one fails: with a limit of
        // 2, a request for 4096 bytes gets 2, then -1. So the error can follow a short but good
        // read.
        const qint64 room = FLimit - pos();
        if (room <= 0) {
            // The test expects the text of this very error, so it is set by hand before the
            // failure is returned.
            errno = EIO;
            return -1;
        }
        return QTemporaryFile::readData(Data, std::min(MaxSize, room));
    }

private:
    qint64 FLimit;
};
} // namespace

// A file the device stops giving while it is converted says the device's
// error, not a stream that looks cut or malformed.
TEST(StreamTextForm, AReadTheDeviceFailsSaysTheDevicesError)
{
    const QByteArray binary = everyValueStream(QStringLiteral("Выключатель_Ж1"));
    // Fails at the very first read, within the signature, halfway through, and with a single byte
    // missing, where the data would otherwise look like a stream cut short.
    for (const qint64 limit : {qint64(0), qint64(2), binary.size() / 2, binary.size() - 1}) {
        SCOPED_TRACE(limit);
        TFailingReads file(limit);
        ASSERT_TRUE(file.open());
        TSaveFileStream in(file);
        in.WriteBytes(binary);
        in.SetPosition(0);
        TMemoryStream out;
        // Stays empty if nothing is thrown, so a conversion that ends without an error fails the
        // comparison too.
        QString why;
        try {
            ObjectBinaryToText(&in, &out);
        } catch (const Exception &e) {
            why = e.Message();
        }
        EXPECT_EQ(why, deviceErrorText(EIO));
    }
}

// Values whose text reads back as another kind: the text is still fixed.
TEST(StreamTextForm, OneWayValuesKeepTheirText)
{
    TMemoryStream s;
    {
        TStreamBuilder b(&s);
        b.object(QStringLiteral("TTestRoot"), QStringLiteral("R"));
        b.prop(QStringLiteral("D"));
        b.W.WriteDouble(0.1);
        b.prop(QStringLiteral("Z"));
        b.W.WriteFloat(-0.0);
        b.prop(QStringLiteral("N"));
        b.W.WriteFloat(std::numeric_limits<double>::quiet_NaN());
        b.prop(QStringLiteral("S"));
        b.W.WriteSingle(std::numeric_limits<float>::infinity());
        b.prop(QStringLiteral("W"));
        b.W.WriteValue(vaWString);
        // A wide string by hand: the length 2 in four bytes, low byte first, then two UTF-16
        // units, 0x0041 for A and 0x0416, which is 1046 and appears as #1046 in the text.
        const char w[] = {2, 0, 0, 0, 'A', 0, 0x16, 0x04};
        b.W.Write(w, sizeof w);
        b.end();
        b.end();
    }
    // The double shows more digits than the 0.1 it was given, the zero loses its sign, and the
    // single keeps its kind through the s after INF.
    EXPECT_EQ(ObjectBinaryToText(s.Bytes()), QByteArray("object R: TTestRoot\r\n"
                                                        "  D = 0.100000000000000006\r\n"
                                                        "  Z = 0.000000000000000000\r\n"
                                                        "  N = NAN\r\n"
                                                        "  S = INFs\r\n"
                                                        "  W = 'A'#1046\r\n"
                                                        "end\r\n"));
}
