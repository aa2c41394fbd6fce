/*
 * Checks the report template picker TMain against database tables, first directly and then through
 * the property inspector that opens it. The fixture fills FORMXLS, read in mode 0, and F_F_MENU,
 * read in mode 1, with small folder trees, one of them holding a document whose folder does not
 * exist. The direct tests call SetSelectedFile and read back the tree, the list, NmsExcelDoc and
 * the state of sbReport. The inspector test queues handlers that act as the user while RunEditor
 * has the dialog open, then compares both selected elements and the undo history.
 */
#include "InspHistory.h"
#include "PropertiesTestSupport.h"
#include "foundation/db/FoundationDbFixture.h"
#include "properties/MyInsp.h"
#include "properties/ReportTemplates.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QTemporaryDir>

#include <QPushButton>
#include <QTreeWidget>

namespace
{

class ReportTemplatesDb : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        // A skip raised inside start() does not leave SetUp by itself, so it has to be tested
        // before the session is used.
        start();
        if (IsSkipped())
            return;
        connectAll();
        TOracleSession *s = base->ADatabase;
        exec(s, "CREATE TABLE FORMXLS (NDOC INTEGER, NAMEDOC VARCHAR(100), TYPEDOC INTEGER, NAMEFILE "
                "VARCHAR(100), "
                "OWNERDOC INTEGER, ISCHANGEDDOC TIMESTAMP, SIZEDOC INTEGER)");
        // The fifth value is the owner: -1 puts a row at the root, so folder 1 holds folder 2,
        // which holds document 10, while document 11 lies beside folder 1.
        exec(s, "INSERT INTO FORMXLS VALUES (1, 'Отчёты', 0, '', -1, NULL, 0)");
        exec(s, "INSERT INTO FORMXLS VALUES (2, 'Суточные', 0, '', 1, NULL, 0)");
        exec(s, "INSERT INTO FORMXLS VALUES (10, 'Ведомость', 1, 'ved.xls', 2, NULL, 2048)");
        exec(s, "INSERT INTO FORMXLS VALUES (11, 'Сводка', 1, 'sv.xls', -1, NULL, 1024)");
        // Owner 99 matches no row, which makes this the document that cannot be reached through
        // the tree.
        exec(s, "INSERT INTO FORMXLS VALUES (12, 'Потерянный', 1, 'x.xls', 99, NULL, 1)");
        // The table may exist already, possibly with more columns, so the inserts below name the
        // ones they fill.
        exec(s,
             "CREATE TABLE IF NOT EXISTS F_F_MENU (NUM INTEGER, MNM_NAME VARCHAR(100), FOLDER INTEGER, PARENT_ID INTEGER)");
        exec(s, "INSERT INTO F_F_MENU (NUM, MNM_NAME, FOLDER, PARENT_ID) VALUES (5, 'Формы', 1, -1)");
        exec(s, "INSERT INTO F_F_MENU (NUM, MNM_NAME, FOLDER, PARENT_ID) VALUES (6, 'Форма 1', 0, 5)");
    }
    // Joins column 0, the name, with column 3, the kind, so that one comparison covers content,
    // kind and order of the rows.
    QStringList listed(const TMain &m) const
    {
        QStringList r;
        for (int i = 0; i < m.lv->topLevelItemCount(); ++i)
            r << m.lv->topLevelItem(i)->text(0) + QLatin1Char('|') + m.lv->topLevelItem(i)->text(3);
        return r;
    }
};

