// Statements on PostgreSQL run through libpq: the placeholders it numbers,
// and the verdict of a COPY when the server's replies go wrong. A server
// double on 127.0.0.1 speaks just enough of the protocol to take a
// connection and a COPY, then answers the copy's end as each case says; a
// reply that never ends must not hold the program: the wait is bounded and
// the connection reported broken.

#include "platform/db/PgBinaryExec.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <future>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

enum class TAfterCopy {
    Completes,      // CommandComplete and ReadyForQuery: a sound server
    AsksAgain,      // another CopyInResponse: the copy can never end
    EndlessResults, // CommandComplete without end, never ReadyForQuery
    Closes,         // the connection closed under the copy
};

class TPgDouble
{
public:
    explicit TPgDouble(TAfterCopy After) : FAfter(After)
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(FListen, 1);
        socklen_t n = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &n);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { serve(); });
    }
    ~TPgDouble()
    {
        ::shutdown(FListen, SHUT_RDWR);
        FThread.join();
        ::close(FListen);
    }
    int Port() const { return FPort; }

private:
    static void put32(QByteArray &b, quint32 v)
    {
        const quint32 n = htonl(v);
        b.append(reinterpret_cast<const char *>(&n), 4);
    }
    static QByteArray message(char Type, const QByteArray &Body)
    {
        QByteArray m(1, Type);
        put32(m, quint32(Body.size() + 4));
        return m + Body;
    }
    static QByteArray parameter(const char *Name, const char *Value)
    {
        return message('S', QByteArray(Name) + '\0' + QByteArray(Value) + '\0');
    }
    bool readExactly(int Fd, char *To, std::size_t Size)
    {
        while (Size > 0) {
            const ssize_t got = ::recv(Fd, To, Size, 0);
            if (got <= 0)
                return false;
            To += got;
            Size -= std::size_t(got);
        }
        return true;
    }
    // The next message's type, its body skipped; 0 when the peer is gone.
    char readMessage(int Fd)
    {
        char type = 0;
        quint32 length = 0;
        if (!readExactly(Fd, &type, 1) || !readExactly(Fd, reinterpret_cast<char *>(&length), 4))
            return 0;
        QByteArray body(int(ntohl(length)) - 4, '\0');
        return body.isEmpty() || readExactly(Fd, body.data(), std::size_t(body.size())) ? type : 0;
    }
    static bool send(int Fd, const QByteArray &Bytes)
    {
        return ::send(Fd, Bytes.constData(), std::size_t(Bytes.size()), MSG_NOSIGNAL) == Bytes.size();
    }
    void serve()
    {
        const int fd = ::accept(FListen, nullptr, nullptr);
        if (fd < 0)
            return;
        quint32 length = 0;
        QByteArray startup;
        if (readExactly(fd, reinterpret_cast<char *>(&length), 4)) {
            startup.resize(int(ntohl(length)) - 4);
            readExactly(fd, startup.data(), std::size_t(startup.size()));
        }
        const QByteArray ready = message('Z', "I");
        QByteArray auth;
        put32(auth, 0);
        send(fd, message('R', auth) + parameter("server_version", "15.0") +
                     parameter("client_encoding", "UTF8") + parameter("standard_conforming_strings", "on") +
                     ready);
        // The COPY statement: the copy starts, text format, no columns named.
        if (readMessage(fd) == 'Q')
            send(fd, message('G', QByteArray("\0\0\0", 3)));
        const QByteArray complete = message('C', QByteArray("COPY 1") + '\0');
        for (char type; (type = readMessage(fd)) != 0;) {
            if (FAfter == TAfterCopy::Closes && type == 'd')
                break;
            if (type != 'c' && type != 'f')
                continue;
            if (FAfter == TAfterCopy::Completes)
                send(fd, complete + ready);
            else if (FAfter == TAfterCopy::AsksAgain)
                send(fd, message('G', QByteArray("\0\0\0", 3)));
            else if (FAfter == TAfterCopy::EndlessResults)
                while (send(fd, complete)) {
                }
        }
        ::close(fd);
    }

    TAfterCopy FAfter;
    int FListen = -1;
    int FPort = 0;
    std::thread FThread;
};

} // namespace

TEST(PgBinaryExec, CopyRepliesThatDoNotEndAreBoundedAndTheConnectionReportedBroken)
{
    struct Case {
        const char *Name;
        TAfterCopy After;
        bool Ok;
    } cases[] = {
        {"completes", TAfterCopy::Completes, true},
        {"asks for the copy again", TAfterCopy::AsksAgain, false},
        {"sends results without end", TAfterCopy::EndlessResults, false},
        {"closes the connection under the copy", TAfterCopy::Closes, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TPgDouble server(c.After);
        const QByteArray conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=d user=u sslmode=disable "
                                                   "gssencmode=disable connect_timeout=10")
                                        .arg(server.Port())
                                        .toUtf8();
        PGconn *conn = PQconnectdb(conninfo.constData());
        ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
        QString error;
        auto verdict = std::async(std::launch::async, [&] {
            return PgCopySend(conn, QStringLiteral("COPY T (A) FROM STDIN"), "1\n", error) &&
                   PgCopyResult(conn, error);
        });
        // A guard against a hang, not a measurement.
        if (verdict.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
            ADD_FAILURE() << "the verdict never came";
            std::_Exit(1);
        }
        EXPECT_EQ(verdict.get(), c.Ok) << error.toStdString();
        if (!c.Ok) {
            EXPECT_TRUE(error.startsWith(QLatin1String("ORA-03113"))) << error.toStdString();
            // Given up: the driver's next statement fails at once.
            PGresult *r = PQexec(conn, "ROLLBACK");
            EXPECT_NE(PQresultStatus(r), PGRES_COMMAND_OK);
            PQclear(r);
            EXPECT_EQ(PQstatus(conn), CONNECTION_BAD);
        }
        PQfinish(conn);
    }
}

TEST(PgBinaryExec, PlaceholdersOutsideQuotesAreNumbered)
{
    struct Case {
        const char *sql, *numbered;
    };
    for (const Case &c : {Case{"INSERT INTO T (A, B) VALUES (?, ?)", "INSERT INTO T (A, B) VALUES ($1, $2)"},
                          Case{"UPDATE T SET A = ? WHERE B = 'why?' AND C = ?",
                               "UPDATE T SET A = $1 WHERE B = 'why?' AND C = $2"},
                          Case{"UPDATE \"T?\" SET A = ?", "UPDATE \"T?\" SET A = $1"},
                          Case{"UPDATE T SET A = 'it''s?' , B = ?", "UPDATE T SET A = 'it''s?' , B = $1"}})
        EXPECT_EQ(PgNumberedPlaceholders(QString::fromUtf8(c.sql)), QString::fromUtf8(c.numbered)) << c.sql;
}
