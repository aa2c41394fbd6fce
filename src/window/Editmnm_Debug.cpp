// The Debug menu "Отладка" (hidden until Ctrl+Shift+F12), built in one place:
// the all-schemes passes, bulk changes of the open scheme, value generators,
// debugging aids and the launchers of tools that live in other units.

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MapFile.h"
#include "editor/MnemoMenus.h"
#include "editor/Srv.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Live.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleSession.h"
#include "telemetry/uChart.h"
#include "window/Editmnm.h"
#include "window/Editmnm_TmaDialogs.h"
#include "window/Editmnm_TopoCommands.h"
#include "window/SchemeTransforms.h"
#include "window/SettingsCommands.h"
#include "window/TMARepair.h"
#include "window/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// Builds the hidden debug menu and carries out most of its commands. DebugMenu creates the menu
// once, and fillDebugMenu adds items through addDebugItem, whose object names let other methods
// find them with FindCommand. Commands for all schemes go through RunSchemePass, which checks
// rights, closes the open scheme and hands each server scheme to a step function. Commands for the
// open scheme change the canvas in FScrBox and do nothing without one. The value generators are
// only check marks, read by DebugTimerTick each time the timer fires.
const QString CRLF = QStringLiteral("\r\n");

// Gives null as long as there is no FOracleBase. A session that is returned may still be closed,
// so callers test Connected as well.
TOracleSession *mainSession()
{
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

// The parameter name of a TMA from MAIN; empty when unknown. A failure is
// reported with the statement and the element is passed.
QString parameterName(const QString &TMA)
{
    TOracleSession *session = mainSession();
    if (!session || !session->Connected() || TMA.isEmpty())
        return {};
    const QString sql = QStringLiteral("SELECT NAME FROM MAIN WHERE TMA=:TMA");
    try {
        TOracleQuery q;
        q.Session = session;
        q.SetSQLText(sql);
        // The TMA is bound as a variable and not put into the text, so quotes in it cannot change
        // the statement.
        q.DeclareVariable(QStringLiteral("TMA"), otString);
        q.SetVariable(QStringLiteral("TMA"), TMA);
        q.Execute();
        return q.Eof() ? QString() : q.FieldAsString(QStringLiteral("NAME"));
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), sql);
        return {};
    }
}

} // namespace

QMenu *TEditMnemo::DebugMenu()
{
    // A second call returns the menu made before, so its items are not added twice.
    if (QMenu *m = FindMenu(QStringLiteral("miDebug")))
        return m;
    auto *menu = new QMenu(QStringLiteral("Отладка"), this);
    menu->setObjectName(QStringLiteral("miDebug"));
    // Its first item shows and hides the whole menu; the shortcut works also
    // while the menu is hidden, as an action of the window.
    auto *visible = new QAction(QStringLiteral("Видимость меню \"Отладка\""), this);
    visible->setObjectName(QStringLiteral("N21"));
    visible->setCheckable(true);
    visible->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F12")));
    visible->setShortcutContext(Qt::WindowShortcut);
    addAction(visible);
    menu->addAction(visible);
    PlaceMenu(menu);
    // The new check item starts unticked, so hiding the menu here matches its state before the
    // toggled signal is connected.
    menu->menuAction()->setVisible(false);
    // The miShowStatic command is shown and hidden together with the menu, if it exists at that
    // time.
    connect(visible, &QAction::toggled, this, [this, menu](bool on) {
        menu->menuAction()->setVisible(on);
        if (QAction *a = FindCommand(QStringLiteral("miShowStatic")))
            a->setVisible(on);
    });
    fillDebugMenu(menu);
    return menu;
}

// Adds one item under an object name that FindCommand can look up. An empty Run leaves the item
// visible but disabled.
QAction *TEditMnemo::addDebugItem(QMenu *Menu, const char *Name, const QString &Caption,
                                  const std::function<void()> &Run)
{
    QAction *a = Menu->addAction(Caption);
    a->setObjectName(QLatin1String(Name));
    if (Run)
        connect(a, &QAction::triggered, this, Run);
    else
        a->setEnabled(false); // its tool is not in this program yet
    return a;
}

