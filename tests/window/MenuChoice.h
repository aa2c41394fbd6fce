#pragma once

// A menu item chosen as a user chooses it: its menu opened and the item
// clicked with the mouse. A disabled item does nothing, and its menu is
// closed again.

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

inline void chooseMenuItem(QAction *Item)
{
    ASSERT_NE(Item, nullptr);
    QMenu *menu = nullptr;
    for (QObject *o : Item->associatedObjects())
        if ((menu = qobject_cast<QMenu *>(o)))
            break;
    ASSERT_NE(menu, nullptr) << Item->text().toStdString() << " stands in no menu";
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QRect at = menu->actionGeometry(Item);
    ASSERT_TRUE(at.isValid()) << Item->text().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at.center());
    if (menu->isVisible())
        menu->hide();
}
