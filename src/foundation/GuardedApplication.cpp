/*
 * Runs event delivery inside a catch-all, so a failing handler ends in an error box instead of
 * ending the program.
 */
#include "foundation/GuardedApplication.h"

#include "foundation/VexDialogs.h"

bool DeliverGuarded(const std::function<bool()> &Deliver)
{
    // Filled in the handlers and shown after them, when the exception object is already gone.
    QString message;
    try {
        return Deliver();
    } catch (const Exception &e) {
        message = e.Message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Неизвестная ошибка.");
    }
    try {
        MessageDlgAtMouse(message, mtError, mbOK, 0);
    } catch (...) {
        // Nothing more can be told; the program goes on.
    }
    return false;
}

bool TGuardedApplication::notify(QObject *Receiver, QEvent *Event)
{
    return DeliverGuarded([&] { return QApplication::notify(Receiver, Event); });
}
