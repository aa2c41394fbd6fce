#include "platform/core/FileAside.h"

#include "platform/core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Where a save file puts the new content of a name: a link's target,
// followed as far as it goes even when it is not there.
QString finalTarget(const QString &file)
{
    QFileInfo name(file);
    for (int depth = 0; depth < 128 && name.isSymLink(); ++depth)
        name.setFile(name.symLinkTarget());
    return name.filePath();
}

int renameFile(const QByteArray &from, const QByteArray &to)
{
    return renameThroughDeviceCalls(from.constData(), to.constData());
}

// The name a file waits under while it is set aside: its own and eight hex digits.
QString asideName(const QString &file)
{
    return file + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

TFileAside::TFileAside(const QString &file)
{
    FTarget = finalTarget(file);
    int error = 0;
    if (takeAway(FTarget, &error))
        return;
    struct stat st;
    if (FTarget != file && ::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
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
    if (::lstat(from.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return true; // nothing there to take away
    *error = EEXIST;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString aside = asideName(name);
        const QByteArray to = QFile::encodeName(aside);
        if (::lstat(to.constData(), &st) == 0)
            continue; // a name in use is never replaced
        if (renameFile(from, to) != 0) {
            *error = errno;
            return false;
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
}

bool TFileAside::PutBack(QString *why)
{
    if (FAside.isEmpty())
        return true;
    // Tried once: a later try could put the old file over a new one written
    // meanwhile (a box shown after a failure runs the event loop).
    const QString aside = FAside;
    FAside.clear();
    if (renameFile(QFile::encodeName(aside), QFile::encodeName(FName)) == 0)
        return true;
    if (why)
        *why = QDir::toNativeSeparators(FName) + QStringLiteral("\r\n") + systemErrorText(errno);
    return false;
}

void TFileAside::RemoveLeftBehind(const QString &file)
{
    QStringList names{file};
    const QString target = finalTarget(file);
    if (target != file)
        names << target;
    for (const QString &name : names) {
        const QFileInfo info(name);
        const QRegularExpression left(QStringLiteral("^") + QRegularExpression::escape(info.fileName()) +
                                      QStringLiteral("\\.[0-9a-f]{8}$"));
        const QDir dir = info.absoluteDir();
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            if (!left.match(entry).hasMatch())
                continue;
            const QByteArray path = QFile::encodeName(dir.filePath(entry));
            struct stat st;
            // A link left there goes itself, not what it leads to.
            if (::lstat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
                ::unlink(path.constData());
        }
    }
}

bool removeThroughLink(const QString &file)
{
    const QString target = finalTarget(file);
    const QByteArray to = QFile::encodeName(target);
    struct stat st;
    if (::lstat(to.constData(), &st) != 0)
        return true; // nothing there
    if (!S_ISDIR(st.st_mode) && (::unlink(to.constData()) == 0 || errno == ENOENT))
        return true;
    if (target == file)
        return false;
    return ::unlink(QFile::encodeName(file).constData()) == 0;
}
