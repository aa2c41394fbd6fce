// A scheme with every switching device type, multi-pole switch, fuse, truck,
// current value, alarm and banner in every orientation and a few states:
// written through the stream, read back and written again byte for byte;
// the first write is kept as a fixture file for opening in the program.

#include "KindsTestSupport.h"

#include <QDir>
#include <QSaveFile>

namespace
{

// Builds one element owned and parented by the box, so callers don't delete it. It keeps the width
// and height the constructor gave it. The type-specific setters run in the caller afterwards, on
// an element that is already placed.
template <class T> T *put(TMSB *box, int x, int y, const QString &name)
{
    auto *e = new T(box);
    e->SetName(name);
    e->SetDesigning(true);
    e->SetParent(box);
    e->SetBounds(x, y, e->Width(), e->Height());
    // The compile-time test drops the call for types not derived from TMyControlComp, so the
    // template also builds for classes without this colour setter.
    if constexpr (std::is_base_of_v<TMyControlComp, T>)
        e->SetNColor1(ciOn);
    if constexpr (std::is_base_of_v<TMyCompLive, T>) {
        e->SetNColor5(ciOff);
        e->SetclState({clsVisible});
    }
    return e;
}

void fillScheme(TMSB *box)
{
    int n = 0;
    // One counter serves every prefix, which keeps names unique across kinds: the loops below give
    // OffOn1 to OffOn48, then Multi49, and so on.
    auto name = [&n](const char *p) { return QStringLiteral("%1%2").arg(QLatin1String(p)).arg(++n); };
    // Switching devices: a row per type, a column per direction, on and off.
    for (int t = 0; t < 6; ++t)
        for (int d = 0; d < 4; ++d)
            for (int v = 0; v < 2; ++v) {
                // Off and on stand side by side for a direction: d = 1, v = 1 is column 3, so x =
                // 8 + 44 * 3 = 140.
                auto *e = put<TOffOn>(box, 8 + 44 * (2 * d + v), 8 + 40 * t, name("OffOn"));
                e->SetOnOffType(TOffOnType(t));
                e->SetDirection(TDirection(d));
                e->SetOwnValue(v);
            }
    // Six rows of 40 are used up, so the next row starts at 248.
    int y = 8 + 40 * 6;
    for (int d = 0; d < 4; ++d) {
        auto *m = put<TMultiSwitch>(box, 8 + 50 * d, y, name("Multi"));
        m->SetDirection(TDirection(d));
        // Pole counts alternate 3, 4, 3, 4 while the values run 1, 2, 3, 1, so direction, poles
        // and position don't all vary in step.
        m->SetPoleCount(3 + d % 2);
        m->SetRegul(d >= 2);
        m->SetOwnValue(1 + d % 3);
    }
    for (int s = 0; s < 4; ++s)
        for (int v = 0; v < 2; ++v) {
            // The last one, s = 3 and v = 1, lands at 220 + 24 * 7 = 388, left of the fuses that
            // start at 420.
            auto *t = put<TTelega>(box, 220 + 24 * (2 * s + v), y, name("Telega"));
            t->SetShape(TTelegaType(s));
            t->SetDoubles(s % 2 == 1);
            t->SetOwnValue(v);
        }
    for (int s = 0; s < 2; ++s) {
        auto *f = put<TPrez>(box, 420 + 30 * s, y, name("Prez"));
        f->SetShape(TPrezType(s));
        f->SetLegsSize(3);
    }
    y += 50;
    for (int m = 0; m < 7; ++m) {
        auto *c = put<TCurrent>(box, 8 + 64 * m, y, name("Current"));
        c->SetShowPPP(TShowVal(m));
        // The format goes with the show mode: mode 3 takes a plain text, mode 6 a time pattern,
        // the others a number pattern.
        c->SetVFormat(m == 3 ? QStringLiteral("Шина 1")
                             : (m == 6 ? QStringLiteral("hh:nn") : QStringLiteral("0.0")));
        c->SetBVShape(m % 2 ? bsBox : bsSpacer);
        // Quarters have an exact binary form, so the stored value can be compared byte for byte
        // without rounding noise.
        c->SetOwnValue(m + 5.25);
    }
    auto *vert = put<TCurrent>(box, 460, y, name("Current"));
    vert->SetShapeAlignPosition(apVertical);
    put<TBochkaNew>(box, 490, y, name("Bochka"));
    y += 40;
    for (int v = 0; v < 2; ++v) {
        // Three kinds share this row, with steps chosen so the pairs don't collide: 8 and 38, 80
        // and 104, 140 and 164.
        put<TSAccid>(box, 8 + 30 * v, y, name("SAccid"))->SetOwnValue(v);
        put<TBAccid>(box, 80 + 24 * v, y, name("BAccid"))->SetOwnValue(v);
        put<TSSAccid>(box, 140 + 24 * v, y, name("SSAccid"))->SetOwnValue(v);
    }
    auto *word = put<TSAccid>(box, 200, y, name("SAccid"));
    word->SetCaption(QStringLiteral("АВР"));
    word->SetOwnValue(1);
    for (int f : {0, 1, 2, 3, 4, 5}) {
        auto *b = put<TGISOn_Auto>(box, 280 + 22 * f, y, name("Banner"));
        b->SetVidFig(f);
        b->SetCaption(QStringLiteral("З"));
    }
}

// An unset variable and an empty one both fall back to the temporary folder.
QString fixturePath()
{
    const QString env = qEnvironmentVariable("MNEMO_KINDS2_FIXTURE");
    return env.isEmpty() ? QDir::temp().filePath(QStringLiteral("mnemo_kinds2_fixture.mnm")) : env;
}

} // namespace

