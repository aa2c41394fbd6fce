// The text form of a scheme with every element kind the program registers,
// each with every stored property off its default (Russian names and texts,
// quotes and control characters, negative and large numbers), against the
// bytes kept in tests/data: the text writer gives exactly those bytes and
// reading them back gives the scheme stream it came from.

#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "support/TestSupport.h"
#include "window/UnitInit.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A value other than the default for every stored plain property; the
// element may refuse or adjust one, the stored text shows what it keeps.
void setEveryStoredProperty(TMyControl *E, int Seed)
{
    static const QSet<QString> identity{"Name", "Left", "Top", "Width", "Height", "URI", "Tag"};
    for (const TPropInfo *p : E->ClassType()->Properties()) {
        if (!p->isStored(E) || !p->hasSetter() || p->Kind == tkClass || p->Kind == tkMethod ||
            identity.contains(p->Name))
            continue;
        try {
            if (p->IsBoolean) {
                p->setOrd(E, p->HasDefault ? !p->Default : !p->getOrd(E));
            } else if (p->Kind == tkEnumeration && p->Enum && p->Enum->Names.size() > 1) {
                const std::int64_t from = p->HasDefault ? p->Default : p->getOrd(E);
                p->setOrd(E, (from + 1 + Seed) % p->Enum->Names.size());
            } else if (p->Kind == tkInteger || p->Kind == tkInt64) {
                std::int64_t v = Seed % 2 ? -(1000 + Seed) : 70000 + Seed;
                if (p->HasRange)
                    v = Seed % 2 ? p->MinValue : p->MaxValue;
                p->setOrd(E, v);
            } else if (p->Kind == tkFloat && p->setFloat) {
                p->setFloat(E, Seed % 2 ? -123456.789012345 - Seed : 1e-7 * (Seed + 1));
            } else if (p->isString() && p->setStr) {
                p->setStr(
                    E, p->Name.startsWith(QLatin1String("TMA"))
                           ? QStringLiteral("0100000%1").arg(Seed % 10)
                           : QStringLiteral("Ж«%1»'\t#$%2").arg(Seed).arg(QString(Seed % 7 ? 0 : 70, u'ж')));
            }
        } catch (const std::exception &) {
            // A value the element refuses: it keeps its own.
        }
    }
    E->SetCursor(TCursor(-21));
    E->SetKadrX(-17 - Seed);
    E->SetKadrY(2147483647 - Seed);
}

QByteArray writeScheme(TMSB *box)
{
    TMyMemoryStream s;
    s.MyWriteComponentRes(QStringLiteral("TMSB"), box);
    return s.Bytes();
}

} // namespace

TEST(SchemeTextForm, EveryKindGivesTheStoredBytesBothWays)
{
    initializeUnits();
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(1200, 900);
    box->SetName(QStringLiteral("Схема_Все"));
    TMouseEdit edit(box.get());
    edit.ChoosePicture = [] { return QStringLiteral("none.bmp"); };
    const std::vector<TPoint> polyline{{0, 0}, {60, 0}, {60, 30}, {-5, 40}};
    int n = 0;
    for (const TKindMapEntry &entry : ElementTagMap) {
        const int tag = entry.Value;
        if (!GetClassByKind(tag))
            continue;
        PaletteChoice.tbElement = tag;
        TMyControl *e = edit.sb_Click(20 + 100 * (n % 10), 20 + 100 * (n / 10), &polyline);
        PaletteChoice.tbElement = 0;
        ASSERT_NE(e, nullptr) << tag;
        e->SetName(QStringLiteral("Элемент_%1").arg(tag));
        setEveryStoredProperty(e, n);
        ++n;
    }
    ASSERT_GT(n, 50);

    const QByteArray saved = writeScheme(box.get());
    TMemoryStream in, text;
    in.SetBytes(saved);
    ObjectResourceToText(&in, &text);
    QFile f(testsupport::dataDir() + QStringLiteral("/stream/every_kind.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray expected = f.readAll();
    qsizetype at = 0;
    while (at < expected.size() && at < text.Size() && expected[at] == text.Bytes()[at])
        ++at;
    EXPECT_EQ(text.Bytes(), expected) << "first difference at " << at << ":\n"
                                      << text.Bytes().mid(std::max<qsizetype>(0, at - 60), 120).toStdString();

    TMemoryStream back;
    ObjectTextToResource(expected, &back);
    EXPECT_EQ(back.Bytes(), saved);
}
