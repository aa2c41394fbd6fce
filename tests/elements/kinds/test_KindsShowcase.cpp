// A scheme holding a text, a button, a picture, a table and a trend: written
// through the scheme stream with the picture beside it, read back from the
// same folder whole. With MNEMO_SHOWCASE_DIR set the scheme and its picture
// are kept there for opening in the program.

#include "KindsTestSupport.h"

#include "elements/kinds/MyImage.h"
#include "elements/kinds/Trend.h"
#include "elements/kinds/vexBtn.h"
#include "elements/kinds/vexTable.h"
#include "elements/kinds/vexText.h"

#include <QDir>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>

TEST(KindsShowcase, FiveKindsRoundTripWithTheirSideFile)
{
    registerKindsForTests();
    // The five kinds used here have registration functions of their own; they run before the
    // reader has to create elements from stored class names.
    registervexText();
    registervexBtn();
    registerMyImage();
    registervexTable();
    registerTrend();
    // The folder and its contents are deleted when tmp goes out of scope, so nothing remains
    // unless the variable names another folder.
    QTemporaryDir tmp;
    const QString env = qEnvironmentVariable("MNEMO_SHOWCASE_DIR");
    // File names are appended directly to this string, hence the closing slash.
    const QString folder = (env.isEmpty() ? tmp.path() : env) + QLatin1Char('/');
    // Creates missing parents too and succeeds when the folder exists, so the variable may name a
    // new folder.
    QDir().mkpath(folder);

    auto box = makeBox();
    box->resize(800, 500);
    auto *text = new TvexText(box.get());
    text->SetName(QStringLiteral("Text1"));
    text->SetParent(box.get());
    // Turned off before the size is set, so that the size belongs to the text itself and not to
    // its parent.
    text->SetParentFont(false);
    text->Font()->SetSize(12);
    text->SetCaption(QStringLiteral("ПС 110 кВ Южная|Главная схема"));
    text->SetBounds(20, 16, text->Width(), text->Height());
    auto *button = new TvexButton(box.get());
    button->SetName(QStringLiteral("Button1"));
    button->SetParent(box.get());
    button->SetParentColor(false);
    button->SetColor(clBtnFace);
    button->SetCaption(QStringLiteral("Перейти к схеме"));
    button->SetBounds(20, 70, button->Width(), button->Height());
    auto *picture = new TMyImage(box.get());
    picture->SetName(QStringLiteral("Image1"));
    picture->SetParent(box.get());
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(QColor(0, 90, 160));
    {
        // The inner block ends the painter before the image is handed over; painting has to be
        // finished when the bitmap takes it.
        QPainter p(&img);
        p.setBrush(QColor(250, 200, 0));
        p.drawEllipse(QRect(14, 6, 36, 36));
    }
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetImage(img);
    // The picture takes ownership of the bitmap; bmp is null from here on.
    picture->Picture()->SetGraphic(std::move(bmp));
    // This is the name under which the side file is expected in the folder after the write.
    picture->SetPictureName(QStringLiteral("Логотип.bmp"));
    // The bounds, 96 by 72, differ on purpose from the image's 64 by 48, so the width check after
    // reading can't confuse the two.
    picture->SetBounds(20, 120, 96, 72);
    auto *table = new TvexTable(box.get());
    table->SetName(QStringLiteral("Table1"));
    table->SetParent(box.get());
    table->SetTitle(QStringLiteral("Нагрузки"));
    table->Grid()->SetColCount(3);
    table->Grid()->SetRowCount(4);
    // The outer index is the column: cells[1] holds the heading and the figures of the second
    // column, not a row.
    const char *cells[3][4] = {
        {"", "Т1", "Т2", "Т3"}, {"P, МВт", "12.5", "8.1", "0"}, {"Q, Мвар", "4.2", "2.0", "0"}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            table->Grid()->SetCells(c, r, QString::fromUtf8(cells[c][r]));
    table->SetBounds(180, 16, 0, 0);
    // Called once the grid has its size and texts, since the bounds are given above with no width
    // or height.
    table->AdjustBounds();
    auto *trend = new TTrend(box.get());
    trend->SetName(QStringLiteral("Trend1"));
    trend->SetParent(box.get());
    trend->SetCaption(QStringLiteral("Память программы"));
    trend->SetAutoMinMax(true);
    trend->SetTimeView(20);
    trend->SetInterval(100);
    trend->SetBounds(180, 170, trend->Width(), trend->Height());

    TMyMemoryStream out(folder);
    out.ShowMessages = false;
    // The name passed here labels the resource. The object record inside still carries the class
    // TKindsScheme, which is why it is renamed further down.
    out.MyWriteComponentRes(QStringLiteral("TMSB"), box.get());
    EXPECT_TRUE(out.Messages.IsEmpty());
    // Ends the test at once: reading the picture back makes no sense without its file.
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("Логотип.bmp")));

    auto back = std::make_unique<TKindsScheme>(nullptr);
    // Needs the same folder as the writer, because the stream bytes refer to the picture by name.
    TMyMemoryStream in(folder);
    in.ShowMessages = false;
    in.SetBytes(out.Bytes());
    in.MyReadComponentRes(back.get());
    // On failure the collected messages are printed, one to a line.
    EXPECT_TRUE(in.Messages.IsEmpty()) << in.Messages.Items().join(u'\n').toStdString();
    ASSERT_EQ(back->ComponentCount(), 5);
    auto *t2 = dynamic_cast<TvexTable *>(back->FindComponent(QStringLiteral("Table1")));
    auto *p2 = dynamic_cast<TMyImage *>(back->FindComponent(QStringLiteral("Image1")));
    auto *tr2 = dynamic_cast<TTrend *>(back->FindComponent(QStringLiteral("Trend1")));
    ASSERT_TRUE(t2 && p2 && tr2);
    // Column first, then row: this is cells[1][1] from the table above.
    EXPECT_EQ(t2->Grid()->Cells(1, 1), QStringLiteral("12.5"));
    EXPECT_EQ(t2->BoundsRect(), table->BoundsRect());
    // The bitmap's own width, not the 96 of the element's bounds.
    EXPECT_EQ(p2->Picture()->Width(), 64);
    EXPECT_TRUE(tr2->AutoMinMax());
    EXPECT_EQ(tr2->Interval(), 100u);
    EXPECT_EQ(tr2->Caption(), QStringLiteral("Память программы"));

    if (!env.isEmpty()) {
        // Under the scheme box's own class name, as the program writes it.
        TMemoryStream bin, textForm, res;
        bin.SetBytes(out.Bytes());
        ObjectResourceToText(&bin, &textForm);
        QByteArray t = textForm.Bytes();
        t.replace("object TKindsScheme", "object TMSB");
        textForm.SetBytes(t);
        textForm.SetPosition(0);
        ObjectTextToResource(&textForm, &res);
        // Stored beside the picture, so the two can be opened together from that folder.
        QSaveFile f(folder + QStringLiteral("demo18.mnm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(res.Bytes());
        ASSERT_TRUE(f.commit());
    }
}
