#pragma once

// Map data written to the dispatch database: the telemetry parameters of
// map-bound elements into MAIN, the control point of an inner scheme, and
// the street names of the map into the street directory. Every outside value
// is bound; MAIN rows are updated or inserted in one transaction, never deleted.

#include <QString>
#include <QStringList>

#include <vector>

class TOracleSession;
class TGISMap;
class TComponent;

// What a map-bound element contributes to MAIN.
struct TGISElementRow {
    QString TMA;
    QString Name;
    int Tag = 0;
    bool Live = false;
    double MinConstr = 0, MaxConstr = 0, OwnValue = 0;
    int DistrictNum = -1;
};

// The map-bound elements of a canvas, in component order.
std::vector<TGISElementRow> MapElementRows(const TComponent &Canvas);

// A row of MAIN as the map commands write it.
struct TGISMainRow {
    QString TMA, Name;
    int CP = 0, H_CP = 0, Kind = 0;
    double HardMin = 0, HardMax = 0, SoftMin = 0, SoftMax = 0, UMin = 0, UMax = 0, HardVal = 0, SoftVal = 0;
    bool operator==(const TGISMainRow &) const = default;
};

// The MAIN row of an element: control points from the district table
// (GISDistrictData), limits and values of a live element, the fixed ones of
// a static element. False, with Skipped describing it, for an element whose
// district is outside the table.
bool MainRowOfElement(const TGISElementRow &Element, TGISMainRow &Row, QString &Skipped);

struct TGISMainWrite {
    int Updated = 0;
    int Inserted = 0;
    // Addresses held twice with different data: nothing was written.
    QStringList Conflicts;
    // The database error that rolled everything back; empty on success.
    QString Error;
    bool Ok() const { return Conflicts.isEmpty() && Error.isEmpty(); }
};

// Updates the rows of MAIN whose data differ and inserts the missing ones,
// in one transaction that is committed at the end or rolled back whole.
TGISMainWrite WriteMainRows(TOracleSession &Session, const std::vector<TGISMainRow> &Rows);

// An inner scheme gathered for the server: its name, the division of a new
// control point, and its MAIN rows (their control points are set on writing).
struct TGISInnerScheme {
    QString Name;
    int Division = 0;
    std::vector<TGISMainRow> Rows;
};

// The control points of the schemes (NAME_CP rows for new names) and their
// MAIN rows in one transaction: committed whole, or rolled back whole on a
// conflict or any refusal of the server.
TGISMainWrite WriteInnerSchemes(TOracleSession &Session, const std::vector<TGISInnerScheme> &Schemes);

// The rows of an inner scheme: every element with an address of its own
// (SubTMA 0), named by its hint, at the scheme's control point.
std::vector<TGISMainRow> InnerSchemeRows(const TComponent &Canvas, int CP);

// The control point of a scheme by name in NAME_CP; a scheme not there gets
// the highest code + 1 (1 in an empty table), entered with Division.
// Raises EOracleError on a database failure.
int SchemeControlPoint(TOracleSession &Session, const QString &SchemeName, int Division);

// Street names of the map objects (polygons, polylines, points), each once.
QStringList MapStreetNames(const TGISMap &Map);
// Adds to STREET each name not present in any letter case, numbered after the
// highest STREETID; committed at the end, rolled back whole on a failure
// (raised as EOracleError). Returns the names added.
QStringList AddStreets(TOracleSession &Session, const QStringList &Names);
