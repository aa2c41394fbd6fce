/*
 * Builds and takes apart the hexadecimal address string of a telemetry signal in a dialog with a
 * device tree and one page of fields per protocol. SetOldValue must be called before use: it
 * splits a given address by fixed digit positions into the fields. From then on a change in the
 * tree, the service number or a page field leads to GenerateAddress, which joins the fields again
 * in the same positions, while UpdatePages picks the page for the device and decides whether Save
 * is allowed. FBusy is the shared guard that keeps changes made by the code from being handled as
 * the user's. After acceptance GetHardAddress gives the result, and IECAddressForm hands out one
 * shared form.
 */
#include "addressing/IECAddress.h"

#include "addressing/AddrControls.h"
#include "addressing/DeviceTree.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace
{

// One row of the type list. Code is decimal text because it is both shown in brackets in the item
// and read back from there by ItemCode; Text is UTF-8.
struct TIecType {
    const char *Code;
    const char *Mnemonic;
    const char *Text;
};

// The types of IEC 60870-5-101 with their Russian names.
const TIecType kIecTypes[] = {
    {"1", "M_SP_NA_1", "Одноэлементная информация"},
    {"2", "M_SP_TA_1", "Одноэлементная информация с меткой времени"},
    {"3", "M_DP_NA_1", "Двухэлементная информация"},
    {"4", "M_DP_TA_1", "Двухэлементная информация с меткой времени"},
    {"5", "M_ST_NA_1", "Информация о положении отпаек"},
    {"6", "M_ST_TA_1", "Информация о положении отпаек с меткой времени"},
    {"7", "M_BO_NA_1", "Строка из 32 бит"},
    {"8", "M_BO_TA_1", "Строка из 32 бит с меткой времени"},
    {"9", "M_ME_NA_1", "Значение измеряемой величины, нормализованное значение"},
    {"10", "M_ME_TA_1", "Значение измеряемой величины, нормализованное значение с меткой времени"},
    {"11", "M_ME_NB_1", "Значение измеряемой величины, масштабированное значение"},
    {"12", "M_ME_TB_1", "Значение измеряемой величины, масштабированное значение с меткой времени"},
    {"13", "M_ME_NC_1", "Значение измеряемой величины, короткий формат с плавающей запятой"},
    {"14", "M_ME_TC_1", "Значение измеряемой величины, короткий формат с плавающей запятой с меткой времени"},
    {"15", "M_IT_NA_1", "Интегральная сумма"},
    {"16", "M_IT_TA_1", "Интегральная сумма с меткой времени"},
    {"17", "M_EP_TA_1", "Действие защиты с меткой времени"},
    {"18", "M_EP_TB_1", "Упакованная информация о срабатывании пусковых органов защиты с меткой времени"},
    {"19", "M_EP_TC_1", "Упакованная информация о срабатывании выходных цепей защиты с меткой времени"},
    {"20", "M_PS_NA_1", "Упакованная одноэлементная информация с указателем изменения состояния"},
    {"21", "M_ME_ND_1", "Значение измеряемой величины, нормализованное значение без описателя качества"},
    {"30", "M_SP_TB_1", "Одноэлементная информация с меткой времени CP56Время2а"},
    {"31", "M_DP_TB_1", "Двухэлементная информация с меткой времени CP56Время2а"},
    {"32", "M_ST_TB_1", "Информация о положении отпаек с меткой времени CP56Время2а"},
    {"33", "M_BO_TB_1", "Строка из 32 бит с меткой времени CP56Время2а"},
    {"34", "M_ME_TD_1",
     "Значение измеряемой величины, нормализованное значение с меткой времени CP56Время2а"},
    {"35", "M_ME_TE_1",
     "Значение измеряемой величины, масштабированное значение с меткой времени CP56Время2а"},
    {"36", "M_ME_TF_1",
     "Значение измеряемой величины, короткий формат с плавающей запятой с меткой времени CP56Время2а"},
    {"37", "M_IT_TB_1", "Интегральная сумма с меткой времени CP56Время2а"},
    {"38", "M_EP_TD_1", "Действие защиты с меткой времени CP56Время2а"},
    {"45", "C_SC_NA_1", "Однопозиционная команда"},
    {"46", "C_DC_NA_1", "Двухпозиционная команда"},
    {"47", "C_RC_NA_1", "Команда пошагового регулирования"},
    {"48", "C_SE_NA_1", "Команда уставки, нормализованное значение"},
    {"49", "C_SE_NB_1", "Команда уставки, масштабированное значение"},
    {"50", "C_SE_NC_1", "Команда уставки, короткий формат с плавающей запятой"},
    {"51", "C_BO_NA_1", "Строка из 32 бит"},
    {"58", "C_SC_NA_1", "Однопозиционная команда с временной меткой"},
    {"59", "C_DC_NA_1", "Двухпозиционная команда с временной меткой"},
    {"60", "C_RC_NA_1", "Команда пошагового регулирования с временной меткой"},
};

// The position in this array makes the code: element 0 becomes $A1 and element 6 becomes $A7.
// Reordering the rows would therefore change what an address means, and the loop in
// IECCommandItems has the length 7 written into it.
const char *const kRtuTypes[] = {"Две частоты и ТС.", " P  - активная мощность", " Q  - реактивнаям мощность",
                                 " Ia - ток, фаза A", " Ib - ток, фаза B",       " Ic - ток, фаза C",
                                 " U  - напруга."};

const QChar kQuote = u'"';

QLineEdit *edit(QWidget *owner, const char *name, int maxLength)
{
    auto *e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

QSpinBox *spin(QWidget *owner, const char *name, int maxValue)
{
    auto *s = new QSpinBox(owner);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, maxValue);
    return s;
}

// A list of long names takes the width its page gives it, not the width of
// its longest name, which would widen the dialog past the screen when the
// page comes up: the box shows what fits, the drop-down list the whole names.
QComboBox *namesBox(QWidget *owner, const char *name)
{
    auto *box = new QComboBox(owner);
    box->setObjectName(QLatin1String(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    return box;
}

// Value of a decimal field for the address, an empty field counting as 0. The decimal half of a
// pair is enough, since eAddressHexDec and setDecimal keep the hexadecimal half equal to it.
qint64 decimalOf(const QLineEdit *e)
{
    return e->text().isEmpty() ? 0 : e->text().toLongLong();
}

// QPointer turns null by itself when the form is deleted, so IECAddressForm can tell a live form
// from a deleted one.
QPointer<TfIECAddress> theForm;

} // namespace

// Builds the texts of the command list. The bracketed code at the front is the only link from an
// item back to its type, as ItemCode parses it out of the text; the padding to six characters
// lines up the mnemonics, "(1)   " with "(10)  ".
QStringList TfIECAddress::IECCommandItems()
{
    QStringList out;
    for (const TIecType &t : kIecTypes) {
        QString item = (QLatin1Char('(') + QLatin1String(t.Code) + QLatin1Char(')')).leftJustified(6) +
                       QLatin1String(t.Mnemonic) + QLatin1Char(' ') + kQuote + QString::fromUtf8(t.Text) +
                       kQuote;
        const int code = QString::fromLatin1(t.Code).toInt();
        if (code >= 30 && code <= 38)
            item += QLatin1Char(';');
        out << item;
    }
    // The digit after $A is decimal i + 1 but ItemCode reads the whole as hexadecimal, so $A1 to
    // $A7 are 161 to 167. This holds up to 9: a tenth entry would give $A10, which reads as 2576
    // and no longer fits the two digits of the type.
    for (int i = 0; i < 7; ++i)
        out << QStringLiteral("($A%1) RTU Кестрів  ").arg(i + 1) + kQuote + QString::fromUtf8(kRtuTypes[i]) +
                   kQuote;
    return out;
}

// Reads the number in the first pair of brackets, later brackets in the text being ignored. With a
// leading $ it is hexadecimal, otherwise decimal: "(30)  M_SP_TB_1" gives 30 and "($C0)
// Телеуправление" gives 192. Missing brackets, empty brackets or anything that is not a number
// give -1.
int TfIECAddress::ItemCode(const QString &item)
{
    const int a = int(item.indexOf(QLatin1Char('(')));
    const int b = int(item.indexOf(QLatin1Char(')')));
    if (a < 0 || b <= a)
        return -1;
    const QString t = item.mid(a + 1, b - a - 1).trimmed();
    bool ok = false;
    const int v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toInt(&ok, 16) : t.toInt(&ok);
    return ok ? v : -1;
}

// Tells control commands from monitoring types by the two command ranges of IEC 60870-5-101/104.
// The second range runs to 64 although the list above stops at 60. The $A1 to $A7 items, and -1
// from ItemCode, count as monitoring.
bool TfIECAddress::IsCommandCode(int code)
{
    return (code >= 45 && code <= 51) || (code >= 58 && code <= 64);
}

// The order matters here: iec_commands is copied from the full list in cbComName before
// SetOldValue first narrows that list. The two click handlers are then called by hand to set the
// enabled state of the fields. Their calls of GenerateAddress do nothing yet, because eResAddress
// is still empty.
TfIECAddress::TfIECAddress(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fIECAddress"));
    setWindowTitle(QStringLiteral("Получение физического адреса для сигнала"));
    buildForm();
    TTempTmp(this).LoadBounds();
    ID_PO = 0;
    LoadDevices();
    for (int i = 0; i < cbComName->count(); ++i)
        iec_commands << cbComName->itemText(i);
    chbSelect0Click();
    chbExecuteClick();
}

TfIECAddress::~TfIECAddress() = default;

// Both accept and reject end in done, so the window bounds are stored at each closing. The shared
// form is only hidden then and may live on until the program quits.
void TfIECAddress::done(int result)
{
    TTempTmp::SaveBoundsOnDestroy(this);
    QDialog::done(result);
}

QHBoxLayout *TfIECAddress::twinRow(QWidget *owner, QLineEdit *dec, QLineEdit *hex)
{
    auto *row = new QHBoxLayout;
    row->addWidget(dec);
    row->addWidget(new QLabel(QStringLiteral("$"), owner));
    row->addWidget(hex);
    twin(dec, hex);
    return row;
}

// Ties a decimal and a hexadecimal field into one number. The maps are filled in both directions,
// so the handlers can start from either field and find its partner, its base and its limit.
void TfIECAddress::twin(QLineEdit *dec, QLineEdit *hex)
{
    FTwins.insert(dec, hex);
    FTwins.insert(hex, dec);
    FIsHex.insert(dec, false);
    FIsHex.insert(hex, true);
    // The limit follows from the hexadecimal width, four bits a digit: 1 digit gives 15, 2 give
    // 255, 4 give 65535 and 6 give 16777215. The decimal field must be wide enough for that
    // number, or setDecimal would have its text cut.
    const qint64 limit = (qint64(1) << (4 * hex->maxLength())) - 1;
    FLimit.insert(dec, limit);
    FLimit.insert(hex, limit);
    dec->setValidator(new TDecimalDigits(dec));
    hex->setValidator(new THexDigits(hex));
    // The change handler catches typing and setText; the paste check hands over the whole pasted
    // text, so that pastedNumber can judge the number before the field's maximum length cuts it.
    for (QLineEdit *e : {dec, hex}) {
        connect(e, &QLineEdit::textChanged, this, [this, e] { eAddressHexDec(e); });
        new TLongPasteCheck(e, [this, e](const QString &whole) { pastedNumber(e, whole); });
    }
}

void TfIECAddress::buildForm()
{
    auto *top = new QVBoxLayout(this);
    lNameCP_TMA = new QLabel(this);
    lNameCP_TMA->setObjectName(QStringLiteral("lNameCP_TMA"));
    top->addWidget(lNameCP_TMA);
    auto *split = new QSplitter(this);
    top->addWidget(split, 1);

    auto *left = new QWidget(split);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    tbRefresh = new QPushButton(QStringLiteral("Обновить список"), left);
    tbRefresh->setObjectName(QStringLiteral("tbRefresh"));
    ll->addWidget(tbRefresh);
    tvPoints = new QTreeWidget(left);
    tvPoints->setObjectName(QStringLiteral("tvPoints"));
    tvPoints->setHeaderHidden(true);
    ll->addWidget(tvPoints);
    connect(tbRefresh, &QPushButton::clicked, this, &TfIECAddress::tbRefreshClick);
    connect(tvPoints, &QTreeWidget::currentItemChanged, this, [this] { tvPointsChange(); });

    PCProtocol = new QTabWidget(split);
    PCProtocol->setObjectName(QStringLiteral("PCProtocol"));
    // The pages are built before eResAddress and seSrvTelm exist, and GenerateAddress uses both.
    // The page builders therefore set their initial selections before they connect the signals; a
    // selection made after connecting could call GenerateAddress too early.
    tsIEC = buildIEC();
    tsModbus = buildModbus();
    tsPeliks = buildPeliks();
    tsHelp = new QLabel(QStringLiteral("Выберите устройство в дереве слева; страница его протокола "
                                       "собирает адрес из полей.\nПоля в двух видах (десятичном и "
                                       "шестнадцатеричном) связаны между собой."),
                        PCProtocol);
    tsHelp->setObjectName(QStringLiteral("tsHelp"));
    PCProtocol->addTab(tsIEC, QStringLiteral("МЭК 60870-5-101/104"));
    PCProtocol->addTab(tsModbus, QStringLiteral("MODBUS"));
    PCProtocol->addTab(tsPeliks, QStringLiteral("ПЕЛИКС ТМ 1.1"));
    PCProtocol->addTab(tsHelp, QStringLiteral("Помощь"));
    // Connected after the tabs are added: the first added tab becomes current and signals it, and
    // PCProtocolChange would then use pnBottom, which is created further down.
    connect(PCProtocol, &QTabWidget::currentChanged, this, [this] { PCProtocolChange(); });
    split->setStretchFactor(1, 1);
    tvPoints->setMinimumWidth(260);

    pnBottom = new QWidget(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    auto *bl = new QHBoxLayout(pnBottom);
    bl->addWidget(new QLabel(QStringLiteral("Номер сервиса ППД"), pnBottom));
    seSrvTelm = spin(pnBottom, "seSrvTelm", 15);
    bl->addWidget(seSrvTelm);
    bl->addWidget(new QLabel(QStringLiteral("Результирующий адрес"), pnBottom));
    eResAddress = edit(pnBottom, "eResAddress", 19);
    eResAddress->setReadOnly(true);
    // A pasted address longer than the field is said, not cut.
    new TLongPasteCheck(eResAddress, [](const QString &) {
        MessageDlgAtMouse(QStringLiteral("Неверное количество байт в адресе!"), mtInformation, {mbOK}, 0);
    });
    eResAddress->setMinimumWidth(320);
    bl->addWidget(eResAddress, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("Редактировать"), pnBottom);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    bl->addWidget(CheckBox1);
    top->addWidget(pnBottom);
    // The editor's text, not the value: emptying the field leaves the value
    // as it was but still rebuilds the address (service 0).
    connect(seSrvTelm->findChild<QLineEdit *>(), &QLineEdit::textChanged, this, &TfIECAddress::GenerateAddress);
    // Text typed by hand is not split back into the fields. The next rebuild from a protocol page
    // keeps just its first character and replaces the rest.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { eResAddress->setReadOnly(!on); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bbSave = new QPushButton(QStringLiteral("Установить"), this);
    bbSave->setObjectName(QStringLiteral("bbSave"));
    bbSave->setEnabled(false);
    bbExit = new QPushButton(QStringLiteral("Отменить"), this);
    bbExit->setObjectName(QStringLiteral("bbExit"));
    buttons->addWidget(bbSave);
    buttons->addWidget(bbExit);
    top->addLayout(buttons);
    connect(bbSave, &QPushButton::clicked, this, &TfIECAddress::bbSaveClick);
    connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 560);
}

// Builds the IEC page: type, ASDU address and object address, and below them pnTU, which
// SetOldValue shows only for control signals. The widths of the hexadecimal fields, 4 and 6, equal
// the digits GenerateAddress gives them in the address.
QWidget *TfIECAddress::buildIEC()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsIEC"));
    auto *l = new QVBoxLayout(page);
    auto *f = new QFormLayout;
    cbComName = namesBox(page, "cbComName");
    cbComName->addItems(IECCommandItems());
    cbComName->setCurrentIndex(-1);
    f->addRow(QStringLiteral("Тип команды"), cbComName);
    auto pair = [&](const QString &caption, QLineEdit *dec, QLineEdit *hex) {
        f->addRow(caption, twinRow(page, dec, hex));
    };
    eAddressASDU = edit(page, "eAddressASDU", 5);
    eASDU = edit(page, "eASDU", 4);
    pair(QStringLiteral("Адрес АСДУ"), eAddressASDU, eASDU);
    eAddressIOA = edit(page, "eAddressIOA", 8);
    eIOA = edit(page, "eIOA", 6);
    pair(QStringLiteral("Адрес объекта информации"), eAddressIOA, eIOA);
    l->addLayout(f);
    connect(cbComName, &QComboBox::currentIndexChanged, this, &TfIECAddress::GenerateAddress);

    pnTU = new QWidget(page);
    pnTU->setObjectName(QStringLiteral("pnTU"));
    // The qualifiers above the non-standard group, whose long title alone
    // is as wide as the page: side by side they would widen the dialog.
    auto *tl = new QVBoxLayout(pnTU);
    tl->setContentsMargins(0, 0, 0, 0);
    auto *qualifiers = new QHBoxLayout;
    rgQU = new TRadioGroup(QStringLiteral("QU"),
                           {QStringLiteral("По умолчанию"), QStringLiteral("Короткий импульс"),
                            QStringLiteral("Длинный импульс"), QStringLiteral("Постоянный выход")},
                           pnTU);
    rgQU->setObjectName(QStringLiteral("rgQU"));
    rgQU->SetItemIndex(0);
    rgSE =
        new TRadioGroup(QStringLiteral("S/E"), {QStringLiteral("Исполнение"), QStringLiteral("Выбор")}, pnTU);
    rgSE->setObjectName(QStringLiteral("rgSE"));
    rgSE->SetItemIndex(1);
    qualifiers->addWidget(rgQU);
    qualifiers->addWidget(rgSE);
    qualifiers->addStretch(1);
    tl->addLayout(qualifiers);
    connect(rgQU, &TRadioGroup::Clicked, this, &TfIECAddress::GenerateAddress);
    connect(rgSE, &TRadioGroup::Clicked, this, &TfIECAddress::GenerateAddress);

    gbNonStd =
        new QGroupBox(QStringLiteral("Нестандартное телеуправление (несоответствующее протоколу)"), pnTU);
    gbNonStd->setObjectName(QStringLiteral("gbNonStd"));
    auto *gl = new QFormLayout(gbNonStd);
    chbSelect0 = new QCheckBox(QStringLiteral("ТУ на"), gbNonStd);
    chbSelect0->setObjectName(QStringLiteral("chbSelect0"));
    gl->addRow(chbSelect0);
    auto gpair = [&](QFormLayout *into, QWidget *owner, const QString &caption, QLineEdit *dec,
                     QLineEdit *hex) {
        into->addRow(caption, twinRow(owner, dec, hex));
    };
    eIOAS0_10 = edit(gbNonStd, "eIOAS0_10", 8);
    eIOAS0_16 = edit(gbNonStd, "eIOAS0_16", 6);
    gpair(gl, gbNonStd, QStringLiteral("Отключение"), eIOAS0_10, eIOAS0_16);
    gbExecute = new QGroupBox(gbNonStd);
    gbExecute->setObjectName(QStringLiteral("gbExecute"));
    auto *el = new QFormLayout(gbExecute);
    chbExecute = new QCheckBox(QStringLiteral("ИСПОЛНЕНИЕ"), gbExecute);
    chbExecute->setObjectName(QStringLiteral("chbExecute"));
    el->addRow(chbExecute);
    eIOAE1_10 = edit(gbExecute, "eIOAE1_10", 8);
    eIOAE1_16 = edit(gbExecute, "eIOAE1_16", 6);
    gpair(el, gbExecute, QStringLiteral("Включить"), eIOAE1_10, eIOAE1_16);
    eIOAE0_10 = edit(gbExecute, "eIOAE0_10", 8);
    eIOAE0_16 = edit(gbExecute, "eIOAE0_16", 6);
    gpair(el, gbExecute, QStringLiteral("Отключить"), eIOAE0_10, eIOAE0_16);
    gl->addRow(gbExecute);
    tl->addWidget(gbNonStd);
    l->addWidget(pnTU);
    l->addStretch(1);
    // Connected to clicked, which setChecked does not emit. SetOldValue and updateExecuteGroup can
    // thus change the boxes without running the click handlers, and must bring the enabled state
    // of the fields up to date themselves.
    connect(chbSelect0, &QCheckBox::clicked, this, &TfIECAddress::chbSelect0Click);
    connect(chbExecute, &QCheckBox::clicked, this, &TfIECAddress::chbExecuteClick);
    pnTU->setVisible(false);
    return page;
}

// Builds the MODBUS page. Register, two offsets and two lengths take 4, 2, 2, 1 and 1 hexadecimal
// digits, ten in all, the same room that the ASDU and object addresses take on the IEC page.
QWidget *TfIECAddress::buildModbus()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsModbus"));
    auto *l = new QVBoxLayout(page);
    auto *f = new QFormLayout;
    auto pair = [&](const QString &caption, QLineEdit *dec, QLineEdit *hex) {
        f->addRow(caption, twinRow(page, dec, hex));
    };
    eRegister10 = edit(page, "eRegister10", 5);
    eRegister16 = edit(page, "eRegister16", 4);
    pair(QStringLiteral("Начальный РЕГИСТР"), eRegister10, eRegister16);
    eDate10 = edit(page, "eDate10", 3);
    eDate16 = edit(page, "eDate16", 2);
    pair(QStringLiteral("Смещение ВРЕМЯ"), eDate10, eDate16);
    eData10 = edit(page, "eData10", 3);
    eData16 = edit(page, "eData16", 2);
    pair(QStringLiteral("Смещение ДАННЫЕ"), eData10, eData16);
    // A length has a single hexadecimal digit in the address, so the limit set by twin is 15
    // although the decimal field would accept two digits such as 99.
    eDateB10 = edit(page, "eDateB10", 2);
    eDateB16 = edit(page, "eDateB16", 1);
    pair(QStringLiteral("Длина ВРЕМЯ"), eDateB10, eDateB16);
    eDataB10 = edit(page, "eDataB10", 2);
    eDataB16 = edit(page, "eDataB16", 1);
    pair(QStringLiteral("Длина  ДАННЫЕ"), eDataB10, eDataB16);
    l->addLayout(f);
    rgModbusTU = new TRadioGroup(
        QStringLiteral("Контроль телеуправления "),
        {QStringLiteral("Не котролироать"), QStringLiteral("Контролировать прохождение")}, page);
    rgModbusTU->setObjectName(QStringLiteral("rgModbusTU"));
    rgModbusTU->SetItemIndex(0);
    connect(rgModbusTU, &TRadioGroup::Clicked, this, &TfIECAddress::GenerateAddress);
    l->addWidget(rgModbusTU);
    l->addStretch(1);
    return page;
}

