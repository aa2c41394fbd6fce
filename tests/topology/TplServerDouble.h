#pragma once

// A topology server in the client's framing on 127.0.0.1 (a free port) that
// can split, pause, go silent and close its replies.

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <vector>

// One step of the double's answer: bytes to write after a pause, or a close.
struct TStep {
    int PauseMs = 0;
    QByteArray Bytes;
    bool Close = false;
};

// A server in the client's framing. Each request gets the next queued answer
// (no answer: silence); every request text is kept.
class TServerDouble : public QObject
{
public:
    TServerDouble()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    requests << QString::fromLatin1(s->readAll());
                    if (answers.empty())
                        return;
                    play(s, answers.front(), 0);
                    answers.pop_front();
                });
            }
        });
    }
    int port() const { return server.serverPort(); }
    void answer(std::vector<TStep> Steps) { answers.push_back(std::move(Steps)); }
    void reply(const QByteArray &Bytes) { answer({{0, Bytes, false}}); }

    QStringList requests;

private:
    void play(QTcpSocket *s, std::vector<TStep> Steps, std::size_t i)
    {
        if (i >= Steps.size())
            return;
        QTimer::singleShot(Steps[i].PauseMs, this, [this, s, Steps, i] {
            if (Steps[i].Close) {
                s->disconnectFromHost();
                return;
            }
            s->write(Steps[i].Bytes);
            s->flush();
            play(s, Steps, i + 1);
        });
    }

    QTcpServer server;
    std::deque<std::vector<TStep>> answers;
};

