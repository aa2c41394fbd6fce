/*
 * Moves schemes, their pictures and their map files between the editor and the server database. A
 * save first puts its questions with AskSrvSaveQuestions; SaveToSrv then works from those answers,
 * so no question interrupts the writing of rows. AddMapSrv must have made the MAP row before
 * UpdateMapSrv can fill it, as the latter runs plain UPDATE statements. Most functions leave the
 * transaction to the caller; DeleteBmpRefsSrv and DeleteMapSrv end it themselves, and
 * SaveMapImgSrv does so on request. Program parts outside the database code are reached through
 * SrvHooks.
 */
#include "editor/Srv.h"

#include "editor/Compressor.h"
#include "editor/MyScrollBox.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/core/FilePresence.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbHelpers.h"
#include "platform/vcl/Graphics.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleSession.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <array>
#include <optional>
#include <vector>

// False stands for a bulk command: AskSrvSaveQuestions then returns empty answers and SaveBmpSrv
// reports success without touching the server.
bool SrvCopyOne = true;
// Optional; SaveToSrv calls it before queuing a row, with the element's index among the canvas
// components. Components without a row are skipped, so the indexes may have gaps.
std::function<void(int)> SrvBeforeMnemoInsert;

namespace
{

const QString CRLF = QStringLiteral("\r\n");
const QChar QUOTE = QLatin1Char('"');

// A plain statement on a session, variables bound by name.
struct Stmt {
    TOracleQuery q;
    Stmt(TOracleSession *session, const QString &sql)
    {
        q.Session = session;
        q.SetSQLText(sql);
    }
    // Declares the variable and sets it, then returns the statement so that calls can be chained.
    // Values go as strings unless a type is given, so numbers, dates and blobs must name theirs.
    Stmt &bind(const QString &name, const QVariant &v, TOracleVarType type = otString)
    {
        q.DeclareVariable(name, type);
        q.SetVariable(name, v);
        return *this;
    }
    void exec() { q.Execute(); }
};

// Reads a published property by name, so the caller need not know the element's class. The default
// comes back both when the class has no such property and when its value is not a whole number.
int propInt(const TPersistent *obj, const char *name, int def)
{
    if (const TPropInfo *info = obj->ClassType()->FindProperty(QString::fromLatin1(name))) {
        bool ok = false;
        const int v = GetPropValue(obj, *info).toInt(&ok);
        return ok ? v : def;
    }
    return def;
}

QString propStr(const TPersistent *obj, const char *name)
{
    if (const TPropInfo *info = obj->ClassType()->FindProperty(QString::fromLatin1(name)))
        return GetPropValue(obj, *info).toString();
    return {};
}

// Times are compared as text down to the second, so a difference in milliseconds does not count as
// another version of a file.
QString fileTimeKey(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime truncatedToSeconds(QDateTime t)
{
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

QDateTime truncatedFileTime(const QString &fileName)
{
    return truncatedToSeconds(QFileInfo(fileName).lastModified());
}

// Inserts a MAPGIS row for Name with the bytes and time given.
void insertMapGis(TOracleSession *session, const QString &name, const QByteArray &bytes,
                  const QDateTime &time)
{
    Stmt s(session, QStringLiteral("INSERT INTO MAPGIS (FNAME,FCOD,FDATE_TIME) VALUES (:aNAME,:aCOD,:aDT)"));
    s.bind(QStringLiteral("aNAME"), name).bind(QStringLiteral("aCOD"), bytes, otBLOB);
    s.bind(QStringLiteral("aDT"), time, otDate);
    s.exec();
}

// Moves a sequence on so that its next value is above Id; it never goes back.
void advanceSequencePast(TOracleSession *session, qint64 id)
{
    // setval leaves the sequence at the value given, and the next number is one higher. With the
    // sequence at 120, an Id of 100 leaves it at 120, while an Id of 150 makes the next number
    // 151.
    if (session->Engine() == TDbEngine::PostgreSQL) {
        Stmt s(session, QStringLiteral("SELECT setval('s_idmnemo', GREATEST(CAST(:ID AS BIGINT), "
                                       "(SELECT last_value FROM s_idmnemo), 1))"));
        s.bind(QStringLiteral("ID"), id, otInteger).exec();
        return;
    }
    // For the other engine the sequence is a row of a table, and the larger of the stored value
    // and Id is written back.
    Stmt s(session, QStringLiteral("UPDATE MNEMO_SEQUENCE SET LAST_VALUE = MAX(LAST_VALUE, :ID) "
                                   "WHERE NAME = 'S_IDMNEMO'"));
    s.bind(QStringLiteral("ID"), id, otInteger).exec();
}

// The report of a map file of the underlay that did not reach the server.
QString mapFileNotSaved(const QString &file)
{
    // Names are compared without their folders and without regard to case, to tell the support
    // file from a map file.
    const QString name = QFileInfo(file).fileName();
    if (name.compare(QFileInfo(SrvHooks().GISSupportFile).fileName(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Файл поддержки ") + QUOTE + QStringLiteral("GISMap.goi") + QUOTE +
               QStringLiteral(" не сохранён!");
    return QStringLiteral("Файл карты ") + QUOTE + name + QUOTE + QStringLiteral(" не сохранён!");
}

} // namespace

// One set of hooks for the whole program, made on first use. The functions in it may be unset, so
// the code here tests them before calling.
TSrvHooks &SrvHooks()
{
    static TSrvHooks hooks;
    return hooks;
}

// A published property wins, then the window title for Caption, then a dynamic Qt property, and
// last the default. SetSrvCanvasValue picks its target in the same order, so a value set there is
// found here again.
QVariant SrvCanvasValue(const TMyScrollBox *Box, const QString &Name, const QVariant &Default)
{
    if (const TPropInfo *info = Box->ClassType()->FindProperty(Name))
        return GetPropValue(Box, *info);
    // The canvas text is its widget title.
    if (Name == QLatin1String("Caption"))
        return Box->windowTitle();
    const QVariant v = Box->property(Name.toLatin1().constData());
    return v.isValid() ? v : Default;
}

void SetSrvCanvasValue(TMyScrollBox *Box, const QString &Name, const QVariant &Value)
{
    if (const TPropInfo *info = Box->ClassType()->FindProperty(Name))
        SetPropValue(Box, *info, Value);
    else if (Name == QLatin1String("Caption"))
        Box->setWindowTitle(Value.toString());
    else
        Box->setProperty(Name.toLatin1().constData(), Value);
}

// Any status other than 0 and 2 becomes L, which TopoStatToMnemoStatus reads as 1. The way there
// and back therefore keeps 0, 1 and 2, while a status of 5 would return as 1.
QString MnemoStatusToTopoStat(int Status)
{
    switch (Status) {
    case 0:
        return QStringLiteral("G");
    case 2:
        return QStringLiteral("I");
    default:
        return QStringLiteral("L");
    }
}

int TopoStatToMnemoStatus(const QString &Letter)
{
    if (Letter == QLatin1String("G"))
        return 0;
    if (Letter == QLatin1String("I"))
        return 2;
    return 1;
}

// An element that offers the picture interface answers itself; otherwise its published
// PictureName_ is used, or an empty string when it has none.
QString SrvPictureNameOf(const TMyControl *Element)
{
    if (const auto *p = dynamic_cast<const ISrvPicture *>(Element))
        return p->SrvPictureName();
    return propStr(Element, "PictureName_");
}

// Decides which elements are saved as rows. Tag 10 needs no TMA; another element must have the
// mcsTMA style and a TMA of exactly 8 characters, so one not yet bound is left out.
bool HasMnemoRow(const TMyControl *Element)
{
    if (Element->MyTag_() == 10)
        return true;
    return Element->MyControlStyle().contains(mcsTMA) && Element->TMA().size() == 8;
}

// Builds name and value pairs without the enclosing braces. Each pair is added with a comma in
// front, and the first comma is cut off at the end. With KadrX 3, KadrY 0 and no KadrGo the result
// is "KadrX":3,"KadrY":0; an element with nothing to tell gives an empty string, which SaveToSrv
// stores as null.
QString MnemoPointsText(const TMyControl *Element)
{
    QString s;
    // Appended piece by piece: every bound element of a save passes here.
    auto member = [&s](QLatin1StringView name, const QString &value) {
        s.append(QLatin1String(",\"")).append(name).append(QLatin1String("\":")).append(value);
    };
    if (Element->MyKindFlags().contains(mkfLive))
        if (const auto *c = dynamic_cast<const TMyControlComp *>(Element)) {
            member(QLatin1StringView("NColor1"), QString::number(c->NColor1()));
            member(QLatin1StringView("NColor5"), QString::number(c->NColor5()));
            member(QLatin1StringView("NColorMid"), QString::number(c->NColorMid()));
        }
    // One filled value is enough to bring in both coordinates, even a zero one; KadrGo is added
    // just when it has text.
    if (!Element->KadrGo().isEmpty() || Element->KadrX() > 0 || Element->KadrY() > 0) {
        if (!Element->KadrGo().isEmpty())
            member(QLatin1StringView("KadrGo"), QUOTE + Element->KadrGo() + QUOTE);
        member(QLatin1StringView("KadrX"), QString::number(Element->KadrX()));
        member(QLatin1StringView("KadrY"), QString::number(Element->KadrY()));
    }
    if (Element->MyTag_() == 15)
        if (const auto *p = dynamic_cast<const TMyPoliLine *>(Element))
            member(QLatin1StringView("Points"), QUOTE + p->APointsToStringSelf() + QUOTE);
    return s.mid(1);
}

// Makes a placeholder MAP row and returns its number, or -1 after reporting the trouble. A
// negative Id asks for a new number; otherwise the given one is used.
int AddMapSrv(TOracleSession *Session, int Id)
{
    const QString sql = QStringLiteral(
        "INSERT INTO MAP "
        "(IDMNEMO,MNM_NAME,NUM,LONG_NAME,COLOR,FONT_COLOR,WIDTH,HEIGHT,F_SHOW,STREAM,TOPOLOGY,DATE_TIME) "
        "VALUES(:ID,'Unknown',:ID,' ',-1,-1,0,0,'T',empty_blob(),empty_blob(),SYSDATE)");
    qint64 id = Id;
    // Names the action under way, so that the error report can show what failed.
    QString step = sql;
    try {
        // Numbers come from the sequence; a number given by the main server
        // moves this database's sequence past it, never back.
        if (Id < 0) {
            step = QStringLiteral("S_IDMNEMO.NEXTVAL");
            id = NextSequenceValue(*Session, QStringLiteral("S_IDMNEMO"));
        } else {
            step = QStringLiteral("S_IDMNEMO >= %1").arg(Id);
            advanceSequencePast(Session, Id);
        }
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), step);
        return -1;
    }
    try {
        Stmt(Session, sql).bind(QStringLiteral("ID"), id, otInteger).exec();
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Не смог добавить пустую запись в таблицу Map !") + CRLF + sql,
                         ExceptionText(e));
        return -1;
    }
    return int(id);
}

// Removes the element rows of one scheme. SaveToSrv only inserts, so rows of an earlier save have
// to be gone before it runs or both sets would stand side by side.
bool ClearMnemoSrv(TOracleSession *Session, const QString &Id)
{
    const QString sql = QStringLiteral("DELETE FROM MNEMO WHERE IDMNEMO=:ID");
    try {
        Stmt(Session, sql).bind(QStringLiteral("ID"), Id.toLongLong(), otInteger).exec();
        return true;
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), sql);
        return false;
    }
}