QWidget *TfIECAddress::buildPeliks()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsPeliks"));
    auto *l = new QVBoxLayout(page);
    auto *f = new QFormLayout;
    cbPeliks = namesBox(page, "cbPeliks");
    // The items follow the bracketed form that ItemCode reads. Their order matters too:
    // SetOldValue picks an item by index, 0 to 2 from the first character of TMA and 3 for
    // control.
    cbPeliks->addItems({QStringLiteral("(1)   Телесигнализация"), QStringLiteral("(2)   Телеизмерения"),
                        QStringLiteral("(3)   Телеизмерения интегральные (импульсные счетчики)"),
                        QStringLiteral("($C0)   Телеуправление")});
    cbPeliks->setCurrentIndex(-1);
    f->addRow(QStringLiteral("Тип сигнала"), cbPeliks);
    connect(cbPeliks, &QComboBox::currentIndexChanged, this, &TfIECAddress::GenerateAddress);
    auto pair = [&](QLabel *label, QLineEdit *dec, QLineEdit *hex) {
        f->addRow(label, twinRow(page, dec, hex));
    };
    lMls = new QLabel(QStringLiteral("Время в млс.  для ТУ. 0 -  по умолчанию"), page);
    lMls->setObjectName(QStringLiteral("lMls"));
    Emls = edit(page, "Emls", 5);
    Emls16 = edit(page, "Emls16", 4);
    pair(lMls, Emls, Emls16);
    eChanal = edit(page, "eChanal", 8);
    eChanal16 = edit(page, "eChanal16", 6);
    pair(new QLabel(QStringLiteral("№ канала в группе"), page), eChanal, eChanal16);
    eGroup = edit(page, "eGroup", 8);
    eGroup16 = edit(page, "eGroup16", 6);
    pair(new QLabel(QStringLiteral("№ группы каналов"), page), eGroup, eGroup16);
    // Channel and group take one byte each in the address.
    for (QLineEdit *e : {eChanal, eChanal16, eGroup, eGroup16})
        FLimit.insert(e, 0xFF);
    l->addLayout(f);

    gbExchange = new QGroupBox(QStringLiteral("  ОБМЕН ПУ-ПУ  "), page);
    gbExchange->setObjectName(QStringLiteral("gbExchange"));
    auto *xl = new QFormLayout(gbExchange);
    // The ranges keep each number within its place in the address: one hexadecimal digit for the
    // first two, two digits for the other three. The maximum of 2 for seppC matches the two fields
    // sepp1 and sepp2.
    seppC = spin(gbExchange, "seppC", 2);
    sekpN = spin(gbExchange, "sekpN", 3);
    sekpKP = spin(gbExchange, "sekpKP", 63);
    sepp1 = spin(gbExchange, "sepp1", 63);
    sepp2 = spin(gbExchange, "sepp2", 63);
    lpp1 = new QLabel(QStringLiteral("№ первого"), gbExchange);
    lpp1->setObjectName(QStringLiteral("lpp1"));
    lpp2 = new QLabel(QStringLiteral("№ второго"), gbExchange);
    lpp2->setObjectName(QStringLiteral("lpp2"));
    xl->addRow(QStringLiteral("Число промежуточных пунктов ПУ-НУ"), seppC);
    xl->addRow(QStringLiteral("Номер направления конечного ПУ-НУ"), sekpN);
    xl->addRow(QStringLiteral("Адрес устройства КП"), sekpKP);
    xl->addRow(lpp1, sepp1);
    xl->addRow(lpp2, sepp2);
    for (QSpinBox *s : {seppC, sekpN, sekpKP, sepp1, sepp2})
        connect(s, &QSpinBox::valueChanged, this, &TfIECAddress::GenerateAddress);
    gbExchange->setVisible(false);
    l->addWidget(gbExchange);
    l->addStretch(1);
    return page;
}

