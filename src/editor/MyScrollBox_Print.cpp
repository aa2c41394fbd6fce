// The box's picture of the whole scheme and its print command.

#include "editor/MyScrollBox.h"

#include "foundation/db/LoginType.h"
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

void PaintSchemePicture(TMyScrollBox *Box, TCanvas &c, const QString &DocName, bool Ramka, const QDateTime &Now)
{
    const QSize size = SchemePictureSize(Box);
    const int W = size.width(), H = size.height();
    const int TH = c.TextHeight(QStringLiteral("Йу") + Now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    const int TH15 = TH + TH / 2;
    c.Lock();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(Box->Color());
    c.Pen()->SetColor(Box->Color());
    c.FillRect(Rect(0, 0, W, H));
    if (QPainter *p = c.Handle())
        Box->PaintTo(*p, 0, 0, W, H);
    if (Ramka) {
        c.Pen()->SetColor(clBlack);
        c.Pen()->SetWidth(2);
        c.Brush()->SetStyle(bsClear);
        c.Rectangle(1, 1, W, H);
        const QStringList lines = SchemeStampLines(DocName, Now);
        int w = 0;
        for (const QString &l : lines)
            w = std::max(w, c.TextWidth(l));
        const int X0 = W - 31 - w, Y0 = H - 65;
        c.Rectangle(X0, Y0, W, H);
        for (int i = 0; i < int(lines.size()); ++i)
            c.TextOut(X0 + 15, Y0 + 20 + 16 * i - TH15, lines[i]);
        c.Pen()->SetWidth(1);
        c.Brush()->SetStyle(bsSolid);
    }
    c.Unlock();
}

TBitmap *TMyScrollBox::ThemeToBmp(const QString &DocName, bool Ramka)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (!Btmp)
        Btmp = std::make_unique<TBitmap>();
    const QSize size = SchemePictureSize(this);
    Btmp->SetSize(size.width(), size.height());
    if (Btmp->Width() != size.width() || Btmp->Height() != size.height())
        throw Exception(
            QStringLiteral("Недостаточно памяти для рисунка %1 x %2").arg(size.width()).arg(size.height()));
    TCanvas *c = Btmp->Canvas();
    PaintSchemePicture(this, *c, DocName, Ramka, now);
    c->ReleaseHandle();
    return Btmp.get();
}