TEST_P(ReportTemplatesDb, TreeListAndPreselection)
{
    TMain m;
    ASSERT_TRUE(m.SetSelectedFile(QString(), 0));
    ASSERT_EQ(m.tvxls->topLevelItemCount(), 1);
    QTreeWidgetItem *root = m.tvxls->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Список шаблонов"));
    // Document 11 also lies at the root, so a count of 1 shows that the tree holds folders and
    // leaves documents to the list.
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("Суточные"));
    // Folders first, then documents.
    EXPECT_EQ(listed(m),
              (QStringList{QStringLiteral("Отчёты|Папка"), QStringLiteral("Сводка|Excel шаблон")}));

    // Document 10 belongs to folder 2, so the picker has to open that folder two levels down as
    // well as choose the document.
    ASSERT_TRUE(m.SetSelectedFile(QStringLiteral("10"), 0));
    EXPECT_EQ(m.tvxls->currentItem()->text(0), QStringLiteral("Суточные"));
    EXPECT_EQ(m.NmsExcelDoc, QStringLiteral("10"));
    EXPECT_TRUE(m.sbReport->isEnabled());

    // A document in no folder the tree knows: the root, nothing chosen.
    ASSERT_TRUE(m.SetSelectedFile(QStringLiteral("12"), 0));
    EXPECT_EQ(m.tvxls->currentItem(), root);
    EXPECT_EQ(m.NmsExcelDoc, QString());
    EXPECT_FALSE(m.sbReport->isEnabled());

    // A folder chosen in the list gives no document.
    m.lv->setCurrentItem(m.lv->topLevelItem(0));
    EXPECT_FALSE(m.sbReport->isEnabled());
    EXPECT_EQ(m.NmsExcelDoc, QString());
}

TEST_P(ReportTemplatesDb, ADocumentInAnUnknownFolderAskedForAtTheRootSelectsNothing)
{
    TMain m;
    ASSERT_TRUE(m.SetSelectedFile(QString(), 0));
    QTreeWidgetItem *root = m.tvxls->topLevelItem(0);
    ASSERT_EQ(m.tvxls->currentItem(), root);
    // The root is current already, and Qt sends no currentItemChanged when the same item is set
    // again. A list filled from that signal alone would miss this request, hence the check of its
    // rows as well as of the selection.
    ASSERT_TRUE(m.SetSelectedFile(QStringLiteral("12"), 0));
    EXPECT_EQ(m.tvxls->currentItem(), root);
    EXPECT_EQ(listed(m),
              (QStringList{QStringLiteral("Отчёты|Папка"), QStringLiteral("Сводка|Excel шаблон")}));
    EXPECT_EQ(m.NmsExcelDoc, QString());
    EXPECT_FALSE(m.sbReport->isEnabled());
}

TEST_P(ReportTemplatesDb, ModesHaveTheirOwnTablesAndNumbersAreNoSql)
{
    TMain m;
    ASSERT_TRUE(m.SetSelectedFile(QStringLiteral("6"), 1));
    EXPECT_EQ(m.tvxls->topLevelItem(0)->child(0)->text(0), QStringLiteral("Формы"));
    EXPECT_EQ(m.NmsExcelDoc, QStringLiteral("6"));
    EXPECT_EQ(listed(m), QStringList{QStringLiteral("Форма 1|Выходные формы")});
    // The refusal of the malformed number shows a message, and this queued answer closes it.
    answers.Queue(mrOk);
    EXPECT_FALSE(m.SetSelectedFile(QStringLiteral("1 OR 1=1"), 1));
    // Both fixture rows must still be there after the refused text.
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM F_F_MENU"), 2);
}

// Picks the document Doc in the folder Folder of the picker as a user does.
TModalResult pick(QDialog *d, const QString &Folder, const QString &Doc)
{
    auto *m = dynamic_cast<TMain *>(d);
    if (!m)
        return mrCancel;
    m->BitBtn1->click();
    // The search is recursive because a folder such as Суточные lies below another one; the list
    // is flat and needs no such flag.
    const QList<QTreeWidgetItem *> folders =
        m->tvxls->findItems(Folder, Qt::MatchExactly | Qt::MatchRecursive);
    if (folders.isEmpty())
        return mrCancel;
    m->tvxls->setCurrentItem(folders.first());
    const QList<QTreeWidgetItem *> docs = m->lv->findItems(Doc, Qt::MatchExactly);
    if (docs.isEmpty())
        return mrCancel;
    m->lv->setCurrentItem(docs.first());
    return m->sbReport->isEnabled() ? mrOk : mrCancel;
}

