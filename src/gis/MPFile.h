#pragma once

// Records of Polish-format map files (".mp"): the reader splits a file into
// records (header, key/value lines, the loose lines before them), the writer
// puts a record back in the form the map programs read.

#include "gis/GISMap.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <memory>
#include <vector>

struct TMPFile {
    // The file is read in pieces: Data holds the record being read and the
    // bytes after it, from the file offset Base. A file given as Data alone
    // (no In) is read from memory.
    std::unique_ptr<QFile> In;
    QByteArray Data;
    qsizetype Base = 0;
    qsizetype Pos = 0; // in Data
    qsizetype Keep = 0; // in Data: the record being read begins here
    qsizetype Size = 0; // of the file, for progress
    qsizetype ReadSize = 0; // of the next piece: grows while reading on
    int LineNo = 0; // lines read since the file was opened
    bool LinesCounted = true; // no seek since
    bool InOpen = false;
    QByteArray Out; // the file written, CR LF lines in ANSI
    bool OutOpen = false;
    int RecordPos = 0; // the file offset of the record read
    TFMP_PartKind PartKind = mpkUndefined;
    int LineCount = 0;
    QStringList Keys;
    // The values as text, kept only while the file is rewritten (OutOpen):
    // the map reader takes them from Data (MPValueBytes), so a line of
    // coordinates is never turned into text.
    QStringList Values;
    struct Line {
        int Number = 0; // in the file, for fault reports
        qsizetype ValuePos = 0, ValueSize = 0; // the value trimmed, in Data
    };
    std::vector<Line> Lines;
    QStringList Others;
    // Upper-cased keys met so far, by their bytes: the lines of a key share
    // one text.
    std::vector<std::pair<QByteArray, QString>> KeyTexts;
};

bool IsMPFile(const QString &FileName);
// Mode 0 reads the file; 1 starts an empty output beside reading nothing.
bool OpenMPFile(TMPFile &F, const QString &FileName, int Mode);
// Pos is a file offset, as RecordPos gives it.
void SeekMPFile(TMPFile &F, qsizetype Pos);
bool ReadMPRecord(TMPFile &F, bool SkipLoose);
// The value of key/value line I of the record read, in the file's code page.
QByteArrayView MPValueBytes(const TMPFile &F, qsizetype I);
bool WriteMPRecord(TMPFile &F);
void CloseMPFile(TMPFile &F);
// The 1-based line number of key/value line I of the record read; lines
// are counted from the opening of the file: after a seek they are unknown
// and 0 is answered.
int MPLineNumber(const TMPFile &F, qsizetype I);
// Where reading stands in the file, for progress.
qsizetype MPFilePos(const TMPFile &F);
