/*
 * Binds one absolute path to one hold, so that a write is judged by this object's own earlier read
 * of that path.
 */
#include "platform/core/HeldFile.h"

#include <QDir>
#include <QFileInfo>

// cleanPath works on the text alone: "/a/./b/../c" becomes "/a/c".
THeldFile::THeldFile(const QString &fileName)
    : FFileName(fileName.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()))
{
}

bool THeldFile::Holds(const QString &name) const
{
    // An object that holds nothing matches no name, the empty one included.
    if (FFileName.isEmpty() || name.isEmpty())
        return false;
    // A name the system cannot look at (a link loop) is compared as spelled.
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath()) == FFileName || sameFile(name, FFileName);
}

TReadOutcome THeldFile::Read(QByteArray &bytes, QString *why)
{
    return FHold.Read(FFileName, bytes, why);
}

bool THeldFile::Write(const QByteArray &bytes, QString *why, const std::function<bool()> &beforeReplace)
{
    return FHold.Write(FFileName, bytes, why, beforeReplace);
}