void TEditMnemo::fillDebugMenu(QMenu *Menu)
{
    using TStep = TSchemePass::TStep;
    // Makes the click handler of a pass over all schemes. Title and Step are captured by value
    // because the handler runs long after this method has returned. Passes made here use
    // spsChanged.
    auto pass = [this](const QString &Title, TStep Step) {
        return [this, Title, Step] { RunSchemePass(Title, Step, spsChanged); };
    };
    Menu->addSeparator();
    addDebugItem(Menu, "miSrvRefresh", QStringLiteral("* Обновление мнемосхем на сервере"),
                 [this] { miSrvRefreshClick(); });
    addDebugItem(Menu, "CLocal1", QStringLiteral("* Cброс мнемосхем в Local"), [this] { CLocal1Click(); });
    // The caption is kept in a variable because it serves twice, as the menu text and as the title
    // in the report of the pass.
    const QString noText = QStringLiteral("* Текст невидеть"), text = QStringLiteral("* Текст видеть");
    addDebugItem(Menu, "miTxtInvisible", noText,
                 pass(noText, [](TMyScrollBox *B) { SetTextVisible(B, false); }));
    addDebugItem(Menu, "miTxtVisible", text, pass(text, [](TMyScrollBox *B) { SetTextVisible(B, true); }));
    const QString bg = QStringLiteral("* Цвет Фона стандартный");
    addDebugItem(Menu, "miStdBGColor", bg, pass(bg, SetStandardBackground));
    const QString opaque = QStringLiteral("* Непрозрачность измерений"),
                  transparent = QStringLiteral("* Прозрачность измерений");
    addDebugItem(Menu, "miCurrentOpaque", opaque,
                 pass(opaque, [](TMyScrollBox *B) { SetCurrentsTransparent(B, false); }));
    addDebugItem(Menu, "miCurrentTransparent", transparent,
                 pass(transparent, [](TMyScrollBox *B) { SetCurrentsTransparent(B, true); }));
    const QString borders = QStringLiteral("* Правка 3D \"Размыкатели\"");
    addDebugItem(Menu, "N3D1", borders, pass(borders, SetOffOnBorders));
    const QString fonts = QStringLiteral("* Font текста=Font подложки");
    addDebugItem(Menu, "miFont1", fonts, pass(fonts, TextFontsFromCanvas));
    const QString trucks = QStringLiteral("* Привести выкатные тележки к новому виду");
    addDebugItem(Menu, "miTelega", trucks, pass(trucks, ConvertTelegas));

    Menu->addSeparator();
    // Wraps a function that changes a canvas: it runs on the open scheme, which is then repainted.
    // Nothing is saved here, and without an open scheme the click has no effect.
    auto onScheme = [this](void (*Change)(TMyScrollBox *)) {
        return [this, Change] {
            if (FScrBox) {
                Change(FScrBox.get());
                FScrBox->Invalidate();
            }
        };
    };
    addDebugItem(Menu, "miCurrentFontColor", QStringLiteral("Цвет измерений"), [this] {
        // parameterName is handed over as the look-up from a TMA to its name in MAIN.
        if (FScrBox)
            ColorMeasurements(FScrBox.get(), parameterName);
    });
    addDebugItem(Menu, "miTrapIsBus", QStringLiteral("Все трапеции --> шины"), onScheme(TrapeziumsToBuses));
    addDebugItem(Menu, "miRectIsBus", QStringLiteral("Все прямоугольники --> шины"),
                 onScheme(RectanglesToBuses));
    addDebugItem(Menu, "N27", QStringLiteral("Сдвинуть точки"), onScheme(ShiftConnectionPoints));
    addReplacementItems(Menu);
    addDebugItem(Menu, "miVoltageByColor", QStringLiteral("Установить класс напряжения по цвету"), [this] {
        if (FScrBox) {
            TWaitCursor wait;
            VoltagesByColor(FScrBox.get());
        }
    });
    addDebugItem(Menu, "miColorCat", QStringLiteral("Раскраска ТП по категорийности"),
                 [this] { miColorCatClick(); });
    addDebugItem(Menu, "miUsedColors", QStringLiteral("Используемые цвета"), [this] { miUsedColorsClick(); });
    addDebugItem(Menu, "CorrectTMA", QStringLiteral("Исправить неверные ТМА"), [this] { CorrectTMAClick(); });
    addDebugItem(Menu, "miUpdTMA_3_5", QStringLiteral("Заменить 3-5 знаки в ТМА"),
                 [this] { miUpdTMA_3_5Click(); });

    Menu->addSeparator();
    // Hooks of tools built elsewhere: each item stays disabled until its
    // tool lands and connects it here.
    addDebugItem(Menu, "miMyGenAdr", QStringLiteral("Генератор адресов и команд"),
                 [this] { miMyGenAdrClick(); });
    addDebugItem(Menu, "miName_Kind", QStringLiteral("Таблица соответствия NAME и KIND"),
                 [this] { NameKindCommand(this); });
    QMenu *hints = Menu->addMenu(QStringLiteral("Менеджер подсказок и текстов"));
    hints->setObjectName(QStringLiteral("miManHint"));
    addDebugItem(hints, "miHintName", QStringLiteral("Название и Подсказка разные"),
                 [this] { miHintNameClick(); });
    addDebugItem(hints, "miManHintText", QStringLiteral("Ручное изменение подсказок и текстов"),
                 [this] { ManHintTextCommand(this); });
    // Without FTopoCommands its items are simply absent. It is asked twice so that the items land
    // in their places between the others.
    if (FTopoCommands)
        FTopoCommands->AddNameGenerationItems(hints);
    addDebugItem(hints, "miTrapIsKTP", QStringLiteral("Изменить у трапеций-шин ТП на КТП"),
                 onScheme(BusHintsToKTP));
    if (FTopoCommands)
        FTopoCommands->AddTransNamesItem(hints);
    addDebugItem(hints, "N14", QStringLiteral("Правка текста у \"Разъединитель + земля\""),
                 onScheme(GroundTextsFromHints));
    addDebugItem(hints, "miSDinstBD", QStringLiteral("Изменить наименования элементов на СП"),
                 [this] { miSDinstBDClick(); });
    addParameterRowItems(Menu, hints);
    addDebugItem(Menu, "miCustomCompDebug", QStringLiteral("Пользовательские элементы..."),
                 [this] { miCustomCompClick(); });
    AddSettingsDebugItems(this, Menu);

    Menu->addSeparator();
    // Created before the two generator items, whose handlers start and stop it.
    DebugTimer = new QTimer(this);
    DebugTimer->setObjectName(QStringLiteral("DebugTimer"));
    DebugTimer->setInterval(1000);
    connect(DebugTimer, &QTimer::timeout, this, &TEditMnemo::DebugTimerTick);
    for (const auto &[name, caption] : {std::pair{"miGenLiveVal", "Генерить состояние выключателей"},
                                        std::pair{"miGenCurrentVal", "Генерить значения измерений"}}) {
        // The empty function keeps the item enabled, since addDebugItem disables an item without
        // one. The work hangs on the toggled signal instead.
        QAction *a = addDebugItem(Menu, name, QString::fromUtf8(caption), [] {});
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this](bool on) {
            // The timer runs while at least one generator is ticked.
            FDebugTimerTag += on ? 1 : -1;
            // The tag counts ticked generators. Ticking both gives 1, then 2; unticking one gives
            // 1 and the timer runs on; unticking the other gives 0 and stops it.
            if (FDebugTimerTag > 0)
                DebugTimer->start();
            else
                DebugTimer->stop();
        });
    }
    QMenu *tests = Menu->addMenu(QStringLiteral("Тесты разные"));
    tests->setObjectName(QStringLiteral("miMyTest"));
    addDebugItem(tests, "miSetSID", QStringLiteral("Установить SID"), [this] { setElementsSID(true); });
    addDebugItem(tests, "miResetSID", QStringLiteral("Сбросить SID"), [this] { setElementsSID(false); });
    addDebugItem(tests, "TEST1", QStringLiteral("Тест 1"), [this] { Test1Click(); });

    Menu->addSeparator();
    // The statistics chart of the signal table.
    addDebugItem(Menu, "N8", QStringLiteral("Статистика по выборке"), [this] {
        // Only a connected window has a table; otherwise the chart is empty.
        ToggleSignTableChart(FOracleBase && FOracleBase->ADatabase->Connected() ? SignTable.get() : nullptr);
    });
    // Items of other units are appended below, each by its own function
    // given this menu.
    AddWithdrawableTrucksItem(this, Menu);
}

