// The box's picture of the whole scheme and its print command.

#include "editor/MyScrollBox.h"

#include "foundation/db/LoginType.h"
#include "platform/core/LargeImage.h"
#include "platform/vcl/Graphics.h"

#include <QDateTime>

std::function<void(TMyScrollBox *Box, const QString &AName, const QString &DocName)> SchemePrinter;

QStringList SchemeStampLines(const QString &DocName, const QDateTime &Now)
{
    return {DocName, QStringLiteral("Исп.: ") + UserAllName,
            QStringLiteral("Дата: ") + Now.toString(QStringLiteral("dd.MM.yyyy")),
            QStringLiteral("Время: ") + Now.toString(QStringLiteral("hh:mm:ss"))};
}

void TMyScrollBox::PrintMnemo(const QString &AName, const QString &DocName)
{
    if (SchemePrinter)
        SchemePrinter(this, AName, DocName);
}

QSize SchemePictureSize(TMyScrollBox *Box)
{
    // The border every element keeps around itself is not part of the picture.
    return QSize(std::max(1, Box->HorzScrollBar()->Range() - ElementBorderWidth),
                 std::max(1, Box->VertScrollBar()->Range() - ElementBorderWidth));
}

namespace
{

// The picture's stamp: four lines in a box at the bottom right.
struct TPictureStamp {
    QStringList Lines;
    int TH15 = 0;
    int Width = 0; // the widest line
    int Band = 0;  // the height of the band under the scheme
};

TPictureStamp pictureStamp(TCanvas &c, const QString &DocName, const QDateTime &Now)
{
    TPictureStamp s;
    s.Lines = SchemeStampLines(DocName, Now);
    const int TH = c.TextHeight(QStringLiteral("Йу") + Now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    s.TH15 = TH + TH / 2;
    for (const QString &l : s.Lines)
        s.Width = std::max(s.Width, c.TextWidth(l));
    // The box is 65 pixels high and its first line starts TH15 - 20 above it.
    s.Band = 65 + std::max(0, s.TH15 - 20) + 2;
    return s;
}

QSize framedSize(const QSize &Scheme, const TPictureStamp &Stamp)
{
    return QSize(std::max(Scheme.width(), Stamp.Width + 31 + 2), Scheme.height() + Stamp.Band);
}

} // namespace

QSize SchemePictureSize(TMyScrollBox *Box, TCanvas &c, const QString &DocName, bool Ramka, const QDateTime &Now)
{
    const QSize scheme = SchemePictureSize(Box);
    return Ramka ? framedSize(scheme, pictureStamp(c, DocName, Now)) : scheme;
}

namespace
{

// The picture; with SchemeClears the background is laid only around the
// scheme, whose own painting clears its area in the box's colour (a picture
// of tens of megabytes is not cleared twice).
void paintPicture(TMyScrollBox *Box, TCanvas &c, const QString &DocName, bool Ramka, const QDateTime &Now,
                  bool SchemeClears)
{
    const QSize scheme = SchemePictureSize(Box);
    const TPictureStamp stamp = pictureStamp(c, DocName, Now);
    const QSize size = Ramka ? framedSize(scheme, stamp) : scheme;
    const int W = size.width(), H = size.height();
    c.Lock();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(Box->Color());
    c.Pen()->SetColor(Box->Color());
    QPainter *p = c.Handle();
    if (SchemeClears && p) {
        c.FillRect(Rect(scheme.width(), 0, W, H));
        c.FillRect(Rect(0, scheme.height(), scheme.width(), H));
    } else {
        c.FillRect(Rect(0, 0, W, H));
    }
    if (p)
        Box->PaintTo(*p, 0, 0, scheme.width(), scheme.height());
    if (Ramka) {
        c.Pen()->SetColor(clBlack);
        c.Pen()->SetWidth(2);
        c.Brush()->SetStyle(bsClear);
        c.Rectangle(1, 1, W, H);
        const int X0 = W - 31 - stamp.Width, Y0 = H - 65;
        c.Rectangle(X0, Y0, W, H);
        for (int i = 0; i < int(stamp.Lines.size()); ++i)
            c.TextOut(X0 + 15, Y0 + 20 + 16 * i - stamp.TH15, stamp.Lines[i]);
        c.Pen()->SetWidth(1);
        c.Brush()->SetStyle(bsSolid);
    }
    c.Unlock();
}

} // namespace

void PaintSchemePicture(TMyScrollBox *Box, TCanvas &c, const QString &DocName, bool Ramka, const QDateTime &Now)
{
    paintPicture(Box, c, DocName, Ramka, Now, false);
}

TBitmap *TMyScrollBox::ThemeToBmp(const QString &DocName, bool Ramka)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (!Btmp)
        Btmp = std::make_unique<TBitmap>();
    const QSize size = SchemePictureSize(this, *Btmp->Canvas(), DocName, Ramka, now);
    // Painted over whole: a new size takes a new image, neither cleared nor
    // keeping the old picture.
    if (Btmp->Width() != size.width() || Btmp->Height() != size.height())
        Btmp->SetImage(NewLargeImage(size.width(), size.height()));
    if (Btmp->Width() != size.width() || Btmp->Height() != size.height())
        throw Exception(
            QStringLiteral("Недостаточно памяти для рисунка %1 x %2").arg(size.width()).arg(size.height()));
    TCanvas *c = Btmp->Canvas();
    paintPicture(this, *c, DocName, Ramka, now, true);
    c->ReleaseHandle();
    return Btmp.get();
}
