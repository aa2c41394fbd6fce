#pragma once

// Saving the generator's pages: into the database tables of the rows'
// addresses, or into the selected elements. Every value goes in as a bind
// variable. The pages that delete the stored rows of their addresses and
// insert the grid's check every row first and write in one transaction, so a
// failure leaves the stored rows as they were.

#include "addressing/generator/GenPages.h"

#include <QString>
#include <functional>

class QTableWidget;
class TListOfSelect;

struct TGenSaveContext {
    TListOfSelect *Sel = nullptr;
    int NormSchemeCode = 0;
    bool Connected = false;
    // The signal table of the current editor window.
    std::function<void(const QString &TMA, const QString &Name, const QString &NameAll, const QString &CP)>
        AddToSigTable;
};

// "Сохранить" on a page (its questions included); false when something was
// refused or failed.
bool SaveGenPage(QTableWidget *Grid, TGenPage Page, const TGenSaveContext &Context);

// The single pages, for their callers and tests.
bool SaveDeleteInsertPage(QTableWidget *Grid, TGenPage Page);
bool SavePageNode(QTableWidget *Grid);
bool SavePageShema(QTableWidget *Grid, int NormSchemeCode);
bool SavePageTMA(QTableWidget *Grid, const TGenSaveContext &Context);
bool SavePageSIM(QTableWidget *Grid, const TGenSaveContext &Context);
bool SavePageConSh(QTableWidget *Grid, const TGenSaveContext &Context);

// The first data row whose column 3 is no integer (a message names it), 0 when none.
int FirstRowWithoutIndex(const QTableWidget *Grid);
// The name stored in MAIN: "'" as "`", line breaks as spaces, no double spaces.
QString StoredSignalName(const QString &Name);

// Lists of power objects and connections ("Адрес"); true when written.
bool InsertPowerObject(const QString &Code, const QString &Name);
bool UpdatePowerObject(const QString &Code, const QString &Name);
// The next connection number (1 for an empty table), -1 on a failure.
int NextConnectionNumber();
bool InsertConnection(int Id, const QString &Name, const QString &CP);
bool DeleteConnection(int Id);
bool UpdateConnection(int Id, const QString &Name, const QString &CP);
