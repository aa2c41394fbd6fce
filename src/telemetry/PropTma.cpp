#include "telemetry/PropTma.h"

#include "telemetry/PassportPage.h"

#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/mForms.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "telemetry/CheckTree.h"
#include "telemetry/Limits.h"
#include "telemetry/Tma_sel.h"
#include "telemetry/uExtCheckTree.h"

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

const char *const SignalMissingText = "Сигнал отсутствует в MAIN!";

namespace
{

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

template <class T> T *named(T *w, const char *name, QWidget *parent = nullptr)
{
    w->setObjectName(QString::fromLatin1(name));
    if (parent)
        w->setParent(parent);
    return w;
}

QLineEdit *edit(const char *name, const QString &hint = QString())
{
    auto *e = named(new QLineEdit, name);
    e->setReadOnly(true);
    e->setToolTip(hint);
    return e;
}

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
        if (e->type() == QEvent::FontChange)
            fit();
    }

private:
    void fit()
    {
        int w = 0;
        for (const QString &part : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            w = std::max(w, fontMetrics().horizontalAdvance(part));
        setFixedWidth(w + 2 * margin() + 2);
    }
};

QString fieldText(const TOracleQuery &q, const QString &name)
{
    const int i = q.FieldIndex(name);
    return i < 0 || q.Field(i).IsNull() ? QString() : q.Field(i).AsString();
}

// "code=name" lists keep the code as item data and show the name.
void fillCodes(QComboBox *Combo, TOracleQuery &Q, const QString &Code, const QString &Name)
{
    while (!Q.Eof()) {
        Combo->addItem(fieldText(Q, Name), Q.Field(Code).Value());
        Q.Next();
    }
    Combo->setCurrentIndex(-1);
}

QString numberText(const TOracleQuery &q, const QString &name)
{
    const int i = q.FieldIndex(name);
    if (i < 0 || q.Field(i).IsNull())
        return QString();
    return FloatToStrNoExp(q.Field(i).AsFloat());
}

} // namespace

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
    connect(BBRefr, &QPushButton::clicked, this, [this] { SMPropertyClick(ETMA->text(), Tab_Num); });
    // The stored connection belongs to the stored control point only.
    connect(CBObject, &QComboBox::currentIndexChanged, this, [this] {
        ObjConnect.clear();
        CBObjectChange();
    });
    connect(CBKind, &QComboBox::currentIndexChanged, this, [this] { refreshKindPages(); });
    connect(cbNormSchema, &QComboBox::currentIndexChanged, this, [this] { cbNormSchemaChange(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        EnabledActivePage();
        ShowPasport();
    });
    SetSetStack();
    clearPages();
    PickParameter = PickParameterInOwnWindow;
    buildCommands();
}

TTMAProp::~TTMAProp() = default;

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
    seNBus->setRange(0, 255);
    seNBus->setToolTip(QStringLiteral("№ секции шин"));
    seNP = named(new QSpinBox, "seNP");
    seNP->setRange(0, 0x7FFFFF);
    seNP->setToolTip(QStringLiteral("№ присоединения на шине"));
    cbColor = combo("cbColor", QStringLiteral("Кодирующие цвета напряжений"));
    edTopolog = edit("edTopolog");
    sbLinkTopolog = tool("sbLinkTopolog", QStringLiteral("..."), QStringLiteral("Проверка или поиск свободного адреса"));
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
    connect(sbLimits, &QToolButton::clicked, this, [this] {
        TfmLimits *l = fmLimits();
        l->SetTMA(FTMA);
        ExecModal(l);
    });
    seCountAverage = named(new QSpinBox, "seCountAverage");
    seCountAverage->setRange(1, 60);
    seCountAverage->setToolTip(QStringLiteral("Число отсчетов усреднения (1-60)"));
    LPrice = named(new QLabel(QStringLiteral("Цена:")), "LPrice");
    LOffset = named(new QLabel(QStringLiteral("Смещение:")), "LOffset");
    LHardScale = named(new QLabel, "LHardScale");
    LSoftScale = named(new QLabel, "LSoftScale");
    LTolerance = named(new QLabel, "LTolerance");
    LCountAverage = named(new QLabel(QStringLiteral("Отсчетов:")), "LCountAverage");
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
    for (int i = 0; i < 7; ++i) {
        TRetrGroup &t = Retr[size_t(i)];
        const QByteArray n = QByteArray::number(i + 1);
        auto *box = new QGroupBox(QString::fromUtf8(ordinals[i]) + QStringLiteral(" адрес ретрансляции:"));
        auto *bl = new QHBoxLayout(box);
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
    gr->addWidget(phys, 7, 0);
    scroll->setWidget(pretr);
    scroll->setWidgetResizable(true);
    v->addWidget(scroll, 1);
}

