/*
 * Stores components in a binary form that opens with "TPF0", loads them back, and converts that
 * form to and from an indented text. Writing runs from TStream::WriteComponent into a buffered
 * TWriter that goes through an object's properties and children; TReader walks the same layout and
 * builds the objects again. The two converters work on bytes and tokens alone and create no
 * components. Reader and converters share thread-local state: a nesting counter, a cache of
 * property names and a stack of open error reports. A writer must be flushed before its stream is
 * used directly, and a reader puts its stream's position right only when it is destroyed.
 */
#include "platform/vcl/Streaming.h"

#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"
#include "platform/vcl/Extended80.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

const QString msgReadError = QStringLiteral("Stream read error");
const QString msgWriteError = QStringLiteral("Stream write error");
const QString msgInvalidFormat = QStringLiteral("Invalid stream format");
// In the reader this text mostly travels in EPropertyError, which ReadProperty survives by
// skipping the value. The read and format texts above travel there in EReadError, which it passes
// on, because then the bytes themselves are cut or malformed.
const QString msgInvalidValue = QStringLiteral("Invalid property value");

// Deepest nesting of objects, lists and collections a stream may have; a
// hostile stream must not exhaust the call stack.
constexpr int MaxNesting = 200;

// Counts one level of recursion for as long as the guard lives. Put it first in a function that
// can call itself on stream data.
class NestingGuard
{
public:
    explicit NestingGuard(int &depth) : FDepth(depth)
    {
        if (++FDepth > MaxNesting) {
            // The destructor does not run when a constructor throws, so the step is taken back
            // here. At depth 200 the count goes to 201, fails the test and returns to 200 before
            // the throw.
            --FDepth;
            throw EReadError(msgInvalidFormat);
        }
    }
    ~NestingGuard() { --FDepth; }
    // A copy would take one level off twice for a single step up.
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;

private:
    int &FDepth;
};

// One counter per thread for the reader, the skipping code and both converters. A read started
// inside another read goes on counting from the outer depth, since both use up the same call
// stack.
thread_local int readNesting = 0;

// Property names repeat from element to element: while a stream is read, the
// bytes of a name and the class it was found on give the property again
// without decoding the name or searching the class's table. One lives for the
// outermost read, while no class gains properties.
// Elements of one class store their properties in one order, so each entry
// remembers the one that followed it last time: that guess is checked first.
class TPropNameCache
{
public:
    // A null Class marks a free slot, which is how a search knows where to stop. Next points at
    // another element of the same table.
    struct Entry {
        const TMetaClass *Class = nullptr;
        std::string Bytes;
        QString Name;
        const TPropInfo *Info = nullptr;
        Entry *Next = nullptr;
        // Compares the raw bytes, so a name spelled in other letter case does not match and gets
        // an entry of its own.
        bool is(const TMetaClass *cls, const char *p, int len) const
        {
            return Class == cls && Bytes.size() == std::size_t(len) && std::memcmp(Bytes.data(), p, len) == 0;
        }
    };
    // Tries the remembered successor first and falls back on the hash. A miss leaves FLast alone,
    // so the add() that follows links the new entry behind the right one.
    const Entry *lookup(const TMetaClass *cls, const char *p, int len)
    {
        // If "Top" followed "Left" in the previous element, then after "Left" a single comparison
        // confirms "Top" and no hash is computed.
        if (FLast && FLast->Next && FLast->Next->is(cls, p, len)) {
            FLast = FLast->Next;
            return FLast;
        }
        Entry *e = slot(cls, p, len);
        if (e)
            follows(e);
        return e;
    }
    // Linear probing: starts at the hashed slot and walks on, wrapping at the end, until it meets
    // the name or a free slot. The loop has no other end, so it relies on add() keeping free slots
    // in the table.
    const Entry *find(const TMetaClass *cls, const char *p, int len) const
    {
        for (std::size_t i = hash(cls, p, len);; i = (i + 1) & Mask) {
            const Entry &e = FSlots[i];
            if (!e.Class)
                return nullptr;
            if (e.Class == cls && e.Bytes.size() == std::size_t(len) &&
                std::memcmp(e.Bytes.data(), p, len) == 0)
                return &e;
        }
    }
    // Remembers a decoded name and its property. Once 256 of the 512 slots are taken, or when the
    // name is there already, nothing is added; such names are simply decoded and searched for
    // again at each meeting.
    void add(const TMetaClass *cls, const char *p, int len, const QString &name, const TPropInfo *info)
    {
        if (FCount * 2 >= Size || find(cls, p, len)) // half full at most: a miss ends soon
            return;
        std::size_t i = hash(cls, p, len);
        while (FSlots[i].Class)
            i = (i + 1) & Mask;
        // Next is left at null by this assignment; it is filled when some entry is found or added
        // after this one.
        FSlots[i] = {cls, std::string(p, std::size_t(len)), name, info};
        ++FCount;
        follows(&FSlots[i]);
    }

private:
    // The cast only drops the const that find() put on; the table itself is not const here.
    Entry *slot(const TMetaClass *cls, const char *p, int len)
    {
        return const_cast<Entry *>(find(cls, p, len));
    }
    // Makes the entry the successor of the previous one. The last property of one element thus
    // leads to the first of the next, and a run of equal elements becomes a ring of links.
    void follows(Entry *e)
    {
        if (FLast)
            FLast->Next = e;
        FLast = e;
    }
    Entry *FLast = nullptr;

    // Size must stay a power of two: the mask then does the work of a remainder, for example 515 &
    // 511 = 3.
    static constexpr std::size_t Size = 512, Mask = Size - 1;
    // The class address goes into the start value so that the same name on two classes tends to
    // land in different slots. The final shift mixes high bits into the few low ones the mask
    // keeps.
    static std::size_t hash(const TMetaClass *cls, const char *p, int len)
    {
        std::uint64_t h = 1469598103934665603ull ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(cls));
        for (int i = 0; i < len; ++i)
            h = (h ^ std::uint8_t(p[i])) * 1099511628211ull;
        return std::size_t(h ^ (h >> 29)) & Mask;
    }
    // Sized once and not to be grown: FLast, the Next links and the reader's FKnownName all point
    // into it.
    std::vector<Entry> FSlots = std::vector<Entry>(Size);
    std::size_t FCount = 0;
};

// Null while no read is running. The outermost ReadRootComponent sets it and clears it again on
// leaving, by return or by exception.
thread_local TPropNameCache *propNameCache = nullptr;

// Appends the value lowest byte first whatever the order of the machine. It shifts the unsigned
// form so that the sign plays no part: the 32-bit value 300 gives the bytes 2C 01 00 00.
template <class T> void putLE(QByteArray &out, T value)
{
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.append(char(std::uint8_t(u >> (8 * i))));
}

// Builds the value byte by byte, so the address needs no alignment. The caller must have made sure
// that sizeof(T) bytes are there. FE FF read as a 16-bit integer gives -2.
template <class T> T getLE(const char *p)
{
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        u |= U(std::uint8_t(p[i])) << (8 * i);
    return static_cast<T>(u);
}

// True for an empty run as well, so callers need no separate test for a length of zero.
bool allBelow128(const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (std::uint8_t(p[i]) >= 128)
            return false;
    return true;
}

// Short and long 8-bit strings: ASCII as it is; any other byte is from the
// ANSI code page of files written before Unicode.
QString decode8bit(const char *p, qsizetype n)
{
    return allBelow128(p, n) ? QString::fromLatin1(p, n) : fromAnsi(p, n);
}

// The throws of the per-byte readers stay out of line, so the readers
// themselves inline into their callers.
[[noreturn, gnu::cold, gnu::noinline]] void throwReadError()
{
    throw EReadError(msgReadError);
}
[[noreturn, gnu::cold, gnu::noinline]] void throwInvalidFormat()
{
    throw EReadError(msgInvalidFormat);
}

} // namespace

// ---------------------------------------------------------------------------
// TStream

TStream::~TStream() = default;

// All or nothing for the caller: a short read becomes an exception, though the buffer may already
// hold part of the data. A negative count is refused before Read is called.
void TStream::ReadBuffer(void *Buffer, std::int64_t Count)
{
    if (Count < 0 || Read(Buffer, Count) != Count)
        throw EReadError(msgReadError);
}

void TStream::WriteBuffer(const void *Buffer, std::int64_t Count)
{
    if (Count < 0 || Write(Buffer, Count) != Count)
        throw EWriteError(msgWriteError);
}

// A Count of 0 means the whole source from its beginning; another count copies from where the
// source stands. Data goes through the local buffer in pieces: 150000 bytes move as 65536, 65536
// and 18928. A source that ends early throws after the earlier pieces have been written.
std::int64_t TStream::CopyFrom(TStream *Source, std::int64_t Count)
{
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    std::int64_t left = Count;
    char buf[65536];
    while (left > 0) {
        const std::int64_t n = std::min<std::int64_t>(left, sizeof buf);
        Source->ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        left -= n;
    }
    return Count;
}

// WriteDescendent flushes before it returns, so a failed write throws from here instead of being
// swallowed by the writer's destructor.
void TStream::WriteComponent(TComponent *Instance)
{
    TWriter writer(this, 4096);
    writer.WriteDescendent(Instance, nullptr);
}

// Fills Instance, or creates the root when it is null. The reader's destructor leaves the stream
// just behind the component, so another one stored after it can be read next.
TComponent *TStream::ReadComponent(TComponent *Instance)
{
    TReader reader(this, 4096);
    return reader.ReadRootComponent(Instance);
}

// ---------------------------------------------------------------------------
// TMemoryStream

std::int64_t TMemoryStream::Read(void *Buffer, std::int64_t Count)
{
    // Seek may leave the position beyond the end, which makes the difference negative, hence the
    // lower bound. With 10 bytes and position 8, a request for 5 gives 2; at position 12 it gives
    // 0.
    const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(Count, FData.size() - FPosition));
    if (n > 0)
        std::memcpy(Buffer, FData.constData() + FPosition, std::size_t(n));
    FPosition += n;
    return n;
}

// Overwrites in place and grows the data only when the write passes the end: 5 bytes at position 8
// of a 10-byte stream make it 13 long.
std::int64_t TMemoryStream::Write(const void *Buffer, std::int64_t Count)
{
    if (Count <= 0)
        return 0;
    const std::int64_t end = FPosition + Count;
    if (end > FData.size())
        FData.resize(qsizetype(end));
    std::memcpy(FData.data() + FPosition, Buffer, std::size_t(Count));
    FPosition = end;
    return Count;
}

// Positions before the start become 0, but there is no upper limit: a position past the end is
// allowed, Read gives nothing there and Write extends the data.
std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin)
{
    std::int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : FData.size();
    FPosition = std::max<std::int64_t>(0, base + Offset);
    return FPosition;
}

// A negative size counts as 0. When the stream is cut, the position is pulled back to the new end.
void TMemoryStream::SetSize(std::int64_t NewSize)
{
    FData.resize(qsizetype(std::max<std::int64_t>(0, NewSize)));
    if (FPosition > FData.size())
        FPosition = FData.size();
}

void TMemoryStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

// Sets aside memory without changing size or position. A request below the present capacity or
// beyond half the size type's range is ignored, so this works as a hint.
void TMemoryStream::Reserve(std::int64_t Capacity)
{
    if (Capacity > FData.capacity() && Capacity <= std::numeric_limits<qsizetype>::max() / 2)
        FData.reserve(qsizetype(Capacity));
}

// Leaves the position at the start. Code that hands over finished output and wants to go on
// appending has to move it to the end itself.
void TMemoryStream::SetBytes(QByteArray Bytes)
{
    FData = std::move(Bytes);
    FPosition = 0;
}

// Takes the source from its beginning, wherever it stood. The bytes go into a separate array
// first, so a failed read leaves the present content as it was.
void TMemoryStream::LoadFromStream(TStream *Stream)
{
    Stream->SetPosition(0);
    QByteArray data(qsizetype(Stream->Size()), Qt::Uninitialized);
    Stream->ReadBuffer(data.data(), data.size());
    SetBytes(std::move(data));
}

void TMemoryStream::SaveToStream(TStream *Stream) const
{
    Stream->WriteBuffer(FData.constData(), FData.size());
}

void TMemoryStream::LoadFromFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, f.errorString()));
    SetBytes(f.readAll());
}

// Writes the whole content whatever the position is; the reason for a failure becomes part of the
// exception's text.
void TMemoryStream::SaveToFile(const QString &FileName) const
{
    QString why;
    if (!writeFileWhole(FileName, FData, &why))
        throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, why));
}

// ---------------------------------------------------------------------------
// TSaveFileStream

