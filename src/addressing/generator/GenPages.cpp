/*
 * Holds a static table of page definitions and hands out entries by page number. The table is
 * built on first use and stays unchanged, so returned references remain valid for the program's
 * life. A definition drives both the grid layout and the reads: each statement's first field is
 * the address, and the fields after it fill the columns following the statement's number.
 */
#include "addressing/generator/GenPages.h"

namespace
{

const std::vector<TGenPageDef> &pages()
{
    // Entries must stand in the order of TGenPage, because GenPageDef uses the enum value as the
    // index; a page inserted in one place alone shifts the definitions after it. The number beside
    // a statement is the column before its first target: with 6 on the first page, KIND, CP and
    // ID_OBJECT land in columns 7, 8 and 9. The scheme page has two statements, with 3 and 4, so
    // their single values fill columns 4 and 5.
    static const std::vector<TGenPageDef> defs = {
        {"TShTMA",
         "Адрес",
         10,
         {{3, " Индекс", 2},
          {4, " X", 2},
          {5, " Y", 2},
          {6, " Вид сигнала", 1},
          {7, " Код вида", 2},
          {8, " Код объекта", 1},
          {9, " Код присоединения", 1}},
         {{"SELECT TMA,KIND,CP,ID_OBJECT FROM MAIN WHERE TMA IN (##)", 6}}},
        {"TShHardTMA",
         "ФизАдрес",
         6,
         {{4, " Физадрес", 1}, {5, " Код обработки", 2}, {6, " Код достоверности", 2}},
         {{"SELECT TMA,H_TMA,IDFORMULA FROM HARD_TMA WHERE TMA IN (##)", 3}}},
        {"TShTU", "ТУ", 5, {{4, " Команда ТУ", 1}}, {{"SELECT TMA,TU FROM TMA_TU WHERE TMA IN (##)", 3}}},
        {"TShIndic",
         "Передача ТИ ТС",
         13,
         {{4, " Физадрес или команда", 1},
          {5, " Код обработки", 2},
          {6, " Длинна посылки в байтах", 2},
          {7, " Демасштабировать", 1},
          {8, " Квантовая шкала Min", 2},
          {9, " Квантовая шкала Max", 2},
          {10, " Шкала Min", 2},
          {11, " Шкала Max", 2},
          {12, " Округлять", 1}},
         {{"SELECT TMA,R_TMA,ID_FORMULA,POWER,F_RECOUNT,HARD_MIN,HARD_MAX,SOFT_MIN,SOFT_MAX,F_INTEGER FROM "
           "RETR_TMA "
           "WHERE TMA IN (##)",
           3}}},
        {"TShIndTU",
         "Индикация ТС",
         5,
         {{4, " Команда управления индикатором", 1}},
         {{"SELECT TMA,TU FROM KVIT_OUT WHERE TMA IN (##)", 3}}},
        {"TShHardInd",
         "ТС от Щита",
         6,
         {{4, " Физадрес", 1}, {5, " Код обработки", 2}},
         {{"SELECT TMA,H_TMA,IDFORMULA FROM KVIT_IN WHERE TMA IN (##)", 3}}},
        {"TShShema",
         "Текущее значение и схема НР",
         6,
         {{4, " Значение", 1}, {5, " Схема НР", 1}},
         {{"SELECT TMA,SOFT_VAL FROM MAIN WHERE TMA IN (##)", 3},
          {"SELECT TMA,SOFT_VAL FROM SHEMA WHERE (SHEMA.CODE=:CODE) AND TMA IN (##)", 4}}},
        {"TShNode",
         "Отвечает за связь",
         5,
         {{4, " Код Связи", 2}},
         {{"SELECT TMA, NODEID FROM MAIN WHERE TMA IN (##)", 3}}},
        {"TShConSh",
         "Связи на Кадре",
         9,
         {{3, " Индекс", 2},
          {4, " X", 2},
          {5, " Y", 2},
          {6, " Переход на X", 2},
          {7, " Переход на Y", 2},
          {8, " URI Общий", 2}},
         {}},
        {"TShSIM",
         "Сим модель",
         13,
         {{4, " Код КП", 0},
          {5, " Класс напряжения", 0},
          {6, " Тип функ. группы", 0},
          {7, " № функ. группы", 0},
          {8, " Вид оборудования", 0},
          {9, " № единицы оборудования", 0},
          {10, " Вид сигнала", 0},
          {11, " Имя в БД", 0},
          {12, " TMA в БД", 0}},
         {}},
    };
    return defs;
}

} // namespace

const TGenPageDef &GenPageDef(TGenPage Page)
{
    // The checked at() throws std::out_of_range for a value such as gpCount instead of reading
    // past the table.
    return pages().at(std::size_t(Page));
}

bool GenPageNeedsDatabase(TGenPage Page)
{
    // The three pages named here can be filled from the selected elements alone. Having a
    // statement in the table does not decide it: gpTMA has one and still answers false.
    return Page != gpTMA && Page != gpConSh && Page != gpSIM;
}
