/*
 * Builds the tabbed property pages of one parameter and keeps their captions, enabled state and
 * passport in step with it. The constructor makes the tabs in a fixed order through three build
 * methods, and connects the signals after that, so that adding tabs and filling them runs no
 * handler. From then on a tab change passes through EnabledActivePage, which sets the save buttons
 * and the page's controls, and ShowPasport, which loads the passport when its page is in front.
 * layoutScale and ShowHandMode redraw parts of the pages from TypeTMA and F_HandVal, so they have
 * to be called again when those change.
 */
#include "telemetry/PropTma.h"

#include "telemetry/PassportPage.h"

#include "foundation/ErrorOra.h"
#include "telemetry/Limits.h"
#include "telemetry/Tma_sel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Splits the scale tooltips in layoutScale into two lines.
const QString CRLF = QStringLiteral("\r\n");

// Page help contexts as the picker sets them.
constexpr int kPageHelp[] = {58460, 58480, 0, 58520, 0, 58500, 0, 0, 0, 0};

// TRANS columns shown on "Дополнительно", with their hints.
const char *const kTransColumns[][2] = {
    {"FACTORY", "Завод-изготовитель"},
    {"MODEL", "Тип трансформатора"},
    {"F_NUMB", "Заводской номер"},
    {"PROD_DATE", "Дата изготовления"},
    {"INST_DATE", "Дата установки"},
    {"S_NOM", "Номинальная мощность"},
    {"U_1", "Напряжение обмотки ВН"},
    {"U_2", "Напряжение обмотки СН"},
    {"U_3", "Напряжение обмотки НН"},
    {"I_1", "Ток обмотки ВН"},
    {"I_2", "Ток обмотки СН"},
    {"I_3", "Ток обмотки НН"},
    {"I_0", "Ток холостого хода"},
    {"DPK_12", "Потери КЗ ВН-СН"},
    {"DPK_13", "Потери КЗ ВН-НН"},
    {"DPK_23", "Потери КЗ СН-НН"},
    {"UK_12", "Напряжение КЗ ВН-СН"},
    {"UK_13", "Напряжение КЗ ВН-НН"},
    {"UK_23", "Напряжение КЗ СН-НН"},
    {"C_HIGH", "Регулирование ВН"},
    {"C_LOW", "Регулирование 35 кВ"},
    {"DQT", "Реактивные потери ХХ"},
    {"DP_0", "Активные потери ХХ"},
    {"RT", "Активное сопротивление"},
    {"RT1", "Активное сопротивление ВН"},
    {"RT2", "Активное сопротивление СН"},
    {"RT3", "Активное сопротивление НН"},
    {"XT1", "Реактивное сопротивление ВН"},
    {"XT2", "Реактивное сопротивление СН"},
    {"XT3", "Реактивное сопротивление НН"},
    {"KIND", "Число обмоток"},
    {"TARGET", "Расчетная обмотка"},
    {"TMA_P1", "Адрес P1"},
    {"TMA_Q1", "Адрес Q1"},
    {"TMA_P2", "Адрес P2"},
    {"TMA_Q2", "Адрес Q2"},
    {"TMA_P3", "Адрес P3"},
    {"TMA_Q3", "Адрес Q3"},
};

// Sets the object name and hands back the same pointer with its own type, so that a control can be
// created, named and stored in one expression. Without a parent the widget has no owner until a
// layout that belongs to a widget takes it in, so a control made here should be added to one.
template <class T> T *named(T *w, const char *name, QWidget *parent = nullptr)
{
    w->setObjectName(QString::fromLatin1(name));
    if (parent)
        w->setParent(parent);
    return w;
}

// Edits start read-only, with the hint as tooltip; a field meant for typing has to be opened after
// the call, as buildOtherPages does for the three metrology dates.
QLineEdit *edit(const char *name, const QString &hint = QString())
{
    auto *e = named(new QLineEdit, name);
    e->setReadOnly(true);
    e->setToolTip(hint);
    return e;
}

// The list starts empty: the build methods below place the combo boxes but add no items to them.
QComboBox *combo(const char *name, const QString &hint = QString())
{
    auto *c = named(new QComboBox, name);
    c->setToolTip(hint);
    return c;
}