void TTMAProp::buildOtherPages()
{
    TSControllCP = named(new QWidget, "TSControllCP");
    PageControl1->addTab(TSControllCP, QStringLiteral("Связь с КП"));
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
    bv->addWidget(BalansList, 1);
    E_Formula = named(new QPlainTextEdit, "E_Formula");
    E_Formula->setToolTip(QStringLiteral("Формула"));
    E_Formula->setMouseTracking(true);
    E_Formula->viewport()->setMouseTracking(true);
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
    PassportPage = new TPassportPage(tsPasport);
    pv->addWidget(PassportPage, 1);

    TSNormSHQ = named(new QWidget, "TSNormSHQ");
    PageControl1->addTab(TSNormSHQ, QStringLiteral("Схема НР и Достоверность"));
    auto *nv = new QVBoxLayout(TSNormSHQ);
    LKindQuality = named(new QLabel, "LKindQuality");
    LKindQuality->setFont(QFont(QStringLiteral("Courier New"), 8));
    LKindQuality->setText(QualityLegend().join(QLatin1Char('\n')));
    nv->addWidget(LKindQuality);
    auto *Panel8 = named(new QWidget, "Panel8");
    auto *p8 = new QHBoxLayout(Panel8);
    p8->addWidget(new QLabel(QStringLiteral("Состояние в нормальной схеме :")));
    RBOn = named(new QRadioButton(QStringLiteral("Включено")), "RBOn");
    RBOff = named(new QRadioButton(QStringLiteral("Отключено")), "RBOff");
    RBOnOff = named(new QRadioButton(QStringLiteral("Неопределено")), "RBOnOff");
    cbNormSchema = combo("cbNormSchema");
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
        if (side == 0) {
            tbSetKind8 = tool("tbSetKind8", QStringLiteral("…"),
                              QStringLiteral("Виды сигналов, участвующих в блокировках"));
            row->addWidget(tbSetKind8);
        }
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

    for (int p = 0; p < PageControl1->count(); ++p)
        PageControl1->widget(p)->setProperty("HelpContext", kPageHelp[p]);
}

namespace
{
// The code a combo was set to, kept while the list has no item for it.
const char *const StoredCodeProp = "storedCode";
} // namespace

void TTMAProp::SelectCode(QComboBox *Combo, const QVariant &Code)
{
    int found = -1;
    if (!Code.isNull())
        for (int i = 0; i < Combo->count(); ++i)
            if (Combo->itemData(i).toString() == Code.toString()) {
                found = i;
                break;
            }
    Combo->setCurrentIndex(found);
    // A stored code without its lookup row is shown as it is and saved back
    // unchanged, not turned into "none".
    const bool orphan = found < 0 && !Code.isNull();
    if (orphan || Combo->property(StoredCodeProp).isValid()) {
        Combo->setProperty(StoredCodeProp, orphan ? Code : QVariant());
        Combo->setPlaceholderText(orphan ? Code.toString() : QString());
    }
}

QVariant TTMAProp::CodeOf(const QComboBox *Combo)
{
    if (Combo->currentIndex() >= 0)
        return Combo->currentData();
    const QVariant kept = Combo->property(StoredCodeProp);
    return kept.isValid() && !kept.isNull() ? kept : QVariant(QMetaType(QMetaType::QString));
}

void TTMAProp::SetSetStack()
{
    const TFormulaCharSets &f = FormulaCharSets();
    Figures = f.Figures;
    Letters = f.Letters;
    Operation = f.Operation;
    LogicOp = f.LogicOp;
    LogicC = f.LogicC;
    AdOp = f.AdOp;
    Brackets = f.Brackets;
    OthersSymbol = f.OthersSymbol;
    AllSymbol = f.AllSymbol;
    AllSymbolNoIF = f.AllSymbolNoIF;
}

bool TTMAProp::open(TOracleQuery &Q)
{
    auto *t = static_cast<TTuvakQuery *>(&Q);
    return t->TuvakOpen();
}

void TTMAProp::RefreshCB()
{
    if (!PCP) {
        PCP = new TFCheckTree(TSControllCP);
        TSControllCP->layout()->addWidget(PCP);
    }
    if (!PGAC) {
        PGAC = new TfrExtCheckTree(tsGenAlarmContent);
        tsGenAlarmContent->layout()->addWidget(PGAC);
    }
    auto fill = [](const QList<QComboBox *> &combos, const QString &sql, const QString &code,
                   const QString &name) {
        for (QComboBox *c : combos)
            c->clear();
        TTuvakQuery q;
        q.SetSQLText(sql);
        if (!q.TuvakOpen())
            return;
        for (QComboBox *c : combos) {
            q.Execute();
            fillCodes(c, q, code, name);
        }
    };
    fill({CBObject, CBCP}, QStringLiteral("SELECT CP, NAME FROM NAME_CP ORDER BY NAME"), QStringLiteral("CP"),
         QStringLiteral("NAME"));
    fill({CBFormHard, CBFormInd}, QStringLiteral("SELECT ID, CMNT FROM FORMULATMA ORDER BY ID"),
         QStringLiteral("ID"), QStringLiteral("CMNT"));
    QList<QComboBox *> retr;
    for (auto &t : Retr)
        retr << t.CBFormRetr;
    fill(retr, QStringLiteral("SELECT ID, CMNT FROM FORMULAPMZ ORDER BY ID"), QStringLiteral("ID"),
         QStringLiteral("CMNT"));
    fill({CBKind}, QStringLiteral("SELECT KIND, NAME FROM NAME_KND ORDER BY NAME"), QStringLiteral("KIND"),
         QStringLiteral("NAME"));
    fill({CBOn, CBOff}, QStringLiteral("SELECT CODE_, NAME_ FROM ALARM WHERE CODE_ >= 0 ORDER BY CODE_"),
         QStringLiteral("CODE_"), QStringLiteral("NAME_"));
    cbColor->clear();
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT CODE_, VALUE_, NAME_ FROM COLORS ORDER BY CODE_"));
    if (q.TuvakOpen())
        for (; !q.Eof(); q.Next()) {
            QPixmap swatch(8, 12);
            const int bgr = q.FieldAsInteger(QStringLiteral("VALUE_"));
            swatch.fill(QColor(bgr & 255, (bgr >> 8) & 255, (bgr >> 16) & 255));
            cbColor->addItem(QIcon(swatch), fieldText(q, QStringLiteral("NAME_")), q.Field(QStringLiteral("CODE_")).Value());
        }
    cbColor->setCurrentIndex(-1);
}

