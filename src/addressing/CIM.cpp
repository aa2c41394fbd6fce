/*
 * Keeps the six classifier dictionaries and answers look-ups and code composition from them. They
 * are filled either from the local text file or from the database, and both loads empty all six
 * first, then append entries in the order read. CIMDictionariesLoaded goes up only when a load has
 * run to its end, and saving is refused while it is down. The look-ups and ComposeCIMCode read the
 * dictionaries at the moment of the call, so the services handed out by initializeCIM see a later
 * reload without being set again.
 */
#include "addressing/CIM.h"

#include "elements/model/MyComp.h"
#include "foundation/db/OracleBase.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbHelpers.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <limits>

TCIMDictionary<TCIM_BaseVoltage> CIMBaseVoltages;
TCIMDictionary<TCIM_Equipment> CIMEquipments;
TCIMDictionary<TCIM_TypeEquipment> CIMTypeEquipments;
TCIMDictionary<TCIM_TypeFG> CIMTypeFGs;
TCIMDictionary<TCIM_NameCP> CIMNameCPs;
TCIMDictionary<TCIM_QualData> CIMObjects;
// Stays false while a load is under way or after it broke off, so a partly read set cannot be
// saved over the local copy.
bool CIMDictionariesLoaded = false;

namespace
{

int roundHalfAway(double x)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The result must fit an int, which
    // voltsField checks before it calls.
    return int(x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5));
}

// A number of the file: decimal, 0 when it is none.
int fileInt(const QString &v)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    // An empty text, a quoted number or one too large for an int also comes out as 0.
    return ok ? n : 0;
}

// A text of the file loses its first and last characters (the quotes).
QString fileText(const QString &v)
{
    // The two end characters go without a look at what they are, so the value must arrive trimmed:
    // a space before the opening quote would be cut in its place. A text shorter than two
    // characters gives an empty one.
    return v.size() >= 2 ? v.mid(1, v.size() - 2) : QString();
}

// The pieces "key=value" of a line. A quoted value runs to the quote that
// closes it (a quote followed by ";" and then the line's end or the next
// key), so a ";" inside a name does not cut it; an unquoted value, or a
// quote never closed, ends at the next ";".
QStringList filePieces(const QString &line)
{
    // The lookahead tests what follows the ";" without taking it into the match, so the next key
    // stays in the line for the next piece.
    static const QRegularExpression closing(QStringLiteral("'\\s*;(?=\\s*$|\\s*[A-Za-z_][A-Za-z_0-9]*\\s*=)"));
    QStringList pieces;
    int from = 0;
    while (from < line.size()) {
        const int eq = line.indexOf(QLatin1Char('='), from);
        const int semi = line.indexOf(QLatin1Char(';'), from);
        int end = semi < 0 ? int(line.size()) : semi;
        // A value is looked for only when the "=" comes before the next ";"; otherwise that "="
        // belongs to a later piece.
        if (eq >= 0 && (semi < 0 || eq < semi)) {
            int v = eq + 1;
            while (v < line.size() && line.at(v).isSpace())
                ++v;
            if (v < line.size() && line.at(v) == QLatin1Char('\'')) {
                // The search starts behind the opening quote, so that quote is not taken for the
                // closing one; an empty value '' still closes properly.
                const QRegularExpressionMatch m = closing.match(line, v + 1);
                // The ";" is the last character matched, so capturedEnd() - 1 is its position, the
                // same meaning end has for an unquoted value.
                if (m.hasMatch())
                    end = m.capturedEnd() - 1;
            }
        }
        // ID=5; NAME='A;B'; NPP=2; gives the pieces "ID=5", " NAME='A;B'" and " NPP=2"; the
        // leading spaces are left for the caller to trim.
        pieces << line.mid(from, end - from);
        from = end + 1;
    }
    return pieces;
}

