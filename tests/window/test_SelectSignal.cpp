// "Выбрать" end to end, through the hooks start-up installs, on both engines:
// an element's dialog opens the program's parameter picker on the element's
// address with the kinds of its tag, and the parameter chosen there ends up
// bound to the element and in the window's signal table.

#include "properties/PropertiesTestSupport.h"
#include "telemetry/TelemetryFixture.h"

#include "properties/EdMyControlComp.h"
#include "properties/EdObjs.h"
#include "telemetry/TmaQueries.h"
#include "telemetry/Tma_sel.h"
#include "window/UnitInit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace
{

// The parameter node of the address, opening the tree as the user would.
QTreeWidgetItem *findParam(QTreeWidgetItem *n, const QString &adr, int depth = 0)
{
    if (TSelectTMAForm::NodeKind(n) == tnParam)
        return TSelectTMAForm::NodeAdr(n) == adr ? n : nullptr;
    if (depth > 6)
        return nullptr;
    n->setExpanded(true);
    for (int i = 0; i < n->childCount(); ++i)
        if (QTreeWidgetItem *found = findParam(n->child(i), adr, depth + 1))
            return found;
    return nullptr;
}

} // namespace

class SelectSignalTest : public TelemetryDbTest
{
protected:
    static void SetUpTestSuite() { initializeUnits(); }
    void TearDown() override
    {
        // The picker is one program-wide form: the next engine gets its own.
        delete SelectTMAForm();
        TelemetryDbTest::TearDown();
    }
};

TEST_P(SelectSignalTest, ChosenParameterIsBoundToTheElement)
{
    ASSERT_TRUE(bool(SelectTMAHook())) << "start-up installs the picker";
    TestCanvas canvas;
    TMyControl *fuse = canvas.Add(120); // tag 120: breakers and currents
    ASSERT_NE(fuse, nullptr);
    fuse->SetTMA(QStringLiteral("10000001"));
    QComboBox layers;
    layers.addItem(QStringLiteral("Слой 1"));
    FakeHistory history;
    TEditorContext ctx;
    ctx.Layers = &layers;
    ctx.History = &history;
    ctx.Connected = true;
    QStringList added;
    ctx.AddToSigTable = [&](const QString &tma, const QString &name, const QString &, const QString &cp) {
        added << tma + '|' + name + '|' + cp;
    };
    std::unique_ptr<TEdObjsForm> f = TEdObjsForm::CreateEd(nullptr, fuse, ctx);
    auto *d = dynamic_cast<TEdMyControlCompForm *>(f.get());
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->bbSelect->isEnabled());

    QString openedOn;
    bool otherKindsShown = true;
    answers.QueueDialog([&](QDialog *dlg) {
        auto *picker = dynamic_cast<TSelectTMAForm *>(dlg);
        EXPECT_EQ(picker, SelectTMAForm());
        if (!picker)
            return mrCancel;
        if (QTreeWidgetItem *n = picker->TreeView1->currentItem())
            openedOn = TSelectTMAForm::NodeAdr(n);
        QTreeWidgetItem *root = picker->TreeView1->topLevelItem(0);
        otherKindsShown = findParam(root, QStringLiteral("00000089")) != nullptr;
        QTreeWidgetItem *param = findParam(root, QStringLiteral("00000012"));
        EXPECT_NE(param, nullptr);
        if (!param)
            return mrCancel;
        picker->TreeView1->setCurrentItem(param);
        picker->ListView->setProperty("FocusedLast", false);
        picker->SelectSign();
        return TModalResult(picker->result() == QDialog::Accepted ? mrOk : mrCancel);
    });
    d->bbSelect->click();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(openedOn, QStringLiteral("10000001")) << "opened on the element's address";
    EXPECT_FALSE(otherKindsShown) << "only the kinds of the element's tag";
    EXPECT_EQ(d->lbTMA->text(), QStringLiteral("00000012"));
    EXPECT_EQ(added, QStringList{QStringLiteral("00000012|Выключатель Q1|12")});
    f->bbSaveClick();
    EXPECT_EQ(fuse->TMA(), QStringLiteral("00000012"));

    // Cancelled: the element keeps its parameter.
    f = TEdObjsForm::CreateEd(nullptr, fuse, ctx);
    d = dynamic_cast<TEdMyControlCompForm *>(f.get());
    answers.QueueDialog([](QDialog *) { return mrCancel; });
    d->bbSelect->click();
    f->bbSaveClick();
    EXPECT_EQ(fuse->TMA(), QStringLiteral("00000012"));
    EXPECT_EQ(added.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, SelectSignalTest, DBTEST_ENGINES);
