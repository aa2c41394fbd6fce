/*
 * Builds two modal dialogs of check boxes and takes the user's choices back only after OK. The
 * topology dialog ties its boxes by index to TopoErrSwitches and TopoWarnSwitches, reads them
 * while it is built and writes them in btOkClick. The server dialog holds list rows instead: its
 * Set calls fill them from a message vector, its Get calls copy the ticks back, matching by
 * message number. Cancel leaves the program's switches and lists as they were.
 */
#include "topology/CheckMsgs.h"

#include "topology/Topology.h"

#include "foundation/VexDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Entry i labels TopoErrSwitches[i], so the order here must follow the switches. A list shorter
// than TopoErrMsgCount still compiles and leaves null entries, which show as boxes without text.
const char *const kErrCaptions[TopoErrMsgCount] = {
    "1. Элемент не найден в списке соседнего элемента ..........",
    "2. Соединение сонаправленных линий ..................................",
    "3. Соединение сонаправленных шин .....................................",
    "4. Пересечение шин ................................................................",
    "5. Нет привязки одного из полюсов элемента ....................",
    "6. Близко лежащие линии (участки линий) ...........................",
    "7. Соединение линий/шин с разным напряжением .............",
    "8. Число связей элемента больше допустимого .................",
};
const char *const kWarnCaptions[TopoWarnMsgCount] = {
    "1. Нет привязки окончания линии .........................................",
    "2. Не указана точка в месте пересечения линий ................",
    "3. Не указана точка в месте пересечения линии и шины ...",
    "4. Не указана точка в месте соединения линии и шины .....",
};

// Connects only Cancel. Each dialog fetches OK as buttons().front() and connects its own slot,
// which relies on the accept button coming first.
QDialogButtonBox *okCancel(QDialog *D)
{
    auto *box = new QDialogButtonBox(D);
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOk"));
    QPushButton *cancel = box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    QObject::connect(cancel, &QPushButton::clicked, D, &QDialog::reject);
    return box;
}

void fillList(QListWidget *List, const std::vector<TChkMnmMsg> &Msgs)
{
    List->clear();
    List->setSortingEnabled(false);
    for (const TChkMnmMsg &m : Msgs) {
        auto *item = new QListWidgetItem(QString::number(m.No) + QStringLiteral(". ") + m.Text, List);
        // The number travels with the row because sortItems below orders the rows by text, so a
        // row's position no longer tells its place in Msgs.
        item->setData(Qt::UserRole, m.No);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only a Show of exactly 1 is ticked; other values appear unticked and come back as 0
        // after OK.
        item->setCheckState(m.Show == 1 ? Qt::Checked : Qt::Unchecked);
    }
    // The list is made just high enough for its rows. An empty one has a row hint of -1, so it
    // gets one row of 16 pixels; three rows of 18 with a frame of 1 give 3 * 18 + 2 = 56.
    const int rows = std::max(1, List->count());
    List->setFixedHeight(rows * std::max(16, List->sizeHintForRow(0)) + 2 * List->frameWidth());
    List->sortItems();
}

// Looks up each row's number in Msgs, so the vector may be in another order than at fillList.
// Messages without a row keep their Show, and messages sharing a number all get the same state.
void takeChecks(const QListWidget *List, std::vector<TChkMnmMsg> &Msgs)
{
    for (int i = 0; i < List->count(); ++i) {
        const QListWidgetItem *item = List->item(i);
        const int no = item->data(Qt::UserRole).toInt();
        for (TChkMnmMsg &m : Msgs)
            if (m.No == no)
                m.Show = item->checkState() == Qt::Checked ? 1 : 0;
    }
}
} // namespace

TFCheckTopoMsgs::TFCheckTopoMsgs(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FCheckTopoMsgs"));
    setWindowTitle(QStringLiteral("Сообщения контроля топологии"));
    // ExecCheckTopoMsgs keeps the dialog on the stack, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Ошибки:"), this));
    for (int i = 0; i < TopoErrMsgCount; ++i) {
        cbErrMsg[i] = new QCheckBox(QString::fromUtf8(kErrCaptions[i]), this);
        cbErrMsg[i]->setObjectName(QStringLiteral("cbErrMsg%1").arg(i + 1));
        cbErrMsg[i]->setChecked(TopoErrSwitches[i]);
        lay->addWidget(cbErrMsg[i]);
    }
    lay->addWidget(new QLabel(QStringLiteral("Замечания:"), this));
    for (int i = 0; i < TopoWarnMsgCount; ++i) {
        cbWarnMsg[i] = new QCheckBox(QString::fromUtf8(kWarnCaptions[i]), this);
        cbWarnMsg[i]->setObjectName(QStringLiteral("cbWarnMsg%1").arg(i + 1));
        cbWarnMsg[i]->setChecked(TopoWarnSwitches[i]);
        lay->addWidget(cbWarnMsg[i]);
    }
    QDialogButtonBox *box = okCancel(this);
    connect(box->buttons().front(), &QPushButton::clicked, this, &TFCheckTopoMsgs::btOkClick);
    lay->addWidget(box);
}

void TFCheckTopoMsgs::btOkClick()
{
    for (int i = 0; i < TopoErrMsgCount; ++i)
        TopoErrSwitches[i] = cbErrMsg[i]->isChecked();
    for (int i = 0; i < TopoWarnMsgCount; ++i)
        TopoWarnSwitches[i] = cbWarnMsg[i]->isChecked();
    accept();
}

TFCheckMnemoMsgs::TFCheckMnemoMsgs(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FCheckMnemoMsgs"));
    setWindowTitle(QStringLiteral("Сообщения сервера проверки схем"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral(" Ошибки:"), this));
    clbErrList = new QListWidget(this);
    clbErrList->setObjectName(QStringLiteral("clbErrList"));
    lay->addWidget(clbErrList);
    lay->addWidget(new QLabel(QStringLiteral(" Замечания:"), this));
    clbWarnList = new QListWidget(this);
    clbWarnList->setObjectName(QStringLiteral("clbWarnList"));
    lay->addWidget(clbWarnList);
    QDialogButtonBox *box = okCancel(this);
    connect(box->buttons().front(), &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(box);
}

void TFCheckMnemoMsgs::SetErrList(const std::vector<TChkMnmMsg> &ErrList)
{
    fillList(clbErrList, ErrList);
}
void TFCheckMnemoMsgs::SetWarnList(const std::vector<TChkMnmMsg> &WarnList)
{
    fillList(clbWarnList, WarnList);
}
void TFCheckMnemoMsgs::GetErrChecked(std::vector<TChkMnmMsg> &ErrList) const
{
    takeChecks(clbErrList, ErrList);
}
void TFCheckMnemoMsgs::GetWarnChecked(std::vector<TChkMnmMsg> &WarnList) const
{
    takeChecks(clbWarnList, WarnList);
}

bool ExecCheckTopoMsgs(QWidget *Parent)
{
    TFCheckTopoMsgs d(Parent);
    return ExecModal(&d) == mrOk;
}

bool ExecCheckMnemoMsgs(QWidget *Parent)
{
    TFCheckMnemoMsgs d(Parent);
    d.SetErrList(ChkMnmErrMsgs);
    d.SetWarnList(ChkMnmWarnMsgs);
    // The dialog holds only copies of the ticks, so returning here leaves both program lists
    // untouched.
    if (ExecModal(&d) != mrOk)
        return false;
    d.GetErrChecked(ChkMnmErrMsgs);
    d.GetWarnChecked(ChkMnmWarnMsgs);
    return true;
}
