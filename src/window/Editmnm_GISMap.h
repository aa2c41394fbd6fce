#pragma once

// The editor's map menu "&Карта": the map under the scheme and its source
// files, how the map is shown, map data edits and the writes to the server;
// and "Компоненты ГИС" of "&Сервис".

#include <QString>

#include <functional>

class TEditMnemo;

// The district colour dialog on the district list; empty until that dialog
// comes, and the item stays disabled while it is.
extern std::function<void(TEditMnemo *W)> DistrictColorsCommand;

void BuildGISMapCommands(TEditMnemo *W);
// Passes the map's mouse events to the canvas in the mode "Перемещение".
void ConnectGISMapMouse(TEditMnemo *W);
// Whether the map commands may write to the server; otherwise says so,
// followed by NotDone, and answers false.
bool GISMapWriteAllowed(const QString &NotDone);
// The refresher's rules of the menu.
void RefreshGISMapCommands(TEditMnemo *W);
