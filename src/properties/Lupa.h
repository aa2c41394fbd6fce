#pragma once

// "Лупа": a small always-on-top window that shows the screen around the
// mouse pointer enlarged, refreshed by a timer.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QSpinBox;

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TLoupe : public QWidget
{
    Q_OBJECT
public:
    explicit TLoupe(QWidget *parent = nullptr);

    double ZoomLevel() const { return FZoom; }
    void SetZoomLevel(double Value);
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    int Interval() const { return FTimer.interval(); }
    void SetInterval(int Value);
    TBevelCut BevelInner = bvRaised;
    TBevelCut BevelOuter = bvLowered;
    int Bevelwidth = 1;

    // Size of the captured screen area.
    int CaptureWidth() const { return FX; }
    int CaptureHeight() const { return FY; }
    // Grabs the screen area of Rect (global coordinates); a null image when
    // the platform cannot grab. Tests put a pattern in its place.
    std::function<QImage(const QRect &)> Grabber;
    // One timer tick with the pointer at Cursor.
    void Capture(const QPoint &Cursor);
    const QImage &Buffer() const { return FBuffer; }
    // Why the loupe is empty, empty when it shows the screen.
    QString Failure() const { return FFailure; }
    // The control as painted (bevels, picture, cross-hair).
    QImage Render();
    bool savetofile(const QString &FileName);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void recompute();
    QTimer FTimer;
    double FZoom = 1;
    bool FActive = false;
    int FX = 100, FY = 100;
    QImage FBuffer;
    QString FFailure;
};

class TFLupa : public QWidget
{
    Q_OBJECT
public:
    explicit TFLupa(QWidget *owner = nullptr);
    QCheckBox *CheckBox1;
    QSpinBox *SpinEdit1;
    TLoupe *Loupe1;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void saveState();
};