std::int64_t TSaveFileStream::Read(void *Buffer, std::int64_t Count)
{
    if (Count <= 0)
        return 0;
    // A read the device fails after some bytes gives those first: the next
    // one tells the error, which is the device's own, not a stream that
    // looks cut or malformed.
    auto *to = static_cast<char *>(Buffer);
    std::int64_t got = 0;
    while (got < Count) {
        const qint64 n = FFile.read(to + got, Count - got);
        // errno is read straight after the failed call, before something else can change it.
        if (n < 0)
            throw EReadError(deviceErrorText(errno));
        // End of file: the caller gets the short count, which ReadBuffer turns into an exception.
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Keeps two marks: FAsked is how far the writes were meant to reach, FSize how far the file object
// took them. If 50 bytes are written at 100 and only 20 are accepted, FAsked is 150 and FSize 120.
std::int64_t TSaveFileStream::Write(const void *Buffer, std::int64_t Count)
{
    if (Count <= 0)
        return 0;
    FAsked = std::max<std::int64_t>(FAsked, FFile.pos() + Count);
    const qint64 n = FFile.write(static_cast<const char *>(Buffer), Count);
    if (n > 0)
        FSize = std::max<std::int64_t>(FSize, FFile.pos());
    // An error comes back as 0 bytes, so WriteBuffer sees a short count and throws.
    return std::max<qint64>(n, 0);
}

// An offset from the end counts from FSize, the extent this stream has recorded, not from a size
// asked of the file.
std::int64_t TSaveFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin)
{
    const std::int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? Position() : FSize;
    if (!FFile.seek(base + Offset))
        throw EWriteError(msgWriteError); // the flush before the seek failed
    return Position();
}

std::int64_t TSaveFileStream::Position() const
{
    return FFile.pos();
}

void TSaveFileStream::SetSize(std::int64_t NewSize)
{
    if (!FFile.resize(NewSize))
        throw EStreamError(msgWriteError);
    // Both marks restart from the new size. Otherwise a file cut on purpose would still be
    // expected to have its old length.
    FSize = FAsked = NewSize;
}

// Checks against the larger mark, so that a write that was asked for but not taken in full still
// counts as missing.
bool TSaveFileStream::AllOnDisk()
{
    return allOnDisk(FFile, std::max(FSize, FAsked));
}

QString TSaveFileStream::FailureText()
{
    return writeFailureText(FFile, std::max(FSize, FAsked));
}

// ---------------------------------------------------------------------------
// TFiler

TFiler::TFiler(TStream *Stream, int BufSize) : FStream(Stream), FBufSize(BufSize) {}

TFiler::~TFiler() = default;

// ---------------------------------------------------------------------------
// TWriter

TWriter::TWriter(TStream *Stream, int BufSize) : TFiler(Stream, BufSize)
{
    // At least 64 bytes, so a zero or negative BufSize still gives a working buffer.
    FBuffer.resize(std::max(BufSize, 64));
}

// A last resort. Code that must learn of a failed write calls FlushBuffer itself beforehand, as
// WriteDescendent and textToBinary do.
TWriter::~TWriter()
{
    try {
        FlushBuffer();
    } catch (...) {
        // A destructor must not throw; a failed flush shows as a short stream.
    }
}

// Flushes first, because the bytes already buffered come before these in the stream. A block
// smaller than the buffer then waits in it, and a larger one goes straight to the stream: with a
// buffer of 4096, 100 bytes are kept and 5000 are passed on.
void TWriter::writeLarge(const void *Buffer, std::int64_t Count)
{
    if (Count <= 0)
        return;
    FlushBuffer();
    if (Count < FBuffer.size()) {
        std::memcpy(FBuffer.data(), Buffer, std::size_t(Count));
        FBufLen = qsizetype(Count);
    } else {
        FStream->WriteBuffer(Buffer, Count);
    }
}

void TWriter::FlushBuffer()
{
    if (FBufLen == 0)
        return;
    // The buffer is empty even when the stream refuses it.
    const qsizetype n = std::exchange(FBufLen, 0);
    // FBufLen is already 0 here, so if this throws, the destructor's flush does not send the same
    // bytes a second time.
    FStream->WriteBuffer(FBuffer.constData(), n);
}

// The position as if nothing were buffered: a stream at 1000 with 24 bytes waiting gives 1024.
std::int64_t TWriter::Position() const
{
    return FStream->Position() + FBufLen;
}

void TWriter::WriteValue(TValueType Value)
{
    const char b = char(Value);
    Write(&b, 1);
}

void TWriter::WriteBoolean(bool Value)
{
    WriteValue(Value ? vaTrue : vaFalse);
}

// There is no kind of its own for a character: it is stored as a string of one, and ReadChar
// insists on that length.
void TWriter::WriteChar(QChar Value)
{
    WriteString(QString(Value));
}

// Picks the narrowest kind that holds the value; ReadInt64 takes back whichever it finds. 100 is
// stored as vaInt8 with one byte, 200 as vaInt16 with C8 00, and -129 needs vaInt16 too.
void TWriter::WriteInteger(std::int64_t Value)
{
    // Built on the stack: a scheme writes millions of integers.
    char b[1 + sizeof(std::int64_t)];
    int size = 0;
    // The type of v decides how many bytes follow the kind: the casts at the calls below are what
    // select the width.
    auto put = [&b, &size](TValueType type, auto v) {
        using U = std::make_unsigned_t<decltype(v)>;
        const U u = static_cast<U>(v);
        b[0] = char(type);
        for (std::size_t i = 0; i < sizeof(U); ++i)
            b[1 + i] = char(std::uint8_t(u >> (8 * i)));
        size = int(1 + sizeof(U));
    };
    if (Value >= -128 && Value <= 127)
        put(vaInt8, std::int8_t(Value));
    else if (Value >= -32768 && Value <= 32767)
        put(vaInt16, std::int16_t(Value));
    else if (Value >= std::numeric_limits<std::int32_t>::min() &&
             Value <= std::numeric_limits<std::int32_t>::max())
        put(vaInt32, std::int32_t(Value));
    else
        put(vaInt64, Value);
    Write(b, size);
}

void TWriter::WriteFloat(double Value)
{
    std::uint8_t ext[ExtendedSize + 1];
    ext[0] = vaExtended;
    doubleToExtended(Value, ext + 1);
    Write(ext, sizeof ext);
}

void TWriter::WriteSingle(float Value)
{
    QByteArray b;
    b.append(char(vaSingle));
    putLE<std::uint32_t>(b, std::bit_cast<std::uint32_t>(Value));
    Write(b.constData(), b.size());
}

void TWriter::WriteCurrency(double Value)
{
    QByteArray b;
    b.append(char(vaCurrency));
    putLE<std::int64_t>(b, std::llround(Value * 10000.0));
    Write(b.constData(), b.size());
}

// The eight bytes are the same as WriteDouble's. The kind differs, and the text form depends on
// it: a vaDate gets the suffix 'd' there.
void TWriter::WriteDate(double Value)
{
    QByteArray b;
    b.append(char(vaDate));
    putLE<std::uint64_t>(b, std::bit_cast<std::uint64_t>(Value));
    Write(b.constData(), b.size());
}

void TWriter::WriteDouble(double Value)
{
    QByteArray b;
    b.append(char(vaDouble));
    putLE<std::uint64_t>(b, std::bit_cast<std::uint64_t>(Value));
    Write(b.constData(), b.size());
}

// Four words have kinds of their own and take a single byte, in whatever letter case they come.
// ReadIdent returns its fixed spelling, so "TRUE" comes back as "True".
void TWriter::WriteIdent(const QString &Ident)
{
    if (Ident.compare(u"False", Qt::CaseInsensitive) == 0)
        WriteValue(vaFalse);
    else if (Ident.compare(u"True", Qt::CaseInsensitive) == 0)
        WriteValue(vaTrue);
    else if (Ident.compare(u"Null", Qt::CaseInsensitive) == 0)
        WriteValue(vaNull);
    else if (Ident.compare(u"nil", Qt::CaseInsensitive) == 0)
        WriteValue(vaNil);
    else {
        WriteValue(vaIdent);
        WriteStr(Ident);
    }
}

// Chooses the shortest form. Equal UTF-8 and UTF-16 lengths mean plain ASCII, stored as vaString
// up to 255 bytes and vaLString beyond. One ASCII and one Cyrillic letter take 3 bytes, less than
// the 4 of UTF-16, and go out as vaUTF8String.
void TWriter::WriteString(const QString &Value)
{
    const QByteArray utf8 = Value.toUtf8();
    QByteArray b;
    if (utf8.size() < Value.size() * 2) {
        if (utf8.size() != Value.size()) { // some byte of 128 or more
            b.append(char(vaUTF8String));
            putLE<std::int32_t>(b, std::int32_t(utf8.size()));
        } else if (utf8.size() <= 255) {
            b.append(char(vaString));
            b.append(char(std::uint8_t(utf8.size())));
        } else {
            b.append(char(vaLString));
            putLE<std::int32_t>(b, std::int32_t(utf8.size()));
        }
        b.append(utf8);
    } else {
        // Reached when UTF-8 saves nothing: two Cyrillic letters need 4 bytes either way. An empty
        // string comes here too, since 0 is not less than 0, and is stored with a count of zero.
        // The count is in UTF-16 units, not bytes.
        b.append(char(vaWString));
        putLE<std::int32_t>(b, std::int32_t(Value.size()));
        for (QChar c : Value)
            putLE<std::uint16_t>(b, c.unicode());
    }
    Write(b.constData(), b.size());
}

// Head and data are written separately, which spares a second copy of what may be a large block.
void TWriter::WriteBinary(const QByteArray &Data)
{
    QByteArray b;
    b.append(char(vaBinary));
    putLE<std::int32_t>(b, std::int32_t(Data.size()));
    Write(b.constData(), b.size());
    Write(Data.constData(), Data.size());
}

// Stores the names of the members present, in ordinal order, and an empty name as the end mark.
// Bits 5 gives the names of ordinals 0 and 2. Bits without a name in the enumeration are not
// written.
void TWriter::WriteSet(const TEnumInfo &Info, std::uint32_t Bits)
{
    WriteValue(vaSet);
    for (int i = 0; i < Info.Names.size() && i < 32; ++i)
        if (Bits & (std::uint32_t(1) << i))
            WriteStr(Info.Names[i]);
    WriteStr(QString());
}

void TWriter::WriteStr(const QString &Value)
{
    // Property and class names are short ASCII: written from the stack in
    // one piece, without a converted copy.
    if (Value.size() <= 255) {
        // One length byte and at most 255 characters, which fills the array exactly.
        char b[256];
        const QChar *u = Value.constData();
        const qsizetype n = Value.size();
        qsizetype i = 0;
        for (; i < n && u[i].unicode() < 0x80; ++i)
            b[i + 1] = char(u[i].unicode());
        // The loop reached the end, so every character was ASCII. Otherwise the half-filled array
        // is dropped and the name is converted below.
        if (i == n) {
            b[0] = char(std::uint8_t(n));
            Write(b, n + 1);
            return;
        }
    }
    QByteArray utf8 = Value.toUtf8();
    // The length is a single byte, so a longer name is cut to what it can tell.
    if (utf8.size() > 255)
        utf8.truncate(255);
    const char len = char(std::uint8_t(utf8.size()));
    Write(&len, 1);
    Write(utf8.constData(), utf8.size());
}

void TWriter::WriteSignature()
{
    Write("TPF0", 4);
}

// No byte at all for flags of 0. A reader knows a prefix by its four high bits being set; without
// one, the same place holds the length of the class name, which therefore has to stay below 240.
void TWriter::WritePrefix(int Flags, int ChildPos)
{
    if (Flags == 0)
        return;
    const char prefix = char(0xF0 | (Flags & 0x0F));
    Write(&prefix, 1);
    if (Flags & ffChildPos)
        WriteInteger(ChildPos);
}

void TWriter::WriteDescendent(TComponent *Root, TComponent *)
{
    // Set before anything is written: writeProperty looks up event handlers on the root's class,
    // and writeComponentData hands the root to GetChildren.
    FRoot = Root;
    WriteSignature();
    WriteComponent(Root);
    FlushBuffer();
}

// Marks the component as being written for the length of the call. The mark is taken off only if
// this call put it on, so a nested call on the same component does not end the outer one's state
// early.
void TWriter::WriteComponent(TComponent *Component)
{
    const bool wasWriting = Component->ComponentState().contains(csWriting);
    Component->IncludeState(csWriting);
    try {
        Component->WriteState(this);
    } catch (...) {
        if (!wasWriting)
            Component->ExcludeState(csWriting);
        throw;
    }
    if (!wasWriting)
        Component->ExcludeState(csWriting);
}

// Lays out one record: class name, object name, properties, a zero byte, the children as records
// of the same shape, and another zero byte. ReadData counts on these two end marks, which are
// written even when there are no properties or children.
void writeComponentData(TWriter *Writer, TComponent *Instance)
{
    // Flags of 0 write nothing, so the record starts with the class name.
    Writer->WritePrefix(0, 0);
    Writer->WriteStr(Instance->ClassName());
    Writer->WriteStr(Instance->Name());
    Writer->WriteProperties(Instance);
    Writer->WriteListEnd();
    Instance->GetChildren([Writer](TComponent *Child) { Writer->WriteComponent(Child); }, Writer->Root());
    Writer->WriteListEnd();
}

// FPropPath already ends in a dot, so "Font." and "Name" make "Font.Name".
void TWriter::writePropName(const QString &Name)
{
    WriteStr(FPropPath.isEmpty() ? Name : FPropPath + Name);
}

// Published properties come first, then those the object defines itself. A property without a
// setter is still written if it holds an object, since that object can be filled in place when
// read.
void TWriter::WriteProperties(const TPersistent *Instance)
{
    for (const TPropInfo *p : Instance->ClassType()->Properties())
        if (p->isStored(Instance) && (p->hasSetter() || p->Kind == tkClass))
            writeProperty(Instance, *p);
    const_cast<TPersistent *>(Instance)->DefineProperties(this);
}

// Writes one property, or nothing when its value is the default, empty or null. The name goes out
// only after that decision, because a name without a value would put a reader out of step.
void TWriter::writeProperty(const TPersistent *Instance, const TPropInfo &Info)
{
    if (Info.isOrdinal()) {
        const std::int64_t v = Info.getOrd(Instance);
        if (Info.HasDefault && v == Info.Default)
            return;
        writePropName(Info.Name);
        switch (Info.Kind) {
        case tkEnumeration:
            if (Info.IsBoolean)
                WriteBoolean(v != 0);
            else if (Info.Enum && v >= 0 && v < Info.Enum->Names.size())
                WriteIdent(Info.Enum->Names[int(v)]);
            else
                WriteInteger(v);
            break;
        case tkSet:
            WriteSet(*Info.Enum, std::uint32_t(v));
            break;
        case tkChar:
        case tkWChar:
            WriteChar(QChar(char16_t(v)));
            break;
        // Integer kinds: a value listed in the property's table of identifiers is stored by name,
        // and readPropValue turns it back through the same table. Other values go out as numbers.
        default: {
            QString ident;
            if (Info.Idents && Info.Idents->toIdent(v, ident))
                WriteIdent(ident);
            else
                WriteInteger(v);
        }
        }
        return;
    }
    if (Info.Kind == tkFloat) {
        const double v = Info.getFloat(Instance);
        // Zero is left out, so on reading the property keeps the value the object was created
        // with, unless WriteEmpty asks for it to be stored.
        if (v == 0.0 && !Info.WriteEmpty)
            return;
        writePropName(Info.Name);
        switch (Info.FloatType) {
        case ftSingle:
            WriteSingle(float(v));
            break;
        case ftCurr:
            WriteCurrency(v);
            break;
        default:
            WriteFloat(v);
        }
        return;
    }
    if (Info.isString()) {
        const QString v = Info.getStr(Instance);
        if (v.isEmpty() && !Info.WriteEmpty)
            return;
        writePropName(Info.Name);
        WriteString(v);
        return;
    }
    if (Info.Kind == tkMethod) {
        // Only handlers the root publishes by name can be read back; handlers
        // the editor sets up at run time have none and are not written.
        const QString handler = Info.getStr(Instance);
        if (handler.isEmpty() || !FRoot || !FRoot->ClassType()->HasMethod(handler))
            return;
        writePropName(Info.Name);
        WriteIdent(handler);
        return;
    }
    if (Info.Kind == tkClass && Info.getObj) {
        const TPersistent *obj = Info.getObj(Instance);
        if (!obj)
            return;
        // Tested before the general case: a collection is written as one value with its items,
        // while another object has its properties spread out under dotted names.
        if (auto *coll = dynamic_cast<const TCollection *>(obj)) {
            writePropName(Info.Name);
            WriteCollection(coll);
            return;
        }
        // The path grows for the nested object and returns to its old value afterwards, on an
        // exception too. Nested objects add up, as in "Title.Font.".
        const QString old = FPropPath;
        FPropPath += Info.Name + u'.';
        try {
            WriteProperties(obj);
        } catch (...) {
            FPropPath = old;
            throw;
        }
        FPropPath = old;
    }
}

// Each item is a list of properties between a begin mark and a zero byte, and a last zero byte
// ends the collection. A null collection comes out as an empty one.
void TWriter::WriteCollection(const TCollection *Value)
{
    WriteValue(vaCollection);
    if (Value)
        for (int i = 0; i < Value->Count(); ++i) {
            WriteListBegin();
            const QString old = FPropPath;
            // Names inside an item are relative to the item. Without clearing the path, "Width" in
            // a collection under "Grid." would be stored as "Grid.Width".
            FPropPath.clear();
            WriteProperties(Value->Items(i));
            FPropPath = old;
            WriteListEnd();
        }
    WriteListEnd();
}

// The writing half of a call that serves both directions; the reading callback is ignored here.
// WriteData has to write exactly one value, because readers expect one value after each name.
void TWriter::DefineProperty(const QString &Name, const TReaderProc &, const TWriterProc &WriteData,
                             bool HasData)
{
    if (HasData && WriteData) {
        writePropName(Name);
        WriteData(this);
    }
}

void TWriter::DefineBinaryProperty(const QString &Name, const TStreamProc &, const TStreamProc &WriteData,
                                   bool HasData)
{
    if (!HasData || !WriteData)
        return;
    writePropName(Name);
    // The block's length comes before its bytes, so the callback's output is gathered in memory
    // first.
    TMemoryStream data;
    WriteData(&data);
    WriteBinary(data.Bytes());
}

// ---------------------------------------------------------------------------
// TReadReport

namespace
{
// The innermost open report of this thread. Reports form a stack through FOuter, so they must be
// closed in the reverse order of opening, as local variables are.
thread_local TReadReport *gReadReport = nullptr;
// The names the reads inside the outermost open report met: paste and undo
// read thousands of single elements, each would otherwise build its own
// table and decode every name again.
thread_local std::unique_ptr<TPropNameCache> gReportNames;
} // namespace

TReadReport::TReadReport(TSink Sink) : FOuter(gReadReport), FSink(std::move(Sink))
{
    gReadReport = this;
}

TReadReport::~TReadReport()
{
    gReadReport = FOuter;
    // The names are shared by the reads under the outermost report and go away with it.
    if (!FOuter)
        gReportNames.reset();
    // An inner report without a sink has collected nothing, since Add passes it over. What remains
    // to be shown here are the texts of an outermost report that has no sink.
    if (FOuter || FSink || FItems.isEmpty())
        return;
    // Reports from a destructor: nothing may leave it.
    try {
        if (ShowHook())
            ShowHook()(FItems);
    } catch (...) {
    }
}

// Hands a message to the open reports, or shows it at once when none is open. A list keeps equal
// texts once, so a thousand elements with the same trouble give one line; a sink receives each of
// them.
void TReadReport::Add(const QString &Text)
{
    if (Text.isEmpty())
        return;
    // The innermost report with a sink, or else the outermost one.
    TReadReport *r = gReadReport;
    while (r && !r->FSink && r->FOuter)
        r = r->FOuter;
    if (!r) {
        if (ShowHook())
            ShowHook()(QStringList{Text});
        return;
    }
    if (r->FSink)
        r->FSink(Text);
    else if (!r->FItems.contains(Text))
        r->FItems << Text;
}

bool TReadReport::IsOpen()
{
    return gReadReport != nullptr;
}

// One hook for the whole process, while the reports are kept per thread. It starts out empty, and
// messages that would go to it are then dropped.
std::function<void(const QStringList &)> &TReadReport::ShowHook()
{
    static std::function<void(const QStringList &)> hook;
    return hook;
}

// ---------------------------------------------------------------------------
// TReader

TReader::TReader(TStream *Stream, int BufSize) : TFiler(Stream, BufSize)
{
    FStart = Stream->Position();
    if (auto *mem = dynamic_cast<TMemoryStream *>(Stream)) {
        const std::int64_t n = std::max<std::int64_t>(0, mem->Size() - FStart);
        // A view of the memory stream's own bytes, not a copy: that stream must not be changed or
        // destroyed while the reader lives.
        FData = QByteArray::fromRawData(mem->Memory() + FStart, qsizetype(n));
    } else {
        const std::int64_t n = std::max<std::int64_t>(0, Stream->Size() - FStart);
        FData.resize(qsizetype(n));
        // Cut to what was really read. A stream that delivers less than its size fails later, at
        // the first value that needs the missing bytes.
        FData.resize(qsizetype(Stream->Read(FData.data(), n)));
    }
}

// The stream has not followed the reading until now. A reader that started at 100 and used 40
// bytes leaves it at 140, for whatever comes next.
TReader::~TReader()
{
    FStream->SetPosition(FStart + FPos);
}

// Must come before each access to the bytes. A negative count, as a damaged length field can give,
// is refused like one that is too large.
inline void TReader::need(std::int64_t Count) const
{
    if (Count < 0 || Count > Remaining()) [[unlikely]]
        throwReadError();
}

void TReader::Read(void *Buffer, std::int64_t Count)
{
    need(Count);
    if (Count > 0)
        std::memcpy(Buffer, FData.constData() + FPos, std::size_t(Count));
    FPos += Count;
}

std::uint8_t TReader::readByte()
{
    need(1);
    return std::uint8_t(FData.constData()[FPos++]);
}

// Asks the handler whether reading may go on. Without a handler the answer is no, which the
// callers turn into EReadAborted.
bool TReader::Error(const QString &Message)
{
    bool handled = false;
    if (OnError)
        OnError(this, Message, handled);
    return handled;
}

// Looks at the kind without taking it, so a caller that refuses it leaves the position at the
// value's start. Bytes above vaLast are refused here, which keeps unknown kinds out of the
// switches.
TValueType TReader::NextValue()
{
    need(1);
    const std::uint8_t b = std::uint8_t(FData.constData()[FPos]);
    if (b > vaLast) [[unlikely]]
        throwInvalidFormat();
    return TValueType(b);
}

TValueType TReader::ReadValue()
{
    const TValueType v = NextValue();
    ++FPos;
    return v;
}

void TReader::CheckValue(TValueType Value)
{
    if (ReadValue() != Value) {
        // Steps back onto the kind byte, so the value that did not match can still be read or
        // skipped.
        --FPos;
        throw EPropertyError(msgInvalidValue);
    }
}

// Looks only: a caller that gets true has to step over the zero byte itself.
bool TReader::EndOfList()
{
    // The next byte may be a value kind or the length of a name (a property
    // name such as "HorzScrollBar.Tracking" is longer than the last kind).
    need(1);
    return FData.constData()[FPos] == 0;
}

bool TReader::ReadBoolean()
{
    const TValueType v = NextValue();
    if (v != vaTrue && v != vaFalse)
        throw EPropertyError(msgInvalidValue);
    ++FPos;
    return v == vaTrue;
}

QChar TReader::ReadChar()
{
    const QString s = ReadString();
    if (s.size() != 1)
        throw EPropertyError(msgInvalidValue);
    return s[0];
}

// Accepts the four integer widths and extends the sign: a vaInt8 of FF is -1. Another kind throws
// before anything is taken. The argument given to take() only names the type.
std::int64_t TReader::ReadInt64()
{
    // Straight from the bytes: integers are most of what a scheme holds.
    auto take = [this]<class T>(T) {
        ++FPos;
        need(sizeof(T));
        const T v = getLE<T>(FData.constData() + FPos);
        FPos += sizeof(T);
        return std::int64_t(v);
    };
    switch (NextValue()) {
    case vaInt8:
        return take(std::int8_t());
    case vaInt16:
        return take(std::int16_t());
    case vaInt32:
        return take(std::int32_t());
    case vaInt64:
        return take(std::int64_t());
    default:
        throw EPropertyError(msgInvalidValue);
    }
}

// The stored width does not matter, only the value: a small number stored as vaInt64 is accepted.
int TReader::ReadInteger()
{
    const std::int64_t v = ReadInt64();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw EPropertyError(msgInvalidValue);
    return int(v);
}

// Goes by the kind in the stream, not by what the caller expects, so each of the float kinds
// serves a float property. Anything else is tried as an integer, where a kind that is no number
// throws.
double TReader::ReadFloat()
{
    char buf[ExtendedSize];
    switch (NextValue()) {
    case vaExtended:
        ++FPos;
        Read(buf, ExtendedSize);
        return extendedToDouble(reinterpret_cast<const std::uint8_t *>(buf));
    case vaDouble:
    case vaDate:
        ++FPos;
        Read(buf, 8);
        return std::bit_cast<double>(getLE<std::uint64_t>(buf));
    case vaSingle:
        ++FPos;
        Read(buf, 4);
        return double(std::bit_cast<float>(getLE<std::uint32_t>(buf)));
    case vaCurrency:
        ++FPos;
        Read(buf, 8);
        return double(getLE<std::int64_t>(buf)) / 10000.0;
    default:
        return double(ReadInt64());
    }
}

// A stored single is taken bit for bit; the other kinds come through double and are rounded.
float TReader::ReadSingle()
{
    if (NextValue() != vaSingle)
        return float(ReadFloat());
    char buf[4];
    ++FPos;
    Read(buf, 4);
    return std::bit_cast<float>(getLE<std::uint32_t>(buf));
}

// This and the two methods below accept the same kinds as ReadFloat, since the conversion depends
// on the stored kind alone.
double TReader::ReadCurrency()
{
    return ReadFloat();
}
double TReader::ReadDate()
{
    return ReadFloat();
}
double TReader::ReadDouble()
{
    return ReadFloat();
}

QString TReader::ReadIdent()
{
    switch (NextValue()) {
    case vaIdent:
        ++FPos;
        return ReadStr();
    case vaFalse:
        ++FPos;
        return QStringLiteral("False");
    case vaTrue:
        ++FPos;
        return QStringLiteral("True");
    case vaNil:
        ++FPos;
        return QStringLiteral("nil");
    case vaNull:
        ++FPos;
        return QStringLiteral("Null");
    default:
        throw EPropertyError(msgInvalidValue);
    }
}

// Returns the member's ordinal; readPropValue treats a negative one as an unknown name. A name
// with other letters, or one cut off by the end of the data, goes through ReadIdent, which decodes
// it or raises the proper error.
int TReader::readEnumIdent(const TEnumInfo &Enum)
{
    // The usual member name is short ASCII: matched in the stream's bytes
    // without making a string of it.
    if (Remaining() >= 2 && NextValue() == vaIdent) {
        // The kind is at FPos, the length in the next byte and the name from FPos + 2 on; the test
        // before has made sure that the first two are there.
        const int len = std::uint8_t(FData.constData()[FPos + 1]);
        const char *p = FData.constData() + FPos + 2;
        if (len <= Remaining() - 2 &&
            std::all_of(p, p + len, [](char c) { return std::uint8_t(c) < 0x80; })) {
            FPos += 2 + len;
            return Enum.ordinalOf(QLatin1StringView(p, len));
        }
    }
    return Enum.ordinalOf(ReadIdent());
}

QString TReader::ReadString()
{
    char buf[4];
    switch (NextValue()) {
    case vaString: {
        ++FPos;
        const int len = readByte();
        need(len);
        const char *p = FData.constData() + FPos;
        FPos += len;
        return decode8bit(p, len);
    }
    case vaLString:
    case vaUTF8String: {
        // Noted before the position moves on, because both kinds share the code below and differ
        // only in decoding.
        const bool utf8 = NextValue() == vaUTF8String;
        ++FPos;
        Read(buf, 4);
        const std::int32_t len = getLE<std::int32_t>(buf);
        need(len);
        const char *p = FData.constData() + FPos;
        FPos += len;
        return utf8 ? QString::fromUtf8(p, len) : decode8bit(p, len);
    }
    case vaWString: {
        ++FPos;
        Read(buf, 4);
        const std::int32_t len = getLE<std::int32_t>(buf);
        // The length counts 16-bit units, so it is compared with half of what is left: 7 remaining
        // bytes allow 3 units. Checking before the string is made keeps a false length from asking
        // for a huge block.
        if (len < 0 || len > Remaining() / 2)
            throw EReadError(msgReadError);
        QString s(len, Qt::Uninitialized);
        for (int i = 0; i < len; ++i)
            s[i] = QChar(getLE<std::uint16_t>(FData.constData() + FPos + 2 * i));
        FPos += 2 * std::int64_t(len);
        return s;
    }
    default:
        throw EPropertyError(msgInvalidValue);
    }
}

// need() runs before the array is built, so a damaged length throws instead of allocating.
QByteArray TReader::ReadBinary()
{
    if (NextValue() != vaBinary)
        throw EPropertyError(msgInvalidValue);
    ++FPos;
    char buf[4];
    Read(buf, 4);
    const std::int32_t len = getLE<std::int32_t>(buf);
    need(len);
    QByteArray bytes(FData.constData() + FPos, len);
    FPos += len;
    return bytes;
}

// Reads names up to the empty one that ends the set. An unknown name is only noted until then, so
// that the error is raised with the position behind the whole set.
std::uint32_t TReader::ReadSet(const TEnumInfo &Info)
{
    if (NextValue() != vaSet)
        throw EPropertyError(msgInvalidValue);
    ++FPos;
    std::uint32_t bits = 0;
    bool unknown = false;
    for (;;) {
        const QString name = ReadStr();
        if (name.isEmpty())
            break;
        const int ord = Info.ordinalOf(name);
        if (ord < 0 || ord >= 32)
            unknown = true;
        else
            bits |= std::uint32_t(1) << ord;
    }
    if (unknown)
        throw EPropertyError(msgInvalidValue);
    return bits;
}

// Names carry a one-byte length and no kind byte, which sets them apart from the strings that
// ReadString takes.
QString TReader::ReadStr()
{
    const int len = readByte();
    need(len);
    const QString s = QString::fromUtf8(FData.constData() + FPos, len);
    FPos += len;
    return s;
}

void TReader::ReadSignature()
{
    if (Remaining() < 4 || std::memcmp(FData.constData() + FPos, "TPF0", 4) != 0)
        throw EReadError(msgInvalidFormat);
    FPos += 4;
}

// Both results are 0 when there is no prefix, and the byte stays unread because it is the length
// of the class name. A child position that is not a small integer is an error of format, not of
// one property.
void TReader::ReadPrefix(int &Flags, int &ChildPos)
{
    Flags = 0;
    ChildPos = 0;
    need(1);
    const std::uint8_t b = std::uint8_t(FData.constData()[FPos]);
    if ((b & 0xF0) != 0xF0)
        return;
    ++FPos;
    Flags = b & 0x0F;
    if (Flags & ffChildPos) {
        const TValueType v = NextValue();
        if (v != vaInt8 && v != vaInt16 && v != vaInt32)
            throw EReadError(msgInvalidFormat);
        ChildPos = ReadInteger();
    }
}

// Steps over one complete value by its kind, without interpreting it. ReadProperty depends on this
// to find the next property after an error, so a new kind of value needs a case here.
void TReader::SkipValue()
{
    NestingGuard guard(readNesting);
    char buf[4];
    auto skipBytes = [this](std::int64_t n) {
        need(n);
        FPos += n;
    };
    switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        break;
    case vaList:
        // The elements carry no total length, so each one is skipped in turn until the zero byte.
        while (!EndOfList())
            SkipValue();
        ++FPos;
        break;
    case vaInt8:
        skipBytes(1);
        break;
    case vaInt16:
        skipBytes(2);
        break;
    case vaInt32:
    case vaSingle:
        skipBytes(4);
        break;
    case vaExtended:
        skipBytes(ExtendedSize);
        break;
    case vaString:
    case vaIdent:
        // The length byte is read first, as the argument, and then that many bytes are passed.
        skipBytes(readByte());
        break;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
        Read(buf, 4);
        skipBytes(getLE<std::int32_t>(buf));
        break;
    case vaWString: {
        Read(buf, 4);
        const std::int32_t n = getLE<std::int32_t>(buf);
        if (n < 0)
            throw EReadError(msgReadError);
        // Widened to 64 bits before doubling, so that a large count cannot wrap around and get
        // past the check.
        skipBytes(2 * std::int64_t(n));
        break;
    }
    case vaSet:
        while (!ReadStr().isEmpty()) {
        }
        break;
    case vaCollection:
        while (!EndOfList()) {
            const TValueType v = NextValue();
            // An item may start with an integer in front of its list; the writer here puts none,
            // but such streams are accepted.
            if (v == vaInt8 || v == vaInt16 || v == vaInt32)
                SkipValue();
            if (ReadValue() != vaList)
                throw EReadError(msgInvalidFormat);
            while (!EndOfList())
                SkipProperty();
            ++FPos;
        }
        ++FPos;
        break;
    case vaCurrency:
    case vaDate:
    case vaInt64:
    case vaDouble:
        skipBytes(8);
        break;
    }
}

