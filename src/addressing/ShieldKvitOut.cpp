/*
 * Lets the user compose the address of a shield indicator from a controller number, an indicator
 * number, an option digit and a device picked in a tree. LoadDevices fills the tree, SetKvit_out
 * splits an existing address back into the controls, and every edit runs BuildAddress, which
 * decides whether the choice can be saved and writes the joined text to eResAddress. FLoading
 * holds that text back while the controls are being set from code. One dialog, made on first
 * request, serves all callers, so SetKvit_out resets its inputs before each use.
 */
#include "addressing/ShieldKvitOut.h"

#include "addressing/DeviceTree.h"
#include "foundation/ErrorOra.h"
#include "foundation/TempTmp.h"
#include "foundation/db/OracleBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Turns null by itself when the form is deleted, so ShieldKvitOutForm never returns a dangling
// pointer.
QPointer<TFShieldKvitOut> theForm;

// The range starts at 0 although BuildAddress wants at least 1 for controller and indicator: 0
// serves SetKvit_out as "not set".
QSpinBox *spin(QWidget *owner, const char *name, int maxValue, int value)
{
    auto *s = new QSpinBox(owner);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, maxValue);
    s->setValue(value);
    return s;
}

QLineEdit *readOnly(QWidget *owner, const char *name)
{
    auto *e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

// Modes whose option digit is the inversion flag, 0 or 1. Keep them apart from those of
// isValueIndicator: SetKvit_out tests this group first.
bool isTwoColour(int mode)
{
    return mode == 2 || mode == 12 || mode == 14;
}
// Modes whose option digit is the number of decimals, taken from seZnak.
bool isValueIndicator(int mode)
{
    return mode == 3 || mode == 13 || mode == 15;
}

} // namespace

