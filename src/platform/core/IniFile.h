#pragma once

// Ini files with the rules of the Windows profile files the system shares
// with its Windows programs: case-insensitive sections and keys, values kept
// raw (trimmed, never escaped; one pair of enclosing double quotes is dropped
// on read), Booleans as 0/1, Windows-1251 text, CR LF line ends. Lines before
// the first section, comments and lines without "=" survive a rewrite.
// QSettings is not used: its escaping would corrupt them.

#include "platform/core/Exception.h"
#include "platform/core/WholeFile.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QFileDevice;

class TCustomIniFile
{
public:
    explicit TCustomIniFile(const QString &fileName);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile &) = delete;
    TCustomIniFile &operator=(const TCustomIniFile &) = delete;

    const QString &FileName() const { return FFileName; }

    virtual QString ReadString(const QString &section, const QString &ident, const QString &def) const = 0;
    virtual void WriteString(const QString &section, const QString &ident, const QString &value) = 0;
    // Keys of a section, in file order.
    virtual void ReadSection(const QString &section, QStringList &idents) const = 0;
    virtual void ReadSections(QStringList &sections) const = 0;
    // "key=value" lines of a section, in file order.
    virtual void ReadSectionValues(const QString &section, QStringList &values) const = 0;
    virtual void EraseSection(const QString &section) = 0;
    virtual void DeleteKey(const QString &section, const QString &ident) = 0;
    // Writes pending changes to disk; false (file untouched) when that fails.
    virtual bool UpdateFile() = 0;

    // Decimal, or hexadecimal with "$" or "0x"; def when the text is no number.
    int ReadInteger(const QString &section, const QString &ident, int def) const;
    void WriteInteger(const QString &section, const QString &ident, int value);
    bool ReadBool(const QString &section, const QString &ident, bool def) const;
    void WriteBool(const QString &section, const QString &ident, bool value);
    // "." is the decimal separator whatever the locale.
    double ReadFloat(const QString &section, const QString &ident, double def) const;
    void WriteFloat(const QString &section, const QString &ident, double value);
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;

private:
    QString FFileName;
};

// The whole file held in memory; UpdateFile writes it (to a temporary file
// renamed over the old one).
class TMemIniFile : public TCustomIniFile
{
public:
    explicit TMemIniFile(const QString &fileName);
    ~TMemIniFile() override;

    QString ReadString(const QString &section, const QString &ident, const QString &def) const override;
    void WriteString(const QString &section, const QString &ident, const QString &value) override;
    void ReadSection(const QString &section, QStringList &idents) const override;
    void ReadSections(QStringList &sections) const override;
    void ReadSectionValues(const QString &section, QStringList &values) const override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &ident) override;
    bool UpdateFile() override;

    void Clear();
    // The file's text as lines, and replacing the content from lines.
    QStringList GetStrings() const;
    void SetStrings(const QStringList &lines);
    bool Modified() const { return FModified; }
    // Whether the file was there but could not be read at the last load:
    // its content then reads as empty, and it is not written over by what
    // this object holds; a write reads it whole again first and lays the
    // keys written since over it (TFileHold).
    bool Unreadable() const { return FHold.Failed(); }

protected:
    // Reads the file again, dropping unsaved changes.
    void reload();

private:
    struct Entry {
        QString key;   // empty for a comment line kept as it stood
        QString value; // the raw line for a comment
        bool comment = false;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    static const Entry *findEntry(const Section &s, const QString &key);

    QStringList FPreamble; // lines before the first section, as they stood
    std::vector<Section> FSections;
    bool FModified = false;
    TFileHold FHold;
};

// Writes through to disk at every change and reads the file again when another
// writer changed it, as the Windows profile functions do. A write that cannot
// reach the disk raises EIniFileException and leaves the file's content as the
// answer to later reads.
class TIniFile : public TMemIniFile
{
public:
    explicit TIniFile(const QString &fileName);

    QString ReadString(const QString &section, const QString &ident, const QString &def) const override;
    void WriteString(const QString &section, const QString &ident, const QString &value) override;
    void ReadSection(const QString &section, QStringList &idents) const override;
    void ReadSections(QStringList &sections) const override;
    void ReadSectionValues(const QString &section, QStringList &values) const override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &ident) override;

private:
    void refresh() const;
    // Writes the change just made, or drops it and raises EIniFileException.
    void writeThrough();
    void stamp() const;
    // The file's time and size at the last read or write ({0, -1}: no such
    // file); none where the look failed.
    mutable std::optional<std::pair<qint64, qint64>> FStamp;
};

// Backslashes of a path read from a file become slashes.
QString normalizePath(const QString &path);
