#pragma once

// The two dialogs that choose which findings are reported: the messages of
// the topology check and those of the server's scheme check.

#include "elements/model/ProgramLists.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QListWidget;

class TFCheckTopoMsgs : public QDialog
{
    Q_OBJECT
public:
    explicit TFCheckTopoMsgs(QWidget *Parent = nullptr);
    // Writes the twelve states back to the switches and closes with OK.
    void btOkClick();

    QCheckBox *cbErrMsg[TopoErrMsgCount];
    QCheckBox *cbWarnMsg[TopoWarnMsgCount];
};

class TFCheckMnemoMsgs : public QDialog
{
    Q_OBJECT
public:
    explicit TFCheckMnemoMsgs(QWidget *Parent = nullptr);
    void SetErrList(const std::vector<TChkMnmMsg> &ErrList);
    void SetWarnList(const std::vector<TChkMnmMsg> &WarnList);
    void GetErrChecked(std::vector<TChkMnmMsg> &ErrList) const;
    void GetWarnChecked(std::vector<TChkMnmMsg> &WarnList) const;

    QListWidget *clbErrList;
    QListWidget *clbWarnList;
};

// Runs the dialog on the program's switches; true after OK.
bool ExecCheckTopoMsgs(QWidget *Parent);
// Runs the dialog on the program's message lists; true after OK, when the
// choices were taken back.
bool ExecCheckMnemoMsgs(QWidget *Parent);