// A text of the file stays on its line: a line break would start a new
// entry (or a section) when the file is read.
QString quoted(QString s)
{
    // The pair is replaced first, so a Windows line break becomes one space and not two. Quotes
    // inside the text are written as they are: 'A'B'; still reads back as A'B, because filePieces
    // wants a ";" behind the closing quote.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// An integer column that fits an int; a larger number is refused, not cut.
int intField(const TOracleQuery &Q, const QString &Name)
{
    // Read as 64 bits so that the range test sees the whole number before it is narrowed.
    const qint64 v = Q.Field(Name).AsLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EOracleError(
            1438,
            QStringLiteral("ORA-01438: value larger than specified precision (%1 = %2)").arg(Name).arg(v));
    return int(v);
}

// The voltage of a class in kV, kept in volts.
int voltsField(const TOracleQuery &Q, const QString &Name)
{
    const double v = Q.FieldAsFloat(Name) * 1000;
    // NaN passes a plain comparison unnoticed, hence the separate test for finite values;
    // converting NaN or a number out of range to int is undefined.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<int>::max())
        throw EOracleError(1438, QStringLiteral("ORA-01438: value larger than specified precision (%1 = %2)")
                                     .arg(Name)
                                     .arg(Q.FieldAsFloat(Name)));
    // 0.4 kV is kept as 400. Rounding is needed because the product of a decimal fraction can fall
    // just below the whole volt, which a plain cast would cut.
    return roundHalfAway(v);
}

} // namespace

// Item pointers got earlier from Find are invalid after this call.
void ClearCIMDictionaries()
{
    // The partly loaded entries of an interrupted database load go too, so a
    // later load never appends to them.
    CIMBaseVoltages.Clear();
    CIMEquipments.Clear();
    CIMTypeEquipments.Clear();
    CIMTypeFGs.Clear();
    CIMNameCPs.Clear();
    CIMObjects.Clear();
    CIMDictionariesLoaded = false;
}

bool LoadCIMQualFile(const QString &FileName)
{
    TReadOutcome read;
    const QStringList lines = readAnsiLines(FileName, &read);
    // The file is read whole before anything is cleared, so a failed read leaves the dictionaries
    // and the flag as they were.
    if (read != TReadOutcome::Read)
        return false;
    ClearCIMDictionaries();
    QString section;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            // "[CIM_OBJECT]" has 12 characters, and the 10 from position 1 give CIM_OBJECT. The
            // section holds for the lines below it until the next header.
            section = line.mid(1, line.size() - 2);
            continue;
        }
        // Declared inside the loop, so a key absent from a line leaves an empty text or 0 and not
        // the value of the line before.
        QString name, code, profile;
        int key = 0, npp = 0, voltage = 0, idTE = 0, division = 0, region = 0, obj = 0;
        bool any = false;
        // Sorts one key and value into the fields of the entry. The order of the tests matters:
        // keys shared by the sections come first, then CIM_NAME_CP takes all its other keys, so an
        // ID there is ignored and CP serves as the key.
        const auto take = [&](const QString &k, const QString &v) {
            if (k == QLatin1String("NAME"))
                name = fileText(v);
            else if (k == QLatin1String("CIM_CODE"))
                code = fileText(v);
            else if (k == QLatin1String("NPP"))
                npp = fileInt(v);
            else if (section == QLatin1String("CIM_NAME_CP")) {
                if (k == QLatin1String("CP"))
                    key = fileInt(v);
                else if (k == QLatin1String("DIVISION"))
                    division = fileInt(v);
                else if (k == QLatin1String("ID_CIM_RG"))
                    region = fileInt(v);
                else if (k == QLatin1String("ID_CIM_OBJ"))
                    obj = fileInt(v);
                else
                    return;
            } else if (k == QLatin1String("ID"))
                key = fileInt(v);
            else if (section == QLatin1String("CIM_BASEVOLTAGE") && k == QLatin1String("VOLTAGE"))
                voltage = fileInt(v);
            else if (section == QLatin1String("CIM_EQUIPMENT") && k == QLatin1String("ID_TE"))
                idTE = fileInt(v);
            else if (section == QLatin1String("CIM_EQUIPMENT") && k == QLatin1String("CIM_PROFILE"))
                profile = fileText(v);
            else
                return;
            // Reached only by a recognised key; the others have returned above.
            any = true;
        };
        for (const QString &piece : filePieces(line)) {
            const int eq = piece.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            // The cut is at the first "=", so a value may itself contain that character.
            take(piece.left(eq).trimmed(), piece.mid(eq + 1).trimmed());
        }
        // A line with none of its section's keys (a blank line) adds nothing.
        if (!any)
            continue;
        // The values in braces follow the field order of each record struct. Lines of a section
        // not named here are dropped.
        if (section == QLatin1String("CIM_BASEVOLTAGE"))
            CIMBaseVoltages.Add(name, key, {key, code, npp, voltage});
        else if (section == QLatin1String("CIM_TYPE_FG"))
            CIMTypeFGs.Add(name, key, {key, code, npp});
        else if (section == QLatin1String("CIM_TYPE_EQUIPMENT"))
            CIMTypeEquipments.Add(name, key, {key, code, npp});
        else if (section == QLatin1String("CIM_EQUIPMENT"))
            CIMEquipments.Add(name, key, {key, code, npp, idTE, profile});
        else if (section == QLatin1String("CIM_NAME_CP"))
            CIMNameCPs.Add(name, key, {key, code, npp, division, region, obj});
        else if (section == QLatin1String("CIM_OBJECT"))
            CIMObjects.Add(name, key, {key, code, npp});
    }
    CIMDictionariesLoaded = true;
    return true;
}

