/*
 * Tests the report form from its inputs to the printed page. StringGridPrint or GraphPrint first
 * binds a grid or a graph to the form and loads its settings; PrintReport then prints to a PDF
 * whose text and pixels are checked, while N39Click opens the preview, which a queued dialog
 * handler inspects. Graph settings come from Temp.tmp, and the stored table settings are tested
 * against real database engines, where a second form must read back what the first one saved.
 */
#include "GraphTestSupport.h"
#include "OutputTestSupport.h"
#include "platform/db/DbTestEngines.h"
#include "support/KeyInput.h"
#include "support/MouseInput.h"
#include "support/TestSupport.h"

#include "foundation/TempTmp.h"
#include "output/JvGridPrinter.h"
#include "output/Printers.h"
#include "output/PrintOneTable.h"
#include "output/ReportForm.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OracleQuery.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace outputtest;

namespace
{

// A grid of the parameter window's value table: "Время", "Значение", "Признак".
void fillGrid(QTableWidget &g, int rows)
{
    // Row 0 holds the headings, so the grid gets one row more than asked for. Row 3, for example,
    // reads t0003, 3.5 and q3; the four-digit padding lets a test pick row marks out of the page
    // text with one pattern.
    g.setColumnCount(3);
    g.setRowCount(rows + 1);
    const char *heads[] = {"Время", "Значение", "Признак"};
    for (int c = 0; c < 3; ++c)
        g.setItem(0, c, new QTableWidgetItem(QString::fromUtf8(heads[c])));
    for (int r = 1; r <= rows; ++r) {
        g.setItem(r, 0, new QTableWidgetItem(QStringLiteral("t%1").arg(r, 4, 10, QLatin1Char('0'))));
        g.setItem(r, 1, new QTableWidgetItem(QStringLiteral("%1.5").arg(r)));
        g.setItem(r, 2, new QTableWidgetItem(QStringLiteral("q%1").arg(r)));
    }
}

// Prints through a form that is created after the base fixture is set up and destroyed before it
// is torn down, so the form lives entirely within the base fixture's environment.
struct ReportFormTest : PrintFixture {
    std::unique_ptr<TReportForm> form;
    QTableWidget grid;
    void SetUp() override
    {
        PrintFixture::SetUp();
        form = std::make_unique<TReportForm>();
    }
    void TearDown() override
    {
        form.reset();
        PrintFixture::TearDown();
    }
    QStringList pages()
    {
        QStringList out;
        // PDF pages are numbered from 1 here, while the returned list starts at 0.
        const int n = pdfPages(pdf());
        for (int p = 1; p <= n; ++p)
            out << pdfText(pdf(), p);
        return out;
    }
};

TEST_F(ReportFormTest, StringGridPrintResetsTheMarginsAndListsTheColumns)
{
    fillGrid(grid, 3);
    // Values other than the defaults are typed in first, so that finding 10 afterwards proves
    // StringGridPrint reset them.
    for (QLineEdit *e : {form->edLeftMargin, form->edRightMargin, form->edTopMargin, form->edBottomMargin})
        e->setText(QStringLiteral("25"));
    form->StringGridPrint(&grid, QStringLiteral("Ток"), QStringLiteral("Иванов"), 2);
    for (QLineEdit *e : {form->edLeftMargin, form->edRightMargin, form->edTopMargin, form->edBottomMargin})
        EXPECT_EQ(e->text(), QStringLiteral("10"));
    ASSERT_EQ(form->chlbColumn->count(), 3);
    EXPECT_EQ(form->ColList, (QStringList{"Время", "Значение", "Признак"}));
    // The memos keep the macros unexpanded; the name and the user passed above are put in at print
    // time.
    EXPECT_EQ(form->MemoTitle->toPlainText(), QStringLiteral("[Name]"));
    EXPECT_TRUE(form->MemoSummary->toPlainText().endsWith(QStringLiteral("Исполнитель [UserName]")));
    // The form has not been shown, so isVisible would be false for both boxes. isHidden tells
    // whether a box was hidden explicitly.
    EXPECT_FALSE(form->gbColumn->isHidden());
    EXPECT_TRUE(form->gbGraph->isHidden());
}

// "Применить" gives the report and the printer the page settings at once:
// portrait chosen and a margin typed, then the button clicked.
TEST_F(ReportFormTest, ApplyGivesTheReportThePageSettings)
{
    using namespace testsupport;
    fillGrid(grid, 3);
    form->StringGridPrint(&grid, QStringLiteral("Ток"), QStringLiteral("Иванов"), 2);
    // The simulated clicks and the isVisible checks need the form on screen.
    form->show();
    EXPECT_TRUE(form->cbOwnPage->isVisible());
    ASSERT_TRUE(form->SpeedButton2->isVisible());
    // Starts the printer in the opposite orientation, so the Portrait found at the end must come
    // from the button.
    ProgramPrinter().setPageOrientation(QPageLayout::Landscape);
    ClickAt(form->rbPortrait, QPoint(5, form->rbPortrait->height() / 2));
    ClickAt(form->edLeftMargin, form->edLeftMargin->rect().center());
    // End puts the caret behind the stored 10 and two Backspaces clear it, so the digits typed
    // next give 15 and not 1510.
    for (int key : {Qt::Key_End, Qt::Key_Backspace, Qt::Key_Backspace})
        TypeKey(form->edLeftMargin, key);
    for (const char *digit : {"1", "5"})
        TypeKey(form->edLeftMargin, digit[0], QLatin1String(digit));
    ClickAt(form->SpeedButton2, form->SpeedButton2->rect().center());
    ASSERT_TRUE(form->CurForm());
    EXPECT_TRUE(form->CurForm()->Page.Portrait);
    EXPECT_EQ(form->CurForm()->Page.Left, 15);
    EXPECT_EQ(ProgramPrinter().pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(ProgramPrinter().pageLayout().pageSize().id(), QPageSize::A4);
}

TEST_F(ReportFormTest, TitleAndFooterMemosRefuseTheFieldSeparator)
{
    for (QPlainTextEdit *m : {form->MemoTitle, form->MemoSummary}) {
        // The tilde separates fields in the stored settings text, so one inside a title would
        // shift the fields after it. Just that character goes: the spaces on both sides of it
        // stay, hence the two spaces expected. The text is set from code, so the filter does not
        // depend on key presses.
        m->setPlainText(QStringLiteral("Ведомость ~ [Name]"));
        EXPECT_EQ(m->toPlainText(), QStringLiteral("Ведомость  [Name]"));
    }
}

TEST_F(ReportFormTest, TallTableRepeatsItsHeaderOnEveryPageAndLosesNoRow)
{
    // 150 rows are too many for one portrait page, so the page break is exercised.
    fillGrid(grid, 150);
    form->StringGridPrint(&grid, QStringLiteral("Ток фазы А"), QStringLiteral("Иванов И.И."), 2);
    form->rbPortrait->setChecked(true);
    ASSERT_TRUE(form->PrintReport());
    const QStringList text = pages();
    // Stops the test here if the table did not break across pages; the first and last page are
    // also read below without a further check.
    ASSERT_GE(text.size(), 2);
    QStringList seen;
    for (int p = 0; p < text.size(); ++p) {
        EXPECT_TRUE(text[p].contains(QStringLiteral("Значение"))) << "page " << p + 1;
        static const QRegularExpression row(QStringLiteral("t(\\d{4})"));
        for (auto it = row.globalMatch(text[p]); it.hasNext();)
            seen << it.next().captured(1);
    }
    QStringList want;
    for (int r = 1; r <= 150; ++r)
        want << QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0'));
    // Comparing whole ordered lists catches a row that is lost at a page break, printed twice or
    // out of order, which a count could miss.
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(text.front().contains(QStringLiteral("Ток фазы А")));
    // The footer macro prints the caller's footer argument.
    EXPECT_TRUE(text.back().contains(QStringLiteral("Исполнитель Иванов И.И."))) << text.back().toStdString();
}

TEST_F(ReportFormTest, UncheckedColumnIsDroppedAndMarkedCellsHighlighted)
{
    fillGrid(grid, 5);
    form->StringGridPrint(&grid, QStringLiteral("Т"), QStringLiteral("У"), 2);
    // Item 1 of the list is the second column, the one headed "Значение".
    form->chlbColumn->item(1)->setCheckState(Qt::Unchecked);
    QTableWidget tool(4, 3);
    tool.setItem(2, 2, new QTableWidgetItem(QStringLiteral("a_b"))); // column 2 of the printed grid
    // The form is handed a plain pointer, so the tool grid must stay alive until PrintReport
    // returns. Its columns are numbered as in the source grid, not as printed: column 2 is marked
    // although it is printed second.
    form->ToolSG = &tool;
    ASSERT_TRUE(form->PrintReport());
    const QString page = pdfText(pdf(), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("Признак")));
    EXPECT_FALSE(page.contains(QStringLiteral("Значение")));
    EXPECT_FALSE(page.contains(QStringLiteral("3.5")));
    EXPECT_TRUE(page.contains(QStringLiteral("q3")));
    // The cells of column 2 are grey, those of column 0 white.
    TfPrintOneTable *t = form->PrintOneTableForm();
    // Maps printed positions to source columns. The pixel positions below rely on column 2
    // following straight after column 0.
    ASSERT_EQ(t->PrintedColumns(), (std::vector<int>{0, 2}));
    const QImage img = pdfImage(pdf(), 1);
    const QRect content = ReportContentRect(&ProgramPrinter(), t->Page);
    bool grey = false, whiteFirst = false;
    // Scans 300 pixel rows down from the top of the content area along two vertical lines, since
    // the exact height of the rows is not known here. One hit is enough to set a flag.
    for (int y = content.top(); y < content.top() + 300 && y < img.height(); ++y) {
        // One line runs near the middle of the first printed column, the other 3 pixels past its
        // right edge, just inside the second.
        const int xMid0 = content.left() + t->WidthColumn[0] / 2 + 2;
        const int xMid2 = content.left() + t->WidthColumn[0] + 3;
        grey = grey || img.pixelColor(xMid2, y) == QColor(0xE6, 0xE6, 0xE6);
        // This flag turns true when the highlight colour shows up in column 0, so the test wants
        // it to stay false.
        whiteFirst = whiteFirst || img.pixelColor(xMid0, y) == QColor(0xE6, 0xE6, 0xE6);
    }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(whiteFirst);
}

// Adds a graph to the report fixture. The form gets it as a plain pointer, and the test keeps
// ownership.
struct GraphReportTest : ReportFormTest {
    std::unique_ptr<TMyGraph> graph;
    void SetUp() override
    {
        ReportFormTest::SetUp();
        graph = std::make_unique<TMyGraph>();
        graph->resize(600, 400);
        graph->XYGrid->NameLine[0] = QStringLiteral("Линия А");
    }
    void TearDown() override
    {
        graph.reset();
        ReportFormTest::TearDown();
    }
    QString section() const { return form->SectionName(); }
};

TEST_F(GraphReportTest, GraphSettingsComeFromTempTmpWithDefaultsForBadKeys)
{
    TIniFile ini(QStringLiteral("Temp.tmp"));
    // The section is derived from the same number that GraphPrint receives below; with another
    // number the form would read a different section and show defaults.
    const QString sec = TempTmpSectionName(QStringLiteral("301"));
    ini.WriteString(sec, QStringLiteral("seWidth"), QStringLiteral("широко"));
    ini.WriteString(sec, QStringLiteral("seHeight"), QStringLiteral("12x"));
    ini.WriteString(sec, QStringLiteral("Pen_Width4"), QStringLiteral("толсто"));
    ini.WriteString(sec, QStringLiteral("Print_Color"), QStringLiteral("да"));
    ini.WriteString(sec, QStringLiteral("Pen_Width2"), QStringLiteral("7"));
    form->GraphPrint(graph.get(), QStringLiteral("Ток"), QStringLiteral("Иванов"), 301);
    EXPECT_EQ(section(), sec);
    // A value that is not wholly a number gives the default: "12x" is rejected outright and not
    // read as 12.
    EXPECT_EQ(form->seWidth->value(), 240);
    EXPECT_EQ(form->seHeight->value(), 170);
    // Ini keys count the pens from 1 and the array from 0, so Pen_Width4 is element 3 and
    // Pen_Width2 is element 1.
    EXPECT_EQ(form->Pen_Width[3]->value(), 3);
    EXPECT_EQ(form->Pen_Width[1]->value(), 7);
    EXPECT_TRUE(form->Print_Color->isChecked());
    EXPECT_FALSE(form->gbGraph->isHidden());
    EXPECT_TRUE(form->gbColumn->isHidden());
}

TEST_F(GraphReportTest, BitmapIsThreePointSixPixelsPerMillimetre)
{
    form->GraphPrint(graph.get(), QStringLiteral("Ток"), QStringLiteral("Иванов"), 301);
    form->seWidth->setValue(260);
    form->seHeight->setValue(160);
    const QImage b = form->MakeGraphBitmap();
    // 260 mm * 3.6 = 936 pixels and 160 mm * 3.6 = 576.
    EXPECT_EQ(b.size(), QSize(936, 576));
}

TEST_F(GraphReportTest, GraphReportPrintsTitlePictureAndFooter)
{
    form->GraphPrint(graph.get(), QStringLiteral("Ток фазы А"), QStringLiteral("Петров П.П."), 301);
    form->Print_Color->setChecked(false); // black and white: names beside the lines
    ASSERT_TRUE(form->PrintReport());
    const QString page = pdfText(pdf(), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("Ток фазы А")));
    EXPECT_TRUE(page.contains(QStringLiteral("Исполнитель Петров П.П.")));
    EXPECT_EQ(pdfPages(pdf()), 1);
    // The picture band holds the graph: dark pixels of its frame.
    const QImage img = pdfImage(pdf(), 1);
    // The counter hides the helper function of the same name, which is why the call in the loop is
    // qualified with its namespace.
    int dark = 0;
    // Samples every third pixel along one line, a third of the way down the page, where the
    // picture is expected.
    for (int x = 0; x < img.width(); x += 3)
        dark += outputtest::dark(img, x, img.height() / 3) ? 1 : 0;
    EXPECT_GT(dark, 0);
}