void TTMAProp::clearPages()
{
    // "Сохранить для ввода" keeps the retransmission groups for the next one.
    QSet<QWidget *> keep{CBSave};
    if (CBSave->isChecked()) {
        keep << EMinRetr << EMaxRetr;
        for (const TRetrGroup &t : Retr)
            keep << t.eRetr << t.EHardMinRetr << t.EHardMaxRetr << t.CBFormRetr << t.cbRetr << t.CBCountRetr
                 << t.SELengthRetr;
    }
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (!keep.contains(e) && !qobject_cast<QAbstractSpinBox *>(e->parentWidget()) &&
            !qobject_cast<QComboBox *>(e->parentWidget()))
            e->clear();
    for (QComboBox *c : findChildren<QComboBox *>())
        if (c != cbNormSchema && !keep.contains(c))
            SelectCode(c, QVariant());
    for (QCheckBox *c : findChildren<QCheckBox *>())
        if (!keep.contains(c))
            c->setChecked(false);
    for (const TRetrGroup &t : Retr)
        if (!keep.contains(t.SELengthRetr))
            t.SELengthRetr->setValue(0);
    seNBus->setValue(0);
    seNP->setValue(0);
    Memo1->clear();
    clbGroup->clear();
    BalansList->clear();
    E_Formula->clear();
    FHintNames.clear();
    M_Comment->clear();
    OffLinkList->clear();
    OnLinkList->clear();
    LShema->clear();
    LQuality->clear();
    LQuality->hide();
    LVid->hide();
    LTech->hide();
    sbResetQuality->setEnabled(false);
    CBConnect->clear();
    ME_Time_Interval->setText(QStringLiteral("00:00:00"));
    ME_Day_Interval->setText(QStringLiteral("00"));
    Day_Time = 0;
    for (QToolButton *b : {PlayBtn1, StopBtn1, RecordBtn1, PlayBtn2, StopBtn2, RecordBtn2})
        b->hide();
    Panel16->hide();
}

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
        for (QLineEdit *e : {EHardMin, EMin, EUMin})
            e->setToolTip(QStringLiteral("Сюда введите Расчетный минимум.") + tail);
        for (QLineEdit *e : {EHardMax, EMax, EUMax})
            e->setToolTip(QStringLiteral("Сюда введите Расчетный максимум.") + tail);
    }
    const bool price = !ti;
    for (QWidget *w : std::initializer_list<QWidget *>{LOffset, EPrice, EOffset, EUMin, EUMax, LTolerance, sbLimits})
        w->setVisible(price);
    // A quantum's price has the tolerance edits' place.
    if (ti) {
        LTolerance->setVisible(true);
        EUMin->setVisible(false);
        EUMax->setVisible(false);
    }
}

