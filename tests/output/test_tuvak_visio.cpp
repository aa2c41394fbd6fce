// The converter window: conversion into the page list and the missing list,
// saving into the converter folder, save-as, the missing list file, clearing.

#include "VisioTestSupport.h"

#include "editor/SelComp.h"
#include "output/tuvak_visio.h"
#include "platform/vcl/Streaming.h"
#include "support/KeyInput.h"
#include "support/SvgPicture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>

using namespace visiotest;

namespace
{

// These tests drive the converter window through its click handlers and check what lands in its
// grid, its lists and the files it writes. Before each test the fixture draws a small scheme of a
// generator, a motor and one line, maps a Visio shape to the generator alone, and hands the scheme
// to the window. Conversion therefore gives known results: two rows on the page and one kind
// reported as missing. Questions and file names the window asks for are answered from a queue, so
// an answer has to be queued before the click that needs it.
struct ConverterWindowTest : VisioFixture {
    std::unique_ptr<TfDCDC> form;
    void SetUp() override
    {
        VisioFixture::SetUp();
        form = std::make_unique<TfDCDC>(dir.path());
        auto *g = place<TGen1>(box.get(), 96, 96);
        g->SetText(QStringLiteral("Г-1"));
        g->SetTxtVisible(true);
        place<TMotor>(box.get(), 300, 96);
        polyline({{0, 400}, {200, 400}});
        // Only the generator's kind gets a mapping. The motor is left out on purpose: it is what
        // later fills the missing list.
        writeMapping({QStringLiteral("%1=Трансформатор").arg(g->MyKind())});
        setRange();
        form->Visio(QStringLiteral("ПС Южная"), box.get());
    }
    void TearDown() override
    {
        // The window was given the fixture's box and folder, so it goes before the base class
        // takes those down.
        form.reset();
        VisioFixture::TearDown();
    }
    QString out(const QString &name) const { return QDir(visioDir()).filePath(name); }
};

} // namespace

TEST_F(ConverterWindowTest, ConversionFillsThePageAndTheMissingList)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Конвертор в MS Visio (ПС Южная --> ПС Южная.vsdx )"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->tbClear->isEnabled());
    EXPECT_FALSE(form->Panel1->isVisible());
    // The page takes the scheme's size before any conversion.
    form->tbSetPageSizeClick();
    EXPECT_EQ(form->Conv.Drawing.PageCell(QStringLiteral("PageWidth")), QStringLiteral("20"));
    EXPECT_EQ(form->Conv.Drawing.PageCell(QStringLiteral("PageHeight")), QStringLiteral("10"));

    form->tbConvertClick();
    EXPECT_EQ(form->ShapesGrid->rowCount(), 2); // the generator and one line
    EXPECT_EQ(form->ShapesGrid->item(0, 1)->text(), QStringLiteral("Трансформатор"));
    EXPECT_EQ(form->ShapesGrid->item(0, 7)->text(), QStringLiteral("Г-1"));
    EXPECT_EQ(form->ShapesGrid->item(1, 1)->text(), QStringLiteral("линия"));
    EXPECT_TRUE(form->Panel1->isVisible());
    // The one entry is the motor. The line needs no mapping and is not reported.
    ASSERT_EQ(form->cbFigureNot->count(), 1);
    EXPECT_TRUE(form->cbFigureNot->itemText(0).endsWith(QStringLiteral(" - ") + TMotor(nullptr).KindLabel()));
    EXPECT_TRUE(form->tbClear->isEnabled());
    EXPECT_FALSE(form->ProgressBar1->isVisible());
    if (const QString shots = qEnvironmentVariable("MNEMO_SCREENS"); !shots.isEmpty())
        form->grab().save(QDir(shots).filePath(QStringLiteral("converter-window.png")));

    // A second conversion adds to the page.
    form->tbConvertClick();
    // Rows are appended: 2 from the first conversion and 2 from this one make 4.
    EXPECT_EQ(form->ShapesGrid->rowCount(), 4);
    // Both generator rows use the same master, so converting again does not add a second copy of
    // it.
    EXPECT_EQ(form->Conv.Drawing.Masters().size(), 1u);

    // "Очистить лист ?" answered No changes nothing, Yes clears.
    answers.Queue(mrNo);
    form->tbClearClick();
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Очистить лист ?"));
    EXPECT_EQ(answers.LastAsked().Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(form->ShapesGrid->rowCount(), 4);
    answers.Queue(mrYes);
    form->tbClearClick();
    EXPECT_EQ(form->ShapesGrid->rowCount(), 0);
    EXPECT_FALSE(form->tbClear->isEnabled());
}

