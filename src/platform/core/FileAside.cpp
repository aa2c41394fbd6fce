#include "platform/core/FileAside.h"

#include "platform/core/WholeFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Whether an error of a look or a change of a name says nothing is there.
bool nothingThere(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

int renameFile(const QByteArray &from, const QByteArray &to)
{
    return renameThroughDeviceCalls(from.constData(), to.constData());
}

// A target that no rename or removal can change: a read-only folder, file
// or share. Any other failure (of the device, a full disk) is not the
// target's nature.
bool cannotChange(int error)
{
    return error == EROFS || error == EACCES || error == EPERM;
}

// Removes the file at Name, never a folder; true when none is there now. A
// name that cannot be looked at is removed all the same (a folder refuses).
bool removeFileAt(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    struct stat st;
    if (::lstat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return false;
    } else if (nothingThere(errno)) {
        return true;
    }
    return ::unlink(path.constData()) == 0 || nothingThere(errno);
}

} // namespace

TFileAside::TFileAside(const QString &file)
{
    FTarget = savedTarget(file);
    int error = 0;
    if (takeAway(FTarget, &error))
        return;
    struct stat st;
    if (FTarget != file && ::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A target that can change but would not move: its block goes
        // through the link, which stays for the next save to write through.
        if (!cannotChange(error) && removeFileAt(FTarget))
            return;
        // The target stays where it is: the link goes in its place.
        const int targetError = error;
        if (takeAway(file, &error)) {
            FTargetWhy = systemErrorText(targetError);
            return;
        }
    }
    FWhy = systemErrorText(error);
}

bool TFileAside::takeAway(const QString &name, int *error)
{
    FName = name;
    const QByteArray from = QFile::encodeName(name);
    struct stat st;
    // Nothing there to take away; a name that cannot be looked at is taken
    // all the same, and its rename tells.
    if (::lstat(from.constData(), &st) == 0 ? S_ISDIR(st.st_mode) : nothingThere(errno))
        return true;
    *error = EEXIST;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString aside = ownTempName(name);
        const QByteArray to = QFile::encodeName(aside);
        // A name in use, or one that cannot be looked at, is never replaced.
        if (::lstat(to.constData(), &st) == 0 || !nothingThere(errno))
            continue;
        // Held before it takes the name: no clean-up finds it there unheld.
        FHold.Hold(aside);
        if (renameFile(from, to) != 0) {
            *error = errno;
            FHold.Release();
            return nothingThere(*error);
        }
        FAside = aside;
        return true;
    }
    return false;
}

TFileAside::~TFileAside()
{
    PutBack();
}

void TFileAside::Drop()
{
    // One that stays is removed by the next RemoveLeftBehind.
    if (!FAside.isEmpty())
        ::unlink(QFile::encodeName(FAside).constData());
    FAside.clear();
    FHold.Release();
}

bool TFileAside::PutBack(QString *why)
{
    if (FAside.isEmpty())
        return true;
    // Tried once: a later try could put the old file over a new one written
    // meanwhile (a box shown after a failure runs the event loop).
    const QString aside = FAside;
    FAside.clear();
    const bool back = renameFile(QFile::encodeName(aside), QFile::encodeName(FName)) == 0;
    const int error = errno;
    // One left under its own name is the next clean-up's.
    FHold.Release();
    if (back)
        return true;
    if (why)
        *why = QDir::toNativeSeparators(FName) + QStringLiteral("\r\n") + systemErrorText(error);
    return false;
}

void TFileAside::RemoveLeftBehind(const QString &file)
{
    removeOwnLeftovers(file);
    const QString target = savedTarget(file);
    if (target != file)
        removeOwnLeftovers(target);
}

bool removeThroughLink(const QString &file)
{
    const QString target = savedTarget(file);
    if (removeFileAt(target))
        return true;
    if (target == file)
        return false;
    return ::unlink(QFile::encodeName(file).constData()) == 0;
}