// Inserts a row for every element that HasMnemoRow accepts, and uploads pictures on the way. False
// means that rows or a picture failed; rows already sent are not taken back here, that is left to
// the caller's rollback.
bool SaveToSrv(TOracleSession *Session, TMyScrollBox *Canvas, int Id, const TSrvSaveAnswers &Answers)
{
    // The rows go in bulk: one statement carries many rows, every value
    // bound, so a scheme of thousands of elements is a few statements, not
    // one per row.
    static const char *const columns[] = {"IDMNEMO", "LAYER",  "TAG",     "X",      "Y",
                                          "WIDTH",   "HEIGHT", "NAME",    "F_NAME", "TMA1",
                                          "TMA2",    "SIZE_",  "CAPTION", "POINTS", "URI"};
    constexpr TBulkType I = TBulkType::Integer, T = TBulkType::Text;
    static const TBulkType types[] = {I, I, I, I, I, I, I, T, T, T, T, I, T, T, I};
    constexpr int columnCount = int(std::size(columns));
    // The names and types are matched by position, so the build stops if one list grows without
    // the other. The row indexes below follow the same order: row[9] is TMA1, row[14] is URI.
    static_assert(std::size(types) == std::size(columns));
    // Rows per statement: bounds the values one statement binds.
    constexpr int chunkRows = 2000;
    QList<TBulkColumn> bulkColumns;
    QStringList names;
    for (int c = 0; c < columnCount; ++c) {
        bulkColumns.append({QLatin1String(columns[c]), types[c]});
        names << QLatin1String(columns[c]);
    }
    // This text serves the error report; the statement that runs is built by TBulkInsert from the
    // columns.
    const QString sql = QStringLiteral("INSERT INTO MNEMO (%1)").arg(names.join(QLatin1Char(',')));
    // Created inside the try block so that a failure there is reported too, and optional so that
    // the catch block can end it early.
    std::optional<TBulkInsert> insert;

    // Element positions are relative to the visible area, so the scroll position is added to get
    // canvas coordinates. Left 40 with a PctLeft of 5 on a canvas scrolled by 300 is stored as
    // 345.
    const TPoint scroll{Canvas->HorzScrollBar()->Position(), Canvas->VertScrollBar()->Position()};
    // Nulls that still carry a type, so that an empty cell matches the type of its column.
    const QVariant nullInt{QMetaType(QMetaType::LongLong)};
    const QVariant nullStr{QMetaType(QMetaType::QString)};
    bool result = true;
    try {
        insert.emplace(*Session, QStringLiteral("MNEMO"), bulkColumns, chunkRows);
        for (int i = 0; i < Canvas->ComponentCount(); ++i) {
            auto *e = dynamic_cast<TMyControl *>(Canvas->Components(i));
            if (!e || !HasMnemoRow(e))
                continue;
            const int tag = e->MyTag_();
            std::vector<QVariant> row(static_cast<std::size_t>(columnCount));
            row[0] = Id;
            row[1] = e->MyLevel();
            row[2] = tag;
            // A component is stored by its picture rectangle, without the room its caption takes;
            // other elements are stored by their full bounds and have no URI.
            if (const auto *c = dynamic_cast<const TMyComponent *>(e)) {
                row[3] = e->Left() + c->PctLeft() + scroll.X;
                row[4] = e->Top() + c->PctTop() + scroll.Y;
                row[5] = c->PctWidth();
                row[6] = c->PctHeight();
                row[14] = c->URI();
            } else {
                row[3] = e->Left() + scroll.X;
                row[4] = e->Top() + scroll.Y;
                row[5] = e->Width();
                row[6] = e->Height();
                row[14] = nullInt;
            }
            row[7] = nullStr;
            // F_NAME has two uses: the picture's name for tag 10, the shape number as text for the
            // rest. DeleteBmpRefsSrv relies on this when it looks for TAG=10 with a given F_NAME.
            row[8] = tag == 10 ? SrvPictureNameOf(e) : QString::number(e->ShapeValue());
            row[9] = e->TMA();
            row[10] = e->ExtTMA();
            row[11] = tag == 440 ? QVariant(propInt(e, "ShowPPP", 0)) : nullInt;
            QString caption;
            // Tag 600 may keep its text under either of two properties, so Text is tried when
            // Caption is missing or empty. For tag 440 the column holds the format instead.
            if (tag == 600) {
                caption = propStr(e, "Caption");
                if (caption.isEmpty())
                    caption = propStr(e, "Text");
            } else if (tag == 440) {
                caption = propStr(e, "VFormat");
            }
            row[12] = caption;
            const QString points = MnemoPointsText(e);
            row[13] = points.isEmpty() ? nullStr : QVariant(points);
            if (SrvBeforeMnemoInsert)
                SrvBeforeMnemoInsert(i);
            insert->Add(std::move(row));
            if (tag == 10) {
                // The queued rows are sent before SaveBmpSrv runs statements of its own on the
                // same session.
                insert->Flush();
                if (!SaveBmpSrv(Session, e, Answers)) {
                    result = false;
                    break;
                }
            }
        }
        // Sends the last, partly filled chunk. After a failed picture the rest is not sent, since
        // the save has failed already.
        if (result)
            insert->Flush();
    } catch (const std::exception &e) {
        insert.reset(); // a chunk still on its way settles before anything else runs
        ShowErrorDetails(ExceptionText(e), sql);
        result = false;
    }

    // The map files were chosen, and the ones that cannot go reported, before
    // anything was written.
    if (Answers.MapUpload) {
        // Map files that fail are reported one by one and do not change the result. A failing
        // DELETE is different: WriteGISFileSrv and SaveGISContextSrv throw it on to the caller.
        for (const QString &f : Answers.MapFiles)
            if (!WriteGISFileSrv(Session, f))
                ShowErrorDetails(mapFileNotSaved(f), QString());
        if (!SaveGISContextSrv(Session, Id, Canvas))
            ShowErrorDetails(QStringLiteral("Контекст карты не сохранён!"), QString());
    }
    return result;
}

