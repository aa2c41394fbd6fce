#pragma once

// The editor window's settings commands: the layer manager, the scheme
// kinds, the colour lists (elements, districts, topology), the element
// painting option, the hidden project menu, and the two debug switches of
// element transparency and print colour.

class QMenu;
class TEditMnemo;
class TMyScrollBox;

void BuildSettingsCommands(TEditMnemo *W);
// "&Управление слоями...": a second call closes the open manager. Modal
// when not asked from a control.
void LayersCommand(TEditMnemo *W, bool FromControl);
// The debug items "* Прозрачность элементов" and "Цвет печати".
void AddSettingsDebugItems(TEditMnemo *W, QMenu *Menu);
// Every element of the canvas becomes transparent.
void SetElementsTransparent(TMyScrollBox *Box);
