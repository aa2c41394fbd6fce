/*
 * Two dialogs that pick coded parts from dictionary lists: one a single object, the other a
 * six-part code shown as composed text while it is edited. Choosing a kind or group refills the
 * dependent list, and an empty choice reads as key 0. Callers load values through the setters and
 * read them back from the widgets, which hold the only copy. The six-part dialog also records what
 * it displayed, so a caller can ask which parts were changed. With the default box ticked, the
 * destructors leave the choice in file-wide state that the next dialog starts from.
 */
#include "properties/CIM_CodeEditor.h"

#include "addressing/CIM.h"
#include "properties/EdObjs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

// Kept for the run, not stored.
struct Remembered {
    bool CPDefault = false;
    int CP = 0;
    bool CodeDefault = false;
    // In the order of GetCIMCode: object, base voltage, group type, group number, equipment kind,
    // equipment number. Both numbers start at 1, as the spin boxes do.
    int Code[6] = {0, 0, 0, 1, 0, 1};
} gRemembered;

void fillCombo(QComboBox *Combo, const std::vector<TKeyedName> &Items)
{
    Combo->clear();
    for (const TKeyedName &i : Items)
        Combo->addItem(i.Name, i.Key);
    // Adding the first item to an empty combo makes it current, so the choice is dropped here;
    // otherwise the first entry would look chosen by the user.
    Combo->setCurrentIndex(-1);
}

// A key the dictionary does not list stays, shown as unknown, so that an
// unchanged code is written back as it was.
void selectKey(QComboBox *Combo, int Key)
{
    // Key 0 means no choice and adds no entry. Key 77 missing from the list gives an entry "[77]
    // ..." that carries 77 as its data, so keyOf returns 77 again. The entry lasts until the next
    // fillCombo, so the list must be filled before its key is selected.
    int i = Combo->findData(Key);
    if (i < 0 && Key != 0) {
        Combo->addItem(QStringLiteral("[%1] Нет в списке").arg(Key), Key);
        i = Combo->count() - 1;
    }
    Combo->setCurrentIndex(i);
}

int keyOf(const QComboBox *Combo)
{
    return Combo->currentIndex() >= 0 ? Combo->currentData().toInt() : 0;
}

// The box belongs to the dialog. Its buttons are told apart by role, which is how the TFCP_Editor
// constructor finds OK.
QDialogButtonBox *okCancel(QDialog *d)
{
    auto *b = new QDialogButtonBox(d);
    b->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    b->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}
} // namespace

// Affects dialogs opened later; one still open keeps its widgets and, if its default box is
// ticked, stores its choice again when destroyed.
void ResetCIMEditorDefaults()
{
    gRemembered = Remembered();
}

// ---------------------------------------------------------------- TFCP_Editor

