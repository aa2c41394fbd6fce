/*
 * Checks an element whose picture is a small text script: how statements are parsed and drawn to
 * scale, how scripts become numbered library kinds, and how both travel through scheme streams.
 * The first fixture empties the global library before each test and records the dialogs, so tests
 * can expect kind numbers from 1 and count error reports. SetPaintText can register a kind, while
 * TestPaintText leaves the script with the element alone. The second fixture adds a root that
 * writes its elements; its tests clear or reload the library between writing and reading to stand
 * for another program run.
 */
#include "ElementTestSupport.h"

#include "editor/MScrBx.h"
#include "elements/model/Any.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace
{

class AnyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerElementModel();
        registerAny();
    }
    void SetUp() override
    {
        // The maps and the three lists are global, so without this reset kinds registered by one
        // test would shift the numbers and counts in the next.
        BuildElementMaps();
        CustomLibs->Clear();
        CustomComps->Clear();
        CustomScripts->Clear();
        any = std::make_unique<TAny>(nullptr);
        // Scripts that give -1 as a colour are drawn in this one, so red pixels show that the
        // replacement took place.
        any->SetColor_ON(clRed);
    }
    void TearDown() override { finalizeSys_Obj_Utl(); }

    // The script drawn into a white W x H bitmap for Value.
    QImage draw(int W, int H, double Value = 0)
    {
        // A new white bitmap for each call, so a pixel the script leaves alone reads as white.
        TBitmap bmp(W, H);
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(TRect(0, 0, W, H));
        any->PaintToBitmap(&bmp, Value);
        // Read while the bitmap still exists; it shows the width the script left on the pen, which
        // tests check without measuring pixels.
        lastPenWidth = bmp.Canvas()->Pen()->Width();
        // A deep copy, as the bitmap is destroyed on return.
        return bmp.image().copy();
    }
    static TColor at(const QImage &img, int x, int y) { return pixelAt(img, x, y); }

    // Takes the place of the message dialogs and logs them, so a test can count reports and read
    // their text.
    TScriptedAnswerer answers;
    std::unique_ptr<TAny> any;
    int lastPenWidth = 0;
};

} // namespace

TEST_F(AnyTest, EllipseFillsThePictureInTheOnColourInEveryDirection)
{
    // The design size of 20 x 20 is drawn on 40 x 40, so the ellipse doubles and touches all four
    // sides. The probes at (2,20) and (20,37) lie just inside its rim, and those at (1,1) and
    // (38,38) in corners it leaves free.
    any->TestPaintText(QStringLiteral("HEIGHT=20|WIDTH=20|BRUSH.COLOR=-1|PEN.COLOR=-1|ELLIPSE(0;0;20;20)"));
    for (TDirection d : {pp0, pp90}) {
        any->SetDirection(d);
        const QImage img = draw(40, 40);
        EXPECT_EQ(at(img, 20, 20), clRed) << d;
        EXPECT_EQ(at(img, 2, 20), clRed) << d;
        EXPECT_EQ(at(img, 20, 37), clRed) << d;
        EXPECT_EQ(at(img, 1, 1), clWhite) << d;
        EXPECT_EQ(at(img, 38, 38), clWhite) << d;
    }
    EXPECT_EQ(answers.Asked().size(), 0u);
}

TEST_F(AnyTest, DesignLineWidthScalesWithTheSmallerFactor)
{
    // The factors are 40/20 = 2 in height and 40/10 = 4 in width. A pen width of 0 takes the
    // design line LINE1, scaled by the smaller factor: 2 * 2 = 4.
    any->TestPaintText(QStringLiteral("HEIGHT=20|WIDTH=10|LINE1=2|PEN.WIDTH=0"));
    draw(40, 40);
    EXPECT_EQ(lastPenWidth, 4);
    // A width other than 0 is used as written, so 7 stays 7 at the same scale.
    any->TestPaintText(QStringLiteral("HEIGHT=20|WIDTH=10|PEN.WIDTH=7"));
    draw(40, 40);
    EXPECT_EQ(lastPenWidth, 7);
}

