/*
 * Tests logging on by the dialog, by the command-line argument and after a reconnection, with the
 * checks of password, rights, address and withdrawn access. The fixture fills USER_PSW and
 * USER_G_P, and logOnWithDialog queues a handler that plays the user before ShowModal runs the
 * form. Results are read from the modal result, from globals such as LoginUserName, UserGroupId
 * and UserIsAdmin, from base->UserTabNum and from the list of messages asked. Since those globals
 * outlive a form, several tests set or clear them first.
 */
#include "FoundationDbFixture.h"

#include "foundation/TempTmp.h"
#include "foundation/vexUtils.h"
#include "support/KeyInput.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QNetworkInterface>
#include <cstring>

namespace
{

class LoginTest : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start();
        if (IsSkipped())
            return;
        // The log-on has to come first, because PasswordsHashed is set from what the connected
        // database records and addUser stores digests to match.
        ASSERT_TRUE(ConnectSession(base->ADatabase, false));
        ip = TFOracleBase::GetIPAddr();
        // Passwords are kept as digests (the structure records SHIFRPSWMD5).
        ASSERT_TRUE(PasswordsHashed);
        addUser(1, "ivanov", "secret", 10, "Иванов Иван");
        addUser(2, "O'Brien", "pa'ss", 20, "O'Brien \"Jr\"");
        addUser(3, "petrov", "pw", 30, "Петров");
        // Right 27 is needed to log on, and 14 in addition makes the user an administrator. Group
        // 10 has both, group 20 only 27.
        addRight(10, 27);
        addRight(10, 14);
        addRight(20, 27);
        // group 30 lacks right 27
    }

    // A null password is stored as NULL, not as the digest of an empty text. The values are bound
    // as variables, so names with quotes need no escaping.
    void addUser(int tabnum, const QVariant &name, const QVariant &password, int group,
                 const QString &allName, const QVariant &ipadr = QVariant(), const QString &enabled = "T")
    {
        QVariantMap v{
            {"T", tabnum},
            {"N", name},
            {"P", password.isNull() ? QVariant() : QVariant(PasswordHash(password.toString(), true))},
            {"G", group},
            {"A", allName},
            {"I", ipadr.toString()},
            {"W", enabled}};
        exec(base->ADatabase,
             "INSERT INTO USER_PSW (TABNUM, NAME, PWD, GROUPID, ALLNAME, IPADR, WENABLED) VALUES "
             "(:T,:N,:P,:G,:A,:I,:W)",
             v);
    }

    void addRight(int group, int right)
    {
        exec(base->ADatabase, "INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (:G, :R)",
             {{"G", group}, {"R", right}});
    }

    // Shows the dialog; the answerer types name and password and presses OK.
    int logOnWithDialog(TEditLogin &form, const QString &name, const QString &password)
    {
        // Queued before ShowModal, which runs it in place of a user. A refused log-on leaves the
        // modal result at 0, and mrCancel is returned then so that the dialog ends.
        answers.QueueDialog([&](QDialog *) {
            form.Edit1->setEditText(name);
            form.Edit2->setText(password);
            form.OKBtnClick();
            return TModalResult(form.ModalResult() ? form.ModalResult() : mrCancel);
        });
        return form.ShowModal();
    }

    QString ip;
};

TEST_P(LoginTest, DialogLogOnSetsTheUser)
{
    TEditLogin form;
    EXPECT_EQ(logOnWithDialog(form, "ivanov", "secret"), mrOk);
    EXPECT_EQ(LoginUserName, "ivanov");
    EXPECT_EQ(LoginPassword, "secret");
    EXPECT_EQ(UserAllName, "Иванов Иван");
    EXPECT_EQ(UserGroupId, 10);
    EXPECT_TRUE(UserIsAdmin);
    EXPECT_EQ(base->UserTabNum, 1);
    // A successful log-on also records the client's address in the user's row.
    EXPECT_EQ(text(base->ADatabase, "SELECT IP FROM USER_PSW WHERE TABNUM = 1"), ip);
    // The user names came from USER_PSW, ordered by name.
    EXPECT_EQ(form.Edit1->count(), 3);
    // The upper-case O'Brien is expected ahead of ivanov, so entry 1 carries ivanov's number 1.
    EXPECT_EQ(form.Edit1->itemText(0), "O'Brien");
    EXPECT_EQ(form.Edit1->itemData(1).toInt(), 1);
    // The name is kept in the temporary settings file, under Login.
    EXPECT_EQ(TIniFile(TempTmpFileName).ReadString("Login", "NAME", ""), "ivanov");
    EXPECT_EQ(answers.Asked().size(), 1u); // the dialog itself
    EXPECT_EQ(answers.Asked()[0].Kind, dkForm);
}

