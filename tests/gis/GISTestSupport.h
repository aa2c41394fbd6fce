/*
 * Puts fixtures on disk and feeds them to the program's own loaders, so a test goes through the
 * same reading code as a real map. Paths are worked out from the current directory at the time of
 * the call, so a test must switch to its own folder first. Map files have to be written before a
 * map control is opened on them.
 */
#pragma once

// Small map fixtures: a kinds file and Polish-format files written into the
// test's own folder, and a map control reading them.

#include "gis/GISMap.h"
#include "gis/GISObjInfo.h"

#include <QDir>
#include <QFile>

namespace gistest
{

// The special type at the end points to the 0x2F10 row above it, so the two codes must change
// together.
inline const QByteArray Kinds = ".POLYGON\r\n"
                                "0x05 (200,200,200; L=1) Block\r\n"
                                "0x07 (0,128,0; S=50000; LBL) Park\r\n"
                                ".POLYLINE\r\n"
                                "0x0A (255,0,0; W=3; LBL; N=NUMBER) Main pipe\r\n"
                                ".POINT\r\n"
                                "0x2F00 (-1,-1,-1; F=CIRCLE; W=12; LBL) Chamber\r\n"
                                "0x2F01 (0,0,255; N=NUM; OWN=OWNER) Valve\r\n"
                                "0x2F10 (0,255,0) Camera\r\n"
                                ".SPEC_TYPES\r\n"
                                "TYPEKEYWORD=KIND\r\n"
                                "camera=0x2F10\r\n";

// Creates the folder when it is missing and leaves an existing one alone.
inline QString mapDir()
{
    const QString d = QDir::current().filePath(QStringLiteral("MAP"));
    QDir().mkpath(d);
    return d;
}

// Returns the path so that a call can stand as the argument of a loader. The file is closed on
// return, before that loader opens it.
inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline void loadKinds()
{
    LoadGISObjKinds(writeFile(QDir::current().filePath(QStringLiteral("GISMap.goi")), Kinds));
}

inline QString writeMap(const QString &name, const QByteArray &bytes)
{
    return writeFile(QDir(mapDir()).filePath(name), bytes);
}

// A map control over the files of the map folder.
inline std::unique_ptr<TGISMap> openMap(const QString &files, bool log = false)
{
    // The folder and file names must be set before the load, which takes no arguments.
    auto m = std::make_unique<TGISMap>(nullptr);
    m->SetFilePath(mapDir());
    m->SetMakeLog(log);
    m->SetFileName(files);
    m->LoadMapFromFile();
    return m;
}

} // namespace gistest