TFCP_Editor::TFCP_Editor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCP_Editor"));
    setWindowTitle(QStringLiteral("Объект ЭС (КП)"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *root = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    cbObjectKind = new QComboBox(this);
    cbObject = new QComboBox(this);
    f->addRow(QStringLiteral("Вид объекта:"), cbObjectKind);
    f->addRow(QStringLiteral("Объект:"), cbObject);
    root->addLayout(f);
    cbDefault = new QCheckBox(QStringLiteral("Использовать по умолчанию"), this);
    root->addWidget(cbDefault);
    QDialogButtonBox *buttons = okCancel(this);
    root->addWidget(buttons);
    // OK stands for a chosen object: without one it would clear the point.
    QPushButton *ok = nullptr;
    for (QAbstractButton *b : buttons->buttons())
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
            ok = qobject_cast<QPushButton *>(b);
    connect(cbObject, &QComboBox::currentIndexChanged, this, [this, ok] {
        if (ok)
            ok->setEnabled(cbObject->currentIndex() >= 0);
    });
    if (ok)
        ok->setEnabled(false);
    fillCombo(cbObjectKind, CIMNames(CIMObjects));
    fillObjects(GetCIMObjectOfCP(gRemembered.CP));
    cbDefault->setChecked(gRemembered.CPDefault);
    if (gRemembered.CPDefault)
        SetCP(gRemembered.CP);
    // Settles the button on the final selection, once the lists are filled and a remembered
    // object, if there is one, is selected.
    if (ok)
        ok->setEnabled(cbObject->currentIndex() >= 0);
    // activated comes only from the user, so the selectKey calls in SetCP do not trigger a second
    // refill that would lose the object just selected.
    connect(cbObjectKind, &QComboBox::activated, this, [this] { fillObjects(keyOf(cbObjectKind)); });
}

// Runs however the dialog was closed, so Cancel keeps the default too. With the box clear the old
// CP stays stored but is not selected next time.
TFCP_Editor::~TFCP_Editor()
{
    gRemembered.CPDefault = cbDefault->isChecked();
    if (gRemembered.CPDefault)
        gRemembered.CP = CP();
}

void TFCP_Editor::fillObjects(int Kind)
{
    fillCombo(cbObject, FillCIMNameCPs(Kind));
}

// The kind is derived from the object, and its list must be loaded before the object is selected,
// since refilling drops the selection.
void TFCP_Editor::SetCP(int ACP)
{
    const int kind = GetCIMObjectOfCP(ACP);
    selectKey(cbObjectKind, kind);
    fillObjects(kind);
    selectKey(cbObject, ACP);
}

int TFCP_Editor::CP() const
{
    return keyOf(cbObject);
}

// Empty when nothing is chosen; for an unlisted key it is the substitute caption made by
// selectKey.
QString TFCP_Editor::CPText() const
{
    return cbObject->currentText();
}

void TFCP_Editor::SetObjectsEnabled(bool On)
{
    cbObjectKind->setEnabled(On);
    cbObject->setEnabled(On);
}

// ---------------------------------------------------------------- TFCIM_CodeEditor

TFCIM_CodeEditor::TFCIM_CodeEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCIM_CodeEditor"));
    setWindowTitle(QStringLiteral("CIM код"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *root = new QVBoxLayout(this);
    const auto group = [&](const QString &title) {
        auto *g = new QGroupBox(title, this);
        auto *l = new QFormLayout(g);
        root->addWidget(g);
        return l;
    };
    QFormLayout *obj = group(QStringLiteral(" Объект ЭС "));
    cbObjectKind = new QComboBox(this);
    cbObject = new QComboBox(this);
    obj->addRow(QStringLiteral("Вид объекта:"), cbObjectKind);
    obj->addRow(QStringLiteral("Объект:"), cbObject);
    QFormLayout *volt = group(QStringLiteral(" Класс напряжения "));
    cbBaseVoltage = new QComboBox(this);
    volt->addRow(cbBaseVoltage);
    QFormLayout *fg = group(QStringLiteral(" Функциональная группа "));
    cbFGroupType = new QComboBox(this);
    seFGroupNum = new QSpinBox(this);
    seFGroupNum->setRange(0, 999999);
    seFGroupNum->setValue(1);
    fg->addRow(QStringLiteral("Тип:"), cbFGroupType);
    fg->addRow(QStringLiteral("Номер:"), seFGroupNum);
    QFormLayout *eq = group(QStringLiteral(" Оборудование "));
    cbEquipType = new QComboBox(this);
    cbEquipKind = new QComboBox(this);
    seEquipNum = new QSpinBox(this);
    seEquipNum->setRange(0, 999999);
    seEquipNum->setValue(1);
    eq->addRow(QStringLiteral("Группа:"), cbEquipType);
    eq->addRow(QStringLiteral("Вид:"), cbEquipKind);
    eq->addRow(QStringLiteral("Номер:"), seEquipNum);
    CodeLabel = new QLabel(this);
    CodeLabel->setObjectName(QStringLiteral("CodeLabel"));
    CodeLabel->setAlignment(Qt::AlignCenter);
    CodeLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CodeLabel->setAutoFillBackground(true);
    CodeLabel->setStyleSheet(QStringLiteral("background: #ffffe1;"));
    root->addWidget(CodeLabel);
    auto *row = new QHBoxLayout;
    auto *bbClear = new QPushButton(QStringLiteral("Стереть"), this);
    cbDefault = new QCheckBox(QStringLiteral("Использовать по умолчанию"), this);
    row->addWidget(bbClear);
    row->addWidget(cbDefault);
    root->addLayout(row);
    root->addWidget(okCancel(this));

    FFilling = true;
    fillCombo(cbObjectKind, CIMNames(CIMObjects));
    fillCombo(cbBaseVoltage, CIMNames(CIMBaseVoltages));
    fillCombo(cbFGroupType, CIMNames(CIMTypeFGs));
    fillCombo(cbEquipType, CIMNames(CIMTypeEquipments));
    fillObjects(GetCIMObjectOfCP(gRemembered.Code[0]));
    fillEquipments(GetCIMEquipmentType(gRemembered.Code[4]));
    FFilling = false;
    cbDefault->setChecked(gRemembered.CodeDefault);
    if (gRemembered.CodeDefault) {
        const int *c = gRemembered.Code;
        SetCIMCode(c[0], c[1], c[2], c[3], c[4], c[5]);
    }
    recompute();

    // Refilling leaves no object selected, so part 0 becomes 0 until one is picked. Picking the
    // same kind again does this too, as activated is sent even when the index stays the same.
    connect(cbObjectKind, &QComboBox::activated, this, [this] {
        fillObjects(keyOf(cbObjectKind));
        recompute();
    });
    connect(cbEquipType, &QComboBox::activated, this, [this] {
        fillEquipments(keyOf(cbEquipType));
        recompute();
    });
    for (QComboBox *c : {cbObject, cbBaseVoltage, cbFGroupType, cbEquipKind})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
    for (QSpinBox *s : {seFGroupNum, seEquipNum})
        connect(s, &QSpinBox::valueChanged, this, [this] { recompute(); });
    connect(bbClear, &QPushButton::clicked, this, &TFCIM_CodeEditor::bbClearClick);
}

// The child widgets still exist here; they are deleted later, by the base class destructor.
TFCIM_CodeEditor::~TFCIM_CodeEditor()
{
    gRemembered.CodeDefault = cbDefault->isChecked();
    if (gRemembered.CodeDefault)
        GetCIMCode(gRemembered.Code);
}

void TFCIM_CodeEditor::fillObjects(int Kind)
{
    fillCombo(cbObject, FillCIMNameCPs(Kind));
}

void TFCIM_CodeEditor::fillEquipments(int Type)
{
    fillCombo(cbEquipKind, FillCIMEquipments(Type));
}

void TFCIM_CodeEditor::SetCIMCode(int ACP, int ABaseVoltage, int AFGroupType, int AFGroupNum, int AEquipKind,
                                  int AEquipNum)
{
    // Holds back recompute while the parts are half old and half new; the label is composed once
    // at the end. Each dependent list is filled between selecting its kind and selecting its own
    // key.
    FFilling = true;
    const int kind = GetCIMObjectOfCP(ACP);
    selectKey(cbObjectKind, kind);
    fillObjects(kind);
    selectKey(cbObject, ACP);
    selectKey(cbBaseVoltage, ABaseVoltage);
    selectKey(cbFGroupType, AFGroupType);
    SetSpinKeeping(seFGroupNum, 0, 999999, AFGroupNum);
    const int type = GetCIMEquipmentType(AEquipKind);
    selectKey(cbEquipType, type);
    fillEquipments(type);
    selectKey(cbEquipKind, AEquipKind);
    SetSpinKeeping(seEquipNum, 0, 999999, AEquipNum);
    FFilling = false;
    recompute();
}

void TFCIM_CodeEditor::ShowCIMCode(const int Parts[6], const bool Mixed[6])
{
    SetCIMCode(Parts[0], Parts[1], Parts[2], Parts[3], Parts[4], Parts[5]);
    // SetCIMCode has lowered the flag, so it is raised again for the blanking. Only the parts held
    // in combos are blanked; the number boxes keep the values from Parts.
    FFilling = true;
    // Parts the elements do not share show nothing.
    for (auto [i, combo] : {std::pair{0, cbObject}, std::pair{1, cbBaseVoltage}, std::pair{2, cbFGroupType},
                            std::pair{4, cbEquipKind}})
        if (Mixed[i])
            combo->setCurrentIndex(-1);
    FFilling = false;
    recompute();
    // Taken from the widgets after blanking, not from Parts: a mixed voltage is recorded as 0, so
    // it counts as unchanged until the user picks one.
    GetCIMCode(FShown);
    for (bool &c : FCleared)
        c = false;
}

// Compares with the state ShowCIMCode recorded. If part 1 was shown as 0 and the user picks key 5,
// it is changed; picking the shown value again makes it unchanged, unless the form was cleared
// meanwhile. An index outside 0 to 5 gives false.
bool TFCIM_CodeEditor::PartChanged(int Index) const
{
    int now[6];
    GetCIMCode(now);
    return Index >= 0 && Index < 6 && (FCleared[Index] || now[Index] != FShown[Index]);
}

void TFCIM_CodeEditor::GetCIMCode(int Parts[6]) const
{
    Parts[0] = keyOf(cbObject);
    Parts[1] = keyOf(cbBaseVoltage);
    Parts[2] = keyOf(cbFGroupType);
    Parts[3] = seFGroupNum->value();
    Parts[4] = keyOf(cbEquipKind);
    Parts[5] = seEquipNum->value();
}

// Blocks only the user's input; the object still counts in GetCIMCode.
void TFCIM_CodeEditor::SetObjectsEnabled(bool On)
{
    cbObjectKind->setEnabled(On);
    cbObject->setEnabled(On);
}

void TFCIM_CodeEditor::bbClearClick()
{
    FFilling = true;
    for (QComboBox *c : {cbObjectKind, cbObject, cbBaseVoltage, cbFGroupType, cbEquipType, cbEquipKind})
        c->setCurrentIndex(-1);
    seFGroupNum->setValue(0);
    seEquipNum->setValue(0);
    // Clearing must count even where the value stays the same: a mixed part was already recorded
    // as 0, so comparison alone would miss it. The marks last until the next ShowCIMCode, even if
    // the user then picks new values.
    for (bool &c : FCleared)
        c = true;
    FFilling = false;
    recompute();
}

void TFCIM_CodeEditor::recompute()
{
    // Code that raises FFilling must lower it and then call this, or the label keeps the old text.
    if (FFilling)
        return;
    int p[6];
    GetCIMCode(p);
    CodeLabel->setText(ComposeCIMCode(p[0], p[1], p[2], p[3], p[4], p[5]));
}