void TTMAProp::SMPropertyClick(const QString &TMA, int TabNum)
{
    if (TMA.isEmpty())
        return;
    FTMA = TMA;
    TypeTMA = TypeOfTMA(TMA, -1);
    SetSetStack();
    // A parameter that cannot be loaded leaves nothing of the previous one.
    clearPages();
    Tab_Num = TabNum;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT KIND FROM MAIN WHERE TMA = :TMA"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    if (q.TuvakOpen()) {
        if (q.Eof()) {
            ETMA->setText(TMA);
            ShowErrorDetails(QString::fromUtf8(SignalMissingText), q.SQLText());
            return;
        }
        vKind = q.FieldAsInteger(QStringLiteral("KIND"));
        TypeTMA = TypeOfTMA(TMA, vKind);
    }
    layoutScale();

    const TTypeTMA t = TypeTMA;
    auto show = [this](QWidget *page, bool on) { showPage(page, on); };
    {
        TTuvakQuery p;
        p.SetSQLText(QStringLiteral("SELECT 1 FROM PRIBOR_SUB_KIND WHERE GR_KIND = :KIND"));
        p.SetVariable(QStringLiteral("KIND"), QString::number(vKind));
        show(tsPasport, p.TuvakOpen() && !p.Eof());
    }
    show(TSBalans, t == TTypeTMA::Account);
    show(TSAdd, t == TTypeTMA::Trans);
    show(TSProperty, t != TTypeTMA::Equipment && t != TTypeTMA::Trans);
    show(TSMetrology, t != TTypeTMA::Differenc && t != TTypeTMA::Integral && t != TTypeTMA::Average &&
                          t != TTypeTMA::Account);
    show(tsValidStates, t == TTypeTMA::TS);
    LCountAverage->setVisible(t == TTypeTMA::Average);
    seCountAverage->setVisible(t == TTypeTMA::Average);
    ETimeProtection->setVisible(t == TTypeTMA::TS);
    sbHandInput->setVisible(t != TTypeTMA::Equipment && t != TTypeTMA::None && t != TTypeTMA::Trans);

    loadSatellites(TMA);
    loadMain(TMA);
    {
        TTuvakQuery l;
        l.SetSQLText(QStringLiteral("SELECT OBJECTID FROM LINK_ZUL_KORVEN WHERE TMA = :TMA"));
        l.SetVariable(QStringLiteral("TMA"), TMA);
        if (open(l) && !l.Eof())
            edTopolog->setText(fieldText(l, QStringLiteral("OBJECTID")));
    }
    if (HasArchiveFlags(TMA)) {
        auto source = [&TMA](const char *table, const char *column) {
            TTuvakQuery s;
            s.SetSQLText(QStringLiteral("SELECT TMA FROM %1 WHERE %2 = :TMA")
                             .arg(QLatin1String(table), QLatin1String(column)));
            s.SetVariable(QStringLiteral("TMA"), TMA);
            return s.TuvakOpen() && !s.Eof();
        };
        F_DIFFERENC->setChecked(source("DIFFERENC_TMA", "D_TMA"));
        F_INTEGRAL->setChecked(source("INTEGRAL_TMA", "I_TMA"));
        F_COUNT->setChecked(source("AVERAGE_TMA", "A_TMA"));
    }
    {
        TTuvakQuery h;
        h.SetSQLText(QStringLiteral("SELECT H_TMA, IDFORMULA FROM HARD_TMA WHERE TMA = :TMA"));
        h.SetVariable(QStringLiteral("TMA"), TMA);
        SelectCode(CBFormHard, 0);
        if (open(h) && !h.Eof()) {
            EHard->setText(fieldText(h, QStringLiteral("H_TMA")));
            SelectCode(CBFormHard, h.Field(QStringLiteral("IDFORMULA")).Value());
        }
        EHard_Old = EHard->text();
        CBFormHard_Old = CBFormHard->currentIndex();
        Panel16->hide();
    }
    {
        TTuvakQuery r;
        r.SetSQLText(QStringLiteral("SELECT * FROM RETR_TMA WHERE TMA = :TMA ORDER BY R_TMA"));
        r.SetVariable(QStringLiteral("TMA"), TMA);
        const bool keep = CBSave->isChecked();
        if (!keep)
            for (int i = 0; i < 5; ++i)
                SelectCode(Retr[size_t(i)].CBFormRetr, 0);
        if (open(r))
            for (int i = 0; i < 5 && !r.Eof(); ++i, r.Next()) {
                TRetrGroup &g = Retr[size_t(i)];
                if (i == 0) {
                    EMinRetr->setText(numberText(r, QStringLiteral("SOFT_MIN")));
                    EMaxRetr->setText(numberText(r, QStringLiteral("SOFT_MAX")));
                }
                g.eRetr->setText(fieldText(r, QStringLiteral("R_TMA")));
                g.EHardMinRetr->setText(numberText(r, QStringLiteral("HARD_MIN")));
                g.EHardMaxRetr->setText(numberText(r, QStringLiteral("HARD_MAX")));
                g.cbRetr->setChecked(FlagValue(r.Field(QStringLiteral("F_INTEGER")).Value()));
                g.CBCountRetr->setChecked(FlagValue(r.Field(QStringLiteral("F_RECOUNT")).Value()));
                g.SELengthRetr->setValue(r.FieldAsInteger(QStringLiteral("POWER")));
                SelectCode(g.CBFormRetr, r.Field(QStringLiteral("ID_FORMULA")).Value());
            }
    }
    loadByType(TMA);
    LShema->setVisible(!LShema->text().isEmpty());
    PanelDifferenc->setVisible(!EDifferenc->text().isEmpty());
    PanelIntegral->setVisible(!EIntegral->text().isEmpty());
    PanelAverage->setVisible(!EAverage->text().isEmpty());
    refreshKindPages();
    FModifyValidStates = false;
    updateLinkTools();
    snapshotProps();
}