TEST_F(ConverterWindowTest, SavesIntoTheConverterFolder)
{
    form->tbConvertClick();
    // A deleted folder is made again.
    ASSERT_TRUE(QDir(visioDir()).removeRecursively());
    ASSERT_TRUE(form->tbSaveClick());
    QByteArray page;
    // A .vsdx file is a zip archive, so the caption is looked for in the page part inside it.
    EXPECT_TRUE(
        ReadZipPart(out(QStringLiteral("ПС Южная.vsdx")), QStringLiteral("visio/pages/page1.xml"), page));
    EXPECT_TRUE(QString::fromUtf8(page).contains(QStringLiteral("Г-1")));

    // The missing list, one item a line, in the program's text encoding.
    ASSERT_TRUE(form->tbFigNotSaveClick());
    EXPECT_EQ(readAnsiLines(out(QStringLiteral("ПС Южная.elm"))),
              QStringList{form->cbFigureNot->itemText(0)});

    // A scheme name with path parts stays inside the folder.
    form->Visio(QStringLiteral("../Вне"), box.get());
    // The slash of "../Вне" becomes an underscore, giving ".._Вне.vsdx": the dots are then just
    // part of a file name and no longer lead to a parent folder.
    ASSERT_TRUE(form->tbSaveClick());
    EXPECT_TRUE(QFile::exists(out(QStringLiteral(".._Вне.vsdx"))));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("Вне.vsdx"))));
}

TEST_F(ConverterWindowTest, SaveAsTakesTheExtensionOfTheFormat)
{
    form->tbConvertClick();
    // Chosen is the name given to the dialog, Written the file expected on disk. A foreign
    // extension such as .txt is replaced, .vsd becomes .vsdx, and .svg is kept because it selects
    // the other format.
    struct Case {
        QString Chosen, Written;
    } cases[] = {
        {QStringLiteral("a.txt"), QStringLiteral("a.vsdx")},
        {QStringLiteral("b.vsd"), QStringLiteral("b.vsdx")},
        {QStringLiteral("c.svg"), QStringLiteral("c.svg")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Chosen.toStdString());
        answers.QueueText(QDir(dir.path()).filePath(c.Chosen));
        EXPECT_TRUE(form->tbSaveAsClick());
        EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(c.Written)));
        // No file may be left under the chosen name either. The comparison of names exempts c.svg,
        // where both names are the same.
        EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(c.Chosen)) && c.Chosen != c.Written);
    }
    QFile svg(QDir(dir.path()).filePath(QStringLiteral("c.svg")));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}

// "Сохранить как" in the dialog itself: its file types read as written, and
// the type chosen there gives the format of the name the dialog starts with.
TEST_F(ConverterWindowTest, SaveAsWritesTheFileTypeChosenInTheDialog)
{
    form->tbConvertClick();
    QStringList types;
    // The save dialog is modal and blocks the call that opens it, so this is queued beforehand and
    // runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&types] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        // These are the object names Qt gives the widgets of its own file dialog; a native dialog
        // would not have them.
        auto *combo = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (combo && name) {
            for (int i = 0; i < combo->count(); ++i)
                types << combo->itemText(i);
            // One step down moves from the first type, .vsdx, to the second, .svg. Return then
            // accepts the name already filled in.
            testsupport::TypeKey(combo, Qt::Key_Down);
            testsupport::TypeKey(name, Qt::Key_Return);
        }
        // If the keys did not close the dialog, it is cancelled here, so that the test fails
        // instead of hanging.
        if (d->isVisible())
            d->reject();
    });
    // Without an answerer the real dialog opens. The result is kept in a variable so that the
    // answerer is back in place before anything is checked.
    SetDialogAnswerer(nullptr);
    const bool saved = form->tbSaveAsClick();
    SetDialogAnswerer(&answers);
    EXPECT_EQ(types, (QStringList{QStringLiteral("Документ (*.vsdx)"),
                                  QStringLiteral("Масштабируемый векторный рисунок (*.svg)")}));
    EXPECT_TRUE(saved);
    QFile svg(out(QStringLiteral("ПС Южная.svg")));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("ПС Южная.vsdx"))));
}