// The search is recursive and also finds the editors inside the spin boxes of the Peliks page.
// SetOldValue clears them with the rest, which is why it sets those spin boxes to 0 straight
// afterwards.
QList<QLineEdit *> TfIECAddress::pageEdits() const
{
    QList<QLineEdit *> out;
    for (QWidget *p : {tsIEC, tsModbus, tsPeliks})
        out << p->findChildren<QLineEdit *>();
    return out;
}

// The record of the current node if it is a device, otherwise null: nothing selected, a node
// without a record and the levels 0 to 3 are treated alike. The pointer belongs to the node and
// must not be kept across LoadDevices.
const TDeviceNodeData *TfIECAddress::selectedDevice() const
{
    const TDeviceNodeData *d = DeviceNodeData(tvPoints->currentItem());
    return d && d->Level == 4 ? d : nullptr;
}

void TfIECAddress::LoadDevices()
{
    FillDeviceTree(this, tvPoints, true, true);
}

// Writes a number into both fields of a pair without starting the handlers. The previous FBusy is
// put back rather than cleared, because SetOldValue calls this many times and must stay guarded
// until its end.
void TfIECAddress::setDecimal(QLineEdit *dec, qint64 value)
{
    const bool busy = FBusy;
    FBusy = true;
    dec->setText(QString::number(value));
    if (QLineEdit *hex = FTwins.value(dec))
        hex->setText(QString::number(value, 16).toUpper());
    FBusy = busy;
}

