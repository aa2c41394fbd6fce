/*
 * Logs a user on against USER_PSW and reads the group's rights from USER_G_P. ShowModal first
 * tries the command-line argument and shows the dialog only if that gives no result; both ways end
 * in CheckUser. CheckUser finds the user's row and hands the query, still on that row, to
 * CheckRights, whose non-zero result becomes the modal result. The name, password and rights stay
 * in globals, which Reconnect and UserHasRights use later.
 */
#include "foundation/db/LoginType.h"

#include "foundation/ErrorOra.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/OracleBase.h"
#include "foundation/db/md5hash.h"
#include "foundation/vexUtils.h"
#include "platform/core/IniFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cstring>

QString LoginUserName;
// Kept as typed, not hashed, because selectUser hashes the password itself each time the user is
// looked up again.
QString LoginPassword;
QString UserAllName;
int UserGroupId = 0;
bool UserIsAdmin = false;
bool HandModeRightTS = false, HandValueRightTS = false, HandModeRightTM = false, HandValueRightTM = false;
// Counted in days, with the time as the fraction. 0 means not set yet and is replaced when a form
// is constructed.
TDateTime ShiftEndTime = 0;

namespace
{

// A separate flag, so that a captured but empty argument differs from none captured.
bool argumentCaptured = false;
QString capturedArgument;

TDateTime nowDateTime()
{
    return DateTimeFromQt(QDateTime::currentDateTime());
}

// The user's row: the four conditions of the log-on, the typed values bound.
void selectUser(TOracleQuery &q, const QString &UserName, const QString &Password)
{
    QStringList sql;
    sql << QStringLiteral("SELECT * FROM USER_PSW WHERE ((NAME = :NAME)");
    // Oracle stores an empty text as NULL, and "= :NAME" is never true for NULL, so an empty input
    // needs the IS NULL branch. The outer brackets keep each OR from reaching past the following
    // AND.
    if (UserName.isEmpty())
        sql << QStringLiteral(" or (NAME IS NULL)");
    sql << QStringLiteral(") AND ((PWD = :PWD)");
    if (Password.isEmpty())
        sql << QStringLiteral(" or (PWD IS NULL)");
    sql << QStringLiteral(")");
    sql << QStringLiteral(" AND (WENABLED='T')");
    q.SQL = sql;
    // The query object may still carry variables of an earlier statement.
    q.DeleteVariables();
    q.DeclareVariable(QStringLiteral("NAME"), otString);
    q.DeclareVariable(QStringLiteral("PWD"), otString);
    q.SetVariable(QStringLiteral("NAME"), UserName);
    q.SetVariable(QStringLiteral("PWD"), PasswordHash(Password, false));
}

// Runs the user query and stops on the first row that admits the client's
// address; false when none does. A blank name with a blank password never
// names a user.
bool findUser(TOracleQuery &q, const QString &UserName, const QString &Password, const QString &Ip)
{
    if (UserName.trimmed().isEmpty() && Password.isEmpty())
        return false;
    selectUser(q, UserName, Password);
    q.Execute();
    // Several rows may fit the name and password, so the search goes on past those whose address
    // list refuses the client. On true the query stays on the accepted row, and the callers read
    // TABNUM and GROUPID from it.
    for (; !q.Eof(); q.Next())
        if (AddressAllowed(q.FieldAsString(QStringLiteral("IPADR")), Ip))
            return true;
    return false;
}

bool groupHasRight(TOracleSession *session, int group, const QList<int> &rights)
{
    TOracleQuery q;
    q.Session = session;
    QStringList binds;
    // Each right gets its own variable: two rights give "IN (:R0,:R1)", and holding one of them is
    // enough. The list must not be empty, since "IN ()" is not valid SQL; UserHasRights checks
    // this first.
    for (int i = 0; i < rights.size(); ++i) {
        binds << QStringLiteral(":R%1").arg(i);
        q.SetVariable(QStringLiteral("R%1").arg(i), rights[i]);
    }
    q.SQL = QStringList{QStringLiteral("SELECT * FROM USER_G_P WHERE (USER_GROUP = :USER_GROUP)"),
                        QStringLiteral("AND (USER_PROP IN (") + binds.join(QLatin1Char(',')) +
                            QStringLiteral("))")};
    q.SetVariable(QStringLiteral("USER_GROUP"), group);
    q.Execute();
    return !q.Eof();
}

} // namespace

