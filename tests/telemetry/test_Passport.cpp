// The passport model and the subgroup change, on both engines.

#include "PassportFixture.h"

#include "foundation/MySpinEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

// Exercises the equipment passport, a grid whose rows carry a property object, from loading
// through editing, saving and templates to a change of subgroup. load() fills the grid, and
// RowProperty() gives the object behind a row, whose CurValue is what the save functions store.
// rowOf() finds a row by property number, so tests do not depend on positions. The current
// subgroup is kept in the global CurrentSubKind, which loading sets and the subgroup dialog reads.
// PassportTest covers the passport itself, SubKindTest the choice and exchange of templates.
class PassportTest : public PassportDbTest
{
};

TEST_P(PassportTest, RowsGroupByTheNamePartBeforeTheColon)
{
    struct Case {
        QStringList names;
        QStringList pos, shown;
    };
    // A group consists of neighbouring rows with the same part before the colon. The heading takes
    // a number and its members count below it, so "Б" in the middle splits "А:" into groups 1 and
    // 3. A name with nothing after the colon stays an ordinary row.
    const Case cases[] = {
        {{"Ввод:Ток", "Ввод:Напряжение", "Масса"},
         {"1.", "1.1", "1.2", "2."},
         {"Ввод:", "     Ток", "     Напряжение", "Масса"}},
        {{"А:x", "Б", "А:y"}, {"1.", "1.1", "2.", "3.", "3.1"}, {"А:", "     x", "Б", "А:", "     y"}},
        {{"Тип:"}, {"1."}, {"Тип:"}},
    };
    // The counter runs on over the cases, so property numbers stay unique and the three equipment
    // codes become T100, T103 and T106.
    int id = 100;
    for (const Case &c : cases) {
        const QString tma = QStringLiteral("T%1").arg(id);
        int npp = 0;
        for (const QString &n : c.names) {
            run("INSERT INTO PRIBOR_PROPERTY (ID_PRIB_PROP, NAME_PROP, TYPE_PROP) VALUES (:I, :N, 1)",
                {{"I", ++id}, {"N", n}});
            run("INSERT INTO PROP_IN_PRIBOR (TMA, ID_PRIBOR_PROP, GR_KIND, N_PP) VALUES (:T, :I, '9', :P)",
                {{"T", tma}, {"I", id}, {"P", ++npp}});
        }
        ASSERT_TRUE(load(tma)) << c.names.join(',').toStdString();
        EXPECT_EQ(column(0), c.pos);
        EXPECT_EQ(column(1), c.shown);
    }
    // The heading counts its members.
    load("T100");
    EXPECT_EQ(RowProperty(grid.get(), 0)->SubPos, 2);
}

TEST_P(PassportTest, AnEmptyPassportLeavesOneEmptyRow)
{
    // A filled passport is loaded first, so the check also proves that its rows are cleared away.
    // The remaining row carries no property, hence callers have to allow for a null RowProperty().
    load();
    EXPECT_FALSE(load("00000012"));
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_FALSE(RowProperty(grid.get(), 0));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Значение");
}

TEST_P(PassportTest, AlbumsAndTablesShowTheirDisplayTextsButNeverStoreThem)
{
    ASSERT_TRUE(load());
    // Properties 7 and 8 show a fixed caption in place of a value. The caption lives in the cell
    // alone; if a save took cell texts, it would end up in PROP_VALUE.
    EXPECT_EQ(grid->item(rowOf(7), 2)->text(), "[Альбом изображений]");
    EXPECT_EQ(grid->item(rowOf(8), 2)->text(), "[Таблица]");
    EXPECT_EQ(CurrentSubKind, "1");
    ASSERT_TRUE(SavePassportValues("10000500", grid.get(), "Примечание с 'кавычкой'"));
    EXPECT_EQ(value("SELECT COALESCE(PROP_VALUE, '') FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND "
                    "ID_PRIBOR_PROP = 7"),
              "");
    EXPECT_EQ(value("SELECT COALESCE(PROP_VALUE, '') FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND "
                    "ID_PRIBOR_PROP = 8"),
              "");
    EXPECT_EQ(value("SELECT COMMENTS_ FROM PRIBOP_COMMENT_ WHERE TMA = '10000500'"),
              "Примечание с 'кавычкой'");
    // A second save updates the comment (bound, so the apostrophe is fine).
    ASSERT_TRUE(SavePassportValues("10000500", grid.get(), "Ещё 'раз'"));
    EXPECT_EQ(value("SELECT COMMENTS_ FROM PRIBOP_COMMENT_ WHERE TMA = '10000500'"), "Ещё 'раз'");
}

