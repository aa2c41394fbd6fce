// The picture element: the side file beside the scheme (written, read, never
// lost), hostile file names from a stream, an existing file of other
// content, copies in memory, placing, opacity and the picture formats.

#include "KindsTestSupport.h"

#include "elements/kinds/MyImage.h"
#include "foundation/VexDialogs.h"
#include "support/StatFailure.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace
{

// RGB32 carries no transparency, so a pixel read back after a lossless save compares equal to the
// opaque QColor that was passed in.
QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A file that cannot be opened gives an empty array, the same as an empty file. Comparisons with
// known content then simply fail, but a check for emptiness could not tell the two apart.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly cuts any earlier content, and the bytes are flushed when f is destroyed,
// so they are on disk when the helper returns. The ASSERT leaves only this helper: on a failed
// open the test is marked failed but the caller runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets its own temporary folder and a root element in box. write() streams whatever box
// holds at that moment, and read() builds a separate root; the two share only the folder, so a
// picture can pass from one to the other through its side file there.
class MyImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        registerMyImage();
        ASSERT_TRUE(dir.isValid());
        // The slash at the end is needed: the tests build paths as folder + name, and the expected
        // question texts contain that same joined string.
        folder = dir.path() + QLatin1Char('/');
        box = makeBox();
    }
    // Puts a 12 x 8 bitmap straight into a picture element without touching the disk. The side
    // file appears only when write() streams the box, which lets a test prepare the folder between
    // the two calls. Two pictures in one box need different compName values, since the tests find
    // them again by that name.
    TMyImage *addPicture(const QString &name, QColor color, const char *compName = "P1")
    {
        auto *e = new TMyImage(box.get());
        e->SetName(QString::fromLatin1(compName));
        e->SetParent(box.get());
        e->SetBounds(10, 10, 40, 30);
        auto bmp = std::make_unique<TBitmap>();
        bmp->SetImage(solid(12, 8, color));
        e->Picture()->SetGraphic(std::move(bmp));
        e->SetPictureName(name);
        return e;
    }
    // Streams box with the test folder as the place for side files and hands back the scheme
    // bytes. ShowMessages is off, yet the question about overwriting an existing file is still
    // asked, so a test that writes over a file must have a TScriptedAnswerer in place first.
    QByteArray write(TStreamMessages *messages = nullptr)
    {
        TMyMemoryStream s(folder);
        s.ShowMessages = false;
        s.MyWriteComponentRes(QStringLiteral("TMSB"), box.get());
        // Copied out here because the stream, with its collected messages, ends with this
        // function.
        if (messages)
            *messages = s.Messages;
        return s.Bytes();
    }
    // Reads the bytes into a new root that the caller owns; box stays as it is. Pass show as true
    // when the test expects, or wants to rule out, a question about a missing file.
    std::unique_ptr<TKindsScheme> read(const QByteArray &bytes, TStreamMessages *messages = nullptr,
                                       bool show = false)
    {
        auto root = std::make_unique<TKindsScheme>(nullptr);
        TMyMemoryStream s(folder);
        s.ShowMessages = show;
        s.SetBytes(bytes);
        s.MyReadComponentRes(root.get());
        if (messages)
            *messages = s.Messages;
        return root;
    }
    // Declared before box, so it is destroyed after it: the elements go first and the folder is
    // deleted last.
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<TKindsScheme> box;
};

} // namespace

TEST_F(MyImageTest, ConstructionDefaults)
{
    TMyImage e(nullptr);
    EXPECT_EQ(e.MyTag_(), 10);
    EXPECT_EQ(e.KindLabel(), QStringLiteral("Картинка"));
    // Stretching is the starting state. PlacingAndOpacity relies on it when it expects the picture
    // to fill the element before any setting is changed.
    EXPECT_TRUE(e.Stretch());
    EXPECT_FALSE(e.AutoSize());
    EXPECT_FALSE(e.Center());
    EXPECT_FALSE(e.PictTransparent());
    EXPECT_TRUE(e.MyControlStyle().contains(mcsWithoutMouse));
    EXPECT_EQ(e.Width(), 0);
    EXPECT_EQ(e.Height(), 0);
}