void TTMAProp::loadSatellites(const QString &TMA)
{
    {
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT * FROM TMA_TU WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), TMA);
        if (open(q) && !q.Eof()) {
            ETu->setText(TelecontrolAddressText(fieldText(q, QStringLiteral("TU"))));
            // An older database has no DISABLE_TU.
            for (int i = 0; i < q.FieldCount(); ++i)
                if (q.FieldName(i).compare(QLatin1String("DISABLE_TU"), Qt::CaseInsensitive) == 0)
                    cbDisableTU->setChecked(q.Field(i).AsInteger() != 0);
        }
    }
    {
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT H_TMA, IDFORMULA FROM KVIT_IN WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), TMA);
        SelectCode(CBFormInd, 0);
        if (open(q) && !q.Eof()) {
            EKvitIn->setText(fieldText(q, QStringLiteral("H_TMA")));
            SelectCode(CBFormInd, q.Field(QStringLiteral("IDFORMULA")).Value());
        }
        EKvitIn_Old = EKvitIn->text();
        CBFormInd_Old = CBFormInd->currentIndex();
    }
    {
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT TU FROM KVIT_OUT WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), TMA);
        if (open(q) && !q.Eof())
            EKvitOut->setText(IndicatorControlText(fieldText(q, QStringLiteral("TU"))));
    }
    {
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT PASSPORT_ FROM PASSPORT WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), TMA);
        if (open(q) && !q.Eof())
            Memo1->setPlainText(fieldText(q, QStringLiteral("PASSPORT_")));
    }
}

void TTMAProp::loadMain(const QString &TMA)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT * FROM MAIN WHERE TMA = :TMA"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    if (!open(q) || q.Eof())
        return;
    const TTypeTMA t = TypeTMA;
    auto value = [&q](const char *name) {
        const int i = q.FieldIndex(QString::fromLatin1(name));
        return i < 0 ? QVariant() : q.Field(i).Value();
    };
    auto number = [&q](const char *name) { return numberText(q, QString::fromLatin1(name)); };
    const QString groups = fieldText(q, QStringLiteral("ID_ACCESS_GR"));
    ETMA->setText(TMA);
    ESoftValue->setText(number("SOFT_VAL"));
    Panel2->setVisible(t != TTypeTMA::Equipment && t != TTypeTMA::Trans);
    Panel5->setVisible(t != TTypeTMA::Equipment && t != TTypeTMA::Trans);
    TSNormSHQ->findChild<QWidget *>(QStringLiteral("Panel8"))->setVisible(t == TTypeTMA::TS);
    ME_Max_On_Off->setVisible(t == TTypeTMA::TS);
    ME_Count_On_Off->setVisible(t == TTypeTMA::TS);
    bool redCount = false;
    if (t == TTypeTMA::TS) {
        ME_Max_On_Off->setText(number("MAX_ON_OFF"));
        ME_Count_On_Off->setText(number("COUNT_ON_OFF"));
        const int rated = value("MAX_ON_OFF").toInt();
        redCount = rated > 0 && value("COUNT_ON_OFF").toInt() > rated;
        ME_Count_On_Off->setStyleSheet(redCount ? QStringLiteral("color: red") : QString());
    }
    // Older databases lack the bus and voltage columns.
    if (!value("NUM_BUS").isNull()) {
        const TNumBus nb = SplitNumBus(value("NUM_BUS").toLongLong());
        seNBus->setValue(nb.Section);
        seNP->setValue(nb.Connection);
    }
    SelectCode(cbColor, value("COD_VOLTAGE"));

    const QDateTime begin = value("DATE_BEGIN").toDateTime(), end = value("DATE_END").toDateTime();
    if (begin.isValid())
        ME_Date_Begin->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
    bool redDate = false;
    if (end.isValid()) {
        ME_Date_End->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        redDate = end.date() < QDate::currentDate();
        ME_Date_End->setStyleSheet(redDate ? QStringLiteral("color: red") : QString());
    }
    if (begin.isValid() && end.isValid())
        ME_Date_->setText(ServiceTimeText(begin.date(), end.date()));
    if (const auto iv = DecodeRealInterval(value("REAL_INTERVAL"))) {
        Day_Time = iv->DayTime;
        ME_Time_Interval->setText(iv->Time);
        ME_Day_Interval->setText(QStringLiteral("%1").arg(iv->Days, 2, 10, QLatin1Char('0')));
    }
    ENameTMA->setText(fieldText(q, QStringLiteral("NAME")));
    const QDateTime hd = value("HARD_DATE_TIME").toDateTime(), ht = value("HARD_TIME").toDateTime();
    if (hd.isValid())
        EDateTime->setText(hd.toString(QStringLiteral("dd.MM.yy hh:mm:ss")));
    if (ht.isValid())
        EDateTimemls->setText(ht.toString(QStringLiteral("dd.MM.yy hh:mm:ss.zzz")));
    ETimeProtection->setText(value("TIME_PROTECTION").toString());

    ObjConnect = value("ID_OBJECT").toString();
    {
        const QSignalBlocker b(CBObject);
        SelectCode(CBObject, value("CP"));
    }
    CBObjectChange();
    SelectCode(CBCP, value("H_CP"));
    {
        const QSignalBlocker b(CBKind);
        SelectCode(CBKind, value("KIND"));
    }

    EPrice->setText(QStringLiteral("0"));
    EOffset->setText(QStringLiteral("0"));
    EHardMin->setText(number("HARD_MIN"));
    EHardMax->setText(number("HARD_MAX"));
    EMin->setText(number("SOFT_MIN"));
    EMax->setText(number("SOFT_MAX"));
    EUMin->setText(number("U_MIN"));
    EUMax->setText(number("U_MAX"));
    EQuantum->setText(number("HARD_VAL"));
    EDeltaTime->setText(number("DELTA_TIME"));
    if (t == TTypeTMA::TIT) {
        bool ok[5];
        const double hmin = EHardMin->text().toDouble(&ok[0]), hmax = EHardMax->text().toDouble(&ok[1]),
                     smin = EMin->text().toDouble(&ok[2]), smax = EMax->text().toDouble(&ok[3]),
                     hv = EQuantum->text().toDouble(&ok[4]);
        if (ok[0] && ok[1] && ok[2] && ok[3] && ok[4])
            if (const auto s = TitScale(hmin, hmax, smin, smax, hv)) {
                EPrice->setText(FloatToStrNoExp(s->Price));
                EOffset->setText(FloatToStrNoExp(s->Offset));
                EVal->setText(FloatToStrNoExp(s->Value));
            }
    }
    {
        const QSignalBlocker b1(CBOn), b2(CBOff);
        SelectCode(CBOn, value("ACTION_ON"));
        SelectCode(CBOff, value("ACTION_OFF"));
    }
    // Reactions with a sound (the fourth to the sixth) can be played.
    CBOnOffChange();

    F_HandVal = value("F_HAND").toInt();
    ShowHandMode();
    const std::pair<QCheckBox *, const char *> flags[] = {
        {F_WRITING, "F_WRITING"}, {F_HOUR, "F_HOUR"},     {F_Day, "F_DAY"},          {F_DETAIL, "F_DETAIL"},
        {F_DIFNORM_WR, "F_DIFNORM_WR"}, {F_COUNT, "F_COUNT"}, {F_INTEGRAL, "F_INTEGRAL"}, {F_DIFFERENC, "F_DIFFERENC"}};
    for (const auto &f : flags)
        f.first->setChecked(FlagValue(value(f.second)));

    LTech->setVisible(redCount || redDate);
    bool uOk[3];
    const double sv = value("SOFT_VAL").toDouble(&uOk[0]), umin = value("U_MIN").toDouble(&uOk[1]),
                 umax = value("U_MAX").toDouble(&uOk[2]);
    LVid->setVisible(uOk[0] && uOk[1] && uOk[2] && !value("U_MIN").isNull() && (sv < umin || sv > umax) &&
                     (t == TTypeTMA::TIT || t == TTypeTMA::Average || t == TTypeTMA::Account ||
                      t == TTypeTMA::None));

    const QStringList quality = QualityLines(value("QUALITY").toLongLong());
    const bool showQuality = !quality.isEmpty() && t != TTypeTMA::Equipment && t != TTypeTMA::Trans;
    LQuality->setText(quality.join(QLatin1Char('\n')));
    LQuality->setVisible(showQuality);
    sbResetQuality->setEnabled(showQuality);
    sbResetQuality->setProperty("Tag", showQuality ? 0 : 65535);
    sbResetQualityCP->setText(QStringLiteral("Сброс по КП \"%1\"").arg(CBCP->currentText()));

    const bool archive = HasArchiveFlags(TMA);
    for (QCheckBox *c : {F_WRITING, F_HOUR, F_Day, F_DETAIL, F_DIFNORM_WR})
        c->setEnabled(archive);
    clbGroup->clear();
    TTuvakQuery g;
    g.SetSQLText(QStringLiteral("SELECT ID, NAME FROM USER_GROUP ORDER BY ID"));
    if (open(g))
        for (; !g.Eof(); g.Next()) {
            auto *item = new QListWidgetItem(fieldText(g, QStringLiteral("NAME")), clbGroup);
            const QString id = fieldText(g, QStringLiteral("ID"));
            item->setData(Qt::UserRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(InTagList(id, groups) ? Qt::Checked : Qt::Unchecked);
        }
}

