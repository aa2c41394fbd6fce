/*
 * Appends one stamped line per call, opening and closing the file each time, then renames the
 * files once the current one has grown too large. The result tells only whether the file opened;
 * later failures do not change it.
 */
#include "foundation/db/TextLog.h"

#include "platform/core/AnsiText.h"

#include <QDateTime>
#include <QFile>

bool WriteTextLog(const QString &BaseName, const QString &Text)
{
    bool started = false;
    try {
        const QString name = BaseName + QLatin1String(".txt");
        qint64 size = 0;
        {
            // This block closes the file before the renaming below.
            QFile f(name);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
                return false;
            started = true;
            const QString line =
                QDateTime::currentDateTime().toString(QStringLiteral("dd:MM:yy hh.mm.ss.zzz")) +
                QStringLiteral(" > ") + Text + QStringLiteral("  \r\n");
            f.write(toAnsi(line));
            f.flush();
            size = f.size();
        }
        // Counted in the 128-byte units of the text buffer.
        if (size / 128 > 500000) {
            const QString old = BaseName + QLatin1String("_OLD.txt");
            const QString oldOld = BaseName + QLatin1String("_OLD_OLD.txt");
            if (QFile::exists(old)) {
                // QFile::rename does not overwrite, so the oldest file goes first and each name is
                // free when needed.
                if (QFile::exists(oldOld))
                    QFile::remove(oldOld);
                QFile::rename(old, oldOld);
            }
            QFile::rename(name, old);
        }
    } catch (...) {
    }
    return started;
}