bool SaveCIMQualFile(const QString &FileName)
{
    // Returns before the file is touched, so the existing local copy survives.
    if (!CIMDictionariesLoaded)
        return false;
    QStringList out;
    // One writer serves three sections because TCIM_TypeFG and TCIM_TypeEquipment are other names
    // of TCIM_QualData.
    const auto plain = [&out](const char *header, const TCIMDictionary<TCIM_QualData> &d) {
        out << QString::fromLatin1(header);
        for (const auto &i : d)
            out << QStringLiteral("ID=%1; NAME=%2; CIM_CODE=%3; NPP=%4;")
                       .arg(i.Rec.ID)
                       .arg(quoted(i.Name), quoted(i.Rec.Code))
                       .arg(i.Rec.NPP);
    };
    // Voltages go out in volts and LoadCIMQualFile takes them back unscaled: a class of 110 kV is
    // written as VOLTAGE=110000, while the database column holds 110.
    out << QStringLiteral("[CIM_BASEVOLTAGE]");
    for (const auto &i : CIMBaseVoltages)
        out << QStringLiteral("ID=%1; NAME=%2; CIM_CODE=%3; VOLTAGE=%4; NPP=%5;")
                   .arg(i.Rec.ID)
                   .arg(quoted(i.Name), quoted(i.Rec.Code))
                   .arg(i.Rec.Voltage)
                   .arg(i.Rec.NPP);
    plain("[CIM_TYPE_FG]", CIMTypeFGs);
    plain("[CIM_TYPE_EQUIPMENT]", CIMTypeEquipments);
    out << QStringLiteral("[CIM_EQUIPMENT]");
    for (const auto &i : CIMEquipments)
        out << QStringLiteral("ID=%1; NAME=%2; ID_TE=%3; CIM_CODE=%4; CIM_PROFILE=%5; NPP=%6;")
                   .arg(i.Rec.ID)
                   .arg(quoted(i.Name))
                   .arg(i.Rec.ID_TE)
                   .arg(quoted(i.Rec.Code), quoted(i.Rec.Profile))
                   .arg(i.Rec.NPP);
    // These lines carry CP in place of ID, as the reader expects in this section.
    out << QStringLiteral("[CIM_NAME_CP]");
    for (const auto &i : CIMNameCPs)
        out << QStringLiteral(
                   "CP=%1; NAME=%2; DIVISION=%3; ID_CIM_RG=%4; ID_CIM_OBJ=%5; CIM_CODE=%6; NPP=%7;")
                   .arg(i.Rec.CP)
                   .arg(quoted(i.Name))
                   .arg(i.Rec.Division)
                   .arg(i.Rec.ID_CIM_RG)
                   .arg(i.Rec.ID_CIM_OBJ)
                   .arg(quoted(i.Rec.Code))
                   .arg(i.Rec.NPP);
    plain("[CIM_OBJECT]", CIMObjects);
    return writeAnsiLines(FileName, out);
}