// The return value says whether the query could be run, Found whether the picture is there; Found
// is meaningful as false in both cases. Database messages are switched off for the query and the
// former setting is put back.
static bool srvPictureOnServer(const QString &Name, bool &Found)
{
    TTuvakDataSet ds;
    ds.SetSQLText(QStringLiteral("SELECT NAME FROM BMP WHERE UPPER(NAME)=UPPER(:aNAME)"));
    ds.SetVariable(QStringLiteral("aNAME"), Name);
    const bool errors = ShowDBErrors;
    ShowDBErrors = false;
    const bool opened = ds.TuvakOpen();
    ShowDBErrors = errors;
    Found = opened && !ds.Eof();
    return opened;
}

// Collects the user's decisions while nothing has been written yet, one question per picture
// already on the server.
TSrvSaveAnswers AskSrvSaveQuestions(TMyScrollBox *Canvas)
{
    TSrvSaveAnswers answers;
    // A bulk command uploads no picture and no map file and asks nothing.
    if (!SrvCopyOne)
        return answers;
    // Names are kept in upper case, as the server query compares them, so a picture used by
    // several elements is asked about once.
    QSet<QString> asked;
    for (int i = 0; i < Canvas->ComponentCount(); ++i) {
        auto *e = dynamic_cast<TMyControl *>(Canvas->Components(i));
        if (!e || e->MyTag_() != 10 || !HasMnemoRow(e))
            continue;
        const QString n = SrvPictureNameOf(e);
        if (asked.contains(n.toUpper()))
            continue;
        asked.insert(n.toUpper());
        bool found = false;
        // Just an explicit No keeps the server's picture. A picture that is new, or whose query
        // failed, gets no question and is uploaded.
        if (srvPictureOnServer(n, found) && found &&
            MessageDlgAtMouse(QStringLiteral("Обновить картинку ") + QUOTE + n + QUOTE +
                                  QStringLiteral(" на сервере?"),
                              mtConfirmation, mbYesNo, 0) == mrNo)
            answers.KeptPictures.insert(n.toUpper());
    }
    auto &hooks = SrvHooks();
    if (hooks.UsesGISMap && hooks.UsesGISMap(Canvas)) {
        answers.MapUpload = true;
        // The support file comes from the program's folder and goes through the same questions as
        // the map files that the hook lists.
        QStringList files{QDir(ProgramDir).filePath(hooks.GISSupportFile)};
        if (hooks.GISMapFiles)
            files += hooks.GISMapFiles(Canvas);
        for (const QString &f : std::as_const(files)) {
            // Above 0 the file is uploaded, 0 means the user keeps the server's copy, and below 0
            // it cannot go, which is reported here so that the save itself does not try it.
            const int answer = AskGISFileUpload(f);
            if (answer > 0)
                answers.MapFiles << f;
            else if (answer < 0)
                ShowErrorDetails(mapFileNotSaved(f), QString());
        }
    }
    return answers;
}

