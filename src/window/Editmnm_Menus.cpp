// The menu and the tool bar of the editor window, built from one layout
// table: every item has its place there, also those whose commands come with
// other units; such an item is created by its unit and put in its place with
// PlaceMenuItem. The switches of the canvas editing live here as well.

#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SrvCommands.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "output/tuvak_visio.h"
#include "window/Editmnm.h"
#include "window/EditmnmIcons.h"
#include "window/Editmnm_TopoCommands.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>

#include <cstring>

namespace
{

// Each value is one bit, because a row's Flags are tested bit by bit. mfSub | mfDisabled, for
// example, is 1 + 32 = 33: buildMenus finds the first bit and makes a submenu, then finds the
// second and greys it. mfSep is tested first, then mfSub in the menu table or mfWidget in the tool
// bar table; a row with neither becomes a plain command or button.
enum : unsigned {
    mfSub = 1,       // a submenu
    mfSep = 2,       // a separator (no name)
    mfCheck = 4,     // checkable
    mfChecked = 8,   // checked in a new window
    mfHidden = 16,   // hidden in a new window
    mfDisabled = 32, // disabled in a new window
    // The row still reserves position, caption, shortcut and hint: buildMenus passes over it, and
    // placeRow uses it once the action is handed in. placeRow does not look at Flags, so bits
    // written beside this one, such as mfHidden, mfDisabled or mfCheck, are not put on the action
    // there; such a state has to come with the action.
    mfLater = 64,    // the place of an item another unit creates
    // Radio rows of one parent have to stand together: buildMenus keeps just the group it opened
    // last and starts another when the parent changes. The flag makes the action checkable by
    // itself, so mfCheck is not needed beside it.
    mfRadio = 128,   // one of a radio group (the siblings with the flag)
    mfWidget = 256,  // a control of the tool bar
};

// One row of either table, and its position is its order on screen. A submenu's row has to stand
// above the rows that name it as Parent, because buildMenus goes through the table once and looks
// the parent up among the menus made so far.
struct TMenuRow {
    // Must not be null, even in a separator row: it is dereferenced and passed to strcmp without a
    // test. In a nested row it equals the Name of the submenu's row.
    const char *Parent; // "" for the menu bar
    // Becomes the action's object name, and so the key for rowOf, FindCommand, the member lists in
    // buildMenus and the names in kRules. A renamed row has to be renamed in those places too,
    // since a name that is not found gives a null pointer or a skipped rule, not an error.
    const char *Name;
    const char *Caption;
    const char *Shortcut;
    unsigned Flags;
};

// The window's menu in its order. Items of commands that come with other
// units keep their places (mfLater).
const TMenuRow kMenuRows[] = {
    {"", "mFile", "&Файл", "", mfSub},
    {"mFile", "N7", "Проект", "", mfSub | mfHidden | mfLater},
    {"mFile", "miLocal", "&Локальный", "", mfSub},
    {"miLocal", "mFileNew", "&Новый...", "", 0},
    {"miLocal", "miFOpenLoc", "&Открыть", "", mfSub | mfDisabled},
    {"miLocal", "miFSaveNew", "&Сохранить", "", mfDisabled},
    {"miLocal", "miFSaveAs", "Сохранить как...", "", mfDisabled},
    {"miLocal", "mFileDelete", "&Удалить", "", mfSub | mfDisabled},
    {"miLocal", "miClose", "&Закрыть", "", mfDisabled},
    {"miLocal", "mFileSort", "&Сортировать...", "", mfDisabled},
    {"miLocal", nullptr, nullptr, nullptr, mfSep},
    {"miLocal", "miName", "Параметры мнемосхемы...", "", mfDisabled},
    {"miLocal", nullptr, nullptr, nullptr, mfSep},
    {"miLocal", "miExportLoc", "Экспорт схем...", "", mfLater},
    {"miLocal", "miImportLoc", "Импорт схем...", "", mfLater},
    {"miLocal", nullptr, nullptr, nullptr, mfSep},
    {"miLocal", "miChangeDir", "Каталог локальных таблиц...", "", 0},
    {"mFile", "miServer", "&Сервер", "", mfSub | mfDisabled},
    {"miServer", "miFOpenSrv", "Взять &из...", "", mfSub | mfDisabled},
    {"miServer", "miGiveBack", "&Вернуть", "", mfDisabled},
    {"miServer", "miFSave", "Вер&нуть в...", "", mfSub | mfDisabled},
    {"miServer", "miFNew", "&Добавить", "", mfDisabled},
    {"miServer", "miFDelete", "&Удалить", "", mfSub | mfDisabled},
    {"miServer", "miSaveForWeb", "Обновить для Web-ЗУЛ", "", mfDisabled},
    {"miServer", "miFSort", "&Сортировать...", "", mfDisabled},
    {"miServer", "miUnlockMnemos", "Разблокировать мнемосхемы", "", mfDisabled},
    {"miServer", nullptr, nullptr, nullptr, mfSep},
    {"miServer", "miNameOfProject", "&Параметры проекта...", "", mfHidden | mfLater},
    {"miServer", "miFImage", "&Рисунки...", "", 0},
    {"miServer", "miSignType", "Виды си&гналов...", "", mfLater},
    {"mFile", "miConnect", "Регистрация &на сервере", "", mfCheck},
    {"mFile", "miReconnect", "Переподключиться к серверу", "", 0},
    {"mFile", "miNewServer", "Выбор сервера", "", 0},
    {"mFile", "miRemoteServers", "Сторонние сервера", "", mfSub | mfDisabled | mfLater},
    {"mFile", nullptr, nullptr, nullptr, mfSep},
    {"mFile", "miExpVisio", "Экспорт в MS Visio", "", mfLater},
    {"mFile", nullptr, nullptr, nullptr, mfSep},
    {"mFile", "miPageParam", "Параметры с&траницы...", "", mfHidden | mfLater},
    {"mFile", "miPrint", "&Печать...", "", mfLater},
    {"mFile", nullptr, nullptr, nullptr, mfSep},
    {"mFile", "miOpenAnotherWind", "&Открыть новое окно", "Ctrl+W", 0},
    {"mFile", nullptr, nullptr, nullptr, mfSep},
    {"mFile", "miExit", "&Выход", "Alt+X", 0},
    {"mFile", "miSpeed", "&Мерялка скорости", "Ctrl+B", mfHidden},

    {"", "mEdit", "&Правка", "", mfSub | mfDisabled},
    {"mEdit", "mSelectAll", "Выделить все", "Ctrl+A", mfLater},
    {"mEdit", "mInvertAll", "Обратить выделение", "Ctrl+S", mfLater},
    {"mEdit", "mUnSelectAll", "Отменить выделение", "Ctrl+D", mfDisabled | mfLater},
    {"mEdit", nullptr, nullptr, nullptr, mfSep},
    {"mEdit", "miMakeContainer", "Создать контейнер", "", mfDisabled | mfLater},
    {"mEdit", "miFreeContainer", "Убрать контейнер", "", mfDisabled | mfLater},
    {"mEdit", nullptr, nullptr, nullptr, mfSep},
    {"mEdit", "mCut", "Вырезать", "Ctrl+X", mfDisabled | mfLater},
    {"mEdit", "mCopy", "Копировать", "Ctrl+C", mfDisabled | mfLater},
    {"mEdit", "mPaste", "Вставить", "Ctrl+V", mfDisabled | mfLater},
    {"mEdit", "miDupl", "&Дублировать", "", mfDisabled | mfLater},
    {"mEdit", "miDel", "&Удалить", "Del", mfDisabled | mfLater},
    {"mEdit", "miUndo", "Отменить", "Ctrl+Z", mfLater},
    {"mEdit", "miRedo", "Вернуть", "Ctrl+Alt+Z", mfLater},
    {"mEdit", nullptr, nullptr, nullptr, mfSep},
    {"mEdit", "miMergeLines1", "Объединить смежные линии (с одним ТМА)", "", mfHidden | mfDisabled | mfLater},
    {"mEdit", "miMergeLines2", "Объединить смежные линии (выделенные)", "", mfHidden | mfDisabled | mfLater},
    {"mEdit", "miConvToPoly", "Превратить в полилинию", "", mfHidden | mfDisabled | mfLater},
    {"mEdit", nullptr, nullptr, nullptr, mfSep},
    {"mEdit", "miMirrorLeftRight", "Отразить слева направо", "", mfHidden | mfLater},
    {"mEdit", "miMirrorTopBottom", "Отразить сверху вниз", "", mfHidden | mfLater},
    {"mEdit", "miAlign", "Выровнять", "", mfDisabled | mfLater},
    {"mEdit", "miAlignGrid", "Выровнять по сетке", "", mfLater},
    {"mEdit", "miAlignSelGrid", "Выровнять по сетке Выделенное", "", mfLater},
    {"mEdit", "miAlign1", "Выровнять", "", mfSub | mfHidden | mfLater},
    {"mEdit", "miAlignPoliLine", "Выровнять участки полилинии", "", mfHidden | mfLater},
    {"mEdit", nullptr, nullptr, nullptr, mfSep},
    {"mEdit", "MIShift", "Сдвиг", "", mfSub | mfDisabled | mfLater},
    {"MIShift", "N15", "Сдвиг вверх", "Up", mfLater},
    {"MIShift", "N16", "Сдвиг вниз", "Down", mfLater},
    {"MIShift", "N18", "Сдвиг влево", "Left", mfLater},
    {"MIShift", "N19", "Сдвиг вправо", "Right", mfLater},
    {"mEdit", "miAllMove", "Групповое перемещение", "", mfCheck | mfDisabled},
    {"mEdit", "miMove", "Перемещение", "", mfCheck | mfDisabled},
    {"mEdit", "miHorzExtend", "Расширить вправо", "", mfHidden | mfLater},
    {"mEdit", "miVertExtend", "Расширить вниз", "", mfHidden | mfLater},
    {"mEdit", "miScaleHorzLocation", "Масштабировать расположение по X", "", mfDisabled | mfLater},
    {"mEdit", "miScaleVertLocation", "Масштабировать расположение по Y ", "", mfDisabled | mfLater},
    {"mEdit", nullptr, nullptr, nullptr, mfSep},
    {"mEdit", "miCompConn", "Связать по топологии", "", mfDisabled | mfLater},
    {"mEdit", "miCompState", "Связать состояния", "", mfDisabled | mfHidden | mfLater},
    {"mEdit", "miExtLink", "Установить межсхемную связь", "", mfDisabled | mfLater},
    {"mEdit", "miExtLinks", "Установить межсхемные связи", "", mfDisabled | mfLater},
    {"mEdit", "miSetLayer", "Установить текущий слой", "", mfDisabled | mfLater},
    {"mEdit", "miMyInsp", "Групповое редактирование...", "", mfDisabled | mfLater},
    {"mEdit", nullptr, nullptr, nullptr, mfSep},
    {"mEdit", "miCrossLineStd", "Пересечение линий по ГОСТ", "", mfLater},
    {"mEdit", "miCrossLineArc", "Пересечение линий не по ГОСТ", "", mfLater},
    {"mEdit", nullptr, nullptr, nullptr, mfSep},
    {"mEdit", "miFind", "Поиск...", "Ctrl+F", mfLater},
    {"mEdit", "miFindNext", "", "F3", mfLater},
    {"mEdit", "miFindPrev", "", "Ctrl+F3", mfLater},
    {"mEdit", "miGoTo", "Перейти на ...", "Ctrl+G", mfLater},
    {"mEdit", "N68", "Создать маркер", "", mfSub | mfLater},
    {"mEdit", "N69", "Перейти на маркер", "", mfSub | mfLater},

    {"", "mOptions", "&Вид", "", mfSub},
    {"mOptions", "miTools", "&Инструменты", "Ctrl+I", mfCheck},
    {"mOptions", "miStatusBar", "Панель состояния", "Ctrl+N", mfCheck},
    {"mOptions", "miRules", "Линейки", "", mfSub},
    {"miRules", "miAllRules", "Показать обе", "", mfCheck},
    {"miRules", "miHorzRule", "Горизонтальная", "", mfCheck},
    {"miRules", "miVertRule", "Вертикальная", "", mfCheck},
    {"mOptions", "miTopoConsole", "Консоль сервера топлогии", "", mfLater},
    {"mOptions", nullptr, nullptr, nullptr, mfSep},
    {"mOptions", "miPaintGrid", "&Сетка", "", mfCheck},
    {"mOptions", "miSetPaintGrid", "Размер сетки...", "", mfLater},
    {"mOptions", "miSetColorGrid", "Яркость сетки...", "", mfLater},
    {"mOptions", nullptr, nullptr, nullptr, mfSep},
    {"mOptions", "miLineSelect", "Выделять линии", "", mfCheck},
    {"mOptions", "miTMASelect", "Выделять совпадающие ТМА", "", mfCheck},
    {"mOptions", "miShowPoliPoints", "Показать точки полилиний", "", mfCheck | mfChecked},
    {"mOptions", "miShowAnchorPoints", "Показать точки привязки", "", mfCheck},
    {"mOptions", "miShowShortCIM", "Показывать короткий CIM-код", "", mfHidden | mfLater},
    {"mOptions", nullptr, nullptr, nullptr, mfSep},
    {"mOptions", "miLupa", "&Лупа", "", mfLater},
    {"mOptions", "miScale", "Масштаб", "", mfSub},
    {"miScale", "miScale100", "100%", "Shift+0", 0},
    {"miScale", "miScaleWindow", "На окно", "Shift+1", 0},
    {"miScale", "miScaleCustom", "Произвольный...", "Shift+2", 0},
    {"mOptions", nullptr, nullptr, nullptr, mfSep},
    {"mOptions", "miRealScheme", "Реальное состояние", "", mfDisabled | mfLater},
    {"mOptions", "miTopoView", "Цветовая раскраска шин", "", mfDisabled | mfLater},
    {"mOptions", "miGenTopo", "Топология сети (без сервера)", "", mfDisabled | mfLater},
    {"mOptions", "miTopoServer", "Топология сети (с сервером)", "", mfSub | mfDisabled | mfLater},

    {"", "miGISMap", "&Карта", "", mfSub | mfDisabled | mfLater},

    {"", "miOption", "&Сервис", "", mfSub},
    {"miOption", "TEST1", "TEST", "", mfHidden | mfLater},
    {"miOption", "miPopupOldHint", "Восстановить подсказку", "", mfHidden | mfDisabled | mfLater},
    {"miOption", nullptr, nullptr, nullptr, mfSep},
    {"miOption", "miCheckTMA", "&Контроль привязок", "", mfLater},
    {"miOption", "miCheckNotTMA", "&Показать непривязанное", "", mfLater},
    {"miOption", "miCheckNotURI", "Показать элементы сети без URI", "", mfLater},
    {"miOption", "miShowStatic", "Показать статические объекты", "", mfHidden | mfLater},
    {"miOption", "miViewLinkCP", "Показать привязки к КП", "", mfLater},
    {"miOption", nullptr, nullptr, nullptr, mfSep},
    {"miOption", "miFindDupleTMA", "Поиск элементов с одинаковым ТМА", "", mfSub | mfLater},
    {"miOption", "miGenSubTMA", "Присвоение добавочных ТМА", "", mfSub | mfLater},
    {"miOption", nullptr, nullptr, nullptr, mfSep},
    {"miOption", "miCompareMnemo", "Сравнить мнемосхемы", "", mfLater},
    {"miOption", "miTestInd", "Тест индикации на щите...", "", mfLater},
    {"miOption", "miSelCp", "Работа с КП...", "", mfLater},
    {"miOption", nullptr, nullptr, nullptr, mfSep},
    {"miOption", "miMyGenAdr", "Генератор адресов и комманд...", "", mfHidden | mfDisabled | mfLater},
    {"miOption", "miMySelect", "Подобное при выборке измерений", "", mfHidden | mfDisabled | mfLater},
    {"miOption", "miVSelect", "Выбранное Выделить", "", mfHidden | mfLater},
    {"miOption", "miVUnSelect", "Выбранное Снять выделение", "", mfHidden | mfLater},
    {"miOption", "miDefault", "Установить по умолчанию", "", mfHidden | mfLater},
    {"miOption", nullptr, nullptr, nullptr, mfSep},
    {"miOption", "miSetURI", "Присвоение идентификаторов", "", 0},
    {"miOption", "miTopoBuild", "Построение топологии", "", mfLater},
    {"miOption", "miCheckTopo", "Контроль топологии", "", mfLater},
    {"miOption", "miCheckMnemo", "Проверка схемы сервером топологии", "", mfLater},
    {"miOption", "miSaveTopoAs", "Сохранить топологию как ...", "", mfLater},
    {"miOption", "miBusTopo", "Связи шин", "", mfSub | mfLater},
    {"miOption", "miGISComp", "Компоненты ГИС", "", mfSub | mfLater},
    {"miOption", nullptr, nullptr, nullptr, mfSep},
    {"miOption", "miAutoSave", "Автосохранение", "", mfCheck | mfDisabled},
    {"miOption", "miAutoSaveInterval", "Интервал автосохранения...", "", 0},

    {"", "miSetting", "&Настройки", "", mfSub},
    {"miSetting", "miCoordUnit", "Единицы координат", "", mfSub},
    {"miCoordUnit", "miPixelsCoord", "Пикселы", "", mfRadio},
    {"miCoordUnit", "miMetricCoord", "Миллиметры", "", mfRadio | mfChecked},
    {"miSetting", "miLayers", "&Управление слоями...", "", mfLater},
    {"miSetting", "mSircuitKinds", "&Виды Схем...", "", mfLater},
    {"miSetting", "miColors", "&Цвета элементов...", "", mfLater},
    {"miSetting", "miTextFormat", "&Текстовый формат схем", "", mfCheck},
    {"miSetting", "miOldHint", "Восстанавливать подсказку", "", mfCheck},
    {"miSetting", nullptr, nullptr, nullptr, mfSep},
    {"miSetting", "miCopyTMA", "Сохранять ТМА при копировании", "", mfCheck | mfLater},
    {"miSetting", "miSaveAnotherSel", "Сохранять выделение при смене окна", "", mfCheck},
    {"miSetting", nullptr, nullptr, nullptr, mfSep},
    {"miSetting", "miEditComp", "Редактор новый", "", mfCheck},
    {"miSetting", nullptr, nullptr, nullptr, mfSep},
    {"miSetting", "miCompPaint", "Изображение элементов...", "", mfLater},
    {"miSetting", "miCustomComp", "Пользовательские элементы...", "", mfLater},
    {"miSetting", nullptr, nullptr, nullptr, mfSep},
    {"miSetting", "miTopoColors", "Цвета топологии...", "", mfLater},
    {"miSetting", "miCheckTopoMsgs", "Сообщения контроля топологии...", "", mfLater},
    {"miSetting", "miCheckMnemoMsg", "Сообщения сервера проверки схем...", "", mfLater},
    {"miSetting", "miWarnNotTopo", "Предупреждать об отсутствии топологии", "", mfCheck | mfChecked},

    {"", "mHelp", "&?", "", mfSub},
    {"mHelp", "miSprav", "&Справка...", "", 0},
    {"mHelp", nullptr, nullptr, nullptr, mfSep},
    {"mHelp", "miAbout", "&О программе...", "", 0},

    {"", "miDebug", "Отладка", "", mfSub | mfHidden | mfLater},
};

// The tool bar in its order: buttons with their hints, and its controls.
const TMenuRow kToolRows[] = {
    {"", "tbNewServer", "Выбор сервера", "", 0},
    {"", "tbConnect", "Регистрация на сервере", "", mfCheck},
    {"", nullptr, nullptr, nullptr, mfSep},
    {"", "tbFileOpen", "Открыть", "", 0},
    {"", "tbFileSave", "Сохранить", "", 0},
    {"", "tbFileSort", "Сортировать...", "", 0},
    {"", "tbName", "Параметры мнемосхемы...", "", 0},
    {"", nullptr, nullptr, nullptr, mfSep},
    {"", "tbReConnect", "Переподключиться к серверу", "", mfCheck},
    {"", "tbmiFOpen", "Взять из...", "", 0},
    {"", "tbmiFSave", "Вернуть", "", 0},
    {"", "tbmiFSort", "Сортировать...", "", 0},
    {"", nullptr, nullptr, nullptr, mfSep},
    {"", "tbAllMove", "Групповое перемещение", "", mfCheck},
    {"", "tbMove", "Перемещение", "", mfCheck},
    {"", "tbAlign", "Выровнять", "", mfLater},
    {"", "tbCopyTMA", "Сохранять ТМА при копировании", "", mfLater},
    {"", "tbAutoSave", "Автосохранение", "", mfCheck},
    {"", nullptr, nullptr, nullptr, mfSep},
    {"", "tbUndo", "Отменить", "", mfLater},
    {"", "tbRedo", "Вернуть", "", mfLater},
    {"", nullptr, nullptr, nullptr, mfSep},
    {"", "tbPaintGrid", "Сетка", "", mfCheck},
    {"", "tbLupa", "Лупа", "", mfLater},
    {"", "cbScale", "Масштаб", "", mfWidget},
    {"", nullptr, nullptr, nullptr, mfSep},
    {"", "tbLevel", "Управление слоями...", "", mfLater},
    {"", "cbLrs", "Текущий слой", "", mfWidget},
    {"", nullptr, nullptr, nullptr, mfSep},
    {"", "tbTopoView", "Цветовая раскраска шин", "", mfCheck | mfLater},
    {"", nullptr, nullptr, nullptr, mfSep},
    {"", "cbSelectTopo", "Выделять", "", mfWidget | mfLater},
};

// Linear search for the row with this exact, case-sensitive name. The template takes the table by
// reference, so its length comes from its type and stays right when rows are added.
template <std::size_t N> int rowOf(const TMenuRow (&Rows)[N], const QString &Name)
{
    // Separators have a null Name and are stepped over before the comparison.
    for (std::size_t i = 0; i < N; ++i)
        if (Rows[i].Name && Name == QString::fromUtf8(Rows[i].Name))
            return int(i);
    // The callers pass -1 on or test for it: placeRow refuses a negative row, so an unknown name
    // ends as a false result and nothing is inserted.
    return -1;
}

// Caption and shortcut from the table when the item's unit gave none.
void takeRowLook(QAction *Item, const TMenuRow &Row)
{
    // What the action already carries wins, so a unit can bring its own caption. Some rows, such
    // as miFindNext, have an empty caption and leave the text as it is.
    if (Item->text().isEmpty() && Row.Caption && *Row.Caption)
        Item->setText(QString::fromUtf8(Row.Caption));
    // An empty string in the table means no shortcut and is not assigned. The tool bar rows all
    // have it empty, so a button does not claim the key of the menu command it doubles.
    if (Item->shortcut().isEmpty() && Row.Shortcut && *Row.Shortcut)
        Item->setShortcut(QKeySequence(QString::fromUtf8(Row.Shortcut)));
}

// A submenu and its own item follow one enabled state.
void setCommandEnabled(QAction *Item, bool Value)
{
    // For a submenu the action is its entry in the parent menu and the QMenu is a widget with an
    // enabled state of its own, so both are set here. A plain command has no menu and stops after
    // this line.
    Item->setEnabled(Value);
    if (QMenu *m = Item->menu())
        m->setEnabled(Value);
}

// A tool bar does not fold its separators as menus do: a separator shows
// only between two groups that have a button.
void tidySeparators(QToolBar *Bar)
{
    // The first separator met since the last visible button. It stays hidden until another visible
    // button proves that it has a group on both sides.
    QAction *pending = nullptr;
    // Stays false until the first visible button, so separators at the left end of the bar are not
    // shown.
    bool seen = false;
    for (QAction *a : Bar->actions()) {
        if (a->isSeparator()) {
            // Each separator is hidden before anything is decided, so the result does not depend
            // on an earlier call and the function can run again after every insertion.
            a->setVisible(false);
            // In a run of separators the first one is kept. After buildMenus the undo group is
            // still empty: tbAutoSave, separator, separator, tbPaintGrid shows just the first.
            // Once tbUndo is placed between the two, the next call shows both.
            if (seen && !pending)
                pending = a;
        } else if (a->isVisible()) {
            if (pending)
                pending->setVisible(true);
            // Cleared so that the next separator starts a new gap. A separator still pending when
            // the loop ends has no button after it and remains hidden.
            pending = nullptr;
            seen = true;
        }
    }
}

// A disabled button takes a right click and drops it, so that nothing opens
// over a greyed command. Over this window a disabled control passes it on to
// its parent, as a control without a menu of its own does, and the window's
// menu opens unless a control around it has one.
class TDisabledRightClick : public QObject
{
public:
    // The window is also the QObject parent, so the filter is deleted with it, and Qt drops a
    // deleted filter from the application's list. FWindow therefore needs no null test.
    explicit TDisabledRightClick(QWidget *Window) : QObject(Window), FWindow(Window) {}