// Fixed layout: three decimal digits, two decimal digits, one option digit, then the device in
// upper-case hex, at least two digits. Controller 12, indicator 5, option 1, device 42 give
// "0120512A". SetKvit_out cuts the text at these same positions, so change both together.
QString TFShieldKvitOut::IndicatorAddress(int controller, int indicator, int option, int device)
{
    return QStringLiteral("%1%2%3%4")
        .arg(controller, 3, 10, QLatin1Char('0'))
        .arg(indicator, 2, 10, QLatin1Char('0'))
        .arg(option, 1, 10, QLatin1Char('0'))
        .arg(QString::number(uint(device), 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

TFShieldKvitOut::TFShieldKvitOut(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FShieldKvitOut"));
    setWindowTitle(QStringLiteral("Привязка индикатора на щите в ЗУЛ."));
    ShowDBErrors = true;
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    tbRefresh = new QPushButton(QStringLiteral("Обновить список устройств"), this);
    tbRefresh->setObjectName(QStringLiteral("tbRefresh"));
    tvPoints = new QTreeWidget(this);
    tvPoints->setObjectName(QStringLiteral("tvPoints"));
    tvPoints->setHeaderHidden(true);
    left->addWidget(tbRefresh);
    left->addWidget(tvPoints);
    top->addLayout(left, 1);

    auto *f = new QFormLayout;
    // The starting 255 lies outside the accepted 1 to 254, so saving stays disabled until a
    // controller is entered.
    sekontr = spin(this, "sekontr", 256, 255);
    seInd = spin(this, "seInd", 64, 64);
    f->addRow(QStringLiteral("Адрес контроллера"), sekontr);
    f->addRow(QStringLiteral("Адрес индикатора"), seInd);
    EtypeInd = readOnly(this, "EtypeInd");
    eNameKND = readOnly(this, "eNameKND");
    seType = spin(this, "seType", 1000000, 0);
    seType->setReadOnly(true);
    f->addRow(QStringLiteral("Тип индикатора"), EtypeInd);
    f->addRow(QStringLiteral("Тип элемента"), eNameKND);
    f->addRow(QStringLiteral("Режим индикатора"), seType);
    cbInvert = new QCheckBox(this);
    cbInvert->setObjectName(QStringLiteral("cbInvert"));
    lInvert = new QLabel(QStringLiteral("Инверсия ( двухцветные)"), this);
    f->addRow(lInvert, cbInvert);
    seZnak = spin(this, "seZnak", 5, 1);
    // Changed by its arrows only.
    if (auto *edit = seZnak->findChild<QLineEdit *>())
        edit->setReadOnly(true);
    lZnak = new QLabel(QStringLiteral("ТИ - количество знаков после запятой"), this);
    f->addRow(lZnak, seZnak);
    eResAddress = readOnly(this, "eResAddress");
    f->addRow(QStringLiteral("Результирующий адрес"), eResAddress);
    auto *buttons = new QHBoxLayout;
    bbSave = new QPushButton(QStringLiteral("Установить"), this);
    bbSave->setObjectName(QStringLiteral("bbSave"));
    bbSave->setEnabled(false);
    bbExit = new QPushButton(QStringLiteral("Отменить"), this);
    bbExit->setObjectName(QStringLiteral("bbExit"));
    buttons->addWidget(bbSave);
    buttons->addWidget(bbExit);
    f->addRow(buttons);
    top->addLayout(f, 1);
    resize(760, 460);

    // Connected only after all controls exist, because BuildAddress reads every one of them and
    // also switches bbSave.
    for (QSpinBox *s : {sekontr, seInd, seZnak})
        connect(s, &QSpinBox::valueChanged, this, [this] { BuildAddress(); });
    connect(cbInvert, &QCheckBox::toggled, this, [this] { BuildAddress(); });
    connect(tvPoints, &QTreeWidget::currentItemChanged, this, [this] { BuildAddress(); });
    connect(tbRefresh, &QPushButton::clicked, this, &TFShieldKvitOut::tbRefreshClick);
    // Checks once more and refreshes eResAddress, so an accepted dialog holds the address of the
    // current controls.
    connect(bbSave, &QPushButton::clicked, this, [this] {
        if (BuildAddress())
            accept();
    });
    connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);

    TTempTmp(this).LoadBounds();
    LoadDevices();
    tvPoints->setCurrentItem(tvPoints->topLevelItem(0));
}

// Accept and reject both end here, so the bounds are saved whichever way the dialog is closed.
void TFShieldKvitOut::done(int result)
{
    TTempTmp::SaveBoundsOnDestroy(this);
    QDialog::done(result);
}

void TFShieldKvitOut::tbRefreshClick()
{
    LoadDevices();
    tvPoints->setCurrentItem(tvPoints->topLevelItem(0));
}

void TFShieldKvitOut::LoadDevices()
{
    FillDeviceTree(this, tvPoints, true, false);
    // The board's own devices, read at once; each goes first under its point,
    // so a point lists them by name from the last.
    QHash<int, QTreeWidgetItem *> points;
    // Maps point ids to their tree items in one pass, so that each row of the query finds its
    // parent without another walk through the tree.
    for (QTreeWidgetItemIterator it(tvPoints); *it; ++it)
        if (const TDeviceNodeData *d = DeviceNodeData(*it); d && d->Level == 3)
            points.insert(d->PointID, *it);
    if (points.isEmpty())
        return;
    TOracleQuery q;
    q.Session = FOracleBase ? FOracleBase->ADatabase : nullptr;
    q.SetSQLText(QStringLiteral(
        "SELECT C_COUNTS.ID_COUNT, C_COUNTS.ID_COUNT_TYPE, C_COUNTS.NAME, C_COUNTS.ID_COUNT_REAL_TYPE, "
        "C_POINTS_COUNTS.ID_POINT\nFROM C_POINTS_COUNTS, C_COUNTS\nWHERE C_POINTS_COUNTS.ID_COUNT = "
        "C_COUNTS.ID_COUNT\nAND (ID_COUNT_TYPE=2000 OR ID_COUNT_TYPE=2009)\nORDER BY C_COUNTS.NAME"));
    try {
        q.Execute();
        for (; !q.Eof(); q.Next()) {
            QTreeWidgetItem *point = points.value(q.FieldAsInteger(QStringLiteral("ID_POINT")));
            // A device whose point is not in the tree is skipped.
            if (!point)
                continue;
            auto *n = new TDeviceNode;
            n->setText(0, q.FieldAsString(QStringLiteral("NAME")));
            n->SetImages(11, 12);
            n->Data.Level = 4;
            n->Data.DeviceID = q.FieldAsInteger(QStringLiteral("ID_COUNT"));
            n->Data.DeviceType = q.FieldAsInteger(QStringLiteral("ID_COUNT_TYPE"));
            n->Data.DeviceRealType = q.FieldAsInteger(QStringLiteral("ID_COUNT_REAL_TYPE"));
            point->insertChild(0, n);
        }
    } catch (const std::exception &e) {
        // Devices added before the error stay in the tree.
        ShowErrorDetails(ExceptionText(e), q.SQLText());
    }
}

// Loads the element tma and its present address tu. Inputs are cleared first, so a short or
// unreadable address leaves controller, indicator or device unset instead of keeping those of the
// previous element.
void TFShieldKvitOut::SetKvit_out(const QString &tma, const QString &tu)
{
    FLoading = true;
    cbInvert->setChecked(false);
    sekontr->setValue(0);
    seInd->setValue(0);
    tvPoints->setCurrentItem(nullptr);
    // The shortest full address has eight characters: 3 + 2 + 1 + 2.
    if (tu.size() > 7) {
        sekontr->setValue(tu.mid(0, 3).toInt());
        seInd->setValue(tu.mid(3, 2).toInt());
        bool ok = false;
        // A device above $FF has more than two digits: all of them name it.
        const int device = tu.mid(6).toInt(&ok, 16);
        if (ok)
            if (QTreeWidgetItem *n = FindDeviceNode(tvPoints, device))
                tvPoints->setCurrentItem(n);
    }
    eResAddress->setText(tu);
    // Both option controls start disabled; only the mode read below enables one. BuildAddress
    // relies on this to choose the source of the option digit.
    for (QWidget *w : {static_cast<QWidget *>(cbInvert), static_cast<QWidget *>(lInvert),
                       static_cast<QWidget *>(seZnak), static_cast<QWidget *>(lZnak)})
        w->setEnabled(false);
    seZnak->setValue(0);

    TTuvakDataSet q;
    q.SetSQLText(QStringLiteral("SELECT SHIELD_COUNT_IND, NAME_KND.NAME KNAME, NAME_SHIELD.NAME NS \n"
                                "FROM MAIN, NAME_KND, NAME_SHIELD\n WHERE MAIN.KIND=NAME_KND.KIND AND "
                                "NAME_SHIELD.SHCLR_IND_MODE=SHIELD_COUNT_IND AND TMA=:TMA"));
    q.SetVariable(QStringLiteral("TMA"), tma);
    if (q.TuvakOpen() && !q.Eof()) {
        const int mode = q.FieldAsInteger(QStringLiteral("SHIELD_COUNT_IND"));
        EtypeInd->setText(q.FieldAsString(QStringLiteral("NS")));
        eNameKND->setText(q.FieldAsString(QStringLiteral("KNAME")));
        // Position 5, the sixth character, is the option digit: '1' in "0120512A".
        const QChar option = tu.size() > 5 ? tu.at(5) : QChar();
        if (isTwoColour(mode)) {
            cbInvert->setEnabled(true);
            lInvert->setEnabled(true);
            cbInvert->setChecked(option == u'1');
        } else if (isValueIndicator(mode)) {
            seZnak->setEnabled(true);
            lZnak->setEnabled(true);
            seZnak->setValue(option.isDigit() ? option.digitValue() : 0);
        }
        seType->setValue(mode);
    }
    // Released before the last call, so a complete choice is written out again from the controls,
    // while an incomplete one leaves tu displayed as it came.
    FLoading = false;
    BuildAddress();
}

// True when a device node (level 4) is current, the controller is 1 to 254 and the indicator 1 to
// 64. The button follows this even during loading; the address text is left alone then, and also
// when the choice is incomplete.
bool TFShieldKvitOut::BuildAddress()
{
    const TDeviceNodeData *d = DeviceNodeData(tvPoints->currentItem());
    const bool device = d && d->Level == 4;
    const bool ok = device && sekontr->value() >= 1 && sekontr->value() <= 254 && seInd->value() >= 1 &&
                    seInd->value() <= 64;
    bbSave->setEnabled(ok);
    if (ok && !FLoading) {
        // An enabled seZnak supplies the digit, otherwise the check box gives 1 or 0. For modes of
        // neither group the box is unchecked and disabled, hence 0.
        const int option = seZnak->isEnabled() ? seZnak->value() : (cbInvert->isChecked() ? 1 : 0);
        eResAddress->setText(IndicatorAddress(sekontr->value(), seInd->value(), option, d->DeviceID));
    }
    return ok;
}

TFShieldKvitOut *ShieldKvitOutForm()
{
    if (!theForm) {
        theForm = new TFShieldKvitOut;
        // The form has no parent to delete it, so it is tied to the end of the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, theForm.data(), &QObject::deleteLater);
    }
    return theForm;
}
