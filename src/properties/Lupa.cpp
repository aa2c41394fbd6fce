/*
 * Magnifies the screen around the mouse pointer. A timer calls Capture, which cuts an FX by FY
 * area centred on the pointer, scales it to the widget's size into FBuffer and asks for a repaint;
 * Render then draws bevels and a cross-hair on a copy, so savetofile writes the picture without
 * them. FX and FY depend on both size and zoom and are worked out again when either changes. The
 * tool window around it ties a check box to the timer and a spin box to the zoom, and keeps both
 * settings with its bounds through TTempTmp.
 */
#include "properties/Lupa.h"

#include "foundation/TempTmp.h"
#include "foundation/vexUtils.h"
#include "platform/core/IniFile.h"
#include "platform/vcl/Graphics.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

QImage grabScreen(const QRect &R)
{
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return QImage();
    // screenAt gives null for a point that lies on no screen, such as a gap between two monitors;
    // the primary screen then stands in.
    QScreen *screen = QGuiApplication::screenAt(R.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    const QRect g = screen->geometry();
    // grabWindow counts from the screen's own corner, so the screen's origin is taken off: on a
    // monitor that starts at x 1920, an area at 2000 is grabbed from 80.
    const QPixmap p = screen->grabWindow(0, R.x() - g.x(), R.y() - g.y(), R.width(), R.height());
    return p.isNull() ? QImage() : p.toImage();
}

} // namespace

TLoupe::TLoupe(QWidget *parent) : QWidget(parent), Grabber(grabScreen)
{
    setObjectName(QStringLiteral("Loupe1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
    FTimer.setInterval(50);
    connect(&FTimer, &QTimer::timeout, this, [this] { Capture(QCursor::pos()); });
    FBuffer = QImage(100, 100, QImage::Format_RGB32);
    FBuffer.fill(Qt::black);
    recompute();
}

void TLoupe::recompute()
{
    // A control 100 wide at zoom 4 shows 25 screen pixels. The floor of 1 keeps the area from
    // being empty when the zoom exceeds the size.
    FX = std::max(1, RoundHalfAway(width() / FZoom));
    FY = std::max(1, RoundHalfAway(height() / FZoom));
}

void TLoupe::SetZoomLevel(double Value)
{
    // recompute divides by the zoom, so zero and negative values become 1.
    FZoom = Value > 0 ? Value : 1;
    recompute();
}

void TLoupe::SetActive(bool Value)
{
    FActive = Value;
    if (Value)
        FTimer.start();
    else
        FTimer.stop();
}

void TLoupe::SetInterval(int Value)
{
    FTimer.stop();
    FTimer.setInterval(Value);
    if (FActive)
        FTimer.start();
}

void TLoupe::Capture(const QPoint &Cursor)
{
    const QRect area(Cursor.x() - FX / 2, Cursor.y() - FY / 2, FX, FY);
    const QImage grabbed = Grabber ? Grabber(area) : QImage();
    if (FBuffer.size() != size())
        FBuffer = QImage(size(), QImage::Format_RGB32);
    if (grabbed.isNull()) {
        FFailure = QGuiApplication::platformName() == QLatin1String("wayland")
                       ? QStringLiteral("Экран не снимается в этом сеансе (Wayland)")
                       : QStringLiteral("Экран не снимается");
        FBuffer.fill(Qt::black);
    } else {
        FFailure.clear();
        // The copy forces the grab to exactly FX by FY, cutting or padding at the right and
        // bottom, so the scale stays the chosen zoom. The fast transformation keeps screen pixels
        // as sharp blocks.
        FBuffer = grabbed.copy(0, 0, FX, FY)
                      .scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    }
    update();
}

QImage TLoupe::Render()
{
    // After a resize the old picture no longer fits. A black one of the new size stands in until
    // the next Capture, which for a stopped timer may not come.
    if (FBuffer.size() != size()) {
        FBuffer = QImage(size(), QImage::Format_RGB32);
        FBuffer.fill(Qt::black);
        recompute();
    }
    QImage img = FBuffer.copy();
    TCanvas c(&img);
    const int w = img.width(), h = img.height();
    int inset = 0;
    // Draws one-pixel rings, each a step further in. inset lives outside the lambda, so the inner
    // bevel starts where the outer one ended: with a width of 1 they lie at 0 and 1.
    auto frame = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        const TColor tl = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        const TColor br = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        for (int i = 0; i < Bevelwidth; ++i, ++inset) {
            c.Pen()->SetColor(tl);
            c.MoveTo(inset, h - 1 - inset);
            c.LineTo(inset, inset);
            c.LineTo(w - 1 - inset, inset);
            c.Pen()->SetColor(br);
            c.LineTo(w - 1 - inset, h - 1 - inset);
            c.LineTo(inset, h - 1 - inset);
        }
    };
    frame(BevelOuter);
    frame(BevelInner);
    // The cross-hair stays visible on any background.
    c.Brush()->SetStyle(bsClear);
    c.Pen()->SetStyle(psSolid);
    c.Pen()->SetWidth(1);
    c.Pen()->SetColor(clBlack);
    // NOT XOR with a black pen inverts the pixel beneath: white turns black and black turns white.
    c.Pen()->SetMode(pmNotXor);
    const int cx = w / 2, cy = h / 2;
    c.Ellipse(cx - 16, cy - 16, cx + 16, cy + 16);
    c.MoveTo(cx - 20, cy);
    c.LineTo(cx + 20, cy);
    c.MoveTo(cx, cy - 20);
    c.LineTo(cx, cy + 20);
    c.ReleaseHandle();
    if (!FFailure.isEmpty()) {
        QPainter p(&img);
        p.setPen(Qt::white);
        p.drawText(img.rect().adjusted(4, 4, -4, -4), Qt::AlignBottom | Qt::TextWordWrap, FFailure);
    }
    return img;
}

bool TLoupe::savetofile(const QString &FileName)
{
    FTimer.stop();
    // Encoded first, then put in place whole.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The chain stops at the first failure, so a picture that cannot be encoded never touches the
    // file.
    const bool ok =
        buffer.open(QIODevice::WriteOnly) && FBuffer.save(&buffer, "BMP") && writeFileWhole(FileName, bytes);
    if (FActive)
        FTimer.start();
    return ok;
}

void TLoupe::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

void TLoupe::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    recompute();
}

