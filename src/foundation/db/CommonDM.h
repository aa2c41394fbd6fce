#pragma once

// Shared images of the dialogs and the Excel/Word export menu.

#include "platform/core/Colors.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <functional>
#include <memory>

class QAction;
class QMenu;

// A list of equally sized pictures addressed by index.
struct TDMImageList {
    int Width = 16;
    TColor BkColor = clNone;
    QList<QPixmap> Images;
    // Points at another list's pictures instead of its own (null: its own).
    const TDMImageList *SharedWith = nullptr;
    const QList<QPixmap> &Pictures() const { return SharedWith ? SharedWith->Images : Images; }
};

// One picture of the action events' image list as the server hands it over
// (NAME_TRANSP.LONGBMP): false when the bytes are no image; the bottom-left
// pixel's colour becomes transparent, as the bitmaps were drawn.
bool ImageListPixmap(const QByteArray &Blob, QPixmap &Pixmap);
// Larger pictures are refused for the image list (a 1024 by 1024 icon at most).
constexpr qint64 MaxImageListPixels = 1024 * 1024;

class TDMCommon : public QObject
{
    Q_OBJECT
public:
    explicit TDMCommon(QObject *owner = nullptr);
    ~TDMCommon() override;

    TDMImageList OpenImageList;
    TDMImageList ActionEventsImgs;
    TDMImageList NormalTreeImages;
    TDMImageList TabSheetImages;
    TDMImageList ImageList;
    TDMImageList HotImageList;
    TDMImageList DisabledImageList;
    TDMImageList CheckImageList;
    QMenu *PMExelWord = nullptr;
    TDMImageList CheckImageListTree;
    TDMImageList ImageList1;

    QAction *PMXL = nullptr, *XLNotVisible = nullptr, *XLVisible = nullptr;
    QAction *AllXLNotV = nullptr, *ParteXLNotV = nullptr, *AllXLV = nullptr, *ParteXLV = nullptr;
    QAction *PMWD = nullptr, *WDNotVisible = nullptr, *WDVisible = nullptr;
    QAction *AllWDNotV = nullptr, *AllWDNotVImgs = nullptr, *ParteWDNotV = nullptr,
            *ParteWDNotVImgs = nullptr;
    QAction *AllWDV = nullptr, *AllWDVImgs = nullptr, *ParteWDV = nullptr, *ParteWDVImgs = nullptr;
    QAction *MITitle = nullptr;

    using TNotifyEvent = std::function<void(QAction *)>;
    void Set_PMExelWord_Event(TNotifyEvent ExelClick, TNotifyEvent WordClick, int Visible_);
    // Fills ActionEventsImgs from NAME_TRANSP; on any error it shows ImageList1.
    void CreImageList();

private:
    TNotifyEvent FExelClick, FWordClick;
    std::unique_ptr<QMenu> FMenu; // a popup menu has no widget parent here
};

extern TDMCommon *DMCommon;