TEST_P(PassportTest, AFailedSaveRollsBackAndKeepsTheEdits)
{
    ASSERT_TRUE(load());
    // Both the property object and the visible cell are changed, as an edit would leave them, so
    // that the checks after the failure can look at each.
    const auto mass = RowProperty(grid.get(), rowOf(3));
    mass->CurValue = "77";
    grid->item(rowOf(3), 2)->setText("77");
    // The comment table is gone: the values written before it go back too.
    run("DROP TABLE PRIBOP_COMMENT_");
    EXPECT_FALSE(SavePassportValues("10000500", grid.get(), "x"));
    EXPECT_EQ(answers.LastAsked().Text, "Не могу сохранить паспорт прибора!");
    EXPECT_EQ(value("SELECT PROP_VALUE FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 3"),
              "42");
    EXPECT_EQ(grid->item(rowOf(3), 2)->text(), "77");
    // The edit stays in CurValue with 42 in OldValue, so the difference between the two survives
    // and the user can save again.
    EXPECT_EQ(mass->CurValue, "77");
    EXPECT_EQ(mass->OldValue, "42");
}

TEST_P(PassportTest, ACommentOverTheLimitIsRefusedWithTheLimitMessage)
{
    ASSERT_TRUE(load());
    // The limit is 600 characters, not bytes: 600 Cyrillic letters pass although they take 1200
    // bytes in UTF-8, and 601 are refused before a comment row is written.
    EXPECT_FALSE(SavePassportValues("10000500", grid.get(), QString(601, u'ж')));
    EXPECT_TRUE(answers.LastAsked().Text.contains("У вас 601 символов."));
    EXPECT_EQ(number("SELECT COUNT(*) FROM PRIBOP_COMMENT_"), 0);
    EXPECT_TRUE(CommentLimitText(QString(600, u'ж')).isEmpty());
}

TEST_P(PassportTest, TextLengthAndListChecks)
{
    ASSERT_TRUE(load());
    QLineEdit ed;
    const auto maker = RowProperty(grid.get(), rowOf(4));
    struct Case {
        QString text;
        bool ok;
    };
    // The property asks for at least 3 characters. Two are too few and three are enough, but an
    // empty text is accepted, so a value can be cleared.
    for (const Case &c : {Case{"ab", false}, Case{"", true}, Case{"abc", true}}) {
        ed.setText(c.text);
        EXPECT_EQ(AcceptPropValue(&ed, maker), c.ok) << c.text.toStdString();
    }
    EXPECT_EQ(answers.Asked().front().Text,
              "Ошибка в параметре \"Изготовитель\"\r\nДлина введённой строки меньше 3 знаков!");

    QComboBox cb;
    cb.setEditable(true);
    const auto cls = RowProperty(grid.get(), rowOf(5));
    // The array holds one editor widget per slot, and ShowCellEditor picks the one that suits the
    // property. A list property uses slot 2, so the other slots may stay null in this test.
    std::array<QWidget *, 7> editors{nullptr, nullptr, &cb, nullptr, nullptr, nullptr, nullptr};
    ShowCellEditor("10000500", cls, editors, QRect(0, 0, 50, 20));
    cb.setEditText("В");
    // A value outside the list leads to a question. No refuses the value; Yes accepts it and also
    // appends it to LIST in the property's own record, so the change goes beyond this passport.
    answers.Queue(mrNo);
    EXPECT_FALSE(AcceptPropValue(&cb, cls));
    EXPECT_TRUE(answers.LastAsked().Text.endsWith("Дополнить список значением 'В'?"));
    answers.Queue(mrYes);
    EXPECT_TRUE(AcceptPropValue(&cb, cls));
    EXPECT_EQ(cls->CurValue, "В");
    EXPECT_EQ(value("SELECT LIST FROM PRIBOR_PROPERTY WHERE ID_PRIB_PROP = 5"), "А,Б,В");
}

