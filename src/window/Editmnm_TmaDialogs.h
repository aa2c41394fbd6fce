#pragma once

// The telemetry dialogs of the editor window: "Работа с КП...", "Подобное при
// выборке измерений", "Таблица соответствия NAME и KIND" and "Ручное
// изменение подсказок и текстов".

#include <QString>

class TEditMnemo;
class TMyControl;

void BuildTmaDialogCommands(TEditMnemo *W);
// The Debug menu's "Таблица соответствия NAME и KIND" (while connected) and
// "Ручное изменение подсказок и текстов" (with a scheme open).
void NameKindCommand(TEditMnemo *W);
void ManHintTextCommand(TEditMnemo *W);
// The design text of an element for its signal kind: "Prop=value|...|".
QString ElementDesignText(const TMyControl *E);