// ---------------------------------------------------------------- the argument

void CaptureLogonArgument(int argc, char **argv)
{
    if (argc < 2 || !argv || !argv[1])
        return;
    char *arg = argv[1];
    // The full text has to be copied before the password is cut out of argv below.
    capturedArgument = QString::fromLocal8Bit(arg);
    argumentCaptured = true;
    // Password: after the first "/", up to the next "/" or "@" or the end.
    char *slash = std::strchr(arg, '/');
    if (!slash)
        return;
    char *from = slash + 1;
    char *to = from;
    while (*to && *to != '/' && *to != '@')
        ++to;
    const size_t tail = std::strlen(to);
    const size_t removed = size_t(to - from);
    // "name/word@db" becomes "name/@db": the tail "@db" and its terminator move 4 characters left,
    // and the 4 bytes left over behind them are zeroed. The two ranges can overlap, hence memmove;
    // the writes stay within the argument's original length.
    std::memmove(from, to, tail + 1);
    std::memset(from + tail + 1, 0, removed);
}

QString LogonArgument()
{
    if (argumentCaptured)
        return capturedArgument;
    // value(1) gives an empty string when the program was started without arguments.
    return QCoreApplication::arguments().value(1);
}

void ClearLogonArgument()
{
    argumentCaptured = false;
    capturedArgument.clear();
}

void SplitLogonArgument(const QString &Argument, QString &UserName, QString &Password, QString &Scheme)
{
    // "name/word@db" splits into "name", "word" and "db". The password ends at the first "@" or
    // second "/", so it can contain neither. A name alone leaves the other two empty.
    int pos = 1;
    UserName = ExtractToken(Argument, QLatin1Char('/'), pos);
    const QString rest = pos > 0 ? ExtractToken(Argument, QLatin1Char('/'), pos) : QString();
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    Password = at < 0 ? rest : rest.left(at);
    Scheme = at < 0 ? QString() : rest.mid(at + 1);
}

bool AddressAllowed(const QString &IpAdr, const QString &Address)
{
    const QString list = IpAdr.trimmed();
    // A user without an address list may log on from anywhere.
    if (list.isEmpty())
        return true;
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    const QStringList addresses = list.split(separators, Qt::SkipEmptyParts);
    // Entries are compared as whole texts, so masks and ranges have no meaning here. A list of
    // separators only is not empty and admits no address.
    return addresses.contains(Address.trimmed());
}

// ---------------------------------------------------------------- TLoginForm

namespace
{

// The password shows as "*" in place of the style's own bullet.
class TStarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TLoginForm::TLoginForm(QWidget *parent) : QDialog(parent)
{
    // With the shift check off, the end is put 10000 days ahead, about 27 years, so it is not
    // reached in practice.
    if (!ShowSmenaPassword)
        ShiftEndTime = nowDateTime() + 10000;
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Регистрация"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    GroupBox = new QGroupBox(this);
    Label1 = new QLabel(QStringLiteral("Имя пользователя"), GroupBox);
    Edit1 = new QComboBox(GroupBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEditable(true);
    Label2 = new QLabel(QStringLiteral("Пароль"), GroupBox);
    Edit2 = new QLineEdit(GroupBox);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // QWidget::setStyle does not take ownership, so the style needs a parent to be freed.
    auto *star = new TStarPasswordStyle;
    star->setParent(this); // made after the group box, so freed after the edit
    Edit2->setStyle(star);
    Edit2->setEchoMode(QLineEdit::Password);
    auto *grid = new QGridLayout(GroupBox);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *main = new QVBoxLayout(this);
    main->addWidget(GroupBox);
    main->addLayout(buttons);
    main->addWidget(StatusBar1);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        // Set as well as passed to done(), because ShowModal prefers FModalResult to the value the
        // dialog returns.
        FModalResult = mrCancel;
        done(mrCancel);
    });
    FOnlyParamStr = true;
    // An end time left by an earlier log-on is kept when another form is created.
    if (ShiftEndTime == 0)
        ShiftEndTime = nowDateTime();
    FormCreate();
}

