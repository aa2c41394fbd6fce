#pragma once

// The scheme stream: a component resource header ("TMSB") followed by the
// binary object stream of the scheme box and its elements. The memory stream,
// reader and writer here carry the scheme's local folder, where elements keep
// side files, and the reader offers read errors to the user to ignore.

#include "platform/vcl/Streaming.h"

#include <QString>
#include <QStringList>

// Warnings met while a scheme stream is read or written (a missing picture
// file, a picture that cannot be drawn here): collected during the operation
// and shown once after it, never as a box in the middle of it.
class TStreamMessages
{
public:
    // Adds a message; one already collected is kept once.
    void Add(const QString &Text);
    const QStringList &Items() const { return FItems; }
    bool IsEmpty() const { return FItems.isEmpty(); }
    void Clear() { FItems.clear(); }
    // One warning box with every collected message, then the list is empty.
    void Show();

private:
    QStringList FItems;
};

class TMyMemoryStream : public TMemoryStream
{
public:
    TMyMemoryStream() = default;
    // CreateMMS: an empty stream tied to the folder (ending with a separator,
    // or empty for none).
    explicit TMyMemoryStream(const QString &ALocalPath) : FLocalPath(ALocalPath) {}

    QString FLocalPath;
    // What the last read or write collected; shown after it unless
    // ShowMessages is off (the caller then shows or inspects them itself).
    TStreamMessages Messages;
    bool ShowMessages = true;
    // An error of meaning (unknown class or property, bad value) ends the
    // read instead of being offered to the user: for reads that must get the
    // whole scheme or nothing.
    bool Strict = false;

    // Writes, at the position, the header for ResName and Instance with its
    // children; the header's size field is filled in afterwards.
    void MyWriteComponentRes(const QString &ResName, TComponent *Instance);
    // Checks the header at the position ("Invalid stream format", not offered
    // to the user), then reads the object stream into Instance as the root.
    TComponent *MyReadComponentRes(TComponent *Instance);
};

// The same to any stream (a save file): the writer is tied to LocalPath and
// collects its warnings in Messages, which the caller shows.
void MyWriteComponentRes(TStream *Stream, const QString &ResName, TComponent *Instance,
                         const QString &LocalPath, TStreamMessages &Messages);

class TMyReader : public TReader
{
public:
    // CreateMR.
    TMyReader(TStream *Stream, int BufSize, const QString &ALocalPath);

    bool FIgnoreAll = false;
    bool FStrict = false;
    QString FLocalPath;
    TStreamMessages *FMessages = nullptr;

    // The prompt: the error text and "Игнорировать?" with Yes, Cancel and Yes
    // to all; Yes to all ignores every further error of this read.
    bool Error(const QString &Message) override;
};

class TMyWriter : public TWriter
{
public:
    // CreateMW.
    TMyWriter(TStream *Stream, int BufSize, const QString &ALocalPath);

    QString FLocalPath;
    TStreamMessages *FMessages = nullptr;
};

// The local folder of the reader or writer in use, when it is the scheme's
// own; empty for a plain one (server storage, copies in memory).
QString FilerLocalPath(const TFiler *Filer);
// Whether Filer is the scheme reader or writer (side files belong to it).
bool IsSchemeFiler(const TFiler *Filer);
// Collects a warning for the operation of Filer; a plain reader (or none)
// gives it to the read report open around it, a plain writer shows it at once.
void AddStreamMessage(const TFiler *Filer, const QString &Text);
// Read reports show their warnings in one warning box (start-up).
void installReadReportBox();

// The component resource header. WriteComponentResHeader returns the
// position of the size field; ReadComponentResHeader leaves the stream at the
// object stream and returns its size, or throws EInvalidImage "Invalid stream
// format" (also when the size field exceeds the bytes that follow).
std::int64_t WriteComponentResHeader(TStream *Stream, const QString &ResName);
std::int64_t ReadComponentResHeader(TStream *Stream);

// Text form of a scheme stream with its header: the header is dropped for the
// text and rebuilt with the root's class name as the resource name.
void ObjectResourceToText(TStream *Input, TStream *Output);
void ObjectTextToResource(TStream *Input, TStream *Output);
// The text taken by value: moved in, it goes once decoded.
void ObjectTextToResource(QByteArray Text, TStream *Output);