void TEditMnemo::buildDebugCommands()
{
    DebugMenu();
}

// Walks the items of the server menu, so the list is only as complete as that menu.
QList<TSchemePassEntry> TEditMnemo::ServerSchemes() const
{
    QList<TSchemePassEntry> out;
    for (TMnmMenuItem *i = FirstMnmMenuItem(miFOpenSrv); i; i = NextMnmMenuItem(miFOpenSrv, i)) {
        bool ok = false;
        // The id is what follows the first two characters of the object name: two letters and then
        // 12 give 12. Items whose remainder is no number are skipped.
        const int id = i->objectName().mid(2).toInt(&ok);
        if (ok)
            out << TSchemePassEntry{id, i->Rec.LongName.isEmpty() ? i->Caption() : i->Rec.LongName};
    }
    return out;
}

bool TEditMnemo::SchemePassAllowed(TSchemePassSave Save)
{
    // Only a pass that writes to the server is the administrator's.
    if (UserIsAdmin || Save == spsNone)
        return true;
    MessageDlgAtMouse(QStringLiteral("Изменять все мнемосхемы может только администратор."), mtError, mbOK, 0);
    return false;
}

// Returns one list of results for the caller to report from. A pass that is refused, cancelled or
// has no connection returns an empty list.
QList<TSchemePassResult> TEditMnemo::RunSchemePass(const QString &Title, const TSchemePass::TStep &Step,
                                                   TSchemePassSave Save)
{
    if (!SchemePassAllowed(Save))
        return {};
    // Every way out gives the window back its one-scheme mode and commands.
    struct TRestore {
        // Set up after the rights check, so a refused pass leaves the window untouched. From then
        // on the destructor runs on each return and also on an exception.
        TEditMnemo *W;
        ~TRestore()
        {
            W->FCopyOne = true;
            W->RefreshCommands();
        }
    } restore{this};
    TOracleSession *session = mainSession();
    if (!session || !session->Connected())
        return {};
    // A pass that saves has to be confirmed by the user. One that saves nothing is not asked about
    // here and only switches FCopyOne off for its run.
    if (Save != spsNone) {
        if (!ConfirmAllMnemos())
            return {};
    } else {
        FCopyOne = false;
    }
    // The open scheme is closed first: its lock goes back, and what the user
    // changed in it is saved or dropped as he says.
    if (FScrBox && !CloseMnemo(true))
        return {};
    // The pass gets a way to make canvases of the window's own kind. Releasing the pointer hands
    // ownership over to the base type that the pass works with.
    TSchemePass pass(this, Title, [this] { return std::unique_ptr<TMyScrollBox>(NewCanvas().release()); });
    const QList<TSchemePassResult> results = pass.Run(ServerSchemes(), Step, Save);
    // Set here already, because the message box below waits for the user and the destructor runs
    // only after it is closed.
    FCopyOne = true;
    // Passes that save nothing show no report here; their callers build one from the returned
    // results.
    if (Save != spsNone)
        MessageDlgAtMouse(TSchemePass::ReportText(Title, results), mtInformation, mbOK, 0);
    return results;
}