// True also covers the cases with nothing to do: a bulk command, or a picture the user chose to
// keep. False means the picture was not stored, and SaveToSrv stops.
bool SaveBmpSrv(TOracleSession *Session, TMyControl *Element, const TSrvSaveAnswers &Answers)
{
    if (!SrvCopyOne)
        return true;
    const QString n = SrvPictureNameOf(Element);
    if (Answers.KeptPictures.contains(n.toUpper()))
        return true;
    const QString select = QStringLiteral("SELECT NAME FROM BMP WHERE UPPER(NAME)=UPPER(:aNAME)");
    bool exists = false;
    try {
        // FOR UPDATE locks an existing row until the transaction ends, so it cannot change between
        // this look and the UPDATE below.
        Stmt s(Session, select + QStringLiteral(" FOR UPDATE"));
        s.bind(QStringLiteral("aNAME"), n).exec();
        exists = !s.q.Eof();
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Ошибка открытия. %1").arg(CRLF + select), ExceptionText(e));
        // Thrown on after the report, unlike the failures further down, which return false;
        // SaveToSrv catches it and ends the save.
        throw;
    }
    const auto *pic = dynamic_cast<const ISrvPicture *>(Element);
    TMemoryStream data;
    // An element without the picture interface yields no bytes, and an empty picture is stored
    // under its name.
    data.SetBytes(pic ? pic->SavePictureData() : QByteArray());
    // Pictures with the lower-case extension bmp are packed, others such as jpg go as they are.
    // LoadBmpSrv decides by the same spelling whether to unpack, so the two tests have to change
    // together.
    if (QFileInfo(n).suffix().prepend(QLatin1Char('.')) == QLatin1String(".bmp") &&
        !n.endsWith(QLatin1Char('/'))) {
        // A picture that could not be packed is not stored and not reported as saved.
        if (CompressMemStream(&data, 0) != crOk) {
            ShowErrorDetails(QStringLiteral("Ошибка добавления записи. %1").arg(QString()),
                             QStringLiteral("Рисунок %1 не сжат").arg(n));
            return false;
        }
    }
    const QByteArray bytes(data.Memory(), int(data.Size()));
    if (!exists) {
        const QString sql =
            QStringLiteral("INSERT INTO BMP (NAME,LONGBMP,DATE_TIME) VALUES (:aNAME,:aLONGBMP,SYSDATE)");
        try {
            Stmt(Session, sql)
                .bind(QStringLiteral("aNAME"), n)
                .bind(QStringLiteral("aLONGBMP"), bytes, otBLOB)
                .exec();
        } catch (const std::exception &e) {
            ShowErrorDetails(QStringLiteral("Ошибка добавления записи. %1").arg(CRLF + sql),
                             ExceptionText(e));
            return false;
        }
    } else {
        // The name is matched without regard to case, as in the lookup above, so the row keeps the
        // spelling it was first stored with.
        const QString sql = QStringLiteral(
            "UPDATE BMP SET LONGBMP=:aLONGBMP,DATE_TIME=SYSDATE WHERE UPPER(NAME)=UPPER(:aNAME)");
        try {
            Stmt(Session, sql)
                .bind(QStringLiteral("aNAME"), n)
                .bind(QStringLiteral("aLONGBMP"), bytes, otBLOB)
                .exec();
        } catch (const std::exception &e) {
            ShowErrorDetails(QStringLiteral("Ошибка изменения записи. %1").arg(QString()), ExceptionText(e));
            return false;
        }
    }
    return true;
}

// Fetches the picture the element names and hands it to the element. False when the server has no
// such row, when reading or unpacking fails, or when the element refuses the data. An element
// without the picture interface still gives true, with the data left in Stream.
bool LoadBmpSrv(TMyControl *Element, TOracleDataSet *DataSet, TMemoryStream *Stream)
{
    const QString n = SrvPictureNameOf(Element);
    const QString sql = QStringLiteral("SELECT LONGBMP FROM BMP WHERE UPPER(NAME)=UPPER(:aNAME)");
    bool result = false;
    try {
        DataSet->SetSQLText(sql);
        DataSet->SetVariable(QStringLiteral("aNAME"), n);
        DataSet->Open();
        if (!DataSet->Eof()) {
            Stream->Clear();
            Stream->WriteBytes(DataSet->FieldByName(QStringLiteral("LONGBMP")).AsBytes());
            const QString ext = QFileInfo(n).suffix();
            // Stays empty for extensions other than bmp and jpg, so the element is given the bytes
            // without a named format.
            QString format;
            if (ext == QLatin1String("bmp")) {
                if (CompressMemStream(Stream, 1) == crError)
                    throw EOracleError(0, QStringLiteral("Ошибка распаковки рисунка %1").arg(n));
                format = ext;
            } else if (ext == QLatin1String("jpg")) {
                format = ext;
            }
            Stream->SetPosition(0);
            auto *pic = dynamic_cast<ISrvPicture *>(Element);
            result =
                pic ? pic->LoadPictureData(QByteArray(Stream->Memory(), int(Stream->Size())), format) : true;
        }
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Ошибка открытия. %1").arg(sql), ExceptionText(e));
        result = false;
    }
    // Reached on failure as well, because exceptions end in the block above, so the caller's data
    // set is free for its next query.
    DataSet->Close();
    return result;
}