void TReader::SkipProperty()
{
    ReadStr();
    SkipValue();
}

// Passes over a component with its properties and, by recursion, its children. SkipHeader is false
// when the caller has already read the prefix and the two names, as ReadComponent has.
void TReader::SkipComponent(bool SkipHeader)
{
    NestingGuard guard(readNesting);
    if (SkipHeader) {
        int flags = 0, pos = 0;
        ReadPrefix(flags, pos);
        ReadStr();
        ReadStr();
    }
    while (!EndOfList())
        SkipProperty();
    ++FPos;
    while (!EndOfList())
        SkipComponent(true);
    ++FPos;
}

void TReader::offerPropertyError(const QString &Message)
{
    // The four parts go in through one call, so a "%1" inside a message or a name is not taken for
    // a placeholder. The result looks like "Error reading Button1.Caption: ...".
    const QString text =
        QStringLiteral("Error reading %1%2%3: %4").arg(FObjectName, QStringLiteral("."), PropName(), Message);
    if (!Error(text))
        throw EReadAborted(text);
}

// Reads one name and its value. The name comes from the cache or is decoded; the property is then
// looked up as published, through owned objects for dotted names, or among the defined ones.
// Trouble with the value is offered to OnError, and if it is accepted, reading goes on with the
// next property.
void TReader::ReadProperty(TPersistent *AInstance)
{
    const std::int64_t nameStart = FPos;
    const TPropInfo *known = nullptr;
    if (propNameCache && Remaining() > 0) {
        const int len = std::uint8_t(FData.constData()[FPos]);
        // The length byte itself is among the remaining bytes, so "less than" means that the name
        // is there in full.
        if (len < Remaining())
            if (const auto *e =
                    propNameCache->lookup(AInstance->ClassType(), FData.constData() + FPos + 1, len)) {
                // Borrowed from the cache instead of copied. It has to be set back to null before
                // FPropName counts again.
                FKnownName = &e->Name;
                FPos += 1 + len;
                known = e->Info;
            }
    }
    if (!known) {
        FKnownName = nullptr;
        FPropName = ReadStr();
    }
    const std::int64_t valueStart = FPos;
    // Errors of meaning leave the stream anywhere inside the value: go back
    // and skip it whole, then offer the error.
    auto recover = [&](const QString &message) {
        // Wherever the failure left the position, skipping from the value's first byte ends
        // exactly at the next name. A value that cannot even be skipped throws out of here.
        FPos = valueStart;
        SkipValue();
        offerPropertyError(message);
    };
    try {
        if (known) {
            readPropValue(AInstance, *known);
            return;
        }
        TPersistent *instance = AInstance;
        QString last = FPropName;
        if (FPropName.contains(u'.')) { // a property of an owned object: "Font.Name"
            const QStringList steps = FPropName.split(u'.');
            // Follows all steps but the last: for "Font.Name" it fetches the object behind Font,
            // and Name is then looked up on that object's class.
            for (int i = 0; i + 1 < steps.size(); ++i) {
                const TPropInfo *p = instance->ClassType()->FindProperty(steps[i]);
                TPersistent *obj = p && p->Kind == tkClass && p->getObj ? p->getObj(instance) : nullptr;
                if (!obj)
                    throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(steps[i]));
                instance = obj;
            }
            last = steps.last();
        }
        if (const TPropInfo *p = instance->ClassType()->FindProperty(last)) {
            // Only a property found directly on the element's class is remembered. For a dotted
            // name the property belongs to another object and must not be applied to this one. The
            // length is that of the name's bytes: with nameStart 10 and valueStart 15 it is 4.
            if (propNameCache && instance == AInstance)
                propNameCache->add(AInstance->ClassType(), FData.constData() + nameStart + 1,
                                   int(valueStart - nameStart - 1), FPropName, p);
            readPropValue(instance, *p);
            return;
        }
        // Not published: perhaps one of the defined properties.
        const QString saved = FPropName;
        // DefineProperty compares with the current name, and the object knows its own properties
        // without the path, so the last part stands in while DefineProperties runs.
        FPropName = last;
        FDefinedHandled = false;
        try {
            instance->DefineProperties(this);
        } catch (...) {
            FKnownName = nullptr;
            FPropName = saved;
            throw;
        }
        // A read inside the callback may have left a borrowed name behind; dropped, so that the
        // full name put back next is the one reported.
        FKnownName = nullptr;
        FPropName = saved;
        if (!FDefinedHandled)
            throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(last));
    } catch (const EReadError &) {
        // A cut or malformed stream gives no next property to go on from, so this is not offered
        // to OnError.
        throw;
    } catch (const Exception &e) {
        recover(e.Message());
    } catch (const std::exception &e) {
        // Setters may throw standard exceptions as well; they are treated as an error of this
        // property.
        recover(QString::fromUtf8(e.what()));
    }
}