// The graph's own title is left out of the picture when the report's title
// band shows it already, so the page names the graph once.
TEST_F(GraphReportTest, GraphTitlePrintsOnce)
{
    struct Case {
        const char *Name;
        QString ReportTitle; // the title memo; empty keeps "[Name]"
        bool GraphTitled;
    };
    const Case cases[] = {
        {"the name in the title band", QString(), false},
        {"another title", QStringLiteral("Отчёт за сутки"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Both cases give the graph and the report the same name, so the title memo alone decides
        // whether the graph draws its own title.
        graph->SetCaptionTop(QStringLiteral("Ток фазы А"));
        form->GraphPrint(graph.get(), QStringLiteral("Ток фазы А"), QStringLiteral("Петров П.П."), 301);
        // An empty case leaves the memo at "[Name]", which prints as the graph's name; any other
        // text replaces it, and the graph must then carry the name itself.
        if (!c.ReportTitle.isEmpty())
            form->MemoTitle->setPlainText(c.ReportTitle);
        ASSERT_TRUE(form->PrintReport());
        // LastLabels is read after PrintReport, so it reflects the drawing made for the report.
        const bool titled = std::any_of(graph->LastLabels.begin(), graph->LastLabels.end(),
                                        [](const TMyGraph::TLabel &l) { return l.Text == QStringLiteral("Ток фазы А"); });
        EXPECT_EQ(titled, c.GraphTitled);
        EXPECT_EQ(pdfText(pdf(), 1).contains(c.ReportTitle.isEmpty() ? QStringLiteral("Ток фазы А") : c.ReportTitle),
                  true);
    }
}

TEST_F(GraphReportTest, PreviewShowsThePageAndScreenshots)
{
    form->GraphPrint(graph.get(), QStringLiteral("Ток фазы А"), QStringLiteral("Петров П.П."), 301);
    bool shown = false;
    // The handler runs while N39Click is waiting on the preview, so the locals it captures by
    // reference are still alive. If a different dialog turns up, it is cancelled and the flag
    // stays false, which fails the test.
    answers.QueueDialog([&](QDialog *d) {
        auto *p = dynamic_cast<TjvGridPreviewF *>(d);
        if (!p)
            return mrCancel;
        // Asks for the page explicitly before looking at the image.
        p->btnshowClick();
        shown = !p->PrintImage().isNull() && p->PrintImage().width() > 100;
        // An empty path means no screenshot is wanted; the checks do not depend on it.
        const QString shot = graphtest::screenshotPath(QStringLiteral("report-preview-graph.png"));
        if (!shot.isEmpty())
            p->PrintImage().save(shot);
        return mrCancel;
    });
    form->N39Click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(form->BitBtn3->isEnabled());
    const QString shot = graphtest::screenshotPath(QStringLiteral("report-form-graph.png"));
    if (!shot.isEmpty()) {
        form->adjustSize();
        form->grab().save(shot);
    }
}

// The graph's preview opens in Russian, large, with its page already shown.
TEST_F(GraphReportTest, GraphPreviewOpensReadableWithItsPage)
{
    form->GraphPrint(graph.get(), QStringLiteral("Ток фазы А"), QStringLiteral("Петров П.П."), 301);
    QString title;
    QSize size;
    bool pageShown = false;
    // Unlike the test above, this handler never calls btnshowClick: the preview has to bring up
    // its page by itself once it is shown.
    answers.QueueDialog([&](QDialog *d) {
        auto *p = dynamic_cast<TjvGridPreviewF *>(d);
        if (!p)
            return mrCancel;
        p->show();
        // Showing the window may leave work in the event queue, and handling that may post more,
        // so the queue is run twice before the page is looked at.
        QApplication::processEvents();
        QApplication::processEvents();
        title = p->windowTitle();
        size = p->size();
        pageShown = !p->PreviewImage->pixmap().isNull() && p->PreviewImage->pixmap().width() > 300;
        testsupport::SaveScreenShot(p, QStringLiteral("graph-preview"));
        p->hide();
        return mrCancel;
    });
    form->N39Click();
    EXPECT_EQ(title, QStringLiteral("Предварительный просмотр"));
    EXPECT_GE(size.width(), 800);
    EXPECT_GE(size.height(), 600);
    EXPECT_TRUE(pageShown);
}

// Produces the optional table screenshots, and also checks that the preview of a 40-row grid
// yields an image.
TEST_F(ReportFormTest, FormForATableScreenshot)
{
    fillGrid(grid, 40);
    form->StringGridPrint(&grid, QStringLiteral("Ток фазы А"), QStringLiteral("Иванов И.И."), 2);
    const QString shot = graphtest::screenshotPath(QStringLiteral("report-form-table.png"));
    if (!shot.isEmpty()) {
        form->adjustSize();
        form->grab().save(shot);
    }
    bool shown = false;
    answers.QueueDialog([&](QDialog *d) {
        auto *p = dynamic_cast<TjvGridPreviewF *>(d);
        if (!p)
            return mrCancel;
        p->btnshowClick();
        shown = !p->PrintImage().isNull();
        const QString s = graphtest::screenshotPath(QStringLiteral("report-preview-table.png"));
        if (!s.isEmpty())
            p->PrintImage().save(s);
        return mrCancel;
    });
    form->N39Click();
    EXPECT_TRUE(shown);
}

// ---------------------------------------------------------------- stored settings

class ReportSettingsDb : public ::testing::TestWithParam<TDbEngine>
{
protected:
    std::unique_ptr<dbtest::TestDatabase> db;
    TOracleSession session;
    QTemporaryDir dir;
    QString savedCwd = QDir::currentPath();
    TScriptedAnswerer answers;
    QTableWidget grid;
    void SetUp() override
    {
        // Comes first so that a skipped engine leaves the working directory untouched and opens no
        // session.
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        QDir::setCurrent(dir.path());
        db = std::make_unique<dbtest::TestDatabase>(GetParam());
        session.LogonDatabase = db->logon();
        session.LogOn();
        // Brings the new database up to the schema the form expects; the tests use F_F_MENU and
        // PRINTTITLE straight away.
        ApplyMissingSchemaScripts(session);
        fillGrid(grid, 3);
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too, when there is no session to log off.
        if (session.Connected())
            session.LogOff();
        // Leaves the temporary directory before its destructor tries to remove it.
        QDir::setCurrent(savedCwd);
    }
    void exec(const QString &sql, const QVariantMap &vars = {})
    {
        TOracleQuery q;
        q.Session = &session;
        q.SetSQLText(sql);
        for (auto it = vars.begin(); it != vars.end(); ++it)
            q.SetVariable(it.key(), it.value());
        q.Execute();
        // Commits at once, so a transaction found open later in a test was not left by this
        // helper.
        if (session.InTransaction())
            session.Commit();
    }
    QString value(const QString &sql)
    {
        TOracleQuery q;
        q.Session = &session;
        q.SetSQLText(sql);
        q.Execute();
        // The marker tells a missing row apart from a row whose field is empty.
        return q.Eof() ? QStringLiteral("<none>") : q.Field(0).AsString();
    }
    std::unique_ptr<TReportForm> newForm()
    {
        auto f = std::make_unique<TReportForm>();
        // The form borrows the fixture's session, so it must be destroyed before the fixture is.
        f->Session = &session;
        return f;
    }
};

TEST_P(ReportSettingsDb, SettingsGoToTheMenuRowOrElseToPrintTitleAndComeBack)
{
    struct Case {
        const char *What;
        bool MenuRow;
    };
    for (const Case &c : {Case{"menu row 0", true}, Case{"no menu row", false}}) {
        SCOPED_TRACE(c.What);
        // Both tables are emptied for each case, so a row saved by the first cannot satisfy the
        // second.
        exec(QStringLiteral("DELETE FROM F_F_MENU"));
        exec(QStringLiteral("DELETE FROM PRINTTITLE"));
        if (c.MenuRow)
            exec(QStringLiteral("INSERT INTO F_F_MENU (ID, NUM, MNM_NAME) VALUES (0, 1, 'Меню')"));
        auto f = newForm();
        f->StringGridPrint(&grid, QStringLiteral("Т"), QStringLiteral("У"), 2);
        f->MemoTitle->setPlainText(QStringLiteral("Ведомость 12"));
        // An empty footer is a real choice: it has to come back empty and not as the default
        // "Исполнитель [UserName]".
        f->MemoSummary->setPlainText(QString());
        f->chlbColumn->item(1)->setCheckState(Qt::Unchecked);
        f->edTopMargin->setText(QStringLiteral("22"));
        f->rbPortrait->setChecked(true);
        ASSERT_TRUE(f->SavePrintSettings());
        const QString menu = value(QStringLiteral("SELECT PRINTSET FROM F_F_MENU WHERE ID = 0"));
        // Without a menu row the settings are filed under the document number, the 2 passed to
        // StringGridPrint.
        const QString title = value(QStringLiteral("SELECT DOCUM FROM PRINTTITLE WHERE DOCN = 2"));
        const QString stored = c.MenuRow ? menu : title;
        // Checked columns are stored with numbers from 1, so unchecking item 1 leaves №1 and №3.
        // The changed top margin, 22, is the third of the four margins.
        EXPECT_TRUE(stored.contains(QStringLiteral("~12~Ведомость 12~№1,№3,~10~10~22~10~1"))) << stored.toStdString();
        // The table that was not chosen must have no row at all, so the settings are never kept in
        // two places.
        EXPECT_EQ(c.MenuRow ? title : menu, QStringLiteral("<none>"));

        // A fresh form has none of the values set above, so what it shows was read from the
        // database.
        auto g = newForm();
        g->StringGridPrint(&grid, QStringLiteral("Т"), QStringLiteral("У"), 2);
        EXPECT_EQ(g->MemoTitle->toPlainText(), QStringLiteral("Ведомость 12"));
        EXPECT_EQ(g->MemoSummary->toPlainText(), QString());
        EXPECT_EQ(g->chlbColumn->item(1)->checkState(), Qt::Unchecked);
        EXPECT_EQ(g->chlbColumn->item(2)->checkState(), Qt::Checked);
        EXPECT_EQ(g->edTopMargin->text(), QStringLiteral("22"));
        EXPECT_TRUE(g->rbPortrait->isChecked());
    }
}

TEST_P(ReportSettingsDb, FailedSaveSaysSoAndStoresNothing)
{
    // There is no menu row in this test, so the save would go to PRINTTITLE, and without that
    // table it has to fail.
    exec(QStringLiteral("DROP TABLE PRINTTITLE"));
    auto f = newForm();
    f->StringGridPrint(&grid, QStringLiteral("Т"), QStringLiteral("У"), 2);
    // The error message is a dialog as well; a default answer closes it, and its text is kept for
    // the check below.
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    EXPECT_FALSE(f->SavePrintSettings());
    // Guards the call to back, which is undefined on an empty list.
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_TRUE(answers.Asked().back().Text.startsWith(QStringLiteral("Не смогли запомнить новые уcтановки")));
    // A failed save must not leave a transaction open on the session, which the form shares with
    // its caller.
    EXPECT_FALSE(session.InTransaction());
}

TEST_P(ReportSettingsDb, MalformedStoredTextGivesDefaultsForTheRest)
{
    // The stored text breaks off after a word where the fields are still incomplete. Pieces that
    // were read before that point are kept, such as the title size 14, while the title, margins
    // and orientation are absent and take their defaults.
    exec(QStringLiteral("INSERT INTO F_F_MENU (ID, PRINTSET) VALUES (0, :S)"),
         {{QStringLiteral("S"), QStringLiteral("~Courier New~14~2~255~9~Arial~ten")}});
    auto f = newForm();
    f->StringGridPrint(&grid, QStringLiteral("Т"), QStringLiteral("У"), 2);
    // The title font lives in a global record and not in the form, so it is checked there.
    EXPECT_EQ(TitleFontRec.Size, 14);
    EXPECT_EQ(f->RGTitle->checkedId(), 1);
    EXPECT_EQ(f->MemoTitle->toPlainText(), QStringLiteral("[Name]"));
    EXPECT_EQ(f->edLeftMargin->text(), QStringLiteral("10"));
    EXPECT_TRUE(f->rbLandscape->isChecked());
}

// Repeats the database tests for the engines listed in DBTEST_ENGINES; SetUp skips those without a
// server.
INSTANTIATE_TEST_SUITE_P(Engines, ReportSettingsDb, DBTEST_ENGINES);

} // namespace