// Removes the elements that show a picture from every scheme, after naming the schemes and asking.
// The picture's own BMP row stays. False means the user declined or the deletion failed and was
// rolled back; a failure of the lookup is thrown on.
bool DeleteBmpRefsSrv(TOracleSession *Session, const QString &Name)
{
    const QString select = QStringLiteral(
        "SELECT MNM_NAME,CNT FROM MAP A,(SELECT COUNT(*) CNT,IDMNEMO FROM MNEMO WHERE TAG=10 AND "
        "UPPER(F_NAME)=UPPER(:aNAME) GROUP BY IDMNEMO) B WHERE A.IDMNEMO=B.IDMNEMO");
    QString list;
    try {
        Stmt s(Session, select);
        s.bind(QStringLiteral("aNAME"), Name).exec();
        // One line for each scheme with the number of places that use the picture, such as "Name -
        // 3".
        for (; !s.q.Eof(); s.q.Next())
            list += s.q.FieldAsString(QStringLiteral("MNM_NAME")) + QStringLiteral(" - ") +
                    s.q.FieldAsString(QStringLiteral("CNT")) + CRLF;
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Ошибка открытия. %1").arg(select), ExceptionText(e));
        throw;
    }
    const QString question = QStringLiteral("Найдены ссылки на рисунок %1 в следующих таблицах").arg(Name) +
                             CRLF + CRLF + list + CRLF + CRLF + QStringLiteral("    Удалять?");
    if (MessageDlgAtMouse(question, mtConfirmation, mbOKCancel, 0) != mrOk)
        return false;
    const QString del = QStringLiteral("DELETE FROM MNEMO WHERE TAG=10 AND UPPER(F_NAME)=UPPER(:aNAME)");
    try {
        Stmt(Session, del).bind(QStringLiteral("aNAME"), Name).exec();
        // Ends the transaction on this session, so earlier uncommitted work on it is committed as
        // well.
        Session->Commit();
    } catch (const std::exception &e) {
        Session->Rollback();
        ShowErrorDetails(QStringLiteral("Ошибка удаления записи. %1").arg(del), ExceptionText(e));
        return false;
    }
    return true;
}

// Answers 1 to upload, 0 when the user keeps the server's copy and -1 when the file cannot go. The
// question comes up only if the server already has a file of that name; a new file needs no
// consent.
int AskGISFileUpload(const QString &FileName)
{
    // The server knows files by name without the folder, so two files of the same name in
    // different folders share one row.
    const QString f = QFileInfo(FileName).fileName();
    {
        TTuvakDataSet ds;
        ds.SetSQLText(QStringLiteral("SELECT 1 FROM MAPGIS WHERE UPPER(FNAME)=UPPER(:aNAME)"));
        ds.SetVariable(QStringLiteral("aNAME"), f);
        if (!ds.TuvakOpen())
            return -1;
        if (!ds.Eof()) {
            const QString what = f.toUpper() == QLatin1String("GISMAP.GOI")
                                     ? QStringLiteral("Обновить файл поддержки ")
                                     : QStringLiteral("Обновить карту ");
            if (MessageDlgAtMouse(what + QUOTE + f + QUOTE + QStringLiteral(" на сервере?"), mtConfirmation,
                                  mbYesNo, 0) == mrNo)
                return 0;
        }
    }
    // One that cannot be looked at is read, and says why it cannot be.
    if (filePresence(FileName) == TPresence::Absent) {
        ShowErrorDetails(QStringLiteral("Не найден файл ") + QUOTE + FileName + QUOTE, QString());
        return -1;
    }
    return 1;
}

// Replaces the server's row by deleting it and inserting a new one. A failed read or insert
// returns false, a failed delete is thrown on; after a failed insert the old row comes back only
// through the caller's rollback.
bool WriteGISFileSrv(TOracleSession *Session, const QString &FileName)
{
    const QString f = QFileInfo(FileName).fileName();
    // The file is read whole before the server's row goes: one that cannot
    // be read leaves the row as it is. Its time is the read's own, never a
    // look's that may fail.
    QByteArray bytes;
    QString why;
    QDateTime modified;
    switch (readFileWhole(FileName, bytes, &why, &modified)) {
    case TReadOutcome::Read:
        break;
    case TReadOutcome::Missing:
        ShowErrorDetails(QStringLiteral("Не найден файл ") + QUOTE + FileName + QUOTE, QString());
        return false;
    case TReadOutcome::Unreadable:
        ShowErrorDetails(QStringLiteral("Ошибка чтения файла ") + QUOTE + FileName + QUOTE, why);
        return false;
    }
    const QString del = QStringLiteral("DELETE FROM MAPGIS WHERE UPPER(FNAME)=UPPER(:aNAME)");
    try {
        Stmt(Session, del).bind(QStringLiteral("aNAME"), f).exec();
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Ошибка удаления записи. %1").arg(CRLF + del), ExceptionText(e));
        throw;
    }
    try {
        // Stored without milliseconds, so LoadGISFileSrv can compare it with the time of a local
        // file.
        insertMapGis(Session, f, bytes, truncatedToSeconds(modified));
    } catch (const std::exception &e) {
        ShowErrorDetails(
            QStringLiteral("Ошибка добавления записи. %1").arg(CRLF + QStringLiteral("INSERT INTO MAPGIS")),
            ExceptionText(e));
        return false;
    }
    return true;
}

bool SaveGISFileSrv(TOracleSession *Session, const QString &FileName)
{
    const int answer = AskGISFileUpload(FileName);
    // A user who keeps the server's copy counts as success; a file that cannot go counts as
    // failure.
    if (answer <= 0)
        return answer == 0;
    return WriteGISFileSrv(Session, FileName);
}

