#pragma once

// "Настройка соединений": the connection settings form of the project menu.
// It only shows its controls; nothing is read into it or saved from it.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QToolButton;

class TIniForm : public QDialog
{
    Q_OBJECT
public:
    explicit TIniForm(QWidget *parent = nullptr);
    QComboBox *cbLocalDir, *cbRemoteDir, *cbServerName, *cbUserName;
    QToolButton *sbLocalDir, *sbRemoteDir;
    QCheckBox *cbLocSQL;

private:
    void cbLocSQLClick();
};
