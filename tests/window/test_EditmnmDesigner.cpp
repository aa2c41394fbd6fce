/*
 * Checks that two designer tools opened from the editor window's commands, the custom elements
 * dialog and the magnifier, are tied to that window: the dialog gets the open scheme's canvas, and
 * both magnifier commands share one window.
 */
#include "WindowTestSupport.h"
#include "editor/MScrBx.h"
#include "foundation/VexDialogs.h"
#include "properties/CustCompList.h"
#include "properties/Lupa.h"
#include "window/Editmnm.h"

#include <QMenu>
#include <QToolBar>

#include <gtest/gtest.h>

namespace
{

using DesignerCommands = OneWindowTest;

TEST_F(DesignerCommands, KindsDialogWorksOnTheOpenScheme)
{
    ASSERT_TRUE(newScheme());
    w->RefreshCommands();
    QAction *custom = w->FindCommand(QStringLiteral("miCustomComp"));
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->text(), QStringLiteral("Пользовательские элементы..."));
    EXPECT_TRUE(w->FindMenu(QStringLiteral("miSetting"))->actions().contains(custom));
    TWinControl *mnemo = nullptr;
    // The canvas is read while the dialog is open, because it runs inside trigger(). If another
    // dialog type came up, mnemo would stay null and the comparison below would fail.
    answers.QueueDialog([&](QDialog *d) {
        if (auto *k = qobject_cast<TfmCustCompList *>(d))
            mnemo = k->Mnemo;
        return mrCancel;
    });
    custom->trigger();
    EXPECT_EQ(mnemo, w->VScrollBox());
}

TEST_F(DesignerCommands, MagnifierIsMadeOnceAndShown)
{
    w->RefreshCommands();
    QAction *menu = w->FindCommand(QStringLiteral("miLupa"));
    QAction *tool = w->FindCommand(QStringLiteral("tbLupa"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(w->FindMenu(QStringLiteral("mOptions"))->actions().contains(menu));
    tool->trigger();
    menu->trigger();
    const auto made = w->findChildren<TFLupa *>();
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first()->isVisible());
    EXPECT_EQ(made.first()->windowTitle(), QStringLiteral("Лупа"));
}

} // namespace
