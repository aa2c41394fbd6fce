#pragma once

// The Debug commands that replace elements of one kind by another on the open
// scheme ("... вместо ..."), and the bulk settings that go with them. The
// topology is dropped, numbering is held while elements are replaced, and
// each target takes the source's properties, number, parent and handlers.

class TMSB;
class TMyScrollBox;

// "Заземляющий нож вместо Разъединитель+Земля": TOff_Ground -> TShOff_Ground.
int GroundsToShortGrounds(TMyScrollBox *Canvas);
// "Разъединитель+Земля вместо Заземляющий нож": unregulated TShOff_Ground -> TOff_Ground.
int ShortGroundsToGrounds(TMyScrollBox *Canvas);
// "Разъединитель (рубильник) вместо Разъединитель": TOff_Knife -> TOffOn.
int KnivesToSwitches(TMyScrollBox *Canvas);
// "Разъединитель вместо Разъединитель (рубильник)": TOffOn (otOffOn) -> TOff_Knife.
int SwitchesToKnives(TMyScrollBox *Canvas);
// ""Лыжи" вместо Разъединитель": TOffOn (otOffOn) -> TMotor of the ski shape.
int SwitchesToSkis(TMyScrollBox *Canvas);
// Трапеция вместо "Прочее": user-defined elements with a hint -> trapezium figures.
int HintedAnysToTrapeziums(TMyScrollBox *Canvas);
// Прямоугольник вместо "Прочее": user-defined elements joined to a line ->
// rectangle figures; needs the canvas's valid topology, dropped afterwards.
int JoinedAnysToRectangles(TMyScrollBox *Canvas);
// "Измерения вместо кнопок": text buttons of 40 x 20 -> measurements.
int ButtonsToMeasurements(TMyScrollBox *Canvas);
// "Шины ТП --> трансформаторы": the selected bus figures joined to a line
// become two-winding transformers beside the line, selected in their place;
// needs the canvas's topology, dropped afterwards. DopLine: the element border.
int BusesToTransformers(TMSB *Canvas, int DopLine);
// "Установить Доп. область у полилиний".
void SetPolylineBorders(TMyScrollBox *Canvas, int DopLine);
