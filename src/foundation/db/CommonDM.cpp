/*
 * Sets up the shared picture lists and the export popup menu, and loads the action pictures from
 * the database. The constructor builds the menu once and publishes the object through DMCommon.
 * Set_PMExelWord_Event then supplies the click handlers and chooses which entries are available.
 * CreImageList runs separately, passes each stored picture through ImageListPixmap and falls back
 * to another list when the load fails.
 */
#include "foundation/db/CommonDM.h"

#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"

#include <QActionGroup>
#include <QBitmap>
#include <QBuffer>
#include <QImageReader>
#include <QMenu>

TDMCommon *DMCommon = nullptr;

TDMCommon::TDMCommon(QObject *owner) : QObject(owner)
{
    ActionEventsImgs.BkColor = clYellow;
    ImageList1.BkColor = clYellow;
    ImageList.Width = HotImageList.Width = DisabledImageList.Width = 19;

    // FMenu owns the menu and PMExelWord is only a plain pointer to it, so neither the pointer nor
    // the actions may be used after this object is gone.
    FMenu = std::make_unique<QMenu>();
    PMExelWord = FMenu.get();
    PMExelWord->setObjectName(QStringLiteral("PMExelWord"));
    // The same captions recur in several submenus, so the object name is what tells the entries
    // apart.
    auto radio = [](QMenu *menu, const QString &name, const QString &caption, QActionGroup *group) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(true);
        group->addAction(a);
        return a;
    };
    QMenu *xl = PMExelWord->addMenu(QStringLiteral("Exel"));
    PMXL = xl->menuAction();
    PMXL->setObjectName(QStringLiteral("PMXL"));
    PMXL->setToolTip(QStringLiteral("Копировать в Exel"));
    QMenu *xlNot = xl->addMenu(QStringLiteral("Без просмотра"));
    XLNotVisible = xlNot->menuAction();
    QMenu *xlVis = xl->addMenu(QStringLiteral("С просмотром"));
    XLVisible = xlVis->menuAction();
    // One exclusive group spans both the Exel and the Word branch: checking an entry in one
    // unchecks the entry chosen in the other.
    auto *g1 = new QActionGroup(PMExelWord);
    AllXLNotV = radio(xlNot, QStringLiteral("AllXLNotV"), QStringLiteral("Всю таблицу"), g1);
    ParteXLNotV = radio(xlNot, QStringLiteral("ParteXLNotV"), QStringLiteral("Выделенные строки"), g1);
    AllXLV = radio(xlVis, QStringLiteral("AllXLV"), QStringLiteral("Всю таблицу"), g1);
    ParteXLV = radio(xlVis, QStringLiteral("ParteXLV"), QStringLiteral("Выделенные строки"), g1);

    QMenu *wd = PMExelWord->addMenu(QStringLiteral("Word"));
    PMWD = wd->menuAction();
    PMWD->setObjectName(QStringLiteral("PMWD"));
    PMWD->setToolTip(QStringLiteral("Копировать в Word"));
    QMenu *wdNot = wd->addMenu(QStringLiteral("Без просмотра"));
    WDNotVisible = wdNot->menuAction();
    QMenu *wdVis = wd->addMenu(QStringLiteral("С просмотром"));
    WDVisible = wdVis->menuAction();
    AllWDNotV = radio(wdNot, QStringLiteral("AllWDNotV"), QStringLiteral("Всю таблицу"), g1);
    AllWDNotVImgs =
        radio(wdNot, QStringLiteral("AllWDNotVImgs"), QStringLiteral("Всю таблицу с иконками"), g1);
    ParteWDNotV = radio(wdNot, QStringLiteral("ParteWDNotV"), QStringLiteral("Выделенные строки"), g1);
    ParteWDNotVImgs =
        radio(wdNot, QStringLiteral("ParteWDNotVImgs"), QStringLiteral("Выделенные строки с иконками"), g1);
    AllWDV = radio(wdVis, QStringLiteral("AllWDV"), QStringLiteral("Всю таблицу"), g1);
    AllWDVImgs = radio(wdVis, QStringLiteral("AllWDVImgs"), QStringLiteral("Всю таблицу с иконками"), g1);
    ParteWDV = radio(wdVis, QStringLiteral("ParteWDV"), QStringLiteral("Выделенные строки"), g1);
    ParteWDVImgs =
        radio(wdVis, QStringLiteral("ParteWDVImgs"), QStringLiteral("Выделенные строки с иконками"), g1);
    MITitle = PMExelWord->addAction(QStringLiteral("Название в заголовок"));
    MITitle->setObjectName(QStringLiteral("MITitle"));
    MITitle->setCheckable(true);

    // The handler is looked up at click time, so Set_PMExelWord_Event may replace it later without
    // reconnecting. The test matters because calling an empty std::function throws.
    for (QAction *a : {AllXLNotV, ParteXLNotV, AllXLV, ParteXLV})
        connect(a, &QAction::triggered, this, [this, a] {
            if (FExelClick)
                FExelClick(a);
        });
    for (QAction *a :
         {AllWDNotV, AllWDNotVImgs, ParteWDNotV, ParteWDNotVImgs, AllWDV, AllWDVImgs, ParteWDV, ParteWDVImgs})
        connect(a, &QAction::triggered, this, [this, a] {
            if (FWordClick)
                FWordClick(a);
        });
    DMCommon = this;
}