TEST_P(PassportTest, TypedValuesAreStoredInFixedFormsAndUnparsableOnesKept)
{
    ASSERT_TRUE(load());
    TMyFloatSpinEdit se;
    QDateEdit dtp;
    // Slot 0 serves the number and slot 3 the date.
    std::array<QWidget *, 7> editors{&se, nullptr, nullptr, &dtp, nullptr, nullptr, nullptr};
    const auto date = RowProperty(grid.get(), rowOf(6));
    ShowCellEditor("10000500", date, editors, QRect(0, 0, 50, 20));
    dtp.setDate(QDate(2024, 3, 5));
    ASSERT_TRUE(AcceptPropValue(&dtp, date));
    // The stored form is fixed as day.month.year and, for numbers, with a decimal point: the typed
    // 12,5 is stored as 12.5.
    EXPECT_EQ(date->CurValue, "05.03.2024");

    const auto mass = RowProperty(grid.get(), rowOf(3));
    ShowCellEditor("10000500", mass, editors, QRect(0, 0, 50, 20));
    se.setText("12,5");
    ASSERT_TRUE(AcceptPropValue(&se, mass));
    EXPECT_EQ(mass->CurValue, "12.5");

    // Values from elsewhere that are not of their type stay until edited.
    for (const auto &[prop, stored] :
         {std::pair{mass, QStringLiteral("около 40 т")}, std::pair{date, QStringLiteral("весна 2020")}}) {
        prop->CurValue = stored;
        QWidget *e = ShowCellEditor("10000500", prop, editors, QRect(0, 0, 50, 20));
        ASSERT_TRUE(AcceptPropValue(e, prop));
        EXPECT_EQ(prop->CurValue, stored);
    }
    // Once something is typed the protection ends, and 40 replaces the old text.
    mass->CurValue = "около 40 т";
    ShowCellEditor("10000500", mass, editors, QRect(0, 0, 50, 20));
    se.setText("40");
    ASSERT_TRUE(AcceptPropValue(&se, mass));
    EXPECT_EQ(mass->CurValue, "40");
}

TEST_P(PassportTest, TemplatesGiveAndTakeDefaults)
{
    ASSERT_TRUE(load());
    const auto mass = RowProperty(grid.get(), rowOf(3));
    mass->CurValue = "55";
    ASSERT_TRUE(SavePassportAsTemplate("10000500", grid.get()));
    // The passport belongs to subgroup 1, so the default is written under that code. The check on
    // code 11 makes sure that a subgroup whose code merely contains a 1 is left alone.
    EXPECT_EQ(value("SELECT PROP_DEF_VALUE FROM PROP_IN_PRIBOR_DEF WHERE GR_KIND = '1' AND ID_PRIB_PROP = 3"),
              "55");
    EXPECT_EQ(
        value("SELECT PROP_DEF_VALUE FROM PROP_IN_PRIBOR_DEF WHERE GR_KIND = '11' AND ID_PRIB_PROP = 2"), "");
    // A different value is set first, so the 55 that follows can come from the template alone.
    mass->CurValue = "1";
    LoadPassportFromTemplate("10000500", grid.get());
    EXPECT_EQ(mass->CurValue, "55");
    EXPECT_EQ(grid->item(rowOf(7), 2)->text(), "[Альбом изображений]");
}

TEST_P(PassportTest, EquipmentIsFoundByValueInEachSourceInOrder)
{
    // The same value is placed in three tables. The one in TABLE_IN_PRIBOR belongs to 00000012,
    // whose code is the part of ID_TABLE before the dot.
    run("UPDATE PROP_IN_PRIBOR SET PROP_VALUE = 'ТМ-1' WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 4");
    run("INSERT INTO PASSP_TITLE_VAR (TMA, ID_PROP, VALUE) VALUES ('10000500', 4, 'ТМ-1')");
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('00000012.8', 4, 'ТМ-1', "
        "1)");
    TPriborProperty p;
    p.ID = 4;
    p.CurValue = "ТМ-1";
    struct Case {
        int sources;
        QString found;
    };
    // The sources are bits that may be combined: 2 selects the tables, while 1 and 4 select the
    // other two places. With 7 the table hit comes last, and equipment found in two places is
    // listed twice; DistinctEquipment removes such repeats.
    for (const Case &c : {Case{1 | 4, "10000500,10000500"}, Case{2, "00000012"},
                          Case{7, "10000500,10000500,00000012"}, Case{4, "10000500"}})
        EXPECT_EQ(FindEquipmentByValue(p, c.sources), c.found) << c.sources;
    EXPECT_EQ(DistinctEquipment("T,T,U"), QStringList({"T", "U"}));
    p.CurValue = "нет такого";
    EXPECT_EQ(FindEquipmentByValue(p, 7), "");
}

