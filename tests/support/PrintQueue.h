#pragma once

// A system print queue of the test program's own: a CUPS scheduler started
// on a socket in a temporary folder, with one queue (colour, duplex, A5 to
// A3) that is the default destination and writes what it is sent nowhere.
// The print support asks the scheduler named when it first loads, so the
// queue is made before the first test: a test program that wants it says
//   const testsupport::PrintQueue *const gQueue = testsupport::PrintQueue::Install();
// at namespace scope, and every test of that program then sees this queue
// and no other. Where none can be made (no scheduler installed, it did not
// start, or MNEMO_TEST_PRINT_QUEUE=none to run as on a bare machine) the
// printers are the machine's own and Why() says why. The scheduler keeps
// every document it took, so a test sees what reached the queue, and the
// jobs it was given.

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace testsupport
{

class PrintQueue : public ::testing::Environment
{
public:
    static PrintQueue *Install();
    ~PrintQueue() override;

    void SetUp() override;
    void TearDown() override;

    // The queue's name; empty when it could not be made.
    QString Name() const { return FName; }
    QString Why() const { return FWhy; }
    // The documents the queue took, as the scheduler keeps them, oldest first.
    QStringList Documents() const;
    // Takes the queue away as an administrator would, and makes it again;
    // the reason when the scheduler refused, else empty.
    QString Remove() const;
    QString Restore() const;
    // Makes the queue refuse as a scheduler does: every job (it accepts none),
    // or a job's document (its printer takes no PDF, so the job is made and
    // its document turned away). Restore() takes it back. The reason when
    // the scheduler refused this, else empty.
    enum class Refusal { Jobs, Documents };
    QString Refuse(Refusal What) const;

    struct Job {
        int Id = 0;
        QString Title;
        bool Ended = false; // completed, cancelled or aborted
    };
    // The queue's jobs, as the scheduler keeps them, oldest first.
    QList<Job> Jobs() const;

private:
    PrintQueue();
    bool start();
    QString admin(const QStringList &Args) const;

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<QProcess> FScheduler;
    QString FName, FWhy;
};

} // namespace testsupport