QToolButton *tool(const char *name, const QString &text, const QString &hint = QString())
{
    auto *b = named(new QToolButton, name);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

QCheckBox *check(const char *name, const QString &text)
{
    return named(new QCheckBox(text), name);
}

// A caption written as two halves ("Напря жение") in a label as narrow as its
// wider half, so that it wraps into one word on two lines.
class TWrapLabel : public QLabel
{
public:
    // Takes the text with a space at the place where the word may break. The buddy is the control
    // the label belongs to, which Qt uses for keyboard shortcuts in the label text. The width is
    // fixed here once and measured again when the font changes.
    TWrapLabel(const QString &text, QWidget *buddy) : QLabel(text)
    {
        setWordWrap(true);
        setBuddy(buddy);
        fit();
    }

protected:
    void changeEvent(QEvent *e) override
    {
        QLabel::changeEvent(e);
        // The width was measured in the old font; a larger one would otherwise no longer fit a
        // half of the word into its line.
        if (e->type() == QEvent::FontChange)
            fit();
    }

private:
    // Measures each part between spaces and takes the widest, plus the margin on both sides and 2
    // pixels to spare. With halves of 37 and 35 pixels and a margin of 0 the label becomes 39
    // wide: enough for either half but not for both, so the word wrap breaks at the space. An
    // empty text gives 2 pixels plus the margins.
    void fit()
    {
        int w = 0;
        for (const QString &part : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            w = std::max(w, fontMetrics().horizontalAdvance(part));
        setFixedWidth(w + 2 * margin() + 2);
    }
};

} // namespace

// The order of steps matters. PageControl1 must exist before the build methods add tabs to it, the
// controls must exist before their signals are connected, and buildCommands comes last, when the
// pages and the buttons are all in place. clearPages runs with the signals already connected, so
// whatever it changes in the connected combo boxes reaches their handlers.
TTMAProp::TTMAProp(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("TMAProp"));
    // A frame: its menus are its own, not the dialog's.
    setProperty(FrameProperty, true);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    PageControl1 = named(new QTabWidget, "PageControl1");
    root->addWidget(PageControl1, 1);
    buildGeneral();
    buildProperty();
    buildOtherPages();
    Panel10 = named(new QWidget, "Panel10");
    auto *bl = new QHBoxLayout(Panel10);
    BBSave = named(new QPushButton(QStringLiteral("Сохранить")), "BBSave");
    BBRefr = named(new QPushButton(QStringLiteral("&Обновить")), "BBRefr");
    BBExit = named(new QPushButton(QStringLiteral("&Выход")), "BBExit");
    BBSaveRefr = named(new QPushButton(QStringLiteral("Сохранить")), "BBSaveRefr");
    BBSaveRefr->setEnabled(false);
    for (QPushButton *b : {BBSave, BBRefr, BBExit, BBSaveRefr})
        bl->addWidget(b);
    root->addWidget(Panel10);
    // The address and Tab_Num are read at the click, not when the button is built, so the refresh
    // follows the parameter shown at that moment.
    connect(BBRefr, &QPushButton::clicked, this, [this] { SMPropertyClick(ETMA->text(), Tab_Num); });
    // The stored connection belongs to the stored control point only.
    connect(CBObject, &QComboBox::currentIndexChanged, this, [this] {
        // Cleared before CBObjectChange, so that the handler does not find the connection of the
        // former object. Qt sends currentIndexChanged for a selection made by code as well, so
        // code that loads a parameter has to set ObjConnect after selecting in CBObject, or block
        // the signal; otherwise the value is lost here.
        ObjConnect.clear();
        CBObjectChange();
    });
    connect(CBKind, &QComboBox::currentIndexChanged, this, [this] { refreshKindPages(); });
    connect(cbNormSchema, &QComboBox::currentIndexChanged, this, [this] { cbNormSchemaChange(); });
    // Connected after the pages are built, because QTabWidget already sends currentChanged when
    // its first tab is added. The save button is set first, then the passport is loaded if its
    // page has come to the front.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        EnabledActivePage();
        ShowPasport();
    });
    SetSetStack();
    clearPages();
    PickParameter = PickParameterInOwnWindow;
    buildCommands();
}

// The child widgets need no deletion here: Qt's parent ownership removes them with the frame.
TTMAProp::~TTMAProp() = default;

