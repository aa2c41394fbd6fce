/*
 * Checks the catalogue of property and value captions: its built-in entries, the lines and
 * encoding of its file, and its behaviour when reading or writing fails. A typical test puts bytes
 * into PropCatalogueFileName, calls LoadPropCaptions(), then compares the global lists and the
 * file's bytes. Loading can itself write, as it appends entries the file lacks. The lists outlive
 * a load, so ResetPropCatalogue() stands in for a new program run wherever a test wants the file
 * read afresh.
 */
#include "CatalogueFolderTest.h"
#include "platform/core/AnsiText.h"
#include "platform/core/WholeFile.h"
#include "properties/InspEngine.h"
#include "support/ReadFailure.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

class Catalogue : public CatalogueFolderTest
{
protected:
    // A missing file and an empty one both give an empty array, so comparing before and after also
    // shows that no content was written where there was no file.
    QByteArray file() const
    {
        QFile f(PropCatalogueFileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the whole file with Windows-1251 bytes and keeps the "\r\n" as given. A failed
    // assertion leaves only this helper, and the calling test goes on.
    void write(const QString &text)
    {
        QFile f(PropCatalogueFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toAnsi(text));
    }
    QTemporaryDir dir;
    QString saved;
};

// Three bytes long, which is why tests that compare the text behind it start at mid(3).
const QByteArray kUtf8Signature("\xEF\xBB\xBF");

// A property line as the file has it.
QString propertyLineOf(const TPropCompName &p)
{
    // A negative width pads on the right and never cuts. A hidden Text in group 4 with the caption
    // "Подпись" gives "(-)Text", 46 spaces, " = [04]Подпись" and 43 spaces.
    return QStringLiteral("(%1)%2 = [%3]%4")
        .arg(p.Visible ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(p.NameProp, -50)
        .arg(p.Group, 2, 10, QLatin1Char('0'))
        .arg(p.Name, -50);
}

// A file no open for reading gets, whoever asks (a share whose rights
// changed): its read permission is taken, and this thread gives up the
// capabilities that let root pass over it.
class NoReadPermission
{
public:
    // The capabilities are saved before anything changes, for the destructor to put back. The file
    // is left with write permission for its owner only, so it can still be written but not opened
    // for reading.
    explicit NoReadPermission(const QString &File) : FPath(QFile::encodeName(File))
    {
        ::syscall(SYS_capget, &FHeader, FSaved);
        // Version 3 of the interface takes two 32-bit halves; both capabilities lie in the first.
        // Only the effective set is reduced: the permitted set stays, and that lets the destructor
        // raise them again.
        __user_cap_data_struct less[2] = {FSaved[0], FSaved[1]};
        less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &FHeader, less);
        ::chmod(FPath.constData(), S_IWUSR);
    }
    // Gives the capabilities back, then read and write permission to the owner, whatever the mode
    // was before. The path is used again, so this also works if a save has put a new file in its
    // place.
    ~NoReadPermission()
    {
        ::syscall(SYS_capset, &FHeader, FSaved);
        ::chmod(FPath.constData(), S_IRUSR | S_IWUSR);
    }
    // A copy would restore the rights at its own end, while the first object is still meant to
    // hold them back.
    NoReadPermission(const NoReadPermission &) = delete;
    NoReadPermission &operator=(const NoReadPermission &) = delete;

private:
    QByteArray FPath;
    // Process id 0 means the calling thread, so other threads keep their capabilities.
    __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct FSaved[2]{};
};

TEST_F(Catalogue, BuiltinHasUniqueCaptionsAndIsCompleteWithoutAFile)
{
    LoadPropCaptions();
    EXPECT_TRUE(PropCatalogueComplete());
    EXPECT_EQ(PropCaptions.size(), 136u);
    EXPECT_EQ(ValueCaptions.size(), 220u);
    QSet<QString> captions;
    for (const TPropCompName &p : PropCaptions) {
        // Compared in lower case, because captions that differ only in letter case count as the
        // same.
        EXPECT_FALSE(captions.contains(p.Name.toLower())) << p.Name.toStdString();
        captions.insert(p.Name.toLower());
        EXPECT_TRUE(p.Visible);
        EXPECT_GE(p.Group, 0);
        EXPECT_LE(p.Group, 8);
    }
    // Names are looked up without regard to letter case, for properties here and for values below.
    EXPECT_EQ(PropCaptionOf(QStringLiteral("ncolor1")), QStringLiteral("_Цвет 1(Напряжение)(ВКЛ.)"));
    EXPECT_EQ(PropNameOfCaption(QStringLiteral("CIM-код")), QStringLiteral("CIM_Code"));
    // An unknown caption comes back unchanged instead of empty, so a caller cannot tell from the
    // result alone that nothing was found.
    EXPECT_EQ(PropNameOfCaption(QStringLiteral("нет такого")), QStringLiteral("нет такого"));
    EXPECT_EQ(ValueCaptionOf(QStringLiteral("bsSpacer")), QStringLiteral("<Без рамки>"));
    EXPECT_EQ(ValueCaptionOf(QStringLiteral("TRUE")), QStringLiteral("Да"));
    EXPECT_FALSE(QFile::exists(PropCatalogueFileName)) << "nothing is written without a file";
}

TEST_F(Catalogue, SavedFileReadsBackInItsOrderAndIsNotAppendedTo)
{
    LoadBuiltinCatalogue();
    std::vector<TPropCompName> props = PropCaptions;
    // Four changes, one for each thing a line or its place records: order, visibility, a caption
    // longer than the 50-character column, and the group.
    std::swap(props[0], props[5]);
    props[1].Visible = false;
    props[2].Name = QStringLiteral("Очень длинное название свойства, которое длиннее пятидесяти знаков");
    props[3].Group = 7;
    ASSERT_TRUE(SavePropCaptions(props));
    const QByteArray written = file();
    EXPECT_TRUE(written.contains(toAnsi(props[2].Name))) << "a long caption is written whole";
    // The line is cut at "\r\n" and not trimmed, so the padding behind the caption is compared as
    // well.
    const QString first = fromAnsi(written.left(written.indexOf("\r\n")));
    EXPECT_EQ(first, QStringLiteral("(+)%1 = [00]%2").arg(props[0].NameProp, -50).arg(props[0].Name, -50));

    ResetPropCatalogue();
    LoadPropCaptions();
    ASSERT_EQ(PropCaptions.size(), props.size());
    for (std::size_t i = 0; i < props.size(); ++i) {
        EXPECT_EQ(PropCaptions[i].NameProp, props[i].NameProp) << i;
        EXPECT_EQ(PropCaptions[i].Name, props[i].Name) << i;
        EXPECT_EQ(PropCaptions[i].Group, props[i].Group) << i;
        EXPECT_EQ(PropCaptions[i].Visible, props[i].Visible) << i;
        // UserID is not stored in the line; it is the entry's position in the file, counted from
        // 0.
        EXPECT_EQ(PropCaptions[i].UserID, int(i));
    }
    // Only the properties were passed to the save, yet the value captions are complete too, so
    // saving writes both lists.
    EXPECT_EQ(ValueCaptions.size(), 220u);
    EXPECT_EQ(file(), written) << "a complete file is left as it is";
}

TEST_F(Catalogue, ReadsLinesAsTheFileFormatSays)
{
    // The lines cover a hidden entry, a blank mark, a missing group, an unreadable group, a line
    // with neither separator, and a value line.
    write(QStringLiteral("(-)Text = [04]Подпись\r\n"
                         "( )MyHint = [04]Подсказка\r\n"
                         "(+)Left = без группы\r\n"
                         "(+)Top = [xx]Сверху\r\n"
                         "просто строка\r\n"
                         "taCenter , По центру\r\n"));
    LoadPropCaptions();
    int group = 0, user = 0;
    QString caption;
    bool visible = true;
    ASSERT_TRUE(PropCatalogueItem(QStringLiteral("Text"), group, user, caption, visible));
    EXPECT_FALSE(visible);
    EXPECT_EQ(caption, QStringLiteral("Подпись"));
    EXPECT_EQ(group, 4);
    PropCatalogueItem(QStringLiteral("MyHint"), group, user, caption, visible);
    // Only "+" makes an entry visible; a blank counts like "-".
    EXPECT_FALSE(visible);
    EXPECT_EQ(user, 1);
    PropCatalogueItem(QStringLiteral("Left"), group, user, caption, visible);
    EXPECT_TRUE(visible);
    // Without a readable group number the entry falls into group 8, here as well as for "[xx]"
    // below.
    EXPECT_EQ(group, 8);
    EXPECT_EQ(caption, QStringLiteral(" без группы")) << "no brackets: the untrimmed rest";
    PropCatalogueItem(QStringLiteral("Top"), group, user, caption, visible);
    EXPECT_EQ(group, 8);
    // A value line splits at the comma, and the spaces around it belong to neither side.
    EXPECT_EQ(ValueCaptionOf(QStringLiteral("TACENTER")), QStringLiteral("По центру"));
    EXPECT_FALSE(PropCatalogueItem(QStringLiteral("Nothing"), group, user, caption, visible));
    // A failed lookup sets the group to -1, so the 8 from the previous call does not linger.
    EXPECT_EQ(group, -1);
}

TEST_F(Catalogue, MissingEntriesAreAppendedOncePerRun)
{
    write(QStringLiteral("(+)Text = [04]Подпись\r\nTrue , Истина\r\n"));
    LoadPropCaptions();
    // One property comes from the file and the other 135 from the built-in list.
    EXPECT_EQ(PropCaptions.size(), 136u);
    EXPECT_EQ(PropCaptionOf(QStringLiteral("Text")), QStringLiteral("Подпись")) << "the user's caption stays";
    EXPECT_EQ(ValueCaptionOf(QStringLiteral("True")), QStringLiteral("Истина"));
    const QByteArray after = file();
    // The user's lines remain at the start byte for byte; additions go behind them.
    EXPECT_TRUE(after.startsWith(toAnsi(QStringLiteral("(+)Text = [04]Подпись\r\nTrue , Истина\r\n"))));
    EXPECT_TRUE(after.contains(toAnsi(QStringLiteral("(+)MyLevel"))));
    // The appended properties come before the appended values.
    EXPECT_LT(after.indexOf("(+)Picture"), after.indexOf("False "));
    // Loaded again without a reset, as within one run: nothing is appended a second time, in the
    // file or in memory.
    LoadPropCaptions();
    EXPECT_EQ(file(), after);
    EXPECT_EQ(PropCaptions.size(), 136u);
}

TEST_F(Catalogue, FailedSaveKeepsTheOldFile)
{
    LoadBuiltinCatalogue();
    ASSERT_TRUE(SavePropCaptions(PropCaptions));
    const QByteArray before = file();
    std::vector<TPropCompName> props = PropCaptions;
    props[0].Name = QStringLiteral("Новое");
    {
        // Only a third of the old size may be written, so the save breaks off part-way. The limit
        // ends with the block, before the file is checked.
        testsupport::FileSizeLimit full(before.size() / 3);
        EXPECT_FALSE(SavePropCaptions(props));
    }
    // Unchanged bytes show that the old file is not overwritten in place before the new content is
    // complete.
    EXPECT_EQ(file(), before);
    EXPECT_NE(PropCaptions[0].Name, QStringLiteral("Новое")) << "the catalogue in memory stays with the file";
}

TEST_F(Catalogue, ACaptionNamesOneProperty)
{
    // Two entries with one caption (also in another letter case): the first
    // keeps it, the later gets one of its own, so a row writes what it shows.
    write(QStringLiteral("(+)Text = [04]Подпись\r\n(+)MyHint = [04]подпись\r\n(+)Caption = [08]Подпись\r\n"));
    LoadPropCaptions();
    EXPECT_EQ(PropCaptionOf(QStringLiteral("Text")), QStringLiteral("Подпись"));
    const QString hint = PropCaptionOf(QStringLiteral("MyHint")),
                  caption = PropCaptionOf(QStringLiteral("Caption"));
    // Each replaced caption has to lead back to its own property; with a shared caption, both
    // would resolve to the first entry.
    EXPECT_EQ(PropNameOfCaption(hint), QStringLiteral("MyHint"));
    EXPECT_EQ(PropNameOfCaption(caption), QStringLiteral("Caption"));
    QSet<QString> seen;
    for (const TPropCompName &p : PropCaptions)
        EXPECT_FALSE(seen.contains(p.Name.toLower())) << p.NameProp.toStdString();
    for (const TPropCompName &p : PropCaptions)
        seen.insert(p.Name.toLower());

    // Saving refuses two entries with one caption.
    std::vector<TPropCompName> props = PropCaptions;
    props[1].Name = props[0].Name.toUpper();
    // Of the two clashing entries the later one's caption is returned, in its own spelling, here
    // the upper-case form.
    EXPECT_EQ(DuplicateCaption(props), props[1].Name);
    const QByteArray before = file();
    EXPECT_FALSE(SavePropCaptions(props));
    EXPECT_EQ(file(), before);
}

TEST_F(Catalogue, AFileWithTheUtf8SignatureStaysInOneEncoding)
{
    {
        // The block closes the file, so its bytes are on disk before the catalogue reads them.
        QFile f(PropCatalogueFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF" + QStringLiteral("(+)Text = [04]Подпись\r\nTrue , Истина\r\n").toUtf8());
    }
    // The file lacks nearly all entries, so this load appends to it; Windows-1251 bytes here would
    // mix two encodings in one file.
    LoadPropCaptions();
    const QByteArray after = file();
    EXPECT_TRUE(after.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(after.contains(QStringLiteral("(+)MyLevel").toUtf8()));
    EXPECT_TRUE(after.contains(QStringLiteral("_Слой").toUtf8())) << "the appended lines in UTF-8 too";
    // The next run reads every caption as written.
    ResetPropCatalogue();
    LoadPropCaptions();
    EXPECT_EQ(PropCaptionOf(QStringLiteral("Text")), QStringLiteral("Подпись"));
    EXPECT_EQ(PropCaptionOf(QStringLiteral("MyLevel")), QStringLiteral("_Слой"));
    EXPECT_EQ(ValueCaptionOf(QStringLiteral("True")), QStringLiteral("Истина"));
    EXPECT_EQ(file(), after);
}

// A change is written in the encoding the file was read in: UTF-8 with its
// signature keeps letters Windows-1251 has not, and a Windows-1251 file
// stays one.
TEST_F(Catalogue, ASavedChangeKeepsTheEncodingTheFileWasReadIn)
{
    // Each case pairs an encoding with a caption it can hold: the first has letters outside
    // Windows-1251, the second has "ё" and "№", which lie outside ASCII but within it.
    struct TCase {
        const char *Name;
        bool Utf8;
        QString Caption;
    };
    for (const TCase &c : {TCase{"UTF-8", true, QStringLiteral("Подпись 中文 ünï")},
                           TCase{"Windows-1251", false, QStringLiteral("Подпись ё №")}}) {
        SCOPED_TRACE(c.Name);
        // Gives the bytes the file should have in the current case, used both to create it and to
        // check it after the save.
        const auto encoded = [&](const QString &text) {
            return c.Utf8 ? kUtf8Signature + text.toUtf8() : toAnsi(text);
        };
        {
            QFile f(PropCatalogueFileName);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(encoded(QStringLiteral("(+)Text = [04]%1\r\nTrue , Истина\r\n").arg(c.Caption)));
        }
        ResetPropCatalogue();
        LoadPropCaptions();
        std::vector<TPropCompName> props = PropCaptions;
        // The file's own line keeps its place at the front, and the entries added by the load
        // follow it.
        ASSERT_EQ(props[0].NameProp, QStringLiteral("Text"));
        props[0].Name = c.Caption + QStringLiteral(" новая");
        ASSERT_TRUE(SavePropCaptions(props));
        const QByteArray after = file();
        // Checks both directions: the signature must survive in the UTF-8 case and must not appear
        // in the Windows-1251 case.
        EXPECT_EQ(after.startsWith(kUtf8Signature), c.Utf8);
        EXPECT_TRUE(after.startsWith(encoded(propertyLineOf(props[0]))));
        ResetPropCatalogue();
        LoadPropCaptions();
        EXPECT_EQ(PropCaptionOf(QStringLiteral("Text")), props[0].Name);
        EXPECT_EQ(ValueCaptionOf(QStringLiteral("True")), QStringLiteral("Истина"));
        EXPECT_EQ(file(), after) << "read back complete, nothing appended";
    }
}

// A Windows-1251 file (or a new one, which is written so) cannot hold every
// letter: a caption with letters it has not is refused, the letters named,
// and nothing is written; "?" never stands in for them.
TEST_F(Catalogue, ACaptionAWindows1251FileCannotHoldIsRefusedNamingItsLetters)
{
    struct TCase {
        const char *Name;
        bool FileThere;
    };
    // "中" occurs twice, so that the count below can show each letter is named once. "😀" takes two
    // UTF-16 units and has to be named as one letter.
    const QString caption = QStringLiteral("Подпись 中文 ü 😀 中");
    for (const TCase &c : {TCase{"a Windows-1251 file", true}, TCase{"no file yet", false}}) {
        SCOPED_TRACE(c.Name);
        // Both the file and the loaded state are dropped, so the second case does not start with
        // what the first one left.
        QFile::remove(PropCatalogueFileName);
        ResetPropCatalogue();
        if (c.FileThere) {
            // Saving the full built-in list first means the load below finds nothing to append.
            LoadBuiltinCatalogue();
            ASSERT_TRUE(SavePropCaptions(PropCaptions));
            ResetPropCatalogue();
        }
        LoadPropCaptions();
        // Empty in the case without a file, and it has to stay so after the refused save.
        const QByteArray before = file();
        std::vector<TPropCompName> props = PropCaptions;
        props[3].Name = caption;
        QString why;
        EXPECT_FALSE(SavePropCaptions(props, &why));
        for (const QString &letter :
             {QStringLiteral("中"), QStringLiteral("文"), QStringLiteral("ü"), QStringLiteral("😀")})
            EXPECT_TRUE(why.contains(letter)) << why.toStdString();
        EXPECT_EQ(why.count(QStringLiteral("中")), 1) << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("П"))) << "a letter it has is not named";
        EXPECT_EQ(file(), before);
        EXPECT_NE(PropCaptionOf(props[3].NameProp), caption) << "the catalogue keeps what the file holds";
    }
}

// The encoding is the one the whole read found: a file that cannot be
// looked at again when it is written (every open and read of it fails) is
// still written in UTF-8 with its signature, never in Windows-1251.
TEST_F(Catalogue, AFileThatCannotBeReadAgainAtSavingKeepsItsEncoding)
{
    const QString text = QStringLiteral("(+)Text = [04]Подпись 中文 ünï\r\nTrue , Истина\r\n");
    {
        QFile f(PropCatalogueFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kUtf8Signature + text.toUtf8());
    }
    LoadPropCaptions();
    // A first save under normal conditions gives the complete file that the later result is
    // compared with, line by line.
    ASSERT_TRUE(SavePropCaptions(PropCaptions));
    const QByteArray complete = file();
    std::vector<TPropCompName> props = PropCaptions;
    props[1].Name = QStringLiteral("Слой 中");
    QString why;
    {
        // Two obstacles at once: opening the file for reading is denied, and reads of it are made
        // to fail. The save has to succeed on the encoding remembered from the load. Both end with
        // the block, so file() can read again.
        NoReadPermission closed(PropCatalogueFileName);
        testsupport::ReadFailure failing(PropCatalogueFileName, testsupport::ReadFailure::Read);
        ASSERT_TRUE(SavePropCaptions(props, &why)) << why.toStdString();
    }
    const QByteArray after = file();
    ASSERT_TRUE(after.startsWith(kUtf8Signature));
    QStringList was = QString::fromUtf8(complete.mid(3)).split(QStringLiteral("\r\n"));
    was[1] = propertyLineOf(props[1]);
    EXPECT_EQ(QString::fromUtf8(after.mid(3)).split(QStringLiteral("\r\n")), was);
}

// What the catalogue made of a failed read (the built-in entries) is not
// written over the file, even once another reader has read it whole; its
// own whole read lifts that.
TEST_F(Catalogue, WhatAFailedReadMadeIsNotWrittenUntilTheCatalogueReadsTheFileWhole)
{
    const QByteArray bytes =
        kUtf8Signature + QStringLiteral("(+)Text = [04]Подпись 中文 ünï\r\nTrue , Истина\r\n").toUtf8();
    for (const auto at : {testsupport::ReadFailure::Open, testsupport::ReadFailure::Read}) {
        SCOPED_TRACE(at == testsupport::ReadFailure::Open ? "at the open" : "at a read");
        {
            // Writes the starting bytes afresh, since the previous round ended with a successful
            // save.
            QFile f(PropCatalogueFileName);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        ResetPropCatalogue();
        {
            // The failure covers the load only. From here on the file is readable again, but the
            // catalogue in memory holds the built-in entries.
            testsupport::ReadFailure failing(PropCatalogueFileName, at);
            LoadPropCaptions();
        }
        EXPECT_EQ(PropCaptionOf(QStringLiteral("Text")), QStringLiteral("_Текст"))
            << "the built-in catalogue";
        QByteArray seen;
        // A successful read elsewhere shows the file is fine, yet it must not lift the block: the
        // captions in memory still do not come from the file.
        ASSERT_EQ(readFileWhole(PropCatalogueFileName, seen), TReadOutcome::Read) << "another reader";
        QString why;
        EXPECT_FALSE(SavePropCaptions(PropCaptions, &why));
        // The reason names the file by its full path in the platform's notation and gives the
        // system's text for the read error.
        EXPECT_TRUE(
            why.contains(QDir::toNativeSeparators(QFileInfo(PropCatalogueFileName).absoluteFilePath())))
            << why.toStdString();
        EXPECT_TRUE(why.contains(systemErrorText(EIO))) << why.toStdString();
        EXPECT_EQ(file(), bytes);

        // No reset is needed: after a failed read the next load goes to the file again, and with
        // that whole read saving is allowed.
        LoadPropCaptions();
        EXPECT_EQ(PropCaptionOf(QStringLiteral("Text")), QStringLiteral("Подпись 中文 ünï"));
        ASSERT_TRUE(SavePropCaptions(PropCaptions));
        EXPECT_TRUE(file().startsWith(kUtf8Signature));
        EXPECT_TRUE(file().contains(QStringLiteral("Подпись 中文 ünï").toUtf8()));
    }
}

} // namespace