    // Installed on the application, because a disabled widget does not handle the click itself. It
    // sees the events of the whole program, so the tests are ordered from cheap to specific and
    // let everything else go on untouched.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::ContextMenu || !Watched->isWidgetType())
            return false;
        auto *on = static_cast<QWidget *>(Watched);
        // Every editor window installs a filter of its own, and the window comparison leaves a
        // click to the filter of the window it fell in. Leaving out top-level widgets also ensures
        // that parentWidget() below is not null.
        if (on->isEnabled() || on->isWindow() || on->window() != FWindow)
            return false;
        auto *e = static_cast<QContextMenuEvent *>(Event);
        // The position is relative to the receiver, so it is moved into the parent's coordinates:
        // a click at (5, 3) in a control that lies at (40, 10) becomes (45, 13). The global
        // position stays the same, and contextMenuEvent opens the menu there.
        QContextMenuEvent passed(e->reason(), on->mapToParent(e->pos()), e->globalPos(), e->modifiers());
        // The sent event passes through the application's filters again. If the parent is disabled
        // too, this method is entered once more for it, and the click climbs until it meets an
        // enabled widget or the window.
        QApplication::sendEvent(on->parentWidget(), &passed);
        // The parent's answer is copied back, so whoever sent the first event learns whether a
        // menu took it.
        e->setAccepted(passed.isAccepted());
        // Ends the delivery here, so the disabled control does not get the event and cannot
        // swallow it.
        return true;
    }

private:
    QWidget *const FWindow;
};

} // namespace

