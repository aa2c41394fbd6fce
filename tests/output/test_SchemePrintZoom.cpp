// Printing and the picture export zoom the scheme for the paper and put the
// zoom back: the scheme must stream the same bytes afterwards.

#include "OutputTestSupport.h"

#include "editor/SchemeClasses.h"
#include "output/SchemePrint.h"
#include "elements/model/MyControl_Stream.h"

#include <QFile>

using namespace outputtest;

namespace
{

// Writes the box as a component resource into memory. Comparing these bytes covers whatever the
// streaming writes for the box, not just a few chosen properties.
QByteArray schemeBytes(TMyScrollBox *Box)
{
    TMyMemoryStream s;
    s.MyWriteComponentRes(QStringLiteral("TMSB"), Box);
    return s.Bytes();
}

// Fills the box of PrintFixture with elements before the test body runs, so the body needs only to
// print and compare.
struct PrintKeepsGeometry : PrintFixture {
    void SetUp() override
    {
        PrintFixture::SetUp();
        registerSchemeClasses();
        // Every element class, as placed and with a caption in a font of its own.
        int i = 0;
        for (TClass c : RegisteredClasses()) {
            // A class without a factory cannot be created here, and one outside TMyControl would
            // fail the cast below.
            if (!c->componentFactory || !c->InheritsFrom(TMyControl::StaticClass()))
                continue;
            for (bool ownFont : {false, true}) {
                auto *e = dynamic_cast<TMyControl *>(c->CreateComponent(box.get()));
                ASSERT_NE(e, nullptr);
                e->SetName(QStringLiteral("E%1").arg(i));
                if (auto *m = dynamic_cast<TMyComponent *>(e))
                    m->SetPictBounds(ElementBorderWidth, ElementBorderWidth, m->PctWidth(), m->PctHeight());
                // A grid of eight columns: i = 10 falls in column 2, row 1, at 13 + 194 = 207 and
                // 17 + 71 = 88. A left edge of 13 is 19.5 at 150 %, so a zoom that rounded the
                // bounds in place could not simply be undone.
                e->SetBounds(13 + (i % 8) * 97, 17 + (i / 8) * 71, e->Width(), e->Height());
                e->SetParent(box.get());
                if (ownFont) {
                    // Properties are looked up by name because the classes differ in what they
                    // publish; a missing or unsettable one is passed over.
                    for (const char *prop : {"Text", "Caption"})
                        if (const TPropInfo *p = c->FindProperty(QString::fromLatin1(prop)); p && p->setStr)
                            p->setStr(e, QStringLiteral("42.7"));
                    if (const TPropInfo *p = c->FindProperty(QStringLiteral("TxtVisible")); p && p->setOrd)
                        p->setOrd(e, 1);
                    e->Font()->SetHeight(-14);
                }
                ++i;
            }
        }
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(PrintKeepsGeometry, PrintAndPictureLeaveTheSchemeAsItWas)
{
    // Answer queues the replies before PrintMnemo runs, because the dialogs are answered from that
    // queue during the call.
    struct Case {
        const char *Name;
        int Scale;
        std::function<void()> Answer;
    };
    const QString picture = dir.filePath(QStringLiteral("схема.bmp"));
    const Case cases[] = {
        {"one page", 100,
         [&] {
             answerDialog([](TExtendedPrintDialog *d) {
                 d->rb2->setChecked(true);
                 d->rb3->setChecked(true);
             });
             answers.Queue(mrOk);
         }},
        {"sheets at 150 %", 150,
         [&] {
             answerDialog();
             answers.Queue(mrOk);
         }},
        {"picture at 200 %", 200,
         [&] {
             answerDialog([](TExtendedPrintDialog *d) { d->chkToFile->setChecked(true); });
             answers.QueueText(picture);
         }},
    };
    // Taken once, ahead of the first case, so a change left behind by one case also fails the
    // cases after it.
    const QByteArray before = schemeBytes(box.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        box->SetScale(c.Scale);
        // A file left by the previous case would otherwise satisfy the existence check.
        QFile::remove(pdf());
        c.Answer();
        PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
        EXPECT_TRUE(QFile::exists(pdf()) || QFile::exists(picture));
        EXPECT_EQ(box->Scale(), c.Scale);
        // The reference bytes were taken before the cases set a scale, so the box goes back to 100
        // before they are compared.
        box->SetScale(100);
        EXPECT_TRUE(schemeBytes(box.get()) == before);
    }
}
