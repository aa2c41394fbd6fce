/*
 * Saves a component tree as one resource, a short header followed by the binary object stream, and
 * reads it back or converts it to and from text. The writing functions put zero in the header's
 * size field, write the objects and then seek back to fill in the length, so the target stream
 * must allow seeking. Warnings met on the way are routed by the kind of filer in use: a scheme
 * reader or writer with a message list adds to that list, which the memory stream shows as one box
 * when its operation ends.
 */
#include "elements/model/MyControl_Stream.h"

#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"

#include <cstring>

namespace
{

const QString msgInvalidFormat = QStringLiteral("Invalid stream format");

constexpr std::uint16_t RawDataResType = 10;
constexpr std::uint16_t ResMemoryFlags = 0x1030;
constexpr int MaxResNameLength = 63;

std::uint32_t le32(const std::uint8_t *p)
{
    // The top byte is made unsigned before the shift, because shifting a byte of 0x80 or more by
    // 24 would run into the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

void putLE32(QByteArray &b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char(std::uint8_t(v >> (8 * i))));
}

} // namespace

std::int64_t WriteComponentResHeader(TStream *Stream, const QString &ResName)
{
    // The header takes the name's length plus 10 bytes: marker, two type bytes, name, closing
    // zero, two flag bytes and four size bytes. ReadComponentResHeader relies on the same sum.
    QByteArray header;
    header.append(char(0xFF));
    header.append(char(RawDataResType & 0xFF));
    header.append(char(RawDataResType >> 8));
    header.append(toAnsi(ResName.left(MaxResNameLength).toUpper()));
    header.append('\0');
    header.append(char(ResMemoryFlags & 0xFF));
    header.append(char(ResMemoryFlags >> 8));
    putLE32(header, 0);
    Stream->WriteBytes(header);
    // The size field is the last four bytes just written, still zero here.
    return Stream->Position() - 4;
}

std::int64_t ReadComponentResHeader(TStream *Stream)
{
    const std::int64_t start = Stream->Position();
    const std::int64_t available = Stream->Size() - start;
    std::uint8_t h[256] = {};
    const std::int64_t got = Stream->Read(h, 255);
    auto fail = [&]() -> std::int64_t {
        // The position is put back before the throw, so a caller that catches the error finds the
        // stream as it was.
        Stream->SetPosition(start);
        throw EInvalidImage(msgInvalidFormat);
    };

    std::int64_t dataStart = -1;
    std::int64_t dataSize = 0;
    if (got >= 3 && h[0] == 0xFF && le16(h + 1) == RawDataResType) {
        // $FF, type, zero-terminated name, memory flags, size.
        const void *zero = std::memchr(h + 3, 0, std::size_t(got - 3));
        if (!zero)
            return fail();
        const std::int64_t nameLen = static_cast<const std::uint8_t *>(zero) - (h + 3);
        // With a four-letter name the closing zero is at byte 7, the flags at 8, the size at 10
        // and the objects at 14, which is 4 + 10.
        dataStart = nameLen + 10;
        if (dataStart > got)
            return fail();
        dataSize = le32(h + dataStart - 4);
    } else if (got >= 48 && le32(h) == 0 && le32(h + 4) == 32 && le32(h + 8) == 0xFFFF &&
               le32(h + 12) == 0xFFFF && le16(h + 40) == 0xFFFF && le16(h + 42) == RawDataResType) {
        // A 32-bit resource file: the empty entry, then the raw-data entry.
        dataSize = le32(h + 32);
        const std::int64_t headerSize = le32(h + 36);
        if (headerSize < 16)
            return fail();
        // The second entry begins at byte 32 and its header size counts from there, so a header of
        // 32 bytes puts the data at byte 64.
        dataStart = 32 + headerSize;
    } else {
        return fail();
    }
    // The first test guards the second: once dataStart fits, the subtraction cannot go below zero.
    if (dataStart > available || dataSize > available - dataStart)
        return fail();
    Stream->SetPosition(start + dataStart);
    return dataSize;
}

void TStreamMessages::Add(const QString &Text)
{
    if (!Text.isEmpty() && !FItems.contains(Text))
        FItems << Text;
}

void TStreamMessages::Show()
{
    if (FItems.isEmpty())
        return;
    const QString text = FItems.join(QStringLiteral("\r\n"));
    // Emptied before the box opens, so a message that arrives while it is up belongs to the next
    // showing.
    FItems.clear();
    MessageDlgAtMouse(text, mtWarning, mbOK, 0);
}

namespace
{
// Shows what an operation collected when it ends, also when it fails.
struct MessagesAfter {
    TMyMemoryStream *S;
    ~MessagesAfter()
    {
        if (S->ShowMessages)
            S->Messages.Show();
    }
};
} // namespace

void TMyMemoryStream::MyWriteComponentRes(const QString &ResName, TComponent *Instance)
{
    Messages.Clear();
    // Declared before the other locals and so destroyed after them: the box appears when the work
    // is over, on a normal return and on an exception alike.
    MessagesAfter after{this};
    ::MyWriteComponentRes(this, ResName, Instance, FLocalPath, Messages);
}