void TEditMnemo::miSrvRefreshClick()
{
    // There is no step to run, and spsAll is passed where the passes made in fillDebugMenu use
    // spsChanged.
    RunSchemePass(QStringLiteral("* Обновление мнемосхем на сервере"), nullptr, spsAll);
}

// Writes each server scheme to the local folder and returns the report it shows, or an empty text
// if it could not begin. The step writes the files itself, so the pass runs with spsNone and needs
// no administrator.
QString TEditMnemo::CLocal1Click()
{
    const QString title = QStringLiteral("* Cброс мнемосхем в Local");
    TOracleSession *session = mainSession();
    // Confirmation is asked here because RunSchemePass does not ask for it with spsNone. FCopyOne
    // is put back by hand on these early returns, as the guard in RunSchemePass is not yet at
    // work.
    if (!session || !session->Connected() || !ConfirmAllMnemos()) {
        FCopyOne = true;
        return {};
    }
    // The folder has to exist before the first step writes into it; mkpath also creates missing
    // parent folders.
    if (!QFileInfo(LocalDir).isDir() && !QDir().mkpath(LocalDir)) {
        FCopyOne = true;
        ShowErrorDetails(QStringLiteral("Не создан каталог ") + QDir::toNativeSeparators(LocalDir), QString());
        return {};
    }
    // Filled by the step and read after the pass. Of five schemes, three written, one refused by
    // saveLocalCopy and one that the pass could not handle give 3 saved and 2 failed.
    int saved = 0;
    QStringList failed;
    const QList<TSchemePassResult> results = RunSchemePass(
        title,
        [&](TMyScrollBox *Canvas) {
            // saveLocalCopy needs a TMSB, so a canvas of another type is counted as not written.
            auto *box = dynamic_cast<TMSB *>(Canvas);
            if (box && saveLocalCopy(box))
                ++saved;
            else
                failed << QStringLiteral("\"") + Canvas->windowTitle() + QStringLiteral("\": не записана в Local");
        },
        spsNone);
    // With nothing to save, spoUnchanged is the ordinary outcome. The other outcomes bring their
    // reason in Why and join the failures noted by the step.
    for (const TSchemePassResult &r : results)
        if (r.Outcome != spoUnchanged)
            failed << QStringLiteral("\"") + r.Entry.LongName + QStringLiteral("\" (ID") +
                          QString::number(r.Entry.Id) + QStringLiteral("): ") + r.Why;
    QString report = title + CRLF + QStringLiteral("Записано в Local: ") + QString::number(saved) + CRLF +
                     QStringLiteral("Не обработано: ") + QString::number(failed.size());
    if (!failed.isEmpty())
        report += CRLF + CRLF + failed.join(CRLF);
    MessageDlgAtMouse(report, mtInformation, mbOK, 0);
    return report;
}

