/*
 * Sets up the bare editor window; its menu and status bars are created by the first calls that ask
 * for them.
 */
#include "editor/window/Editmnm.h"

#include <QMenuBar>
#include <QStatusBar>

TEditMnemo::TEditMnemo(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("EditMnemo"));
    setWindowTitle(QStringLiteral("Редактор мнемосхем"));
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    resize(1024, 700);
}

TEditMnemo::~TEditMnemo() = default;