// Carries an edit over to the partner field and rebuilds the address. FBusy is set meanwhile,
// since setText on either field emits textChanged and would come straight back here.
void TfIECAddress::eAddressHexDec(QLineEdit *changed)
{
    if (FBusy)
        return;
    FBusy = true;
    QLineEdit *partner = FTwins.value(changed);
    if (FIsHex.value(changed) && changed->text() != changed->text().toUpper())
        changed->setText(changed->text().toUpper());
    const QString t = changed->text();
    if (t.isEmpty()) {
        partner->clear();
    } else {
        bool ok = false;
        const qint64 v = t.toLongLong(&ok, FIsHex.value(changed) ? 16 : 10);
        if (ok && v > FLimit.value(changed, std::numeric_limits<qint64>::max())) {
            // The address has no room for it: refused, the field keeps its value.
            bool had = false;
            // The partner has not been touched yet, so it still holds the last accepted number. If
            // 70000 is typed where 65535 is the limit and the partner shows FF, the field goes
            // back to 255. An empty partner means that the field becomes empty again.
            const qint64 old = partner->text().toLongLong(&had, FIsHex.value(partner) ? 16 : 10);
            const QString kept = !had                    ? QString()
                                 : FIsHex.value(changed) ? QString::number(old, 16).toUpper()
                                                         : QString::number(old);
            changed->setText(kept);
            // The guard is released before the message box, which runs its own event loop. The
            // address is not rebuilt, as the number is the same as before.
            FBusy = false;
            sayOutOfRange(changed, t, kept);
            return;
        }
        if (!ok || v < 0) {
            changed->setText(QStringLiteral("0"));
            partner->setText(QStringLiteral("0"));
        } else {
            partner->setText(FIsHex.value(changed) ? QString::number(v) : QString::number(v, 16).toUpper());
        }
    }
    // Must come before the call, because GenerateAddress returns at once while FBusy is set.
    FBusy = false;
    GenerateAddress();
}