// Succeeds only if the scheme has an item in the local menu, a path can be made from its name and
// the file is written.
bool TEditMnemo::saveLocalCopy(TMSB *Box)
{
    const QString name = Box->Name();
    auto *cur = qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(miFOpenLoc, name));
    // A scheme without an item in the local menu gets one first, described by the canvas's own
    // data and the present time.
    if (!cur) {
        TMapRecordType rec;
        rec.MMenu1 = Box->MMenu1();
        rec.MMenu2 = Box->MMenu2();
        rec.DBFName = name;
        rec.MnmName = Box->MnmName();
        rec.LongName = Box->windowTitle();
        rec.Color = Box->Color();
        rec.Scale = Box->Scale();
        rec.DateTime = MapNow();
        rec.F_Show = Box->ShowMnm();
        TMnmMenuItemIndex at;
        NewItemOpenDelete(rec, LocalDir, at, true);
        // NewItemOpenDelete fills in the index, and the item is fetched by it. The result may be
        // null, which the return below allows for.
        cur = MnmMenuItemByIndex(miFOpenLoc, at);
    }
    const QString path = SchemePath(name, QStringLiteral(".mnm"), true);
    return cur && !path.isEmpty() && writeLocalScheme(Box, cur, name, path, Box->windowTitle());
}

void TEditMnemo::miColorCatClick()
{
    if (!FScrBox)
        return;
    // The file is looked for in the current working directory, which need not be the folder of the
    // program.
    const QString ini = QDir::current().filePath(QStringLiteral("StationsCat.ini"));
    if (!ColorBusesByCategory(FScrBox.get(), ini))
        MessageDlgAtMouse(QStringLiteral("Не найден файл ") + QDir::toNativeSeparators(ini) +
                              QStringLiteral(". Раскраска не выполнена."),
                          mtError, mbOK, 0);
}

