#pragma once

// Bulk changes of one scheme: the steps of the all-schemes passes and the
// Debug commands that bring schemes drawn with older conventions to newer
// ones. Each works on a canvas and records no undo history.

#include "platform/core/Colors.h"

#include <QString>

#include <functional>

class TMyScrollBox;

// "* Текст невидеть" / "* Текст видеть": TxtVisible of every component but
// measurements, lines, points, trends, accident signs and transformers.
void SetTextVisible(TMyScrollBox *Canvas, bool Visible);
// "* Цвет Фона стандартный".
void SetStandardBackground(TMyScrollBox *Canvas);
// "* Непрозрачность измерений" / "* Прозрачность измерений".
void SetCurrentsTransparent(TMyScrollBox *Canvas, bool Transparent);
// "* Правка 3D "Размыкатели"": every switch gets its border.
void SetOffOnBorders(TMyScrollBox *Canvas);
// "* Привести выкатные тележки к новому виду": two trucks of one TMA close to
// each other become one double truck; a single one gets a border.
void ConvertTelegas(TMyScrollBox *Canvas);
// "Все трапеции --> шины" (shape 175) and "Все прямоугольники --> шины" (172).
void TrapeziumsToBuses(TMyScrollBox *Canvas);
void RectanglesToBuses(TMyScrollBox *Canvas);

// The colour of a measurement by the signal letter of its parameter name: the
// last of "I)", "P)", "U)", "Q)", "W)" found; -1 (no change) without one.
TColor MeasurementColorByName(const QString &Name);
// "Цвет измерений": NameOf gives the parameter name of a TMA (empty when
// unknown or failed).
void ColorMeasurements(TMyScrollBox *Canvas, const std::function<QString(const QString &TMA)> &NameOf);

// The category colour of a code of StationsCat.ini: 1, 2, 3, anything else.
TColor CategoryColor(int Category);
// "Раскраска ТП по категорийности" from the ini file IniName; false (and
// nothing changed) when the file is missing.
bool ColorBusesByCategory(TMyScrollBox *Canvas, const QString &IniName);

// "Используемые цвета": the largest colour code of the scheme's components,
// -1 without any.
int MaxColorCode(TMyScrollBox *Canvas);

// "Изменить у трапеций-шин ТП на КТП": bus figures whose hint begins with
// "ТП-" get "К" in front of it.
void BusHintsToKTP(TMyScrollBox *Canvas);
// The text of a disconnector with earthing switch made from its hint: the
// own line, cut before " на " or else before the first "-".
QString GroundTextFromHint(const QString &Hint);
// Правка текста у "Разъединитель + земля": every such element's text from
// its hint, centred.
void GroundTextsFromHints(TMyScrollBox *Canvas);

// "* Font текста=Font подложки": every text takes the canvas colour; a text
// whose font size and style are the canvas font's follows the canvas font,
// another takes the canvas font with its own size and style.
void TextFontsFromCanvas(TMyScrollBox *Canvas);
// "Сдвинуть точки": connection points of the A shapes move one pixel left
// and up inside their bounds.
void ShiftConnectionPoints(TMyScrollBox *Canvas);
// "Установить класс напряжения по цвету": the voltages of the selected
// components from their colour codes.
void VoltagesByColor(TMyScrollBox *Canvas);