TEST_P(ReportTemplatesDb, InspectorRowTakesTheChosenTemplateForEveryElementAsOneStep)
{
    // The static initialiser runs the registration once per process, although this body runs again
    // for each engine.
    static const bool registered = (registerForPropertyTests(), true);
    (void)registered;
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    // The captions are loaded with an empty temporary directory as the current one, so files in
    // the real working directory cannot be picked up by relative path.
    QDir::setCurrent(dir.path());
    ResetPropCatalogue();
    LoadPropCaptions();
    {
        // Declaration order matters: the history and the host point into the canvas, so the canvas
        // comes first and is destroyed last. The enclosing block ends all of them before the
        // catalogue is reset.
        TestCanvas canvas;
        EditorHistory history(canvas.box.get());
        TFMyInsp insp;
        TInspectorHost host;
        host.Box = canvas.box.get();
        host.History = &history;
        host.Connected = true;
        insp.SetHost(host);
        TMyControl *a = canvas.Add(210);
        TMyControl *b = canvas.Add(210, 100, 40);
        // The elements start with different values, 11 and empty, so the undo further down must
        // restore each one's own value and not a common one.
        a->SetReportEXCEL(QStringLiteral("11"));
        for (TMyControl *e : {a, b}) {
            e->SetSelect(true);
            canvas.box->ListOfSelect->SetSel(e, true);
        }
        insp.rbShowMode->button(1)->click();
        const int row = insp.RowOfProperty(QStringLiteral("ReportEXCEL"));
        // The number is used as an index into Engine.Rows below, so a negative result has to stop
        // the test here.
        ASSERT_GE(row, 0);

        // Queued before RunEditor, which returns after the dialog has closed and leaves no later
        // moment to act in it.
        answers.QueueDialog(
            [](QDialog *d) { return pick(d, QStringLiteral("Суточные"), QStringLiteral("Ведомость")); });
        ASSERT_TRUE(insp.RunEditor(row));
        EXPECT_EQ(a->ReportEXCEL(), QStringLiteral("10"));
        EXPECT_EQ(b->ReportEXCEL(), QStringLiteral("10"));
        EXPECT_EQ(insp.Engine.Rows[std::size_t(row)].Prop->Text, QStringLiteral("10"));
        // Two elements changed but one step was recorded, so a single Undo takes both back.
        EXPECT_EQ(history.Steps(), 1);

        // Opened again, the picker shows the row's document; leaving it changes nothing.
        answers.QueueDialog([](QDialog *d) {
            auto *m = static_cast<TMain *>(d);
            EXPECT_EQ(m->ForOutForm, 0);
            EXPECT_EQ(m->NmsExcelDoc, QStringLiteral("10"));
            EXPECT_EQ(m->tvxls->currentItem()->text(0), QStringLiteral("Суточные"));
            return mrAbort;
        });
        EXPECT_FALSE(insp.RunEditor(row));
        EXPECT_EQ(history.Steps(), 1);

        ASSERT_TRUE(history.Hist.Undo());
        EXPECT_EQ(a->ReportEXCEL(), QStringLiteral("11"));
        EXPECT_EQ(b->ReportEXCEL(), QString());

        // The output form row opens the picker on its own table.
        insp.Rebuild();
        // Looked up after Rebuild, so that the index belongs to the rebuilt rows.
        const int form = insp.RowOfProperty(QStringLiteral("KadrOutForm"));
        ASSERT_GE(form, 0);
        answers.QueueDialog([](QDialog *d) {
            EXPECT_EQ(static_cast<TMain *>(d)->ForOutForm, 1);
            return pick(d, QStringLiteral("Формы"), QStringLiteral("Форма 1"));
        });
        ASSERT_TRUE(insp.RunEditor(form));
        EXPECT_EQ(a->KadrOutForm(), QStringLiteral("6"));
        EXPECT_EQ(b->KadrOutForm(), QStringLiteral("6"));
        // Three handlers were queued in this test; none left over means that each expected dialog
        // really opened.
        EXPECT_EQ(answers.Pending(), 0);
    }
    // Leaves the temporary directory before QTemporaryDir removes it at the end of the function.
    QDir::setCurrent(saved);
    ResetPropCatalogue();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportTemplatesDb, DBTEST_ENGINES);

} // namespace
