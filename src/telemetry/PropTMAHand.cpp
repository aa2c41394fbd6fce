/*
 * Runs the property form of one telemetry parameter: its current state and manual input choices,
 * plus a table and a graph of its past values. The first show calls FormActivate, which loads the
 * fields, the lists and the present mode for the shared selection SelLVData; a timer then rereads
 * the current state. RefreshTable marks the table as stale, and PCPropChange reads the period
 * again when the table or graph page is opened in that state. FillGraph takes its points from the
 * table's text, so the table must be filled first. Rights derived from the first character of TMA
 * decide which controls are enabled.
 */
#include "telemetry/PropTMAHand.h"

#include "foundation/ErrorOra.h"
#include "foundation/GridRoutines.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "output/Mygraph.h"
#include "output/ReportForm.h"
#include "platform/db/DbHelpers.h"
#include "telemetry/BaseZul.h"
#include "telemetry/DecimalField.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// Returns the same pointer, so a widget can be created, named and stored in a single expression.
template <class T> T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QChar typeOf(const QString &TMA)
{
    return TMA.isEmpty() ? QChar() : TMA.at(0);
}

bool discrete(const QString &TMA)
{
    const QChar t = typeOf(TMA);
    return t == QLatin1Char('0') || t == QLatin1Char('9');
}

// Together with discrete this splits parameters by the first character of TMA. An empty code or
// one starting with 3 belongs to neither group, so it gets no manual input right.
bool measured(const QString &TMA)
{
    return QStringLiteral("1245678").contains(typeOf(TMA)) && !typeOf(TMA).isNull();
}

QLineEdit *readOnly(const char *name)
{
    auto *e = named(new QLineEdit, name);
    e->setReadOnly(true);
    return e;
}

// Items are "key=text"; the lists show the text.
QString itemText(const QComboBox *cb, int i)
{
    const QString s = cb->itemData(i).toString();
    return s.mid(s.indexOf(QLatin1Char('=')) + 1);
}

// The key must not contain "=", because itemText cuts at the first one. The text may contain it:
// "5=a=b" still shows "a=b".
void addKeyed(QComboBox *cb, const QString &key, const QString &text)
{
    cb->addItem(text, key + QLatin1Char('=') + text);
}

TOracleSession *mainSession()
{
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

// PCPropChange passes the chosen index, not the caption, to BaseStepMinutes, so the order here has
// to agree with that function.
const char *const kSteps[] = {"  Все. ", "  1 мин.", "  2 мин. ", "  3 мин.", "  5 мин.",
                              "10 мин.", "15 мин.",  "20 мин.",   "30 мин.",  "  1 час"};

} // namespace

bool HandModeRight(const QString &TMA)
{
    // The conditional binds last: a discrete parameter depends on the TS right alone, any other
    // must be measured and have the TM right.
    return discrete(TMA) ? HandModeRightTS : measured(TMA) && HandModeRightTM;
}

bool HandValueRight(const QString &TMA)
{
    return discrete(TMA) ? HandValueRightTS : measured(TMA) && HandValueRightTM;
}

bool HandSaveAllowed(const QString &TMA)
{
    // Either right is enough to save; Action1Execute still limits which controls can be changed
    // under each of them.
    return HandModeRight(TMA) || HandValueRight(TMA);
}

// Moves a start moment up to the next multiple of Delta counted from midnight. Both arguments are
// in days, and Delta must be above zero.
double HandInputStart(double Start, double Delta)
{
    // 0.8 of a second in days. A start just past a step, such as 10:00:00.5 with an hourly Delta,
    // stays at 10:00 instead of jumping to 11:00.
    const double tol = 0.8 / 86400;
    const double day = std::floor(Start);
    const double t = Start - day;
    // With Delta at one hour, 10:20 gives ceil(10.33) = 11, so 11:00. At 23:20 the next step would
    // fall on the following day, so the result is 23:59:59 of the same day.
    if (t <= 1 - Delta + tol)
        return day + std::ceil((t - tol) / Delta) * Delta;
    return day + 1 - 1.0 / 86400;
}