TEST_P(PassportTest, NamesForTitles)
{
    QString DN = "d", CN = "c", full, KN = "k", MN = "m";
    GetPassportNames("10000500", DN, CN, full, KN, MN);
    EXPECT_EQ(full, "Южные сети  ПС Южная  Трансформатор Т1  Трансформаторы");
    // The first call may have changed DN, so it is set again. For unknown equipment the short name
    // keeps the caller's value, whereas the full name is emptied.
    DN = "d";
    GetPassportNames("нет", DN, CN, full, KN, MN);
    EXPECT_EQ(DN, "d");
    EXPECT_EQ(full, "");
}

// ---------------------------------------------------------------- subgroups

class SubKindTest : public PassportDbTest
{
protected:
    // Answers the choice with the subgroup of that code.
    void choose(const QString &code)
    {
        answers.QueueDialog([code](QDialog *d) {
            auto *f = qobject_cast<TfmSubKind *>(d);
            f->ShowTemplate(int(f->Codes.indexOf(code)));
            return mrOk;
        });
    }
};

TEST_P(SubKindTest, OnlySubgroupsWithATemplateAreOfferedAndTheCurrentIsChosen)
{
    TfmSubKind f;
    // Set before myShow, which uses it to preselect the entry: code 11 is the second one, so index
    // 1 is checked and its template fills the grid.
    CurrentSubKind = "11";
    ASSERT_TRUE(f.myShow(500));
    EXPECT_EQ(f.Names, QStringList({"Силовые", "Измерительные"}));
    EXPECT_EQ(f.ItemIndex, 1);
    EXPECT_TRUE(f.Group->button(1)->isChecked());
    QStringList shown;
    for (int r = 0; r < f.sgGrid1->rowCount(); ++r)
        shown << f.sgGrid1->item(r, 0)->text();
    EXPECT_EQ(shown, QStringList({"Ввод:Напряжение", "Мощность"}));
    // A kind without a templated subgroup: no dialog, no code.
    run("INSERT INTO PRIBOR_SUB_KIND (SUB_KIND, NAME_PSK, GR_KIND) VALUES ('7', 'Пустая', '5')");
    EXPECT_EQ(f.SelectSubKind(5), "");
    EXPECT_TRUE(answers.Asked().empty());
}

TEST_P(SubKindTest, ATemplateCodeIsMatchedWhole)
{
    // The result is the number of rows inserted. Nine rows, with none under another code, show
    // that template 11 was not swept in by a search for 1.
    EXPECT_EQ(TfmSubKind::InsertNew("00000012", "1", true), 9);
    FOracleBase->Commit_();
    EXPECT_EQ(number("SELECT COUNT(*) FROM PROP_IN_PRIBOR WHERE TMA = '00000012'"), 9);
    EXPECT_EQ(number("SELECT COUNT(*) FROM PROP_IN_PRIBOR WHERE TMA = '00000012' AND GR_KIND <> '1'"), 0);
    EXPECT_EQ(value("SELECT PROP_VALUE FROM PROP_IN_PRIBOR WHERE TMA = '00000012' AND ID_PRIBOR_PROP = 3"),
              "42");
    // An empty code inserts nothing. The two checks below show the rule for code lists: entries
    // are compared whole after the comma and blank are split off, so "11" does not contain "1".
    EXPECT_EQ(TfmSubKind::InsertNew("00000012", "", true), 0);
    EXPECT_TRUE(GrKindHasCode("1, 11", "11"));
    EXPECT_FALSE(GrKindHasCode("11", "1"));
}