TEST(KindsScheme2, EveryKindTypeAndOrientationRoundTripsByteForByte)
{
    registerKindsForTests();
    auto box = makeBox();
    box->resize(1000, 600);
    fillScheme(box.get());
    // Taken before the write, so it is the number of elements the scheme was filled with.
    const int count = box->ComponentCount();
    const QByteArray first = writeScheme(box.get());
    auto back = readScheme(first);
    // Stops the test on a mismatch, because the loop below uses one index for both schemes.
    ASSERT_EQ(back->ComponentCount(), count);
    for (int i = 0; i < count; ++i) {
        // Elements are paired by index, so this also relies on the stream keeping their order. A
        // component of another type gives null and is caught before it is used.
        auto *a = dynamic_cast<TMyControl *>(box->Components(i));
        auto *b = dynamic_cast<TMyControl *>(back->Components(i));
        ASSERT_TRUE(a && b);
        SCOPED_TRACE(a->Name().toStdString());
        EXPECT_EQ(b->ClassName(), a->ClassName());
        EXPECT_EQ(b->MyKind(), a->MyKind());
        EXPECT_EQ(b->Direction(), a->Direction());
        EXPECT_EQ(b->BoundsRect(), a->BoundsRect());
    }
    // Covers stored properties the loop doesn't compare; the loop's value is that it names the
    // element that differs.
    EXPECT_EQ(writeScheme(back.get()), first);

    // Kept for opening in the program: the root under the scheme box's own name.
    TMemoryStream in, text, res;
    in.SetBytes(first);
    ObjectResourceToText(&in, &text);
    QByteArray t = text.Bytes();
    // The class name is changed in the text form because binary names carry a length byte, which a
    // plain byte replacement would leave wrong.
    t.replace("object TKindsScheme", "object TMSB");
    text.SetBytes(t);
    // Puts the read position at the start before the text is parsed.
    text.SetPosition(0);
    ObjectTextToResource(&text, &res);
    // QSaveFile writes to a temporary file and renames it on commit, so a run that stops early
    // leaves the previous fixture in place.
    QSaveFile f(fixturePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(res.Bytes());
    // A failed write also makes commit return false, which is why the write's own result isn't
    // checked.
    ASSERT_TRUE(f.commit());
}

TEST(KindsScheme2, PaletteCodesGiveTheirClasses)
{
    registerKindsForTests();
    const struct {
        int code;
        const char *cls;
    } cases[] = {{70, "TTelega"},   {120, "TPrez"},   {232, "TOffOn"},  {235, "TMultiSwitch"},
                 {440, "TCurrent"}, {600, "TSAccid"}, {610, "TBAccid"}, {615, "TSSAccid"}};
    auto box = makeBox();
    for (const auto &c : cases) {
        TClass cls = GetClassByKind(c.code);
        ASSERT_TRUE(cls) << c.code;
        EXPECT_EQ(cls->ClassName(), QString::fromLatin1(c.cls));
        // Created through the class object, as for an element known just by its code; the box is
        // the owner.
        auto *e = dynamic_cast<TMyControl *>(cls->CreateComponent(box.get()));
        ASSERT_TRUE(e);
        // Closes the circle: the code led to the class, and a new element of that class must
        // report the same code.
        EXPECT_EQ(e->MyTag_(), c.code);
    }
    // Only streams know these two.
    EXPECT_NE(GetClass(QStringLiteral("TBochkaNew")), nullptr);
    // Banners are stored as TGISOn_Auto; records of earlier builds still read.
    EXPECT_EQ(GetClass(QStringLiteral("TGISOn_Auto")), TGISOn_Auto::StaticClass());
    // The older name is an alias: both lookups must give the very same class object, not merely a
    // similar one.
    EXPECT_EQ(GetClass(QStringLiteral("TOn_Auto")), TGISOn_Auto::StaticClass());
    // A code without a class gives null rather than some fallback class.
    EXPECT_EQ(GetClassByKind(800), nullptr);
}