// The picture travels in two parts: the scheme bytes carry the name and the folder carries the
// pixels. The test checks both halves after writing, then reads them together and expects the same
// size and colour with no message collected.
TEST_F(MyImageTest, SideFileWrittenAndReadStreamHoldsNoPixels)
{
    addPicture(QStringLiteral("Подстанция.bmp"), Qt::red);
    const QByteArray bytes = write();
    const QString side = folder + QStringLiteral("Подстанция.bmp");
    ASSERT_TRUE(QFileInfo::exists(side));
    // Every BMP file starts with these two letters, so the side file is a real bitmap file and not
    // just a created name.
    EXPECT_TRUE(fileBytes(side).startsWith("BM"));
    EXPECT_FALSE(schemeText(bytes).contains(QStringLiteral("Picture.Data")));
    EXPECT_LT(bytes.size(), 1000);

    TStreamMessages messages;
    auto back = read(bytes, &messages);
    auto *e = dynamic_cast<TMyImage *>(back->FindComponent(QStringLiteral("P1")));
    ASSERT_TRUE(e);
    EXPECT_TRUE(messages.IsEmpty()) << messages.Items().join(u'\n').toStdString();
    EXPECT_EQ(e->PictureName(), QStringLiteral("Подстанция.bmp"));
    ASSERT_FALSE(e->Picture()->Empty());
    EXPECT_EQ(e->Picture()->Width(), 12);
    EXPECT_EQ(e->Picture()->Graphic()->image().pixelColor(3, 3), QColor(Qt::red));
}

TEST_F(MyImageTest, MissingFileKeepsElementWithOneCollectedWarning)
{
    addPicture(QStringLiteral("a.bmp"), Qt::red, "P1");
    addPicture(QStringLiteral("b.bmp"), Qt::blue, "P2");
    const QByteArray bytes = write();
    // The files have to go after write(), which created them. The bytes then name two pictures
    // that are no longer in the folder.
    QFile::remove(folder + QStringLiteral("a.bmp"));
    QFile::remove(folder + QStringLiteral("b.bmp"));

    TScriptedAnswerer answers;
    answers.Queue(mrCancel); // the answer changes nothing
    auto back = read(bytes, nullptr, true);
    // A confirmation with OK and Cancel for each missing file.
    ASSERT_EQ(answers.Asked().size(), 2u);
    int i = 0;
    for (const char *file : {"a.bmp", "b.bmp"}) {
        const auto &q = answers.Asked()[std::size_t(i++)];
        EXPECT_EQ(q.Text, QStringLiteral("Файл картинки ") + folder + QString::fromLatin1(file) +
                              QStringLiteral(" отсутствует!"));
        EXPECT_EQ(q.DlgType, mtConfirmation);
        EXPECT_EQ(q.Buttons, mbOKCancel);
    }
    // A missing file costs the element only its pixels: both elements are still found by name,
    // with an empty picture.
    for (const char *name : {"P1", "P2"}) {
        auto *e = dynamic_cast<TMyImage *>(back->FindComponent(QString::fromLatin1(name)));
        ASSERT_TRUE(e) << name;
        EXPECT_TRUE(e->Picture()->Empty());
        EXPECT_TRUE(e->LocalPicture());
    }
    // Saved again, the names are not lost.
    box = std::move(back);
    // write() streams box, so the elements just read had to be moved there first. Their pictures
    // are empty now, and the name in the output can only come from what was kept while reading.
    EXPECT_TRUE(schemeText(write()).contains(QStringLiteral("a.bmp")));
}

TEST_F(MyImageTest, HostilePictureNamesAreRefused)
{
    // Outside files a hostile name might reach.
    QTemporaryDir outside;
    // The absolute path in the list below names this file. It exists, so for that entry the
    // refusal cannot be explained by a missing file.
    writeFile(outside.filePath(QStringLiteral("x.bmp")), QByteArray("BM"));
    const QString names[] = {
        QStringLiteral("../x.bmp"),  outside.filePath(QStringLiteral("x.bmp")),
        QStringLiteral("sub/x.bmp"), QStringLiteral("c:\\windows\\x.bmp"),
        QStringLiteral("..\\x.bmp"), QStringLiteral(".."),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // A new box for each name, because every round creates an element called P1 and looks it
        // up again by that name.
        box = makeBox();
        auto *e = new TMyImage(box.get());
        e->SetName(QStringLiteral("P1"));
        e->SetParent(box.get());
        e->SetPictureName(name); // no picture: the writer writes the name only
        const QByteArray bytes = write();
        TStreamMessages messages;
        auto back = read(bytes, &messages);
        auto *r = dynamic_cast<TMyImage *>(back->FindComponent(QStringLiteral("P1")));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->Picture()->Empty());
        ASSERT_EQ(messages.Items().size(), 1);
        // The text matters as much as the empty picture. A missing file would leave the picture
        // empty too, but it is reported with different words; this message shows that the name
        // itself was rejected.
        EXPECT_TRUE(messages.Items().at(0).startsWith(QStringLiteral("Недопустимое имя файла картинки")));
    }
}

