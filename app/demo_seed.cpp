// Prepares the embedded server database of a demo working folder: one
// administrator who may edit every scheme, and a viewer version that allows
// server saves. Does nothing when the database already has users.
//
//   mnemo-demo-seed <folder>     (user and password from MNEMO_DEMO_USER and
//                                 MNEMO_DEMO_PASSWORD, default admin/admin)

#include "foundation/db/OracleBase.h"
#include "foundation/db/md5hash.h"
#include "platform/db/OracleQuery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <cstdio>

namespace
{

void exec(TOracleSession &s, const QString &sql, const QVariantMap &vars = {})
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(sql);
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    q.Execute();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mnemo-demo-seed <working folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString user = qEnvironmentVariable("MNEMO_DEMO_USER", QStringLiteral("admin"));
    const QString password = qEnvironmentVariable("MNEMO_DEMO_PASSWORD", QStringLiteral("admin"));
    try {
        TFOracleBase base(nullptr, folder);
        TOracleSession &s = *base.ADatabase;
        s.LogOn();
        TOracleQuery q;
        q.Session = &s;
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM USER_PSW"));
        q.Execute();
        if (q.FieldAsInteger(QStringLiteral("N")) > 0)
            return 0;
        exec(s,
             QStringLiteral("INSERT INTO USER_PSW (TABNUM, NAME, PWD, GROUPID, ALLNAME, WENABLED) "
                            "VALUES (1, :N, :P, 1, :N, 'T')"),
             {{QStringLiteral("N"), user}, {QStringLiteral("P"), PasswordHash(password, true)}});
        // 27: work with the server; 14: full rights over schemes.
        exec(s, QStringLiteral("INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (1, 27)"));
        exec(s, QStringLiteral("INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (1, 14)"));
        exec(s, QStringLiteral("INSERT INTO PROGRAMMEXE (PRNAME, PRDATE_TIME) VALUES ('PTUVAK_O.EXE', :T)"),
             {{QStringLiteral("T"), QDateTime::currentDateTime()}});
        s.Commit();
        std::printf("demo user %s created in %s\n", qPrintable(user), qPrintable(s.DisplayDatabase()));
    } catch (const EOracleError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