void TTMAProp::loadByType(const QString &TMA)
{
    auto bindQuery = [&TMA](TTuvakQuery &q, const QString &sql) {
        q.SetSQLText(sql);
        q.SetVariable(QStringLiteral("TMA"), TMA);
    };
    switch (TypeTMA) {
    case TTypeTMA::TS: {
        {
            const QSignalBlocker b(cbNormSchema);
            cbNormSchema->clear();
            TTuvakQuery s;
            s.SetSQLText(QStringLiteral("SELECT ID_CODE, NAME FROM NAME_SHEMA ORDER BY ID_CODE"));
            if (open(s))
                fillCodes(cbNormSchema, s, QStringLiteral("ID_CODE"), QStringLiteral("NAME"));
            SelectCode(cbNormSchema, 0);
            if (cbNormSchema->currentIndex() < 0 && cbNormSchema->count() > 0)
                cbNormSchema->setCurrentIndex(0);
        }
        cbNormSchemaChange();
        loadLinkList(OffLinkList, TMA, 0);
        loadLinkList(OnLinkList, TMA, 1);
        break;
    }
    case TTypeTMA::Differenc:
    case TTypeTMA::Integral:
    case TTypeTMA::Average: {
        const bool avg = TypeTMA == TTypeTMA::Average;
        const QString table = TypeTMA == TTypeTMA::Differenc ? QStringLiteral("DIFFERENC_TMA")
                              : avg                          ? QStringLiteral("AVERAGE_TMA")
                                                             : QStringLiteral("INTEGRAL_TMA");
        const QString col = TypeTMA == TTypeTMA::Differenc ? QStringLiteral("D_TMA")
                            : avg                          ? QStringLiteral("A_TMA")
                                                           : QStringLiteral("I_TMA");
        QLineEdit *e = TypeTMA == TTypeTMA::Differenc ? EDifferenc : avg ? EAverage : EIntegral;
        TTuvakQuery q;
        bindQuery(q, QStringLiteral("SELECT %1.%2 SRC, MAIN.NAME%3 FROM %1 LEFT JOIN MAIN ON %1.%2 = MAIN.TMA "
                                    "WHERE %1.TMA = :TMA")
                         .arg(table, col, avg ? QStringLiteral(", %1.DEPTH").arg(table) : QString()));
        if (open(q) && !q.Eof()) {
            e->setText(fieldText(q, QStringLiteral("SRC")));
            e->setToolTip(fieldText(q, QStringLiteral("NAME")));
            if (avg)
                seCountAverage->setValue(q.FieldAsInteger(QStringLiteral("DEPTH")));
        }
        break;
    }
    case TTypeTMA::Account: {
        refreshBalansList(TMA);
        TTuvakQuery f;
        bindQuery(f, QStringLiteral("SELECT FORMULA, COMMENT_ FROM BAL_FORM WHERE BAL_CODE = :TMA"));
        if (open(f) && !f.Eof()) {
            E_Formula->setPlainText(fieldText(f, QStringLiteral("FORMULA")));
            M_Comment->setPlainText(fieldText(f, QStringLiteral("COMMENT_")));
        }
        break;
    }
    case TTypeTMA::Trans: {
        TTuvakQuery q;
        bindQuery(q, QStringLiteral("SELECT * FROM TRANS WHERE TMA = :TMA"));
        const bool row = open(q) && !q.Eof();
        {
            const QSignalBlocker b(CBAddInfo);
            CBAddInfo->setChecked(row);
        }
        if (row)
            for (QLineEdit *e : TransEdits) {
                const int i = q.FieldIndex(e->objectName());
                if (i < 0 || q.Field(i).IsNull())
                    continue;
                const QVariant v = q.Field(i).Value();
                e->setText(v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("dd.MM.yyyy"))
                                                               : q.Field(i).AsString());
            }
        Panel6->setVisible(CBAddInfo->isChecked());
        break;
    }
    default:
        break;
    }
}