// ---------------------------------------------------------------- building

void TEditMnemo::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // One slot for each table row, with the same index. A null slot means that nothing stands in
    // that place yet, and placeRow relies on this when it looks for the next neighbour.
    FMenuRowActions.assign(std::size(kMenuRows), nullptr);
    QActionGroup *radio = nullptr;
    QString radioParent;
    for (std::size_t i = 0; i < std::size(kMenuRows); ++i) {
        const TMenuRow &r = kMenuRows[i];
        // The slot stays null until PlaceMenuItem fills it, and the name is not registered before
        // that either, so ApplyCommandState skips the command.
        if (r.Flags & mfLater)
            continue;
        // Null for a row of the menu bar, and also for a submenu that has not been made; the next
        // test tells the two apart by whether Parent is empty.
        QMenu *parent = *r.Parent ? FMenus.value(QString::fromUtf8(r.Parent)) : nullptr;
        if (*r.Parent && !parent)
            continue; // its submenu comes later
        QAction *a = nullptr;
        if (r.Flags & mfSep) {
            // This branch and the plain command below use parent without a test. A row with an
            // empty Parent must therefore be a submenu, as those of the table are.
            a = parent->addSeparator();
        } else if (r.Flags & mfSub) {
            auto *m = new QMenu(QString::fromUtf8(r.Caption), parent ? static_cast<QWidget *>(parent) : bar);
            m->setObjectName(QString::fromUtf8(r.Name));
            // A submenu is reached in two ways: by its QMenu through FMenus, where child rows find
            // their parent, and by this action through FCommandNames, where the rules find it.
            // That is why the name is put on both objects.
            a = m->menuAction();
            if (parent)
                parent->addMenu(m);
            else
                bar->addMenu(m);
            // Registered at once, because the rows that follow look it up as their parent.
            FMenus.insert(m->objectName(), m);
        } else {
            a = new QAction(QString::fromUtf8(r.Caption), parent);
            parent->addAction(a);
            takeRowLook(a, r);
        }
        // Separators have no name and are not registered; they are known by their slot alone.
        if (r.Name) {
            a->setObjectName(QString::fromUtf8(r.Name));
            FCommandNames.insert(a->objectName(), a);
        }
        if (r.Flags & (mfCheck | mfRadio))
            a->setCheckable(true);
        if (r.Flags & mfRadio) {
            // A new group starts with the first radio row and whenever the parent differs from the
            // previous radio row's. miPixelsCoord and miMetricCoord share miCoordUnit, so they
            // land in one exclusive group.
            if (!radio || radioParent != QString::fromUtf8(r.Parent)) {
                radio = new QActionGroup(parent);
                radioParent = QString::fromUtf8(r.Parent);
            }
            radio->addAction(a);
        }
        // Comes after setCheckable and after joining the group: a check mark has no effect on an
        // action that is not checkable, and the group has to know the action to keep its choice
        // exclusive.
        a->setChecked(r.Flags & mfChecked);
        if (r.Flags & mfHidden)
            a->setVisible(false);
        // Goes through setCommandEnabled so that a greyed submenu is disabled together with its
        // entry, in the same way as the refresher does it later.
        if (r.Flags & mfDisabled)
            setCommandEnabled(a, false);
        // Separators are stored as well, since placeRow may use one as the item to insert before.
        FMenuRowActions[i] = a;
    }

    // Members by name.
    const std::pair<QMenu * TEditMnemo::*, const char *> menus[] = {
        {&TEditMnemo::mFile, "mFile"},
        {&TEditMnemo::miLocal, "miLocal"},
        {&TEditMnemo::miFOpenLoc, "miFOpenLoc"},
        {&TEditMnemo::mFileDelete, "mFileDelete"},
        {&TEditMnemo::miServer, "miServer"},
        {&TEditMnemo::miFOpenSrv, "miFOpenSrv"},
        {&TEditMnemo::miFSave, "miFSave"},
        {&TEditMnemo::miFDelete, "miFDelete"},
        {&TEditMnemo::mEdit, "mEdit"},
        {&TEditMnemo::mOptions, "mOptions"},
        {&TEditMnemo::miRules, "miRules"},
        {&TEditMnemo::miScale, "miScale"},
        {&TEditMnemo::miOption, "miOption"},
        {&TEditMnemo::miSetting, "miSetting"},
        {&TEditMnemo::miCoordUnit, "miCoordUnit"},
        {&TEditMnemo::mHelp, "mHelp"},
    };
    // A name missing from the table leaves the member null without a message, and the code below
    // uses several members unchecked. The lists and the tables have to change together, and a row
    // whose member is listed here must not be marked mfLater.
    for (const auto &[member, name] : menus)
        this->*member = FMenus.value(QLatin1String(name));
    const std::pair<QAction * TEditMnemo::*, const char *> items[] = {
        {&TEditMnemo::mFileNew, "mFileNew"},
        {&TEditMnemo::miFSaveNew, "miFSaveNew"},
        {&TEditMnemo::miFSaveAs, "miFSaveAs"},
        {&TEditMnemo::miClose, "miClose"},
        {&TEditMnemo::mFileSort, "mFileSort"},
        {&TEditMnemo::miName, "miName"},
        {&TEditMnemo::miChangeDir, "miChangeDir"},
        {&TEditMnemo::miGiveBack, "miGiveBack"},
        {&TEditMnemo::miFNew, "miFNew"},
        {&TEditMnemo::miSaveForWeb, "miSaveForWeb"},
        {&TEditMnemo::miFSort, "miFSort"},
        {&TEditMnemo::miUnlockMnemos, "miUnlockMnemos"},
        {&TEditMnemo::miFImage, "miFImage"},
        {&TEditMnemo::miConnect, "miConnect"},
        {&TEditMnemo::miReconnect, "miReconnect"},
        {&TEditMnemo::miNewServer, "miNewServer"},
        {&TEditMnemo::miOpenAnotherWind, "miOpenAnotherWind"},
        {&TEditMnemo::miExit, "miExit"},
        {&TEditMnemo::miSpeed, "miSpeed"},
        {&TEditMnemo::miAllMove, "miAllMove"},
        {&TEditMnemo::miMove, "miMove"},
        {&TEditMnemo::miTools, "miTools"},
        {&TEditMnemo::miStatusBar, "miStatusBar"},
        {&TEditMnemo::miAllRules, "miAllRules"},
        {&TEditMnemo::miHorzRule, "miHorzRule"},
        {&TEditMnemo::miVertRule, "miVertRule"},
        {&TEditMnemo::miPaintGrid, "miPaintGrid"},
        {&TEditMnemo::miLineSelect, "miLineSelect"},
        {&TEditMnemo::miTMASelect, "miTMASelect"},
        {&TEditMnemo::miShowPoliPoints, "miShowPoliPoints"},
        {&TEditMnemo::miShowAnchorPoints, "miShowAnchorPoints"},
        {&TEditMnemo::miScale100, "miScale100"},
        {&TEditMnemo::miScaleWindow, "miScaleWindow"},
        {&TEditMnemo::miScaleCustom, "miScaleCustom"},
        {&TEditMnemo::miSetURI, "miSetURI"},
        {&TEditMnemo::miAutoSave, "miAutoSave"},
        {&TEditMnemo::miAutoSaveInterval, "miAutoSaveInterval"},
        {&TEditMnemo::miPixelsCoord, "miPixelsCoord"},
        {&TEditMnemo::miMetricCoord, "miMetricCoord"},
        {&TEditMnemo::miTextFormat, "miTextFormat"},
        {&TEditMnemo::miOldHint, "miOldHint"},
        {&TEditMnemo::miSaveAnotherSel, "miSaveAnotherSel"},
        {&TEditMnemo::miEditComp, "miEditComp"},
        {&TEditMnemo::miWarnNotTopo, "miWarnNotTopo"},
        {&TEditMnemo::miSprav, "miSprav"},
        {&TEditMnemo::miAbout, "miAbout"},
    };
    for (const auto &[member, name] : items)
        this->*member = FCommandNames.value(QLatin1String(name));

    // The tool bar.
    TBarOpenClose = addToolBar(QStringLiteral("TBarOpenClose"));
    TBarOpenClose->setObjectName(QStringLiteral("TBarOpenClose"));
    // Both boxes exist before the loop, which puts them into the bar at their rows.
    cbLrs = new QComboBox(this);
    cbScale = new QComboBox(this);
    FToolRowActions.assign(std::size(kToolRows), nullptr);
    for (std::size_t i = 0; i < std::size(kToolRows); ++i) {
        const TMenuRow &r = kToolRows[i];
        if (r.Flags & mfLater)
            continue;
        QAction *a = nullptr;
        if (r.Flags & mfSep) {
            a = TBarOpenClose->addSeparator();
        } else if (r.Flags & mfWidget) {
            // Two controls are known here: a row named cbLrs gets the layer list and any other
            // widget row gets cbScale. A further mfWidget row needs mfLater and PlaceToolWidget,
            // as cbSelectTopo has, or a case of its own here.
            QWidget *w =
                QLatin1String(r.Name) == QLatin1String("cbLrs") ? static_cast<QWidget *>(cbLrs) : cbScale;
            w->setObjectName(QString::fromUtf8(r.Name));
            w->setToolTip(QString::fromUtf8(r.Caption));
            // The action that wraps the control goes into the slot but not into FCommandNames, so
            // the rules cannot reach it by name. ApplyCommandState sets cbScale directly for that
            // reason.
            a = TBarOpenClose->addWidget(w);
        } else {
            a = TBarOpenClose->addAction(QString::fromUtf8(r.Caption));
            a->setObjectName(QString::fromUtf8(r.Name));
            a->setToolTip(QString::fromUtf8(r.Caption));
            a->setCheckable(r.Flags & mfCheck);
            SetToolIcon(a);
            FCommandNames.insert(a->objectName(), a);
        }
        FToolRowActions[i] = a;
    }
    const std::pair<QAction * TEditMnemo::*, const char *> tools[] = {
        {&TEditMnemo::tbNewServer, "tbNewServer"}, {&TEditMnemo::tbConnect, "tbConnect"},
        {&TEditMnemo::tbFileOpen, "tbFileOpen"},   {&TEditMnemo::tbFileSave, "tbFileSave"},
        {&TEditMnemo::tbName, "tbName"},           {&TEditMnemo::tbReConnect, "tbReConnect"},
        {&TEditMnemo::tbFileSort, "tbFileSort"},   {&TEditMnemo::tbmiFOpen, "tbmiFOpen"},
        {&TEditMnemo::tbmiFSave, "tbmiFSave"},     {&TEditMnemo::tbmiFSort, "tbmiFSort"},
        {&TEditMnemo::tbAllMove, "tbAllMove"},     {&TEditMnemo::tbMove, "tbMove"},
        {&TEditMnemo::tbAutoSave, "tbAutoSave"},   {&TEditMnemo::tbPaintGrid, "tbPaintGrid"},
    };
    for (const auto &[member, name] : tools)
        this->*member = FCommandNames.value(QLatin1String(name));
    // Runs after the whole bar is filled, because a separator can be judged only with its
    // neighbours in place. Groups made up of mfLater rows are still empty at this point.
    tidySeparators(TBarOpenClose);
    cbLrs->setMinimumContentsLength(16);
    // The layer list has no menu of its own; a combo box would keep the click.
    cbLrs->setContextMenuPolicy(Qt::NoContextMenu);
    qApp->installEventFilter(new TDisabledRightClick(this));

    // The editing switches.
    for (QAction *a : {miMove, tbMove})
        connect(a, &QAction::triggered, this, [this, a] {
            // Qt has already flipped a checkable action when triggered arrives. Undoing that gives
            // miMoveClick the same starting state as the space bar, which calls it with no click
            // before it; otherwise the two flips would cancel out.
            a->setChecked(!a->isChecked()); // the command toggles it itself
            miMoveClick();
        });
    // Here Qt's own flip is kept, since applyEditOptions just reads the check marks.
    connect(miLineSelect, &QAction::triggered, this, [this] { applyEditOptions(); });
    connect(miTMASelect, &QAction::triggered, this, [this] { applyEditOptions(); });
    connect(miShowPoliPoints, &QAction::triggered, this, [this] {
        // Put back to the old state, since miShowPoliPointsClick flips the shared ShowPoliPoints
        // and then writes the check mark of every window from it.
        miShowPoliPoints->setChecked(!miShowPoliPoints->isChecked());
        miShowPoliPointsClick();
    });
    connect(miShowAnchorPoints, &QAction::triggered, this, [this] {
        // Put back for the same reason: miShowAnchorPointsClick flips the check mark itself, so it
        // also works when called without a click.
        miShowAnchorPoints->setChecked(!miShowAnchorPoints->isChecked());
        miShowAnchorPointsClick();
    });
    connect(miEditComp, &QAction::triggered, this, [this] { EditComp = miEditComp->isChecked(); });
    connect(miSetURI, &QAction::triggered, this, &TEditMnemo::miSetURIClick);
    connect(mFileSort, &QAction::triggered, this, &TEditMnemo::mFileSortClick);
    connect(tbFileSort, &QAction::triggered, this, &TEditMnemo::mFileSortClick);
    // The polyline points are shown program-wide: every window shows the same check.
    miShowPoliPoints->setChecked(ShowPoliPoints);

    // The drawing export works only when the converter window was made at start-up.
    auto *expVisio = new QAction(QStringLiteral("Экспорт в MS Visio"), this);
    // The name has to match the row in kMenuRows, because PlaceMenuItem finds the place by it.
    expVisio->setObjectName(QStringLiteral("miExpVisio"));
    connect(expVisio, &QAction::triggered, this, [this] {
        if (fDCDC && VScrollBox())
            fDCDC->Visio(VScrollBox()->MnmName(), VScrollBox());
    });
    // Has to come after the table loop: placeRow needs the mFile menu in FMenus and looks in
    // FMenuRowActions for the next item to stand before.
    PlaceMenuItem(expVisio);
}

