#include "CatalogueFolderTest.h"
#include "platform/core/AnsiText.h"
#include "properties/InspEngine.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class Catalogue : public CatalogueFolderTest
{
protected:
    QByteArray file() const
    {
        QFile f(PropCatalogueFileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString &text)
    {
        QFile f(PropCatalogueFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toAnsi(text));
    }
    QTemporaryDir dir;
    QString saved;
};

TEST_F(Catalogue, BuiltinHasUniqueCaptionsAndIsCompleteWithoutAFile)
{
    LoadPropCaptions();
    EXPECT_TRUE(PropCatalogueComplete());
    EXPECT_EQ(PropCaptions.size(), 136u);
    EXPECT_EQ(ValueCaptions.size(), 220u);
    QSet<QString> captions;
    for (const TPropCompName &p : PropCaptions) {
        EXPECT_FALSE(captions.contains(p.Name.toLower())) << p.Name.toStdString();
        captions.insert(p.Name.toLower());
        EXPECT_TRUE(p.Visible);
        EXPECT_GE(p.Group, 0);
        EXPECT_LE(p.Group, 8);
    }
    EXPECT_EQ(PropCaptionOf(QStringLiteral("ncolor1")), QStringLiteral("_Цвет 1(Напряжение)(ВКЛ.)"));
    EXPECT_EQ(PropNameOfCaption(QStringLiteral("CIM-код")), QStringLiteral("CIM_Code"));
    EXPECT_EQ(PropNameOfCaption(QStringLiteral("нет такого")), QStringLiteral("нет такого"));
    EXPECT_EQ(ValueCaptionOf(QStringLiteral("bsSpacer")), QStringLiteral("<Без рамки>"));
    EXPECT_EQ(ValueCaptionOf(QStringLiteral("TRUE")), QStringLiteral("Да"));
    EXPECT_FALSE(QFile::exists(PropCatalogueFileName)) << "nothing is written without a file";
}

TEST_F(Catalogue, SavedFileReadsBackInItsOrderAndIsNotAppendedTo)
{
    LoadBuiltinCatalogue();
    std::vector<TPropCompName> props = PropCaptions;
    std::swap(props[0], props[5]);
    props[1].Visible = false;
    props[2].Name = QStringLiteral("Очень длинное название свойства, которое длиннее пятидесяти знаков");
    props[3].Group = 7;
    ASSERT_TRUE(SavePropCaptions(props));
    const QByteArray written = file();
    EXPECT_TRUE(written.contains(toAnsi(props[2].Name))) << "a long caption is written whole";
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
        EXPECT_EQ(PropCaptions[i].UserID, int(i));
    }
    EXPECT_EQ(ValueCaptions.size(), 220u);
    EXPECT_EQ(file(), written) << "a complete file is left as it is";
}

TEST_F(Catalogue, ReadsLinesAsTheFileFormatSays)
{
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
    EXPECT_FALSE(visible);
    EXPECT_EQ(user, 1);
    PropCatalogueItem(QStringLiteral("Left"), group, user, caption, visible);
    EXPECT_TRUE(visible);
    EXPECT_EQ(group, 8);
    EXPECT_EQ(caption, QStringLiteral(" без группы")) << "no brackets: the untrimmed rest";
    PropCatalogueItem(QStringLiteral("Top"), group, user, caption, visible);
    EXPECT_EQ(group, 8);
    EXPECT_EQ(ValueCaptionOf(QStringLiteral("TACENTER")), QStringLiteral("По центру"));
    EXPECT_FALSE(PropCatalogueItem(QStringLiteral("Nothing"), group, user, caption, visible));
    EXPECT_EQ(group, -1);
}

TEST_F(Catalogue, MissingEntriesAreAppendedOncePerRun)
{
    write(QStringLiteral("(+)Text = [04]Подпись\r\nTrue , Истина\r\n"));
    LoadPropCaptions();
    EXPECT_EQ(PropCaptions.size(), 136u);
    EXPECT_EQ(PropCaptionOf(QStringLiteral("Text")), QStringLiteral("Подпись")) << "the user's caption stays";
    EXPECT_EQ(ValueCaptionOf(QStringLiteral("True")), QStringLiteral("Истина"));
    const QByteArray after = file();
    EXPECT_TRUE(after.startsWith(toAnsi(QStringLiteral("(+)Text = [04]Подпись\r\nTrue , Истина\r\n"))));
    EXPECT_TRUE(after.contains(toAnsi(QStringLiteral("(+)MyLevel"))));
    // The appended properties come before the appended values.
    EXPECT_LT(after.indexOf("(+)Picture"), after.indexOf("False "));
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
        testsupport::FileSizeLimit full(before.size() / 3);
        EXPECT_FALSE(SavePropCaptions(props));
    }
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
    EXPECT_EQ(DuplicateCaption(props), props[1].Name);
    const QByteArray before = file();
    EXPECT_FALSE(SavePropCaptions(props));
    EXPECT_EQ(file(), before);
}

TEST_F(Catalogue, AFileWithTheUtf8SignatureStaysInOneEncoding)
{
    {
        QFile f(PropCatalogueFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF" + QStringLiteral("(+)Text = [04]Подпись\r\nTrue , Истина\r\n").toUtf8());
    }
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

} // namespace