// Notes the highest colour code of each scheme without saving anything. The lines are shown in a
// window of their own and also returned to the caller.
QStringList TEditMnemo::miUsedColorsClick()
{
    QStringList lines;
    const QList<TSchemePassResult> results = RunSchemePass(
        QStringLiteral("Используемые цвета"),
        [&lines](TMyScrollBox *Box) {
            lines << Box->windowTitle() + QStringLiteral(" - ") + QString::number(MaxColorCode(Box));
        },
        spsNone);
    // A scheme the pass could not handle gets its reason where the number would stand.
    for (const TSchemePassResult &r : results)
        if (r.Outcome != spoUnchanged)
            lines << r.Entry.LongName + QStringLiteral(" - ") + r.Why;
    auto *w = new QWidget(this, Qt::Window | Qt::WindowStaysOnTopHint);
    w->setObjectName(QStringLiteral("fmUsedColors"));
    // The window is not modal and nobody keeps a pointer to it, so it frees itself when closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(QStringLiteral("Максимальный код цвета на мнемосхемах"));
    auto *memo = new QPlainTextEdit(w);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    w->resize(420, 300);
    w->show();
    return lines;
}

namespace
{

// Gathers the elements of a canvas, hidden ones included, and leaves out components of other
// types. The list holds plain pointers; the canvas keeps the elements.
QList<TMyControl *> elementsOf(TMyScrollBox *Box)
{
    QList<TMyControl *> out;
    for (int i = 0; i < Box->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(Box->Components(i)))
            out << e;
    return out;
}

} // namespace

// Appends lines to an ANSI log file, writing the whole file anew beside it.
// A log that is there but cannot be read is not written over.
bool appendTextLog(const QString &FileName, const QStringList &Lines, QString *Why)
{
    QByteArray data;
    readFileWhole(FileName, data);
    // Each line gets its own line break, the last one too, so the next append starts on a fresh
    // line.
    for (const QString &l : Lines)
        data += toAnsi(l) + "\r\n";
    return writeFileWhole(FileName, data, Why);
}

void TEditMnemo::CorrectTMAClick()
{
    if (!FScrBox)
        return;
    TOracleSession *session = mainSession();
    if (!session || !session->Connected())
        return;
    if (!UserIsAdmin) {
        MessageDlgAtMouse(QStringLiteral("Изменять ТМА может только администратор."), mtError, mbOK, 0);
        return;
    }
    QString error;
    int renamed = 0;
    {
        // The block ends the wait cursor before the error is shown, as the dialog waits for the
        // user.
        TWaitCursor wait;
        if (CorrectWrongTMAs(session, elementsOf(FScrBox.get()), error, &renamed)) {
            FScrBox->Invalidate();
            return;
        }
    }
    ShowErrorDetails(QStringLiteral("ТМА не исправлены, изменения отменены."), error);
}

void TEditMnemo::miUpdTMA_3_5Click()
{
    if (!FScrBox)
        return;
    const QString caption = QStringLiteral("Замена 3-5 знаков ТМА");
    QString a, b;
    // Cancelling or leaving the field empty ends the command without a message, here and at the
    // second question.
    if (!InputQuery(caption, QStringLiteral("Что меняем?"), a) || a.isEmpty())
        return;
    if (!InputQuery(caption, QStringLiteral("На что меняем?"), b) || b.isEmpty())
        return;
    // Both texts must be three characters long, as they stand for the same three places. Other
    // lengths stop here, before an element is touched.
    if (a.size() != 3 || b.size() != 3) {
        MessageDlgAtMouse(QStringLiteral("Нужно указать ровно три знака."), mtError, mbOK, 0);
        return;
    }
    ReplaceTMADigits3to5(elementsOf(FScrBox.get()), a, b);
    FScrBox->Invalidate();
}