TDMCommon::~TDMCommon()
{
    // A newer instance may have taken over the global pointer; it must survive the end of an older
    // one.
    if (DMCommon == this)
        DMCommon = nullptr;
}

void TDMCommon::Set_PMExelWord_Event(TNotifyEvent ExelClick, TNotifyEvent WordClick, int Visible_)
{
    FExelClick = std::move(ExelClick);
    FWordClick = std::move(WordClick);
    // Visible_ narrows the menu in steps: 0 or less offers everything, 1 drops the entries with
    // icons, 2 or more also drops those for selected rows.
    const bool selected = Visible_ < 2;
    for (QAction *a : {ParteXLNotV, ParteXLV, ParteWDNotV, ParteWDNotVImgs, ParteWDV, ParteWDVImgs})
        SetMenuItemAvail(a, selected);
    // This loop has to come second. The selected-rows entries with icons are in both lists: for
    // Visible_ = 1 the first loop enables them and this one must turn them off again.
    const bool icons = Visible_ <= 0;
    for (QAction *a : {AllWDNotVImgs, ParteWDNotVImgs, AllWDVImgs, ParteWDVImgs})
        SetMenuItemAvail(a, icons);
}

bool ImageListPixmap(const QByteArray &Blob, QPixmap &Pixmap)
{
    // The list holds small icons: a header promising millions of pixels is
    // refused before it is decoded (the server's bytes are not trusted).
    QBuffer buffer(const_cast<QByteArray *>(&Blob));
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    // The product is taken in 64 bits, as two large int sides would overflow. 1024 by 1024 passes,
    // 1025 by 1024 does not. When the header gives no size, the decision is left to loadFromData.
    if (size.isValid() && qint64(size.width()) * size.height() > MaxImageListPixels)
        return false;
    if (!Pixmap.loadFromData(Blob) || Pixmap.isNull())
        return false;
    const QImage img = Pixmap.toImage();
    // QImage counts rows from the top, so height - 1 is the bottom one. The mask takes in all
    // pixels of exactly that colour, also inside the drawing.
    Pixmap.setMask(QBitmap::fromImage(img.createMaskFromColor(img.pixel(0, img.height() - 1))));
    return true;
}

void TDMCommon::CreImageList()
{
    ActionEventsImgs.Images.clear();
    ActionEventsImgs.SharedWith = nullptr;
    try {
        TOracleQuery q;
        q.Session = FOracleBase ? FOracleBase->ADatabase : nullptr;
        // The place in the list follows the row order, not N_BMP itself: numbers 1, 2, 5 become
        // indexes 0, 1, 2.
        q.SetSQLText(QStringLiteral("SELECT N_BMP, LONGBMP FROM NAME_TRANSP ORDER BY N_BMP"));
        q.Execute();
        for (; !q.Eof(); q.Next()) {
            QPixmap p;
            // One bad picture ends the whole load; skipping it would shift the index of the
            // pictures after it.
            if (!ImageListPixmap(q.FieldAsBLOB(QStringLiteral("LONGBMP")), p))
                throw EOracleError(0, QStringLiteral("Bitmap image is not valid"));
            ActionEventsImgs.Images << p;
        }
    } catch (const std::exception &) {
        // Pictures read before the error are dropped, so the list is either complete or entirely
        // ImageList1's.
        ActionEventsImgs.Images.clear();
        ActionEventsImgs.SharedWith = &ImageList1;
    }
}
