#pragma once

// Byte streams and the binary component stream ("TPF0"): its writer and
// reader, driven by the published property table of Classes.h, and the
// conversion between the binary form and the text form.
//
// A stream is outside input. The reader bounds every length by the bytes that
// remain, creates only registered classes and accepts event handler names only
// when the root class publishes them. Broken structure (short data, unknown
// value kinds, a bad signature) ends the read at once with EReadError; errors
// of meaning (unknown class or property, invalid value, duplicate name) go to
// TReader::Error, which may ignore them: the value or the whole object record
// is skipped and reading goes on.

#include "platform/vcl/Classes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// ---------------------------------------------------------------------------
// Streams

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream
{
public:
    TStream() = default;
    TStream(const TStream &) = delete;
    TStream &operator=(const TStream &) = delete;
    virtual ~TStream();

    // Up to Count bytes; returns the number done.
    virtual std::int64_t Read(void *Buffer, std::int64_t Count) = 0;
    virtual std::int64_t Write(const void *Buffer, std::int64_t Count) = 0;
    virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;
    virtual std::int64_t Position() const = 0;
    virtual std::int64_t Size() const = 0;
    virtual void SetSize(std::int64_t NewSize) = 0;
    void SetPosition(std::int64_t Pos) { Seek(Pos, soBeginning); }

    // Exactly Count bytes or EReadError "Stream read error" / EWriteError
    // "Stream write error".
    void ReadBuffer(void *Buffer, std::int64_t Count);
    void WriteBuffer(const void *Buffer, std::int64_t Count);
    void WriteBytes(const QByteArray &Bytes) { WriteBuffer(Bytes.constData(), Bytes.size()); }
    // Count bytes from Source's position; Count 0 copies all of Source from 0.
    std::int64_t CopyFrom(TStream *Source, std::int64_t Count);

    // Writes Instance and its children as a binary object stream ("TPF0").
    void WriteComponent(TComponent *Instance);
    // Reads a binary object stream into Instance (or a new component of the
    // stored class when Instance is null, owned by the caller).
    TComponent *ReadComponent(TComponent *Instance);
};

class QFileDevice;

// An open file (a save file, a temporary one) as a stream: the scheme goes to
// the disk as it is written rather than whole from memory. A write that does
// not go whole raises EWriteError, a read the device fails EReadError with
// the device's error (deviceErrorText); AllOnDisk tells, as allOnDisk does,
// whether a save file may be committed.
class TSaveFileStream : public TStream
{
public:
    explicit TSaveFileStream(QFileDevice &File) : FFile(File) {}

    std::int64_t Read(void *Buffer, std::int64_t Count) override;
    std::int64_t Write(const void *Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    std::int64_t Position() const override;
    std::int64_t Size() const override { return FSize; }
    void SetSize(std::int64_t NewSize) override;
    bool AllOnDisk();
    // Why the file is not whole on disk (writeFailureText), empty when it is.
    QString FailureText();

private:
    QFileDevice &FFile;
    std::int64_t FSize = 0;
    std::int64_t FAsked = 0; // the size the writes asked for, those that fell short too
};

class TMemoryStream : public TStream
{
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray Bytes) : FData(std::move(Bytes)) {}

    std::int64_t Read(void *Buffer, std::int64_t Count) override;
    std::int64_t Write(const void *Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    std::int64_t Position() const override { return FPosition; }
    std::int64_t Size() const override { return FData.size(); }
    void SetSize(std::int64_t NewSize) override;

    void Clear();
    // Room for Capacity bytes without a new block (never less than held).
    void Reserve(std::int64_t Capacity);
    const char *Memory() const { return FData.constData(); }
    const QByteArray &Bytes() const { return FData; }
    // Replaces the content; the position goes to 0.
    void SetBytes(QByteArray Bytes);
    void LoadFromStream(TStream *Stream);
    void SaveToStream(TStream *Stream) const;
    // Throws EStreamError with the file error; writes through a temporary file.
    void LoadFromFile(const QString &FileName);
    void SaveToFile(const QString &FileName) const;

private:
    QByteArray FData;
    std::int64_t FPosition = 0;
};

// ---------------------------------------------------------------------------
// Value kinds of the binary object stream.

enum TValueType {
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble
};
constexpr int vaLast = vaDouble;

// Prefix flags of an object record.
enum TFilerFlag { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

// ---------------------------------------------------------------------------
// Filers

class TFiler;
using TReaderProc = std::function<void(TReader *Reader)>;
using TWriterProc = std::function<void(TWriter *Writer)>;
using TStreamProc = std::function<void(TStream *Stream)>;

class TFiler
{
public:
    TFiler(TStream *Stream, int BufSize);
    TFiler(const TFiler &) = delete;
    TFiler &operator=(const TFiler &) = delete;
    virtual ~TFiler();