// Takes a pasted number as a whole or refuses it as a whole. With a limit of 65535, "0000123" ends
// as 123, while "123456" is refused with a message instead of being cut to 12345. The final
// setText runs eAddressHexDec, which fills the partner and rebuilds the address.
void TfIECAddress::pastedNumber(QLineEdit *field, QString whole)
{
    const bool hex = FIsHex.value(field);
    if (hex)
        whole = whole.toUpper();
    // What the field's own filter refuses is not taken, as a shorter paste.
    int at = 0;
    if (field->validator() && field->validator()->validate(whole, at) == QValidator::Invalid)
        return;
    bool ok = false;
    const qint64 v = whole.toLongLong(&ok, hex ? 16 : 10);
    // Digits too many for a 64-bit number are above any limit too.
    if (!ok || v < 0 || v > FLimit.value(field, std::numeric_limits<qint64>::max())) {
        sayOutOfRange(field, whole, field->text());
        return;
    }
    // The value fits: the zeros before it, past the field's width, go.
    field->setText(hex ? QString::number(v, 16).toUpper() : QString::number(v));
}

// Reports a refused number with the limit in both notations and says what the field holds now.
// Callers pass the kept text themselves, since one has just restored it and the other never
// changed the field.
void TfIECAddress::sayOutOfRange(QLineEdit *field, const QString &value, const QString &kept)
{
    const qint64 limit = FLimit.value(field, std::numeric_limits<qint64>::max());
    MessageDlgAtMouse(QStringLiteral("Значение %1 вне допустимых пределов: от 0 до %2 ($%3).\r\n%4")
                          .arg(value)
                          .arg(limit)
                          .arg(QString::number(limit, 16).toUpper())
                          .arg(kept.isEmpty() ? QStringLiteral("Поле остаётся пустым.")
                                              : QStringLiteral("В поле остаётся %1.").arg(kept)),
                      mtWarning, {mbOK}, 0);
}

