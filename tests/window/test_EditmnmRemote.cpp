/*
 * Checks that the editor window builds its remote server menus from the tumo.ini in the current
 * folder. Each case writes the server sections, saves the file and only then creates a window,
 * whose connect and relation menus are compared with the names written.
 */
#include "WindowTestSupport.h"

#include "platform/core/IniFile.h"

#include <QMenu>

namespace
{

using RemoteMenusTest = WindowFolderTest;

TEST_F(RemoteMenusTest, TheOutsideServersMenuListsEachConfiguredServer)
{
    // The case without servers comes first because both cases use the same file, and sections left
    // by the other would spoil it.
    struct Case {
        QStringList Names;
        bool Enabled;
    } cases[] = {{{}, false}, {{"NORTH", "SOUTH"}, true}};
    for (const Case &c : cases) {
        TMemIniFile ini(QDir::current().filePath("tumo.ini"));
        for (int i = 0; i < c.Names.size(); ++i) {
            // Sections are numbered from 2: NORTH goes to RemoteServer_2 and SOUTH to
            // RemoteServer_3.
            ini.WriteString(QStringLiteral("RemoteServer_%1").arg(i + 2), "NAME", c.Names[i]);
            ini.WriteString(QStringLiteral("RemoteServer_%1").arg(i + 2), "TITLE", "РДУ");
        }
        // The writes stay in memory until this call, so it must come before the window is created.
        ini.UpdateFile();
        auto w = std::make_unique<TEditMnemo>();
        QMenu *root = w->FindMenu(QStringLiteral("miRemoteServers"));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->menuAction()->isEnabled(), c.Enabled);
        QMenu *connects = root->findChild<QMenu *>(QStringLiteral("miRSDB_Connect"));
        QMenu *relations = root->findChild<QMenu *>(QStringLiteral("miRSDB_Relation"));
        ASSERT_TRUE(connects && relations);
        QStringList captions;
        for (QAction *a : connects->actions())
            captions << a->text();
        QStringList expected;
        for (const QString &n : c.Names)
            expected << n + QStringLiteral(" (РДУ)");
        // The connect menu ends with one extra item for all servers, present even with none
        // configured; the relation menu has just one item per server.
        EXPECT_EQ(captions, expected + QStringList{QStringLiteral("Подключиться ко всем")});
        ASSERT_EQ(relations->actions().size(), c.Names.size());
        for (QAction *a : relations->actions())
            EXPECT_FALSE(a->isEnabled()) << "only while its server is connected";
        EXPECT_TRUE(w->FindCommand(QStringLiteral("miTestInd")));
        closeWindow(w);
    }
}

} // namespace