// Reads a value as the property's kind demands and sets it. A refusal may come before or after
// bytes were taken; ReadProperty sorts out the position.
void TReader::readPropValue(TPersistent *Instance, const TPropInfo &Info)
{
    if (Info.Kind == tkClass) {
        TPersistent *obj = Info.getObj ? Info.getObj(Instance) : nullptr;
        switch (NextValue()) {
        case vaCollection:
            if (auto *coll = dynamic_cast<TCollection *>(obj)) {
                ++FPos;
                ReadCollection(coll);
                return;
            }
            throw EPropertyError(msgInvalidValue);
        // A stored nil is accepted but changes nothing: the object the property holds stays.
        case vaNil:
            ++FPos;
            return;
        default:
            throw EPropertyError(msgInvalidValue); // references to other components are not kept
        }
    }
    if (!Info.hasSetter())
        throw EPropertyError(QStringLiteral("Property is read-only"));

    switch (Info.Kind) {
    case tkInteger:
    case tkInt64: {
        std::int64_t v = 0;
        if (NextValue() == vaIdent) {
            const QString ident = ReadIdent();
            if (!Info.Idents || !Info.Idents->fromIdent(ident, v))
                throw EPropertyError(msgInvalidValue);
        } else {
            v = ReadInt64();
            // Values up to 4294967295 pass, not just those of a signed 32-bit integer, so a number
            // with the top bit set such as 4278190080 is accepted. PropOrdInRange then applies the
            // property's own limits.
            if (Info.Kind == tkInteger && (v < std::numeric_limits<std::int32_t>::min() ||
                                           v > std::numeric_limits<std::uint32_t>::max()))
                throw EPropertyError(msgInvalidValue);
        }
        if (!PropOrdInRange(Info, v))
            throw EPropertyError(msgInvalidValue);
        Info.setOrd(Instance, v);
        return;
    }
    case tkChar:
    case tkWChar:
        Info.setOrd(Instance, ReadChar().unicode());
        return;
    case tkEnumeration: {
        if (Info.IsBoolean) {
            Info.setOrd(Instance, ReadBoolean() ? 1 : 0);
            return;
        }
        // A property without a name table gets -1 and is refused just like an unknown name.
        const int ord = Info.Enum ? readEnumIdent(*Info.Enum) : -1;
        if (ord < 0)
            throw EPropertyError(msgInvalidValue);
        Info.setOrd(Instance, ord);
        return;
    }
    case tkSet:
        Info.setOrd(Instance, ReadSet(*Info.Enum));
        return;
    case tkFloat:
        Info.setFloat(Instance, ReadFloat());
        return;
    case tkMethod: {
        // A stored nil clears the handler. A name is accepted only if the root's class has a
        // method so called, the same test the writer makes.
        if (NextValue() == vaNil) {
            ++FPos;
            Info.setStr(Instance, QString());
            return;
        }
        const QString handler = ReadIdent();
        if (!FRoot || !FRoot->ClassType()->HasMethod(handler))
            throw EPropertyError(msgInvalidValue);
        Info.setStr(Instance, handler);
        return;
    }
    default:
        if (Info.isString()) {
            Info.setStr(Instance, ReadString());
            return;
        }
        throw EPropertyError(msgInvalidValue);
    }
}

// Fills a collection from its stored items; the caller has taken the vaCollection byte.
void TReader::ReadCollection(TCollection *Collection)
{
    NestingGuard guard(readNesting);
    // Present items are removed only if the stream brings some. A collection stored empty leaves
    // them as they are.
    if (!EndOfList())
        Collection->Clear();
    while (!EndOfList()) {
        const TValueType v = NextValue();
        // A number in front of the item is read and dropped: the order in the stream decides the
        // order of the items.
        if (v == vaInt8 || v == vaInt16 || v == vaInt32)
            ReadInteger();
        if (ReadValue() != vaList)
            throw EReadError(msgInvalidFormat);
        TCollectionItem *item = Collection->Add();
        // Copied, because reading the item's properties changes the current name. It is put back
        // afterwards so that later errors name the collection's property again.
        const QString savedPath = PropName();
        while (!EndOfList())
            ReadProperty(item);
        FKnownName = nullptr;
        FPropName = savedPath;
        ++FPos;
    }
    ++FPos;
}