// Stores the map view of one scheme in the same table as the map files, under a name made from the
// scheme's number: scheme 42 uses "ID42". When no hook is set, an empty context is written.
bool SaveGISContextSrv(TOracleSession *Session, int Id, TMyScrollBox *Canvas)
{
    const QString name = QStringLiteral("ID%1").arg(Id);
    const QString del = QStringLiteral("DELETE FROM MAPGIS WHERE FNAME=:aNAME");
    try {
        Stmt(Session, del).bind(QStringLiteral("aNAME"), name).exec();
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Ошибка удаления записи. %1").arg(CRLF + del), ExceptionText(e));
        throw;
    }
    QByteArray context;
    auto &hooks = SrvHooks();
    if (hooks.SaveMapToStream && !hooks.SaveMapToStream(Canvas, context))
        return false;
    try {
        insertMapGis(Session, name, context, truncatedToSeconds(QDateTime::currentDateTime()));
    } catch (const std::exception &e) {
        ShowErrorDetails(
            QStringLiteral("Ошибка добавления записи. %1").arg(CRLF + QStringLiteral("INSERT INTO MAPGIS")),
            ExceptionText(e));
        return false;
    }
    return true;
}

// Turns a name from the server into a path inside MapDir, or an empty string when the name will
// not do. Separators, a colon and the names "." and ".." are refused, so "sub/map.goi" gives
// nothing; spaces around a name are cut off first.
QString SrvMapFilePath(const QString &MapDir, const QString &Name)
{
    const QString n = Name.trimmed();
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) ||
        n.contains(QLatin1Char(':')) || n == QLatin1String(".") || n == QLatin1String(".."))
        return {};
    return SafeSideFilePath(MapDir, n);
}

// Brings a map file from the server into its local folder. Returns 1 when the file was written, 0
// when the local one is kept, and 2 when nothing was loaded, be it for a missing row, an empty
// FCOD or a failure.
int LoadGISFileSrv(const QString &FileName, TOracleQuery *Query, TMemoryStream *Stream)
{
    Stream->Clear();
    const QFileInfo fi(FileName);
    const QString folder = fi.absolutePath();
    const QString name = fi.fileName();
    // The name the server keeps becomes a file of the map folder, nothing else.
    const QString local = SafeSideFilePath(folder, name);
    if (local.isEmpty())
        return 2;
    if (!QDir().mkpath(folder)) {
        ShowErrorDetails(QStringLiteral("Папка карт ") + QUOTE + folder + QUOTE +
                             QStringLiteral(" не создана!"),
                         QString());
        return 2;
    }
    int result = 2;
    try {
        Query->SetSQLText(QStringLiteral("SELECT * FROM MAPGIS WHERE UPPER(FNAME)=UPPER(:aNAME)"));
        Query->SetVariable(QStringLiteral("aNAME"), name);
        Query->Execute();
        if (!Query->Eof()) {
            const QDateTime server = Query->FieldAsDate(QStringLiteral("FDATE_TIME"));
            bool replace = true;
            // A local map that cannot be looked at may be there: asked about too.
            if (mayBeThere(local)) {
                const QDateTime mine = truncatedFileTime(local);
                // Equal times mean the same version, and the local file is kept without a
                // question. With different times the user decides, whichever file is newer.
                if (fileTimeKey(mine) == fileTimeKey(server))
                    replace = false;
                else
                    replace = MessageDlgAtMouse(QStringLiteral("Файл карты ") + QUOTE + local + QUOTE + CRLF +
                                                    QStringLiteral("Заменить локальный файл от ") + CRLF +
                                                    QStringLiteral("    ") + mine.toString(Qt::TextDate) +
                                                    CRLF + QStringLiteral("файлом с сервера от ") + CRLF +
                                                    QStringLiteral("    ") + server.toString(Qt::TextDate) +
                                                    QStringLiteral("?"),
                                                mtConfirmation, mbYesNo, 0) == mrYes;
            }
            if (!replace) {
                result = 0;
            } else if (!Query->FieldIsNull(QStringLiteral("FCOD"))) {
                Stream->WriteBytes(Query->FieldAsBLOB(QStringLiteral("FCOD")));
                // The old map stays as the backup, taken once the new one is
                // on disk; the file keeps its name until that replaces it.
                const auto keepBackup = [&local] {
                    const QString backup = QFileInfo(local).path() + QLatin1Char('/') +
                                           QFileInfo(local).completeBaseName() + QStringLiteral(".~mp");
                    return keepBackupOfFile(local, backup) == TBackupOutcome::Kept;
                };
                // The array shares the stream's memory instead of copying it, so the stream must
                // stay unchanged until the write is done.
                if (writeFileWhole(local,
                                   QByteArray::fromRawData(Stream->Memory(), qsizetype(Stream->Size())),
                                   nullptr, keepBackup)) {
                    // The local file takes the server's time, so the next load finds the times
                    // equal and does not ask. ReadWrite opens the file without emptying it.
                    QFile f(local);
                    if (f.open(QIODevice::ReadWrite))
                        f.setFileTime(server, QFileDevice::FileModificationTime);
                    result = 1;
                }
            }
        }
    } catch (const std::exception &) {
        // No message is shown here; the caller learns of the failure from the 2.
        result = 2;
    }
    Query->Close();
    return result;
}