// Loads an address into all pages at once, as the device's protocol may not be known. Positions
// count from 1: lead digit 1, service 2, device 3 to 7, type 8 to 9, and protocol fields from 10
// on. The form is reused between calls, so leftovers of the previous address must be cleared or
// overwritten here.
void TfIECAddress::SetOldValue(const QString &h_tma, bool tu, const QString &TMA)
{
    FBusy = true;
    ID_PO = 0;
    for (QLineEdit *e : pageEdits())
        e->clear();
    for (QSpinBox *s : {seppC, sekpN, sekpKP, sepp1, sepp2})
        s->setValue(0);
    set_tu = tu;
    // Widened first: after an earlier call for a monitoring signal the field holds at most 19
    // characters and would cut a control address.
    eResAddress->setMaxLength(40);
    eResAddress->setText(h_tma);
    const int t = tu ? 1 : 0;
    // A monitoring address has exactly 19 characters, a control address 20 to 39. The latter
    // arrives without its lead digit; the 3 put in front below makes both kinds use the same
    // positions. bbSaveClick takes it off again.
    if (!h_tma.isEmpty() && (h_tma.size() < 19 + t || h_tma.size() > 19 + 20 * t)) {
        eResAddress->clear();
        MessageDlgAtMouse(QStringLiteral("Неверное количество байт в адресе!"), mtInformation, {mbOK}, 0);
    } else if (tu && !h_tma.isEmpty()) {
        eResAddress->setText(QLatin1Char('3') + h_tma);
    }
    if (eResAddress->text().isEmpty())
        eResAddress->setText(tu ? QStringLiteral("300000000000000000000")
                                : QStringLiteral("0000000000000000000"));
    eResAddress->setMaxLength(19 + 21 * t);
    const QString h = eResAddress->text();

    seSrvTelm->setValue(HexPart(h, 2, 1));
    // The selection is dropped first, so that an address whose device is not in the tree leaves
    // nothing selected instead of the previous device.
    tvPoints->setCurrentItem(nullptr);
    if (QTreeWidgetItem *n = FindDeviceNode(tvPoints, HexPart(h, 3, 5))) {
        tvPoints->setCurrentItem(n);
        ID_PO = DeviceNodeData(n)->HasPO;
    }
    // Refilled from the full copy with either the commands or the monitoring types. A type from
    // the other group is therefore not found below, and the list stays without a selection.
    cbComName->clear();
    for (const QString &item : iec_commands)
        if (IsCommandCode(ItemCode(item)) == tu)
            cbComName->addItem(item);
    setDecimal(eAddressASDU, HexPart(h, 10, 4));
    setDecimal(eAddressIOA, HexPart(h, 14, 6));
    const int type = HexPart(h, 8, 2);
    cbComName->setCurrentIndex(-1);
    for (int i = 0; i < cbComName->count(); ++i)
        if (ItemCode(cbComName->itemText(i)) == type) {
            cbComName->setCurrentIndex(i);
            break;
        }
    // The boxes show what this address carries, never the previous call's state.
    chbSelect0->setChecked(false);
    chbExecute->setChecked(false);
    if (IsCommandCode(type) && h.size() > 20) {
        // The control part starts at position 20 and its make-up follows from the length alone. 21
        // characters hold just the qualifier byte, 27 hold one 6-digit address before it, and 39
        // hold three. The strict comparisons leave the qualifier out of the addresses: with 27
        // characters, 26 < 27 passes the first test and 38 < 27 fails the second.
        int p = 20;
        if (p + 6 < h.size()) {
            setDecimal(eIOAS0_10, HexPart(h, p, 6));
            chbSelect0->setChecked(true);
            p += 6;
        }
        if (p + 12 < h.size()) {
            setDecimal(eIOAE1_10, HexPart(h, p, 6));
            setDecimal(eIOAE0_10, HexPart(h, p + 6, 6));
            p += 12;
            chbExecute->setChecked(true);
        }
        // The top bit is S/E and the five bits above the lowest two are QU. 0x8C gives S/E 1 and
        // 140 / 4 = 35, masked to 3. The group has four choices, so larger QU values show as the
        // last one.
        const int q = HexPart(h, p, 2);
        rgSE->SetItemIndex((q >> 7) & 1);
        rgQU->SetItemIndex(std::min((q / 4) & 31, 3));
    }
    setDecimal(eRegister10, HexPart(h, 10, 4));
    setDecimal(eDate10, HexPart(h, 14, 2));
    setDecimal(eData10, HexPart(h, 16, 2));
    setDecimal(eDateB10, HexPart(h, 18, 1));
    setDecimal(eDataB10, HexPart(h, 19, 1));
    rgModbusTU->setVisible(tu);
    if (h.size() == 21)
        rgModbusTU->SetItemIndex(HexPart(h, 21, 1));

    const QChar first = TMA.isEmpty() ? QLatin1Char('0') : TMA.at(0);
    if (tu)
        cbPeliks->setCurrentIndex(3);
    else if (first >= u'0' && first <= u'2')
        cbPeliks->setCurrentIndex(first.unicode() - u'0');
    // The same digits read as Peliks fields: 14 and 15 were part of the object address for IEC.
    // The numbers of the intermediate points are present only as far as the count in seppC says.
    seppC->setValue(HexPart(h, 14, 1));
    sekpN->setValue(HexPart(h, 15, 1));
    sekpKP->setValue(HexPart(h, 20, 2));
    if (seppC->value() > 0)
        sepp1->setValue(HexPart(h, 22, 2));
    if (seppC->value() > 1)
        sepp2->setValue(HexPart(h, 24, 2));
    showIntermediate();
    setDecimal(Emls, HexPart(h, 10, 4));
    setDecimal(eChanal, HexPart(h, 16, 2));
    setDecimal(eGroup, HexPart(h, 18, 2));
    lMls->setVisible(tu);
    Emls->setVisible(tu);
    Emls16->setVisible(tu);
    cbPeliks->setEnabled(!tu);
    pnTU->setVisible(tu);
    FBusy = false;
    // Called once FBusy is cleared, as the pages now have to match the selected device;
    // UpdatePages guards itself. updateExecuteGroup comes after the boxes and S/E have been set,
    // since it derives the enabled fields from them.
    UpdatePages();
    updateExecuteGroup();
    // The address shown is still the one that was passed in. Save becomes available when
    // GenerateAddress has run and UpdatePages finds the fields complete.
    bbSave->setEnabled(false);
}