    // Defined (custom-written) properties, declared from
    // TPersistent::DefineProperties. The writer writes Name and calls
    // WriteData when HasData; the reader calls ReadData when the stream names
    // the property. Binary ones are a vaBinary value.
    virtual void DefineProperty(const QString &Name, const TReaderProc &ReadData,
                                const TWriterProc &WriteData, bool HasData) = 0;
    virtual void DefineBinaryProperty(const QString &Name, const TStreamProc &ReadData,
                                      const TStreamProc &WriteData, bool HasData) = 0;

    TStream *Stream() const { return FStream; }
    int BufSize() const { return FBufSize; }
    TComponent *Root() const { return FRoot; }
    void SetRoot(TComponent *Value) { FRoot = Value; }
    // No inheritance of forms here: there is never an ancestor.
    TPersistent *Ancestor() const { return nullptr; }

protected:
    TStream *FStream;
    int FBufSize;
    TComponent *FRoot = nullptr;
};

class TWriter : public TFiler
{
public:
    TWriter(TStream *Stream, int BufSize);
    ~TWriter() override; // flushes

    void DefineProperty(const QString &Name, const TReaderProc &ReadData, const TWriterProc &WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const QString &Name, const TStreamProc &ReadData, const TStreamProc &WriteData,
                              bool HasData) override;

    // Values, each with its kind byte.
    void WriteValue(TValueType Value);
    void WriteBoolean(bool Value);
    void WriteChar(QChar Value);
    // The smallest of vaInt8, vaInt16, vaInt32; vaInt64 beyond 32 bits.
    void WriteInteger(std::int64_t Value);
    void WriteFloat(double Value); // vaExtended
    void WriteSingle(float Value);
    void WriteCurrency(double Value); // stored as a 64-bit count of 1/10000
    void WriteDate(double Value);
    void WriteDouble(double Value);
    // "False", "True", "nil" and "Null" become their own kinds.
    void WriteIdent(const QString &Ident);
    // vaString / vaLString / vaUTF8String when the UTF-8 form is shorter than
    // two bytes per character, else vaWString.
    void WriteString(const QString &Value);
    void WriteBinary(const QByteArray &Data);
    void WriteSet(const TEnumInfo &Info, std::uint32_t Bits);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    // A short string: length byte and at most 255 bytes of UTF-8.
    void WriteStr(const QString &Value);
    void WriteSignature();
    void WritePrefix(int Flags, int ChildPos);

    // Objects.
    void WriteRootComponent(TComponent *Root) { WriteDescendent(Root, nullptr); }
    void WriteDescendent(TComponent *Root, TComponent *AAncestor);
    void WriteComponent(TComponent *Component);
    // Published properties by the table, then the defined ones.
    void WriteProperties(const TPersistent *Instance);
    void WriteCollection(const TCollection *Value);

    // Raw bytes: a scheme is millions of small pieces, which go into the
    // buffer without a call.
    void Write(const void *Buffer, std::int64_t Count)
    {
        if (std::uint64_t(Count) < std::uint64_t(FBuffer.size() - FBufLen)) {
            std::memcpy(FBuffer.data() + FBufLen, Buffer, std::size_t(Count));
            FBufLen += qsizetype(Count);
        } else {
            writeLarge(Buffer, Count);
        }
    }
    void FlushBuffer();
    std::int64_t Position() const;

    // The path prefix of owned objects while their properties are written
    // ("Font.").
    const QString &PropPath() const { return FPropPath; }

private:
    void writeProperty(const TPersistent *Instance, const TPropInfo &Info);
    void writePropName(const QString &Name);

    void writeLarge(const void *Buffer, std::int64_t Count);

    QByteArray FBuffer;
    qsizetype FBufLen = 0;
    QString FPropPath;
};

// Warnings met while elements are read (a paint script with errors, a
// picture that cannot be drawn): collected while the read runs and shown
// once when it ends, never as a box per element. Every root read opens one;
// an operation made of many reads (paste, undo) opens one around them all,
// and the reads inside report into it. A report with a sink hands each
// warning to it (the scheme stream's own list) instead of showing. The reads
// inside the outermost report also share one table of the property names
// they met, so many small reads decode each name once.
class TReadReport
{
public:
    using TSink = std::function<void(const QString &Text)>;
    explicit TReadReport(TSink Sink = nullptr);
    ~TReadReport();
    TReadReport(const TReadReport &) = delete;
    TReadReport &operator=(const TReadReport &) = delete;

    // To the report open around the current read; without one it is shown
    // at once.
    static void Add(const QString &Text);
    static bool IsOpen();
    const QStringList &Items() const { return FItems; }
    // Shows the warnings of one report; start-up installs the message box.
    static std::function<void(const QStringList &Items)> &ShowHook();

private:
    TReadReport *FOuter = nullptr;
    TSink FSink;
    QStringList FItems;
};

class TReader : public TFiler
{
public:
    // Works on the bytes from the stream's position to its end; the
    // destructor leaves the stream right after what was read.
    TReader(TStream *Stream, int BufSize);
    ~TReader() override;

