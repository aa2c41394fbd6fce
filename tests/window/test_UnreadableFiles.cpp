// A file that is there but cannot be read is not taken as empty: the
// program's next write of it is refused and said, and its bytes stay as they
// were. Every reader of a file the program later writes, with a failed open
// and with a read that fails after a good open.

#include "WindowTestSupport.h"
#include "addressing/generator/GenTmaTu.h"
#include "editor/MnemoMenus.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "gis/GISObjInfo.h"
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"
#include "properties/CustCompList.h"
#include "properties/InspEngine.h"
#include "properties/PropEditorSetting.h"
#include "properties/ScKind.h"
#include "support/KeyInput.h"
#include "support/MouseInput.h"
#include "support/ReadFailure.h"
#include "window/Editmnm.h"
#include "window/ExImpForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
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

// The user element library with two libraries and a kind.
const QByteArray kLibrary = "[Custom Libraries]\r\n1 = Своя\r\n2 = Чужая\r\n\r\n[Custom Components]\r\n"
                            "4{2} = Задвижка; `\r\nHEIGHT=20|WIDTH=20\r\n`/;0\r\n";

// Clicks the tool button of Action on Form as the user does.
void clickTool(QWidget *Form, QAction *Action)
{
    for (QToolButton *b : Form->findChildren<QToolButton *>())
        if (b->defaultAction() == Action) {
            ASSERT_TRUE(b->isEnabled()) << Action->text().toStdString();
            testsupport::ClickAt(b, b->rect().center());
            return;
        }
    FAIL() << "no button for " << Action->text().toStdString();
}