// Writes the scheme's attributes and its packed stream, then the topology in a second statement.
// Both belong to one transaction that the caller commits, so after false it should be rolled back
// to drop a first statement that went through.
bool UpdateMapSrv(TOracleSession *Session, const QString &Id, TMyScrollBox *Canvas)
{
    const qint64 id = Id.toLongLong();
    // Says what was being done for the error report: first the packing of the canvas, later the
    // SQL text of the current statement.
    QString step = QStringLiteral("TMSB");
    try {
        TMyMemoryStream stream;
        stream.MyWriteComponentRes(Canvas->ClassName(), Canvas);
        if (CompressMemStream(&stream, 0) != crOk)
            throw EOracleError(0, QStringLiteral("Operation aborted"));
        const QByteArray packed(stream.Memory(), int(stream.Size()));

        step =
            QStringLiteral("UPDATE MAP SET MNM_NAME=:MNM_NAME,MENU1=:MENU1,MENU2=:MENU2,LONG_NAME=:LONG_NAME,"
                           "COLOR=:COLOR,SCALE=:SCALE,WIDTH=:WIDTH,HEIGHT=:HEIGHT,F_SHOW=:F_SHOW,"
                           "TOPO_STAT=:TOPO_STAT,STREAM=:STREAM,DATE_TIME=SYSDATE WHERE IDMNEMO=:ID");
        Stmt u(Session, step);
        u.bind(QStringLiteral("MNM_NAME"), SrvCanvasValue(Canvas, QStringLiteral("MnmName")).toString());
        u.bind(QStringLiteral("MENU1"), SrvCanvasValue(Canvas, QStringLiteral("MMenu1")).toString());
        u.bind(QStringLiteral("MENU2"), SrvCanvasValue(Canvas, QStringLiteral("MMenu2")).toString());
        u.bind(QStringLiteral("LONG_NAME"), SrvCanvasValue(Canvas, QStringLiteral("Caption")).toString());
        u.bind(QStringLiteral("COLOR"), qint64(Canvas->Color()), otInteger);
        u.bind(QStringLiteral("SCALE"), Canvas->Scale(), otInteger);
        // The scroll ranges give the size of the whole scheme, not of the visible window.
        u.bind(QStringLiteral("WIDTH"), Canvas->HorzScrollBar()->Range(), otInteger);
        u.bind(QStringLiteral("HEIGHT"), Canvas->VertScrollBar()->Range(), otInteger);
        // A canvas without these properties is saved as shown, and with status 1, which becomes L.
        u.bind(QStringLiteral("F_SHOW"), SrvCanvasValue(Canvas, QStringLiteral("ShowMnm"), true).toBool()
                                             ? QStringLiteral("T")
                                             : QStringLiteral("F"));
        u.bind(QStringLiteral("TOPO_STAT"),
               MnemoStatusToTopoStat(SrvCanvasValue(Canvas, QStringLiteral("Status"), 1).toInt()));
        u.bind(QStringLiteral("STREAM"), packed, otBLOB);
        u.bind(QStringLiteral("ID"), id, otInteger);
        u.exec();

        // The topology goes with the scheme or not at all: a block that could
        // not be written leaves none rather than the old scheme's.
        QByteArray topology;
        // Below 0 is a failure, 0 means there is no topology and above 0 that the block is filled.
        // A failure is reported but does not stop the save of the scheme.
        const int written = SrvHooks().SaveTopology ? SrvHooks().SaveTopology(Canvas, topology) : 0;
        if (written < 0) {
            ShowErrorDetails(QStringLiteral("Ошибка сохранения топологии!"), QString());
            topology.clear();
        }
        step = QStringLiteral("UPDATE MAP SET TOPOLOGY=:TOPOLOGY WHERE IDMNEMO=:ID");
        Stmt t(Session, step);
        // Without a topology an empty array that is not null is bound, so the UPDATE still
        // replaces what an earlier save left.
        t.bind(QStringLiteral("TOPOLOGY"), written > 0 ? topology : QByteArray(""), otBLOB);
        t.bind(QStringLiteral("ID"), id, otInteger);
        t.exec();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), step);
        return false;
    }
    return true;
}

// Draws the scheme and leaves the JPEG in Stream, which is changed only on success. Static
// elements hidden at the moment are shown for the drawing and hidden again afterwards.
bool MakeSchemeJpeg(TMyScrollBox *Canvas, TMemoryStream *Stream)
{
    auto &hooks = SrvHooks();
    // Switching needs both hooks, one to learn the present state and one to change it; with either
    // unset the canvas is drawn as it stands.
    const bool switchStatic = hooks.ShowStatic && hooks.StaticShown && !hooks.StaticShown(Canvas);
    if (switchStatic)
        hooks.ShowStatic(Canvas, true);
    bool ok = false;
    try {
        // The web picture is the printed picture without a name and frame.
        const QImage image = Canvas->ThemeToBmp(QString(), false)->image();
        // A lower quality is tried when saving at the higher one fails, not to make the file
        // smaller. Each try has a buffer of its own, so a broken attempt leaves nothing in the
        // next.
        for (int quality : {100, 75, 60}) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (image.save(&buffer, "JPEG", quality)) {
                Stream->Clear();
                Stream->WriteBytes(bytes);
                ok = true;
                break;
            }
        }
    } catch (const std::exception &e) {
        // Caught here rather than passed on, so that the switch back below runs in this case too.
        ShowErrorDetails(QStringLiteral("Рисунок схемы не сделан"), ExceptionText(e));
    }
    if (switchStatic)
        hooks.ShowStatic(Canvas, false);
    return ok;
}

// Replaces the scheme's web picture. The JPEG is made before the old row is deleted, so a failed
// drawing leaves the server as it was.
bool SaveMapImgSrv(TOracleSession *Session, TMyScrollBox *Canvas, int Id, bool CommitAfter)
{
    TMemoryStream jpeg;
    if (!MakeSchemeJpeg(Canvas, &jpeg))
        return false;
    bool result = true;
    const QString del = QStringLiteral("DELETE FROM MAPWEB WHERE IDMNEMO=:aIDMNEMO");
    const QString ins =
        QStringLiteral("INSERT INTO MAPWEB (IDMNEMO, MNEMO_IMG)\r\nVALUES (:aIDMNEMO, :aMNEMO_IMG)");
    try {
        Stmt(Session, del).bind(QStringLiteral("aIDMNEMO"), Id, otInteger).exec();
        try {
            Stmt(Session, ins)
                .bind(QStringLiteral("aIDMNEMO"), Id, otInteger)
                .bind(QStringLiteral("aMNEMO_IMG"), QByteArray(jpeg.Memory(), int(jpeg.Size())), otBLOB)
                .exec();
        } catch (const std::exception &e) {
            // The inner block handles a failed insert without an exception for the caller. With
            // CommitAfter the rollback below then brings the deleted picture back; without it the
            // caller has to act on the false.
            result = false;
            ShowErrorDetails(QStringLiteral("Ошибка добавления записи. %1").arg(CRLF + ins),
                             ExceptionText(e));
        }
    } catch (const std::exception &e) {
        result = false;
        ShowErrorDetails(QStringLiteral("Ошибка удаления записи. %1").arg(CRLF + del), ExceptionText(e));
        // The transaction is closed before the exception goes on, but just when this function was
        // asked to end it.
        if (CommitAfter)
            Session->Rollback();
        throw;
    }
    if (CommitAfter) {
        if (result)
            Session->Commit();
        else
            Session->Rollback();
    }
    return result;
}

