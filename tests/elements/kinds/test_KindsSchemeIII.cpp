// A scheme with every regulating and current transformer, generator and
// reactor, station symbol, figure, bus and fitting, live figure, valve and
// tank in its shapes: written, read back and written again byte for byte;
// the first write is kept as a fixture file for opening in the program.

#include "KindsTestSupport.h"

#include <QDir>
#include <QSaveFile>

namespace
{

// Lays the elements out in rows: x grows after each element and is set back to 8, with a new y,
// where a row begins. The steps are picked by shape because some pictures are wider than others.
void fillScheme(TMSB *box)
{
    int serial = 0;
    // Accepts a new element of any type and returns the same pointer type, so a type's own setters
    // can follow in the same statement. Every type passed in must have SetNColor1, since that call
    // has no compile-time guard.
    auto add = [&](auto *e, int x, int y) {
        e->SetName(QStringLiteral("E%1").arg(++serial));
        e->SetDesigning(true);
        e->SetBounds(x, y, e->Width(), e->Height());
        e->SetParent(box);
        e->SetNColor1(ciOn);
        // decltype(e) is a pointer type, while is_base_of compares classes, so the pointer has to
        // be removed first.
        if constexpr (std::is_base_of_v<TMyCompLive, std::remove_pointer_t<decltype(e)>>)
            e->SetNColor5(ciOff);
        return e;
    };
    int x = 8, y = 8;
    for (TDugaOrient d : {duUp, duDown, duLeft, duRight}) {
        auto *t = add(new TTrans_LR(box), x, y);
        t->SetDugaOrient(d);
        t->SetRegulOrient(TRegulOrient(int(d) % 3));
        t->SetNColor2(ciBlue);
        x += 44;
    }
    for (int s = 0; s < 2; ++s)
        for (int c = 1; c <= 3; ++c) {
            auto *t = add(new TTrans_C(box), x, y);
            t->SetShapeValue(s);
            t->SetCircleCount(c);
            // Of the circle counts 1 to 3, the two-circle pictures alone get this flag, once for
            // either shape value.
            t->SetVidRound(c == 2);
            x += s == 0 ? 40 : 70;
        }
    x = 8, y = 80;
    // The comma keeps the step of x inside the loop body without braces; as a separate statement
    // it would run once, after the loop.
    for (bool a : {true, false})
        add(new TGen1(box), x, y)->SetActive(a), x += 42;
    for (int s = 0; s < 8; ++s)
        add(new TGen2(box), x, y)->SetShapeValue(s), x += 42;
    for (int s = 0; s < 4; ++s)
        add(new TActivator(box), x, y)->SetShapeValue(s), x += 42;
    x = 8, y = 130;
    for (int s = 0; s < 4; ++s) {
        add(new TBsk(box), x, y)->SetShapeValue(s);
        // Shares a 64-wide cell with the element before it, 30 to the right.
        add(new TCabel(box), x + 30, y)->SetShapeValue(s);
        x += 64;
    }
    // Continues the same row: four cells of 64 leave x at 8 + 256 = 264.
    for (int s = 0; s < 4; ++s) {
        add(new TKsn(box), x, y)->SetShapeValue(s);
        x += s < 2 ? 62 : 26;
    }
    x = 8, y = 200;
    for (int s = 0; s < 4; ++s) {
        auto *d = add(new TDgk(box), x, y);
        d->SetShapeValue(s);
        // Set for the odd shape values 1 and 3, so both settings meet a wide and a narrow picture.
        d->SetRegul(s % 2 == 1);
        x += s < 2 ? 62 : 26;
    }
    // Three conditions with and without the spark give six elements.
    for (TKindCond k : {tkNormal, tkRegul, tkClear})
        for (bool spark : {false, true}) {
            auto *r = add(new TRvs(box), x, y);
            r->SetKindCond(k);
            r->SetSpark(spark);
            x += 26;
        }
    x = 8, y = 290;
    // Seven shape codes in two appointments make 14 figures, so the actuators that follow in this
    // row start at 8 + 14 * 30 = 428.
    for (int s = 171; s <= 177; ++s)
        for (TFGAppointment ap : {fgaFigure, fgaBus}) {
            auto *f = add(new TFigure(box), x, y);
            f->SetShape(s);
            f->SetAppointment(ap);
            f->SetTransparent(false);
            // True for a single element, shape 173 as a bus.
            f->SetRegul(s == 173 && ap == fgaBus);
            x += 30;
        }
    for (int d = 0; d < 4; ++d)
        add(new TMagneticActuator(box), x, y)->SetDirection(TDirection(d)), x += 30;
    x = 8, y = 330;
    for (int t = 0; t < 3; ++t)
        for (int d = 0; d < 4; ++d) {
            auto *a = add(new TArmature(box), x, y);
            a->SetArmatureType(TArmatureType(t));
            a->SetDirection(TDirection(d));
            x += 34;
        }
    x = 8, y = 375;
    // Without an apparatus the inner loop runs through five shapes; the two presets stop after the
    // first pass. That makes 5 + 1 + 1 = 7 elements.
    for (TApparatus ap : {apUndefine, apSwitch, apPump})
        for (int s = 0; s < 5; ++s) {
            if (ap != apUndefine && s > 0)
                break;
            auto *m = add(new TMotor(box), x, y);
            m->SetApparatus(ap);
            // A preset picks its own shape, so a shape is set just where no preset applies.
            if (ap == apUndefine)
                m->SetShape(TMotorShape(s));
            // Has to follow SetApparatus, which sets a jumper of its own. For the presets s is 0
            // here, so the jumper with value 0 replaces the preset's choice.
            m->SetJumper(TJumperType(s % 3));
            m->SetOwnValue(s % 2);
            x += 36;
        }
    x = 8, y = 420;
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t < 10; ++t) {
            auto *g = add(new TGate(box), x, y);
            g->SetShapeValue(s);
            g->SetGateType(TGateType(t));
            // Cycles through -1, 0 and 1: t = 0 gives -1, t = 1 gives 0, t = 2 gives 1.
            // Transition, off and on are thus spread over the ten gate types.
            g->SetOwnValue(t % 3 - 1);
            g->SetNColorMid(ciBlue);
            x += s == 0 ? 34 : 26;
        }
    x = 8, y = 480;
    // Runs from zero to 10 in values with an exact binary form.
    for (double v : {0.0, 2.5, 5.0, 10.0}) {
        auto *t = add(new TBochka(box), x, y);
        t->SetOwnValue(v);
        x += 70;
    }
}

