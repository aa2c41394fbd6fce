#pragma once

// The log-on dialog "Регистрация": the person working is an application user
// of USER_PSW, and what that person may do is the rights of the user's group
// in USER_G_P. The identity of the logged-on user is kept in the globals below.

#include "foundation/VexTypes.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class TOracleQuery;
class TOracleSession;

extern QString LoginUserName;
extern QString LoginPassword;
extern QString UserAllName;
extern int UserGroupId;
extern bool UserIsAdmin;
// Operator rights of hand input: switching a parameter's hand-input mode and
// entering its value, for discrete (TS) and measured (TM) parameters. This
// program grants them to nobody (no right number of USER_G_P stands for them),
// so they stay false.
extern bool HandModeRightTS, HandValueRightTS, HandModeRightTM, HandValueRightTM;
extern TDateTime ShiftEndTime;

// The command-line argument "<user>/<password>@<scheme>". CaptureLogonArgument
// keeps it and blanks the password in the program's own argument memory, so
// the process list of other users does not show it; call it first in main.
void CaptureLogonArgument(int argc, char **argv);
// The captured argument, else the program's first argument; empty without one.
QString LogonArgument();
void SplitLogonArgument(const QString &Argument, QString &UserName, QString &Password, QString &Scheme);
// Forgets a captured argument (tests).
void ClearLogonArgument();

class TLoginForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginForm(QWidget *parent = nullptr);

    QGroupBox *GroupBox = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *Edit1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    bool OnlyParamStr() const { return FOnlyParamStr; }
    void SetOnlyParamStr(bool value) { FOnlyParamStr = value; }
    int ModalResult() const { return FModalResult; }

    virtual int ShowModal();
    virtual int CheckUser(const QString &UserName, const QString &Password) = 0;

    void FormCreate();
    void FormActivate();
    void OKBtnClick();
    void Reconnect();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool FOnlyParamStr = false;
    int FModalResult = 0;
};

class TLoginWithQuery : public TLoginForm
{
    Q_OBJECT
public:
    explicit TLoginWithQuery(QWidget *parent = nullptr);
    int CheckUser(const QString &UserName, const QString &Password) override;
    virtual int CheckRights(TOracleQuery &Query) = 0;
};

class TEditLogin : public TLoginWithQuery
{
    Q_OBJECT
public:
    explicit TEditLogin(QWidget *parent = nullptr);
    int CheckRights(TOracleQuery &Query) override;
};

// Checks LoginUserName/LoginPassword on another session as the log-on does and
// whether the user's group holds one of the rights. Errors raise EOracleError.
bool UserHasRights(TOracleSession *Session, const QList<int> &Rights);

// Whether a client address is one of the addresses an IPADR value lists
// (empty: any client).
bool AddressAllowed(const QString &IpAdr, const QString &Address);