void TEditMnemo::contextMenuEvent(QContextMenuEvent *event)
{
    // The same top items as the menu bar, whatever was placed there since.
    for (QAction *a : PopupMenu1->actions())
        PopupMenu1->removeAction(a);
    // The actions are shared with the menu bar, not copied, so check marks and enabled states are
    // the same in both. Taking them out above detaches them from the popup without deleting them.
    PopupMenu1->addActions(menuBar()->actions());
    // Brings the enabled states up to date before the menu is seen.
    RefreshCommands();
    // popup returns at once while the menu is still open, so the menu has to outlive this call; it
    // is a child of the window, made once in buildMenus and refilled here.
    PopupMenu1->popup(event->globalPos());
    event->accept();
}

QMenu *TEditMnemo::FindMenu(const QString &Name) const
{
    return FMenus.value(Name);
}

// Asks the register of placed commands first and then searches the window's children, which also
// finds an action that has a name but has not been placed. Such a find is not registered, so the
// search repeats on the next call. Returns null when no action has the name.
QAction *TEditMnemo::FindCommand(const QString &Name) const
{
    if (QAction *a = FCommandNames.value(Name))
        return a;
    for (QAction *a : findChildren<QAction *>())
        if (a->objectName() == Name)
            return a;
    return nullptr;
}