// DefineProperties offers the object's properties one after another, and the callback runs for the
// one whose name was read. FDefinedHandled tells ReadProperty that somebody took the value; after
// that, further offers are ignored.
void TReader::DefineProperty(const QString &Name, const TReaderProc &ReadData, const TWriterProc &, bool)
{
    if (FDefinedHandled || !ReadData || Name.compare(PropName(), Qt::CaseInsensitive) != 0)
        return;
    FDefinedHandled = true;
    ReadData(this);
}

void TReader::DefineBinaryProperty(const QString &Name, const TStreamProc &ReadData, const TStreamProc &,
                                   bool)
{
    if (FDefinedHandled || !ReadData || Name.compare(PropName(), Qt::CaseInsensitive) != 0)
        return;
    FDefinedHandled = true;
    // The whole block is taken before the callback sees it, so a callback that reads less than all
    // of it does not put the reader out of step.
    TMemoryStream data(ReadBinary());
    ReadData(&data);
}

void readComponentData(TReader *Reader, TComponent *Instance)
{
    Reader->ReadData(Instance);
}

// Reads what writeComponentData wrote after the two names: properties up to a zero byte, then
// children up to another.
void TReader::ReadData(TComponent *Instance)
{
    NestingGuard guard(readNesting);
    const QString savedName = FObjectName;
    // Error messages name this component while its own properties are read; children set their own
    // names in turn.
    FObjectName = Instance->Name();
    while (!EndOfList())
        ReadProperty(Instance);
    ++FPos;
    FObjectName = savedName;

    TComponent *oldOwner = FOwner;
    TComponent *oldParent = FParent;
    // The instance may put its children under another parent or owner; where it names no owner,
    // the root takes them. The old pair is put back on both ways out, since the caller goes on
    // with its own children.
    FParent = Instance->GetChildParent();
    FOwner = Instance->GetChildOwner();
    if (!FOwner)
        FOwner = FRoot;
    try {
        while (!EndOfList())
            ReadComponent(nullptr);
        ++FPos;
    } catch (...) {
        FOwner = oldOwner;
        FParent = oldParent;
        throw;
    }
    FOwner = oldOwner;
    FParent = oldParent;
}

// Reads one component record, creating the object when none is given. A child that cannot be
// created or prepared may be skipped as a whole, if OnError agrees; the result is then null and
// the caller goes on with the next.
TComponent *TReader::ReadComponent(TComponent *Component)
{
    int flags = 0, childPos = 0;
    ReadPrefix(flags, childPos);
    const QString className = ReadStr();
    const QString name = ReadStr();

    TComponent *result = Component;
    bool created = false;
    bool stateStarted = false;
    // Holds a created component that has no owner, so that an exception deletes it. An owned one
    // is freed by hand in the handlers below.
    std::unique_ptr<TComponent> unowned;
    try {
        if (!result) {
            TClass cls = GetClass(className);
            // The component that is to hold the child may refuse its class, which is reported like
            // an unknown class.
            const TComponent *holder = FParent ? FParent : FOwner;
            if (!cls || !cls->componentFactory || (holder && !holder->AcceptsStreamChild(cls)))
                throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
            result = cls->CreateComponent(FOwner);
            created = true;
            if (!FOwner)
                unowned.reset(result);
        }
        // The state is set before parent and name, so that whatever these calls trigger can see
        // that the component is still loading.
        result->IncludeState(csLoading);
        result->IncludeState(csReading);
        result->SetParentComponent(FParent);
        result->SetName(name);
        // Up to here the position is known: just behind the header. Beyond this point the record
        // is partly read and can no longer be skipped as a whole.
        stateStarted = true;
        result->ReadState(this);
        result->ExcludeState(csReading);
        // Loaded is not called yet: it waits until the whole tree has been read. Children are
        // entered during ReadState and so stand before their parent here.
        FLoaded.emplace_back(result);
        (void)unowned.release(); // the caller takes a component read without owner
        return result;
    } catch (const EReadError &) {
        if (created && !unowned)
            result->Free();
        throw;
    } catch (const std::exception &e) {
        if (stateStarted)
            throw; // the stream position is lost inside the record
        if (created && !unowned)
            result->Free();
        unowned.reset();
        const auto *ex = dynamic_cast<const Exception *>(&e);
        const QString message = ex ? ex->Message() : QString::fromUtf8(e.what());
        // The header has been read at the top of this method, so only properties and children are
        // left to pass over.
        SkipComponent(false);
        if (!Error(message))
            throw EReadAborted(message);
        return nullptr;
    }
}

// Ends the loading state of the components collected, in the order of the list. After a failure
// the flags are only cleared and Loaded is not called, since the tree is incomplete.
void TReader::doFixupLoaded(bool Success)
{
    // Moved out first, so that nothing Loaded sets off can change the list while it is being
    // walked. An entry can also be null by now, and such entries are passed over.
    auto loaded = std::move(FLoaded);
    FLoaded.clear();
    for (auto &g : loaded)
        if (TComponent *c = g.get()) {
            c->ExcludeState(csReading);
            if (Success)
                c->Loaded();
            else
                c->ExcludeState(csLoading);
        }
}

// Reads a complete stream: signature, header, then the tree under Root. A root created here is
// deleted if reading fails; one that was passed in stays with the caller, possibly filled in part.
TComponent *TReader::ReadRootComponent(TComponent *Root)
{
    ReadSignature();
    int flags = 0, childPos = 0;
    ReadPrefix(flags, childPos);
    const QString className = ReadStr();
    const QString name = ReadStr();

    // Owns a newly created root until the read has succeeded.
    std::unique_ptr<TComponent> created;
    if (!Root) {
        TClass cls = FindClass(className);
        if (!cls->componentFactory)
            throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
        created.reset(cls->CreateComponent(nullptr));
        Root = created.get();
    }
    // The outermost read keeps the names it met (a nested read shares them);
    // inside an open report the report keeps them for the reads that follow.
    std::unique_ptr<TPropNameCache> names;
    const bool ownNames = !propNameCache;
    if (ownNames) {
        if (gReadReport) {
            if (!gReportNames)
                gReportNames = std::make_unique<TPropNameCache>();
            propNameCache = gReportNames.get();
        } else {
            names = std::make_unique<TPropNameCache>();
            propNameCache = names.get();
        }
    }
    // Its destructor runs on return and on exceptions alike. It is declared after the table it
    // refers to, so it runs while the borrowed name is still alive and can be copied.
    struct NamesEnd {
        TReader *Reader;
        bool Own;
        ~NamesEnd()
        {
            // The name table goes: the last name met stays readable.
            Reader->FPropName = Reader->PropName();
            Reader->FKnownName = nullptr;
            if (Own)
                propNameCache = nullptr;
        }
    } namesEnd{this, ownNames};
    FRoot = Root;
    FOwner = Root;
    FParent = Root;
    // What the elements report while read and loaded is shown once.
    TReadReport report;
    FLoaded.clear();
    // The root is entered before its children, so it is also the first whose Loaded is called.
    FLoaded.emplace_back(Root);
    Root->IncludeState(csLoading);
    Root->IncludeState(csReading);
    try {
        try {
            // A name the root refuses is offered as an error and, if accepted, reading continues
            // with the name it had.
            Root->SetName(name);
        } catch (const Exception &e) {
            if (!Error(e.Message()))
                throw EReadAborted(e.Message());
        }
        Root->ReadState(this);
    } catch (...) {
        // The components read so far must not keep their loading flags, even though the read
        // failed.
        doFixupLoaded(false);
        throw;
    }
    doFixupLoaded(true);
    (void)created.release(); // the caller owns a root created here
    return Root;
}

// ---------------------------------------------------------------------------
// Binary to text

namespace
{

// A name that Windows-1251 cannot hold: the text is written again in UTF-8.
struct TNeedsUtf8 {
};

// Reads the binary stream straight from its bytes, with the checks of the
// reader, and writes the text into one growing buffer: a scheme is tens of
// thousands of elements of a dozen properties each, so nothing here makes a
// string per value unless the value needs decoding. With a sink the buffer
// goes out in pieces, so a whole text is never held beside the stream; with
// a source the binary comes in pieces too (a file).
class TextWriter
{
public:
    // The binary stream is Size bytes at Data, or else what Source holds from
    // its position.
    TextWriter(const char *Data, qsizetype Size, TStream *Source, bool utf8, TStream *sink)
        : D(Data), N(Size), source(Source), utf8(utf8), sink(sink)
    {
        // Without a sink the text is held whole and guessed at twice the binary size. The minimum
        // of 4096 also leaves room for the three signature bytes that ObjectBinaryToText copies in
        // without asking for space.
        const qsizetype binary =
            source ? qsizetype(std::max<std::int64_t>(0, source->Size() - source->Position())) : N;
        out.resize(sink ? FlushAt + 4096 : std::max<qsizetype>(4096, binary * 2));
    }
    // Larger than the text as a rule; only the first len bytes count.
    QByteArray out;
    qsizetype len = 0; // of out
    // Bytes of the binary stream taken so far.
    std::int64_t consumed() const { return base + pos; }

    void readSignature()
    {
        if (!has(4) || std::memcmp(D + pos, "TPF0", 4) != 0)
            throw EReadError(msgInvalidFormat);
        pos += 4;
    }

    // Writes one object and, by recursion, its children. A record with name, class and child
    // position gives a line such as "object Button1: TButton [2]", followed by the indented
    // contents and "end".
    void convertObject()
    {
        NestingGuard guard(readNesting);
        int flags = 0, childPos = 0;
        readPrefix(flags, childPos);
        TName className, objectName;
        readName(className);
        readName(objectName);
        indent();
        // If both flags are set, "inherited" is written, so only that one survives a trip through
        // the text.
        if (flags & ffInherited)
            put("inherited ");
        else if (flags & ffInline)
            put("inline ");
        else
            put("object ");
        if (objectName.n != 0) {
            putName(objectName);
            put(": ");
        }
        putName(className);
        if (flags & ffChildPos) {
            put(" [");
            putInt(childPos);
            put("]");
        }
        put("\r\n");
        ++level;
        while (!endOfList())
            convertProperty();
        ++pos;
        while (!endOfList())
            convertObject();
        ++pos;
        --level;
        indent();
        put("end\r\n");
        // Tested at the end of each object, nested ones included. Within a single object the
        // buffer may grow beyond the limit.
        if (sink && len >= FlushAt)
            flush();
    }

    // The rest of the buffer to the sink.
    void flush()
    {
        sink->WriteBuffer(out.constData(), len);
        len = 0;
    }

private:
    static constexpr int LineLength = 64;
    static constexpr int BytesPerLine = 32;
    static constexpr qsizetype FlushAt = 256 * 1024;
    static constexpr qsizetype WindowSize = 64 * 1024;
    const char *D;
    qsizetype N;
    qsizetype pos = 0;
    // Grows as the window moves on, so that base + pos remains the count of bytes taken.
    std::int64_t base = 0; // of D[0] in the binary stream
    TStream *const source;
    QByteArray window;
    const bool utf8;
    TStream *const sink;
    int level = 0;

    // A name, copied: the window may move before it is written.
    struct TName {
        // A length byte gives at most 255, so the array always holds the name.
        int n = 0;
        char b[256];
    };

    // Input: the checks of the reader, with its errors.
    bool has(qsizetype count)
    {
        // Enough bytes are at hand in nearly every case; only at the window's end is more fetched.
        // Without a source, D and N cover the whole stream and the answer is no.
        if (count <= N - pos) [[likely]]
            return true;
        return source && refill(count);
    }
    void need(qsizetype count)
    {
        if (count < 0 || !has(count)) [[unlikely]]
            throwReadError();
    }
    // Moves what is left to the window's start and reads on, to Count bytes
    // at least; false when the source holds fewer.
    bool refill(qsizetype count)
    {
        // With 10 bytes left and a long source, the 10 move to the front and 65526 more are read
        // behind them, filling the window of 65536. Pointers into the old window are worthless
        // afterwards.
        const qsizetype left = N - pos;
        const std::int64_t rest = std::max<std::int64_t>(0, source->Size() - source->Position());
        // Decided before anything is moved, so a refusal leaves window and position unchanged.
        if (count > left + rest)
            return false;
        // What is left moves down before the window grows: growing may move
        // the window, and D with it.
        const bool inWindow = D && D == window.constData();
        if (inWindow && left > 0 && pos > 0)
            std::memmove(window.data(), D + pos, std::size_t(left));
        // A single value larger than the usual window, such as a long binary block, makes the
        // window grow to hold it.
        if (window.size() < std::max(count, WindowSize))
            window.resize(std::max(count, WindowSize));
        if (!inWindow && left > 0)
            std::memmove(window.data(), D + pos, std::size_t(left));
        base += pos;
        const qsizetype want = qsizetype(std::min<std::int64_t>(window.size() - left, rest));
        source->ReadBuffer(window.data() + left, want);
        D = window.constData();
        N = left + want;
        pos = 0;
        return true;
    }
    std::uint8_t byte()
    {
        need(1);
        return std::uint8_t(D[pos++]);
    }
    TValueType nextValue()
    {
        need(1);
        const std::uint8_t b = std::uint8_t(D[pos]);
        if (b > vaLast) [[unlikely]]
            throwInvalidFormat();
        return TValueType(b);
    }
    TValueType readValue()
    {
        const TValueType v = nextValue();
        ++pos;
        return v;
    }
    bool endOfList()
    {
        need(1);
        return D[pos] == 0;
    }
    template <class T> T take()
    {
        need(sizeof(T));
        const T v = getLE<T>(D + pos);
        pos += sizeof(T);
        return v;
    }
    std::int64_t readInt64()
    {
        switch (readValue()) {
        case vaInt8:
            return take<std::int8_t>();
        case vaInt16:
            return take<std::int16_t>();
        case vaInt32:
            return take<std::int32_t>();
        case vaInt64:
            return take<std::int64_t>();
        default:
            throw EPropertyError(msgInvalidValue);
        }
    }
    // A name (length byte and bytes).
    void readName(TName &Name)
    {
        Name.n = byte();
        need(Name.n);
        std::memcpy(Name.b, D + pos, std::size_t(Name.n));
        pos += Name.n;
    }
    // Leaves both arguments untouched when there is no prefix, so callers set them to 0
    // beforehand.
    void readPrefix(int &Flags, int &ChildPos)
    {
        need(1);
        const std::uint8_t b = std::uint8_t(D[pos]);
        if ((b & 0xF0) != 0xF0)
            return;
        ++pos;
        Flags = b & 0x0F;
        if (Flags & ffChildPos) {
            const TValueType v = nextValue();
            if (v != vaInt8 && v != vaInt16 && v != vaInt32)
                throw EReadError(msgInvalidFormat);
            ChildPos = int(readInt64());
        }
    }