void TfIECAddress::showIntermediate()
{
    lpp1->setVisible(seppC->value() > 0);
    sepp1->setVisible(seppC->value() > 0);
    lpp2->setVisible(seppC->value() > 1);
    sepp2->setVisible(seppC->value() > 1);
}

// Keeps the rule that the execute addresses are present only together with the select address and
// with S/E on its second choice. SetOldValue depends on it: a control part with the two execute
// addresses alone would be 33 characters long, and the first of them would be read as the select
// address.
void TfIECAddress::updateExecuteGroup()
{
    gbExecute->setVisible(rgSE->ItemIndex() == 1);
    // isHidden tells whether the group itself was hidden. isVisible would also be false while the
    // dialog or the page is off screen, and would clear the box during loading.
    if (gbExecute->isHidden() || !chbSelect0->isChecked())
        chbExecute->setChecked(false);
    const bool sel = chbSelect0->isChecked();
    eIOAS0_10->setEnabled(sel);
    eIOAS0_16->setEnabled(sel);
    const bool ex = chbExecute->isChecked();
    for (QLineEdit *e : {eIOAE1_10, eIOAE1_16, eIOAE0_10, eIOAE0_16})
        e->setEnabled(ex);
}

// Shows the page that belongs to the selected device's protocol and returns whether the address
// may be saved: a device whose number fits, a known protocol, a service number and the required
// fields filled in.
bool TfIECAddress::UpdatePages()
{
    const TDeviceNodeData *d = selectedDevice();
    if (d)
        ID_PO = d->HasPO;
    PCProtocol->setVisible(d != nullptr);
    const int real = d ? d->DeviceRealType : 0;
    const bool modbus = real == 2 || real == 3;
    const bool iec = real == 101 || real == 104 || real == 1011 || real == 1041;
    const bool peliks = real == 7;
    // Showing and hiding pages moves the current page: no address is built meanwhile.
    const bool busy = FBusy;
    FBusy = true;
    PCProtocol->setTabVisible(PCProtocol->indexOf(tsModbus), modbus);
    PCProtocol->setTabVisible(PCProtocol->indexOf(tsIEC), iec);
    PCProtocol->setTabVisible(PCProtocol->indexOf(tsPeliks), peliks);
    // Stays null for a protocol type outside the three groups, and for no device; Save is then
    // refused below.
    QWidget *visible = modbus ? tsModbus : iec ? tsIEC : peliks ? tsPeliks : nullptr;
    if (visible)
        PCProtocol->setCurrentWidget(visible);
    // Restored, not cleared: GenerateAddress calls this with the guard set and must keep it, while
    // SetOldValue calls it with the guard off.
    FBusy = busy;
    pnBottom->setVisible(!d || PCProtocol->currentWidget() != tsHelp);
    gbExchange->setVisible(set_tu && ID_PO > 0);
    if (!d || !deviceFits(d) || seSrvTelm->text().isEmpty() || !visible)
        return false;
    if (iec)
        return !eAddressASDU->text().isEmpty() && !eAddressIOA->text().isEmpty() &&
               cbComName->currentIndex() >= 0;
    if (modbus)
        return !eRegister16->text().isEmpty() && !eData16->text().isEmpty() && !eDataB16->text().isEmpty() &&
               !eDate16->text().isEmpty() && !eDateB16->text().isEmpty();
    return cbPeliks->currentIndex() >= 0 && !Emls->text().isEmpty() && !Emls16->text().isEmpty() &&
           !eChanal->text().isEmpty() && !eChanal16->text().isEmpty();
}