void TLoginForm::FormCreate()
{
    SetFormDesktopMonitor(this);
    if (FOracleBase)
        FOracleBase->NameSRVToSB(StatusBar1);
}

void TLoginForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TLoginForm::FormActivate()
{
    MoveFormToMouse(this);
    FitFormToScreens(this);
    // CheckUser also calls this after a refusal, so the wrong password is wiped and the user can
    // type again.
    Edit2->clear();
    // A refused command-line argument gets here before the dialog is shown, when there is nothing
    // to focus yet.
    if (isVisible() && isEnabled()) {
        if (!Edit1->currentText().isEmpty())
            Edit2->setFocus();
        else
            Edit1->setFocus();
    }
}

int TLoginForm::ShowModal()
{
    // The list of names comes from the database, so the connection must exist before the combo is
    // filled.
    if (!FOracleBase->ADatabase->Connected())
        FOracleBase->ADatabase->LogOn();
    FillComboFromTable(Edit1, nullptr, QStringLiteral("USER_PSW"), QStringLiteral("NAME"),
                       QStringLiteral("TABNUM"), QString(), QStringLiteral("NAME"), QString(), false);
    int result = 0;
    QString user, password;
    const QString argument = LogonArgument();
    if (!argument.isEmpty() && FOnlyParamStr) {
        QString scheme;
        SplitLogonArgument(argument, user, password, scheme);
        // Filling the combo selects its first item, so the name is set only afterwards.
        Edit1->setEditText(user);
        result = CheckUser(user, password);
    } else {
        const TIniFile tmp(TempTmpFileName);
        Edit1->setEditText(tmp.ReadString(QStringLiteral("Login"), QStringLiteral("NAME"), QString()));
    }
    if (result == 0) {
        // Clears the result of an earlier run. If the window is closed without either button, it
        // stays 0 and the value from ExecModal is returned instead.
        FModalResult = 0;
        const int shown = ExecModal(this);
        return FModalResult != 0 ? FModalResult : shown;
    }
    LoginUserName = user;
    LoginPassword = password;
    FModalResult = result;
    return result;
}