    // Output.
    char *room(qsizetype n)
    {
        // At least doubles when full, so many small pieces do not mean many copies. The pointer
        // returned holds good until the next call, and len is left for the caller to advance.
        if (len + n > out.size()) [[unlikely]]
            out.resize(std::max(len + n, out.size() * 2));
        return out.data() + len;
    }
    void put(const char *s, qsizetype n)
    {
        std::memcpy(room(n), s, std::size_t(n));
        len += n;
    }
    // For literals: K counts the closing zero, which must not get into the text.
    template <std::size_t K> void put(const char (&s)[K]) { put(s, qsizetype(K - 1)); }
    void put(char c) { *room(1) = c, ++len; }
    void putInt(std::int64_t v)
    {
        // 24 characters are enough for a 64-bit integer, whose longest form has 20.
        char *d = room(24);
        len += std::to_chars(d, d + 24, v).ptr - d;
    }
    void indent()
    {
        std::memset(room(level * 2), ' ', std::size_t(level * 2));
        len += level * 2;
    }
    void newLine()
    {
        put("\r\n");
        indent();
    }

    // Texts are ASCII with #codes; only names may hold other letters. The
    // text form is an ANSI file like every other of the system, so they go
    // out in Windows-1251, which the reader takes them back in; a name the
    // code page cannot hold makes the whole file UTF-8.
    void putName(const TName &Name)
    {
        if (allBelow128(Name.b, Name.n)) {
            put(Name.b, Name.n);
            return;
        }
        putName(QString::fromUtf8(Name.b, Name.n));
    }
    void putName(const QString &s)
    {
        if (utf8) {
            const QByteArray b = s.toUtf8();
            put(b.constData(), b.size());
        } else if (isAnsiRepresentable(s)) {
            const QByteArray b = toAnsi(s);
            put(b.constData(), b.size());
        } else {
            // Caught in ObjectBinaryToText, which starts the conversion again with utf8 set.
            throw TNeedsUtf8{};
        }
    }
    // Whether the name is the table's grid: "Grid" or ending in ".Grid".
    static bool isGridName(const TName &Name)
    {
        if (allBelow128(Name.b, Name.n)) {
            const std::string_view name(Name.b, std::size_t(Name.n));
            return name == "Grid" || name.ends_with(".Grid");
        }
        // A name with letters beyond ASCII cannot be "Grid" itself, so only the ending is tested.
        return QString::fromUtf8(Name.b, Name.n).endsWith(QLatin1String(".Grid"));
    }

    void convertProperty()
    {
        indent();
        TName name;
        readName(name);
        putName(name);
        put(" = ");
        if (isGridName(name)) {
            // The table's grid: a nested object, then the list of its cells.
            put("\r\n");
            ++level;
            // This property is stored as an object record, without a signature, and a value right
            // after it. BinaryBuilder::convertProperty recognizes the pair by the word "object"
            // after the equals sign.
            convertObject();
            indent();
            convertValue();
            --level;
            put("\r\n");
            return;
        }
        convertValue();
        put("\r\n");
    }

    // Quoted runs of printable ASCII, other characters as #code, lines of at
    // most 64 characters joined by " +".
    template <class C> void convertString(const C *chars, int L)
    {
        // A quote counts as not plain and goes out as #39, so the quoted runs never need a doubled
        // quote.
        auto plain = [](unsigned c) { return c >= u' ' && c != u'\'' && c <= 127; };
        if (L == 0) {
            put("''");
            return;
        }
        ++level;
        // A string that will be broken starts on a line of its own, so its parts stand below each
        // other.
        if (L > LineLength)
            newLine();
        // k is where the current line began, counted in characters of the value rather than in
        // output columns. 100 letters come out as a run of 64, " +", and a run of 36 on the next
        // line.
        int i = 0, k = 0;
        do {
            bool lineBreak = false;
            const unsigned c = chars[i];
            if (plain(c)) {
                const int j = i;
                do
                    ++i;
                while (i < L && plain(unsigned(chars[i])) && (i - k) < LineLength);
                if (i - k >= LineLength)
                    lineBreak = true;
                char *d = room(i - j + 2);
                *d++ = '\'';
                for (int n = j; n < i; ++n)
                    *d++ = char(chars[n]);
                *d = '\'';
                len += i - j + 2;
            } else {
                put('#');
                putInt(c);
                ++i;
                if (i - k >= LineLength)
                    lineBreak = true;
            }
            // No joint after the last character: a string of exactly 64 stays in one piece.
            if (lineBreak && i < L) {
                put(" +");
                newLine();
                k = i;
            }
        } while (i < L);
        --level;
    }
    void convertString(const QString &s)
    {
        convertString(reinterpret_cast<const char16_t *>(s.utf16()), int(s.size()));
    }

    static QByteArray floatText(double v)
    {
        if (std::isnan(v))
            return "NAN";
        if (std::isinf(v))
            return v < 0 ? "-INF" : "INF";
        // Eighteen decimals, trailing zeros included: 1.5 becomes "1.500000000000000000". The text
        // is parsed again, and if the value differs, the shortest exact form replaces it.
        QByteArray s = QByteArray::number(v, 'f', 18);
        if (s.toDouble() != v) // below 1/64 eighteen decimals may not hold every bit
            s = QByteArray::number(v, 'f', QLocale::FloatingPointShortest);
        return s;
    }
    void put(const QByteArray &s) { put(s.constData(), s.size()); }

    // Writes the fewest digits that still give back the same value of type F. That is why singles
    // are passed as float: 0.1 comes out as "0.1", not with the digits of its double form.
    template <class F> void putShortest(F v)
    {
        if (std::isnan(v))
            put("NAN");
        else if (std::isinf(v))
            put(v < 0 ? QByteArray("-INF") : QByteArray("INF"));
        else {
            char *d = room(64);
            len += std::to_chars(d, d + 64, v).ptr - d;
        }
    }

    // The kind byte has already been taken by the caller; only the value's bytes are read here.
    double readFloatOf(TValueType v)
    {
        char buf[ExtendedSize];
        switch (v) {
        case vaExtended:
            need(ExtendedSize);
            std::memcpy(buf, D + pos, ExtendedSize);
            pos += ExtendedSize;
            return extendedToDouble(reinterpret_cast<const std::uint8_t *>(buf));
        default: // vaDouble, vaDate
            return std::bit_cast<double>(take<std::uint64_t>());
        }
    }

    void convertValue()
    {
        NestingGuard guard(readNesting);
        switch (nextValue()) {
        case vaList:
            ++pos;
            put('(');
            ++level;
            while (!endOfList()) {
                newLine();
                convertValue();
            }
            ++pos;
            --level;
            put(')');
            break;
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64:
            putInt(readInt64());
            break;
        case vaExtended:
        case vaDouble:
            put(floatText(readFloatOf(readValue())));
            break;
        case vaSingle:
            ++pos;
            putShortest(std::bit_cast<float>(take<std::uint32_t>()));
            put('s');
            break;
        case vaCurrency:
            ++pos;
            // The stored count is written as it is, so nothing is rounded: 12.34 is held as 123400
            // and appears as "123400c".
            putInt(take<std::int64_t>());
            put('c');
            break;
        case vaDate:
            ++pos;
            putShortest(readFloatOf(vaDate));
            put('d');
            break;
        case vaString:
        case vaLString:
        case vaUTF8String:
            convertByteString();
            break;
        case vaWString: {
            ++pos;
            const std::int32_t n = take<std::int32_t>();
            // A negative count stays negative when doubled and is refused here, before the vector
            // is made.
            need(2 * qsizetype(n));
            std::vector<char16_t> chars(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                chars[std::size_t(i)] = getLE<std::uint16_t>(D + pos + 2 * i);
            pos += 2 * qsizetype(n);
            convertString(chars.data(), n);
            break;
        }
        case vaIdent: {
            ++pos;
            TName name;
            readName(name);
            putName(name);
            break;
        }
        case vaFalse:
            ++pos;
            put("False");
            break;
        case vaTrue:
            ++pos;
            put("True");
            break;
        case vaNil:
            ++pos;
            put("nil");
            break;
        case vaNull:
            ++pos;
            put("Null");
            break;
        case vaBinary:
            convertBinary();
            break;
        case vaSet: {
            ++pos;
            put('[');
            bool first = true;
            for (;;) {
                TName name;
                readName(name);
                if (name.n == 0)
                    break;
                if (!first)
                    put(", ");
                putName(name);
                first = false;
            }
            put(']');
            break;
        }
        case vaCollection:
            ++pos;
            put('<');
            ++level;
            while (!endOfList()) {
                newLine();
                put("item");
                const TValueType v = nextValue();
                // The item's optional number is kept in the text, in brackets after "item".
                if (v == vaInt8 || v == vaInt16 || v == vaInt32) {
                    put(" [");
                    convertValue();
                    put(']');
                }
                put("\r\n");
                if (readValue() != vaList)
                    throw EReadError(msgInvalidFormat);
                ++level;
                while (!endOfList())
                    convertProperty();
                ++pos;
                --level;
                indent();
                // No line end follows: the next item begins with one, and the closing bracket
                // stands directly behind the last "end".
                put("end");
            }
            ++pos;
            --level;
            put('>');
            break;
        }
    }

    // Short and long 8-bit strings (ANSI beyond ASCII) and UTF-8 ones; ASCII
    // goes from the bytes as they are.
    void convertByteString()
    {
        const TValueType v = readValue();
        const qsizetype n = v == vaString ? qsizetype(byte()) : qsizetype(take<std::int32_t>());
        need(n);
        // Valid only because nothing more is read before the string is written: another read could
        // move the window.
        const char *p = D + pos;
        pos += n;
        if (allBelow128(p, n))
            convertString(reinterpret_cast<const unsigned char *>(p), int(n));
        else
            convertString(v == vaUTF8String ? QString::fromUtf8(p, n) : fromAnsi(p, n));
    }

    void convertBinary()
    {
        static const char hex[] = "0123456789ABCDEF";
        ++pos;
        const std::int32_t n = take<std::int32_t>();
        need(n);
        const char *data = D + pos;
        pos += n;
        put('{');
        ++level;
        // From 32 bytes on, the digits stand on lines of their own: 40 bytes give one line of 32
        // and one of 8, while 10 bytes stay behind the brace.
        const bool multiLine = n >= BytesPerLine;
        for (qsizetype i = 0; i < n; i += BytesPerLine) {
            if (multiLine)
                newLine();
            const qsizetype k = std::min<qsizetype>(BytesPerLine, n - i);
            char *d = room(2 * k);
            for (qsizetype j = 0; j < k; ++j) {
                const std::uint8_t b = std::uint8_t(data[i + j]);
                *d++ = hex[b >> 4];
                *d++ = hex[b & 15];
            }
            len += 2 * k;
        }
        --level;
        put('}');
    }
};

} // namespace

// Converts one object from the input's position. The text is first tried in the ANSI code page; a
// name that does not fit there raises TNeedsUtf8 and the work starts over in UTF-8, from the same
// input and output positions.
void ObjectBinaryToText(TStream *Input, TStream *Output)
{
    const std::int64_t start = Input->Position();
    // A memory stream's bytes are read where they are; any other stream in
    // pieces.
    const char *data = nullptr;
    qsizetype size = 0;
    auto *inMemory = dynamic_cast<TMemoryStream *>(Input);
    if (inMemory) {
        data = inMemory->Memory() + std::min(start, inMemory->Size());
        size = qsizetype(std::max<std::int64_t>(0, inMemory->Size() - start));
    }
    // An empty memory stream takes the text as it is rather than a copy;
    // any other output takes it in pieces.
    auto *memory = dynamic_cast<TMemoryStream *>(Output);
    // Only an empty memory stream can take over the finished array, since that replaces its whole
    // content.
    const bool whole = memory && memory->Size() == 0 && memory->Position() == 0;
    const std::int64_t outStart = Output->Position();
    auto convert = [&](bool utf8) {
        Input->SetPosition(start);
        TextWriter w(data, size, inMemory ? nullptr : Input, utf8, whole ? nullptr : Output);
        // Whatever happens, the input stands where the reader stopped.
        struct TAt {
            // Puts the input right behind the bytes consumed, on success and on failure. The
            // restart in UTF-8 sets it back to the start itself.
            TStream *In;
            std::int64_t Start;
            TextWriter &W;
            ~TAt()
            {
                try {
                    In->SetPosition(Start + W.consumed());
                } catch (...) {
                    // Nothing leaves a destructor: a stream that cannot seek stays where it is.
                }
            }
        } at{Input, start, w};
        if (utf8)
            std::memcpy(w.out.data(), "\xEF\xBB\xBF", 3), w.len = 3;
        w.readSignature();
        w.convertObject();
        if (whole) {
            w.out.truncate(w.len);
            memory->SetBytes(std::move(w.out));
            // SetBytes leaves the position at 0, while other outputs end up behind the text; this
            // makes both cases alike.
            memory->SetPosition(memory->Size());
        } else {
            w.flush();
        }
    };
    try {
        convert(false);
    } catch (const TNeedsUtf8 &) {
        // The UTF-8 text is longer than the part of the ANSI one already
        // written, so it covers all of it.
        Output->SetPosition(outStart);
        convert(true);
    }
}

QByteArray ObjectBinaryToText(const QByteArray &Binary)
{
    TMemoryStream in(Binary);
    TMemoryStream out;
    ObjectBinaryToText(&in, &out);
    return out.Bytes();
}

// ---------------------------------------------------------------------------
// Text to binary

namespace
{

// What the current token is; its value lies in the parser's members for that kind. Punctuation
// comes as tkCharTok, one character at a time.
enum TokenKind { tkEof, tkSymbolTok, tkIntTok, tkFloatTok, tkStringTok, tkCharTok };

// Reads the text form from its bytes (Windows-1251, or UTF-8 after the
// signature) without decoding the whole file: names and texts are ASCII but
// for a few, and only those are decoded.
class TextParser
{
public:
    // Reads the first token at once, so kind is valid from the start and a bad first token throws
    // from the constructor. The text is not copied and has to outlive the parser.
    TextParser(const char *data, qsizetype size, bool utf8) : S(data), N(size), utf8(utf8) { next(); }