TEST_P(LoginTest, RightsGrantedAndRefused)
{
    {
        TEditLogin form;
        EXPECT_EQ(logOnWithDialog(form, "O'Brien", "pa'ss"), mrOk);
        EXPECT_EQ(LoginUserName, "O'Brien");
        EXPECT_EQ(UserAllName, "O'Brien \"Jr\"");
        EXPECT_EQ(UserGroupId, 20);
        EXPECT_FALSE(UserIsAdmin);
    }
    TEditLogin form;
    EXPECT_EQ(logOnWithDialog(form, "petrov", "pw"), mrCancel);
    // The refusal also clears the group: the log-on before had left 20 here.
    EXPECT_EQ(UserGroupId, 0);
    EXPECT_EQ(answers.Asked().back().Text, "Для работы с сервером БД необходимы дополнительные права!");
    EXPECT_EQ(answers.Asked().back().Buttons, TMsgDlgButtons({mbCancel}));
}

// Log-on grants no hand-input right, whatever numbers the group holds: a
// dispatch database's groups may hold 31 to 34 for something else.
TEST_P(LoginTest, LogOnGrantsNoHandInputRights)
{
    for (int right = 31; right <= 34; ++right)
        addRight(10, right);
    // These are globals, so they are cleared first; a true value afterwards could only come from
    // the log-on.
    HandModeRightTS = HandValueRightTS = HandModeRightTM = HandValueRightTM = false;
    DBFullMode = false;
    TEditLogin form;
    ASSERT_EQ(logOnWithDialog(form, "ivanov", "secret"), mrOk);
    EXPECT_TRUE(UserIsAdmin);
    EXPECT_FALSE(HandModeRightTS);
    EXPECT_FALSE(HandValueRightTS);
    EXPECT_FALSE(HandModeRightTM);
    EXPECT_FALSE(HandValueRightTM);
    EXPECT_FALSE(DBFullMode);
}

TEST_P(LoginTest, WrongPasswordUnknownUserAndLetterCase)
{
    // Two wrong pairs and two that differ from the stored ones only in letter case. All four get
    // the same message, which does not tell whether the name or the password was at fault.
    struct Case {
        const char *name, *password;
    } cases[] = {{"ivanov", "wrong"}, {"nobody", "secret"}, {"IVANOV", "secret"}, {"ivanov", "SECRET"}};
    for (const auto &c : cases) {
        TEditLogin form;
        EXPECT_EQ(logOnWithDialog(form, c.name, c.password), mrCancel) << c.name;
        const auto &msg = answers.Asked().back();
        EXPECT_EQ(msg.Text,
                  QString("Пользователь \"") + c.name +
                      "\" не существует, Вы ввели неправильный пароль или Ваш доступ в систему запрещен!");
        EXPECT_EQ(msg.DlgType, mtError);
        EXPECT_EQ(msg.Buttons, TMsgDlgButtons({mbCancel}));
        // The password field is emptied after a refusal, so a second try starts from nothing.
        EXPECT_TRUE(form.Edit2->text().isEmpty());
    }
    EXPECT_EQ(base->UserTabNum, 0);
}

TEST_P(LoginTest, CraftedNamesLogNobodyIn)
{
    const char *crafted[][2] = {{"' OR '1'='1", "' OR '1'='1"},
                                {"ivanov' --", "x"},
                                {"ivanov", "' OR '1'='1"},
                                {"') OR ('1'='1", "') OR ('1'='1"},
                                {"ivanov')) OR ((NAME = 'ivanov", "x"}};
    // Each pair must meet the ordinary refusal, the same one a mistyped password gets.
    for (const auto &c : crafted) {
        TEditLogin form;
        EXPECT_EQ(logOnWithDialog(form, c[0], c[1]), mrCancel) << c[0];
        EXPECT_TRUE(answers.Asked().back().Text.startsWith("Пользователь \"")) << c[0];
    }
    EXPECT_EQ(base->UserTabNum, 0);
    EXPECT_EQ(UserGroupId, 0);
    // No query failed on the way: the values never became SQL.
    for (const auto &q : answers.Asked())
        EXPECT_NE(q.Kind, dkDetails) << q.Text.toStdString();
}

TEST_P(LoginTest, BlankNameAndPasswordLogNobodyIn)
{
    // This row has a NULL name and password but a group that holds right 27, so a blank entry
    // treated as equal to NULL would log on with full rights.
    addUser(4, QVariant(), QVariant(), 10, "Никто");
    TEditLogin form;
    EXPECT_EQ(logOnWithDialog(form, "", ""), mrCancel);
    EXPECT_EQ(base->UserTabNum, 0);
    // Asks the rights check directly with blank credentials, without the dialog in front of it.
    LoginUserName.clear();
    LoginPassword.clear();
    EXPECT_FALSE(UserHasRights(base->ADatabase, {27}));
}

