// A file that is there but cannot be read is not taken as empty: the
// program's next write of it is refused and said, and its bytes stay as they
// were. Every reader of a file the program later writes, with a failed open
// and with a read that fails after a good open.

#include "WindowTestSupport.h"
#include "addressing/generator/GenTmaTu.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "gis/GISObjInfo.h"
#include "platform/core/IniFile.h"
#include "properties/CustCompList.h"
#include "properties/InspEngine.h"
#include "properties/PropEditorSetting.h"
#include "properties/ScKind.h"
#include "support/ReadFailure.h"
#include "window/Editmnm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace
{

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct UnreadableTest;

// One reader: the file it reads (in the working folder of schemes, or else
// in the current folder), what the file holds, how the program reads it and
// how it then writes it. A write that tells its failure by a result (the
// caller's box shows it) puts it in Said.
struct TFileReader {
    const char *Name;
    bool InSchemeFolder;
    QString File;
    QByteArray Bytes;
    std::function<void(UnreadableTest &)> Read;
    std::function<void(UnreadableTest &)> Write;
};

struct TCase {
    TFileReader Reader;
    testsupport::ReadFailure::TAt At;
};

struct UnreadableTest : WindowFolderTest, ::testing::WithParamInterface<TCase> {
    std::unique_ptr<TEditMnemo> w;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TScKindsString> kinds;
    std::unique_ptr<TLGenTmaTu> generator;
    QString said;

    void TearDown() override
    {
        generator.reset();
        closeWindow(w);
        WindowFolderTest::TearDown();
    }
};

const QByteArray kTwoSections = "[A]\r\nKey=1\r\n\r\n[B]\r\nKey=2\r\n\r\n";

const TFileReader kReaders[] = {
    {"SchemeCatalogue", true, "Map.mmn", "[S1]\r\nMnmName=S1\r\n\r\n[S2]\r\nMnmName=S2\r\n\r\n",
     [](UnreadableTest &t) { t.w = std::make_unique<TEditMnemo>(); },
     [](UnreadableTest &t) {
         t.answers.Queue(newFileAnswer(QStringLiteral("SCH"), QStringLiteral("Схема")));
         t.w->mFileNew->trigger();
         ASSERT_TRUE(t.w->VPanelExist());
         EXPECT_FALSE(t.w->miFSaveNewClick());
     }},
    {"IniFileWrittenThrough", false, "Temp.tmp", kTwoSections,
     [](UnreadableTest &t) { t.ini = std::make_unique<TIniFile>(QDir::current().filePath("Temp.tmp")); },
     [](UnreadableTest &t) {
         EXPECT_THROW(t.ini->WriteString(QStringLiteral("C"), QStringLiteral("Key"), QStringLiteral("3")),
                      EIniFileException);
     }},
    {"IniFileInMemory", false, "Update.ini", kTwoSections, [](UnreadableTest &) {},
     [](UnreadableTest &) {
         EXPECT_THROW(WriteIniVariant(QDir::current().filePath("Update.ini"), QStringLiteral("C"),
                                      QStringLiteral("Key"), 3),
                      EIniFileException);
     }},
    {"SchemeKinds", true, "ScKinds.ini", "Подача=00|01|03\r\nОбратка=00|02\r\n",
     [](UnreadableTest &t) { t.kinds = std::make_unique<TScKindsString>(nullptr, LocalDir); },
     [](UnreadableTest &t) { EXPECT_FALSE(t.kinds->SaveFile()); }},
    {"LayerNames", false, "Layers.ini", "Первый\r\n3\r\nВторой\r\n1\r\n",
     [](UnreadableTest &t) { t.w = std::make_unique<TEditMnemo>(); }, [](UnreadableTest &t) { t.w.reset(); }},
    // Named after the program, with ".fie".
    {"EditorSettings", false, "", "object SaveComp: TSaveComponent\r\nend\r\n",
     [](UnreadableTest &t) { t.w = std::make_unique<TEditMnemo>(); }, [](UnreadableTest &t) { t.w.reset(); }},
    {"PropertyCatalogue", false, "Kelva.pec", "(+)Color=0 Цвет\r\n",
     [](UnreadableTest &) { LoadPropCaptions(); },
     [](UnreadableTest &) {
         TfmPropEditorSetting form;
         EXPECT_FALSE(form.tbApplyClick());
     }},
    {"UserElementLibrary", false, "CustomComp.lbr",
     "[Custom Libraries]\r\n1 = Своя\r\n\r\n[Custom Components]\r\n",
     [](UnreadableTest &) { initializeSys_Obj_Utl(); },
     [](UnreadableTest &) {
         TfmCustCompList form;
         form.Apply();
     }},
    {"GISObjectKinds", false, "GISMap.goi", "[POLYGON]\r\n1=Лес\r\n",
     [](UnreadableTest &) { LoadGISObjKinds(QDir::current().filePath("GISMap.goi")); },
     [](UnreadableTest &t) {
         t.said = SaveGISObjKindRows(QDir::current().filePath("GISMap.goi"), {1}, {}, {});
     }},
    {"TextLog", true, "editor.txt", "name=Старое\r\n", [](UnreadableTest &) {},
     [](UnreadableTest &t) {
         EXPECT_FALSE(
             appendTextLog(QDir(LocalDir).filePath("editor.txt"), {QStringLiteral("name=Новое")}, &t.said));
     }},
    {"GeneratorMemo", true, "Memo.tmp", "Ячейка #\r\n",
     [](UnreadableTest &t) { t.generator = std::make_unique<TLGenTmaTu>(); },
     [](UnreadableTest &t) { t.generator.reset(); }},
};

std::vector<TCase> allCases()
{
    std::vector<TCase> out;
    for (const TFileReader &r : kReaders)
        for (const auto at : {testsupport::ReadFailure::Open, testsupport::ReadFailure::Read})
            out.push_back({r, at});
    return out;
}

} // namespace

TEST_P(UnreadableTest, AFileThatCannotBeReadIsNotWrittenOverAndTheRefusalIsSaid)
{
    const TFileReader &r = GetParam().Reader;
    const QString name = !r.File.isEmpty()
                             ? r.File
                             : QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".fie";
    const QString file =
        QFileInfo(r.InSchemeFolder ? QDir(LocalDir).filePath(name) : QDir::current().filePath(name))
            .absoluteFilePath();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(r.Bytes);
    }
    const std::size_t before = [&] {
        testsupport::ReadFailure failing(file, GetParam().At);
        r.Read(*this);
        const std::size_t asked = answers.Asked().size();
        r.Write(*this);
        return asked;
    }();
    EXPECT_EQ(bytesOf(file), r.Bytes);
    QString told = said;
    for (std::size_t i = before; i < answers.Asked().size(); ++i)
        told += answers.Asked()[i].Text + QStringLiteral("\n") + answers.Asked()[i].Details +
                QStringLiteral("\n");
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(file))) << told.toStdString();
    EXPECT_TRUE(told.contains(systemErrorText(EIO))) << told.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryReader, UnreadableTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<TCase> &info) {
                             return std::string(info.param.Reader.Name) +
                                    (info.param.At == testsupport::ReadFailure::Open ? "AtOpen" : "AtRead");
                         });
