#pragma once

// Whether a name reaches a file, as far as a look at it tells: for the
// places where a file's presence decides a question, a backup or a deletion.
// Only the system's answer that there is no such name (ENOENT, ENOTDIR)
// makes a file absent. A look that fails another way (EIO, ESTALE, ELOOP,
// EACCES) says nothing of the file: it may be there, and keeps every
// question, backup and care a file that is there gets. Whether a file can be
// read, or is missing for its reader, only the one reader tells
// (readFileWhole).

#include "platform/core/WholeFile.h"

#include <QString>

enum class TPresence {
    Absent,  // no such name (a link is followed: one that leads nowhere too)
    File,    // a file or anything else that is not a folder
    Folder,  // a folder
    Unknown, // the look failed: the file may be there
};

// What a look at Name finds; Why gets the system's reason of a failed look.
TPresence filePresence(const QString &name, QString *why = nullptr);
// A file, a folder or a name that could not be looked at.
bool mayBeThere(const QString &name);
// A file or a name that could not be looked at: neither absent nor a folder.
bool mayBeAFile(const QString &name);
// keepBackupCopy of a file unless it is known to be absent or is a folder
// (then there is nothing to keep and the answer is Kept): a file that cannot
// be looked at gets its backup tried like any other, and a failed backup
// stops what would replace it.
TBackupOutcome keepBackupOfFile(const QString &file, const QString &backup, QString *why = nullptr);