// Compares the hint of each element whose TMA begins with 0 with the name in MAIN and logs the
// pairs that differ. The elements themselves are not changed.
void TEditMnemo::miHintNameClick()
{
    TOracleSession *session = mainSession();
    if (!FScrBox || !session || !session->Connected())
        return;
    // The null test is needed because in SQL a comparison with null is not true: without it,
    // signals that have no control point would drop out.
    const QString sql = QStringLiteral("SELECT NAME, H_TMA FROM MAIN, HARD_TMA WHERE MAIN.TMA=:TMA AND "
                                       "(MAIN.CP IS NULL OR MAIN.CP<>50) AND MAIN.TMA=HARD_TMA.TMA");
    QStringList lines;
    TWaitCursor wait;
    for (TMyControl *e : elementsOf(FScrBox.get())) {
        if (!e->TMA().startsWith(QLatin1Char('0')))
            continue;
        // The query runs once for each element, with its own error handling, so a failure is shown
        // and the loop goes on with the next element.
        try {
            TOracleQuery q;
            q.Session = session;
            q.SetSQLText(sql);
            q.DeclareVariable(QStringLiteral("TMA"), otString);
            q.SetVariable(QStringLiteral("TMA"), e->TMA());
            q.Execute();
            // No row, or a row with an empty H_TMA, means there is nothing to compare.
            if (q.Eof() || q.FieldAsString(QStringLiteral("H_TMA")).isEmpty())
                continue;
            const QString name = q.FieldAsString(QStringLiteral("NAME"));
            // A difference takes three lines: name with TMA, hint, and an empty line as separator.
            // Passing both values in one arg call matters, because a percent sign with a digit
            // inside a name would otherwise be taken for a place marker.
            if (name != e->Hint())
                lines << QStringLiteral("name=%1  tma=%2").arg(name, e->TMA())
                      << QStringLiteral("hint=%1").arg(e->Hint()) << QString();
        } catch (const std::exception &ex) {
            ShowErrorDetails(ExceptionText(ex), sql);
        }
    }
    const QString log = QDir(LocalDir).filePath(QStringLiteral("editor.txt"));
    QString why;
    // Without differences the log is neither created nor touched.
    if (!lines.isEmpty() && !appendTextLog(log, lines, &why))
        ShowErrorDetails(QStringLiteral("Не записан файл ") + QDir::toNativeSeparators(log), why);
}

// Runs once a second while a generator is ticked and changes the live values of the open scheme.
// Without a scheme the tick passes and the timer goes on.
void TEditMnemo::DebugTimerTick()
{
    if (!FScrBox)
        return;
    const bool breakers = FindCommand(QStringLiteral("miGenLiveVal"))->isChecked();
    const bool values = FindCommand(QStringLiteral("miGenCurrentVal"))->isChecked();
    for (int i = 0; i < FScrBox->ComponentCount(); ++i) {
        TComponent *c = FScrBox->Components(i);
        // Switches between the two states: 0 becomes 1 and 1 becomes 0.
        if (auto *live = dynamic_cast<TLive *>(c); live && breakers)
            live->SetOwnValue(1 - live->OwnValue());
        if (auto *cur = dynamic_cast<TCurrent *>(c); cur && values) {
            // The set is read, given clsVisible and written back, so its other flags stay as they
            // were.
            TSetCompLiveState state = cur->clState();
            state.include(clsVisible);
            cur->SetclState(state);
            // The value falls by 5.7 at each tick with no lower limit: 10 gives 4.3, then -1.4.
            cur->SetOwnValue(cur->OwnValue() - 5.7);
        }
    }
    FScrBox->Invalidate();
}

// Gives each element of the open scheme the same fixed SID, or an empty one when Set is false.
void TEditMnemo::setElementsSID(bool Set)
{
    if (!FScrBox)
        return;
    for (int i = 0; i < FScrBox->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(FScrBox->Components(i)))
            e->SetSID(Set ? QStringLiteral("01.01.2010 00:00:00") : QString());
}

void TEditMnemo::Test1Click()
{
    // The save button stays off for five seconds while the window goes on
    // answering: the original stalled the whole program here.
    QAction *save = FindCommand(QStringLiteral("tbFileSave"));
    if (!save)
        return;
    save->setEnabled(false);
    // The timer is made on first use and then kept, so its handler is connected only once.
    if (!FTest1Timer) {
        FTest1Timer = new QTimer(this);
        FTest1Timer->setObjectName(QStringLiteral("Test1Timer"));
        FTest1Timer->setSingleShot(true);
        FTest1Timer->setInterval(5000);
        connect(FTest1Timer, &QTimer::timeout, this, [this] {
            // The action is looked up again when the time is over, not carried along from the
            // click.
            if (QAction *a = FindCommand(QStringLiteral("tbFileSave")))
                a->setEnabled(true);
            RefreshCommands();
        });
    }
    // Starting a timer that is already running begins its interval anew, so a second click after
    // three seconds keeps the button off for eight in all.
    FTest1Timer->start();
}
