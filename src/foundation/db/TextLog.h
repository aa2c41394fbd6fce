#pragma once

// Time-stamped text logs "<base name>.txt" that rotate through two older
// generations ("_OLD.txt", "_OLD_OLD.txt") once a file passes 64,000,000 bytes.

#include <QString>

// True when the line could be started; never raises.
bool WriteTextLog(const QString &BaseName, const QString &Text);