// Puts an action that was made elsewhere into its table position and registers it. The result does
// not depend on the order in which units deliver their actions, because the position comes from
// the table and from what already stands there. Returns false and changes nothing when the row is
// unknown or its parent menu is not there.
bool TEditMnemo::placeRow(QAction *Item, bool Tool, int Row)
{
    const TMenuRow *rows = Tool ? kToolRows : kMenuRows;
    const int count = Tool ? int(std::size(kToolRows)) : int(std::size(kMenuRows));
    // The slots are QPointers, so an action deleted by its unit turns null and is not taken for a
    // neighbour.
    std::vector<QPointer<QAction>> &placed = Tool ? FToolRowActions : FMenuRowActions;
    // Catches the -1 that rowOf returns for an unknown name.
    if (Row < 0 || Row >= count)
        return false;
    const TMenuRow &r = rows[Row];
    QWidget *parent = Tool ? static_cast<QWidget *>(TBarOpenClose)
                           : (*r.Parent ? static_cast<QWidget *>(FMenus.value(QString::fromUtf8(r.Parent)))
                                        : static_cast<QWidget *>(menuBar()));
    // The submenu itself has to be placed before its items: N15 is refused until MIShift is there.
    if (!parent)
        return false;
    // Before the next item of the same menu that is there already.
    QAction *before = nullptr;
    // Rows of other menus may lie between two siblings, hence the comparison of parents. If
    // miImportLoc is placed first, the next filled slot of miLocal is the separator below it. When
    // miExportLoc comes later it finds miImportLoc in the next slot and goes before it, so both
    // end up in table order.
    for (int j = Row + 1; j < count && !before; ++j)
        if (!std::strcmp(rows[j].Parent, r.Parent) && placed[std::size_t(j)])
            before = placed[std::size_t(j)];
    // A null neighbour means that nothing of the same parent follows yet, and Qt then appends the
    // action at the end.
    parent->insertAction(before, Item);
    if (r.Name && Item->objectName().isEmpty())
        Item->setObjectName(QString::fromUtf8(r.Name));
    takeRowLook(Item, r);
    // Without a tip of its own a QAction answers with one made from its text. A tip equal to the
    // text without its & therefore counts as not given, and the row's caption takes its place. The
    // text is compared after takeRowLook, which may just have set it.
    if (Tool && Item->toolTip() == Item->text().remove(u'&'))
        Item->setToolTip(QString::fromUtf8(r.Caption));
    // From here on the action serves as a neighbour for rows above it that are placed later.
    placed[std::size_t(Row)] = Item;
    // Makes the command reachable for ApplyCommandState, which asks this register and does not
    // search the children.
    FCommandNames.insert(Item->objectName(), Item);
    // A submenu that arrives this way becomes a possible parent, so the rows below it can be
    // placed from now on.
    if (QMenu *m = Item->menu())
        FMenus.insert(Item->objectName(), m);
    return true;
}