TEST_F(AnyTest, PartsRunByValue)
{
    // Each part paints its own column of a 40 x 10 picture.
    auto col = [](int i, const char *c) {
        // Column i covers x from 10i to 10i + 10, so the probes at 5, 15, 25 and 35 each hit the
        // middle of one part.
        return QStringLiteral("HEIGHT=10|WIDTH=40|BRUSH.COLOR=%1|PEN.COLOR=%1|RECTANGLE(%2;0;%3;10)")
            .arg(QLatin1String(c))
            .arg(i * 10)
            .arg(i * 10 + 10);
    };
    any->TestPaintText(col(0, "$FF") + "~~" + col(1, "$FF00") + "~~" + col(2, "$FF0000") + "~~" +
                       col(3, "$FF"));
    ASSERT_EQ(any->PaintPartCount(), 4);
    EXPECT_EQ(any->MinConstrValue(), 0);
    EXPECT_EQ(any->MaxConstrValue(), 1);
    // The first and last parts are drawn for each value here. Of the middle two, the second
    // belongs to 0 and the third to 1; 5 is out of range and draws neither, and 0.6 is rounded to
    // 1.
    struct Case {
        double value;
        bool b, c;
    } cases[] = {{0, true, false}, {1, false, true}, {5, false, false}, {0.6, false, true}};
    for (const Case &k : cases) {
        const QImage img = draw(40, 10, k.value);
        EXPECT_EQ(at(img, 5, 5), TColor(0xFF)) << k.value;
        EXPECT_EQ(at(img, 35, 5), TColor(0xFF)) << k.value;
        EXPECT_EQ(at(img, 15, 5) == TColor(0xFF00), k.b) << k.value;
        EXPECT_EQ(at(img, 25, 5) == TColor(0xFF0000), k.c) << k.value;
    }
}

TEST_F(AnyTest, HeaderSetsTheValueRangeAndGrid)
{
    // The header ends at "##" and the parts are split at "~~". The range -1 to 2 holds four
    // values, which with a first and a last part makes six.
    any->TestPaintText(QStringLiteral("ConstrValRange=(-1,2);Grid=5##p0~~p1~~p2~~p3~~p4~~p5"));
    EXPECT_EQ(any->MinConstrValue(), -1);
    EXPECT_EQ(any->MaxConstrValue(), 2);
    EXPECT_EQ(any->Grid(), 5);
    ASSERT_EQ(any->PaintPartCount(), 6);
    EXPECT_EQ(any->GetPaintPart(1), QStringLiteral("p1"));
    EXPECT_EQ(any->GetPaintPart(5), QStringLiteral("p5"));
    // An index past the last part gives an empty string, not an error.
    EXPECT_EQ(any->GetPaintPart(6), QString());
}

TEST_F(AnyTest, AHeaderThatDoesNotReadKeepsTheTextAndRegistersNothing)
{
    // Three ways to fail: a letter after a number, a bound that is no number, and a missing bound.
    for (const char *text :
         {"Grid=6x##HEIGHT=20|WIDTH=20", "ConstrValRange=(a,2)##A~~B", "ConstrValRange=(1,)##A"}) {
        SCOPED_TRACE(text);
        const size_t before = answers.Asked().size();
        TAny e(nullptr);
        EXPECT_NO_THROW(e.SetPaintText(QString::fromLatin1(text)));
        EXPECT_FALSE(e.ScriptReadable());
        // The text is kept as it was typed, so an unreadable script is not lost when the element
        // is edited or saved.
        EXPECT_EQ(e.PaintText(), QString::fromLatin1(text));
        EXPECT_EQ(e.CustomTag(), 0);
        EXPECT_EQ(e.KindLabel(), QStringLiteral("Прочее"));
        EXPECT_EQ(CustomCompCount(), 0) << "no half-registered kind";
        // Reported like a bad statement, once per text.
        ASSERT_EQ(answers.Asked().size(), before + 1);
        EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Ошибка!!!"));
        // A second element with the same text adds no report, so the memory of what was reported
        // goes by text and not by element.
        TAny again(nullptr);
        again.SetPaintText(QString::fromLatin1(text));
        EXPECT_EQ(answers.Asked().size(), before + 1);
        // It draws nothing of the script.
        TBitmap bmp(20, 20);
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(TRect(0, 0, 20, 20));
        EXPECT_NO_THROW(e.PaintToBitmap(&bmp, 0));
    }
    // A script with a bad statement stays the element's own as well.
    any->SetPaintText(QStringLiteral("HEIGHT=20|WIDTH=zz"));
    // Here the header is no obstacle; the one bad WIDTH is enough to keep the script out of the
    // library.
    EXPECT_EQ(any->CustomTag(), 0);
    EXPECT_EQ(CustomCompCount(), 0);
}

