#pragma once

// A file kept by one object that writes it again later (a library, a list, a
// memo): its name together with what this object's own reads of it were.
// The object reads and writes the file only through it, so what it made of a
// failed read never replaces the file (TFileHold).

#include "platform/core/WholeFile.h"

#include <QByteArray>
#include <QString>

#include <functional>

class THeldFile
{
public:
    // Holds nothing: Holds is false for every name.
    THeldFile() = default;
    // The name is made absolute against the current folder now; a link in
    // it is kept as a link.
    explicit THeldFile(const QString &fileName);

    const QString &FileName() const { return FFileName; }
    // Whether Name reaches the file held (any spelling, a link followed).
    bool Holds(const QString &name) const;

    // The one reader; missing, read whole or unreadable is decided there.
    TReadOutcome Read(QByteArray &bytes, QString *why = nullptr);
    // Whether this holder's last read failed.
    bool Failed() const { return FHold.Failed(); }
    // Why this holder may not write the file: its last read failed and the
    // file is still there. Empty otherwise.
    QString Refusal() const { return FHold.Refusal(FFileName); }
    // Before a write of a holder whose last read failed: the file read whole
    // again (TFileHold::Reread).
    bool Reread(QByteArray &fresh) { return FHold.Reread(FFileName, fresh); }
    // The one writer, refused while Refusal says so.
    bool Write(const QByteArray &bytes, QString *why = nullptr,
               const std::function<bool()> &beforeReplace = {});
    // For writers without a box of their own (TFileHold::TellRefused).
    bool TellRefused() { return FHold.TellRefused(FFileName); }
    // Says a failed last read where nothing else shows it, once.
    void TellFailedRead() { FHold.TellFailedRead(FFileName); }

private:
    QString FFileName;
    TFileHold FHold;
};