// Each case puts a file in the way, writes the scheme and compares the file afterwards. The
// question is expected exactly once in every case, even when the bytes are equal or the file
// cannot be looked at, and only OK may change the content.
TEST_F(MyImageTest, AnExistingFileIsOverwrittenOnlyOnOk)
{
    const QString side = folder + QStringLiteral("pic.bmp");
    const QByteArray other("BMother content");
    struct Case {
        const char *what;
        bool sameBytes;
        TModalResult answer;
        bool lookFails = false; // the file cannot be looked at (a share)
    };
    const Case cases[] = {{"other bytes, OK", false, mrOk},
                          {"other bytes, Cancel", false, mrCancel},
                          {"same bytes, OK", true, mrOk},
                          {"same bytes, Cancel", true, mrCancel},
                          {"other bytes, the look fails, Cancel", false, mrCancel, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        box = makeBox();
        // The previous case left its pic.bmp behind. Without clearing the folder, the listing at
        // the end of the case could not show that this write made no second file.
        for (const QString &f : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + f);
        auto *e = addPicture(QStringLiteral("pic.bmp"), Qt::green);
        // These are the bytes the element saves for its picture. They serve twice: as the file
        // already present in the "same bytes" cases, and as the expected content after OK.
        const QByteArray own = e->SavePictureData();
        const QByteArray before = c.sameBytes ? own : other;
        writeFile(side, before);
        // Created anew for each case, so the count of one below covers this write alone.
        TScriptedAnswerer answers;
        answers.Queue(c.answer);
        std::optional<testsupport::StatFailure> look;
        if (c.lookFails)
            look.emplace(side);
        const QByteArray bytes = write();
        // The failure lasts only for the write. It is lifted before the checks, which have to look
        // at the folder and read the file themselves.
        look.reset();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Файл картинки ") + folder +
                                                QStringLiteral("pic.bmp существует. Перезаписать?"));
        EXPECT_EQ(answers.LastAsked().DlgType, mtConfirmation);
        EXPECT_EQ(answers.LastAsked().Buttons, mbOKCancel);
        // With other bytes, OK leaves own and Cancel leaves the earlier content. With the same
        // bytes both answers end in equal content, so there the count of questions is the telling
        // check.
        EXPECT_EQ(fileBytes(side), c.answer == mrOk ? own : before);
        // No second file, and the stream keeps naming the picture's file.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("pic.bmp")});
        EXPECT_EQ(e->PictureName(), QStringLiteral("pic.bmp"));
        EXPECT_TRUE(schemeText(bytes).contains(QStringLiteral("pic.bmp")));
    }
}

// A picture file that cannot be looked at (a share) is neither a free name
// for another picture nor a missing picture.
TEST_F(MyImageTest, APictureFileThatCannotBeLookedAtIsNeitherFreeNorMissing)
{
    const QString theirs = folder + QStringLiteral("picture_1.bmp");
    writeFile(theirs, QByteArray("BMtheirs"));
    auto *e = addPicture(QStringLiteral(".."), Qt::green); // no name of the folder: a free one is chosen
    TScriptedAnswerer answers;
    QByteArray bytes;
    {
        // While this object lives, looking at picture_1.bmp fails. The writer must count that name
        // as taken and move on to picture_2.bmp; taking the failure for a free name would destroy
        // the content written above.
        testsupport::StatFailure look(theirs);
        bytes = write();
    }
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_TRUE(fileBytes(theirs) == "BMtheirs") << "their picture was written over";
    EXPECT_EQ(e->PictureName(), QStringLiteral("picture_2.bmp"));

    std::unique_ptr<TKindsScheme> back;
    {
        // Now the element's own file is the one that cannot be looked at. The reader still has to
        // load it, and because show is true, a question about a missing file would be recorded in
        // answers.
        testsupport::StatFailure look(folder + e->PictureName());
        back = read(bytes, nullptr, true);
    }
    EXPECT_TRUE(answers.Asked().empty()) << "not missing";
    auto *r = dynamic_cast<TMyImage *>(back->FindComponent(QStringLiteral("P1")));
    ASSERT_TRUE(r);
    // Equal saved bytes prove that the pixels were loaded, which the name alone would not show.
    EXPECT_EQ(r->SavePictureData(), e->SavePictureData());
}