TEST_P(LoginTest, WithdrawnUserCannotLogOn)
{
    // Password and group are in order here, so the "F" alone causes the refusal.
    addUser(5, "sidorov", "pw", 10, "Сидоров", QVariant(), "F");
    TEditLogin form;
    EXPECT_EQ(logOnWithDialog(form, "sidorov", "pw"), mrCancel);
}

TEST_P(LoginTest, AddressMustBeOneOfTheListed)
{
    addUser(6, "near", "pw", 10, "", ip + "0"); // the client's address is only a prefix
    // The client's address stands in the middle of the list, between a comma with a blank and a
    // semicolon.
    addUser(7, "listed", "pw", 10, "", "10.9.9.9, " + ip + ";1.2.3.4");
    {
        TEditLogin form;
        EXPECT_EQ(logOnWithDialog(form, "near", "pw"), mrCancel);
    }
    TEditLogin form;
    EXPECT_EQ(logOnWithDialog(form, "listed", "pw"), mrOk);
}

TEST_P(LoginTest, UserListedWithTheNetworkAddressLogsOn)
{
    // The machine's own network addresses, found without the program's help.
    QStringList network;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal())
            network << a.toString();
    if (network.isEmpty())
        GTEST_SKIP() << "this machine has no network address besides loopback";
    // All of the machine's addresses are listed, since the program may pick any one of them as its
    // own.
    addUser(8, "office", "pw", 10, "", "10.255.255.254, " + network.join(", "));
    // Listed by the address a host name maps to on a stock installation.
    addUser(9, "loop", "pw", 10, "", "127.0.1.1, 127.0.0.1");
    {
        TEditLogin form;
        EXPECT_EQ(logOnWithDialog(form, "loop", "pw"), mrCancel);
    }
    TEditLogin form;
    ASSERT_EQ(logOnWithDialog(form, "office", "pw"), mrOk);
    // The address recorded for the user is the one that was checked.
    EXPECT_TRUE(network.contains(text(base->ADatabase, "SELECT IP FROM USER_PSW WHERE TABNUM = 8")));
}

TEST(LoginDialog, PasswordShowsAsStars)
{
    TEditLogin form;
    // The keys are sent one by one, as typing would do. text() keeps the real characters while
    // displayText() gives what is seen on the screen.
    for (const char *c : {"p", "w", "d"})
        testsupport::TypeKey(form.Edit2, c[0], QLatin1String(c));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("pwd"));
    EXPECT_EQ(form.Edit2->displayText(), QStringLiteral("***"));
}

