// The text form's binary stream waits in a temporary file of the program's
// own beside the scheme; a shared working folder lets anyone put a link in
// its place before it is written.

#include "WindowTestSupport.h"
#include "editor/MScrBx.h"
#include "elements/model/Line.h"
#include "foundation/VexDialogs.h"
#include "platform/core/WholeFile.h"
#include "support/FolderCalls.h"
#include "window/Editmnm.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

TEST(TextFormTemporary, ALinkPutInPlaceOfTheBinaryFormLeadsNoWriteToItsTarget)
{
    initializeUnits();
    QTemporaryDir dir;
    LocalDir = QFileInfo(dir.path()).canonicalFilePath();
    const QDir d(LocalDir);
    TScriptedAnswerer answers;
    TEditMnemo w;
    answers.Queue(newFileAnswer(QStringLiteral("Smb"), QStringLiteral("На общей папке")));
    w.mFileNew->trigger();
    ASSERT_TRUE(w.VPanelExist());
    w.miTextFormat->setChecked(true);
    auto *line = new TLine(w.VScrollBox());
    line->SetParent(w.VScrollBox());
    line->SetBounds(20, 40, 200, 9);
    const QString victim = d.filePath(QStringLiteral("private"));
    ASSERT_TRUE(writeFileWhole(victim, "not the program's"));
    {
        // The scheme's own save file is made first, the binary form second.
        testsupport::TempSwap swap(victim, 1);
        ASSERT_TRUE(w.miFSaveNewClick());
        ASSERT_TRUE(testsupport::TempSwap::Swapped());
    }
    QByteArray kept;
    ASSERT_EQ(readFileWhole(victim, kept), TReadOutcome::Read);
    EXPECT_EQ(kept, QByteArray("not the program's"));
    QByteArray saved;
    ASSERT_EQ(readFileWhole(d.filePath(QStringLiteral("Smb.mnm")), saved), TReadOutcome::Read);
    EXPECT_TRUE(saved.startsWith("object ")) << saved.left(40).toStdString();
    EXPECT_TRUE(saved.contains("TLine")) << "the line came back from the binary form";
    EXPECT_TRUE(d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .filter(QStringLiteral("~mnemoedit"))
                    .isEmpty())
        << "the swapped name goes with the save";
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
}

} // namespace