// Lays out the first page from top to bottom: address and connection, reactions to an event, notes
// with the user groups, and the archive and processing flags. The controls are only created and
// placed here; their values are not set. It must run first, because tab positions are matched to
// kPageHelp by index.
void TTMAProp::buildGeneral()
{
    TSGeneral = named(new QWidget, "TSGeneral");
    PageControl1->addTab(TSGeneral, QStringLiteral("Общие"));
    auto *v = new QVBoxLayout(TSGeneral);

    Panel4 = named(new QWidget, "Panel4");
    auto *g = new QGridLayout(Panel4);
    ETMA = edit("ETMA", QStringLiteral("Адрес параметра"));
    ENameTMA = edit("ENameTMA");
    CBKind = combo("CBKind");
    CBObject = combo("CBObject");
    CBCP = combo("CBCP");
    CBConnect = combo("CBConnect");
    Button9 = named(new QPushButton(QStringLiteral("+")), "Button9");
    Button9->setToolTip(QStringLiteral("Добавить новае присоединение"));
    Button10 = named(new QPushButton(QStringLiteral("-")), "Button10");
    Button10->setToolTip(QStringLiteral("Удалить присоединение"));
    Button11 = named(new QPushButton(QStringLiteral("^")), "Button11");
    Button11->setToolTip(QStringLiteral("Редактировать присоединение"));
    seNBus = named(new QSpinBox, "seNBus");
    // The spin box holds a typed or assigned value to one byte, 0 to 255; a larger stored number
    // would be shown as 255.
    seNBus->setRange(0, 255);
    seNBus->setToolTip(QStringLiteral("№ секции шин"));
    seNP = named(new QSpinBox, "seNP");
    // The upper bound 0x7FFFFF is 8388607, the largest value of 23 bits; anything above is cut to
    // it.
    seNP->setRange(0, 0x7FFFFF);
    seNP->setToolTip(QStringLiteral("№ присоединения на шине"));
    cbColor = combo("cbColor", QStringLiteral("Кодирующие цвета напряжений"));
    edTopolog = edit("edTopolog");
    sbLinkTopolog = tool("sbLinkTopolog", QStringLiteral("..."), QStringLiteral("Проверка или поиск свободного адреса"));
    // The row counter moves on in the last cell of a row, through r++ in its addWidget or
    // addLayout. The name edit, for example, is placed in row 0 over columns 3 to 6, and the next
    // label then starts row 1. A cell added to a row has to go before the call with r++, or it
    // lands one row lower.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Адрес :")), r, 0);
    g->addWidget(ETMA, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Имя :")), r, 2);
    g->addWidget(ENameTMA, r++, 3, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Вид :")), r, 0);
    g->addWidget(CBKind, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Объект :")), r, 2);
    g->addWidget(CBObject, r, 3);
    g->addWidget(new QLabel(QStringLiteral("КП :")), r, 4);
    g->addWidget(CBCP, r++, 5, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Присоед:")), r, 0);
    g->addWidget(CBConnect, r, 1, 1, 2);
    auto *cb = new QHBoxLayout;
    for (QPushButton *b : {Button9, Button10, Button11}) {
        b->setFixedWidth(24);
        cb->addWidget(b);
    }
    g->addLayout(cb, r, 3);
    g->addWidget(new QLabel(QStringLiteral("№ шины:")), r, 4);
    auto *nb = new QHBoxLayout;
    nb->addWidget(seNBus);
    nb->addWidget(seNP);
    g->addLayout(nb, r++, 5, 1, 2);
    g->addWidget(new TWrapLabel(QStringLiteral("Напря жение"), cbColor), r, 0);
    g->addWidget(cbColor, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Адрес для связи с топологией сети :")), r, 2, 1, 2);
    g->addWidget(edTopolog, r, 4, 1, 2);
    g->addWidget(sbLinkTopolog, r++, 6);
    v->addWidget(Panel4);

    Panel5 = named(new QWidget, "Panel5");
    auto *g5 = new QGridLayout(Panel5);
    CBOn = combo("CBOn");
    CBOff = combo("CBOff");
    PlayBtn1 = tool("PlayBtn1", QStringLiteral("►"), QStringLiteral("Проиграть"));
    StopBtn1 = tool("StopBtn1", QStringLiteral("■"), QStringLiteral("Остановить"));
    RecordBtn1 = tool("RecordBtn1", QStringLiteral("●"), QStringLiteral("Записать"));
    PlayBtn2 = tool("PlayBtn2", QStringLiteral("►"), QStringLiteral("Проиграть"));
    StopBtn2 = tool("StopBtn2", QStringLiteral("■"), QStringLiteral("Остановить"));
    RecordBtn2 = tool("RecordBtn2", QStringLiteral("●"), QStringLiteral("Записать"));
    g5->addWidget(new QLabel(QStringLiteral("Реакция на начало события :")), 0, 0);
    g5->addWidget(CBOn, 0, 1);
    g5->addWidget(PlayBtn1, 0, 2);
    g5->addWidget(StopBtn1, 0, 3);
    g5->addWidget(RecordBtn1, 0, 4);
    g5->addWidget(new QLabel(QStringLiteral("Реакция на конец события :")), 1, 0);
    g5->addWidget(CBOff, 1, 1);
    g5->addWidget(PlayBtn2, 1, 2);
    g5->addWidget(StopBtn2, 1, 3);
    g5->addWidget(RecordBtn2, 1, 4);
    // Spare width goes to the combo boxes in column 1, so the buttons of both rows stay small and
    // in line.
    g5->setColumnStretch(1, 1);
    v->addWidget(Panel5);

    Panel7 = named(new QWidget, "Panel7");
    auto *g7 = new QGridLayout(Panel7);
    Memo1 = named(new QPlainTextEdit, "Memo1");
    Memo1->setReadOnly(true);
    clbGroup = named(new QListWidget, "clbGroup");
    g7->addWidget(new QLabel(QStringLiteral("Примечания :")), 0, 0);
    g7->addWidget(new QLabel(QStringLiteral("Доступно пользователям :")), 0, 1);
    g7->addWidget(Memo1, 1, 0);
    g7->addWidget(clbGroup, 1, 1);
    // Stretch 1 makes the notes and the user list take the spare height; the other panels on this
    // page keep the height they need.
    v->addWidget(Panel7, 1);

    Panel2 = named(new QWidget, "Panel2");
    auto *h2 = new QHBoxLayout(Panel2);
    auto *write = new QGroupBox(QStringLiteral("Писать в"));
    auto *wl = new QGridLayout(write);
    F_WRITING = check("F_WRITING", QStringLiteral("Ретроспективу"));
    F_HOUR = check("F_HOUR", QStringLiteral("Раз в час"));
    F_DETAIL = check("F_DETAIL", QStringLiteral("Мгнв. архив"));
    F_Day = check("F_Day", QStringLiteral("Раз в сутки"));
    F_DIFNORM_WR = check("F_DIFNORM_WR", QStringLiteral("Откл. от НР"));
    wl->addWidget(F_WRITING, 0, 0);
    wl->addWidget(F_HOUR, 0, 1);
    wl->addWidget(F_DETAIL, 1, 0);
    wl->addWidget(F_Day, 1, 1);
    wl->addWidget(F_DIFNORM_WR, 2, 0);
    h2->addWidget(write);
    auto *info = named(new QGroupBox(QStringLiteral("Информация")), "GBInfo");
    auto *il = new QGridLayout(info);
    sbHandInput = named(new QPushButton(QStringLiteral("Дополнительно >>")), "sbHandInput");
    F_HAND = check("F_HAND", QStringLiteral("Ручной ввод"));
    F_INTEGRAL = check("F_INTEGRAL", QStringLiteral("Интегрировать"));
    F_COUNT = check("F_COUNT", QStringLiteral("Усреднять"));
    F_DIFFERENC = check("F_DIFFERENC", QStringLiteral("Дифференцир."));
    il->addWidget(F_HAND, 0, 0);
    il->addWidget(sbHandInput, 0, 1);
    il->addWidget(F_INTEGRAL, 1, 0);
    il->addWidget(F_COUNT, 1, 1);
    il->addWidget(F_DIFFERENC, 2, 0);
    // Makes one caption with its edit inside a panel of its own, so that hiding the panel hides
    // both. The edit comes back through the pointer reference e, which sets the member passed in,
    // while the return value is the panel for the layout below. The text of the edit is the
    // address or name of a source and starts read-only, as edit() makes it.
    auto source = [&](const char *panel, const char *name, const QString &caption, QLineEdit *&e) {
        auto *p = named(new QWidget, panel);
        auto *l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(caption));
        e = edit(name);
        l->addWidget(e);
        return p;
    };
    PanelDifferenc = source("PanelDifferenc", "EDifferenc", QStringLiteral("Дифференцир. по"), EDifferenc);
    PanelAverage = source("PanelAverage", "EAverage", QStringLiteral("Усредняется   по"), EAverage);
    PanelIntegral = source("PanelIntegral", "EIntegral", QStringLiteral("Интегрируется по"), EIntegral);
    il->addWidget(PanelDifferenc, 3, 0, 1, 2);
    il->addWidget(PanelAverage, 4, 0, 1, 2);
    il->addWidget(PanelIntegral, 5, 0, 1, 2);
    h2->addWidget(info);
    v->addWidget(Panel2);
}

// Builds the hardware page in four blocks: value and scales, hardware addresses, the link to the
// calculation task, and seven retransmission groups in a scroll area. The scale labels are created
// without text, because their wording depends on the parameter type; until layoutScale has run
// they stay blank.
void TTMAProp::buildProperty()
{
    TSProperty = named(new QWidget, "TSProperty");
    PageControl1->addTab(TSProperty, QStringLiteral("Аппаратные привязки"));
    auto *v = new QVBoxLayout(TSProperty);

    Panel14 = named(new QWidget, "Panel14");
    auto *g = new QGridLayout(Panel14);
    ESoftValue = edit("ESoftValue");
    EVal = edit("EVal");
    EDateTime = edit("EDateTime");
    EDateTimemls = edit("EDateTimemls");
    EQuantum = edit("EQuantum");
    EPrice = edit("EPrice");
    EOffset = edit("EOffset");
    ME_Day_Interval = edit("ME_Day_Interval");
    ME_Time_Interval = edit("ME_Time_Interval");
    EHardMin = edit("EHardMin");
    EHardMax = edit("EHardMax");
    EMin = edit("EMin");
    EMax = edit("EMax");
    EUMin = edit("EUMin");
    EUMax = edit("EUMax");
    EDeltaTime = edit("EDeltaTime");
    ETimeProtection = edit("ETimeProtection", QStringLiteral("Продолжительность работы защиты (РЗА)"));
    sbLimits = tool("sbLimits", QStringLiteral("..."), QStringLiteral("Допуски"));
    // The dialog is given FTMA before it is opened, and FTMA is read at the click, so the limits
    // belong to the parameter loaded at that time and not to the one present when the page was
    // built.
    connect(sbLimits, &QToolButton::clicked, this, [this] {
        TfmLimits *l = fmLimits();
        l->SetTMA(FTMA);
        ExecModal(l);
    });
    seCountAverage = named(new QSpinBox, "seCountAverage");
    // The lower bound of 1 keeps the number of averaged samples from being set to zero.
    seCountAverage->setRange(1, 60);
    seCountAverage->setToolTip(QStringLiteral("Число отсчетов усреднения (1-60)"));
    LPrice = named(new QLabel(QStringLiteral("Цена:")), "LPrice");
    LOffset = named(new QLabel(QStringLiteral("Смещение:")), "LOffset");
    LHardScale = named(new QLabel, "LHardScale");
    LSoftScale = named(new QLabel, "LSoftScale");
    LTolerance = named(new QLabel, "LTolerance");
    LCountAverage = named(new QLabel(QStringLiteral("Отсчетов:")), "LCountAverage");
    // Same counting as on the first page: ten rows, 0 to 9, with r++ in the last cell of each. The
    // offset takes row 3 alone, in columns 2 and 3, so that it stands under the price of row 2.
    // The three scale rows are 5, 6 and 7; layoutScale changes their labels and visibility but
    // does not move them.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Значение:")), r, 0);
    g->addWidget(ESoftValue, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Значение:")), r, 2);
    g->addWidget(EVal, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Последн. изменение:")), r, 0);
    g->addWidget(EDateTime, r, 1);
    g->addWidget(EDateTimemls, r++, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Квант:")), r, 0);
    g->addWidget(EQuantum, r, 1);
    g->addWidget(LPrice, r, 2);
    g->addWidget(EPrice, r++, 3);
    g->addWidget(LOffset, r, 2);
    g->addWidget(EOffset, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Необновление :")), r, 0);
    auto *ni = new QHBoxLayout;
    ni->addWidget(ME_Day_Interval);
    ni->addWidget(new QLabel(QStringLiteral("Дней")));
    ni->addWidget(ME_Time_Interval);
    ni->addWidget(new QLabel(QStringLiteral("Часов")));
    g->addLayout(ni, r++, 1, 1, 3);
    g->addWidget(LHardScale, r, 0);
    g->addWidget(EHardMin, r, 1);
    g->addWidget(EHardMax, r++, 2);
    g->addWidget(LSoftScale, r, 0);
    g->addWidget(EMin, r, 1);
    g->addWidget(EMax, r++, 2);
    g->addWidget(LTolerance, r, 0);
    g->addWidget(EUMin, r, 1);
    g->addWidget(EUMax, r, 2);
    g->addWidget(sbLimits, r++, 3);
    g->addWidget(LCountAverage, r, 0);
    g->addWidget(seCountAverage, r++, 1);
    g->addWidget(new TWrapLabel(QStringLiteral("Нечувстви- тельность:"), EDeltaTime), r, 0);
    g->addWidget(EDeltaTime, r, 1);
    g->addWidget(new QLabel(QStringLiteral("мс.")), r, 2);
    g->addWidget(ETimeProtection, r++, 3);
    v->addWidget(Panel14);

    Panel1 = named(new QWidget, "Panel1");
    auto *g1 = new QGridLayout(Panel1);
    EHard = edit("EHard");
    CBFormHard = combo("CBFormHard");
    sbHardTMA = tool("sbHardTMA", QStringLiteral("..."));
    ETu = edit("ETu");
    sbTUAddress = tool("sbTUAddress", QStringLiteral("..."));
    // The box has no caption of its own; the tooltip is what tells that a tick forbids the
    // command.
    cbDisableTU = check("cbDisableTU", QString());
    cbDisableTU->setToolTip(QStringLiteral("Запретить выполнение ТУ"));
    EKvitIn = edit("EKvitIn");
    CBFormInd = combo("CBFormInd");
    EKvitOut = edit("EKvitOut");
    sbKvitOut = tool("sbKvitOut", QStringLiteral("..."));
    CBFormQual = combo("CBFormQual", QStringLiteral("Выберите обработку достоверности"));
    CBFormQual->hide();
    for (QToolButton *b : {sbHardTMA, sbTUAddress, sbKvitOut})
        b->setEnabled(false);
    g1->addWidget(new QLabel(QStringLiteral("Адрес аппаратуры :")), 0, 0);
    g1->addWidget(EHard, 0, 1);
    g1->addWidget(CBFormHard, 0, 2);
    g1->addWidget(sbHardTMA, 0, 3);
    g1->addWidget(new QLabel(QStringLiteral("Адрес ТУ:")), 1, 0);
    g1->addWidget(ETu, 1, 1);
    g1->addWidget(cbDisableTU, 1, 2);
    g1->addWidget(sbTUAddress, 1, 3);
    g1->addWidget(new QLabel(QStringLiteral("Адрес индик.:")), 2, 0);
    g1->addWidget(EKvitIn, 2, 1);
    g1->addWidget(CBFormInd, 2, 2);
    g1->addWidget(new QLabel(QStringLiteral("Адрес упр. индик.:")), 3, 0);
    g1->addWidget(EKvitOut, 3, 1);
    g1->addWidget(sbKvitOut, 3, 3);
    v->addWidget(Panel1);

    Panel16 = named(new QWidget, "Panel16");
    auto *h16 = new QHBoxLayout(Panel16);
    ETalbor = edit("ETalbor");
    sbTalbor = tool("sbTalbor", QStringLiteral("..."));
    h16->addWidget(new QLabel(QStringLiteral("Адрес для связи с расчетной задачей :")));
    h16->addWidget(ETalbor);
    h16->addWidget(sbTalbor);
    v->addWidget(Panel16);

    auto *scroll = named(new QScrollArea, "ScrollBox2");
    auto *pretr = named(new QWidget, "PRetr");
    auto *gr = new QGridLayout(pretr);
    static const char *const ordinals[] = {"1-вый", "2-рой", "3-тий", "4-тый", "5-тый", "6-той", "7-мой"};
    // Fills Retr[0] to Retr[6], while object names and captions count from 1: i = 0 makes eRetr1
    // and sbRetr1. The count 7 is repeated in the ordinals table, in the size Retr must have and
    // in the grid row of the physical scale below, so these change together.
    for (int i = 0; i < 7; ++i) {
        TRetrGroup &t = Retr[size_t(i)];
        const QByteArray n = QByteArray::number(i + 1);
        auto *box = new QGroupBox(QString::fromUtf8(ordinals[i]) + QStringLiteral(" адрес ретрансляции:"));
        auto *bl = new QHBoxLayout(box);
        // The joined name is a temporary that lives until the end of the whole statement, and
        // named() copies it into a QString before that, so the pointer from constData does not
        // outlive its text. Keeping such a pointer in a variable for later use would leave it
        // dangling.
        t.eRetr = edit(QByteArray("eRetr" + n).constData());
        t.CBFormRetr = combo(QByteArray("CBFormRetr" + n).constData());
        t.EHardMinRetr = edit(QByteArray("EHardMinRetr" + n).constData());
        t.EHardMaxRetr = edit(QByteArray("EHardMaxRetr" + n).constData());
        t.cbRetr = check(QByteArray("cbRetr" + n).constData(), QStringLiteral("Округлять до целого"));
        t.CBCountRetr = check(QByteArray("CBCountRetr" + n).constData(), QStringLiteral("Демасштабировать?"));
        t.SELengthRetr = named(new QSpinBox, QByteArray("SELengthRetr" + n).constData());
        t.SELengthRetr->setToolTip(QStringLiteral("Длина данных в байтах"));
        t.sbRetr = tool(QByteArray("sbRetr" + n).constData(), QStringLiteral("..."));
        t.sbRetr->setEnabled(false);
        bl->addWidget(t.eRetr);
        bl->addWidget(t.CBFormRetr);
        bl->addWidget(new QLabel(QStringLiteral("Квант шкала")));
        bl->addWidget(t.EHardMinRetr);
        bl->addWidget(t.EHardMaxRetr);
        bl->addWidget(t.cbRetr);
        bl->addWidget(t.CBCountRetr);
        bl->addWidget(t.SELengthRetr);
        bl->addWidget(t.sbRetr);
        gr->addWidget(box, i, 0);
    }
    auto *phys = new QGroupBox(QStringLiteral("Физ шкала :"));
    auto *pl = new QHBoxLayout(phys);
    EMinRetr = edit("EMinRetr");
    EMaxRetr = edit("EMaxRetr");
    CBSave = check("CBSave", QStringLiteral("Сохранить для ввода"));
    pl->addWidget(EMinRetr);
    pl->addWidget(EMaxRetr);
    pl->addWidget(CBSave);
    // Row 7 is the first one free after the seven groups in rows 0 to 6.
    gr->addWidget(phys, 7, 0);
    scroll->setWidget(pretr);
    // Lets the contents follow the width of the scroll area; without it they would keep their own
    // size hint when the page is widened.
    scroll->setWidgetResizable(true);
    v->addWidget(scroll, 1);
}

// Adds the remaining eight tabs after the two built before. Their order is part of the contract
// with kPageHelp: the loop at the end gives tab number p the entry number p. A tab inserted in the
// middle shifts the help of those behind it unless the table is changed in the same place.
void TTMAProp::buildOtherPages()
{
    TSControllCP = named(new QWidget, "TSControllCP");
    PageControl1->addTab(TSControllCP, QStringLiteral("Связь с КП"));
    // The constructor of the layout installs it on the page, which then owns it, so the pointer
    // need not be kept. The page gets no controls here; ones added later can be placed through its
    // layout().
    new QVBoxLayout(TSControllCP);

    TSBalans = named(new QWidget, "TSBalans");
    PageControl1->addTab(TSBalans, QStringLiteral("Составляющие"));
    auto *bv = new QVBoxLayout(TSBalans);
    auto *bar = new QHBoxLayout;
    buildFormulaTools(bar);
    bv->addLayout(bar);
    BalansList = named(new QTreeWidget, "BalansList");
    BalansList->setHeaderLabels({QStringLiteral("Адрес"), QStringLiteral("Название"), QStringLiteral("Значение")});
    BalansList->setRootIsDecorated(false);
    // Fixed columns as wide as they were designed; the values right-aligned.
    BalansList->header()->setStretchLastSection(false);
    // Column 2 is the value; its header is aligned here, while the cells need the same alignment
    // set on the items themselves.
    BalansList->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    for (const auto &[column, width] : {std::pair{0, 80}, std::pair{1, 180}, std::pair{2, 80}})
        BalansList->setColumnWidth(column, width);
    bv->addWidget(BalansList, 1);
    E_Formula = named(new QPlainTextEdit, "E_Formula");
    E_Formula->setToolTip(QStringLiteral("Формула"));
    E_Formula->setMouseTracking(true);
    E_Formula->viewport()->setMouseTracking(true);
    // In a scrolling editor mouse events go to the viewport, so a filter on E_Formula itself would
    // miss them. Mouse tracking makes moves arrive without a pressed button. The filter object is
    // this frame, so the events pass through its eventFilter.
    E_Formula->viewport()->installEventFilter(this);
    M_Comment = named(new QPlainTextEdit, "M_Comment");
    M_Comment->setToolTip(QStringLiteral("Место для записи Комментария по Расчету"));
    bv->addWidget(E_Formula);
    bv->addWidget(M_Comment);

    TSAdd = named(new QWidget, "TSAdd");
    PageControl1->addTab(TSAdd, QStringLiteral("Дополнительно"));
    auto *av = new QVBoxLayout(TSAdd);
    Panel6 = named(new QWidget, "Panel6");
    auto *ag = new QGridLayout(Panel6);
    int i = 0;
    // Two pairs of label and edit share a grid row. Entry i = 5, S_NOM, goes to row 5 / 2 = 2,
    // with its label in column (5 % 2) * 2 = 2 and its edit in column 3. The edit's object name is
    // the column name of the table, and TransEdits keeps the order of kTransColumns, so an index
    // means the same entry in both.
    for (const auto &c : kTransColumns) {
        auto *e = edit(c[0], QString::fromUtf8(c[1]));
        TransEdits << e;
        ag->addWidget(new QLabel(QString::fromUtf8(c[1]) + QStringLiteral(":")), i / 2, (i % 2) * 2);
        ag->addWidget(e, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    av->addWidget(Panel6, 1);
    auto *panel12 = named(new QWidget, "Panel12");
    auto *p12 = new QHBoxLayout(panel12);
    CBAddInfo = check("CBAddInfo", QStringLiteral("Хранить дополнительную информацию"));
    p12->addWidget(CBAddInfo);
    av->addWidget(panel12);

    TSMetrology = named(new QWidget, "TSMetrology");
    PageControl1->addTab(TSMetrology, QStringLiteral("Метрология"));
    auto *mf = new QFormLayout(TSMetrology);
    ME_Date_Begin = edit("ME_Date_Begin");
    ME_Date_ = edit("ME_Date_");
    ME_Date_End = edit("ME_Date_End");
    ME_Count_On_Off = edit("ME_Count_On_Off");
    ME_Max_On_Off = edit("ME_Max_On_Off");
    // The dates and the service time are typed: leaving one recomputes the other.
    for (QLineEdit *e : {ME_Date_Begin, ME_Date_, ME_Date_End})
        e->setReadOnly(false);
    mf->addRow(QStringLiteral("Дата установки (дд.мм.гггг) :"), ME_Date_Begin);
    mf->addRow(QStringLiteral("Должен проработать (дд.мм.гг) :"), ME_Date_);
    mf->addRow(QStringLiteral("Дата поверки (дд.мм.гггг) :"), ME_Date_End);
    mf->addRow(QStringLiteral("Количество срабатываний :"), ME_Count_On_Off);
    mf->addRow(QStringLiteral("Количество срабатываний  на отказ :"), ME_Max_On_Off);

    tsPasport = named(new QWidget, "tsPasport");
    PageControl1->addTab(tsPasport, QStringLiteral("Паспорт"));
    auto *pv = new QVBoxLayout(tsPasport);
    // Created empty; ShowPasport fills it when the tab is opened, so parameters whose passport is
    // not looked at cost no loading through that path.
    PassportPage = new TPassportPage(tsPasport);
    pv->addWidget(PassportPage, 1);

    TSNormSHQ = named(new QWidget, "TSNormSHQ");
    PageControl1->addTab(TSNormSHQ, QStringLiteral("Схема НР и Достоверность"));
    auto *nv = new QVBoxLayout(TSNormSHQ);
    LKindQuality = named(new QLabel, "LKindQuality");
    // A fixed-pitch font keeps the characters of the legend lines under one another; the lines
    // come as a list and are joined into one label text.
    LKindQuality->setFont(QFont(QStringLiteral("Courier New"), 8));
    LKindQuality->setText(QualityLegend().join(QLatin1Char('\n')));
    nv->addWidget(LKindQuality);
    auto *Panel8 = named(new QWidget, "Panel8");
    auto *p8 = new QHBoxLayout(Panel8);
    p8->addWidget(new QLabel(QStringLiteral("Состояние в нормальной схеме :")));
    // Radio buttons with the same parent exclude each other, so these three must stay together on
    // Panel8 and apart from other radio buttons.
    RBOn = named(new QRadioButton(QStringLiteral("Включено")), "RBOn");
    RBOff = named(new QRadioButton(QStringLiteral("Отключено")), "RBOff");
    RBOnOff = named(new QRadioButton(QStringLiteral("Неопределено")), "RBOnOff");
    cbNormSchema = combo("cbNormSchema");
    // The list type is spelled out because radio buttons and a combo box have no common type the
    // compiler could deduce by itself.
    for (QWidget *w : std::initializer_list<QWidget *>{RBOn, RBOff, RBOnOff, cbNormSchema})
        p8->addWidget(w);
    nv->addWidget(Panel8);
    LShema = named(new QLabel, "LShema");
    LVid = named(new QLabel(QStringLiteral("За допуском")), "LVid");
    LTech = named(new QLabel(QStringLiteral("Необходимо техобслуживание")), "LTech");
    LQuality = named(new QLabel, "LQuality");
    for (QLabel *l : {LShema, LVid, LTech, LQuality})
        nv->addWidget(l);
    auto *qb = new QHBoxLayout;
    sbResetQuality = named(new QPushButton(QStringLiteral("Сброс недостоверности")), "sbResetQuality");
    sbResetQualityCP = named(new QPushButton(QStringLiteral("Сброс по КП")), "sbResetQualityCP");
    qb->addWidget(sbResetQuality);
    qb->addWidget(sbResetQualityCP);
    qb->addStretch();
    nv->addLayout(qb);
    nv->addStretch();

    tsValidStates = named(new QWidget, "tsValidStates");
    PageControl1->addTab(tsValidStates, QStringLiteral("Зависимость состояний"));
    auto *vs = new QHBoxLayout(tsValidStates);
    int side = 0;
    // Builds one half of the page, caption and buttons above a tree, and uses side, captured by
    // reference, as its index. The first call fills element 0 of the button arrays with names
    // ending in _1, the second fills element 1 with _2. The order of the two calls below therefore
    // decides that 0 is the list for the off state and 1 the one for the on state.
    auto links = [&](const char *name, const QString &caption) {
        auto *box = new QVBoxLayout;
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(caption));
        row->addStretch();
        const QByteArray n = QByteArray::number(side + 1);
        tbAdd8[size_t(side)] = tool(QByteArray("tbAdd8_" + n).constData(), QStringLiteral("+"),
                                    QStringLiteral("Добавить связь"));
        tbDel8[size_t(side)] = tool(QByteArray("tbDel8_" + n).constData(), QStringLiteral("-"),
                                    QStringLiteral("Удалить связь"));
        tbEdit8[size_t(side)] = tool(QByteArray("tbEdit8_" + n).constData(), QStringLiteral("~"),
                                     QStringLiteral("Изменить состояние"));
        tbNotTransp8[size_t(side)] = tool(QByteArray("tbNotTransp8_" + n).constData(), QStringLiteral("T"),
                                          QStringLiteral("Без транспаранта"));
        for (QToolButton *b : {tbAdd8[size_t(side)], tbDel8[size_t(side)], tbEdit8[size_t(side)],
                               tbNotTransp8[size_t(side)]})
            row->addWidget(b);
        // The choice of signal kinds serves both lists, so its button is made once, in the first
        // half.
        if (side == 0) {
            tbSetKind8 = tool("tbSetKind8", QStringLiteral("…"),
                              QStringLiteral("Виды сигналов, участвующих в блокировках"));
            row->addWidget(tbSetKind8);
        }
        // Moved on only after the last use of the index in this call; the code below it must not
        // index the button arrays by side.
        ++side;
        box->addLayout(row);
        auto *t = named(new QTreeWidget, name);
        t->setHeaderLabels({QStringLiteral("ТМА"), QStringLiteral("Вид"), QStringLiteral("Название"),
                            QStringLiteral("Состояние")});
        t->setRootIsDecorated(false);
        box->addWidget(t);
        vs->addLayout(box);
        return t;
    };
    OffLinkList = links("OffLinkList", QStringLiteral("ОТКЛЮЧЕН"));
    OnLinkList = links("OnLinkList", QStringLiteral("ВКЛЮЧЕН"));

    tsGenAlarmContent = named(new QWidget, "tsGenAlarmContent");
    PageControl1->addTab(tsGenAlarmContent, QStringLiteral("Контролируемые сигналы"));
    new QVBoxLayout(tsGenAlarmContent);

    // kPageHelp has ten entries for the ten tabs added above. The loop runs to the number of tabs,
    // not to the size of the table, so an eleventh tab needs an eleventh entry, or the read goes
    // past the end.
    for (int p = 0; p < PageControl1->count(); ++p)
        PageControl1->widget(p)->setProperty("HelpContext", kPageHelp[p]);
}

// Gives the scale rows the wording and visibility for the parameter's type. TI uses the same edits
// for quantum data, the other types for scales and tolerance. Both branches set the three captions
// and the tips of the edits that stay visible, and visibility is set either way, so the method can
// be called again after the type changes in either direction.
void TTMAProp::layoutScale()
{
    const bool ti = TypeTMA == TTypeTMA::TI;
    LPrice->setVisible(!ti);
    if (ti) {
        LHardScale->setText(QStringLiteral("Нечувствительность квант :"));
        LSoftScale->setText(QStringLiteral("Максимум квант :"));
        LTolerance->setText(QStringLiteral("Цена кванта :"));
        EHardMin->setToolTip(QStringLiteral("Сюда введите Нечувствительность в квантах !!!"));
        EHardMax->setToolTip(QStringLiteral("Сюда введите Максимальное значение квантов !!!"));
        EMin->setToolTip(QStringLiteral("Сюда введите Цена кванта.") + CRLF +
                         QStringLiteral("Дробная часть через точку !!!"));
        EMax->setToolTip(QStringLiteral("Сюда введите Дополнительный множитель цены кванта.") + CRLF +
                         QStringLiteral("Дробная часть через точку !!!"));
    } else {
        LHardScale->setText(QStringLiteral("Квант шкала :"));
        LSoftScale->setText(QStringLiteral("Физ шкала :"));
        LTolerance->setText(QStringLiteral("Допуск :"));
        const QString tail = CRLF + QStringLiteral("Дробная часть через точку !!!");
        // The hardware scale, the physical scale and the tolerance share one tip for their lower
        // edits and one for their upper edits.
        for (QLineEdit *e : {EHardMin, EMin, EUMin})
            e->setToolTip(QStringLiteral("Сюда введите Расчетный минимум.") + tail);
        for (QLineEdit *e : {EHardMax, EMax, EUMax})
            e->setToolTip(QStringLiteral("Сюда введите Расчетный максимум.") + tail);
    }
    const bool price = !ti;
    // For TI this hides the price, offset and tolerance controls, the tolerance label included.
    // The block below shows that label again with its TI caption, so it has to come after this
    // loop.
    for (QWidget *w : std::initializer_list<QWidget *>{LOffset, EPrice, EOffset, EUMin, EUMax, LTolerance, sbLimits})
        w->setVisible(price);
    // A quantum's price has the tolerance edits' place.
    if (ti) {
        LTolerance->setVisible(true);
        EUMin->setVisible(false);
        EUMax->setVisible(false);
    }
}

// Page has to be one of the tabs: for another widget indexOf gives -1, which names no tab. A
// hidden tab keeps its index, so hiding pages does not disturb the match between positions and
// kPageHelp.
void TTMAProp::showPage(QWidget *Page, bool On)
{
    // Qt's tab bar drops a pending layout when a tab is given the state it
    // already has, and a tab shown again while the pages are hidden keeps no
    // width: only changes are made.
    const int i = PageControl1->indexOf(Page);
    if (PageControl1->isTabVisible(i) != On)
        PageControl1->setTabVisible(i, On);
}

// Sets the save button, and on most pages the controls, for the tab in front. The passport page
// ties the button to AccessGR and leaves its own controls alone; the page of dependent states ties
// both to AccessGR; the other pages are enabled without asking it. BBSaveRefr is switched off in
// that last case, while the two early returns leave it as it was.
void TTMAProp::EnabledActivePage()
{
    QWidget *page = PageControl1->currentWidget();
    if (!page)
        return;
    if (page == tsPasport) {
        BBSave->setEnabled(AccessGR);
        return;
    }
    if (page == tsValidStates) {
        BBSave->setEnabled(AccessGR);
        // isEnabled also takes the parents into account: while the button panel or the frame is
        // disabled it gives false even right after setEnabled(true). The page thus follows the
        // button's effective state, not the flag just set.
        SetEnabledDeep(page, BBSave->isEnabled(), 0);
        return;
    }
    BBSave->setEnabled(true);
    SetEnabledDeep(page, BBSave->isEnabled(), 65535);
    BBSaveRefr->setEnabled(false);
}

// Loads the passport for the address in ETMA, and does nothing while another tab is in front, so
// it can be called on any tab change.
void TTMAProp::ShowPasport()
{
    if (PageControl1->currentWidget() != tsPasport)
        return;
    // Values typed and not written yet stay through a visit to another page.
    if (PassportPage->TMA() == ETMA->text() && PassportPage->Modified())
        return;
    PassportPage->ShowPasport(ETMA->text(), vKind);
}

// Shows the hand-input mode as a tick and a caption on one check box. The numbers are those
// BBSaveClick writes to F_HAND in MAIN: mode 2 ticks the box and names the graph, mode 0 clears it
// and restores the plain caption.
void TTMAProp::ShowHandMode()
{
    F_HAND->setChecked(F_HandVal > 0);
    static const QHash<int, QString> handCaptions = {{0, QStringLiteral("Ручной ввод")},
                                                      {1, QStringLiteral("По константе")},
                                                      {2, QStringLiteral("По графику")},
                                                      {4, QStringLiteral("Альтерн. замена")}};
    // A number without a caption, such as 3, keeps the text already shown, though the box is
    // ticked for it; value() alone would give an empty string and blank the caption.
    if (handCaptions.contains(F_HandVal))
        F_HAND->setText(handCaptions.value(F_HandVal));
}
