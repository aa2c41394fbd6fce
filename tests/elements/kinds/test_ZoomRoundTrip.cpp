// Zooming keeps each element's 100 % geometry: whatever zoom the view goes
// through, coming back to 100 % gives the scheme the same bytes as before.

#include "KindsTestSupport.h"

#include "editor/SchemeClasses.h"
#include "elements/model/MyPoliLine.h"

#include <QStringList>

namespace
{

struct Variant {
    const char *Name;
    bool Caption;  // a caption of two lines (value elements: a value)
    bool OwnFont;  // a font of its own instead of the scheme's
    bool FlipAuto; // AutoSize the other way from how the element starts
    bool Turned;   // vertical caption below the picture, centred, with leads
};

const Variant kVariants[] = {
    {"plain", false, false, false, false},
    {"caption", true, false, false, false},
    {"caption, other autosize", true, false, true, false},
    {"own font", true, true, false, false},
    {"own font, other autosize", true, true, true, false},
    {"turned, own font", true, true, false, true},
};

void setOrdinal(TComponent *e, const char *Prop, std::int64_t Value)
{
    if (const TPropInfo *p = e->ClassType()->FindProperty(QString::fromLatin1(Prop)); p && p->setOrd)
        p->setOrd(e, Value);
}

void setString(TComponent *e, const char *Prop, const QString &Value)
{
    if (const TPropInfo *p = e->ClassType()->FindProperty(QString::fromLatin1(Prop)); p && p->setStr)
        p->setStr(e, Value);
}

bool flipBoolean(TComponent *e, const char *Prop)
{
    const TPropInfo *p = e->ClassType()->FindProperty(QString::fromLatin1(Prop));
    if (!p || !p->IsBoolean || !p->setOrd)
        return false;
    p->setOrd(e, !p->getOrd(e));
    return true;
}

// One element of every registered class in every variant, at odd places so
// that every zoom rounds.
class ZoomRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerSchemeClasses();
        registerKindsForTests();
        box = makeBox();
    }

    void placeAll()
    {
        int i = 0;
        for (TClass c : RegisteredClasses()) {
            if (!c->componentFactory || !c->InheritsFrom(TMyControl::StaticClass()))
                continue;
            for (const Variant &v : kVariants) {
                if (v.FlipAuto && !c->FindProperty(QStringLiteral("AutoSize")))
                    continue;
                place(c, v, i++);
            }
        }
        ASSERT_GT(i, 100);
    }

    void place(TClass c, const Variant &v, int i)
    {
        auto *e = dynamic_cast<TMyControl *>(c->CreateComponent(box.get()));
        ASSERT_NE(e, nullptr) << c->ClassName().toStdString();
        e->SetName(QStringLiteral("E%1").arg(i));
        const int x = 13 + (i % 9) * 97, y = 17 + (i / 9) * 71;
        if (auto *m = dynamic_cast<TMyComponent *>(e)) {
            const int D = ElementBorderWidth;
            m->SetPictBounds(D, D, m->PctWidth(), m->PctHeight());
        }
        e->SetBounds(x, y, e->Width(), e->Height());
        e->SetParent(box.get());
        if (v.FlipAuto)
            flipBoolean(e, "AutoSize");
        if (auto *line = dynamic_cast<TMyPoliLine *>(e)) {
            for (const TPoint &p : {TPoint(3, 3), TPoint(41, 3), TPoint(41, 29), TPoint(77, 31)})
                line->Add(p);
        }
        if (v.Caption) {
            setString(e, "Text", QStringLiteral("Ввод|10 кВ"));
            setOrdinal(e, "TxtVisible", 1);
            setString(e, "Caption", QStringLiteral("42.7"));
        }
        if (v.OwnFont) {
            e->Font()->SetName(QStringLiteral("Arial"));
            e->Font()->SetHeight(-14); // between two point sizes
            if (auto *cur = dynamic_cast<TAllCurrent *>(e))
                cur->FontIn()->SetHeight(-17);
        }
        if (v.Turned) {
            setOrdinal(e, "AlignPosition", apVertical);
            setOrdinal(e, "ShapeAlignPosition", apVertical);
            setOrdinal(e, "AlignText", atBottom);
            setOrdinal(e, "Alignment", taCenter);
            setOrdinal(e, "TxtStringDistance", 3);
            setOrdinal(e, "LegsSize", 5);
        }
    }

    // Where two writes differ: the first changed line of each changed element.
    static std::string differences(const QByteArray &a, const QByteArray &b)
    {
        const QStringList la = schemeText(a).split(QStringLiteral("\r\n"));
        const QStringList lb = schemeText(b).split(QStringLiteral("\r\n"));
        if (la.size() != lb.size())
            return "different lengths";
        QString object, out, reported;
        for (qsizetype k = 0; k < la.size(); ++k) {
            if (la[k].trimmed().startsWith(QLatin1String("object ")))
                object = la[k].trimmed();
            if (la[k] != lb[k] && reported != object && out.count(QLatin1Char('\n')) < 8) {
                reported = object;
                out += object + QStringLiteral(": ") + la[k].trimmed() + QStringLiteral(" -> ") +
                       lb[k].trimmed() + QStringLiteral("\n");
            }
        }
        return out.toStdString();
    }

    std::unique_ptr<TKindsScheme> box;
};

} // namespace

TEST_F(ZoomRoundTrip, EveryClassComesBackByteIdenticalFromEveryZoom)
{
    // The scheme's own fonts between two point sizes as well.
    box->Font()->SetHeight(-13);
    box->FontIn()->SetHeight(-17);
    placeAll();
    const QByteArray before = writeScheme(box.get());
    const int fontSize = box->Font()->Size(), fontInSize = box->FontIn()->Size();
    const std::vector<std::vector<int>> paths = {{50}, {150}, {200}, {500}, {150, 200}, {200, 50, 500}, {33, 7}};
    for (const std::vector<int> &path : paths) {
        std::string name;
        for (int z : path) {
            name += std::to_string(z) + " ";
            box->SetScale(z);
            box->ClientImage(); // painted at that zoom, as the window does
        }
        box->SetScale(100);
        const QByteArray after = writeScheme(box.get());
        EXPECT_EQ(differences(before, after), "") << "through " << name;
        EXPECT_EQ(box->Font()->Size(), fontSize) << name;
        EXPECT_EQ(box->FontIn()->Size(), fontInSize) << name;
    }
}

// A scheme read from a file zooms the same way: the file's geometry is the
// 100 % geometry.
TEST_F(ZoomRoundTrip, ASchemeReadFromAFileComesBackByteIdentical)
{
    placeAll();
    const QByteArray file = writeScheme(box.get());
    box.reset();
    auto read = readScheme(file);
    read->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    read->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    read->resize(400, 300);
    read->show();
    QApplication::processEvents();
    const QByteArray before = writeScheme(read.get());
    for (int z : {50, 200, 500}) {
        read->SetScale(z);
        read->SetScale(100);
        EXPECT_EQ(differences(before, writeScheme(read.get())), "") << z;
    }
}