bool TEditMnemo::PlaceMenuItem(QAction *Item)
{
    // The action must carry its table name before the call. A null action, or a name that is not
    // in the table, gives false.
    return Item && placeRow(Item, false, rowOf(kMenuRows, Item->objectName()));
}

bool TEditMnemo::PlaceMenu(QMenu *Menu)
{
    if (!Menu)
        return false;
    // placeRow works with actions, so the menu's name is copied to its own action; rowOf would not
    // find the row otherwise.
    Menu->menuAction()->setObjectName(Menu->objectName());
    return PlaceMenuItem(Menu->menuAction());
}

// For commands that have no row in the table: the place is given by a neighbour instead. The
// action gets no slot in FMenuRowActions, so placeRow does not see it when it looks for the next
// item.
bool TEditMnemo::PlaceMenuItemAfter(QAction *Item, const QString &After)
{
    QAction *prev = FindCommand(After);
    if (!Item || !prev)
        return false;
    // Looks only in the menus known by name. A neighbour that stands directly in the menu bar, or
    // just in the tool bar, is not found and the result is false.
    for (QMenu *m : FMenus)
        if (m->actions().contains(prev)) {
            const QList<QAction *> list = m->actions();
            const int at = int(list.indexOf(prev));
            // When the neighbour is the last item, value(at + 1) is out of range and yields null,
            // which appends the action.
            m->insertAction(list.value(at + 1), Item);
            FCommandNames.insert(Item->objectName(), Item);
            return true;
        }
    return false;
}

bool TEditMnemo::PlaceToolButton(QAction *Button)
{
    if (!Button)
        return false;
    const bool ok = placeRow(Button, true, rowOf(kToolRows, Button->objectName()));
    // A picture that came with the button is kept; otherwise it gets one in the same way as the
    // buttons made in buildMenus.
    if (ok && Button->icon().isNull())
        SetToolIcon(Button);
    // A new button can bring a group to life whose separators were hidden so far, so they are
    // judged again.
    tidySeparators(TBarOpenClose);
    return ok;
}

