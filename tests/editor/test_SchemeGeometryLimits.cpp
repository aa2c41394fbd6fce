// A scheme whose element geometry sits at the ends of the 32-bit range: the
// reader offers each value beyond the scheme's coordinate range as an error
// to ignore (the element keeps its own value) or to stop the read, and what
// opens paints and zooms without overflow.

#include "editor/MScrBx.h"
#include "editor/SchemeClasses.h"
#include "elements/kinds/Live.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/MyPoint.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <limits>

namespace
{

void registerAll()
{
    registerSchemeClasses();
}

// The text form of a scheme holding one element of ClassName at (10, 20),
// 40 by 30, with Prop's line replaced by "Prop = Value".
QByteArray schemeText(TMyControl *(*make)(TMSB *), const char *Prop, const QByteArray &Value)
{
    auto box = std::make_unique<TMSB>(nullptr);
    TMyControl *c = make(box.get());
    c->SetParent(box.get());
    c->SetBounds(10, 20, 40, 30);
    TMyMemoryStream bin;
    bin.MyWriteComponentRes(QStringLiteral("TMSB"), box.get());
    bin.SetPosition(0);
    TMemoryStream text;
    ObjectResourceToText(&bin, &text);
    QByteArray t = text.Bytes();
    const QByteArray key = QByteArray("    ") + Prop + " = ";
    const qsizetype at = t.indexOf(key);
    EXPECT_GE(at, 0) << Prop << "\n" << t.constData();
    const qsizetype end = t.indexOf("\r\n", at);
    t.replace(at + key.size(), end - at - key.size(), Value);
    return t;
}

// Reads a text-form scheme as the open command does (text to binary, then
// the scheme reader) into Box; false when the read was stopped.
bool openText(TMSB *Box, const QByteArray &Text)
{
    TMemoryStream in(Text);
    TMyMemoryStream ms;
    ObjectTextToResource(&in, &ms);
    ms.SetPosition(0);
    try {
        ms.MyReadComponentRes(Box);
    } catch (const EReadError &) {
        return false;
    }
    return true;
}

TMyControl *lastElement(TMSB *Box)
{
    for (int i = Box->ControlCount() - 1; i >= 0; --i)
        if (auto *c = dynamic_cast<TMyControl *>(Box->Controls(i)))
            return c;
    return nullptr;
}

// Paints at 100 %, zoomed in and out, as the window would.
void paintAllZooms(TMSB *Box)
{
    for (int z : {100, 400, 1, 100}) {
        Box->SetScale(z);
        Box->ClientImage();
    }
}

struct Kind {
    const char *name;
    TMyControl *(*make)(TMSB *);
};

const Kind kinds[] = {
    {"TLine", [](TMSB *b) -> TMyControl * { return new TLine(b); }},
    {"TLive", [](TMSB *b) -> TMyControl * { return new TLive(b); }},
    {"TMyPoliLine", [](TMSB *b) -> TMyControl * { return new TMyPoliLine(b); }},
};

class SchemeGeometryLimits : public ::testing::Test
{
protected:
    void SetUp() override { registerAll(); }
};

} // namespace

TEST_F(SchemeGeometryLimits, ValuesBeyondTheRangeAreOfferedAsErrors)
{
    const char *props[] = {"Left", "Top", "Width", "Height"};
    const QByteArray beyond[] = {"2147483647", "-2147483648", "1000001", "-1000001", "2147483648"};
    for (const Kind &k : kinds) {
        for (const char *prop : props) {
            for (const QByteArray &v : beyond) {
                SCOPED_TRACE(std::string(k.name) + "." + prop + " = " + v.toStdString());
                const QByteArray text = schemeText(k.make, prop, v);

                // Ignored: the element opens with what it had, and paints.
                {
                    TScriptedAnswerer answers;
                    answers.Queue(mrYes);
                    auto box = std::make_unique<TMSB>(nullptr);
                    box->resize(300, 200);
                    ASSERT_TRUE(openText(box.get(), text));
                    ASSERT_EQ(answers.Asked().size(), 1u);
                    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Invalid property value")));
                    EXPECT_TRUE(answers.LastAsked().Text.contains(QLatin1String(prop)));
                    EXPECT_TRUE(answers.LastAsked().Text.endsWith(QStringLiteral("Игнорировать?")));
                    TMyControl *c = lastElement(box.get());
                    ASSERT_NE(c, nullptr);
                    EXPECT_LE(std::abs(c->Left()), MaxStreamCoord);
                    EXPECT_LE(std::abs(c->Top()), MaxStreamCoord);
                    paintAllZooms(box.get());
                }
                // Cancelled: the read stops.
                {
                    TScriptedAnswerer answers;
                    answers.Queue(mrCancel);
                    auto box = std::make_unique<TMSB>(nullptr);
                    EXPECT_FALSE(openText(box.get(), text));
                }
            }
        }
    }
}

TEST_F(SchemeGeometryLimits, TheEndsOfTheRangeOpenAndPaintAtEveryZoom)
{
    struct Case {
        const char *prop;
        const char *value;
    } cases[] = {{"Left", "1000000"},  {"Left", "-1000000"},  {"Top", "1000000"},    {"Top", "-1000000"},
                 {"Width", "1000000"}, {"Height", "1000000"}, {"Width", "-1000000"}, {"Height", "-1000000"}};
    for (const Kind &k : kinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(k.name) + "." + c.prop + " = " + c.value);
            TScriptedAnswerer answers;
            auto box = std::make_unique<TMSB>(nullptr);
            box->resize(300, 200);
            ASSERT_TRUE(openText(box.get(), schemeText(k.make, c.prop, c.value)));
            EXPECT_TRUE(answers.Asked().empty());
            paintAllZooms(box.get());
        }
    }
}

TEST_F(SchemeGeometryLimits, AnUnsignedValueIsItsSignedTwin)
{
    // 4294967295 in an Integer property is -1, as the stream always meant.
    TScriptedAnswerer answers;
    auto box = std::make_unique<TMSB>(nullptr);
    ASSERT_TRUE(openText(box.get(), schemeText(kinds[0].make, "Left", "4294967295")));
    EXPECT_TRUE(answers.Asked().empty());
    ASSERT_NE(lastElement(box.get()), nullptr);
    EXPECT_EQ(lastElement(box.get())->Left(), -1);
}
