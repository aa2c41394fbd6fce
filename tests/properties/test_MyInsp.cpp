#include "PropertiesTestSupport.h"

#include "addressing/CIM.h"
#include "foundation/VexDialogs.h"
#include "properties/CIM_CodeEditor.h"
#include "properties/MyInsp.h"
#include "properties/UpdateText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class MyInspTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerForPropertyTests(); }
    void SetUp() override
    {
        saved = QDir::currentPath();
        QDir::setCurrent(dir.path());
        ResetPropCatalogue();
        LoadPropCaptions();
        ResetCIMEditorDefaults();
        initializeCIM();
        ClearCIMDictionaries();
        CIMObjects.Add(QStringLiteral("Подстанция"), 11, {11, QStringLiteral("SS"), 1});
        CIMNameCPs.Add(QStringLiteral("ПС Северная"), 7, {7, QStringLiteral("PS7"), 1, 0, 0, 11});
        CIMBaseVoltages.Add(QStringLiteral("110 кВ"), 3, {3, QStringLiteral("110"), 1, 110000});
        CIMTypeFGs.Add(QStringLiteral("Ячейка"), 4, {4, QStringLiteral("Q"), 1});
        CIMTypeEquipments.Add(QStringLiteral("Коммутационные"), 5, {5, QStringLiteral("X"), 1});
        CIMEquipments.Add(QStringLiteral("Выключатель"), 6, {6, QStringLiteral("QF"), 1, 5, QString()});
        CIMDictionariesLoaded = true;
        TInspectorHost host;
        host.Box = canvas.box.get();
        host.Layers = {QStringLiteral("Слой 1")};
        host.History = &history;
        insp.SetHost(host);
    }
    void TearDown() override
    {
        ClearCIMDictionaries();
        QDir::setCurrent(saved);
        ResetPropCatalogue();
    }
    void select(std::initializer_list<TMyControl *> elements)
    {
        for (TMyControl *e : elements) {
            e->SetSelect(true);
            canvas.box->ListOfSelect->SetSel(e, true);
        }
        insp.Rebuild();
    }
    QTemporaryDir dir;
    QString saved;
    TestCanvas canvas;
    FakeHistory history;
    TFMyInsp insp;
};

TEST_F(MyInspTest, GridShowsTheRowsAndRefusedTextReverts)
{
    TMyControl *a = canvas.Add(210);
    TMyControl *b = canvas.Add(155, 100, 40);
    select({a, b});
    ASSERT_EQ(insp.Grid->rowCount(), int(insp.Engine.Rows.size()));
    EXPECT_EQ(insp.sb1->text(), QStringLiteral("Выделено 2"));
    const int left = insp.RowOfProperty(QStringLiteral("Left"));
    ASSERT_GE(left, 0);
    EXPECT_EQ(insp.Grid->item(left, 0)->text(), PropCaptionOf(QStringLiteral("Left")));
    TScriptedAnswerer answers;
    EXPECT_FALSE(insp.CommitRow(left, QStringLiteral("много")));
    EXPECT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(insp.Grid->item(left, 1)->text(), QString()) << "the previous text: the values differ";
    EXPECT_TRUE(history.Props.empty());
    EXPECT_TRUE(insp.CommitRow(left, QStringLiteral("60")));
    EXPECT_EQ(a->Left(), 56);
    EXPECT_EQ(b->Left(), 56);
    EXPECT_EQ(history.Props.size(), 1u);
}