bool LoadCIMDictionaries()
{
    // Clearing comes before the session is checked, so a false result leaves the dictionaries
    // empty or partly filled. LoadCIMQualFile can fill them again from the local copy.
    ClearCIMDictionaries();
    // A database without the classifier tables (their update declined) has
    // nothing to load: the local copy stays, and nothing is reported.
    TOracleSession *session = FOracleBase ? FOracleBase->ADatabase : nullptr;
    try {
        if (!session || !EngineTableExists(*session, QStringLiteral("CIM_BASEVOLTAGE")))
            return false;
    } catch (const std::exception &) {
        // A failed table check counts as a missing table and is not reported.
        return false;
    }
    // One query serves the six statements in turn, and the row functions below read their columns
    // from its current row.
    TTuvakQuery q;
    // Walks one statement; false when it, a fetch or the reading of a row
    // failed (each reported with the statement).
    const auto run = [&q](const char *sql, const std::function<void()> &row) {
        q.SetSQLText(QString::fromLatin1(sql));
        if (!q.TuvakExecSQL(false))
            return false;
        while (!q.Eof()) {
            // A row refused by intField or voltsField ends the whole load; it is not skipped.
            if (!ReportedQueryStep(q, QStringLiteral("LoadCIMDictionaries"), row))
                return false;
            if (!q.TuvakNext())
                return false;
        }
        return true;
    };
    // Serves the three tables that have just the columns ID, NAME, CIM_CODE and NPP.
    const auto qual = [&q](TCIMDictionary<TCIM_QualData> &d) {
        const int id = intField(q, QStringLiteral("ID"));
        d.Add(q.FieldAsString(QStringLiteral("NAME")), id,
              {id, q.FieldAsString(QStringLiteral("CIM_CODE")), intField(q, QStringLiteral("NPP"))});
    };
    // Power objects are numbered by their place in the result, 1 for the first row. The count runs
    // on across the kinds and does not restart with each ID_CIM_OBJ.
    int npp = 0;
    // The && chain stops at the first statement that fails, so the later ones are not run.
    const bool done =
        run("SELECT * FROM CIM_BASEVOLTAGE ORDER BY NPP",
            [&] {
                const int id = intField(q, QStringLiteral("ID"));
                const TCIM_BaseVoltage rec{id, q.FieldAsString(QStringLiteral("CIM_CODE")),
                                           intField(q, QStringLiteral("NPP")),
                                           voltsField(q, QStringLiteral("VOLTAGE"))};
                CIMBaseVoltages.Add(q.FieldAsString(QStringLiteral("NAME")), id, rec);
            }) &&
        run("SELECT * FROM CIM_EQUIPMENT ORDER BY NPP",
            [&] {
                const int id = intField(q, QStringLiteral("ID"));
                // ID_TE is stored without being looked up, so the equipments can be read before
                // their types.
                const TCIM_Equipment rec{
                    id, q.FieldAsString(QStringLiteral("CIM_CODE")), intField(q, QStringLiteral("NPP")),
                    intField(q, QStringLiteral("ID_TE")), q.FieldAsString(QStringLiteral("CIM_PROFILE"))};
                CIMEquipments.Add(q.FieldAsString(QStringLiteral("NAME")), id, rec);
            }) &&
        run("SELECT * FROM CIM_TYPE_EQUIPMENT ORDER BY NPP", [&] { qual(CIMTypeEquipments); }) &&
        run("SELECT * FROM CIM_TYPE_FG ORDER BY NPP", [&] { qual(CIMTypeFGs); }) &&
        run("SELECT * FROM CIM_NAME_CP_V ORDER BY ID_CIM_OBJ, NAME",
            [&] {
                const int cp = intField(q, QStringLiteral("CP"));
                const TCIM_NameCP rec{cp,
                                      q.FieldAsString(QStringLiteral("CIM_CODE")),
                                      npp + 1,
                                      intField(q, QStringLiteral("DIVISION")),
                                      intField(q, QStringLiteral("ID_CIM_RG")),
                                      intField(q, QStringLiteral("ID_CIM_OBJ"))};
                CIMNameCPs.Add(q.FieldAsString(QStringLiteral("NAME")), cp, rec);
                ++npp;
            }) &&
        run("SELECT * FROM CIM_OBJECT ORDER BY NPP", [&] { qual(CIMObjects); });
    CIMDictionariesLoaded = done;
    return done;
}