void TLoginForm::OKBtnClick()
{
    LoginUserName = Edit1->currentText();
    LoginPassword = Edit2->text();
    FModalResult = CheckUser(Edit1->currentText(), LoginPassword);
    // Rounds to the nearest midnight or noon and adds 8 hours. A log-on at 07:00 rounds to noon
    // and gives 20:00; one at 19:00 rounds to midnight and gives 08:00 the next day.
    ShiftEndTime = RoundHalfAway(nowDateTime() / 0.5) * 0.5 + 1.0 / 3.0;
    if (!ShowSmenaPassword)
        ShiftEndTime = nowDateTime() + 10000;
    try {
        TIniFile tmp(TempTmpFileName);
        tmp.WriteString(QStringLiteral("Login"), QStringLiteral("NAME"), Edit1->currentText());
        if (tmp.ReadBool(QStringLiteral("Login"), QStringLiteral("SHOWTIME"), false))
            setWindowTitle(DateTimeToQt(ShiftEndTime).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    } catch (...) {
    }
    // A refused log-on leaves the dialog open for another try. Reconnect may run this on a hidden
    // form, where there is no dialog to close.
    if (FModalResult != 0 && isVisible())
        done(FModalResult);
}

void TLoginForm::Reconnect()
{
    // The stored values go through the input fields because OKBtnClick reads them from there.
    Edit1->setEditText(LoginUserName);
    Edit2->setText(LoginPassword);
    OKBtnClick();
}

// ---------------------------------------------------------------- TLoginWithQuery

TLoginWithQuery::TLoginWithQuery(QWidget *parent) : TLoginForm(parent) {}

int TLoginWithQuery::CheckUser(const QString &UserName, const QString &Password)
{
    int result = 0;
    TOracleQuery q(this);
    q.Session = FOracleBase->ADatabase;
    try {
        if (!q.Session->Connected())
            q.Session->LogOn();
        const QString ip = TFOracleBase::GetIPAddr();
        if (!findUser(q, UserName, Password, ip)) {
            MessageDlgAtMouse(QStringLiteral("Пользователь \"") + UserName +
                                  QStringLiteral("\" не существует, Вы ввели неправильный пароль или ") +
                                  QStringLiteral("Ваш доступ в систему запрещен!"),
                              mtError, {mbCancel}, 0);
            FormActivate();
            return 0;
        }
        // Must run while the query still stands on the user's row; the UPDATE below reuses the
        // same query object and replaces its result.
        result = CheckRights(q);
        try {
            // Read before the SQL changes, for the same reason. An error from here on is rolled
            // back without a message and does not revoke the result already obtained.
            const int tabnum = q.FieldAsInteger(QStringLiteral("TABNUM"));
            FOracleBase->UserTabNum = tabnum;
            q.SQL = QStringList{QStringLiteral("UPDATE USER_PSW SET IP=:IP"),
                                QStringLiteral("WHERE TABNUM = :TABNUM")};
            q.DeleteVariables();
            q.SetVariable(QStringLiteral("IP"), ip);
            q.SetVariable(QStringLiteral("TABNUM"), tabnum);
            q.Execute();
            q.Session->Commit();
            FOracleBase->CheckUserAccess();
        } catch (const std::exception &) {
            if (q.Session->Connected())
                q.Session->Rollback();
        }
    } catch (const EOracleError &e) {
        ShowErrorDetails(e.Message(), q.SQLText());
    }
    return result;
}

// ---------------------------------------------------------------- TEditLogin

TEditLogin::TEditLogin(QWidget *parent) : TLoginWithQuery(parent) {}

int TEditLogin::CheckRights(TOracleQuery &Query)
{
    int result = 0;
    LoginUserName = Query.FieldAsString(QStringLiteral("NAME"));
    UserAllName = Query.FieldAsString(QStringLiteral("ALLNAME"));
    const int group = Query.FieldAsInteger(QStringLiteral("GROUPID"));
    TVexOraQuery q;
    q.Session = Query.Session;
    auto setRight = [&](int right) {
        q.SQL = QStringList{QStringLiteral("SELECT * FROM USER_G_P"),
                            QStringLiteral("WHERE (USER_GROUP = :USER_GROUP)"),
                            QStringLiteral("AND (USER_PROP = :USER_PROP )")};
        q.SetVariable(QStringLiteral("USER_GROUP"), group);
        q.SetVariable(QStringLiteral("USER_PROP"), right);
    };
    try {
        // Right 27 is the condition for logging on at all; without it the group and admin globals
        // are reset and 0 refuses the user.
        setRight(27);
        q.Execute();
        if (q.Eof()) {
            UserGroupId = 0;
            UserIsAdmin = false;
            MessageDlgAtMouse(QStringLiteral("Для работы с сервером БД необходимы дополнительные права!"),
                              mtError, {mbCancel}, 0);
            return 0;
        }
        UserGroupId = group;
        result = 1;
        UserIsAdmin = false;
        // Right 14 only decides UserIsAdmin. It is false before the query, so an error here leaves
        // an ordinary user who is still logged on.
        setRight(14);
        q.Execute();
        UserIsAdmin = !q.Eof();
    } catch (const EOracleError &e) {
        ShowErrorDetails(e.Message(), q.SQLText());
    }
    return result;
}

bool UserHasRights(TOracleSession *Session, const QList<int> &Rights)
{
    TOracleQuery q;
    q.Session = Session;
    // The stored log-on is checked against the table again, so a user who has since been disabled
    // or given another password gets false. Database errors are not caught here and reach the
    // caller.
    if (!findUser(q, LoginUserName, LoginPassword, TFOracleBase::GetIPAddr()))
        return false;
    if (Rights.isEmpty())
        return false;
    return groupHasRight(Session, q.FieldAsInteger(QStringLiteral("GROUPID")), Rights);
}