// Does the work of placeRow for a control: the action to remember is made by the insertion itself,
// so it cannot be handed in beforehand.
bool TEditMnemo::PlaceToolWidget(QWidget *Control)
{
    if (!Control)
        return false;
    const int row = rowOf(kToolRows, Control->objectName());
    if (row < 0)
        return false;
    // The tool bar is one flat list, so the next filled slot is the neighbour and no parents need
    // comparing. Null appends at the end.
    QAction *before = nullptr;
    for (int j = row + 1; j < int(std::size(kToolRows)) && !before; ++j)
        before = FToolRowActions[std::size_t(j)];
    // The wrapping action is stored in the slot and stays out of FCommandNames, as with the
    // controls made in buildMenus.
    FToolRowActions[std::size_t(row)] = TBarOpenClose->insertWidget(before, Control);
    if (Control->toolTip().isEmpty())
        Control->setToolTip(QString::fromUtf8(kToolRows[row].Caption));
    tidySeparators(TBarOpenClose);
    return true;
}

// ---------------------------------------------------------------- the switches

void TEditMnemo::placePalette(QWidget *Palette)
{
    // The size has to be settled first, since the position below is worked out from the width.
    Palette->adjustSize();
    QWidget *area = centralWidget() ? centralWidget() : this;
    const QPoint topRight = area->mapToGlobal(QPoint(area->width(), 0));
    // Leaves a gap of 8 pixels to the top and right edges of the work area. With the right edge at
    // 1200 and a palette 300 wide, x is 1200 - 300 - 8 = 892.
    Palette->move(topRight.x() - Palette->frameGeometry().width() - 8, topRight.y() + 8);
    FitFormToScreens(Palette);
}

// Carries the check marks over to the objects that act on them. The menu is the source and nothing
// is written back to it, so a handler has to bring the check marks to their new state before
// calling this; repeated calls do no harm.
void TEditMnemo::applyEditOptions()
{
    // Set before the test below, so that it follows the menu even in a window without a mouse
    // editor.
    EditComp = miEditComp->isChecked();
    TMouseEdit *ed = FMouseEdit.get();
    if (!ed)
        return;
    ed->AllMove = miAllMove->isChecked();
    ed->Move = miMove->isChecked();
    ed->LineSelect = miLineSelect->isChecked();
    ed->TMASelect = miTMASelect->isChecked();
    ed->ShowAnchorPoints = miShowAnchorPoints->isChecked();
    if (FScrBox) {
        // The cursor is set on the box and on its viewport, the child widget that lies under the
        // mouse. Unsetting the viewport's cursor lets it take over its parent's again.
        FScrBox->SetCursor(ed->Move ? crHandPoint : crDefault);
        if (ed->Move)
            FScrBox->viewport()->setCursor(Qt::PointingHandCursor);
        else
            FScrBox->viewport()->unsetCursor();
    }
}

void TEditMnemo::miMoveClick()
{
    // Has to come first: applyEditOptions reads miMove, and the menu item and the tool button have
    // to be settled by then.
    mitbClick(miMove, tbMove);
    applyEditOptions();
}

void TEditMnemo::miShowPoliPointsClick()
{
    // The flag is shared by the windows, so it is the one thing flipped; the check marks are then
    // written from it and cannot drift apart.
    ShowPoliPoints = !ShowPoliPoints;
    for (int i = 1; i <= 4; ++i)
        if (TEditMnemo *w = EditMnemoTable[i]) {
            // setChecked does not emit triggered, so the handler connected in buildMenus is not
            // entered again.
            w->miShowPoliPoints->setChecked(ShowPoliPoints);
            // The points are part of the drawing, so an open scheme has to be repainted. A window
            // without a scheme has just its check mark updated.
            if (TMSB *box = w->VScrollBox())
                box->viewport()->update();
        }
}

void TEditMnemo::miShowAnchorPointsClick()
{
    // Unlike the polyline points, this switch belongs to one window, and its check mark is the
    // state that gets flipped.
    miShowAnchorPoints->setChecked(!miShowAnchorPoints->isChecked());
    const bool on = miShowAnchorPoints->isChecked();
    // Called before the test for a scheme, so the choice reaches the mouse editor even when there
    // is nothing to show yet.
    applyEditOptions();
    if (!FScrBox)
        return;
    // The components keep the flag themselves, so it is handed to each of them. Those that are not
    // TMyComponent have no such flag and are passed over.
    for (int i = 0; i < FScrBox->ComponentCount(); ++i)
        if (auto *c = dynamic_cast<TMyComponent *>(FScrBox->Components(i)))
            c->SetShowAnchorPoints(on);
}

