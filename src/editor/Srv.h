#pragma once

// Scheme storage on the database server: the MAP row with its streams, one
// MNEMO row per bound element or picture, the web picture (MAPWEB), pictures
// (BMP) and map files (MAPGIS). Every routine works on the session it is
// given, so one save can run on the main session and then on the second one;
// none commits unless it says so, the caller closes the transaction. Values
// from outside (names, addresses, file names) always go in as bind variables.

#include "elements/model/SrvPicture.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TOracleSession;
class TOracleQuery;
class TOracleDataSet;
class TMemoryStream;
class TMyScrollBox;
class TMyControl;

// CopyOne of the window running the command: false while a bulk command walks
// every server scheme; then no picture or map file is uploaded and nothing is asked.
extern bool SrvCopyOne;


// Services of higher subsystems the storage calls when they are installed
// (topology, map underlay, static view); unset ones count as absent.
struct TSrvHooks {
    // Writes the canvas's topology block: 1 written, 0 no valid topology, -1 the write failed.
    std::function<int(TMyScrollBox *, QByteArray &)> SaveTopology;
    std::function<bool(TMyScrollBox *, const QByteArray &)> LoadTopology;
    std::function<bool(TMyScrollBox *)> UsesGISMap;
    // Map files of the underlay with their folders, in order.
    std::function<QStringList(TMyScrollBox *)> GISMapFiles;
    std::function<bool(TMyScrollBox *, QByteArray &)> SaveMapToStream;
    // The static view of the window: whether it is on, and switching it.
    std::function<bool(TMyScrollBox *)> StaticShown;
    std::function<void(TMyScrollBox *, bool)> ShowStatic;
    // The map support file (".\GISMap.goi").
    QString GISSupportFile = QStringLiteral("GISMap.goi");
};
TSrvHooks &SrvHooks();

// Scheme attributes of a canvas (MnmName, MMenu1, MMenu2, ShowMnm, Status,
// Caption, NameBase): the published property when the class has one, else a
// value kept on the canvas object.
QVariant SrvCanvasValue(const TMyScrollBox *Box, const QString &Name, const QVariant &Default = {});
void SetSrvCanvasValue(TMyScrollBox *Box, const QString &Name, const QVariant &Value);

// TMnemoStatus (msBoard, msStation, msInfo) and its TOPO_STAT letter.
QString MnemoStatusToTopoStat(int Status);
int TopoStatToMnemoStatus(const QString &Letter);

// The POINTS text of an element's MNEMO row; empty for NULL.
QString MnemoPointsText(const TMyControl *Element);
// Whether an element gets a MNEMO row.
bool HasMnemoRow(const TMyControl *Element);

// What the user answered before a save wrote anything. No question is asked
// while a save holds its locks (on an embedded database that is the write
// lock of the whole database, which would stop every other editor).
struct TSrvSaveAnswers {
    // Pictures already on the main server the user keeps as they are (upper case).
    QSet<QString> KeptPictures;
    // The canvas has a map underlay whose files go with the scheme.
    bool MapUpload = false;
    // The map files to upload, the support file first: new ones and the ones
    // the user agreed to replace.
    QStringList MapFiles;
};
// Asks the questions of a save of Canvas (pictures and map files that are
// already on the main server); nothing with SrvCopyOne off.
TSrvSaveAnswers AskSrvSaveQuestions(TMyScrollBox *Canvas);

int AddMapSrv(TOracleSession *Session, int Id);
bool ClearMnemoSrv(TOracleSession *Session, const QString &Id);
bool SaveToSrv(TOracleSession *Session, TMyScrollBox *Canvas, int Id, const TSrvSaveAnswers &Answers);
bool UpdateMapSrv(TOracleSession *Session, const QString &Id, TMyScrollBox *Canvas);
bool SaveMapImgSrv(TOracleSession *Session, TMyScrollBox *Canvas, int Id, bool CommitAfter);
bool MakeSchemeJpeg(TMyScrollBox *Canvas, TMemoryStream *Stream);
bool DeleteMapSrv(TOracleSession *Session, const QString &Id);
bool SetMnemoOrderSrv(TOracleQuery *Query, const QString &Id, const QString &Num);
bool SaveBmpSrv(TOracleSession *Session, TMyControl *Element, const TSrvSaveAnswers &Answers);
bool LoadBmpSrv(TMyControl *Element, TOracleDataSet *DataSet, TMemoryStream *Stream);
bool DeleteBmpRefsSrv(TOracleSession *Session, const QString &Name);
// Whether a map file goes to the server: 1 yes (new there, or the user agreed
// to replace it), 0 the user keeps the server's copy, -1 it cannot (the check
// failed, or the local file is missing: reported).
int AskGISFileUpload(const QString &FileName);
// Replaces the server's copy of a map file by the local file.
bool WriteGISFileSrv(TOracleSession *Session, const QString &FileName);
// AskGISFileUpload and WriteGISFileSrv in one.
bool SaveGISFileSrv(TOracleSession *Session, const QString &FileName);
bool SaveGISContextSrv(TOracleSession *Session, int Id, TMyScrollBox *Canvas);
// 1 replaced from the server, 0 local file kept, 2 no usable copy on the server.
int LoadGISFileSrv(const QString &FileName, TOracleQuery *Query, TMemoryStream *Stream);
bool ExportParamsToRemoteSrv(TOracleSession *Remote, int Id);

// The local file of a map-file name read from server data: a plain file name
// inside MapDir; empty for anything else (folders, "..", absolute paths).
QString SrvMapFilePath(const QString &MapDir, const QString &Name);

// The picture name of a picture element (kind 10).
QString SrvPictureNameOf(const TMyControl *Element);

// Test hook: called before every MNEMO insert with the row's number; a throw
// there fails the insert as a database error would.
extern std::function<void(int)> SrvBeforeMnemoInsert;