// Gives volts: 110000 for a class of 110 kV.
int GetCIMBaseVoltage(int ID)
{
    const auto *i = CIMBaseVoltages.Find(ID);
    return i ? i->Rec.Voltage : -1;
}

int GetCIMEquipmentType(int ID)
{
    const auto *i = CIMEquipments.Find(ID);
    return i ? i->Rec.ID_TE : -1;
}

int GetCIMObjectOfCP(int CP)
{
    const auto *i = CIMNameCPs.Find(CP);
    return i ? i->Rec.ID_CIM_OBJ : -1;
}

// The result holds copies in dictionary order, so it stays usable after a reload; it is empty when
// no equipment has the type.
std::vector<TKeyedName> FillCIMEquipments(int TypeID)
{
    std::vector<TKeyedName> r;
    for (const auto &i : CIMEquipments)
        if (i.Rec.ID_TE == TypeID)
            r.push_back({i.Name, i.Key});
    return r;
}

std::vector<TKeyedName> FillCIMNameCPs(int ObjID)
{
    std::vector<TKeyedName> r;
    for (const auto &i : CIMNameCPs)
        if (i.Rec.ID_CIM_OBJ == ObjID)
            r.push_back({i.Name, i.Key});
    return r;
}

// Joins the parts as station.voltage.group.equipment. With the codes S, V, G, T and K, group
// number 2 and equipment number 3 the result is S.V.G2.TK3; with CP 0 it is V.G2.TK3.
QString ComposeCIMCode(int CP, int BaseVoltage, int FGroupType, int FGroupNum, int EquipKind, int EquipNum)
{
    // CP is left out of the test on purpose of the result: a station alone gives an empty code.
    if (BaseVoltage == 0 && FGroupType == 0 && FGroupNum == 0 && EquipKind == 0 && EquipNum == 0)
        return {};
    QString s;
    if (CP != 0)
        s = GetCIMCode(CIMNameCPs, CP) + QLatin1Char('.');
    // The dots are written even when a code is empty, so each part keeps its place: a voltage
    // alone gives "V..".
    s += GetCIMCode(CIMBaseVoltages, BaseVoltage) + QLatin1Char('.');
    s += GetCIMCode(CIMTypeFGs, FGroupType);
    if (FGroupNum > 0)
        s += QString::number(FGroupNum);
    s += QLatin1Char('.');
    // An unknown EquipKind yields type -1, and a key that is not found adds an empty text.
    s += GetCIMCode(CIMTypeEquipments, GetCIMEquipmentType(EquipKind)) + GetCIMCode(CIMEquipments, EquipKind);
    if (EquipNum > 0)
        s += QString::number(EquipNum);
    return s;
}

void initializeCIM()
{
    TCIMServices &s = CIMServices();
    s.ComposeCIMCode = ComposeCIMCode;
    s.GetCIMBaseVoltage = GetCIMBaseVoltage;
    s.StationName = [](int CP) { return GetCIMName(CIMNameCPs, CP); };
    // The result is not used: without a local copy the program starts with empty dictionaries and
    // the flag down.
    LoadCIMQualFile(QString::fromLatin1(CIMQualFileName));
}
