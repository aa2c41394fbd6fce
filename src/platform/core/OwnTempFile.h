#pragma once

// Temporary files of the program's own beside a file it writes: hidden, with
// the program's mark and its maker's process in the name, so that a clean-up
// takes no name a user would choose and none that a running save or job still
// holds.

#include <QString>

// A fresh name of that kind beside File: ".<name>.~mnemoedit.<pid>.<8 hex>".
QString ownTempName(const QString &file);

// What makes a temporary file held: its name claimed by this process and a
// lock on the file itself for as long as the hold lives, which a clean-up in
// another process, or on another machine sharing the folder, sees.
class TOwnTempHold
{
public:
    TOwnTempHold() = default;
    ~TOwnTempHold();
    TOwnTempHold(const TOwnTempHold &) = delete;
    TOwnTempHold &operator=(const TOwnTempHold &) = delete;

    // Makes an empty file (owner-only) under a fresh name beside File and
    // holds it; false with the system's reason in Why.
    bool Create(const QString &file, QString *why = nullptr);
    // Holds Name (one of ownTempName's) for a file that Path reaches now and
    // that is about to take Name by a rename: claim and lock come first, so
    // no clean-up finds it unheld under its new name.
    void Hold(const QString &name, const QString &path);
    // Lets it go; the file stays where it is.
    void Release();
    const QString &Name() const { return FName; }

private:
    QString FName;
    int FLock = -1;
};

// Removes the program's own temporary files of File left beside it by makers
// that hold them no more (a kill, a failed unlink), and nothing else.
void removeOwnLeftovers(const QString &file);
