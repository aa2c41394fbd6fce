#pragma once

// Records of Polish-format map files (".mp"): the reader splits a file into
// records (header, key/value lines, the loose lines before them), the writer
// puts a record back in the form the map programs read.

#include "gis/GISMap.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

struct TMPFile {
    QByteArray Data; // the whole file read
    qsizetype Pos = 0;
    bool InOpen = false;
    QByteArray Out; // the file written, CR LF lines in ANSI
    bool OutOpen = false;
    int RecordPos = 0;
    TFMP_PartKind PartKind = mpkUndefined;
    int LineCount = 0;
    QStringList Keys;
    // The values as text, kept only while the file is rewritten (OutOpen):
    // the map reader takes them from Data (MPValueBytes), so a line of
    // coordinates is never turned into text.
    QStringList Values;
    struct Line {
        qsizetype Pos = 0; // where the line begins, for fault reports
        qsizetype ValuePos = 0, ValueSize = 0; // the value trimmed, in Data
    };
    std::vector<Line> Lines;
    QStringList Others;
    // Upper-cased keys met so far, by their bytes: the lines of a key share
    // one text.
    std::vector<std::pair<QByteArray, QString>> KeyTexts;
    // The last line number answered, so that reports in file order count
    // each line once.
    mutable qsizetype CountedPos = 0;
    mutable int CountedLines = 0;
};

bool IsMPFile(const QString &FileName);
// Mode 0 reads the file; 1 starts an empty output beside reading nothing.
bool OpenMPFile(TMPFile &F, const QString &FileName, int Mode);
void SeekMPFile(TMPFile &F, qsizetype Pos);
bool ReadMPRecord(TMPFile &F, bool SkipLoose);
// The value of key/value line I of the record read, in the file's code page.
QByteArrayView MPValueBytes(const TMPFile &F, qsizetype I);
bool WriteMPRecord(TMPFile &F);
void CloseMPFile(TMPFile &F);
// The 1-based line number of a byte position of the file read; positions
// asked in rising order are counted on from the last one.
int MPLineNumber(const TMPFile &F, qsizetype Pos);