TEST_F(ConverterWindowTest, UnwritableOutputIsReported)
{
    form->tbConvertClick();
    // The converter folder is a file: it cannot be made.
    ASSERT_TRUE(QDir(visioDir()).removeRecursively());
    // An ordinary file now occupies the folder's path, so neither the folder nor a file inside it
    // can be created.
    ASSERT_TRUE(writeAnsiLines(visioDir(), {QStringLiteral("x")}));
    EXPECT_FALSE(form->tbSaveClick());
    EXPECT_TRUE(answers.LastAsked().Text.startsWith(QStringLiteral("Не удалось создать каталог")));
    EXPECT_FALSE(form->tbFigNotSaveClick());
    EXPECT_TRUE(answers.LastAsked().Text.startsWith(QStringLiteral("Не удалось записать файл")));
}

TEST_F(ConverterWindowTest, StencilMastersAreListed)
{
    form->ToolButton2Click();
    ASSERT_TRUE(form->MastersList->isVisible());
    QStringList names;
    for (int i = 0; i < form->MastersList->count(); ++i)
        names << form->MastersList->item(i)->text();
    // The mapping names only one of these two masters, so the list does not depend on it, nor on a
    // conversion having been run.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Выключатель"), QStringLiteral("Трансформатор")}));
}

// The SVG picture is the page, which holds no selection: a selected element
// comes out as an unselected one does. The export leaves the selection, and
// every element's rectangle and stored properties, as they were.
TEST_F(ConverterWindowTest, TheSvgPictureHoldsNoSelection)
{
    const auto picture = [this](const QString &name) {
        const QString file = QDir(dir.path()).filePath(name);
        // The lambda returns a value, so a fatal assertion cannot be used here; a failed first
        // export is stopped by the null check below.
        EXPECT_TRUE(form->SaveAs(file, 2));
        return testsupport::svgPicture(file);
    };
    // Each element: its rectangle, whether it is selected, its stream.
    const auto state = [this] {
        QStringList r;
        for (TControl *c : box->ControlList())
            if (auto *e = dynamic_cast<TMyControl *>(c)) {
                TMemoryStream s;
                s.WriteComponent(e);
                const TRect b = e->BoundsRect();
                r << QStringLiteral("%1 %2 %3 %4 %5 ")
                             .arg(b.Left)
                             .arg(b.Top)
                             .arg(b.Right)
                             .arg(b.Bottom)
                             .arg(e->Select()) +
                         QString::fromLatin1(s.Bytes().toHex());
            }
        return r;
    };
    const QImage page = picture(QStringLiteral("page.svg"));
    // Two null images compare equal, so without this check the later comparison could pass with
    // nothing drawn.
    ASSERT_FALSE(page.isNull());
    for (TControl *c : box->ControlList())
        if (auto *e = dynamic_cast<TMyControl *>(c)) {
            // Selection is kept both in the element and in the box's list, so both are set.
            e->SetSelect(true);
            box->ListOfSelect->SetSel(e, true);
        }
    // Taken after selecting, so the later comparison also shows that the elements are still
    // selected.
    const QStringList before = state();
    const QImage selected = picture(QStringLiteral("selected.svg"));
    EXPECT_TRUE(selected == page) << "no selection marks";
    EXPECT_EQ(state(), before);
    // The state strings cover only the elements' own flags. The list is checked by count, one
    // entry for each element.
    EXPECT_EQ(box->ListOfSelect->Count(), int(before.size()));
}