// Has its own variable and file name, so this fixture and the one of the other scheme test don't
// overwrite each other.
QString fixturePath()
{
    const QString env = qEnvironmentVariable("MNEMO_KINDS3_FIXTURE");
    return env.isEmpty() ? QDir::temp().filePath(QStringLiteral("mnemo_kinds3_fixture.mnm")) : env;
}

} // namespace

TEST(KindsSchemeIII, EveryKindAndShapeRoundTripsByteForByte)
{
    registerKindsForTests();
    auto box = makeBox();
    box->resize(1100, 600);
    fillScheme(box.get());
    // Written here as well as inside the round-trip check, because the fixture below is made from
    // these bytes.
    const QByteArray first = writeScheme(box.get());
    expectRoundTrip(box.get());

    // Kept for opening in the program: the root under the scheme box's own name.
    TMemoryStream in, text, res;
    in.SetBytes(first);
    ObjectResourceToText(&in, &text);
    QByteArray t = text.Bytes();
    // Done on the text form: a class name of another length can't simply be swapped in the binary
    // form, where a length byte stands before it.
    t.replace("object TKindsScheme", "object TMSB");
    text.SetBytes(t);
    text.SetPosition(0);
    ObjectTextToResource(&text, &res);
    QSaveFile f(fixturePath());
    // A failed open ends the test here, before anything touches the existing fixture.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(res.Bytes());
    ASSERT_TRUE(f.commit());
    // The picture is for looking at: it is saved if the folder already exists, and the result of
    // save is ignored, so it can't fail the test.
    if (QDir(QStringLiteral("/tmp/shots")).exists())
        box->ClientImage().save(QStringLiteral("/tmp/shots/kinds3_render.png"));
}

TEST(KindsSchemeIII, PaletteCodesGiveTheirClasses)
{
    registerKindsForTests();
    // Codes 171 and 177 are the two ends of the shape codes used for TFigure above; both must lead
    // to that one class.
    struct Case {
        int code;
        const char *cls;
    } cases[] = {{40, "TGen1"},
                 {50, "TGen2"},
                 {55, "TActivator"},
                 {60, "TCabel"},
                 {105, "TBsk"},
                 {110, "TDgk"},
                 {115, "TKsn"},
                 {135, "TRvs"},
                 {155, "TTrans_C"},
                 {165, "TTrans_LR"},
                 {170, "TMagneticActuator"},
                 {171, "TFigure"},
                 {177, "TFigure"},
                 {191, "TArmature"},
                 {400, "TMotor"},
                 {410, "TGate"},
                 {430, "TBochka"}};
    auto box = makeBox();
    for (const Case &c : cases) {
        TClass cls = GetClassByKind(c.code);
        ASSERT_TRUE(cls) << c.code;
        EXPECT_EQ(cls->ClassName(), QString::fromLatin1(c.cls));
        // The box owns the new element, so nothing is deleted in the loop.
        auto *e = dynamic_cast<TMyComponent *>(cls->CreateComponent(box.get()));
        // Valid points run from 0 to the count less one. The three indices are one below the
        // range, the first one past it, and one far beyond.
        ASSERT_TRUE(e);
        // Every kind answers the no-point value past its points.
        for (int i : {-1, e->AnchorPointCount(), 99})
            EXPECT_EQ(e->GetAnchorPoint(i), NullPoint) << c.cls << " " << i;
    }
}
