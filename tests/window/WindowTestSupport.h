#pragma once

// Fixtures and answers shared by the editor window tests.

#include "editor/EditorPaths.h"
#include "foundation/VexDialogs.h"
#include "support/KeyInput.h"
#include "support/MouseInput.h"
#include "window/Editmnm.h"
#include "window/ExImpForm.h"
#include "window/UNewFile.h"
#include "window/UnitInit.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The missing-topology question of a save.
inline const QString MissingTopologyQuestion = QStringLiteral(
    "*** ВНИМАНИЕ!!! ***\r\nОтсутствует топология мнемосхемы!\r\nПостроить и сохранить топологию?");
// The saves of a scheme with its topology built: nothing moved, or an
// element moved and the question answered (mrNone: no question asked), or
// not asked with the warning switch off. A moved drawing's topology is
// dropped unless the question built it anew.
struct TMovedSave {
    const char *what;
    bool moved;
    bool warn; // "Предупреждать об отсутствии топологии"
    TModalResult answer;
};
inline constexpr TMovedSave MovedSaves[] = {
    {"nothing moved", false, true, mrNone},
    {"moved, the topology not built", true, true, mrNo},
    {"moved, the topology built", true, true, mrYes},
    {"moved, the warning off", true, false, mrNone},
};

// Answers the scheme parameters dialog with the given fields and OK.
inline TDialogAnswer newFileAnswer(const QString &file, const QString &shortName, const QString &menu1 = {})
{
    TDialogAnswer a;
    a.OnDialog = [=](QDialog *d) {
        auto *f = dynamic_cast<TFNewFile *>(d);
        if (!f)
            return mrCancel;
        f->MaskEdit1->setText(file);
        f->Edit1->setText(shortName);
        f->menu1->setText(menu1);
        if (!f->OKBtn->isEnabled())
            return mrCancel;
        f->OKBtn->click();
        return f->result() == QDialog::Accepted ? mrOk : mrCancel;
    };
    return a;
}

// Schemes go to a folder of the test's own and the windows' settings files to
// its own current folder, which is given back afterwards.
struct WindowFolderTest : ::testing::Test {
    QTemporaryDir dir;
    QTemporaryDir cwd;
    QString saved = QDir::currentPath();
    TScriptedAnswerer answers;
    static void SetUpTestSuite() { initializeUnits(); }
    void SetUp() override
    {
        LocalDir = QFileInfo(dir.path()).canonicalFilePath();
        QDir::setCurrent(cwd.path());
    }
    void TearDown() override { QDir::setCurrent(saved); }
    // Closes a window's scheme without saving it, then the window.
    void closeWindow(std::unique_ptr<TEditMnemo> &x)
    {
        if (x && x->VPanelExist()) {
            answers.Queue(mrNo);
            x->CloseMnemo(false);
        }
        x.reset();
    }
};

// One editor window, w, made for each test.
struct OneWindowTest : WindowFolderTest {
    std::unique_ptr<TEditMnemo> w;
    void SetUp() override
    {
        WindowFolderTest::SetUp();
        w = std::make_unique<TEditMnemo>();
    }
    void TearDown() override
    {
        closeWindow(w);
        WindowFolderTest::TearDown();
    }
    // A new empty scheme "SCH" in w; false when none opened.
    bool newScheme()
    {
        answers.Queue(newFileAnswer(QStringLiteral("SCH"), QStringLiteral("Схема")));
        w->mFileNew->trigger();
        return w->VPanelExist();
    }
};

// "Импорт схем..." of W as a user works it: "..." chooses Folder, each scheme
// of Check is ticked in "Источник:" (a click on it, then Space), Seen looks
// at the dialog (and queues the answers the copy asks for), then OK or
// "Отмена" is clicked.
inline void importSchemes(TScriptedAnswerer &answers, TEditMnemo *W, const QString &Folder,
                          const QStringList &Check, bool Ok, const std::function<void(TfrExImp *)> &Seen = {})
{
    answers.QueueDialog([&](QDialog *d) {
        auto *ex = dynamic_cast<TfrExImp *>(d);
        if (!ex)
            return mrCancel;
        ex->show();
        QApplication::processEvents();
        answers.QueueText(Folder); // the folder chosen
        testsupport::ClickAt(ex->sbOpenDialogSrc, ex->sbOpenDialogSrc->rect().center());
        for (const QString &name : Check)
            for (int i = 0; i < ex->SrcList->count(); ++i)
                if (QListWidgetItem *it = ex->SrcList->item(i); it->data(Qt::UserRole).toString() == name) {
                    testsupport::ClickAt(ex->SrcList->viewport(), ex->SrcList->visualItemRect(it).center());
                    testsupport::TypeKey(ex->SrcList, Qt::Key_Space, QStringLiteral(" "));
                    EXPECT_EQ(it->checkState(), Qt::Checked) << name.toStdString();
                }
        if (Seen)
            Seen(ex);
        QPushButton *button = Ok ? ex->OKBtn : ex->CancelBtn;
        testsupport::ClickAt(button, button->rect().center());
        return ex->result() == QDialog::Accepted ? mrOk : mrCancel;
    });
    W->FindCommand(QStringLiteral("miImportLoc"))->trigger();
    EXPECT_EQ(answers.Pending(), 0);
}