// Auto-repeat releases are left out, because a held space bar would otherwise flip the mode again
// and again. Other keys, and a space released while a line edit has the focus, go to the base
// class.
void TEditMnemo::keyReleaseEvent(QKeyEvent *event)
{
    // The space bar switches the pan mode; not while a text is typed.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() &&
        !qobject_cast<QLineEdit *>(focusWidget())) {
        miMoveClick();
        event->accept();
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

// ---------------------------------------------------------------- the refresher's rules

namespace
{

// Which property a rule writes. A command that needs several has one rule for each, as
// miUnlockMnemos has for visible and enabled.
enum TRuleKind { rkEnabled, rkChecked, rkVisible };
// Ties commands to a condition on the state. The rule gives both values: when the condition does
// not hold, the property is switched off, so nothing is left over from an earlier refresh.
struct TCommandRule {
    const char *Names; // blank separated
    TRuleKind Kind;
    // A plain function pointer, so the lambdas of the table cannot capture anything; whatever a
    // rule needs has to be put into TCommandState or be global, as fDCDC is.
    bool (*Holds)(const TCommandState &);
};

// In the order the refresher applies them.
const TCommandRule kRules[] = {
    {"miReconnect tbReConnect", rkEnabled, [](const TCommandState &s) { return s.C; }},
    {"tbReConnect", rkChecked, [](const TCommandState &s) { return s.ReconnectPending; }},
    {"miUnlockMnemos", rkVisible, [](const TCommandState &s) { return s.Admin; }},
    {"miUnlockMnemos", rkEnabled, [](const TCommandState &s) { return s.Admin && s.C; }},
    {"miPrint", rkEnabled, [](const TCommandState &s) { return s.S; }},
    {"miExpVisio", rkEnabled, [](const TCommandState &s) { return s.S && fDCDC != nullptr; }},
    {"miOpenAnotherWind", rkEnabled, [](const TCommandState &s) { return s.WindowCount < 4; }},
    {"mEdit", rkEnabled, [](const TCommandState &s) { return s.E; }},
    {"tbAllMove miAllMove tbMove miMove", rkEnabled, [](const TCommandState &s) { return s.E; }},
    {"miHorzExtend miVertExtend miScaleHorzLocation miScaleVertLocation", rkEnabled,
     [](const TCommandState &s) { return s.S; }},
    {"miSaveAnotherSel", rkChecked, [](const TCommandState &s) { return s.KeepSelection; }},
    {"miMyInsp miGoTo", rkEnabled, [](const TCommandState &s) { return s.S; }},
    {"miFOpenLoc tbFileOpen", rkEnabled, [](const TCommandState &s) { return s.LocalOpenItems > 0; }},
    {"miFSaveNew tbFileSave miFSaveAs", rkEnabled, [](const TCommandState &s) { return s.E; }},
    {"mFileDelete", rkEnabled, [](const TCommandState &s) { return s.LocalDeleteItems > 0; }},
    {"miClose", rkEnabled, [](const TCommandState &s) { return s.S; }},
    {"mFileSort tbFileSort", rkEnabled, [](const TCommandState &s) { return s.LocalOpenItems > 1; }},
    {"miName tbName", rkEnabled, [](const TCommandState &s) { return s.S; }},
    {"miScale", rkEnabled, [](const TCommandState &s) { return s.S; }},
    {"miScale100", rkEnabled, [](const TCommandState &s) { return s.S && s.Zoom != 100; }},
    {"miScaleWindow", rkEnabled, [](const TCommandState &s) { return s.E; }},
    {"miScaleCustom", rkEnabled, [](const TCommandState &s) { return s.S; }},
    {"miFOpenSrv tbmiFOpen", rkEnabled, [](const TCommandState &s) { return s.D && s.SrvOpenItems > 0; }},
    {"miFSave miGiveBack tbmiFSave", rkEnabled,
     [](const TCommandState &s) { return s.D && s.SrvSaveItems > 0 && s.E; }},
    {"miFNew", rkEnabled, [](const TCommandState &s) { return s.D && s.E; }},
    {"miFDelete", rkEnabled, [](const TCommandState &s) { return s.D && s.SrvDeleteItems > 0; }},
    {"miSaveForWeb", rkEnabled, [](const TCommandState &s) { return s.SendWeb && s.D; }},
    {"miFSort tbmiFSort", rkEnabled, [](const TCommandState &s) { return s.D && s.SrvOpenItems > 1; }},
    {"miCheckTMA", rkEnabled, [](const TCommandState &s) { return s.S && s.D; }},
    {"miCheckNotTMA miCheckNotURI miShowStatic miFindDupleTMA", rkEnabled,
     [](const TCommandState &s) { return s.S; }},
    {"miViewLinkCP", rkEnabled, [](const TCommandState &s) { return s.S && s.D; }},
    {"miGenSubTMA miGenSubTMA_All", rkEnabled, [](const TCommandState &s) { return s.D; }},
    {"miGenSubTMA_Curr", rkEnabled, [](const TCommandState &s) { return s.S; }},
    {"miCompareMnemo", rkEnabled, [](const TCommandState &s) { return s.S && s.WindowCount >= 2; }},
    {"miTestInd miSelCp", rkEnabled, [](const TCommandState &s) { return s.S && s.D; }},
    {"miPopupOldHint", rkEnabled, [](const TCommandState &s) { return s.D; }},
    {"miSetURI", rkEnabled, [](const TCommandState &s) { return s.S; }},
    {"miAutoSave tbAutoSave miManHintText", rkEnabled, [](const TCommandState &s) { return s.S; }},
    {"miTMA_CP_NAME miInMain", rkEnabled, [](const TCommandState &s) { return s.C && s.S; }},
    {"miName_Kind", rkEnabled, [](const TCommandState &s) { return s.C; }},
    {"tbAlign", rkEnabled, [](const TCommandState &s) { return s.S; }},
    {"miTopoBuild", rkEnabled, [](const TCommandState &s) { return s.TopoBuildable; }},
    {"miCheckTopo miSaveTopoAs miBusTopo miDetalBusTopo miSimpBusTopo", rkEnabled,
     [](const TCommandState &s) { return s.Topo; }},
    {"miTopoView tbTopoView", rkEnabled,
     [](const TCommandState &s) { return s.Topo || s.TopoViewOn == u"miTopoView"; }},
    {"miGenTopo", rkEnabled, [](const TCommandState &s) { return s.Topo || s.TopoViewOn == u"miGenTopo"; }},
    {"miTopoConsole", rkEnabled, [](const TCommandState &s) { return s.TopoServer; }},
    {"miTopoServer miUnpowered", rkEnabled,
     [](const TCommandState &s) { return s.TopoServer && (s.Topo || s.TopoViewOn == u"miUnpowered"); }},
    {"miCheckMnemo", rkEnabled, [](const TCommandState &s) { return s.TopoServer && s.S; }},
    {"miRealScheme", rkEnabled, [](const TCommandState &s) { return s.RealState; }},
};

// Counts the direct entries of a scheme menu without its separators; greyed entries count too. The
// rules compare the number with 0 for opening and deleting and with 1 for sorting, so with a
// single scheme opening is enabled and sorting is not. Menu must not be null.
int schemeItems(const QMenu *Menu)
{
    int n = 0;
    for (const QAction *a : Menu->actions())
        if (!a->isSeparator())
            ++n;
    return n;
}

} // namespace

// Brings the window's commands in line with a state taken beforehand. The rules run from top to
// bottom, so if two of them wrote the same property of one command, the lower one would win.
void TEditMnemo::ApplyCommandState(const TCommandState &State)
{
    for (const TCommandRule &rule : kRules) {
        const bool v = rule.Holds(State);
        for (const QString &name : QString::fromUtf8(rule.Names).split(u' ', Qt::SkipEmptyParts)) {
            // Only the register is asked, not FindCommand with its search of the children, so a
            // command takes part in the rules from the moment it is placed.
            QAction *a = FCommandNames.value(name);
            if (!a)
                continue; // the command is not in this window
            switch (rule.Kind) {
            case rkEnabled:
                // For a submenu such as mEdit or miFOpenLoc this switches the menu along with its
                // entry.
                setCommandEnabled(a, v);
                break;
            case rkChecked:
                // Changes the mark without running the command, because setChecked does not emit
                // triggered.
                a->setChecked(v);
                break;
            case rkVisible:
                a->setVisible(v);
                break;
            }
        }
    }
    // Typing a zoom needs a scheme.
    cbScale->setEnabled(State.S);
}

// Takes one snapshot of the facts the rules ask for, so that all rules judge the same moment and
// need no access to the window. It changes nothing.
TCommandState TEditMnemo::CommandState() const
{
    TCommandState s;
    // The lines below use FScrBox wherever this is true, so VPanelExist must not answer true
    // without a box.
    s.S = VPanelExist();
    // Without a scheme the zoom counts as 100, so that the field has a value; the rules that read
    // it also ask for S.
    s.Zoom = s.S ? FScrBox->Scale() : 100;
    // Editing needs a scheme at exactly 100 %. At a zoom of 150 S holds and E does not: miClose
    // and miScale100 are enabled, while mEdit, miMove and miFSaveNew are grey until the scale is
    // back.
    s.E = s.S && s.Zoom == 100;
    s.C = FConnectChecked;
    // Differs from C above: C is the window's own flag, D asks the database object whether it is
    // connected now. The pointer is tested first because there may be no database object.
    s.D = FOracleBase && FOracleBase->ADatabase->Connected();
    s.WindowCount = EditMnemoCount;
    s.Admin = UserIsAdmin;
    s.ReconnectPending = ReconnectPending;
    s.KeepSelection = KeepSelection;
    s.SendWeb = SendWebPictures;
    // The counts are read from the menus themselves, so the menus have to be filled before the
    // state is taken.
    s.LocalOpenItems = schemeItems(miFOpenLoc);
    s.LocalDeleteItems = schemeItems(mFileDelete);
    s.SrvOpenItems = schemeItems(miFOpenSrv);
    s.SrvSaveItems = schemeItems(miFSave);
    s.SrvDeleteItems = schemeItems(miFDelete);
    // What follows needs an open scheme. Without one these fields keep the values of the new
    // structure.
    if (s.S) {
        // Becomes true with the first resource slot that is not empty, and the loop ends there. A
        // scheme whose slots are all empty can neither have its topology built nor show the real
        // state.
        bool numbered = false;
        for (int i = 0; i < FScrBox->ResourceCount() && !numbered; ++i)
            numbered = FScrBox->GetResource(i) != nullptr;
        s.TopoBuildable = numbered && FScrBox->Status() != msInfo;
        s.Topo = FScrBox->IsTopology(true);
        // The name of the view that is on now. Rules such as that of miTopoView accept it in place
        // of Topo, so the command of an active view stays enabled when the topology no longer
        // holds.
        if (FTopoCommands && FTopoCommands->ViewTopoItem())
            s.TopoViewOn = FTopoCommands->ViewTopoItem()->objectName();
        // Needs four things together: a live connection, at least one filled resource slot, an
        // identifier that is not negative, and no real-state view already run by viTopo. Without
        // FTopoCommands the last one counts as met.
        s.RealState = s.D && numbered && FScrBox->MnemoID() >= 0 &&
                      !(FTopoCommands && FTopoCommands->ViewRealBy(viTopo));
    }
    // Asked outside the block above, because miTopoConsole depends on it even when no scheme is
    // open.
    s.TopoServer = UseTPLServer();
    return s;
}