    void DefineProperty(const QString &Name, const TReaderProc &ReadData, const TWriterProc &WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const QString &Name, const TStreamProc &ReadData, const TStreamProc &WriteData,
                              bool HasData) override;

    // Error offer: Handled = true ignores the error. Called by Error().
    std::function<void(TReader *Reader, const QString &Message, bool &Handled)> OnError;
    // Whether an error of meaning is ignored; the base asks OnError.
    virtual bool Error(const QString &Message);
    // Set by a reader subclass whose prompt decides for itself.

    TValueType NextValue();
    TValueType ReadValue();
    void CheckValue(TValueType Value); // EReadError "Invalid property value" otherwise
    bool EndOfList();
    void ReadListBegin() { CheckValue(vaList); }
    void ReadListEnd() { CheckValue(vaNull); }
    bool ReadBoolean();
    QChar ReadChar();
    int ReadInteger(); // 32-bit range
    std::int64_t ReadInt64();
    double ReadFloat(); // any float kind or an integer
    float ReadSingle();
    double ReadCurrency();
    double ReadDate();
    double ReadDouble();
    QString ReadIdent(); // also False, True, nil, Null
    QString ReadString();
    QByteArray ReadBinary();
    std::uint32_t ReadSet(const TEnumInfo &Info); // unknown member: "Invalid property value"
    QString ReadStr();
    void ReadSignature(); // "Invalid stream format" unless "TPF0"
    void ReadPrefix(int &Flags, int &ChildPos);

    void SkipValue();
    void SkipProperty();
    // Skips the properties and children of an object record (after its
    // class and name, or its whole header with SkipHeader).
    void SkipComponent(bool SkipHeader);

    // Reads the root record into Root (or a new root of the stored class when
    // Root is null); all objects read get Loaded() at the end.
    TComponent *ReadRootComponent(TComponent *Root);
    // One child record, created with Owner as owner and Parent as parent
    // component; null when its error was ignored.
    TComponent *ReadComponent(TComponent *Component);
    // Properties then children of Instance (TComponent::ReadState).
    void ReadData(TComponent *Instance);
    void ReadProperty(TPersistent *AInstance);
    void ReadCollection(TCollection *Collection);

    TComponent *Owner() const { return FOwner; }
    void SetOwner(TComponent *Value) { FOwner = Value; }
    TComponent *Parent() const { return FParent; }
    void SetParent(TComponent *Value) { FParent = Value; }
    // The property being read ("Font.Name"), for defined-property handlers.
    const QString &PropName() const { return FKnownName ? *FKnownName : FPropName; }

    // Raw bytes, bounded by what remains.
    void Read(void *Buffer, std::int64_t Count);
    std::int64_t Position() const { return FPos; }
    std::int64_t Remaining() const { return FData.size() - FPos; }

private:
    void need(std::int64_t Count) const;
    // The ordinal of the enumeration member named next; -1 when none is.
    int readEnumIdent(const TEnumInfo &Enum);
    std::uint8_t readByte();
    void readPropValue(TPersistent *Instance, const TPropInfo &Info);
    void offerPropertyError(const QString &Message);
    void doFixupLoaded(bool Success);

    QByteArray FData;
    std::int64_t FPos = 0;
    std::int64_t FStart = 0;
    TComponent *FOwner = nullptr;
    TComponent *FParent = nullptr;
    QString FPropName;
    // The name of a property met before, kept by the outermost read's name
    // table (not copied per property); null when FPropName holds the name.
    const QString *FKnownName = nullptr;
    QString FObjectName;
    bool FDefinedHandled = false;
    std::vector<TGuard<TComponent>> FLoaded;
};

// An error the user already refused to ignore: passes every handler untouched.
class EReadAborted : public EReadError
{
public:
    using EReadError::EReadError;
};

// ---------------------------------------------------------------------------
// Text form

// Binary object stream (from Input's position) to the text form appended to
// Output, and back. Text is written in ASCII with CR LF line ends; text read
// may be UTF-8 with a byte-order mark, else ANSI (Windows-1251).
void ObjectBinaryToText(TStream *Input, TStream *Output);
void ObjectTextToBinary(TStream *Input, TStream *Output);
QByteArray ObjectBinaryToText(const QByteArray &Binary);
// The text taken by value: moved in, it goes once converted.
QByteArray ObjectTextToBinary(QByteArray Text);
// The class name of the text form's root object, or empty when its first line
// is not an object's.
QString TextObjectClassName(const QByteArray &Text);
void ObjectTextToBinary(QByteArray Text, TStream *Output);

// Whether Stream, at its position, holds the text form ("object", "inherited"
// or "inline" after blanks) rather than a binary one; the position is kept.
bool IsTextObjectStream(TStream *Stream);

// ---------------------------------------------------------------------------
// Side files

// The full path of a side file named by a stream, when it lies inside Folder
// (a relative name, backslashes allowed, no ".." escaping it, no absolute
// path); an empty string otherwise.
QString SafeSideFilePath(const QString &Folder, const QString &FileName);