// The plain memory stream is given no folder, unlike the one in write(). The pixels therefore go
// into the stream as Picture.Data, no side file appears, and the picture name is carried along
// unchanged.
TEST_F(MyImageTest, CopyInMemoryKeepsPictureData)
{
    auto *e = addPicture(QStringLiteral("m.bmp"), Qt::yellow);
    TMemoryStream s;
    s.WriteComponent(e);
    EXPECT_TRUE(QString::fromLatin1(s.Bytes()).contains(QStringLiteral("Picture.Data")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("m.bmp")));
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    s.SetPosition(0);
    TMyImage copy(nullptr);
    s.ReadComponent(&copy);
    ASSERT_FALSE(copy.Picture()->Empty());
    EXPECT_EQ(copy.Picture()->Graphic()->image().pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(copy.PictureName(), QStringLiteral("m.bmp"));
}

TEST_F(MyImageTest, PlacingAndOpacity)
{
    auto *e = addPicture(QStringLiteral("c.bmp"), Qt::red);
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetImage(solid(10, 10, Qt::red));
    e->Picture()->SetGraphic(std::move(bmp));
    // A 10 x 10 picture in a 25 x 25 element leaves room on every side, so stretched, unstretched
    // and centred placing each give a different rectangle.
    e->SetBounds(e->Left(), e->Top(), 25, 25);
    // Stretched: the whole element, opaque.
    EXPECT_EQ(e->DestRect(), TRect(0, 0, 25, 25));
    EXPECT_FALSE(e->Transparent());
    e->SetStretch(false);
    EXPECT_EQ(e->DestRect(), TRect(0, 0, 10, 10));
    EXPECT_TRUE(e->Transparent()); // smaller than the element: see-through
    e->SetCenter(true);
    // The free space is 25 - 10 = 15 and half of it is cut to 7, so the picture covers 7 to 17 in
    // both directions. The pixel probed next, at 8, 8, lies just inside it.
    EXPECT_EQ(e->DestRect(), TRect(7, 7, 17, 17));
    // TColor keeps red in the lowest byte, so 0x0000FF is the red of the picture.
    EXPECT_EQ(colorName(probe(box.get(), e, 8, 8)), colorName(TColor(0x0000FF)));
    // The stored setting is the user's, not the opacity.
    EXPECT_FALSE(e->PictTransparent());
    e->SetAutoSize(true);
    // Automatic size takes the width from the picture, so the element shrinks from 25 to 10.
    EXPECT_EQ(e->Width(), 10);
}

TEST_F(MyImageTest, PictureFormats)
{
    auto encode = [](const char *format) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        solid(16, 16, Qt::blue).save(&buf, format);
        return bytes;
    };
    const struct {
        const char *format;
        const char *className;
    } cases[] = {{"BMP", "TBitmap"}, {"JPEG", "TJPEGImage"}, {"ICO", "TIcon"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        TPicture pic;
        const QByteArray bytes = encode(c.format);
        ASSERT_FALSE(bytes.isEmpty());
        // Only bytes are passed, neither a file name nor a format, so the graphic class has to be
        // chosen from the content.
        ASSERT_TRUE(pic.LoadFromBytes(bytes));
        EXPECT_STREQ(pic.Graphic()->ClassName(), c.className);
        EXPECT_EQ(pic.Width(), 16);
    }

    // A placeable metafile: kept byte for byte, an empty frame and a note.
    QByteArray wmf(40, '\0');
    const unsigned char head[] = {0xD7, 0xCD, 0xC6, 0x9A, 0,    0,    0,    0,
                                  0,    0,    0xC0, 0x03, 0x80, 0x02, 0xC0, 0x03};
    std::memcpy(wmf.data(), head, sizeof head);
    wmf[22] = 1;
    wmf[24] = 9;
    // The file is placed in the folder by hand. The element gets a name but no graphic, so the
    // first write stores the name alone and the metafile is first loaded by the read that follows.
    writeFile(folder + QStringLiteral("v.wmf"), wmf);
    auto *e = new TMyImage(box.get());
    e->SetName(QStringLiteral("W1"));
    e->SetParent(box.get());
    e->SetPictureName(QStringLiteral("v.wmf"));
    const QByteArray scheme = write();
    TStreamMessages messages;
    auto back = read(scheme, &messages);
    auto *r = dynamic_cast<TMyImage *>(back->FindComponent(QStringLiteral("W1")));
    ASSERT_TRUE(r);
    ASSERT_TRUE(dynamic_cast<TMetafile *>(r->Picture()->Graphic()));
    // That makes one inch, which is 96 pixels at 96 pixels per inch.
    EXPECT_EQ(r->Picture()->Width(), 96); // 960 units at 960 per inch
    EXPECT_EQ(messages.Items().size(), 1);
    EXPECT_TRUE(messages.Items().at(0).contains(QStringLiteral("метафайл")));
    box = std::move(back);
    TScriptedAnswerer answers;
    answers.SetDefaultAnswer({mrOk, {}, {}, {}}); // the file exists: overwritten with the same bytes
    write();
    EXPECT_EQ(answers.Asked().size(), 1u);
    // OK was answered, so the file really was written again from the loaded element. Equal bytes
    // show that the metafile is saved as it was read and not encoded anew.
    EXPECT_EQ(fileBytes(folder + QStringLiteral("v.wmf")), wmf);
}