// Deletes the scheme's MAP row and its topology tables in one transaction, so a failure in the
// middle leaves all three as they were. The element rows in MNEMO are not among them;
// ClearMnemoSrv removes those.
bool DeleteMapSrv(TOracleSession *Session, const QString &Id)
{
    const qint64 id = Id.toLongLong();
    try {
        // A table name cannot be a bound variable, so it is put into the text from this fixed
        // list; the number is bound.
        for (const char *t : {"MAP", "TOPO_NODES", "TOPO_LINKS"})
            Stmt(Session, QStringLiteral("DELETE FROM %1 WHERE IDMNEMO=:ID").arg(QLatin1String(t)))
                .bind(QStringLiteral("ID"), id, otInteger)
                .exec();
        Session->Commit();
        return true;
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Не смог удалить в таблице Map ссылку на таблицу %1 !").arg(Id),
                         ExceptionText(e));
        Session->Rollback();
        return false;
    }
}

// Changes the place of a scheme in the list and leaves the commit to the caller. The query is the
// caller's own and is closed after a failure too, ready for the next number.
bool SetMnemoOrderSrv(TOracleQuery *Query, const QString &Id, const QString &Num)
{
    const QString sql = QStringLiteral("UPDATE MAP SET NUM=:NUM WHERE IDMNEMO=:ID");
    bool ok = true;
    try {
        Query->SetSQLText(sql);
        Query->DeclareVariable(QStringLiteral("NUM"), otInteger);
        Query->DeclareVariable(QStringLiteral("ID"), otInteger);
        Query->SetVariable(QStringLiteral("NUM"), Num.toLongLong());
        Query->SetVariable(QStringLiteral("ID"), Id.toLongLong());
        Query->Execute();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), sql);
        ok = false;
    }
    Query->Close();
    return ok;
}

// Copies the parameters used by scheme Id from the main database to Remote. Those already there
// get the current name, missing ones are added with translated codes, and balances are listed for
// the user to create by hand. Nothing is committed here.
bool ExportParamsToRemoteSrv(TOracleSession *Remote, int Id)
{
    // The parameters travel through this program, statement by statement,
    // rather than through a database link between the servers.
    const bool errors = ShowDBErrors;
    // Switched on for the duration of the export; the former setting is restored on the last
    // lines, which a failure reaches as well.
    ShowDBErrors = true;
    TOracleSession *main = FOracleBase ? FOracleBase->ADatabase : nullptr;
    // The session's object name is the key under which RSDB_RELATIONS keeps the codes of this
    // remote server.
    const QString rsdb = Remote->objectName();
    QString step;
    bool ok = true;
    try {
        step = QStringLiteral("SELECT TMA FROM MAIN");
        Stmt have(Remote, step);
        have.exec();
        // The remote list is read once into a set, so the loop below needs no query per parameter
        // to tell an insert from an update.
        QSet<QString> remote;
        for (; !have.q.Eof(); have.q.Next())
            remote.insert(have.q.FieldAsString(QStringLiteral("TMA")));

        step = QStringLiteral("SELECT TMA, NAME, CP, KIND FROM MAIN WHERE TMA IN "
                              "(SELECT TMA1 FROM MNEMO WHERE IDMNEMO=:ID)");
        Stmt ours(main, step);
        ours.bind(QStringLiteral("ID"), Id, otInteger).exec();
        // Translates one of our codes into the remote server's code; code 2 is used for CP and
        // code 3 for KIND. A missing relation gives an invalid value, which the caller tests.
        auto relation = [&](int code, const QVariant &value) -> QVariant {
            Stmt r(main, QStringLiteral("SELECT LINK_VALUE FROM RSDB_RELATIONS WHERE RSDB_NAME=:R AND "
                                        "CODE_PARA=:C AND OUR_VALUE=:V"));
            r.bind(QStringLiteral("R"), rsdb).bind(QStringLiteral("C"), code, otInteger);
            r.bind(QStringLiteral("V"), value.toString()).exec();
            return r.q.Eof() ? QVariant() : r.q.Field(0).Value();
        };
        QString balances;
        for (; !ours.q.Eof(); ours.q.Next()) {
            const QString tma = ours.q.FieldAsString(QStringLiteral("TMA"));
            const QString name = ours.q.FieldAsString(QStringLiteral("NAME"));
            // A missing parameter whose TMA starts with 8 is a balance: it is not inserted but
            // noted for the message at the end.
            if (!remote.contains(tma) && tma.startsWith(QLatin1Char('8'))) {
                balances += CRLF + tma + QStringLiteral("  ") + name;
                continue;
            }
            if (!remote.contains(tma)) {
                const QVariant cp = relation(2, ours.q.Field(QStringLiteral("CP")).Value());
                const QVariant kind = relation(3, ours.q.Field(QStringLiteral("KIND")).Value());
                // Without a counterpart for both codes the row could not be filled, so the
                // parameter is passed over and the export goes on.
                if (!cp.isValid() || !kind.isValid())
                    continue;
                step = QStringLiteral(
                    "INSERT INTO MAIN (TMA, NAME, CP, H_CP, KIND) VALUES (:T, :N, :CP, :CP, :K)");
                Stmt(Remote, step)
                    .bind(QStringLiteral("T"), tma)
                    .bind(QStringLiteral("N"), name)
                    .bind(QStringLiteral("CP"), cp, otInteger)
                    .bind(QStringLiteral("K"), kind, otInteger)
                    .exec();
            } else {
                step = QStringLiteral("UPDATE MAIN SET NAME=:N WHERE TMA=:T");
                // Just the name is brought up to date; the codes on the remote server stay as they
                // are.
                Stmt(Remote, step).bind(QStringLiteral("N"), name).bind(QStringLiteral("T"), tma).exec();
            }
        }
        // Shown once after the loop, with all the balances together, so the export is not held up
        // by a message for each.
        if (!balances.isEmpty())
            MessageDlgAtMouse(
                QStringLiteral("*** ВНИМАНИЕ! ***") + CRLF +
                    QStringLiteral("На стороннем сервере необходимо создать следующие балансы:") + balances,
                mtInformation, mbOK, 0);
    } catch (const std::exception &e) {
        if (ShowDBErrors)
            ShowErrorDetails(ExceptionText(e), step);
        ok = false;
    }
    ShowDBErrors = errors;
    return ok;
}