void TTMAProp::loadLinkList(QTreeWidget *List, const QString &TMA, int Val)
{
    List->clear();
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral(
        "SELECT MAIN.TMA TMA, MAIN.NAME NAME, NAME_CP.NAME NAME_CP, NAME_KND.NAME KND_NAME, LINK_VAL, LV_TAG, "
        "NAME_TRANSP.NAME NAME_TRANSP FROM VALID_STATES JOIN MAIN ON MAIN.TMA = VALID_STATES.LINK_TMA "
        "JOIN NAME_CP ON NAME_CP.CP = MAIN.CP JOIN NAME_KND ON NAME_KND.KIND = MAIN.KIND "
        "LEFT JOIN NAME_TRANSP ON NAME_TRANSP.ID_TRANSP = VALID_STATES.LINK_VAL "
        "WHERE VALID_STATES.TMA = :TMA AND VALID_STATES.VAL = :VAL ORDER BY MAIN.TMA"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    q.SetVariable(QStringLiteral("VAL"), Val);
    if (!open(q))
        return;
    for (; !q.Eof(); q.Next()) {
        auto *item = new QTreeWidgetItem(List);
        item->setText(0, fieldText(q, QStringLiteral("TMA")));
        item->setData(0, Qt::UserRole, q.FieldAsInteger(QStringLiteral("LINK_VAL")));
        item->setText(1, fieldText(q, QStringLiteral("KND_NAME")));
        item->setText(2, fieldText(q, QStringLiteral("NAME_CP")) + QLatin1Char(' ') + fieldText(q, QStringLiteral("NAME")));
        const int tag = q.FieldAsInteger(QStringLiteral("LV_TAG"));
        if (tag == -2)
            item->setText(3, QStringLiteral("Без трансп. '") + fieldText(q, QStringLiteral("NAME_TRANSP")) +
                                 QLatin1Char('\''));
        else if (tag == 0)
            item->setText(3, q.FieldAsInteger(QStringLiteral("LINK_VAL")) == 0 ? QStringLiteral("Отключен")
                                                                               : QStringLiteral("Включен"));
        item->setData(3, Qt::UserRole, tag);
    }
}

void TTMAProp::cbNormSchemaChange()
{
    RBOnOff->setChecked(true);
    LShema->setStyleSheet(QStringLiteral("color: black"));
    if (cbNormSchema->currentIndex() < 0 || FTMA.isEmpty())
        return;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT SOFT_VAL FROM SHEMA WHERE TMA = :TMA AND CODE = :CODE"));
    q.SetVariable(QStringLiteral("TMA"), FTMA);
    q.SetVariable(QStringLiteral("CODE"), cbNormSchema->currentData().toInt());
    if (!open(q) || q.Eof())
        return;
    const QString v = numberText(q, QStringLiteral("SOFT_VAL"));
    (q.FieldAsFloat(QStringLiteral("SOFT_VAL")) != 0 ? RBOn : RBOff)->setChecked(true);
    LShema->setText(v == ESoftValue->text() ? QStringLiteral("Соответствует Нормальной Схеме")
                                            : QStringLiteral("Не Соответствует Нормальной Схеме"));
}

void TTMAProp::CBObjectChange()
{
    CBConnect->clear();
    if (CBObject->currentIndex() >= 0) {
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT ID_OBJECT, NAME FROM NAME_OBJECT WHERE CP = :CP ORDER BY NAME"));
        q.SetVariable(QStringLiteral("CP"), CBObject->currentData().toLongLong());
        if (open(q))
            fillCodes(CBConnect, q, QStringLiteral("ID_OBJECT"), QStringLiteral("NAME"));
    }
    SelectCode(CBConnect, ObjConnect.isEmpty() ? QVariant() : QVariant(ObjConnect));
}

void TTMAProp::refreshBalansList(const QString &TMA)
{
    // The list is filled anew: the trial value refreshes it again and again.
    BalansList->clear();
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT NAME_CP.NAME NMCP, MAIN.NAME NM, MAIN.SOFT_VAL SV, BALANS.TMA ADR "
                                "FROM BALANS JOIN MAIN ON MAIN.TMA = BALANS.TMA "
                                "LEFT JOIN NAME_CP ON NAME_CP.CP = MAIN.CP "
                                "WHERE BALANS.BAL_CODE = :TMA ORDER BY BALANS.TMA"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    BalansList->hide();
    if (open(q))
        for (; !q.Eof(); q.Next()) {
            auto *item = new QTreeWidgetItem(BalansList);
            item->setText(0, fieldText(q, QStringLiteral("ADR")));
            item->setText(1, fieldText(q, QStringLiteral("NMCP")) + QLatin1Char(' ') +
                                 fieldText(q, QStringLiteral("NM")));
            item->setText(2, FormatFloatSpec(QStringLiteral(".3"), q.FieldAsFloat(QStringLiteral("SV"))));
        }
    BalansList->show();
}

void TTMAProp::refreshKindPages()
{
    const QString tma = ETMA->text();
    const int kind = CodeOf(CBKind).toInt();
    const bool link = !tma.isEmpty() && !CodeOf(CBKind).isNull() && (kind == 910 || kind == 911) &&
                      (tma.startsWith(QLatin1Char('9')) || tma.startsWith(QLatin1Char('8')));
    const bool alarm =
        !tma.isEmpty() && !CodeOf(CBKind).isNull() && kind == 89 && tma.startsWith(QLatin1Char('0'));
    showPage(TSControllCP, link);
    showPage(tsGenAlarmContent, alarm);
    if (link && PCP) {
        QString sel;
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT H_CP FROM SIGNAL_RESPONCE WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), tma);
        if (open(q))
            for (; !q.Eof(); q.Next())
                sel += fieldText(q, QStringLiteral("H_CP")) + QLatin1Char(',');
        PCP->Refresh(QStringLiteral("SELECT NAME_CP.CP ADR, NAME_CP.NAME NAME, NAME_DIVISION.NAME PNAME "
                                    "FROM NAME_CP, NAME_DIVISION WHERE NAME_CP.DIVISION = NAME_DIVISION.DIVISION "
                                    "ORDER BY NAME_DIVISION.DIVISION, NAME_CP.NAME"),
                     QStringLiteral("Связь с КП"), sel);
    }
    if (alarm && PGAC) {
        QString sel;
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT CONTENT FROM GEN_ALARM_CONTENT WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), tma);
        if (open(q))
            for (; !q.Eof(); q.Next())
                sel += QLatin1Char('\'') + fieldText(q, QStringLiteral("CONTENT")) + QStringLiteral("',");
        PGAC->Refresh(ExtCheckTreeSignalsSql(), QStringLiteral("Контролируемые сигналы "), sel);
    }
}

