#include "CatalogueFolderTest.h"
#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"
#include "platform/core/WholeFile.h"
#include "properties/InspEngine.h"
#include "properties/PropEditorSetting.h"
#include "support/MouseInput.h"
#include "support/ReadFailure.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cerrno>

namespace
{

class PropEditorSettingTest : public CatalogueFolderTest
{
protected:
    QStringList fileLines() const
    {
        QFile f(PropCatalogueFileName);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l = fromAnsi(f.readAll()).split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    TfmPropEditorSetting w;
};

TEST_F(PropEditorSettingTest, BuiltinSavedUnchangedWritesEveryEntryVisibleInItsOrder)
{
    w.tbLoadProgListClick();
    EXPECT_FALSE(w.tbLoadUserList->isEnabled());
    ASSERT_TRUE(w.tbApplyClick());
    EXPECT_TRUE(w.tbLoadUserList->isEnabled());
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 136 + 220);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("(+)AutoSize ")));
    for (int i = 0; i < 136; ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("(+)"))) << i;
    EXPECT_TRUE(lines[136].startsWith(QStringLiteral("True ")));
}

TEST_F(PropEditorSettingTest, GroupOrderBecomesTheUnsortedOrderOfTheInspector)
{
    w.tbLoadProgListClick();
    // One property hidden by a click in the visibility column.
    w.sgPropList->cellClicked(0, 3);
    EXPECT_EQ(w.sgPropList->item(0, 3)->text(), QStringLiteral("-"));
    w.SortGrid(1);
    ASSERT_TRUE(w.tbApplyClick());
    ResetPropCatalogue();
    LoadPropCaptions();
    ASSERT_EQ(PropCaptions.size(), 136u);
    for (std::size_t i = 1; i < PropCaptions.size(); ++i) {
        const TPropCompName &a = PropCaptions[i - 1], &b = PropCaptions[i];
        EXPECT_TRUE(a.Group < b.Group ||
                    (a.Group == b.Group && QString::compare(a.Name, b.Name, Qt::CaseInsensitive) <= 0))
            << a.Name.toStdString() << " / " << b.Name.toStdString();
        EXPECT_EQ(b.UserID, int(i));
    }
    int group = 0, user = 0;
    QString caption;
    bool visible = true;
    PropCatalogueItem(QStringLiteral("AutoSize"), group, user, caption, visible);
    EXPECT_FALSE(visible);
}

TEST_F(PropEditorSettingTest, FailedSaveIsReportedAndTheFileStaysWhole)
{
    w.tbLoadProgListClick();
    ASSERT_TRUE(w.tbApplyClick());
    const QStringList before = fileLines();
    w.sgPropList->item(0, 1)->setText(QStringLiteral("Новое название"));
    TScriptedAnswerer answers;
    {
        testsupport::FileSizeLimit full(2000);
        EXPECT_FALSE(w.tbApplyClick());
    }
    EXPECT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(fileLines(), before);
}

TEST_F(PropEditorSettingTest, ACaptionGivenTwiceIsRefused)
{
    w.tbLoadProgListClick();
    ASSERT_TRUE(w.tbApplyClick());
    const QStringList before = fileLines();
    // Another letter case is the same caption.
    w.sgPropList->item(1, 1)->setText(w.sgPropList->item(0, 1)->text().toUpper());
    TScriptedAnswerer answers;
    EXPECT_FALSE(w.tbApplyClick());
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.Asked()[0].Text.contains(w.sgPropList->item(1, 1)->text()));
    EXPECT_EQ(fileLines(), before);
}

// A click on the tool bar's button of an action, as the user gives it.
void clickTool(TfmPropEditorSetting &Form, QAction *Action)
{
    auto *bar = Form.findChild<QToolBar *>();
    QWidget *b = bar ? bar->widgetForAction(Action) : nullptr;
    ASSERT_TRUE(b && b->isVisible()) << Action->text().toStdString();
    testsupport::ClickAt(b, b->rect().center());
}

// The grid filled while the file could not be read holds the built-in
// catalogue: saving it is refused and said, also once the catalogue has been
// read whole elsewhere, and "Сохранить и закрыть" stays open. A whole read
// of the form's own lifts the refusal.
TEST_F(PropEditorSettingTest, WhatAFailedReadMadeIsNotSavedOverTheFile)
{
    const QByteArray bytes =
        "\xEF\xBB\xBF" + QStringLiteral("(+)Text = [04]Подпись 中文 ünï\r\nTrue , Истина\r\n").toUtf8();
    {
        QFile f(PropCatalogueFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto file = [] {
        QFile f(PropCatalogueFileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        testsupport::ReadFailure failing(PropCatalogueFileName, testsupport::ReadFailure::Read);
        w.show();
        QApplication::processEvents();
        clickTool(w, w.tbLoadUserList);
    }
    ASSERT_EQ(w.sgPropList->rowCount(), 136) << "the built-in catalogue";
    // The inspector's command reads the catalogue whole meanwhile.
    LoadPropCaptions();
    ASSERT_EQ(PropCaptionOf(QStringLiteral("Text")), QStringLiteral("Подпись 中文 ünï"));

    TScriptedAnswerer answers;
    clickTool(w, w.tbApply);
    clickTool(w, w.tbOk);
    ASSERT_EQ(answers.Asked().size(), 2u);
    for (const TDialogQuestion &q : answers.Asked()) {
        const QString told = q.Text + q.Details;
        EXPECT_TRUE(
            told.contains(QDir::toNativeSeparators(QFileInfo(PropCatalogueFileName).absoluteFilePath())))
            << told.toStdString();
        EXPECT_TRUE(told.contains(systemErrorText(EIO))) << told.toStdString();
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(file(), bytes);

    clickTool(w, w.tbLoadUserList);
    ASSERT_EQ(w.sgPropList->rowCount(), 1);
    EXPECT_EQ(w.sgPropList->item(0, 1)->text(), QStringLiteral("Подпись 中文 ünï"));
    clickTool(w, w.tbApply);
    EXPECT_EQ(answers.Asked().size(), 2u) << "saved without a word";
    EXPECT_TRUE(file().startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(file().contains(QStringLiteral("Подпись 中文 ünï").toUtf8()));
}

} // namespace
