// The one zip package writer and reader: atomic replacement, ordinary file
// permissions, reads bounded in size.

#include "foundation/ZipParts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

TEST(ZipParts, ReplacesTheOldPackageOnlyWhenTheNewIsWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xlsx"));
    ASSERT_TRUE(WriteZipParts(path, {{QStringLiteral("p.xml"), QByteArray("<old/>")}}));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_TRUE(WriteZipParts(path, {{QStringLiteral("p.xml"), QByteArray("<new/>")}}));
    QByteArray data;
    ASSERT_TRUE(ReadZipPart(path, QStringLiteral("p.xml"), data));
    EXPECT_EQ(data, QByteArray("<new/>"));
    // After a successful write no file with the added ".tmp" may remain beside the package.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));

    // The disk takes only part of the new package: the old one stays as it was.
    QString error;
    {
        // The limit holds until the end of the block, so the checks after it run without it. 16
        // bytes are too few for any package, and the error text must give that number as the
        // amount written.
        testsupport::FileSizeLimit full(16);
        EXPECT_FALSE(WriteZipParts(path, {{QStringLiteral("p.xml"), QByteArray("<lost/>")}}, &error));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("записано 16 байт из "))) << error.toStdString();
    // The listing shows that the failed attempt left no partial file behind, under any name that
    // is not hidden.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.xlsx")});
    ASSERT_TRUE(ReadZipPart(path, QStringLiteral("p.xml"), data));
    EXPECT_EQ(data, QByteArray("<new/>"));
}

TEST(ZipParts, PartsUnpackWithOrdinaryPermissions)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    ASSERT_TRUE(WriteZipParts(path, {{QStringLiteral("xl/p.xml"), QByteArray("<p/>")}}));
    QProcess unzip;
    unzip.setWorkingDirectory(dir.path());
    // "-o" overwrites without asking; a question would leave the process waiting for input until
    // the time limit.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), path, QStringLiteral("-d"),
                                          QStringLiteral("out")});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("out/xl/p.xml"))).constData(), &st), 0);
    // The mask removes the file type bits. 0644 lets the owner read and write and everyone else
    // read.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(ZipParts, ReadsAreBounded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    const QByteArray big(4096, 'x');
    ASSERT_TRUE(WriteZipParts(path, {{QStringLiteral("big.xml"), big}, {QStringLiteral("small.xml"), QByteArray("s")}}));
    QByteArray data;
    // The limit is inclusive: 4096 bytes are refused at 4095 and accepted at 4096. A refused read
    // leaves the buffer empty, so a caller never gets a cut-off part.
    EXPECT_EQ(ReadZipPartBounded(path, QStringLiteral("big.xml"), data, 4095), TZipPartRead::TooLarge);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(ReadZipPartBounded(path, QStringLiteral("big.xml"), data, 4096), TZipPartRead::Ok);
    EXPECT_EQ(data, big);
    EXPECT_EQ(ReadZipPartBounded(path, QStringLiteral("none.xml"), data), TZipPartRead::Missing);
    // A package that cannot be opened is reported as Damaged. Missing is kept for a readable
    // package without the named part.
    EXPECT_EQ(ReadZipPartBounded(dir.filePath(QStringLiteral("none.zip")), QStringLiteral("a"), data),
              TZipPartRead::Damaged);
    // A reader that has what it needs stops early.
    qint64 seen = 0;
    // Returning false from the callback ends the reading. Stopped differs from Ok, so the caller
    // can tell an early end from a complete read.
    EXPECT_EQ(ReadZipPartChunks(path, QStringLiteral("big.xml"),
                                [&seen](const QByteArray &piece) {
                                    seen += piece.size();
                                    return false;
                                }),
              TZipPartRead::Stopped);
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(ZipPartTooLargeText(path, QStringLiteral("big.xml")).contains(QStringLiteral("big.xml")));
}