void TTMAProp::showPage(QWidget *Page, bool On)
{
    // Qt's tab bar drops a pending layout when a tab is given the state it
    // already has, and a tab shown again while the pages are hidden keeps no
    // width: only changes are made.
    const int i = PageControl1->indexOf(Page);
    if (PageControl1->isTabVisible(i) != On)
        PageControl1->setTabVisible(i, On);
}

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
        SetEnabledDeep(page, BBSave->isEnabled(), 0);
        return;
    }
    BBSave->setEnabled(true);
    SetEnabledDeep(page, BBSave->isEnabled(), 65535);
    BBSaveRefr->setEnabled(false);
}

void TTMAProp::ShowPasport()
{
    if (PageControl1->currentWidget() != tsPasport)
        return;
    PassportPage->ShowPasport(ETMA->text(), vKind);
}

void TTMAProp::ShowHandMode()
{
    F_HAND->setChecked(F_HandVal > 0);
    static const QHash<int, QString> handCaptions = {{0, QStringLiteral("Ручной ввод")},
                                                      {1, QStringLiteral("По константе")},
                                                      {2, QStringLiteral("По графику")},
                                                      {4, QStringLiteral("Альтерн. замена")}};
    if (handCaptions.contains(F_HandVal))
        F_HAND->setText(handCaptions.value(F_HandVal));
}
