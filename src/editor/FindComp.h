#pragma once

// Finding elements of a scheme by address, number or name, one hit at a
// time forward or back; and the text rules of the map objects' search.

#include <QString>

class TMyControl;
class TMyScrollBox;

enum TFindDirection { fdForward, fdBackward };
enum TFindBy { fbTMA, fbURI, fbName };

struct TFindCriteria {
    TFindBy By = fbName;
    QString TMA;
    int URI = 1;
    QString Name;
    bool WholeString = false;
    bool CaseSensitive = false;
    QString IgnoreChars;
};

// The characters left out of names when "Игнорировать пробелы и спецсимволы" is on.
QString FindIgnoreCharSet();
// The short hint: the part before "|", line breaks as blanks.
QString ShortHintOf(const QString &Hint);
bool FindMatches(const TMyControl *C, const TFindCriteria &Criteria);

// The index of the last hit on a canvas (-1 before any); each canvas keeps its own.
int LastFindIndex(const TMyScrollBox *Box);
void SetLastFindIndex(TMyScrollBox *Box, int Index);

// Searches the canvas's components from IFind in Direction. The previous hit
// loses its highlight; a hit is highlighted, scrolled to the middle, gets the
// mouse pointer and becomes the last index; without one the last index is the
// end value and Message tells whether anything was tested from the start.
// Returns the hit's index or -1.
int FindAllComp(TMyScrollBox *Box, const TFindCriteria &Criteria, int IFind, TFindDirection Direction,
                QString *Message = nullptr);

// Map objects: an address typed as street, comma and house matches whatever
// the blanks and letter case; objects without street and house never match.
bool GISAddressMatches(const QString &Typed, const QString &StreetDesc, const QString &HouseNumber);
// The street lookup and the house field make the typed address.
QString GISAddressText(const QString &Street, const QString &House);