TEST_P(SubKindTest, AChangeKeepsSharedValuesAndThisEquipmentsTablesOnly)
{
    ASSERT_TRUE(load());
    // Property 2 belongs to both subgroups and property 3 to the old one alone. Both are edited
    // but not saved, so 110 can reach the new passport just through the write callback.
    RowProperty(grid.get(), rowOf(2))->CurValue = "110";
    RowProperty(grid.get(), rowOf(3))->CurValue = "60";
    // Two tables for property 20 under different equipment, and two pictures, one tied to property
    // 7 and one with property 0. The change may remove what hangs on this equipment's old
    // properties and nothing else.
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 20, '5', "
        "1)");
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('00000012.8', 20, '6', "
        "1)");
    run("INSERT INTO PRIBOR_BMP (ID_BMP, TMA, ID_PROP, N_PP, CAPTION) VALUES (901, '10000500', 7, 1, 'вид')");
    run("INSERT INTO PRIBOR_BMP (ID_BMP, TMA, ID_PROP, N_PP, CAPTION) VALUES (902, '10000500', 0, 1, "
        "'общий')");
    choose("11");
    answers.Queue(mrYes);
    // The first callback stores pending edits during the change, the second reloads the view after
    // it succeeded; the counter proves that this happens once.
    int reloaded = 0;
    ASSERT_TRUE(TfmSubKind::ChangeSubkind(
        500, "10000500", [&] { WritePassportValues("10000500", grid.get(), ""); }, [&] { ++reloaded; }));
    EXPECT_EQ(reloaded, 1);
    EXPECT_EQ(CurrentSubKind, "11");
    // Entry 0 is the subgroup dialog itself, so the confirmation is entry 1.
    EXPECT_EQ(answers.Asked()[1].Text, "Вы действительно хотите изменить подгруппу?");
    EXPECT_EQ(number("SELECT COUNT(*) FROM PROP_IN_PRIBOR WHERE TMA = '10000500'"), 2);
    EXPECT_EQ(value("SELECT PROP_VALUE FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 2"),
              "110");
    EXPECT_EQ(value("SELECT GR_KIND FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 20"),
              "11");
    EXPECT_EQ(number("SELECT COUNT(*) FROM TABLE_IN_PRIBOR WHERE ID_TABLE = '10000500.8'"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM TABLE_IN_PRIBOR WHERE ID_TABLE = '00000012.8'"), 1);
    // One of the two pictures is left: the new subgroup has no property 7, while a picture with
    // property 0 is tied to no property row.
    EXPECT_EQ(number("SELECT COUNT(*) FROM PRIBOR_BMP WHERE TMA = '10000500'"), 1);
}

TEST_P(SubKindTest, AFailedChangeLeavesTheOldPassportWhole)
{
    choose("11");
    answers.Queue(mrYes);
    int reloaded = 0;
    // The write callback throws, as a failed statement would. ChangeSubkind catches it, reports
    // the failure and returns false without reloading, and the nine old rows keep their subgroup
    // and values.
    EXPECT_FALSE(TfmSubKind::ChangeSubkind(
        500, "10000500", [] { throw EOracleError(0, QStringLiteral("сбой записи")); }, [&] { ++reloaded; }));
    EXPECT_EQ(reloaded, 0);
    EXPECT_EQ(answers.LastAsked().Text, "Подгруппа не изменена!");
    EXPECT_EQ(number("SELECT COUNT(*) FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND GR_KIND = '1'"), 9);
    EXPECT_EQ(value("SELECT PROP_VALUE FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 3"),
              "42");
    // Refused or cancelled: nothing happens.
    choose("11");
    answers.Queue(mrNo);
    // The callbacks are empty functions, and calling one would throw std::bad_function_call. A
    // plain false therefore also shows that a refusal stops the change before either of them is
    // used.
    EXPECT_FALSE(TfmSubKind::ChangeSubkind(500, "10000500", {}, {}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM PROP_IN_PRIBOR WHERE TMA = '10000500'"), 9);
}

INSTANTIATE_TEST_SUITE_P(Engines, PassportTest, DBTEST_ENGINES);
INSTANTIATE_TEST_SUITE_P(Engines, SubKindTest, DBTEST_ENGINES);
