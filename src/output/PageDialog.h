#pragma once

// Page setup: the page geometry of the printer in printer pixels, read in a
// chosen unit, kept per editor window and in the state file, and the page
// setup dialog that edits it.

#include <QObject>
#include <QPageLayout>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

class QPrinter;

enum TUnit { uPixels, uMM, uInches };
enum TUnitsOption { uoDefault, uoMM, uoInch };
enum TPageDialogOption {
    poDefaultMinMargins = 1,
    poDisableMargins = 2,
    poDisableOrientation = 4,
    poDisablePagePainting = 8,
    poDisablePaper = 16,
    poDisablePrinter = 32,
    poMargins = 64,
    poMinMargins = 128,
    poNoWarning = 256,
    poHelp = 512
};
using TPageDialogOptions = int;

class TPageSettings : public QObject
{
    Q_OBJECT
public:
    // Without an owner the settings come from the state file and go back
    // there when destroyed.
    explicit TPageSettings(QObject *AOwner = nullptr);
    ~TPageSettings() override;

    // The printer's orientation, resolution, paper and unprintable border.
    void Update();
    // Each margin at least its minimum.
    void UpdateMargin();
    void Assign(const TPageSettings &Source);

    // In Units.
    int LeftMargin() const { return fromPixels(FLeftMargin, true); }
    int TopMargin() const { return fromPixels(FTopMargin, false); }
    int RightMargin() const { return fromPixels(FRightMargin, true); }
    int BottomMargin() const { return fromPixels(FBottomMargin, false); }
    void SetLeftMargin(int Value) { setMargin(FLeftMargin, FMinMargin.left, toPixels(Value, true)); }
    void SetTopMargin(int Value) { setMargin(FTopMargin, FMinMargin.top, toPixels(Value, false)); }
    void SetRightMargin(int Value) { setMargin(FRightMargin, FMinMargin.right, toPixels(Value, true)); }
    void SetBottomMargin(int Value) { setMargin(FBottomMargin, FMinMargin.bottom, toPixels(Value, false)); }
    int MinLeftMargin() const { return fromPixels(FMinMargin.left, true); }
    int MinTopMargin() const { return fromPixels(FMinMargin.top, false); }
    int MinRightMargin() const { return fromPixels(FMinMargin.right, true); }
    int MinBottomMargin() const { return fromPixels(FMinMargin.bottom, false); }
    QPageLayout::Orientation Orientation() const { return FOrientation; }
    void SetOrientation(QPageLayout::Orientation Value);
    QPoint PaperSize() const;
    QPoint PrintSize() const;
    TUnit Units() const { return FUnits; }
    void SetUnits(TUnit Value) { FUnits = Value; }

    // Pixels: left, top, right, bottom margins in the rectangle's sides.
    QRect GetPixMargin() const;
    QSize GetPixPaperSize() const { return QSize(FPaperSize.x(), FPaperSize.y()); }
    QSize GetPixPrintSize() const;
    QPoint LogPixels() const { return FLogPixels; }

private:
    struct TSides {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    int fromPixels(int Pixels, bool X) const;
    int toPixels(int Value, bool X) const;
    void setMargin(int &Field, int Min, int Pixels);
    QObject *FOwner;
    int FLeftMargin = 0, FRightMargin = 0, FTopMargin = 0, FBottomMargin = 0;
    QPoint FLogPixels;
    TSides FMinMargin;
    QPageLayout::Orientation FOrientation = QPageLayout::Portrait;
    QPoint FPaperSize;
    TUnit FUnits = uPixels;
};

class TPageSetupDialog : public QObject
{
    Q_OBJECT
public:
    explicit TPageSetupDialog(QObject *AOwner = nullptr);
    ~TPageSetupDialog() override;
    TPageDialogOptions Options() const { return FOptions; }
    void SetOptions(TPageDialogOptions Value);
    TUnitsOption Units() const { return FUnits; }
    void SetUnits(TUnitsOption Value) { FUnits = Value; }
    TPageSettings *PageSetting() const { return FPageSetting.get(); }
    void SetPageSetting(const TPageSettings &Value) { FPageSetting->Assign(Value); }
    // True on OK.
    bool Execute();

private:
    TPageDialogOptions FOptions = 0;
    TUnitsOption FUnits = uoDefault;
    std::unique_ptr<TPageSettings> FPageSetting;
};