// "Пользовательские элементы": a new kind added to the current library and
// "Применить"; with FromFile, first "Взять из файла" on that file and
// "Восстановить текущие".
void addKindAndApply(TScriptedAnswerer &answers, const QString &FromFile = {})
{
    TfmCustCompList form;
    form.show();
    if (!FromFile.isEmpty()) {
        answers.QueueText(FromFile);
        clickTool(&form, form.tbFromFile);
        ASSERT_EQ(form.RowCode(0), 4) << "the file is read whole";
        clickTool(&form, form.tbRestore);
    }
    clickTool(&form, form.tbAdd);
    clickTool(&form, form.tbApply);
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

// The holders of a failed read (the shared catalogue, an ini object, the
// window's layer names and settings, a second window's layer names, the user
// element library, the generator's memo): once the failure has passed and
// another object has read the file whole, the holder's write loses nothing:
// the file keeps its bytes, or holds them with the holder's change after.
namespace
{

struct HolderTest;

struct THolder {
    const char *Name;
    bool InSchemeFolder;
    QString File;
    QByteArray Bytes;
    QByteArray Change; // what the write adds where the holder may write
    std::function<void(HolderTest &, const QString &File)> Read;
    std::function<void(HolderTest &, const QString &File)> Write;
};

// How the holder's read fails: its open or a read through the seam, or the
// file's name is a link that leads round in a circle (the system cannot even
// look at it), which is then pointed at the file.
enum class TFailure { AtOpen, AtRead, ThroughALinkLoop };

struct THolderCase {
    THolder Holder;
    TFailure Failure;
};

struct HolderTest : WindowFolderTest, ::testing::WithParamInterface<THolderCase> {
    std::unique_ptr<TEditMnemo> w, w2;
    std::unique_ptr<TMemIniFile> ini;
    std::unique_ptr<TScKindsString> kinds;
    std::unique_ptr<TLGenTmaTu> generator;
    void TearDown() override
    {
        generator.reset();
        closeWindow(w2);
        closeWindow(w);
        WindowFolderTest::TearDown();
    }
};

const THolder kHolders[] = {
    {"SharedCatalogue", true, "Map.mmn", "[S1]\r\nMnmName=S1\r\n\r\n[S2]\r\nMnmName=S2\r\n\r\n",
     "[SCH]\r\nMnmName=Схема", [](HolderTest &t, const QString &) { t.w = std::make_unique<TEditMnemo>(); },
     [](HolderTest &t, const QString &) {
         t.answers.Queue(newFileAnswer(QStringLiteral("SCH"), QStringLiteral("Схема")));
         t.w->mFileNew->trigger();
         ASSERT_TRUE(t.w->VPanelExist());
         EXPECT_TRUE(t.w->miFSaveNewClick());
     }},
    {"IniObject", false, "Update.ini", kTwoSections, "[C]\r\nKey=3\r\n",
     [](HolderTest &t, const QString &File) { t.ini = std::make_unique<TMemIniFile>(File); },
     [](HolderTest &t, const QString &) {
         t.ini->WriteString(QStringLiteral("C"), QStringLiteral("Key"), QStringLiteral("3"));
         EXPECT_TRUE(t.ini->UpdateFile());
     }},
    {"SchemeKinds", true, "ScKinds.ini", "Подача=00|01|03\r\nОбратка=00|02\r\n", {},
     [](HolderTest &t, const QString &) { t.kinds = std::make_unique<TScKindsString>(nullptr, LocalDir); },
     [](HolderTest &t, const QString &) { EXPECT_FALSE(t.kinds->SaveFile()); }},
    {"LayerNames", false, "Layers.ini", "Первый\r\n3\r\nВторой\r\n1\r\n", {},
     [](HolderTest &t, const QString &) { t.w = std::make_unique<TEditMnemo>(); },
     [](HolderTest &t, const QString &) { t.w.reset(); }},
    {"EditorSettings", false, "", "object SaveComp: TSaveComponent\r\nend\r\n", {},
     [](HolderTest &t, const QString &) { t.w = std::make_unique<TEditMnemo>(); },
     [](HolderTest &t, const QString &) { t.w.reset(); }},
    // A second window takes the first one's names and what its read was.
    {"LayerNamesOfASecondWindow", false, "Layers.ini", "Первый\r\n3\r\nВторой\r\n1\r\n", {},
     [](HolderTest &t, const QString &) { t.w = std::make_unique<TEditMnemo>(); },
     [](HolderTest &t, const QString &) {
         t.w2 = std::make_unique<TEditMnemo>();
         t.w2.reset();
     }},
    {"UserElementLibrary", false, "CustomComp.lbr", kLibrary, {},
     [](HolderTest &, const QString &) { initializeSys_Obj_Utl(); },
     [](HolderTest &t, const QString &File) { addKindAndApply(t.answers, File); }},
    {"GeneratorMemo", true, "Memo.tmp", "Ячейка #\r\n", {},
     [](HolderTest &t, const QString &) { t.generator = std::make_unique<TLGenTmaTu>(); },
     [](HolderTest &t, const QString &) { t.generator.reset(); }},
};

void PrintTo(const THolderCase &c, std::ostream *os)
{
    *os << c.Holder.Name;
}

std::vector<THolderCase> holderCases()
{
    std::vector<THolderCase> out;
    for (const THolder &h : kHolders)
        for (const auto f : {TFailure::AtOpen, TFailure::AtRead, TFailure::ThroughALinkLoop})
            out.push_back({h, f});
    return out;
}

} // namespace

TEST_P(HolderTest, AWholeReadByAnotherObjectLetsNoHolderOfTheFailedReadWriteWhatItMadeOfIt)
{
    const THolder &h = GetParam().Holder;
    const QString name = !h.File.isEmpty()
                             ? h.File
                             : QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".fie";
    const QString file =
        QFileInfo(h.InSchemeFolder ? QDir(LocalDir).filePath(name) : QDir::current().filePath(name))
            .absoluteFilePath();
    const auto write = [&](const QString &Name) {
        QFile f(Name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(h.Bytes);
    };
    const TFailure failure = GetParam().Failure;
    const QString target = file + QStringLiteral(".target");
    if (failure == TFailure::ThroughALinkLoop) {
        ASSERT_TRUE(QFile::link(target, file));
        ASSERT_TRUE(QFile::link(file, target));
        h.Read(*this, file);
        ASSERT_TRUE(QFile::remove(target));
        write(target);
    } else {
        write(file);
        testsupport::ReadFailure failing(file, failure == TFailure::AtOpen ? testsupport::ReadFailure::Open
                                                                           : testsupport::ReadFailure::Read);
        h.Read(*this, file);
    }
    QByteArray other;
    ASSERT_EQ(readFileWhole(file, other), TReadOutcome::Read);
    ASSERT_EQ(other, h.Bytes);
    h.Write(*this, file);
    if (failure == TFailure::ThroughALinkLoop) {
        EXPECT_EQ(QFileInfo(file).symLinkTarget(), target);
    }
    const QByteArray after = bytesOf(file);
    if (h.Change.isEmpty()) {
        EXPECT_EQ(after, h.Bytes);
    } else {
        EXPECT_TRUE(after.startsWith(h.Bytes)) << after.toStdString();
        EXPECT_TRUE(after.contains(toAnsi(QString::fromUtf8(h.Change)))) << after.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryHolder, HolderTest, ::testing::ValuesIn(holderCases()),
                         [](const ::testing::TestParamInfo<THolderCase> &info) {
                             const TFailure f = info.param.Failure;
                             return std::string(info.param.Holder.Name) + (f == TFailure::AtOpen ? "AtOpen"
                                                                           : f == TFailure::AtRead
                                                                               ? "AtRead"
                                                                               : "ThroughALinkLoop");
                         });

// A window started while the catalogue could not be read shows no schemes
// and says why; once the failure has passed, the import dialog on the
// working folder itself reads the catalogue whole, and neither the window's
// next save nor an import of a scheme onto itself drops the schemes the
// window never saw.
namespace
{

struct FailedCatalogueTest : WindowFolderTest {
    std::unique_ptr<TEditMnemo> w;
    QString map;
    void SetUp() override
    {
        WindowFolderTest::SetUp();
        map = QDir(LocalDir).filePath(QStringLiteral("Map.mmn"));
        for (const char *n : {"A", "B", "C"}) {
            QFile f(QDir(LocalDir).filePath(QLatin1String(n) + QStringLiteral(".mnm")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("scheme");
        }
        QFile f(map);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[A]\r\nMnmName=A\r\n\r\n[B]\r\nMnmName=B\r\n\r\n[C]\r\nMnmName=C\r\n\r\n");
    }
    void TearDown() override
    {
        closeWindow(w);
        WindowFolderTest::TearDown();
    }
    // The window starts while the catalogue's open fails.
    void startWhileTheCatalogueFails()
    {
        testsupport::ReadFailure failing(map, testsupport::ReadFailure::Open);
        w = std::make_unique<TEditMnemo>();
    }
    QStringList listed() const
    {
        QStringList s;
        TMapFile(map).ReadSections(s);
        return s;
    }
    // The schemes of the window's "Открыть" menu, in menu order.
    QStringList menu() const
    {
        QStringList names;
        for (TMnmMenuItem *m = FirstMnmMenuItem(w->miFOpenLoc); m; m = NextMnmMenuItem(w->miFOpenLoc, m))
            names << m->objectName();
        return names;
    }
    // "Импорт схем..." from the working folder itself: its schemes listed,
    // Choose checks some, then OK or "Отмена" with the mouse.
    void importFromOwnFolder(const std::function<void(QListWidget *)> &Choose, bool Ok)
    {
        importSchemes(answers, w.get(), LocalDir, {}, Ok, [&](TfrExImp *ex) {
            EXPECT_EQ(ex->SrcList->count(), 3) << "the dialog's own catalogue is read whole";
            Choose(ex->SrcList);
        });
    }
};

} // namespace

TEST_F(FailedCatalogueTest, ACancelledImportThenASaveKeepsEverySchemeListed)
{
    startWhileTheCatalogueFails();
    EXPECT_EQ(w->miFOpenLoc->actions().size(), 0);
    bool said = false;
    for (const TDialogQuestion &q : answers.Asked())
        said = said || (q.Text.contains(QDir::toNativeSeparators(map)) && q.Text.contains(systemErrorText(EIO)));
    EXPECT_TRUE(said) << "the empty menu is explained";
    importFromOwnFolder([](QListWidget *) {}, false);
    answers.Queue(newFileAnswer(QStringLiteral("NEW"), QStringLiteral("Новая")));
    w->mFileNew->trigger();
    ASSERT_TRUE(w->VPanelExist());
    EXPECT_TRUE(w->miFSaveNewClick());
    EXPECT_EQ(listed(), (QStringList{"A", "B", "C", "NEW"}));
    EXPECT_EQ(menu(), (QStringList{"A", "B", "C", "NEW"})) << "the schemes read since are shown, in file order";
}

// No dialog reads the catalogue in between: the save's own whole read
// brings the schemes the window never saw, and the menus show the file.
TEST_F(FailedCatalogueTest, ASaveOnceTheFailureHasPassedListsEverySchemeInTheFilesOrder)
{
    startWhileTheCatalogueFails();
    answers.Queue(newFileAnswer(QStringLiteral("NEW"), QStringLiteral("Новая")));
    w->mFileNew->trigger();
    ASSERT_TRUE(w->VPanelExist());
    EXPECT_TRUE(w->miFSaveNewClick());
    EXPECT_EQ(listed(), (QStringList{"A", "B", "C", "NEW"}));
    EXPECT_EQ(menu(), listed());
    QStringList deleting;
    for (TMnmMenuItem *m = FirstMnmMenuItem(w->mFileDelete); m; m = NextMnmMenuItem(w->mFileDelete, m))
        deleting << m->objectName();
    EXPECT_EQ(deleting, listed());
    ASSERT_TRUE(w->CurMenuItem());
    EXPECT_EQ(w->CurMenuItem()->objectName(), QStringLiteral("NEW"));
}

// The import dialog opened once the catalogue can be read again lists the
// working folder's schemes as "Приемник:", and the window's menus with it.
TEST_F(FailedCatalogueTest, TheImportDialogShowsTheCatalogueOnceItCanBeReadAgain)
{
    startWhileTheCatalogueFails();
    ASSERT_TRUE(menu().isEmpty());
    QStringList receiving;
    importSchemes(answers, w.get(), LocalDir, {}, false, [&](TfrExImp *ex) {
        for (int i = 0; i < ex->DstList->count(); ++i)
            receiving << ex->DstList->item(i)->data(Qt::UserRole).toString();
    });
    EXPECT_EQ(receiving, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(menu(), (QStringList{"A", "B", "C"}));
}

TEST_F(FailedCatalogueTest, AnImportOfASchemeOntoItselfKeepsEverySchemeListed)
{
    startWhileTheCatalogueFails();
    importFromOwnFolder(
        [this](QListWidget *list) {
            QListWidgetItem *a = list->item(0);
            ASSERT_EQ(a->data(Qt::UserRole).toString(), QStringLiteral("A"));
            testsupport::ClickAt(list->viewport(), list->visualItemRect(a).center());
            testsupport::TypeKey(list, Qt::Key_Space, QStringLiteral(" "));
            ASSERT_EQ(a->checkState(), Qt::Checked);
            answers.Queue(mrOk);                          // the file exists: go on
            answers.QueueText(QStringLiteral("A"), mrOk); // keep the name
        },
        true);
    EXPECT_EQ(listed(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(menu(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(bytesOf(QDir(LocalDir).filePath(QStringLiteral("A.mnm"))), QByteArray("scheme"));
}

// The scheme file is saved while the catalogue still cannot be read: the
// save says which of the two was written.
TEST_F(FailedCatalogueTest, ASaveWhoseCatalogueWasRefusedSaysTheSchemeFileWasSaved)
{
    const QByteArray catalogue = bytesOf(map);
    testsupport::ReadFailure failing(map, testsupport::ReadFailure::Open);
    w = std::make_unique<TEditMnemo>();
    answers.Queue(newFileAnswer(QStringLiteral("NEW"), QStringLiteral("Новая")));
    w->mFileNew->trigger();
    ASSERT_TRUE(w->VPanelExist());
    EXPECT_FALSE(w->miFSaveNewClick());
    const QString scheme = QDir(LocalDir).filePath(QStringLiteral("NEW.mnm"));
    EXPECT_TRUE(QFileInfo(scheme).isFile());
    EXPECT_EQ(bytesOf(map), catalogue);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Файл схемы \"") + QDir::toNativeSeparators(scheme) +
                                            QStringLiteral("\" сохранен, но каталог схем не записан."));
    const QString details = answers.LastAsked().Details;
    EXPECT_TRUE(details.startsWith(QDir::toNativeSeparators(map))) << details.toStdString();
    EXPECT_TRUE(details.contains(systemErrorText(EIO))) << details.toStdString();
}

// A layer file the system cannot even look at (here a link that leads round
// in a circle) is no missing one: the window's close leaves it as it was.
namespace
{
struct LayerFileTest : WindowFolderTest {
    std::unique_ptr<TEditMnemo> w;
    void TearDown() override
    {
        closeWindow(w);
        WindowFolderTest::TearDown();
    }
};
} // namespace

TEST_F(LayerFileTest, ALayerFileThatCannotBeLookedAtIsNotWrittenOver)
{
    const QString layers = QDir::current().filePath(QStringLiteral("Layers.ini"));
    const QString loop = QDir::current().filePath(QStringLiteral("loop"));
    ASSERT_TRUE(QFile::link(loop, layers));
    ASSERT_TRUE(QFile::link(layers, loop));
    w = std::make_unique<TEditMnemo>();
    w.reset();
    EXPECT_EQ(QFileInfo(layers).symLinkTarget(), loop);
    EXPECT_EQ(QFileInfo(loop).symLinkTarget(), layers);
    QString told;
    for (const TDialogQuestion &q : answers.Asked())
        told += q.Text + QStringLiteral("\n");
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(layers))) << told.toStdString();
    EXPECT_TRUE(told.contains(systemErrorText(ELOOP))) << told.toStdString();
}

// A file the system cannot even look at, a link that leads round in a circle,
// is no missing one: what its holder made of it does not replace it, and the
// user is told why when it is read and when it is not written.
namespace
{

struct LinkLoopTest;

struct TLoopHolder {
    const char *Name;
    bool InSchemeFolder;
    QString File;
    std::function<void(LinkLoopTest &)> Read;
    std::function<void(LinkLoopTest &)> Write;
};

struct LinkLoopTest : WindowFolderTest, ::testing::WithParamInterface<TLoopHolder> {
    std::unique_ptr<TScKindsString> kinds;
    std::unique_ptr<TLGenTmaTu> generator;
    void TearDown() override
    {
        generator.reset();
        WindowFolderTest::TearDown();
    }
};

const TLoopHolder kLoopHolders[] = {
    {"UserElementLibrary", false, "CustomComp.lbr", [](LinkLoopTest &) { initializeSys_Obj_Utl(); },
     [](LinkLoopTest &t) { addKindAndApply(t.answers); }},
    {"SchemeKinds", true, "ScKinds.ini",
     [](LinkLoopTest &t) { t.kinds = std::make_unique<TScKindsString>(nullptr, LocalDir); },
     [](LinkLoopTest &t) { EXPECT_FALSE(t.kinds->SaveFile()); }},
    {"GeneratorMemo", true, "Memo.tmp", [](LinkLoopTest &t) { t.generator = std::make_unique<TLGenTmaTu>(); },
     [](LinkLoopTest &t) { t.generator.reset(); }},
};

void PrintTo(const TLoopHolder &h, std::ostream *os)
{
    *os << h.Name;
}

} // namespace

TEST_P(LinkLoopTest, AFileThatCannotBeLookedAtIsNotWrittenOverAndThatIsSaid)
{
    const TLoopHolder &h = GetParam();
    const QDir folder(h.InSchemeFolder ? LocalDir : QDir::currentPath());
    const QString file = folder.filePath(h.File);
    const QString loop = folder.filePath(QStringLiteral("loop"));
    ASSERT_TRUE(QFile::link(loop, file));
    ASSERT_TRUE(QFile::link(file, loop));
    // The failed read is said when it happens, and the refused write again.
    const auto expectSaid = [&](std::size_t From, const char *When) {
        QString told;
        for (std::size_t i = From; i < answers.Asked().size(); ++i)
            told += answers.Asked()[i].Text + QStringLiteral("\n") + answers.Asked()[i].Details +
                    QStringLiteral("\n");
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(file))) << When << ": " << told.toStdString();
        EXPECT_TRUE(told.contains(systemErrorText(ELOOP))) << When << ": " << told.toStdString();
    };
    h.Read(*this);
    expectSaid(0, "at the read");
    const std::size_t read = answers.Asked().size();
    h.Write(*this);
    expectSaid(read, "at the write");
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), loop);
    EXPECT_EQ(QFileInfo(loop).symLinkTarget(), file);
}

INSTANTIATE_TEST_SUITE_P(EveryHolder, LinkLoopTest, ::testing::ValuesIn(kLoopHolders),
                         [](const ::testing::TestParamInfo<TLoopHolder> &info) {
                             return std::string(info.param.Name);
                         });
