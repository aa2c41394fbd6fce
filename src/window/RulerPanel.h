#pragma once

// A ruler beside the canvas of an editor window: numbered 40-pixel steps of
// the unzoomed scroll position.

#include <QWidget>

class TEditMnemo;

class TRulerBox : public QWidget
{
public:
    TRulerBox(TEditMnemo *Window, Qt::Orientation Orientation, QWidget *Parent);

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    TEditMnemo *FWindow;
    Qt::Orientation FOrientation;
};

// The panel of one ruler; the horizontal one leaves the corner above the
// vertical ruler free while that is shown.
class TRulerPanel : public QWidget
{
public:
    TRulerPanel(TEditMnemo *Window, Qt::Orientation Orientation, QWidget *Parent);
    TRulerBox *Ruler() const { return FRuler; }
    void SetCorner(bool Value);

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void layoutRuler();
    TRulerBox *FRuler;
    QWidget *FCorner = nullptr;
    Qt::Orientation FOrientation;
    bool FHasCorner = false;
};
