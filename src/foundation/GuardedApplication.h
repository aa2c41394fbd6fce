#pragma once

// The program's application object: an exception that leaves a menu command,
// a dialog slot or any other event handler is shown in an error box and the
// program goes on, as the class library's application handler does.

#include <QApplication>
#include <functional>

// Runs one delivery; an exception it raises is shown as an error box (the
// message through the dialog service) and false is returned.
bool DeliverGuarded(const std::function<bool()> &Deliver);

class TGuardedApplication : public QApplication
{
public:
    TGuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *Receiver, QEvent *Event) override;
};
