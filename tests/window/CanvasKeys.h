#pragma once

// Element commands of the editor window driven by the mouse and the keys.

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "window/Editmnm.h"

#include <QTest>

#include <gtest/gtest.h>

// Picks Element of the window's canvas with a Ctrl+click (a point 100 px
// into it, 4 px below its top), then moves it with the arrow key of
// "Сдвиг вправо": one step right.
inline ::testing::AssertionResult nudgeRightByTheKey(TEditMnemo &W, TControl *Element)
{
    TMSB *box = W.VScrollBox();
    W.activateWindow();
    if (!QTest::qWaitForWindowActive(&W))
        return ::testing::AssertionFailure() << "the window is not active";
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(Element->Left() + 100, Element->Top() + 4));
    if (box->ListOfSelect->Count() != 1)
        return ::testing::AssertionFailure() << box->ListOfSelect->Count() << " elements selected";
    W.RefreshCommands();
    const int left = Element->Left();
    QTest::keyClick(&W, Qt::Key_Right);
    if (Element->Left() != left + 1)
        return ::testing::AssertionFailure() << "moved from " << left << " to " << Element->Left();
    return ::testing::AssertionSuccess();
}