TEST(LoginAddress, ExactMatchAgainstTheList)
{
    struct Case {
        const char *ipadr, *ip;
        bool allowed;
    } cases[] = {
        {"", "10.0.0.1", true},
        {"   ", "10.0.0.1", true},
        {"10.0.0.1", "10.0.0.1", true},
        {"10.0.0.12", "10.0.0.1", false},
        {"110.0.0.1", "10.0.0.1", false},
        {"10.0.0.5,10.0.0.1", "10.0.0.1", true},
        {"10.0.0.5; 10.0.0.1 ", "10.0.0.1", true},
        {"10.0.0.5 10.0.0.10", "10.0.0.1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddressAllowed(c.ipadr, c.ip), c.allowed) << c.ipadr;
}

TEST_P(LoginTest, CommandLineLogsOnWithoutTheDialogAndHidesThePassword)
{
    // Writable arrays are needed, because the capture changes the argument's text in place.
    char arg0[] = "mnemoedit";
    char arg1[] = "ivanov/secret@15";
    char *argv[] = {arg0, arg1, nullptr};
    // Taken before the capture. The text shrinks from 16 characters to 10, so reading the old
    // length afterwards also covers the bytes behind the new terminator, where a remnant of the
    // password could stay.
    const size_t length = std::strlen("ivanov/secret@15");
    CaptureLogonArgument(2, argv);
    // The process list now shows no password.
    EXPECT_STREQ(arg1, "ivanov/@15");
    EXPECT_EQ(std::string(arg1, length).find("secret"), std::string::npos);
    EXPECT_EQ(LogonArgument(), "ivanov/secret@15");
    // No dialog handler is queued: the captured argument alone has to bring the form to mrOk.
    TEditLogin form;
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_EQ(LoginUserName, "ivanov");
    EXPECT_EQ(LoginPassword, "secret");
    EXPECT_EQ(base->UserTabNum, 1);
}

TEST_P(LoginTest, FailingCommandLineShowsTheDialogWithTheName)
{
    char arg0[] = "mnemoedit";
    char arg1[] = "ivanov";
    char *argv[] = {arg0, arg1, nullptr};
    CaptureLogonArgument(2, argv);
    TEditLogin form;
    QString shownName;
    // The answers are used in the order they were queued, so the message of the failed check comes
    // before the dialog.
    answers.Queue(mrCancel); // the failed check's message
    answers.QueueDialog([&](QDialog *) {
        // Read while the dialog is up, to show that the name from the command line was filled in.
        shownName = form.Edit1->currentText();
        form.Edit2->setText("secret");
        form.OKBtnClick();
        return TModalResult(form.ModalResult());
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_TRUE(answers.Asked()[0].Text.startsWith("Пользователь \"ivanov\""));
    EXPECT_EQ(shownName, "ivanov");
}

TEST(LoginArgument, Splitting)
{
    // The password ends at the next slash or at the first @, whichever comes first. So "a/b/c@1"
    // gives password b and no scheme, and "a/p@ss@7" gives password p and scheme "ss@7".
    struct Case {
        const char *arg, *user, *password, *scheme;
    } cases[] = {{"ivanov/secret@15", "ivanov", "secret", "15"},
                 {"ivanov", "ivanov", "", ""},
                 {"ivanov/secret", "ivanov", "secret", ""},
                 {"ivanov/", "ivanov", "", ""},
                 {"a/b/c@1", "a", "b", ""},
                 {"a/p@ss@7", "a", "p", "ss@7"}};
    for (const auto &c : cases) {
        QString user, password, scheme;
        SplitLogonArgument(c.arg, user, password, scheme);
        EXPECT_EQ(user, c.user) << c.arg;
        EXPECT_EQ(password, c.password) << c.arg;
        EXPECT_EQ(scheme, c.scheme) << c.arg;
    }
    char arg1[] = "u/pw/x@1";
    char *argv[] = {arg1, arg1, nullptr};
    CaptureLogonArgument(2, argv);
    // Only the password is cut out; the text after it moves up and stays readable.
    EXPECT_STREQ(arg1, "u//x@1");
    // The captured argument is kept outside any form, so it is dropped here; a later form could
    // otherwise log on with it.
    ClearLogonArgument();
}

TEST_P(LoginTest, ReconnectAndWithdrawnAccess)
{
    {
        TEditLogin form;
        ASSERT_EQ(logOnWithDialog(form, "ivanov", "secret"), mrOk);
    }
    exec(base->ADatabase, "UPDATE USER_PSW SET WENABLED = 'F' WHERE TABNUM = 1");
    TEditLogin form;
    form.Reconnect();
    // The form's own reconnection does not accept the withdrawn user: the result stays 0, not
    // mrOk.
    EXPECT_EQ(form.ModalResult(), 0);
    // The editor's reconnection: the after-log-on check ends the program.
    base->ADatabase->LogOff();
    ConnectSession(base->ADatabase, false);
    // One in all, so the form's Reconnect above did not end the program, only the check after
    // log-on did.
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(answers.Asked().back().Text, "Вам запрещена работа с сервером. Сеанс прекращен.");
}

TEST_P(LoginTest, UserHasRightsOnAnotherSession)
{
    // The rights check takes the credentials from these globals, so no dialog is needed, and it
    // reads the tables through the session it is given.
    LoginUserName = "O'Brien";
    LoginPassword = "pa'ss";
    TOracleSession other;
    other.LogonDatabase = mainDb->logon();
    other.LogOn();
    EXPECT_TRUE(UserHasRights(&other, {27}));
    EXPECT_FALSE(UserHasRights(&other, {14}));
    // One of the listed rights is enough: the user has 27 but not 14.
    EXPECT_TRUE(UserHasRights(&other, {14, 27}));
    LoginPassword = "wrong";
    EXPECT_FALSE(UserHasRights(&other, {27}));
    other.LogOff();
    // A closed session raises an error instead of returning false, so callers can tell it from a
    // missing right.
    EXPECT_THROW(UserHasRights(&other, {27}), EOracleError);
}

TEST_P(LoginTest, ShiftEndInTheCaption)
{
    ShowSmenaPassword = true;
    TIniFile(TempTmpFileName).WriteString("Login", "SHOWTIME", "1");
    TEditLogin form;
    form.Edit1->setEditText("ivanov");
    form.Edit2->setText("wrong");
    // The button is pressed without showing the form. The password is wrong, yet the caption still
    // gets the end of the shift.
    form.OKBtnClick();
    // Put back before the checks, because the switch is global and would change the captions of
    // later forms.
    ShowSmenaPassword = false;
    const QDateTime end = DateTimeToQt(ShiftEndTime);
    // Which of the two ends applies depends on the hour the test runs, so both are accepted.
    EXPECT_TRUE(end.time() == QTime(8, 0) || end.time() == QTime(20, 0)) << end.toString().toStdString();
    EXPECT_EQ(form.windowTitle(), end.toString("dd.MM.yyyy HH:mm:ss"));
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginTest, DBTEST_ENGINES);

} // namespace
