// The picture border comes from tumo.ini ([Mode] DopLine) and may differ
// between the installation that saved a scheme and the one that opens it:
// every picture must stay where it was, and the next save must not change a
// byte.

#include "editor/MScrBx.h"
#include "window/Startup.h"
#include "window/UnitInit.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl_Stream.h"
#include "platform/core/AnsiText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{

// Saves a scheme with one element of each kind that has a picture under one border width, opens it
// under another, and checks that no picture moved and that saving again gives the same bytes. Two
// folders stand for the two installations. The width read from each goes into the global
// ElementBorderWidth, which has to be set before the elements are built or read. The helpers make
// the scheme, stream it and measure its pictures; the text form serves only the failure message.
int borderOfInstallation(const QString &dir, const char *tumoIni)
{
    QDir().mkpath(dir);
    if (tumoIni) {
        QFile f(QDir(dir).filePath(QStringLiteral("tumo.ini")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toAnsi(QString::fromUtf8(tumoIni)));
    }
    // The file was closed at the end of the block above, so its text is on disk before it is read
    // here. Without a tumo.ini the 4 passed in comes back as the default.
    return ReadStartPaths(dir, 4).DopLine;
}

// One element of every registered kind, placed as the palette places it.
std::unique_ptr<TMSB> schemeOfEveryKind()
{
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(800, 600);
    int i = 0;
    for (TClass c : RegisteredClasses()) {
        if (!c->componentFactory || !c->InheritsFrom(TMyComponent::StaticClass()))
            continue;
        auto *e = dynamic_cast<TMyComponent *>(c->CreateComponent(box.get()));
        // Base classes kept for reading only have no picture to place.
        if (!e || e->PctWidth() <= 0 || e->PctHeight() <= 0) {
            // Deleted at once, or the box it was created for would carry it into the saved scheme.
            delete e;
            continue;
        }
        e->SetName(QStringLiteral("E%1").arg(++i));
        e->SetParent(box.get());
        // i was already raised for the name, so the first element goes to column 1 of row 0, at
        // 110, 20, and the eighth opens row 1 at 20, 110.
        e->SetBounds(20 + 90 * (i % 8), 20 + 90 * (i / 8), e->Width(), e->Height());
        e->AdjustBounds();
    }
    return box;
}

QByteArray writeScheme(TMSB *box)
{
    TMyMemoryStream s;
    s.MyWriteComponentRes(QStringLiteral("TMSB"), box);
    return s.Bytes();
}

QString schemeText(const QByteArray &bytes)
{
    TMemoryStream in, text;
    in.SetBytes(bytes);
    ObjectResourceToText(&in, &text);
    return fromAnsi(text.Bytes());
}

// Picture rectangles in canvas coordinates, by element name.
std::map<QString, TRect> pictures(TMSB *box)
{
    // Bounds may change with the border as long as the sum stays: a left of 110 with the picture
    // at 4 and a left of 114 with the picture at 0 both give 114.
    std::map<QString, TRect> out;
    for (int i = 0; i < box->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyComponent *>(box->Components(i)))
            out[e->Name()] =
                TRect(e->Left() + e->PctLeft(), e->Top() + e->PctTop(),
                      e->Left() + e->PctLeft() + e->PctWidth(), e->Top() + e->PctTop() + e->PctHeight());
    return out;
}

} // namespace

TEST(BorderWidth, SchemesKeepTheirPicturesAcrossInstallationsWithAnotherDopLine)
{
    initializeUnits();
    QTemporaryDir root;
    const struct {
        const char *savedWith, *openedWith;
    } cases[] = {
        {"[Mode]\r\nDopLine=0\r\n", nullptr}, // 0 then the default 4
        {nullptr, "[Mode]\r\nDopLine=0\r\n"},
        {"[Mode]\r\nDopLine=2\r\n", "[Mode]\r\nDopLine=7\r\n"},
    };
    const int before = ElementBorderWidth;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.savedWith ? c.savedWith : "-") + " / " +
                     (c.openedWith ? c.openedWith : "-"));
        ElementBorderWidth = borderOfInstallation(root.filePath(QStringLiteral("a%1").arg(n)), c.savedWith);
        auto box = schemeOfEveryKind();
        const std::map<QString, TRect> placed = pictures(box.get());
        ASSERT_GT(placed.size(), 40u);
        const QByteArray saved = writeScheme(box.get());

        const int savedBorder = ElementBorderWidth;
        ElementBorderWidth =
            borderOfInstallation(root.filePath(QStringLiteral("b%1").arg(n++)), c.openedWith);
        // With equal widths on both sides the case would prove nothing.
        ASSERT_NE(ElementBorderWidth, savedBorder);
        auto opened = std::make_unique<TMSB>(nullptr);
        TMyMemoryStream in;
        in.SetBytes(saved);
        in.MyReadComponentRes(opened.get());
        const std::map<QString, TRect> after = pictures(opened.get());
        for (const auto &[name, rect] : placed) {
            const auto it = after.find(name);
            ASSERT_NE(it, after.end()) << name.toStdString();
            const TRect &r = it->second;
            EXPECT_TRUE(r.Left == rect.Left && r.Top == rect.Top && r.Right == rect.Right &&
                        r.Bottom == rect.Bottom)
                << name.toStdString() << " " << opened->FindComponent(name)->ClassName().toStdString()
                << ": (" << rect.Left << ',' << rect.Top << ',' << rect.Right << ',' << rect.Bottom
                << ") became (" << r.Left << ',' << r.Top << ',' << r.Right << ',' << r.Bottom << ')';
        }
        // Written while the second width is in force, so a width that found its way into the
        // stream would show up as a difference.
        const QByteArray again = writeScheme(opened.get());
        EXPECT_EQ(again, saved) << schemeText(saved).toStdString() << "\n----\n"
                                << schemeText(again).toStdString();
    }
    // The width is shared by the whole test program, so tests that run later need the old value
    // back.
    ElementBorderWidth = before;
}
