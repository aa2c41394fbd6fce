/*
 * Sorts the outcome of one stat call into four answers, from which the other functions here
 * decide, so that absence is judged by the same errno test throughout. The backup function looks
 * first and copies second, and the copy is tried even where the look failed.
 */
#include "platform/core/FilePresence.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

TPresence filePresence(const QString &name, QString *why)
{
    if (name.isEmpty())
        return TPresence::Absent;
    struct stat st;
    if (::stat(QFile::encodeName(name).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? TPresence::Folder : TPresence::File;
    // Saved at once, since a later library call may overwrite errno.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        return TPresence::Absent;
    if (why)
        *why = systemErrorText(error);
    return TPresence::Unknown;
}

bool mayBeThere(const QString &name)
{
    return filePresence(name) != TPresence::Absent;
}

bool mayBeAFile(const QString &name)
{
    const TPresence presence = filePresence(name);
    return presence == TPresence::File || presence == TPresence::Unknown;
}

TBackupOutcome keepBackupOfFile(const QString &file, const QString &backup, QString *why)
{
    // Held apart from why: a failed look followed by a good copy must not leave a reason behind.
    QString looked;
    const TPresence presence = filePresence(file, &looked);
    if (presence == TPresence::Absent || presence == TPresence::Folder)
        return TBackupOutcome::Kept;
    const TBackupOutcome kept = keepBackupCopy(file, backup, why);
    // A file that could not be looked at is not found by the copy either:
    // the look's reason is the one to give.
    if (kept == TBackupOutcome::NotMade && presence == TPresence::Unknown && why)
        *why = looked;
    return kept;
}