// Builds the address from the current page. An empty result field means that no address has been
// loaded yet, and the lead digit, which is taken over from there, would be missing. If the page is
// not a visible protocol tab, the text stays as it was.
void TfIECAddress::GenerateAddress()
{
    if (FBusy || eResAddress->text().isEmpty())
        return;
    FBusy = true;
    const QString lead = eResAddress->text().left(1);
    const int service = seSrvTelm->text().isEmpty() ? 0 : seSrvTelm->value() & 15;
    const TDeviceNodeData *d = selectedDevice();
    // A number above 0xFFFFF has no place in five digits, so the old text is left and Save is
    // switched off. Without a device deviceFits is true, and the number is taken as 0.
    if (!deviceFits(d)) {
        bbSave->setEnabled(false);
        FBusy = false;
        return;
    }
    const int device = d ? d->DeviceID : 0;
    const QString head = lead + HexField(service, 1) + HexField(device, 5);
    QWidget *page = PCProtocol->currentWidget();
    const bool shown = PCProtocol->isTabVisible(PCProtocol->indexOf(page));
    QString text = eResAddress->text();
    if (page == tsIEC && shown) {
        // Must run before the boxes are read below, because changing S/E can uncheck the execute
        // box.
        updateExecuteGroup();
        // For example, type 30, ASDU 1 and object 1000 give 1E, 0001 and 0003E8, which with the 7
        // characters of the head make 19.
        const int code = cbComName->currentIndex() >= 0 ? ItemCode(cbComName->currentText()) : 0;
        text = head + HexField(code, 2) + HexField(decimalOf(eAddressASDU), 4) +
               HexField(decimalOf(eAddressIOA), 6);
        if (set_tu) {
            if (chbSelect0->isChecked())
                text += HexField(decimalOf(eIOAS0_10), 6);
            if (chbExecute->isChecked())
                text += HexField(decimalOf(eIOAE1_10), 6) + HexField(decimalOf(eIOAE0_10), 6);
            // The reverse of the split in SetOldValue: S/E 1 with QU 3 gives 0x80 | 0x0C = 0x8C. A
            // group without a selection has index -1, which max turns into 0 before the shift.
            const int q = (rgSE->ItemIndex() == 1 ? 0x80 : 0) | (std::max(rgQU->ItemIndex(), 0) << 2);
            text += HexField(q, 2);
        }
    } else if (page == tsModbus && shown) {
        // The type digits are always 00 here; the ten digits of the page follow, so the length is
        // again 19, or 21 with the control choice.
        text = head + QStringLiteral("00") + HexField(decimalOf(eRegister10), 4) +
               HexField(decimalOf(eDate10), 2) + HexField(decimalOf(eData10), 2) +
               HexField(decimalOf(eDateB10), 1) + HexField(decimalOf(eDataB10), 1);
        if (set_tu)
            text += HexField(std::max(rgModbusTU->ItemIndex(), 0), 2);
    } else if (page == tsPeliks && shown) {
        const int type = cbPeliks->currentIndex() >= 0 ? ItemCode(cbPeliks->currentText()) : 0;
        const QString ms = HexField(decimalOf(Emls), 4);
        const QString tail = HexField(decimalOf(eChanal), 2) + HexField(decimalOf(eGroup), 2);
        showIntermediate();
        // isVisibleTo asks whether the group is shown within its page, so the answer does not
        // depend on the dialog being on screen. With the group shown the address has 21, 23 or 25
        // characters for 0, 1 or 2 intermediate points; without it 19, or 21 for control.
        if (gbExchange->isVisibleTo(tsPeliks)) {
            text = head + HexField(type, 2) + ms + HexField(seppC->value(), 1) + HexField(sekpN->value(), 1) +
                   tail + HexField(sekpKP->value(), 2);
            if (seppC->value() > 0)
                text += HexField(sepp1->value(), 2);
            if (seppC->value() > 1)
                text += HexField(sepp2->value(), 2);
        } else {
            text = head + HexField(type, 2) + ms + QStringLiteral("00") + tail;
            if (set_tu)
                text += QStringLiteral("00");
        }
    }
    eResAddress->setText(text);
    bbSave->setEnabled(UpdatePages());
    FBusy = false;
}

// Null counts as fitting, so callers that need a device must test for one separately. The upper
// bound 1048575 is the largest number of five hexadecimal digits.
bool TfIECAddress::deviceFits(const TDeviceNodeData *d) const
{
    return !d || (d->DeviceID >= 0 && d->DeviceID <= 0xFFFFF);
}

// Switching on fills an empty address with 0, so the digits added to the address match what the
// fields show. Switching off takes the execute box with it. chbExecuteClick finishes the work for
// both boxes, ending in a single rebuild.
void TfIECAddress::chbSelect0Click()
{
    const bool on = chbSelect0->isChecked();
    if (on && (eIOAS0_10->text().isEmpty() || eIOAS0_16->text().isEmpty()))
        setDecimal(eIOAS0_10, 0);
    if (!on)
        chbExecute->setChecked(false);
    chbExecuteClick();
}

void TfIECAddress::chbExecuteClick()
{
    if (chbExecute->isChecked()) {
        if (eIOAE1_10->text().isEmpty() || eIOAE1_16->text().isEmpty())
            setDecimal(eIOAE1_10, 0);
        if (eIOAE0_10->text().isEmpty() || eIOAE0_16->text().isEmpty())
            setDecimal(eIOAE0_10, 0);
    }
    updateExecuteGroup();
    GenerateAddress();
}

// Reacts to a selection made by the user; SetOldValue selects under FBusy and sets ID_PO itself.
// The exchange group is shown or hidden before GenerateAddress, which chooses the Peliks layout by
// its visibility.
void TfIECAddress::tvPointsChange()
{
    if (FBusy)
        return;
    if (const TDeviceNodeData *d = selectedDevice()) {
        ID_PO = d->HasPO;
        if (d->DeviceRealType == 7)
            gbExchange->setVisible(set_tu && ID_PO > 0);
        // Five digits would keep only the low part and name another device.
        if (!deviceFits(d))
            MessageDlgAtMouse(QStringLiteral("Номер устройства %1 не помещается в адрес (не более %2).")
                                  .arg(d->DeviceID)
                                  .arg(0xFFFFF),
                              mtWarning, {mbOK}, 0);
    }
    GenerateAddress();
}

void TfIECAddress::PCProtocolChange()
{
    // Done even while FBusy is set, so the bottom row also follows page changes made by the code;
    // only the rebuild is held back.
    pnBottom->setVisible(PCProtocol->isHidden() || PCProtocol->currentWidget() != tsHelp);
    if (!FBusy)
        GenerateAddress();
}

// The reload replaces the nodes, and selecting the root leaves no device chosen, so Save goes off
// until the user picks one again. GenerateAddress is called directly as well, because selecting a
// node that is already current sends no signal.
void TfIECAddress::tbRefreshClick()
{
    LoadDevices();
    tvPoints->setCurrentItem(tvPoints->topLevelItem(0));
    GenerateAddress();
}

void TfIECAddress::bbSaveClick()
{
    // Takes off the lead digit that control addresses have only inside the dialog. At most 39 of
    // the 40 characters remain, the same upper length that SetOldValue accepts.
    if (set_tu)
        eResAddress->setText(eResAddress->text().mid(1, 39));
    accept();
}

// Meant to be read after acceptance: following a cancel, a control address here still has its lead
// digit.
QString TfIECAddress::GetHardAddress() const
{
    return eResAddress->text();
}

// Creates the form on first use and returns the same one afterwards, with the state of the last
// call still in it. It has no parent, so its deletion is tied to the end of the application; a
// call after that would create a new one.
TfIECAddress *IECAddressForm()
{
    if (!theForm) {
        theForm = new TfIECAddress;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, theForm.data(), &QObject::deleteLater);
    }
    return theForm;
}