TEST_F(AnyTest, NumbersOfTheLanguage)
{
    // Comma and point both work as the decimal sign, and "$" starts a hexadecimal number. A broken
    // hexadecimal number and an empty string count as 0, while other unreadable text, even a
    // single blank, throws.
    struct Case {
        const char *text;
        double value;
    } cases[] = {{"1,5", 1.5}, {"1.5", 1.5}, {"$FF", 255}, {"$1G", 0}, {"", 0}, {" -3 ", -3}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(TAny::StrToFloat_(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_THROW(TAny::StrToFloat_(QStringLiteral("abc")), EConvertError);
    EXPECT_THROW(TAny::StrToFloat_(QStringLiteral(" ")), EConvertError);

    TPaintStatement s;
    bool bad = false;
    ASSERT_TRUE(ParsePaintStatement(QStringLiteral("ellipse(1.5; 2,5; 3 ;4)"), s, bad));
    ASSERT_EQ(s.Pnt.size(), 2u);
    // 1.5 and 2.5 both become 2; rounding halves up would have made the second one 3.
    EXPECT_EQ(s.Pnt[0], TPoint(2, 2)); // halves to even
    // A TEXTOUT whose text holds "=" is an unknown NAME=value: nothing, no error.
    EXPECT_FALSE(ParsePaintStatement(QStringLiteral("TEXTOUT(1;1;\"a=b\")"), s, bad));
    // A false result has two meanings, and this flag tells them apart: unset for a statement that
    // is merely unknown, set for one that is known but wrong.
    EXPECT_FALSE(bad);
    for (const char *refused :
         {"HEIGHT=0", "WIDTH=x", "ELLIPSE(1;2)", "MOVETO(", "PEN.STYLE=9", "LINETO(a;b)"}) {
        EXPECT_FALSE(ParsePaintStatement(QString::fromLatin1(refused), s, bad)) << refused;
        EXPECT_TRUE(bad) << refused;
    }
}

TEST_F(AnyTest, BadStatementsAreReportedOnceWhenTheTextIsSet)
{
    // Two statements are bad, the zero height and the unreadable width, yet the user sees one
    // dialog for the whole text.
    const QString script = QStringLiteral("HEIGHT=0|WIDTH=zz|BRUSH.COLOR=-1|ELLIPSE(0;0;20;20)");
    any->TestPaintText(script);
    EXPECT_EQ(any->BadStatementCount(), 2);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Ошибка!!!"));
    // Painting asks nothing and divides by nothing.
    draw(40, 40);
    draw(40, 40);
    // The same script on another element stays silent as well, because its text has been reported
    // already.
    TAny other(nullptr);
    other.TestPaintText(script);
    EXPECT_EQ(answers.Asked().size(), 1u);
}

TEST_F(AnyTest, OwnScriptRegistersANewLibraryKind)
{
    any->SetPaintText(QStringLiteral("HEIGHT=5|WIDTH=5"));
    EXPECT_EQ(any->CustomTag(), 1);
    EXPECT_EQ(any->MyKind(), 501);
    EXPECT_EQ(any->KindLabel(), QStringLiteral("<Новый элемент 1>"));
    // A second element with the same script takes the same kind.
    TAny b(nullptr);
    // Kinds are matched by script text, so the library still holds one entry after this.
    b.SetPaintText(QStringLiteral("HEIGHT=5|WIDTH=5"));
    EXPECT_EQ(b.CustomTag(), 1);
    EXPECT_EQ(CustomCompCount(), 1);
    // An unknown kind on an element without a script.
    TAny c(nullptr);
    // No kind 42 is in the library, so the element has to fall back on a placeholder label and
    // default flags.
    c.SetCustomTag(42);
    EXPECT_EQ(c.KindLabel(), QStringLiteral("<Неизвестный элемент>"));
    EXPECT_TRUE(c.MyKindFlags().contains(mkfCenterLine));
}

TEST_F(AnyTest, MirroringTwiceRestores)
{
    // At pp90 a mirroring changes both the direction and the Negative flag, so the test sees each
    // of them turn and return.
    any->SetDirection(pp90);
    any->MirrorLeftRight();
    EXPECT_TRUE(any->Negative());
    EXPECT_EQ(any->Direction(), pp270);
    any->MirrorLeftRight();
    EXPECT_FALSE(any->Negative());
    EXPECT_EQ(any->Direction(), pp90);
}

// ---------------------------------------------------------------- own scripts in the scheme stream

namespace
{

// A scheme root that writes the elements it owns, in creation order.
class TAnyScheme : public TMSB
{
    VCL_DECLARE_CLASS(TAnyScheme, TMSB)
public:
    explicit TAnyScheme(TComponent *owner) : TMSB(owner) {}
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override
    {
        // The reader makes the root the owner of what it loads, so passing on the elements owned
        // by Root is enough for a full round trip.
        for (int i = 0; i < ComponentCount(); ++i)
            if (Components(i)->Owner() == Root)
                Proc(Components(i));
    }
};
VCL_IMPLEMENT_CLASS(TAnyScheme)

class AnySchemeTest : public AnyTest
{
protected:
    static void SetUpTestSuite()
    {
        // This function hides the one in the base class and the test framework calls only this
        // one, so the base registrations must be run by hand.
        AnyTest::SetUpTestSuite();
        registerMScrBx();
        RegisterClass(TAnyScheme::StaticClass());
    }
    static QByteArray write(TComponent *root)
    {
        TMyMemoryStream s;
        s.MyWriteComponentRes(QStringLiteral("TMSB"), root);
        return s.Bytes();
    }
    static std::unique_ptr<TAnyScheme> read(const QByteArray &bytes)
    {
        // The root exists before the read and is filled by it. The loaded elements belong to it,
        // so pointers found in it are good only while the returned object lives.
        auto root = std::make_unique<TAnyScheme>(nullptr);
        TMyMemoryStream s;
        s.SetBytes(bytes);
        s.MyReadComponentRes(root.get());
        return root;
    }
    static TAny *add(TMSB *root, const QString &name, const QString &script)
    {
        auto *e = new TAny(root);
        e->SetName(name);
        e->SetParent(root);
        e->SetBounds(10, 10, 40, 40);
        // SetPaintText is used on purpose: it gives the element a library kind, which the stream
        // tests need.
        e->SetPaintText(script);
        return e;
    }
    static QImage picture(TAny *e)
    {
        TBitmap bmp(40, 40);
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(TRect(0, 0, 40, 40));
        e->PaintToBitmap(&bmp, 0);
        return bmp.image().copy();
    }
    // Acts as a program restart: kinds known only in memory are gone, and the lists are set up
    // again without them.
    static void clearLibrary()
    {
        CustomLibs->Clear();
        CustomComps->Clear();
        CustomScripts->Clear();
        CustomComps->AppendCustomKinds();
    }
    QTemporaryDir dir;
};

// The two scripts differ in colour and shape, a red ellipse against a green rectangle, so a mix-up
// shows in the picture.
const QString OwnScript =
    QStringLiteral("HEIGHT=20|WIDTH=20|BRUSH.COLOR=$FF|PEN.COLOR=$FF|ELLIPSE(0;0;20;20)");
const QString OtherScript =
    QStringLiteral("HEIGHT=20|WIDTH=20|BRUSH.COLOR=$FF00|PEN.COLOR=$FF00|RECTANGLE(0;0;20;20)");

} // namespace

TEST_F(AnySchemeTest, OwnScriptKeepsItsDrawingWhereverTheSchemeIsRead)
{
    TAnyScheme root(nullptr);
    TAny *own = add(&root, QStringLiteral("A1"), OwnScript);
    ASSERT_EQ(own->CustomTag(), 1); // a kind in memory only
    const QImage drawn = picture(own);
    // Written once, while the kind is in memory only. The rows below all read these same bytes,
    // each with a different library.
    const QByteArray bytes = write(&root);

    struct Case {
        const char *name;
        std::function<void()> library; // the library of the reading program
    } cases[] = {
        {"same session", [] {}},
        {"restart, library never saved", [] { clearLibrary(); }},
        {"library whose kind 1 draws another picture",
         [] {
             clearLibrary();
             // Number 1 now means the green rectangle. An element that trusted its stored number
             // alone would come back with the wrong drawing.
             AddCustomComp(0, QStringLiteral("Чужой"), OtherScript, {});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first row relies on the library left by the writing above, so it must run before the
        // rows that clear it.
        c.library();
        const auto back = read(bytes);
        auto *e = dynamic_cast<TAny *>(back->FindComponent(QStringLiteral("A1")));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->PaintText(), OwnScript);
        EXPECT_GT(e->CustomTag(), 0);
        EXPECT_NE(e->KindLabel(), QStringLiteral("<Неизвестный элемент>"));
        EXPECT_EQ(picture(e), drawn);
        // Read again and written again, the scheme still carries the script.
        EXPECT_TRUE(write(back.get()).contains(toAnsi(OwnScript)));
    }
}

TEST_F(AnySchemeTest, AKindTheStoredLibraryHoldsIsWrittenByNumberOnly)
{
    TAnyScheme root(nullptr);
    add(&root, QStringLiteral("A1"), OwnScript);
    // As long as the kind has not been saved, its number means nothing to another program, so the
    // script goes into the stream too.
    EXPECT_TRUE(write(&root).contains("PaintText"));
    // Saving also makes the kinds count as stored, which is why the next write leaves the script
    // out.
    SaveCustomCompsToFile(dir.filePath(QStringLiteral("CustomComp.lbr")));
    EXPECT_FALSE(write(&root).contains("PaintText"));
    // The library read back from the file is the stored one as well.
    clearLibrary();
    LoadCustomCompsFromFile(dir.filePath(QStringLiteral("CustomComp.lbr")));
    const auto back = read(write(&root));
    auto *e = dynamic_cast<TAny *>(back->FindComponent(QStringLiteral("A1")));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->CustomTag(), 1);
    // The script must come from the library here, as a stored kind is written by number only.
    EXPECT_EQ(e->PaintText(), OwnScript);
    EXPECT_FALSE(write(back.get()).contains("PaintText"));
}

TEST_F(AnySchemeTest, OneReportPerSchemeReadAndNoJunkKinds)
{
    // 150 own scripts with one bad number each, 120 good ones, 2 that do not read.
    TAnyScheme root(nullptr);
    // The bad scripts differ from one another, so the single report expected below cannot come
    // from skipping a text that was already reported.
    QStringList bad, good;
    for (int i = 0; i < 150; ++i)
        bad << QStringLiteral("HEIGHT=20|WIDTH=%1x|ELLIPSE(0;0;20;20)").arg(i);
    for (int i = 0; i < 120; ++i)
        good << QStringLiteral("HEIGHT=20|WIDTH=20|ELLIPSE(0;0;%1;20)").arg(i);
    QStringList unreadable{QStringLiteral("Grid=6x##HEIGHT=20"), QStringLiteral("Grid=7x##HEIGHT=20")};
    // The counter runs on through the three lists: A1 to A150 are bad, A151 to A270 good, A271 and
    // A272 unreadable. The check after the read starts again at 0 and must walk them in the same
    // order.
    int n = 0;
    for (const QStringList *list : {&bad, &good, &unreadable})
        for (const QString &script : *list) {
            auto *e = new TAny(&root);
            e->SetName(QStringLiteral("A%1").arg(++n));
            e->SetParent(&root);
            e->TestPaintText(script); // the element's own, no library kind
        }
    const QByteArray bytes = write(&root);
    clearLibrary();

    const size_t before = answers.Asked().size();
    const auto back = read(bytes);
    ASSERT_EQ(answers.Asked().size(), before + 1) << "one summary of the read";
    const QString report = answers.LastAsked().Text;
    EXPECT_TRUE(report.contains(QStringLiteral("Ошибка!!!")));
    // The summary also has to say that the limit on kinds was reached, since 120 good scripts do
    // not fit.
    EXPECT_TRUE(report.contains(QStringLiteral("Исчерпан лимит количества видов")));
    // Only scripts without errors became kinds, up to the limit.
    EXPECT_EQ(CustomCompCount(), 99);
    n = 0;
    int kinds = 0;
    for (const QStringList *list : {&bad, &good, &unreadable})
        for (const QString &script : *list) {
            auto *e = dynamic_cast<TAny *>(back->FindComponent(QStringLiteral("A%1").arg(++n)));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->PaintText(), script) << n;
            if (list != &good) {
                EXPECT_EQ(e->CustomTag(), 0) << n;
            }
            kinds += e->CustomTag() > 0;
        }
    // 99 of the 120 good scripts got a kind; the other 21 have tag 0 but lost nothing, as the loop
    // has compared each text.
    EXPECT_EQ(kinds, 99); // the rest of the good ones keep their own scripts
    // Read again, the same single report.
    read(bytes);
    // Each read gives its own summary, even for texts an earlier read has reported, hence one more
    // and not none.
    EXPECT_EQ(answers.Asked().size(), before + 2);
}

// Reads outside the scheme open (paste, undo snapshots, the server open,
// scheme passes, imports) report the bad scripts they meet once per read,
// and an operation of many reads once in all.
TEST_F(AnySchemeTest, BadScriptsReadThroughAnyPathGiveOneReport)
{
    TAnyScheme root(nullptr);
    for (int i = 0; i < 150; ++i) {
        auto *e = new TAny(&root);
        e->SetName(QStringLiteral("A%1").arg(i));
        e->SetParent(&root);
        e->TestPaintText(QStringLiteral("HEIGHT=20|WIDTH=%1x|ELLIPSE(0;0;20;20)").arg(i));
    }
    const QByteArray scheme = write(&root);
    clearLibrary();

    // The plain stream reader, as the server open and imports use it.
    std::size_t before = answers.Asked().size();
    {
        TMemoryStream s;
        s.SetBytes(scheme);
        // The bytes start with a resource header, which must be consumed first because
        // ReadComponent expects the component data itself.
        ReadComponentResHeader(&s);
        TAnyScheme back(nullptr);
        s.ReadComponent(&back);
        EXPECT_EQ(back.ComponentCount(), 150);
    }
    ASSERT_EQ(answers.Asked().size(), before + 1);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Ошибка!!!")));

    // One read per element inside one operation, as paste and undo do.
    before = answers.Asked().size();
    {
        // Collects the errors of the reads made while it lives and shows them when it is
        // destroyed. The block must therefore close before the report is counted.
        TReadReport operation;
        for (int i = 0; i < root.ComponentCount(); ++i) {
            TMemoryStream s;
            s.WriteComponent(root.Components(i));
            // Writing leaves the position at the end of the data, so it goes back to 0 for the
            // read.
            s.SetPosition(0);
            TAny copy(nullptr);
            s.ReadComponent(&copy);
        }
        EXPECT_EQ(answers.Asked().size(), before) << "nothing shown while the operation runs";
    }
    ASSERT_EQ(answers.Asked().size(), before + 1);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Ошибка!!!")));
}