void MyWriteComponentRes(TStream *Stream, const QString &ResName, TComponent *Instance,
                         const QString &LocalPath, TStreamMessages &Messages)
{
    const std::int64_t sizeField = WriteComponentResHeader(Stream, ResName);
    const std::int64_t begin = Stream->Position();
    {
        TMyWriter writer(Stream, 4096, LocalPath);
        writer.FMessages = &Messages;
        writer.WriteDescendent(Instance, nullptr);
        writer.FlushBuffer(); // a failed write raises here, not lost in the destructor
    }
    // Read only after the writer has flushed, since up to 4096 bytes could still sit in its buffer
    // and the size would come out short.
    const std::int64_t end = Stream->Position();
    Stream->SetPosition(sizeField);
    QByteArray size;
    putLE32(size, std::uint32_t(end - begin));
    Stream->WriteBytes(size);
    Stream->SetPosition(end);
}

TComponent *TMyMemoryStream::MyReadComponentRes(TComponent *Instance)
{
    Messages.Clear();
    MessagesAfter after{this};
    // What elements report while they are read and loaded joins the list.
    TReadReport report([this](const QString &Text) { Messages.Add(Text); });
    // Has to run before the reader starts, because it moves the stream past the header to the
    // first object byte.
    ReadComponentResHeader(this);
    TMyReader reader(this, 4096, FLocalPath);
    reader.FMessages = &Messages;
    reader.FStrict = Strict;
    return reader.ReadRootComponent(Instance);
}

TMyReader::TMyReader(TStream *Stream, int BufSize, const QString &ALocalPath)
    : TReader(Stream, BufSize), FLocalPath(ALocalPath)
{
}

bool TMyReader::Error(const QString &Message)
{
    // True means the error is ignored and reading goes on. An earlier "Yes to all" is honoured
    // first; a strict read refuses without opening a box.
    if (FIgnoreAll)
        return true;
    if (FStrict)
        return false;
    const TModalResult r = MessageDlgAtMouse(Message + QStringLiteral("\r\nИгнорировать?"), mtWarning,
                                             {mbYes, mbCancel, mbYesToAll}, 0);
    if (r == mrYesToAll) {
        FIgnoreAll = true;
        return true;
    }
    return r == mrYes;
}

TMyWriter::TMyWriter(TStream *Stream, int BufSize, const QString &ALocalPath)
    : TWriter(Stream, BufSize), FLocalPath(ALocalPath)
{
}

QString FilerLocalPath(const TFiler *Filer)
{
    if (auto *r = dynamic_cast<const TMyReader *>(Filer))
        return r->FLocalPath;
    if (auto *w = dynamic_cast<const TMyWriter *>(Filer))
        return w->FLocalPath;
    return {};
}

bool IsSchemeFiler(const TFiler *Filer)
{
    return dynamic_cast<const TMyReader *>(Filer) || dynamic_cast<const TMyWriter *>(Filer);
}

void AddStreamMessage(const TFiler *Filer, const QString &Text)
{
    // A scheme reader whose list is not set falls through to the read report, and a scheme writer
    // without a list to the box at once.
    TStreamMessages *m = nullptr;
    if (auto *r = dynamic_cast<const TMyReader *>(Filer))
        m = r->FMessages;
    else if (auto *w = dynamic_cast<const TMyWriter *>(Filer))
        m = w->FMessages;
    if (m)
        m->Add(Text);
    else if (!dynamic_cast<const TWriter *>(Filer))
        TReadReport::Add(Text); // a plain read reports once, when it ends
    else
        MessageDlgAtMouse(Text, mtWarning, mbOK, 0);
}

void installReadReportBox()
{
    TReadReport::ShowHook() = [](const QStringList &Items) {
        TStreamMessages m;
        for (const QString &t : Items)
            m.Add(t);
        m.Show();
    };
}

void ObjectResourceToText(TStream *Input, TStream *Output)
{
    ReadComponentResHeader(Input);
    ObjectBinaryToText(Input, Output);
}

void ObjectTextToResource(TStream *Input, TStream *Output)
{
    // Takes what lies between the position and the end; a position past the end counts as no text.
    const std::int64_t n = std::max<std::int64_t>(0, Input->Size() - Input->Position());
    QByteArray text(qsizetype(n), Qt::Uninitialized);
    Input->ReadBuffer(text.data(), n);
    ObjectTextToResource(std::move(text), Output);
}

void ObjectTextToResource(QByteArray Text, TStream *Output)
{
    // The header is named by the root's class; the object stream follows it
    // straight from the text, without a copy in between.
    const QString className = TextObjectClassName(Text);
    if (className.isEmpty()) {
        // Without a class name there is nothing to name the header by. The text is converted into
        // a throwaway stream so that the converter can raise its own error while Output stays
        // untouched; if it raises none, the general error follows.
        TMemoryStream binary;
        ObjectTextToBinary(std::move(Text), &binary); // says what is wrong
        throw EReadError(msgInvalidFormat);
    }
    const std::int64_t sizeField = WriteComponentResHeader(Output, className);
    const std::int64_t begin = Output->Position();
    ObjectTextToBinary(std::move(Text), Output);
    const std::int64_t end = Output->Position();
    Output->SetPosition(sizeField);
    QByteArray size;
    putLE32(size, std::uint32_t(end - begin));
    Output->WriteBytes(size);
    Output->SetPosition(end);
}
