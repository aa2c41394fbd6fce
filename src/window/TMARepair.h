#pragma once

// Repairs of the TMAs the elements of a scheme are bound to: a type prefix
// that does not fit the element ("Исправить неверные ТМА") and a replacement
// of digits 3-5 ("Заменить 3-5 знаки в ТМА").

#include <QList>
#include <QString>

class TMyControl;
class TOracleSession;

// The prefix (type and second character) an element's TMA should have, or
// an empty string when it fits: switching devices take 0x, measurements 1x,
// other elements that are not live 5x.
QString CorrectedTMAPrefix(const TMyControl *E);

// Renames every wrongly typed TMA of Elements in MAIN and its satellite rows,
// in one transaction: each old TMA gets one new number, the next free of its
// new prefix, and every element holding it takes it. On a failure nothing is
// changed, in the database or the elements, and Error says why. Renamed
// gets the number of TMAs renamed.
bool CorrectWrongTMAs(TOracleSession *Session, const QList<TMyControl *> &Elements, QString &Error,
                      int *Renamed = nullptr);

// Gives every element whose TMA has A as characters 3-5 the TMA with B there
// instead; A and B must be three characters. The number of elements changed.
int ReplaceTMADigits3to5(const QList<TMyControl *> &Elements, const QString &A, const QString &B);