    TokenKind kind = tkEof;
    // Identifier or number: where its bytes are.
    qsizetype tokenAt = 0, tokenLen = 0;
    // String value: UTF-16 units, and whether all are ASCII.
    std::vector<char16_t> str;
    bool strAscii = true;
    std::int64_t ival = 0;
    double fval = 0;
    char floatType = 0; // 's', 'c', 'd' or none
    char ch = 0;        // single character token (0: not ASCII)
    int line = 1;
    // Says whether ival holds the exact count of a number with the suffix 'c'.
    bool currencyWhole = false;

    // Derived from EReadError, so callers handle a malformed text like a malformed binary stream.
    class EParserError : public EReadError
    {
    public:
        using EReadError::EReadError;
    };

    [[noreturn]] void error(const QString &what) const
    {
        throw EParserError(QStringLiteral("%1 on line %2").arg(what).arg(line));
    }

    QString decode(const char *p, qsizetype n) const
    {
        if (allBelow128(p, n))
            return QString::fromLatin1(p, n);
        return utf8 ? QString::fromUtf8(p, n) : fromAnsi(p, n);
    }

    // Compares without regard to ASCII letter case, so "Object" and "END" are recognized as well.
    bool isSymbol(std::string_view word) const
    {
        if (kind != tkSymbolTok || std::size_t(tokenLen) != word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (asciiLower(S[tokenAt + qsizetype(i)]) != asciiLower(word[i]))
                return false;
        return true;
    }
    bool isChar(char c) const { return kind == tkCharTok && ch == c; }
    void expectChar(char c)
    {
        if (!isChar(c))
            error(QStringLiteral("'%1' expected").arg(QLatin1Char(c)));
        next();
    }
    // The symbol's bytes appended to Name; then the next token.
    void expectSymbol(QByteArray &Name)
    {
        Name.append(symbol());
        next();
    }
    // The bytes of the current token, a symbol, in the text (they stay while
    // the text does).
    QByteArrayView symbol() const
    {
        if (kind != tkSymbolTok)
            error(QStringLiteral("Identifier expected"));
        return {S + tokenAt, tokenLen};
    }
    // A name of dotted symbols ("Font.Name"): one symbol is the text's own
    // bytes; dotted parts are joined in Buffer.
    QByteArrayView dottedName(QByteArray &Buffer)
    {
        const QByteArrayView first = symbol();
        next();
        if (!isChar('.'))
            return first;
        // Set to zero length rather than cleared, which keeps its memory for the next name. The
        // view returned is good only until the buffer is used again.
        Buffer.resize(0);
        Buffer.append(first);
        while (isChar('.')) {
            next();
            Buffer.append('.');
            expectSymbol(Buffer);
        }
        return Buffer;
    }

    // Raw hexadecimal digits up to '}', after '{' was the current token.
    QByteArray readHex()
    {
        QByteArray hex;
        while (P < N && S[P] != '}') {
            char32_t cp = 0;
            // Blanks outside ASCII, such as a no-break space, are passed over like ordinary ones.
            if (std::uint8_t(S[P]) >= 0x80 && charLength(P, &cp) > 0 && cp <= 0xFFFF &&
                QChar(char16_t(cp)).isSpace()) {
                P += charLength(P);
                continue;
            }
            const char c = S[P++];
            if (c == '\n')
                ++line;
            if (isAsciiSpace(c))
                continue;
            if (!isHexDigit(c))
                error(QStringLiteral("Invalid binary value"));
            hex.append(c);
        }
        if (P >= N)
            error(QStringLiteral("'}' expected"));
        ++P;
        // Two digits make one byte, so an odd count means that one is missing.
        if (hex.size() % 2)
            error(QStringLiteral("Invalid binary value"));
        next();
        return QByteArray::fromHex(hex);
    }

    // Moves to the next token. The order of the tests matters: a sign counts as part of a number
    // only if a digit follows, and otherwise falls through to a single character, the '+' that
    // joins strings.
    void next()
    {
        skipBlanks();
        floatType = 0;
        if (P >= N) {
            kind = tkEof;
            return;
        }
        const char c = S[P];
        if (isAsciiAlpha(c) || c == '_' || (std::uint8_t(c) >= 0x80 && letterAt(P) > 0)) {
            const qsizetype b = P;
            qsizetype p = P;
            for (;;) {
                if (p >= N)
                    break;
                const char d = S[p];
                if (isAsciiAlpha(d) || isAsciiDigit(d) || d == '_') {
                    ++p;
                    continue;
                }
                const int n = std::uint8_t(d) >= 0x80 ? letterAt(p) : 0;
                if (n <= 0)
                    break;
                p += n;
            }
            P = p;
            tokenAt = b;
            tokenLen = p - b;
            kind = tkSymbolTok;
            return;
        }
        if (c == '\'' || c == '#') {
            readString();
            return;
        }
        if (c == '$') {
            ++P;
            const qsizetype b = P;
            while (P < N && isHexDigit(S[P]))
                ++P;
            bool ok = false;
            // "$1F" gives 31. Sixteen digits fill the 64 bits, so "$FFFFFFFFFFFFFFFF" becomes -1,
            // and a '$' without digits is an error.
            ival = std::int64_t(QByteArrayView(S + b, P - b).toULongLong(&ok, 16));
            if (!ok)
                error(QStringLiteral("Invalid number"));
            kind = tkIntTok;
            return;
        }
        if (isAsciiDigit(c) || ((c == '-' || c == '+') && P + 1 < N && isAsciiDigit(S[P + 1]))) {
            readNumber();
            return;
        }
        // Needs a case of its own because of the minus. "INF" and "NAN" arrive as symbols and
        // become numbers in BinaryBuilder::convertValue.
        if (c == '-' && N - P >= 4 && std::memcmp(S + P, "-INF", 4) == 0) {
            P += 4;
            kind = tkFloatTok;
            fval = -std::numeric_limits<double>::infinity();
            return;
        }
        // Any other character: one token; one outside ASCII matches nothing.
        ch = std::uint8_t(c) < 0x80 ? c : 0;
        // A broken UTF-8 sequence has length 0 but still moves on by one byte; otherwise the
        // parser would stand still.
        P += std::uint8_t(c) < 0x80 ? 1 : std::max(1, charLength(P));
        kind = tkCharTok;
    }

private:
    const char *const S;
    const qsizetype N;
    const bool utf8;
    qsizetype P = 0;

    static bool isHexDigit(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    static bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

    // Bytes of the character at At (outside ASCII): one in Windows-1251, the
    // sequence's length in UTF-8, 0 for a broken sequence.
    int charLength(qsizetype At, char32_t *Code = nullptr) const
    {
        const std::uint8_t b = std::uint8_t(S[At]);
        if (!utf8) {
            // The upper half of the code page, decoded once.
            static const std::array<char16_t, 128> upper = [] {
                std::array<char16_t, 128> t{};
                for (int i = 0; i < 128; ++i) {
                    const char c = char(128 + i);
                    const QString u = fromAnsi(&c, 1);
                    t[std::size_t(i)] = u.size() == 1 ? u[0].unicode() : char16_t(0xFFFD);
                }
                return t;
            }();
            if (Code)
                *Code = upper[b - 128];
            return 1;
        }
        // Continuation bytes and the lead bytes C0 and C1 begin no valid character and give 0.
        const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (n == 0 || N - At < n)
            return 0;
        // Keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. D0 96 gives 10 hex
        // from the first byte and 16 from the second, together U+0416.
        char32_t cp = b & (0x7F >> n);
        for (int i = 1; i < n; ++i) {
            const std::uint8_t t = std::uint8_t(S[At + i]);
            if ((t & 0xC0) != 0x80)
                return 0;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Refuses characters encoded longer than necessary, codes beyond Unicode and the surrogate
        // range.
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp < 0xE000))
            return 0;
        if (Code)
            *Code = cp;
        return n;
    }
    // The length of the letter at At (outside ASCII), or 0 for no letter. A
    // character beyond the basic plane is two units, neither a letter.
    int letterAt(qsizetype At) const
    {
        char32_t cp = 0;
        const int n = charLength(At, &cp);
        if (n == 0 || cp > 0xFFFF || !QChar(char16_t(cp)).isLetter())
            return 0;
        return n;
    }

    // The scanning loops run on a local position: the text's bytes may alias
    // the parser's members, which would be stored back at every byte.
    void skipBlanks()
    {
        qsizetype p = P;
        int l = line;
        // Control characters count as blanks too; only a line feed advances the line number used
        // in messages.
        while (p < N && std::uint8_t(S[p]) <= 32) {
            if (S[p] == '\n')
                ++l;
            ++p;
        }
        P = p;
        line = l;
    }

    void readNumber()
    {
        const qsizetype b = P;
        qsizetype p = P;
        if (S[p] == '-' || S[p] == '+')
            ++p;
        while (p < N && isAsciiDigit(S[p]))
            ++p;
        bool isFloat = false;
        // A dot belongs to the number only if a digit follows; otherwise it is left as a token of
        // its own.
        if (p < N && S[p] == '.' && p + 1 < N && isAsciiDigit(S[p + 1])) {
            isFloat = true;
            ++p;
            while (p < N && isAsciiDigit(S[p]))
                ++p;
        }
        if (p < N && (S[p] == 'e' || S[p] == 'E')) {
            // Looks ahead on a second position, so that an 'e' without digits behind it is not
            // swallowed.
            qsizetype q = p + 1;
            if (q < N && (S[q] == '+' || S[q] == '-'))
                ++q;
            if (q < N && isAsciiDigit(S[q])) {
                isFloat = true;
                p = q;
                while (p < N && isAsciiDigit(S[p]))
                    ++p;
            }
        }
        const QByteArrayView text(S + b, p - b);
        if (p < N) {
            // A suffix makes the number a float token even without decimals: "5s" is a single,
            // "5d" a date.
            const char t = asciiLower(S[p]);
            if (t == 's' || t == 'c' || t == 'd') {
                floatType = t;
                isFloat = true;
                ++p;
            }
        }
        P = p;
        bool ok = false;
        if (!isFloat && text.size() <= 18) {
            // The usual short integer, which cannot overflow.
            std::int64_t v = 0;
            const bool negative = text[0] == '-';
            for (char d : text.sliced(text[0] == '-' || text[0] == '+' ? 1 : 0))
                v = v * 10 + (d - '0');
            ival = negative ? -v : v;
            kind = tkIntTok;
            tokenAt = b;
            tokenLen = P - b;
            return;
        }
        if (isFloat) {
            fval = text.toDouble(&ok);
            // "123400c" keeps its count exactly in ival. With decimals or an exponent the
            // conversion fails, currencyWhole is false and fval is used instead.
            if (floatType == 'c') // the count of 1/10000 itself, when whole
                ival = text.toLongLong(&currencyWhole);
            kind = tkFloatTok;
        } else {
            // Only numbers of more than 18 characters get here; one that does not fit in 64 bits
            // is refused.
            ival = text.toLongLong(&ok);
            kind = tkIntTok;
        }
        if (!ok)
            error(QStringLiteral("Invalid number"));
        tokenAt = b;
        tokenLen = P - b;
    }

    void append(const char *p, qsizetype n)
    {
        if (allBelow128(p, n)) {
            str.insert(str.end(), reinterpret_cast<const unsigned char *>(p),
                       reinterpret_cast<const unsigned char *>(p) + n);
            return;
        }
        const QString s = decode(p, n);
        str.insert(str.end(), reinterpret_cast<const char16_t *>(s.utf16()),
                   reinterpret_cast<const char16_t *>(s.utf16()) + s.size());
        strAscii = false;
    }

    // Quoted pieces and #codes that touch form one token: 'ab'#13'c' is four characters. Pieces
    // joined by '+' are put together in BinaryBuilder::convertValue instead.
    void readString()
    {
        str.clear();
        strAscii = true;
        for (;;) {
            if (P < N && S[P] == '#') {
                ++P;
                std::uint32_t code = 0;
                bool any = false;
                if (P < N && S[P] == '$') {
                    ++P;
                    while (P < N && isHexDigit(S[P])) {
                        const char d = asciiLower(S[P]);
                        code = code * 16 + std::uint32_t(d <= '9' ? d - '0' : d - 'a' + 10);
                        any = true;
                        ++P;
                        // Tested after each digit, so the code cannot overflow however many digits
                        // follow.
                        if (code > 0xFFFF)
                            error(QStringLiteral("Invalid string"));
                    }
                } else {
                    while (P < N && isAsciiDigit(S[P])) {
                        code = code * 10 + std::uint32_t(S[P] - '0');
                        any = true;
                        ++P;
                        if (code > 0xFFFF)
                            error(QStringLiteral("Invalid string"));
                    }
                }
                if (!any)
                    error(QStringLiteral("Invalid string"));
                // One code is one UTF-16 unit, so a character beyond the basic plane takes two
                // codes, as convertString writes it.
                str.push_back(char16_t(code));
                if (code >= 0x80)
                    strAscii = false;
            } else if (P < N && S[P] == '\'') {
                ++P;
                for (;;) {
                    const qsizetype b = P;
                    while (P < N && S[P] != '\'' && S[P] != '\n' && S[P] != '\r')
                        ++P;
                    append(S + b, P - b);
                    if (P >= N || S[P] != '\'')
                        error(QStringLiteral("Unterminated string"));
                    ++P;
                    // A doubled quote stands for one quote, and the string goes on: 'it''s' reads
                    // as it's.
                    if (P < N && S[P] == '\'') {
                        str.push_back(u'\'');
                        ++P;
                        continue;
                    }
                    break;
                }
            } else {
                break;
            }
        }
        kind = tkStringTok;
    }
};

// Turns tokens into the binary form as they come, without a tree in between. Each convert method
// starts with its first token current and ends with the token after it current. After an error the
// output may already hold the first part.
class BinaryBuilder
{
public:
    BinaryBuilder(TextParser &parser, TWriter &writer) : T(parser), W(writer) {}

