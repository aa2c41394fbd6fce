// The generator window on a connected database: its lookup lists, new
// addresses for the rows without one, the node search, the CIM page.

#include "../AddressingFixture.h"
#include "GenTestSupport.h"

#include "addressing/generator/GenSave.h"
#include "addressing/generator/GenTmaTu.h"
#include "editor/EditorPaths.h"
#include "editor/SelComp.h"
#include "foundation/BtnStringGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

namespace
{

class GenWindowDb : public AddressingDb
{
protected:
    void SetUp() override
    {
        AddressingDb::SetUp();
        if (IsSkipped())
            return;
        registerTopoTestClasses();
        box = std::make_unique<TMSB>(nullptr);
        box->resize(800, 600);
        TOracleSession *s = base->ADatabase;
        exec(s, "INSERT INTO NAME_KND (KIND, NAME) VALUES (5, 'Выключатели')");
        exec(s, "INSERT INTO NAME_OBJECT (ID_OBJECT, NAME, CP) VALUES (3, 'Ввод 1', 10)");
        exec(s, "INSERT INTO NODE_NAME_V (NODEID, NAME, N1) VALUES (7, 'Узел Южный', 'Южный')");
        exec(s, "INSERT INTO MAIN (TMA, NAME) VALUES ('00010000', 'занят')");
        for (const char *tma : {"", "00010001", ""}) {
            auto *e = new TOn_Knife(box.get());
            e->SetParent(box.get());
            e->SetBounds(10 + 40 * box->ListOfSelect->Count(), 20, 20, 20);
            e->SetTMA(tma);
            box->ListOfSelect->AddSel(e);
        }
        // The memo files go to the test's own folder.
        savedLocalDir = LocalDir;
        LocalDir = dir.path();
        w = std::make_unique<TLGenTmaTu>();
        w->EditSetStringGrid(box->ListOfSelect.get(), box.get());
    }
    void TearDown() override
    {
        if (w)
            w->hide();
        w.reset();
        LocalDir = savedLocalDir;
        box.reset();
        AddressingDb::TearDown();
    }
    QStandardItemModel *list(const char *Name)
    {
        return qobject_cast<QStandardItemModel *>(w->findChild<QTableView *>(Name)->model());
    }
    QTemporaryDir dir;
    QString savedLocalDir;
    std::unique_ptr<TMSB> box;
    std::unique_ptr<TLGenTmaTu> w;
};

} // namespace

TEST_P(GenWindowDb, ListsAndNewAddresses)
{
    // Connected: the database pages are offered and the lists are read.
    EXPECT_TRUE(w->PageControl1->isTabVisible(gpHardTMA));
    EXPECT_EQ(list("DBGridEh4")->rowCount(), 1);
    EXPECT_EQ(list("DBGridEh7")->item(0, 1)->text(), "Узел Южный");

    // New addresses go to the rows without one, never one in use or in the grid.
    w->edit("Edit33")->setText("0");
    w->edit("Edit34")->setText("10");
    w->edit("Edit32")->setText("5");
    w->edit("Edit35")->setText("");
    w->findChild<QPushButton *>("Button8")->click();
    EXPECT_EQ(w->edit("Edit33")->text(), "00");
    const QStringList tmas = column(w->StringGrid1, 1);
    ASSERT_EQ(tmas.size(), 3);
    EXPECT_EQ(tmas.at(1), "00010001");
    for (int r : {0, 2}) {
        EXPECT_EQ(tmas.at(r).size(), 8);
        EXPECT_TRUE(tmas.at(r).startsWith("00"));
        EXPECT_NE(tmas.at(r), "00010000");
        EXPECT_NE(tmas.at(r), "00010001");
    }
    EXPECT_NE(tmas.at(0), tmas.at(2));
    EXPECT_EQ(column(w->StringGrid1, 7), QStringList({"5", "", "5"}));

    // The search text is a value, whatever it holds.
    w->SetCurrentPage(gpNode);
    w->edit("Edit48")->setText("Юж");
    w->findChild<QPushButton *>("Button21")->click();
    EXPECT_EQ(list("DBGridEh7")->rowCount(), 1);
    w->edit("Edit48")->setText("%') OR ('1'='1");
    w->findChild<QPushButton *>("Button21")->click();
    EXPECT_EQ(list("DBGridEh7")->rowCount(), 0);
    EXPECT_EQ(answers.Unanswered(), 0);
}

TEST_P(GenWindowDb, CimKeyFoundOnceIsUpdated)
{
    w->SetCurrentPage(gpSIM);
    QTableWidget *g = w->StringGrid1;
    for (int r = 1; r <= 3; ++r) {
        for (int c = 4; c <= 9; ++c)
            SetGenCell(g, c, r, QString::number(c));
        SetGenCell(g, 10, r, "5");
        SetGenCell(g, 11, r, QString("Имя %1").arg(r));
        SetGenCell(g, 12, r, QString("0100000%1").arg(r));
    }
    answers.Queue(mrYes).Queue(mrNo).Queue(mrNo).Queue(mrOk);
    EXPECT_TRUE(w->Save());
    // Three rows of one key: inserted once, then updated twice.
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM CIM_CODE_EQUIPMENT"), 1);
    EXPECT_EQ(text(base->ADatabase, "SELECT NAME FROM CIM_CODE_EQUIPMENT"), "Имя 3");
    // The elements take the key's parts and keep the address of their row.
    auto *first = dynamic_cast<TMyComponent *>(box->ListOfSelect->Element(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CIMPart(6), 4);
    EXPECT_EQ(first->CIMPart(5), 9);
    EXPECT_EQ(box->ListOfSelect->Element(1)->TMA(), "00010001");
}

INSTANTIATE_TEST_SUITE_P(Engines, GenWindowDb, DBTEST_ENGINES);

TEST_P(GenWindowDb, PowerObjectsAndConnectionsFromTheirDialog)
{
    auto fill = [this](const QString &Name, const QString &Code) {
        answers.QueueDialog([Name, Code](QDialog *d) {
            d->findChild<QLineEdit *>("Edit1")->setText(Name);
            if (!d->findChild<QLineEdit *>("Edit2")->isReadOnly())
                d->findChild<QLineEdit *>("Edit2")->setText(Code);
            return mrOk;
        });
    };
    fill("ПС 'Новая'", "12");
    w->findChild<QPushButton *>("Button22")->click();
    EXPECT_EQ(text(base->ADatabase, "SELECT NAME FROM NAME_CP WHERE CP=12"), "ПС 'Новая'");
    // A new connection takes the next number, whatever the dialog says.
    fill("Ввод 2', CP='99", "77");
    w->findChild<QPushButton *>("Button9")->click();
    EXPECT_EQ(text(base->ADatabase, "SELECT NAME FROM NAME_OBJECT WHERE ID_OBJECT=4"), "Ввод 2', CP='99");
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM NAME_OBJECT WHERE CP=99"), 0);
}

TEST_P(GenWindowDb, NamesTakeTheirConnection)
{
    QTableWidget *g = w->StringGrid1;
    SetGenCell(g, 1, 1, "01000001");
    SetGenCell(g, 2, 1, "Ток #");
    SetGenCell(g, 9, 1, "3");
    // The next row without its own connection takes the one before.
    SetGenCell(g, 1, 2, "01000002");
    SetGenCell(g, 2, 2, "Напряжение");
    SetGenCell(g, 9, 2, "0");
    w->findChild<QPushButton *>("Button13")->click();
    EXPECT_EQ(GenCell(g, 2, 1), "Ток Ввод 1");
    EXPECT_EQ(GenCell(g, 2, 2), "Напряжение Ввод 1");
}
