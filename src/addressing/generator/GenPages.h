#pragma once

// The generator's pages: their tab captions, grid columns with their sort
// kinds, and the statements that read their stored values by address.

#include <QString>
#include <vector>

enum TGenPage {
    gpTMA,     // "Адрес"
    gpHardTMA, // "ФизАдрес"
    gpTU,      // "ТУ"
    gpIndic,   // "Передача ТИ ТС"
    gpIndTU,   // "Индикация ТС"
    gpHardInd, // "ТС от Щита"
    gpShema,   // "Текущее значение и схема НР"
    gpNode,    // "Отвечает за связь"
    gpConSh,   // "Связи на Кадре"
    gpSIM,     // "Сим модель"
    gpCount
};

struct TGenColumn {
    int Col;
    const char *Caption;
    int Kind; // 1 text, 2 number, 0 leaves the kind
};

struct TGenPageDef {
    const char *SheetName; // the tab sheet's component name
    const char *Caption;
    int ColCount;
    std::vector<TGenColumn> Columns;
    // Reads into the columns after ReadCol; "##" stands for the address list.
    std::vector<std::pair<const char *, int>> Reads;
};

const TGenPageDef &GenPageDef(TGenPage Page);
// Pages read from the database, shown only while connected.
bool GenPageNeedsDatabase(TGenPage Page);