TFLupa::TFLupa(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FLupa"));
    setWindowTitle(QStringLiteral("Лупа"));
    setProperty("HelpContext", 56000);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("Вкл./Выкл."), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(1, 10);
    bar->addWidget(CheckBox1);
    bar->addWidget(SpinEdit1);
    l->addLayout(bar);
    Loupe1 = new TLoupe(this);
    Loupe1->setMinimumSize(100, 100);
    l->addWidget(Loupe1, 1);
    setMinimumSize(112, 140);
    resize(160, 200);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { Loupe1->SetActive(on); });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) { Loupe1->SetZoomLevel(v); });
    bool on = true;
    int zoom = 4;
    try {
        TTempTmp t(this);
        t.LoadBounds(40);
        on = t.ReadBool(QStringLiteral("CheckBox1.Checked"), true);
        zoom = t.ReadInteger(QStringLiteral("SpinEdit1.Value"), 4);
    } catch (const Exception &) {
    }
    // The spin box limits a stored zoom to its range, 25 becoming 10, so the loupe takes the box's
    // value and not the stored one. The loupe is also set directly because neither control signals
    // when its value stays the same.
    SpinEdit1->setValue(zoom);
    Loupe1->SetZoomLevel(SpinEdit1->value());
    CheckBox1->setChecked(on);
    Loupe1->SetActive(on);
}

void TFLupa::saveState()
{
    try {
        TTempTmp t(this);
        t.SaveBounds();
        t.WriteBool(QStringLiteral("CheckBox1.Checked"), CheckBox1->isChecked());
        t.WriteInteger(QStringLiteral("SpinEdit1.Value"), SpinEdit1->value());
    } catch (const Exception &) {
    }
}

void TFLupa::closeEvent(QCloseEvent *event)
{
    saveState();
    QWidget::closeEvent(event);
}

void TFLupa::hideEvent(QHideEvent *event)
{
    // The check box keeps its state, so hiding only stops the grabbing and showEvent can resume
    // what the user had chosen.
    Loupe1->SetActive(false);
    QWidget::hideEvent(event);
}

void TFLupa::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Loupe1->SetActive(CheckBox1->isChecked());
}
