#pragma once

#include "platform/core/OwnTempFile.h"

#include <QString>

// Takes a file from its name until it is put back or dropped, so that no
// reader finds it there meanwhile: it is renamed to one of the program's own
// temporary names beside it, held while it waits there. A symbolic link is
// followed: its target moves and the link stays (a save file writes through
// it again). Where the target cannot change (a read-only folder, file or
// share) the link itself is taken; where it could not move for another
// reason (the device failed) it is removed through the link, and the link
// is taken only when that fails too. Either way the name reaches no block of
// the old file. Put back when neither is called.
class TFileAside
{
public:
    explicit TFileAside(const QString &file);
    ~TFileAside();
    TFileAside(const TFileAside &) = delete;
    TFileAside &operator=(const TFileAside &) = delete;

    // False when the file is there but could not leave its name (Why says why).
    bool Ok() const { return FWhy.isEmpty(); }
    const QString &Why() const { return FWhy; }
    // The link was taken because its target could not move: Target is that
    // target and TargetWhy the reason. Dropping it removes the link.
    // A target removed through the link is not taken: nothing comes back.
    bool LinkTaken() const { return !FTargetWhy.isEmpty(); }
    const QString &Target() const { return FTarget; }
    const QString &TargetWhy() const { return FTargetWhy; }
    // The file goes for good.
    void Drop();
    // The file takes its name again, at once or never: false leaves it under
    // its own name, for RemoveLeftBehind, and Why gives the name it could not
    // take and the reason, a line each (as a failure's details go on).
    bool PutBack(QString *why = nullptr);
    // Removes the files earlier set-asides of File left where they could not
    // finish (a stop before the drop, a drop that failed) beside File and
    // beside its link's target: only the program's own names whose maker
    // holds them no more (removeOwnLeftovers), never one a save in this or
    // another process still waits on.
    static void RemoveLeftBehind(const QString &file);

private:
    bool takeAway(const QString &name, int *error);
    QString FName;  // the name it left
    QString FAside; // where it waits, empty when there was none
    TOwnTempHold FHold;
    QString FWhy;
    QString FTarget; // a link's target
    QString FTargetWhy;
};
// Removes the file a name reaches: a symbolic link's target goes and the
// link stays, so a later write goes through it again; only where the target
// cannot be removed does the link go in its place. False when the name still
// reaches a file.
bool removeThroughLink(const QString &file);