    void convertObject()
    {
        NestingGuard guard(readNesting);
        int flags = 0;
        if (T.isSymbol("inherited"))
            flags = ffInherited;
        else if (T.isSymbol("inline"))
            flags = ffInline;
        else if (!T.isSymbol("object"))
            T.error(QStringLiteral("'object' expected"));
        T.next();
        // The first symbol is taken for the class until a colon shows that it was the object's
        // name. Both are views into the text, so they stay valid while the parser moves on.
        QByteArrayView className = T.symbol(), objectName;
        T.next();
        if (T.isChar(':')) {
            T.next();
            objectName = className;
            className = T.symbol();
            T.next();
        }
        int pos = 0;
        if (T.isChar('[')) {
            T.next();
            if (T.kind != tkIntTok)
                T.error(QStringLiteral("Integer expected"));
            pos = int(T.ival);
            flags |= ffChildPos;
            T.next();
            T.expectChar(']');
        }
        // The stream has the class before the name, the reverse of the text.
        W.WritePrefix(flags, pos);
        writeStr(className);
        writeStr(objectName);
        // The first child, or "end", closes the property part. A zero byte marks that place in the
        // stream, and a second one ends the children.
        while (
            !(T.isSymbol("end") || T.isSymbol("object") || T.isSymbol("inherited") || T.isSymbol("inline"))) {
            if (T.kind == tkEof)
                T.error(QStringLiteral("'end' expected"));
            convertProperty();
        }
        W.WriteListEnd();
        while (!T.isSymbol("end")) {
            if (T.kind == tkEof)
                T.error(QStringLiteral("'end' expected"));
            convertObject();
        }
        W.WriteListEnd();
        T.next();
    }

private:
    TextParser &T;
    TWriter &W;
    QByteArray name; // dotted names joined, reused from property to property

    // A name in the file's code as the stream holds it: ASCII as it is.
    void writeStr(QByteArrayView Name)
    {
        if (Name.size() <= 255 && allBelow128(Name.data(), Name.size())) {
            const char n = char(std::uint8_t(Name.size()));
            W.Write(&n, 1);
            if (!Name.isEmpty()) // an empty view may have no bytes at all
                W.Write(Name.data(), Name.size());
        } else {
            W.WriteStr(T.decode(Name.data(), Name.size()));
        }
    }

    void convertProperty()
    {
        // The name must be written before the value is converted: a dotted identifier as the value
        // uses the same buffer.
        writeStr(T.dottedName(name));
        T.expectChar('=');
        if (T.isSymbol("object")) {
            // A nested object (the table's grid) and the value after it.
            convertObject();
            convertValue();
            return;
        }
        convertValue();
    }

    // A string as the writer would write it; ASCII straight from the units.
    void writeString(const std::vector<char16_t> &s, bool ascii)
    {
        // An empty string goes through the writer too, so that it gets the same kind as there.
        if (!ascii || s.empty()) {
            W.WriteString(QStringView(s.data(), qsizetype(s.size())).toString());
            return;
        }
        // One kind byte and up to four bytes of length.
        char head[5];
        int h = 0;
        if (s.size() <= 255) {
            head[0] = char(vaString);
            head[1] = char(std::uint8_t(s.size()));
            h = 2;
        } else {
            head[0] = char(vaLString);
            for (int i = 0; i < 4; ++i)
                head[1 + i] = char(std::uint8_t(std::uint32_t(s.size()) >> (8 * i)));
            h = 5;
        }
        W.Write(head, h);
        char buf[256];
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t k = std::min(s.size() - i, sizeof buf);
            for (std::size_t j = 0; j < k; ++j)
                buf[j] = char(s[i + j]);
            W.Write(buf, qsizetype(k));
            i += k;
        }
    }

    void convertValue()
    {
        NestingGuard guard(readNesting);
        switch (T.kind) {
        case tkStringTok: {
            std::vector<char16_t> s;
            // Takes the parser's buffer instead of copying it. This and the ASCII flag have to be
            // saved before next(), which may read another string into the same members.
            s.swap(T.str);
            bool ascii = T.strAscii;
            T.next();
            while (T.isChar('+')) {
                T.next();
                if (T.kind != tkStringTok)
                    T.error(QStringLiteral("String expected"));
                s.insert(s.end(), T.str.begin(), T.str.end());
                ascii = ascii && T.strAscii;
                T.next();
            }
            writeString(s, ascii);
            // The buffer serves the next string.
            if (T.kind != tkStringTok) {
                // Given back only when the current token is not a string. In a list such as ('a'
                // 'b') the parser's buffer already holds the second string at this point.
                s.clear();
                T.str.swap(s);
            }
            return;
        }
        case tkSymbolTok: {
            const QByteArrayView ident = T.dottedName(name);
            // Compared exactly, unlike the keywords: "Inf" would be stored as an identifier.
            if (ident == "INF")
                W.WriteFloat(std::numeric_limits<double>::infinity());
            else if (ident == "NAN")
                W.WriteFloat(std::numeric_limits<double>::quiet_NaN());
            else if (allBelow128(ident.data(), ident.size()))
                writeIdent(ident);
            else
                W.WriteIdent(T.decode(ident.data(), ident.size()));
            return;
        }
        case tkIntTok:
            W.WriteInteger(T.ival);
            T.next();
            return;
        case tkFloatTok:
            if (T.floatType == 's')
                W.WriteSingle(float(T.fval));
            else if (T.floatType == 'c')
                writeCurrency();
            else if (T.floatType == 'd')
                W.WriteDate(T.fval);
            else
                W.WriteFloat(T.fval);
            // Only after writing, since next() overwrites the number and its suffix.
            T.next();
            return;
        case tkCharTok:
            break;
        case tkEof:
            T.error(QStringLiteral("Value expected"));
        }
        if (T.isChar('[')) {
            T.next();
            W.WriteValue(vaSet);
            if (!T.isChar(']'))
                for (;;) {
                    writeStr(T.symbol());
                    T.next();
                    if (T.isChar(']'))
                        break;
                    T.expectChar(',');
                }
            T.next();
            // The empty name ends the set, so "[]" is the kind byte and this alone.
            W.WriteStr(QString());
        } else if (T.isChar('(')) {
            T.next();
            W.WriteListBegin();
            while (!T.isChar(')')) {
                if (T.kind == tkEof)
                    T.error(QStringLiteral("')' expected"));
                convertValue();
            }
            T.next();
            W.WriteListEnd();
        } else if (T.isChar('{')) {
            // readHex takes the digits and the closing brace and has already moved on to the next
            // token.
            W.WriteBinary(T.readHex());
        } else if (T.isChar('<')) {
            T.next();
            W.WriteValue(vaCollection);
            while (!T.isChar('>')) {
                if (!T.isSymbol("item"))
                    T.error(QStringLiteral("'item' expected"));
                T.next();
                if (T.isChar('[')) {
                    T.next();
                    if (T.kind != tkIntTok)
                        T.error(QStringLiteral("Integer expected"));
                    W.WriteInteger(T.ival);
                    T.next();
                    T.expectChar(']');
                }
                W.WriteListBegin();
                // Items have properties but no child objects, so "end" is the one word that closes
                // them.
                while (!T.isSymbol("end")) {
                    if (T.kind == tkEof)
                        T.error(QStringLiteral("'end' expected"));
                    convertProperty();
                }
                T.next();
                W.WriteListEnd();
            }
            T.next();
            W.WriteListEnd();
        } else {
            T.error(msgInvalidValue);
        }
    }

    // TWriter::WriteIdent for an ASCII identifier, from its bytes.
    void writeIdent(QByteArrayView Ident)
    {
        const QLatin1StringView id(Ident.data(), Ident.size());
        if (id.compare(QLatin1StringView("False"), Qt::CaseInsensitive) == 0)
            W.WriteValue(vaFalse);
        else if (id.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0)
            W.WriteValue(vaTrue);
        else if (id.compare(QLatin1StringView("Null"), Qt::CaseInsensitive) == 0)
            W.WriteValue(vaNull);
        else if (id.compare(QLatin1StringView("nil"), Qt::CaseInsensitive) == 0)
            W.WriteValue(vaNil);
        else {
            W.WriteValue(vaIdent);
            writeStr(Ident);
        }
    }

    // A whole count is stored directly, since a double cannot hold every 64-bit integer. Otherwise
    // fval, which is in ten-thousandths, is divided because WriteCurrency multiplies again.
    void writeCurrency()
    {
        if (T.currencyWhole) {
            QByteArray b;
            b.append(char(vaCurrency));
            putLE<std::int64_t>(b, T.ival);
            W.Write(b.constData(), b.size());
        } else {
            W.WriteCurrency(T.fval / 10000.0);
        }
    }
};

void textToBinary(const QByteArray &Text, TStream *Output)
{
    // The writer's one rule read back: UTF-8 after its signature, else Windows-1251.
    const bool utf8 = Text.startsWith("\xEF\xBB\xBF");
    const qsizetype skip = utf8 ? 3 : 0;
    TextParser parser(Text.constData() + skip, Text.size() - skip, utf8);
    TWriter writer(Output, 4096);
    writer.WriteSignature();
    BinaryBuilder builder(parser, writer);
    builder.convertObject();
    // Flushed here so that a failed write throws; the writer's destructor would keep silent.
    writer.FlushBuffer();
}

} // namespace

// Takes the text from the input's position to its end and leaves the input there.
void ObjectTextToBinary(TStream *Input, TStream *Output)
{
    const std::int64_t n = std::max<std::int64_t>(0, Input->Size() - Input->Position());
    QByteArray bytes(qsizetype(n), Qt::Uninitialized);
    Input->ReadBuffer(bytes.data(), n);
    ObjectTextToBinary(std::move(bytes), Output);
}

void ObjectTextToBinary(QByteArray Text, TStream *Output)
{
    const QByteArray text = std::move(Text); // the caller who moved the text in holds it no more
    // The object stream is smaller than its text: room for it in one block,
    // not grown write by write. The text is in memory, so its size is no
    // claim of the file's.
    if (auto *mem = dynamic_cast<TMemoryStream *>(Output))
        mem->Reserve(mem->Position() + text.size());
    textToBinary(text, Output);
}

QByteArray ObjectTextToBinary(QByteArray Text)
{
    TMemoryStream out;
    ObjectTextToBinary(std::move(Text), &out);
    return out.Bytes();
}

// Parses only the head of the first object: for "object Form1: TForm1" it gives "TForm1", and
// without a colon the single name counts as the class. Text that is no object, or that fails to
// parse, gives an empty string.
QString TextObjectClassName(const QByteArray &Text)
{
    const bool utf8 = Text.startsWith("\xEF\xBB\xBF");
    const qsizetype skip = utf8 ? 3 : 0;
    try {
        // Inside the try block because the constructor already reads a token and may throw.
        TextParser T(Text.constData() + skip, Text.size() - skip, utf8);
        if (!T.isSymbol("object") && !T.isSymbol("inherited") && !T.isSymbol("inline"))
            return {};
        T.next();
        QByteArray name;
        T.expectSymbol(name);
        if (T.isChar(':')) {
            T.next();
            name.clear();
            T.expectSymbol(name);
        }
        return T.decode(name.constData(), name.size());
    } catch (const EReadError &) {
        return {};
    }
}

// Looks at no more than the first 64 bytes, past a UTF-8 signature and leading blanks, and puts
// the position back before it decides.
bool IsTextObjectStream(TStream *Stream)
{
    const std::int64_t pos = Stream->Position();
    char buf[64];
    const std::int64_t n = Stream->Read(buf, sizeof buf);
    Stream->SetPosition(pos);
    QByteArray head(buf, int(std::max<std::int64_t>(0, n)));
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3);
    head = head.trimmed().toLower();
    return head.startsWith("object") || head.startsWith("inherited") || head.startsWith("inline");
}

// ---------------------------------------------------------------------------
// Side files

QString SafeSideFilePath(const QString &Folder, const QString &FileName)
{
    QString name = FileName;
    name.replace(u'\\', u'/');
    if (Folder.isEmpty() || name.isEmpty() || name.contains(QChar(0)) || name.startsWith(u'/') ||
        (name.size() >= 2 && name[1] == u':'))
        return {};
    // Only a whole part ".." is refused; a name such as "a..b" passes.
    for (const QString &part : name.split(u'/'))
        if (part == u"..")
            return {};
    QString folder = Folder;
    folder.replace(u'\\', u'/');
    folder = QDir::cleanPath(folder);
    const QString full = QDir::cleanPath(folder + u'/' + name);
    // The closing slash matters: without it "/data/ab" would pass as lying in "/data/a". A root
    // folder already ends in one.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!full.startsWith(prefix) || full.size() == prefix.size())
        return {};
    return full;
}