TEST_F(MyInspTest, CIMCodeEditorAppliesToEverySelectedElementAsOneStep)
{
    auto *a = static_cast<TMyComponent *>(canvas.Add(210));
    auto *b = static_cast<TMyComponent *>(canvas.Add(210, 100, 40));
    select({a, b});
    const int row = insp.RowOfProperty(QStringLiteral("CIM_Code"));
    ASSERT_GE(row, 0);
    TScriptedAnswerer answers;
    answers.QueueDialog([](QDialog *d) {
        auto *ed = dynamic_cast<TFCIM_CodeEditor *>(d);
        ed->SetCIMCode(7, 3, 4, 2, 6, 1);
        EXPECT_EQ(ed->CodeLabel->text(), QStringLiteral("PS7.110.Q2.XQF1"));
        return mrOk;
    });
    ASSERT_TRUE(insp.RunEditor(row));
    for (TMyComponent *e : {a, b}) {
        EXPECT_EQ(e->CIM_Code(), QStringLiteral("PS7.110.Q2.XQF1"));
        EXPECT_EQ(e->CIMPart(6), 7);
    }
    ASSERT_EQ(history.ElementRecords.size(), 1u);
    EXPECT_EQ(history.ElementRecords[0].Elements.size(), 2);
    EXPECT_TRUE(history.Props.empty());
    EXPECT_EQ(insp.Engine.Rows[std::size_t(row)].Prop->Text, QStringLiteral("PS7.110.Q2.XQF1"));
}

TEST_F(MyInspTest, CancelledEditorsChangeNothing)
{
    auto *a = static_cast<TMyComponent *>(canvas.Add(210));
    a->SetText(QStringLiteral("Q1"));
    select({a});
    TScriptedAnswerer answers;
    answers.Queue(mrCancel).Queue(mrCancel).Queue(mrCancel);
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("CIM_Code"))));
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("CP_Name"))));
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("Text"))));
    EXPECT_EQ(a->CIM_Code(), QString());
    EXPECT_EQ(a->Text(), QStringLiteral("Q1"));
    EXPECT_TRUE(history.ElementRecords.empty());
    EXPECT_TRUE(history.Props.empty());
}

TEST_F(MyInspTest, TextEditorAndPowerObjectEditorWriteTheirValues)
{
    auto *a = static_cast<TMyComponent *>(canvas.Add(210));
    auto *b = static_cast<TMyComponent *>(canvas.Add(210, 100, 40));
    select({a, b});
    TScriptedAnswerer answers;
    answers.QueueDialog([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Редактор свойства '") +
                                        PropCaptionOf(QStringLiteral("Text")) + QLatin1Char('\''));
        static_cast<TFUpdateText *>(d)->Memo1->setPlainText(QStringLiteral("Ф-#"));
        return mrOk;
    });
    a->SetText(QStringLiteral("1"));
    b->SetText(QStringLiteral("2"));
    ASSERT_TRUE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("Text"))));
    EXPECT_EQ(a->Text(), QStringLiteral("Ф-1"));
    EXPECT_EQ(b->Text(), QStringLiteral("Ф-2"));

    answers.QueueDialog([](QDialog *d) {
        static_cast<TFCP_Editor *>(d)->SetCP(7);
        return mrOk;
    });
    ASSERT_TRUE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("CP_Name"))));
    EXPECT_EQ(a->CIMPart(6), 7);
    EXPECT_EQ(b->CIMPart(6), 7);
    EXPECT_EQ(a->CP_Name(), QStringLiteral("ПС Северная"));
    EXPECT_EQ(history.ElementRecords.size(), 1u);
}

TEST_F(MyInspTest, ReportAndAddressEditorsNeedTheDatabase)
{
    TMyControl *a = canvas.Add(210);
    select({a});
    TScriptedAnswerer answers;
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("ReportEXCEL"))));
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("TMA"))));
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Вы не подключены к базе данных!!!"));
    EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Вы не подключены к базе данных"));
}

TEST_F(MyInspTest, GroupSortingPutsHeadersBeforeEachGroup)
{
    TMyControl *a = canvas.Add(210);
    insp.rgSortMode->button(1)->click();
    select({a});
    ASSERT_FALSE(insp.Engine.Rows.empty());
    EXPECT_FALSE(insp.Engine.Rows[0].Prop) << "a header first";
    EXPECT_TRUE(insp.Engine.Rows[0].Caption.startsWith(QStringLiteral("--- ")));
    int group = -1;
    for (const TInspRow &r : insp.Engine.Rows)
        if (r.Prop) {
            EXPECT_GE(r.Prop->Group, group);
            group = r.Prop->Group;
        }
}

} // namespace