TFPropTMA::TFPropTMA(QWidget *parent) : TMForm(parent)
{
    setObjectName(QStringLiteral("FPropTMA"));
    setWindowTitle(QStringLiteral("Свойства параметра"));
    SetFormDesktopMonitor(this);
    auto *lay = new QVBoxLayout(this);
    PCProp = named(new QTabWidget, "PCProp");
    lay->addWidget(PCProp);
    // The pages create the widgets that the rest of the constructor fills and connects, so they
    // have to be built before the dates are set and the signals are joined.
    buildChangePage();
    buildTablePage();
    buildGraphPage();
    auto *bottom = new QHBoxLayout;
    BBSave = named(new QPushButton(QStringLiteral("Применить")), "BBSave");
    BBSave->setToolTip(QStringLiteral("Сохранить текущие настройки"));
    BBExit = named(new QPushButton(QStringLiteral("Выход")), "BBExit");
    bottom->addStretch();
    bottom->addWidget(BBSave);
    bottom->addWidget(BBExit);
    lay->addLayout(bottom);
    TimerDS = named(new QTimer(this), "TimerDS");
    // In milliseconds, with 3000 used when there is no database object. The timer is not started
    // here; FormActivate starts it once the fields are loaded.
    TimerDS->setInterval(FOracleBase ? FOracleBase->IntervalConditionServer : 3000);

    const QDateTime now = QDateTime::currentDateTime();
    DPStart->setDate(now.date());
    TPStart->setTime(now.time());
    // One day before the end, so the form opens with the last 24 hours as its period.
    DPBegin->setDate(now.date().addDays(-1));
    TPBegin->setTime(now.time());
    DPEnd->setDate(now.date());
    TPEnd->setTime(now.time());
    TTempTmp state(this);
    SBAprox->setChecked(state.ReadBool(QStringLiteral("AproxOk"), true));

    // Connected after the pages were added and the dates were set, so building the form triggers
    // neither a read nor PBDateChange.
    connect(PCProp, &QTabWidget::currentChanged, this, [this] { PCPropChange(); });
    connect(BBSave, &QPushButton::clicked, this, [this] { BBSaveClick(); });
    connect(BBExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(TimerDS, &QTimer::timeout, this, [this] { TimerDSTimer(); });
    connect(SBAprox, &QToolButton::clicked, this, [this] { SBAproxClick(); });
    connect(SBAll, &QToolButton::clicked, this, [this] { FillGraph(); });
    for (QDateEdit *d : {DPBegin, DPEnd})
        connect(d, &QDateEdit::dateChanged, this, [this] { PBDateChange(); });
    for (QTimeEdit *t : {TPBegin, TPEnd})
        connect(t, &QTimeEdit::timeChanged, this, [this] { PBDateChange(); });
    connect(CBStep, &QComboBox::currentIndexChanged, this, [this] { PBDateChange(); });
    // The two buttons exclude each other, so a switch toggles both and PBDateChange runs twice.
    for (QRadioButton *r : {RBHour, RBBase})
        connect(r, &QRadioButton::toggled, this, [this] { PBDateChange(); });
    // The clicked signal is sent for the user's own clicks, not for setChecked. Code that checks
    // one of these buttons must call Action1Execute itself, as FormActivate does at its end.
    for (QRadioButton *r : {RBNone, RBConst, RBGraph, RBAlter, RBNow, RBFrom})
        connect(r, &QRadioButton::clicked, this, [this] { Action1Execute(); });
    resize(640, 520);
    AfterConstruction();
}

TFPropTMA::~TFPropTMA() = default;

void TFPropTMA::buildChangePage()
{
    TSChange = named(new QWidget, "TSChange");
    PCProp->addTab(TSChange, QStringLiteral("Изменить "));
    auto *g = new QGridLayout(TSChange);
    EName = readOnly("EName");
    EHardDate = readOnly("EHardDate");
    ESoftVal = readOnly("ESoftVal");
    EQuality = readOnly("EQuality");
    EExecDate = readOnly("EExecDate");
    EExecutor = readOnly("EExecutor");
    ELHand = readOnly("ELHand");
    EHandName = readOnly("EHandName");
    // Grid row counter: the last widget placed in a row advances it, so a new row inserted between
    // others needs no renumbering below.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Выбран параметр:")), r, 0);
    g->addWidget(EName, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Последнее изменение")), r, 0);
    g->addWidget(EHardDate, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Значение")), r, 2);
    g->addWidget(ESoftVal, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Достоверность")), r, 0);
    g->addWidget(EQuality, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("Поставлено/снято")), r, 0);
    g->addWidget(EExecDate, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Исполнитель:")), r, 2);
    g->addWidget(EExecutor, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Ручной ввод")), r, 0);
    g->addWidget(ELHand, r, 1);
    g->addWidget(EHandName, r++, 2, 1, 2);

    // Radio buttons exclude each other within one parent. The separate group boxes therefore keep
    // the source, the input mode and the start time as three independent choices.
    auto *period = new QGroupBox(QStringLiteral("Посмотреть статистику  с"));
    auto *pg = new QGridLayout(period);
    DPBegin = named(new QDateEdit, "DPBegin");
    TPBegin = named(new QTimeEdit, "TPBegin");
    DPEnd = named(new QDateEdit, "DPEnd");
    TPEnd = named(new QTimeEdit, "TPEnd");
    for (QDateEdit *d : {DPBegin, DPEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    for (QTimeEdit *t : {TPBegin, TPEnd})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    pg->addWidget(DPBegin, 0, 0);
    pg->addWidget(TPBegin, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("по")), 0, 2);
    pg->addWidget(DPEnd, 0, 3);
    pg->addWidget(TPEnd, 0, 4);
    RBHour = named(new QRadioButton(QStringLiteral("Из часовой ведомости")), "RBHour");
    RBBase = named(new QRadioButton(QStringLiteral("Из ретроспективы с дискретностью")), "RBBase");
    RBHour->setChecked(true);
    CBStep = named(new QComboBox, "CBStep");
    for (const char *s : kSteps)
        CBStep->addItem(QString::fromUtf8(s));
    pg->addWidget(RBHour, 1, 0, 1, 2);
    pg->addWidget(RBBase, 2, 0, 1, 2);
    pg->addWidget(CBStep, 2, 3);
    g->addWidget(period, r++, 0, 1, 4);

    auto *obey = new QGroupBox(QStringLiteral("Слушаюсь и повинуюсь"));
    auto *og = new QGridLayout(obey);
    og->addWidget(new QLabel(QStringLiteral("Поставить на ручной ввод ")), 0, 0, 1, 2);
    RBNone = named(new QRadioButton(QStringLiteral("Cнять с ручного ввода")), "RBNone");
    RBConst = named(new QRadioButton(QStringLiteral("По константе")), "RBConst");
    RBGraph = named(new QRadioButton(QStringLiteral("По графику")), "RBGraph");
    RBAlter = named(new QRadioButton(QStringLiteral("Альтерн. замена")), "RBAlter");
    EConst = named(new QLineEdit, "EConst");
    SetDecimalField(EConst);
    CBGraph = named(new QComboBox, "CBGraph");
    CBGraph->setToolTip(QStringLiteral("Набор графиков"));
    CBAlter = named(new QComboBox, "CBAlter");
    CBAlter->setToolTip(QStringLiteral("Альтернативная замена"));
    og->addWidget(RBNone, 1, 0);
    og->addWidget(RBConst, 2, 0);
    og->addWidget(EConst, 2, 1);
    og->addWidget(RBGraph, 3, 0);
    og->addWidget(CBGraph, 3, 1);
    og->addWidget(RBAlter, 4, 0);
    og->addWidget(CBAlter, 4, 1);
    auto *start = new QGroupBox(QStringLiteral("Применить начиная "));
    auto *sg = new QGridLayout(start);
    RBNow = named(new QRadioButton(QStringLiteral("с текущего времени")), "RBNow");
    RBFrom = named(new QRadioButton(QStringLiteral("с ")), "RBFrom");
    RBNow->setChecked(true);
    DPStart = named(new QDateEdit, "DPStart");
    TPStart = named(new QTimeEdit, "TPStart");
    TPStart->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    DPStart->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    sg->addWidget(RBNow, 0, 0, 1, 3);
    sg->addWidget(RBFrom, 1, 0);
    sg->addWidget(DPStart, 1, 1);
    sg->addWidget(TPStart, 1, 2);
    og->addWidget(start, 5, 0, 1, 2);
    g->addWidget(obey, r++, 0, 1, 4);
    // The empty row after the last group takes the spare height, which keeps the rows above
    // together at the top.
    g->setRowStretch(r, 1);
}

void TFPropTMA::buildTablePage()
{
    TSTable = named(new QWidget, "TSTable");
    PCProp->addTab(TSTable, QStringLiteral("Таблица"));
    auto *lay = new QVBoxLayout(TSTable);
    // The real headers are hidden and row 0 carries the titles, so data starts at row 1. FillGraph
    // relies on this when it counts and reads rows.
    sgData = named(new QTableWidget(1, 5), "sgData");
    sgData->horizontalHeader()->hide();
    sgData->verticalHeader()->hide();
    sgData->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {98, 58, 88, 96, 100};
    const char *titles[] = {"Дата Время", "Значение", "Достоверность", "Ручной ввод", "Исполнитель"};
    for (int c = 0; c < 5; ++c) {
        sgData->setColumnWidth(c, widths[c]);
        SetGridCell(sgData, 0, c, QString::fromUtf8(titles[c]));
    }
    lay->addWidget(sgData, 1);
    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("Расшифровка недостоверности:")));
    for (const char *t : {"Н - Необновление", "Ф - Выход за физ. пределы", "К - Связь с КП",
                          "С - Связь с аппаратурой", "П - Программа обмена"})
        legend->addWidget(new QLabel(QString::fromUtf8(t)));
    legend->addStretch();
    lay->addLayout(legend);
    auto *bar = new QHBoxLayout;
    TBPrintTable = named(new QToolButton, "TBPrintTable");
    TBPrintTable->setText(QStringLiteral("Печать"));
    TBPrintTable->setPopupMode(QToolButton::MenuButtonPopup);
    auto *m = new QMenu(TBPrintTable);
    m->addAction(QStringLiteral("Изменить настройки. Печать выделенных строк."), this,
                 [this] { TBPrintClick(false, false); });
    m->addAction(QStringLiteral("Изменить настройки. Печать."), this, [this] { TBPrintClick(false, false); });
    TBPrintTable->setMenu(m);
    // The button itself opens the preview, while the menu beside it opens the report form as a
    // modal dialog.
    connect(TBPrintTable, &QToolButton::clicked, this, [this] { TBPrintClick(false, true); });
    Animate = named(new QProgressBar, "Animate");
    // Equal bounds turn the bar into a busy indicator without a percentage, as the length of a
    // read is not known beforehand.
    Animate->setRange(0, 0);
    Animate->setMaximumWidth(120);
    Animate->hide();
    auto *exit = new QPushButton(QStringLiteral("Выход"));
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(TBPrintTable);
    bar->addWidget(Animate);
    bar->addStretch();
    bar->addWidget(exit);
    lay->addLayout(bar);
}

void TFPropTMA::buildGraphPage()
{
    TSGraph = named(new QWidget, "TSGraph");
    PCProp->addTab(TSGraph, QStringLiteral("График"));
    auto *lay = new QVBoxLayout(TSGraph);
    auto *bar = new QHBoxLayout;
    // Its checked state is restored by the constructor after this page exists, and FillGraph hands
    // it to the graph again at each redraw.
    SBAprox = named(new QToolButton, "SBAprox");
    SBAprox->setText(QStringLiteral("Аппроксимировать график"));
    SBAprox->setCheckable(true);
    SBAll = named(new QToolButton, "SBAll");
    SBAll->setText(QStringLiteral("Показать весь график"));
    TBPrintGraph = named(new QToolButton, "TBPrintGraph");
    TBPrintGraph->setText(QStringLiteral("Печать"));
    TBPrintGraph->setPopupMode(QToolButton::MenuButtonPopup);
    auto *m = new QMenu(TBPrintGraph);
    m->addAction(QStringLiteral("Изменить настройки. Печать."), this, [this] { TBPrintClick(true, false); });
    TBPrintGraph->setMenu(m);
    connect(TBPrintGraph, &QToolButton::clicked, this, [this] { TBPrintClick(true, true); });
    bar->addWidget(SBAprox);
    bar->addWidget(SBAll);
    bar->addWidget(TBPrintGraph);
    bar->addStretch();
    lay->addLayout(bar);
    G_Graph = named(new TMyGraph, "G_Graph");
    lay->addWidget(G_Graph, 1);
}

void TFPropTMA::showEvent(QShowEvent *Event)
{
    TMForm::showEvent(Event);
    // While FActivated stays set, hiding and showing the form again does not reload it or
    // overwrite choices the user has made.
    if (!FActivated) {
        FActivated = true;
        FormActivate();
    }
}

void TFPropTMA::closeEvent(QCloseEvent *Event)
{
    // A closed form that still exists would otherwise go on querying the database at each tick.
    TimerDS->stop();
    TMForm::closeEvent(Event);
}

// The numbers are the F_HAND codes that reopenData spells out in its SQL; 3 is not among them.
// Without a checked mode button the result is 0, the same as for RBNone.
int TFPropTMA::chosenMode() const
{
    return RBConst->isChecked() ? 1 : RBGraph->isChecked() ? 2 : RBAlter->isChecked() ? 4 : 0;
}

// Refills the read-only fields from the parameter's MAIN row and its latest matching action. It
// leaves EConst, the lists and the mode buttons alone, so a timer tick does not disturb what the
// user is entering.
void TFPropTMA::reopenData()
{
    const QString tma = SelLVData ? SelLVData->TMA : QString();
    TTuvakQuery q;
    q.Session = mainSession();
    // The alias E_QUALTY is read below under exactly this spelling, so both places have to change
    // together.
    q.SetSQLText(QStringLiteral(
        "SELECT NAME, SOFT_VAL, HARD_DATE_TIME, U_MIN, U_MAX, QUALITY, F_HAND, "
        "CASE WHEN QUALITY = 0 THEN 'Достоверно' ELSE 'Не достоверно' END E_QUALTY, "
        "CASE F_HAND WHEN 0 THEN 'Не Ручник' WHEN 1 THEN 'По константе' WHEN 2 THEN 'По графику' "
        "WHEN 4 THEN 'Альтернативная замена' ELSE 'Не известно' END L_HAND, TMA "
        "FROM MAIN WHERE TMA = :TMA"));
    q.SetVariable(QStringLiteral("TMA"), tma);
    try {
        q.Execute();
        // With nothing selected the code is empty and normally matches no row; the fields are then
        // cleared rather than left with another parameter's values.
        const bool row = !q.Eof();
        EName->setText(row ? q.FieldAsString(QStringLiteral("NAME")) : QString());
        const TField d = row ? q.Field(QStringLiteral("HARD_DATE_TIME")) : TField();
        EHardDate->setText(d.IsNull() ? QString() : ValueTimeText(d.AsDateTime()));
        // A null value gives an empty field, which keeps it distinct from a real 0.
        const TField v = row ? q.Field(QStringLiteral("SOFT_VAL")) : TField();
        ESoftVal->setText(v.IsNull() ? QString() : FloatToStr(v.AsFloat()));
        EQuality->setText(row ? q.FieldAsString(QStringLiteral("E_QUALTY")) : QString());
        ELHand->setText(row ? q.FieldAsString(QStringLiteral("L_HAND")) : QString());
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
    }
    // A separate query with its own handler: if the first one fails, the last action is still
    // read.
    TTuvakQuery x;
    x.Session = mainSession();
    // Descending time with a limit of one row picks the newest action. The join to USER_PSW skips
    // actions whose TABNUM has no user there.
    x.SetSQLText(LimitRowsSql(QStringLiteral("SELECT A.PAR_VALUE, A.PAR_DATE_TIME, UP.ALLNAME "
                                             "FROM ACTION A, USER_PSW UP "
                                             "WHERE A.TMA = :TMA AND A.PAR_ACTION IN (-10, -14, -15) "
                                             "AND A.TABNUM = UP.TABNUM ORDER BY A.PAR_DATE_TIME DESC"),
                              1));
    x.SetVariable(QStringLiteral("TMA"), tma);
    try {
        x.Execute();
        const TField d = x.Eof() ? TField() : x.Field(QStringLiteral("PAR_DATE_TIME"));
        EExecDate->setText(d.IsNull() ? QString() : ValueTimeText(d.AsDateTime()));
        EExecutor->setText(x.Eof() ? QString() : x.FieldAsString(QStringLiteral("ALLNAME")));
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), x.SQLText());
    }
}

void TFPropTMA::FormActivate()
{
    MoveFormToMouse(this);
    FitFormToScreens(this);
    RefreshTable = true;
    const QString tma = SelLVData ? SelLVData->TMA : QString();
    BBSave->setEnabled(HandSaveAllowed(tma));
    CBStep->setCurrentIndex(0);
    EName->setToolTip(tma);
    const QDateTime now = QDateTime::currentDateTime();
    DPEnd->setDate(now.date());
    TPEnd->setTime(now.time());
    ReadHourDelta();
    EHandName->clear();
    // Off until the loading is finished, so that no tick rereads the fields halfway through.
    TimerDS->stop();
    // Has to come before the mode is handled: ESoftVal, filled here, supplies both the constant's
    // text in EHandName and the initial EConst.
    reopenData();
    // Stays 0 if the row is missing or the query fails; EHandName then remains empty and no source
    // is looked up.
    int mode = 0;
    {
        TTuvakQuery q;
        q.Session = mainSession();
        q.SetSQLText(QStringLiteral("SELECT F_HAND FROM MAIN WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), tma);
        try {
            q.Execute();
            mode = q.Eof() ? 0 : q.FieldAsInteger(QStringLiteral("F_HAND"));
        } catch (...) {
        }
    }
    TTuvakQuery q;
    q.Session = mainSession();
    q.SetVariable(QStringLiteral("TMA"), tma);
    try {
        if (mode == 1) {
            // A constant has no named source, so the current value itself is shown in its place.
            EHandName->setText(ESoftVal->text());
        } else if (mode == 2) {
            q.SetSQLText(QStringLiteral("SELECT HAND_GRAPH_TMA.ID ID, CAT_HAND_GRAPH.NAME NAME "
                                        "FROM HAND_GRAPH_TMA, CAT_HAND_GRAPH "
                                        "WHERE TMA = :TMA AND HAND_GRAPH_TMA.ID = CAT_HAND_GRAPH.ID"));
            q.Execute();
            if (!q.Eof()) {
                EHandName->setText(q.FieldAsString(QStringLiteral("NAME")));
                // The ID is kept in the shared selection as well, where code outside this form can
                // use it.
                if (SelLVData)
                    SelLVData->GraphId = q.FieldAsInteger(QStringLiteral("ID"));
            }
        } else if (mode == 4) {
            // Builds the name as signal, NAME_CP name and parameter name with single spaces. The
            // CBAlter items below are put together in the same way, and the search for the current
            // source depends on the two texts being equal.
            q.SetSQLText(
                QStringLiteral("SELECT HAND_ALTER.SIGNAL || ' ' || NAME_CP.NAME || ' ' || MAIN.NAME NAME, "
                               "TMA_FROM FROM MAIN, HAND_ALTER, NAME_CP "
                               "WHERE TMA_TO = :TMA AND TMA_FROM = MAIN.TMA AND MAIN.CP = NAME_CP.CP"));
            q.Execute();
            if (!q.Eof()) {
                EHandName->setText(q.FieldAsString(QStringLiteral("NAME")));
                if (SelLVData)
                    SelLVData->TMA_From = q.FieldAsString(QStringLiteral("TMA_FROM")).left(10);
            }
        }
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
    }
    // Must run before the current graph is searched for, since it empties CBGraph and leaves
    // nothing selected.
    CBRefresh();
    CBAlter->clear();
    TTuvakQuery a;
    a.Session = mainSession();
    a.SetSQLText(QStringLiteral("SELECT NAME_CP.NAME || ' ' || MAIN.NAME NAME, MAIN.TMA TMA, "
                                "HAND_ALTER_LIST.SIGNAL SIGNAL FROM MAIN, HAND_ALTER_LIST, NAME_CP "
                                "WHERE MAIN.TMA = HAND_ALTER_LIST.TMA_LIST AND HAND_ALTER_LIST.TMA = :TMA "
                                "AND MAIN.CP = NAME_CP.CP"));
    a.SetVariable(QStringLiteral("TMA"), tma);
    try {
        for (a.Execute(); !a.Eof(); a.Next())
            addKeyed(CBAlter, a.FieldAsString(QStringLiteral("TMA")),
                     a.FieldAsString(QStringLiteral("SIGNAL")) + QLatin1Char(' ') +
                         a.FieldAsString(QStringLiteral("NAME")));
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), a.SQLText());
    }
    // Filled, the list would show its first source as if it were set.
    CBAlter->setCurrentIndex(-1);
    // The button follows SelLVData, while EHandName was filled according to F_HAND read from MAIN.
    // If the two differ, the text will normally match no item and the list stays without a
    // selection.
    const int f = SelLVData ? SelLVData->F_Hand : 0;
    (f == 1 ? RBConst : f == 2 ? RBGraph : f == 4 ? RBAlter : RBNone)->setChecked(true);
    QComboBox *list = f == 2 ? CBGraph : f == 4 ? CBAlter : nullptr;
    if (list) {
        // No selection remains when no text matches. The loop does not stop at a match, so among
        // items with equal names the last one is chosen.
        list->setCurrentIndex(-1);
        for (int i = 0; i < list->count(); ++i)
            if (itemText(list, i).compare(EHandName->text(), Qt::CaseInsensitive) == 0)
                list->setCurrentIndex(i);
    }
    // Offers the current value as a starting point for a new constant, whatever the present mode
    // is.
    EConst->setText(ESoftVal->text());
    TimerDS->start();
    // Checking the buttons from code sent no clicked signal, so the enabled states are worked out
    // here.
    Action1Execute();
}

void TFPropTMA::CBRefresh()
{
    CBGraph->clear();
    TTuvakQuery q;
    q.Session = mainSession();
    q.SetSQLText(QStringLiteral("SELECT NAME, ID FROM CAT_HAND_GRAPH"));
    try {
        for (q.Execute(); !q.Eof(); q.Next())
            addKeyed(CBGraph, q.FieldAsString(QStringLiteral("ID")), q.FieldAsString(QStringLiteral("NAME")));
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
    }
    // Qt selects the first item added to an empty list, which would look like a graph already
    // assigned.
    CBGraph->setCurrentIndex(-1);
}

// Brings the controls into line with the chosen mode and the user's rights. The mode right governs
// the four mode buttons, the value right their inputs, so an input needs its button checked and
// the value right.
void TFPropTMA::Action1Execute()
{
    const QString tma = SelLVData ? SelLVData->TMA : QString();
    // Taking a parameter off manual input has no later start: the choice falls back to the current
    // time before RBFrom and its date fields are disabled.
    if (RBNone->isChecked())
        RBNow->setChecked(true);
    RBFrom->setEnabled(!RBNone->isChecked());
    // Uses the state RBFrom was given just above, so the order of these lines matters.
    DPStart->setEnabled(RBFrom->isEnabled() && RBFrom->isChecked());
    TPStart->setEnabled(DPStart->isEnabled());
    const bool modeRight = HandModeRight(tma), valueRight = HandValueRight(tma);
    for (QRadioButton *r : {RBNone, RBConst, RBGraph, RBAlter})
        r->setEnabled(modeRight);
    EConst->setEnabled(RBConst->isChecked() && valueRight);
    CBGraph->setEnabled(RBGraph->isChecked() && valueRight);
    CBAlter->setEnabled(RBAlter->isChecked() && valueRight);
}

void TFPropTMA::TimerDSTimer()
{
    // Without a connection the tick does nothing; the fields keep the last values read and BBSave
    // keeps its state.
    if (!FOracleBase || !FOracleBase->Is_Connect_)
        return;
    reopenData();
    // Checked again at each tick because DBFullMode may change while the form is open; the rights
    // alone are not enough.
    BBSave->setEnabled(DBFullMode && HandSaveAllowed(SelLVData ? SelLVData->TMA : QString()));
}

void TFPropTMA::SaveTMAEnabled(int ChangeProperty, const QString &TMA)
{
    // Disabled first, so a failed query or a missing row leaves it so. It is enabled again when
    // TAG_KIND links the parameter's kind to this tag and the user has a right to save.
    BBSave->setEnabled(false);
    TTuvakQuery q;
    q.Session = mainSession();
    q.SetSQLText(QStringLiteral("SELECT TAG_KIND.KIND FROM MAIN, TAG_KIND WHERE MAIN.TMA = :TMA "
                                "AND TAG_KIND.TAG = :TAG AND MAIN.KIND = TAG_KIND.KIND"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    q.SetVariable(QStringLiteral("TAG"), ChangeProperty);
    try {
        q.Execute();
        if (!q.Eof())
            BBSave->setEnabled(HandSaveAllowed(TMA));
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
    }
}

void TFPropTMA::SBAproxClick()
{
    G_Graph->SetAproxOk(SBAprox->isChecked());
    TTempTmp state(this);
    // Stored under the key the constructor reads, so the choice carries over to the next form;
    // until something is stored the constructor assumes true.
    state.WriteBool(QStringLiteral("AproxOk"), SBAprox->isChecked());
}

// On the first page PCPropChange returns before reading. The flag then stays set, and the read
// happens when the table or graph page is opened.
void TFPropTMA::StartDataClick()
{
    RefreshTable = true;
    PCPropChange();
}

double TFPropTMA::PeriodBegin() const
{
    const double tol = 0.8 / 86400;
    // Midnight as a count of days. The tolerance added before floor keeps a tiny rounding error
    // from dropping the result to the previous day.
    const double start = DateTimeFromQt(QDateTime(DPBegin->date(), QTime(0, 0)));
    const double t = TPBegin->time().msecsSinceStartOfDay() / 86400000.0;
    // The time is rounded up in steps of 1/3600 of a day, which is 24 seconds: 10:00:01 becomes
    // ceil(36000.2 / 24) = 1501 steps, or 10:00:24, while 10:00:00.5 stays at 10:00:00 thanks to
    // the tolerance.
    return std::floor(start + tol) + std::ceil((t - tol) * 3600) / 3600;
}

// The end is taken to the millisecond, without the rounding that PeriodBegin applies.
double TFPropTMA::PeriodEnd() const
{
    return DateTimeFromQt(QDateTime(DPEnd->date(), QTime(0, 0))) +
           TPEnd->time().msecsSinceStartOfDay() / 86400000.0;
}

void TFPropTMA::PCPropChange()
{
    QWidget *page = PCProp->currentWidget();
    BBSave->setVisible(page == TSChange);
    if (page != TSTable && page != TSGraph)
        return;
    // Moving between the table and the graph keeps the data already read; a new read happens when
    // the flag is set.
    if (RefreshTable) {
        Animate->show();
        // Lets the busy bar appear before the read blocks the thread. User input is held back, so
        // a click cannot change the page or the period in the middle of it.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const QString tma = SelLVData ? SelLVData->TMA : QString();
        const bool archive = RBBase->isChecked();
        // An earlier archive read may have left three columns, so five are restored before either
        // reader runs.
        sgData->setColumnCount(5);
        if (archive)
            ReadArchiveValues(BaseStepMinutes(CBStep->currentIndex()), tma, sgData, PeriodBegin(),
                              PeriodEnd());
        else
            ReadHourSheetValues(tma, sgData, PeriodBegin(), PeriodEnd());
        // For the archive the manual input and executor columns are cut away.
        sgData->setColumnCount(archive ? 3 : 5);
        Animate->hide();
        RefreshTable = false;
        FillGraph();
    }
}

void TFPropTMA::FillGraph()
{
    TGrid *xy = G_Graph->XYGrid;
    // Row 0 holds the titles. A grid with no rows gives -1, hence the lower bound of 0 in the
    // reserve call below.
    const int rows = sgData->rowCount() - 1;
    xy->DataXY.clear();
    xy->DeltaPoints.fill(0);
    xy->NameLine.fill(QString());
    G_Graph->SetAproxOk(SBAprox->isChecked());
    xy->AproxOk = SBAprox->isChecked();
    std::vector<TDoublePoint> pts;
    pts.reserve(size_t(std::max(0, rows)));
    for (int r = 1; r <= rows; ++r) {
        TDoublePoint p;
        bool ok = false;
        const QString v = GridCell(sgData, r, 1).trimmed();
        // This conversion expects a decimal point whatever the system locale; text that is not a
        // number clears ok and the row is skipped.
        p.Y = v.toDouble(&ok);
        // Rows without a time or a value give no point.
        if (ok && ValueTimeFromText(GridCell(sgData, r, 0), p.X))
            pts.push_back(p);
    }
    // The X values are moments (days since 1899): times with date rows.
    G_Graph->SetTimeOk(true);
    G_Graph->SetCaptionTop(EName->text());
    G_Graph->SetNumY(24);
    G_Graph->SetCaptionBottom(QStringLiteral(" "));
    // With no points both axes get the range 0 to 1, so the graph still has a valid scale to draw.
    if (pts.empty()) {
        G_Graph->SetMinY(0);
        G_Graph->SetMaxY(1);
        G_Graph->SetMinX(0);
        G_Graph->SetMaxX(1);
        G_Graph->update();
        return;
    }
    xy->DataXY = pts;
    // The points form a single line, so the first entry holds their full count and the others stay
    // 0.
    xy->DeltaPoints[0] = int(pts.size());
    double ymin = pts.front().Y, ymax = ymin;
    for (const TDoublePoint &p : pts) {
        ymin = std::min(ymin, p.Y);
        ymax = std::max(ymax, p.Y);
    }
    // A flat line has no height to scale. Values of 50 widen to 40 and 60, and the margin of one
    // twentieth then gives 39 to 61.
    if (ymin == ymax) {
        ymin -= 10;
        ymax += 10;
    }
    const double pad = (ymax - ymin) / 20;
    // The range is widened first so that no bound is ever refused as empty.
    G_Graph->SetMaxY(ymax + pad);
    G_Graph->SetMinY(ymin - pad);
    G_Graph->SetMaxY(ymax + pad);
    // The first and last points are taken as the time bounds, so the table rows must run from the
    // earliest to the latest.
    const double x0 = pts.front().X, x1 = pts.back().X;
    // At least one second wide, so a single point still gets a range that is not empty.
    G_Graph->SetMaxX(std::max(x1, x0 + 1.0 / 86400));
    G_Graph->SetMinX(x0);
    G_Graph->SetMaxX(std::max(x1, x0 + 1.0 / 86400));
    // Days from the midnight before the first point to the last point. From 18:00 to 18:00 the
    // next day this is 0.75 + 1 = 1.75.
    const double days = (x0 - std::floor(x0)) + (x1 - x0);
    if (days > 0) {
        int nx, ngx;
        if (days < 3) {
            nx = RoundHalfAway((days + 1) * 6);
            ngx = RoundHalfAway((days + 1) * 24);
        } else if (days < 5) {
            nx = ngx = RoundHalfAway((days + 1) * 6);
        } else {
            nx = ngx = RoundHalfAway((days + 1) * 2);
        }
        G_Graph->SetNumX(nx);
        G_Graph->SetNumGridX(ngx);
        G_Graph->Date_ = true;
    }
    G_Graph->update();
}

// Finds the report form by class and object name among the top-level widgets, or creates it on
// first use. Later calls, from other instances of this form too, then get the same window.
TReportForm *TFPropTMA::ReportForm() const
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TReportForm *>(w); f && f->objectName() == QLatin1String("ReportForm"))
            return f;
    auto *f = new TReportForm;
    f->setObjectName(QStringLiteral("ReportForm"));
    // Closing must not destroy the form, because the next call looks for it and uses it again.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->Session = mainSession();
    // The form has no parent to delete it, so it is released when the application quits.
    connect(qApp, &QCoreApplication::aboutToQuit, f, &QObject::deleteLater);
    return f;
}

void TFPropTMA::TBPrintClick(bool Graph, bool Preview)
{
    // Printing takes the contents of the grid or graph, so a stale table is read again first,
    // which also redraws the graph.
    if (RefreshTable)
        StartDataClick();
    TReportForm *f = ReportForm();
    const QString title = EName->text();
    if (Graph)
        f->GraphPrint(G_Graph, title, UserAllName, 301);
    else
        f->StringGridPrint(sgData, title, UserAllName, 2);
    if (Preview)
        f->PreviewShow();
    else
        ExecModal(f);
}
