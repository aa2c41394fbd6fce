#pragma once

// The per-form state file Temp.tmp: dialogs and tool windows keep their
// bounds, column widths and settings of their own there between runs, one
// section per window class ("<program>.<class name>"). A TTempTmp is made
// for one load or save and dropped at once; it caches nothing.

#include "platform/core/IniFile.h"

#include <QString>
#include <QStringList>

class QAbstractItemView;
class QObject;
class QWidget;

// Full path of the state file. Empty until the first TTempTmp (which sets it
// to "<current folder>/Temp.tmp") or the session object (ProgramDir/Temp.tmp).
extern QString TempTmpFileName;
// The Temp.tmp of the current folder; never changes.
extern const QString LocalTempTmpName;

// "<program file name without extension>.<class name of source>". A class
// is known by its meta-object, so forms keeping state declare Q_OBJECT.
QString TempTmpSectionName(const QObject *source);
// The section of a class name: the program name without its extension, a point, the name.
QString TempTmpSectionName(const QString &className);
// The program file name the section names start with ("mnemoedit").
QString TempTmpProgramName();

class TTempTmp : public TIniFile
{
public:
    // source must not be null.
    explicit TTempTmp(QObject *source);
    // The same on another state file (the Temp.tmp of the current folder).
    TTempTmp(QObject *source, const QString &fileName);

    const QString &SectionName() const { return FSectionName; }
    void SetSectionName(const QString &name) { FSectionName = name; }
    QObject *Source() const { return FSource; }

    using TIniFile::DeleteKey;
    using TIniFile::EraseSection;
    using TIniFile::ReadBool;
    using TIniFile::ReadInteger;
    using TIniFile::ReadSection;
    using TIniFile::ReadSectionValues;
    using TIniFile::ReadString;
    using TIniFile::WriteBool;
    using TIniFile::WriteInteger;
    using TIniFile::WriteString;

    // The own section.
    bool ReadBool(const QString &ident, bool def) const;
    void WriteBool(const QString &ident, bool value);
    int ReadInteger(const QString &ident, int def) const;
    void WriteInteger(const QString &ident, int value);
    QString ReadString(const QString &ident, const QString &def) const;
    void WriteString(const QString &ident, const QString &value);
    void ReadSection(QStringList &idents) const;
    void ReadSectionValues(QStringList &values) const;
    void EraseSection();
    void DeleteKey(const QString &ident);

    // Window bounds of the source; d has no effect (callers pass 40).
    void LoadBounds(int d = 40);
    void SaveBounds();
    // SaveBounds from a destructor, which must not raise: a state file that
    // cannot be written only loses the bounds.
    static void SaveBoundsOnDestroy(QObject *source);

    // Column widths of a list (tree or table view), keys
    // "<view name>.Columns[<i>].Width".
    void LoadColumnListView(QAbstractItemView *lv);
    void SaveColumnListView(QAbstractItemView *lv);

private:
    QString FSectionName;
    QObject *FSource = nullptr;
};

// Whether a form can be resized by the user: its "BorderStyle" property
// (bsSizeable or bsSizeToolWin) when set, else not of fixed size.
bool IsSizeableForm(const QWidget *form);
