/*
 * Edits the pictures kept in PRIBOR_BMP for one parameter and property: a table of captions, a
 * comment field and a zoomable view. Load reads only the ids, order and captions; ShowRow fetches
 * the picture and comment of a row when it is shown. Edits gather in FRecords and ForDelList, and
 * Save writes them in one transaction. Record i belongs to table row i throughout, and IdItem is
 * the row on show. FFilling is raised while the code itself fills the widgets, so that their
 * signals are not taken for user edits.
 */
#include "telemetry/uBmp.h"

#include "foundation/ErrorOra.h"
#include "foundation/GridRoutines.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/DbSchema.h"
#include "telemetry/PassportToolButton.h"
#include "telemetry/PictureBlob.h"
#include "telemetry/TmaLock.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>

// Quotes the first three captions and adds dots when there are more: A, B, C, D give 'A'; 'B';
// 'C'; ... while A alone gives 'A'; with a trailing space. No captions give an empty string.
QString AlbumSummary(const QStringList &captions)
{
    QString s;
    for (int i = 0; i < captions.size() && i < 3; ++i)
        s += QLatin1Char('\'') + captions[i] + QStringLiteral("'; ");
    if (captions.size() > 3)
        s += QStringLiteral("...");
    return s;
}

TfBMP::TfBMP(QWidget *parent, bool readOnly) : TMForm(parent), FReadOnly(readOnly)
{
    setObjectName(QStringLiteral("fBMP"));
    setProperty("HelpContext", 550);
    setWindowTitle(QStringLiteral("Альбом изображений"));
    auto *root = new QVBoxLayout(this);
    ButtonsPanel = new QWidget(this);
    ButtonsPanel->setProperty("HelpContext", 551);
    ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    auto *bl = new QHBoxLayout(ButtonsPanel);
    auto button = [&](const char *name, const char *hint, QStyle::StandardPixmap icon) {
        auto *b = new QPushButton(ButtonsPanel);
        DressPassportButton(b, name, hint, icon);
        bl->addWidget(b);
        return b;
    };
    bbImpBMP = button("bbImpBMP", "Взять изображение из файла", QStyle::SP_DialogOpenButton);
    bbSaveBMP = button("bbSaveBMP", "Сохранить и закрыть", QStyle::SP_DialogSaveButton);
    bbCancel = button("bbCancel", "Закрыть без изменений", QStyle::SP_DialogCancelButton);
    bbDelBmp = button("bbDelBmp", "Удалить изображение", QStyle::SP_TrashIcon);
    bbExpBMP = button("bbExpBMP", "Сохранить изображение в файл", QStyle::SP_DriveHDIcon);
    bbAppBMP = button("bbAppBMP", "Добавить изображение", QStyle::SP_FileDialogNewFolder);
    bbRealSize = button("bbRealSize", "Истинный размер", QStyle::SP_TitleBarNormalButton);
    bbTailorSize = button("bbTailorSize", "Подогнать размер", QStyle::SP_TitleBarMaxButton);
    bl->addWidget(new QLabel(QStringLiteral("Масштаб")));
    trbImageScale = new QSlider(Qt::Horizontal, ButtonsPanel);
    trbImageScale->setProperty("HelpContext", 552);
    trbImageScale->setObjectName(QStringLiteral("trbImageScale"));
    trbImageScale->setRange(0, 400);
    trbImageScale->setTickInterval(20);
    trbImageScale->setTickPosition(QSlider::TicksBelow);
    trbImageScale->setValue(100);
    trbImageScale->setMinimumWidth(160);
    bl->addWidget(trbImageScale);
    stImageScale = new QLabel(QStringLiteral("100%"), ButtonsPanel);
    bl->addWidget(stImageScale);
    root->addWidget(ButtonsPanel);

    auto *split = new QSplitter(this);
    Splitter = split;
    Panel1 = new QWidget(split);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *pl = new QVBoxLayout(Panel1);
    pl->addWidget(new QLabel(QStringLiteral("Список изображений")));
    BMPList = new QTableWidget(0, 2, Panel1);
    BMPList->setObjectName(QStringLiteral("BMPList"));
    BMPList->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Название")});
    BMPList->setColumnWidth(0, 30);
    BMPList->setColumnWidth(1, 139);
    // The row headers serve as handles for dragging pictures into another order, so a read-only
    // album hides them and fixes them in place.
    BMPList->verticalHeader()->setVisible(!readOnly);
    BMPList->verticalHeader()->setSectionsMovable(!readOnly);
    BMPList->setSelectionBehavior(QAbstractItemView::SelectRows);
    BMPList->setSelectionMode(QAbstractItemView::SingleSelection);
    BMPList->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    pl->addWidget(BMPList, 2);
    pl->addWidget(new QLabel(QStringLiteral("Комментарий к изображению")));
    mComment = new QPlainTextEdit(Panel1);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setReadOnly(readOnly);
    pl->addWidget(mComment, 1);
    Panel2 = new QScrollArea(split);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Panel2->setWidget(Image1);
    Panel2->setWidgetResizable(false);
    Panel2->setAlignment(Qt::AlignCenter);
    // The filter sits on the viewport, not on the scroll area, because the viewport's size is what
    // the picture is fitted to and centred in.
    Panel2->viewport()->installEventFilter(this);
    split->addWidget(Panel1);
    split->addWidget(Panel2);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);
    // Without the panel a read-only album offers no way to add, delete, import or save, nor to
    // change the scale by hand.
    ButtonsPanel->setVisible(!readOnly);
    resize(900, 600);
    Panel1->resize(180, Panel1->height());
    TTempTmp t(this);
    t.LoadBounds();
    const int panelWidth = t.ReadInteger(QStringLiteral("Panel1_fBMP_Width"), 0);
    // A width of 0 means none was stored, and the splitter keeps its own division. Otherwise the
    // picture gets the rest: 200 of 900 leaves 700. The lower limit of 1 covers a stored width
    // larger than the window.
    if (panelWidth > 0)
        split->setSizes({panelWidth, qMax(width() - panelWidth, 1)});

    connect(bbSaveBMP, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbAppBMP, &QPushButton::clicked, this, [this] { AddPicture(); });
    connect(bbDelBmp, &QPushButton::clicked, this, [this] { DeletePicture(); });
    connect(bbRealSize, &QPushButton::clicked, this, [this] { SetScaleMode(TImageScale::isNormal); });
    connect(bbTailorSize, &QPushButton::clicked, this, [this] { SetScaleMode(TImageScale::isTailor); });
    connect(bbImpBMP, &QPushButton::clicked, this, [this] {
        const QString f = getOpenFileName(this, QStringLiteral("Взять изображение из файла"), QString(),
                                          QStringLiteral("JPEG Image File (*.jpg *.jpeg);;Bitmaps (*.bmp)"));
        if (!f.isEmpty())
            ImportFile(f);
    });
    connect(bbExpBMP, &QPushButton::clicked, this, [this] {
        const QString f = getSaveFileName(this, QStringLiteral("Сохранить изображение в файл"), QString(),
                                          QStringLiteral("JPEG Image File (*.jpg);;Bitmaps (*.bmp)"));
        if (!f.isEmpty())
            ExportFile(f);
    });
    // The label follows every change, but only a move by the user goes further: SetScaleMode
    // raises FProgramScaleChange around its own setValue, which would otherwise turn the mode into
    // isCustom. The size is taken from the original picture, not from the present one, so repeated
    // moves do not add up: 800 x 600 at 50 gives 400 x 300.
    connect(trbImageScale, &QSlider::valueChanged, this, [this](int v) {
        stImageScale->setText(QString::number(v) + QLatin1Char('%'));
        if (FProgramScaleChange || FShown.isNull())
            return;
        FScaleMode = TImageScale::isCustom;
        Image1->resize(int(FShown.width() * v / 100.0), int(FShown.height() * v / 100.0));
        positionImage();
    });
    // The row already on show is not loaded again, so moving between the two columns of a row
    // costs no query.
    connect(BMPList, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!FFilling && row != IdItem)
            ShowRow(row);
    });
    connect(BMPList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (FFilling || it->column() != 1)
            return;
        // The edited row must be on show before it is flagged, since flagChange works on IdItem
        // and copies the picture and comment from the widgets. Without this step they could be
        // copied from another row.
        if (it->row() != IdItem)
            ShowRow(it->row());
        flagChange(cfCaption);
    });
    connect(mComment, &QPlainTextEdit::textChanged, this, [this] {
        // The focus test lets only typing count as an edit; text put in by ShowRow is held off by
        // FFilling as well.
        if (!FFilling && mComment->hasFocus()) {
            TextChange = true;
            FIsChange = true;
            flagChange(cfComment);
        }
    });
    // The header has already moved its section when this runs. It is moved back at once, with
    // signals blocked so the handler does not call itself, and the contents are moved instead.
    // Dragging row 0 to 2 thus ends in moveSection(2, 0) and MoveRow(0, 2), and the visual and
    // logical row numbers stay equal, which the pairing with FRecords relies on.
    connect(BMPList->verticalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        {
            const QSignalBlocker b(BMPList->verticalHeader());
            BMPList->verticalHeader()->moveSection(to, from);
        }
        MoveRow(from, to);
    });
    UpdateButtons();
    AfterConstruction();
}

// The width is stored under the same key the constructor reads, so the next album opens with the
// same division.
TfBMP::~TfBMP()
{
    TTempTmp(this).WriteInteger(QStringLiteral("Panel1_fBMP_Width"), Panel1->width());
    TTempTmp::SaveBoundsOnDestroy(this);
}

// Runs the album modally. False covers both a failed load and closing without saving; in either
// case the caller's summary text is left as it was.
bool TfBMP::OpenBMP(const QString &tma, const QString &idProp, bool readOnly, QWidget *parent,
                    QString *summary)
{
    TfBMP f(parent, readOnly);
    if (!f.Load(tma, idProp))
        return false;
    const bool ok = ExecModal(&f) == mrOk;
    if (ok && summary)
        *summary = f.Summary();
    return ok;
}

bool TfBMP::Load(const QString &tma, const QString &idProp)
{
    TMA = tma;
    // The property id "@" is kept as "0", because the queries bind the id as a number.
    Id_Prop = idProp == QLatin1String("@") ? QStringLiteral("0") : idProp;
    MID = 0;
    IdItem = -1;
    FRecords.clear();
    ForDelList.clear();
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral(
        "SELECT ID_BMP, N_PP, CAPTION FROM PRIBOR_BMP WHERE TMA = :TMA AND ID_PROP = :ID ORDER BY N_PP"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    q.SetVariable(QStringLiteral("ID"), Id_Prop.toInt());
    if (!q.TuvakOpen())
        return false;
    QStringList captions;
    for (; !q.Eof(); q.Next()) {
        TPriborBMP r;
        r.Id_BMP = q.FieldAsInteger(QStringLiteral("ID_BMP"));
        r.N_PP = q.FieldAsInteger(QStringLiteral("N_PP"));
        // MID is the highest order number in use. AddPicture counts on from it, so after 1, 2, 5
        // the next picture gets 6 and comes last.
        MID = qMax(MID, r.N_PP);
        FRecords << r;
        captions << q.FieldAsString(QStringLiteral("CAPTION"));
    }
    // Without the flag each setItem would reach the itemChanged handler, and freshly loaded
    // captions would be flagged as edited.
    FFilling = true;
    BMPList->setRowCount(int(FRecords.size()));
    for (int i = 0; i < captions.size(); ++i) {
        BMPList->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        BMPList->item(i, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        BMPList->setItem(i, 1, new QTableWidgetItem(captions[i]));
    }
    FFilling = false;
    FIsChange = FChangeOrder = false;
    if (!FRecords.isEmpty()) {
        BMPList->setCurrentCell(0, 1);
        // Called directly as well, because the table sends no signal when cell 0, 1 is already
        // current, as it can be on a second load.
        ShowRow(0);
    } else {
        showImage(QImage());
        mComment->clear();
    }
    UpdateButtons();
    return true;
}

// The captions live only in the table, not in FRecords, so an edit in a cell needs no copying. The
// list has one entry for each row, an empty string where the cell is missing.
QStringList TfBMP::Captions() const
{
    QStringList out;
    for (int i = 0; i < BMPList->rowCount(); ++i)
        out << (BMPList->item(i, 1) ? BMPList->item(i, 1)->text() : QString());
    return out;
}

// Puts a row's picture and comment on show and makes it the target of later edits through IdItem.
// A row outside the list is ignored and the current one stays.
void TfBMP::ShowRow(int row)
{
    if (row < 0 || row >= FRecords.size())
        return;
    IdItem = row;
    const TPriborBMP &r = FRecords[row];
    FFilling = true;
    // A record with any flag set holds its own full copy of picture and comment, newer than the
    // database, or the only one for a new picture. An unflagged record is read from the database
    // each time, so pictures merely looked at are not kept in FRecords.
    if (r.ChangeFlags) {
        showImage(r.Bitmap);
        mComment->setPlainText(r.Comment);
    } else {
        showImage(QImage());
        mComment->clear();
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT LONGBMP, COMMENTAR FROM PRIBOR_BMP WHERE ID_BMP = :ID"));
        q.SetVariable(QStringLiteral("ID"), r.Id_BMP);
        if (q.TuvakOpen() && !q.Eof()) {
            const QByteArray blob = q.FieldAsBLOB(QStringLiteral("LONGBMP"));
            mComment->setPlainText(q.FieldAsString(QStringLiteral("COMMENTAR")));
            QImage img;
            QString why;
            // A row stored without a picture is shown empty with no message; only bytes that
            // cannot be decoded give the warning. The comment is filled in beforehand and stays
            // readable in both cases.
            if (!blob.isEmpty()) {
                if (DecodePicture(blob, img, &why))
                    showImage(img);
                else
                    MessageDlgAtMouse(QStringLiteral("Изображение '") + Captions().value(row) +
                                          QStringLiteral("' не читается: ") + why,
                                      mtWarning, {mbOK}, 0);
            }
        }
    }
    FFilling = false;
    UpdateButtons();
}

// Makes img the current picture and fits it to the view, so a scale set by hand does not carry
// over to the next picture. A null image empties the view. FShown keeps the unscaled original,
// from which scaling, export and flagChange work.
void TfBMP::showImage(const QImage &img)
{
    FShown = img;
    Image1->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
    if (img.isNull())
        Image1->resize(0, 0);
    if (FScaleMode == TImageScale::isTailor)
        FScaleMode = TImageScale::isNormal; // a new fit below
    SetScaleMode(TImageScale::isTailor);
}

// Sets the label to the fitted or the original size and brings the slider into line. For isCustom
// neither branch applies and the size stays as it is. The label scales its contents, so resizing
// it is all that zooming takes.
void TfBMP::SetScaleMode(TImageScale mode)
{
    FScaleMode = mode;
    FProgramScaleChange = true;
    const QSize client = Panel2->viewport()->size();
    if (mode == TImageScale::isTailor) {
        Image1->resize(TailorSize(FShown.size(), client));
        trbImageScale->setValue(TailorScale(FShown.size(), client));
    } else if (mode == TImageScale::isNormal) {
        Image1->resize(FShown.size());
        trbImageScale->setValue(100);
    }
    FProgramScaleChange = false;
    positionImage();
}

// Centres the picture on each axis where it is smaller than the view and puts it at 0 where it is
// not. A view 600 wide gives a picture of 400 the offset 100, and one of 800 the offset 0.
void TfBMP::positionImage()
{
    const QSize c = Panel2->viewport()->size();
    const int x = Image1->width() < c.width() ? (c.width() - Image1->width()) / 2 : 0;
    const int y = Image1->height() < c.height() ? (c.height() - Image1->height()) / 2 : 0;
    Image1->move(x, y);
}

bool TfBMP::eventFilter(QObject *o, QEvent *e)
{
    if (o == Panel2->viewport() && e->type() == QEvent::Resize) {
        // Only a fitted picture changes size with the window; at original or custom scale it keeps
        // its size and is just centred again. The event is then passed on, so the scroll area
        // still handles it.
        if (FScaleMode == TImageScale::isTailor)
            SetScaleMode(TImageScale::isTailor);
        else
            positionImage();
    }
    return TMForm::eventFilter(o, e);
}

void TfBMP::flagChange(int flag)
{
    if (IdItem < 0 || IdItem >= FRecords.size())
        return;
    TPriborBMP &r = FRecords[IdItem];
    // The first edit of a stored record copies both picture and comment, whichever of them
    // changed, because from then on ShowRow reads the record instead of the database. After a
    // change of caption alone, coming back to the row would otherwise show it empty. Later edits
    // replace only the part named by the flag.
    if (!r.ChangeFlags) {
        r.Bitmap = FShown;
        r.Comment = mComment->toPlainText();
    }
    if (flag == cfBitmap)
        r.Bitmap = FShown;
    if (flag == cfComment)
        r.Comment = mComment->toPlainText();
    r.ChangeFlags |= flag;
    FIsChange = true;
    UpdateButtons();
}

// Appends an empty entry and shows it. Nothing is written to the database here; Save refuses the
// entry until a picture has been imported into it.
void TfBMP::AddPicture()
{
    FScaleMode = TImageScale::isTailor;
    ++MID;
    TPriborBMP r;
    r.N_PP = MID;
    // All flags are set from the start: they make ShowRow take the empty record rather than query
    // an id that does not exist yet, and cfNew makes Save insert instead of update.
    r.ChangeFlags = cfCaption | cfComment | cfBitmap | cfNew;
    FRecords << r;
    FFilling = true;
    const int row = BMPList->rowCount();
    BMPList->setRowCount(row + 1);
    BMPList->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
    BMPList->setItem(row, 1, new QTableWidgetItem(QStringLiteral("Новое изображение")));
    // Done under FFilling, so the row is shown once, by the call below, when the table and
    // FRecords are both complete.
    BMPList->setCurrentCell(row, 1);
    FFilling = false;
    ShowRow(row);
    FIsChange = true;
    UpdateButtons();
}

// Removes the picture on show from the list; the stored row goes only when Save runs, so closing
// without saving keeps it. With ask false no question is put.
void TfBMP::DeletePicture(bool ask)
{
    if (IdItem < 0 || IdItem >= FRecords.size())
        return;
    if (ask && MessageDlgAtMouse(QStringLiteral("Вы действительно хотите удалить изображение?"), mtWarning,
                                 {mbYes, mbNo}, 0) != mrYes)
        return;
    const TPriborBMP r = FRecords.takeAt(IdItem);
    // A new entry was never stored and needs no DELETE. For the others the caption is saved with
    // the id while the table row still exists, since Save names it if the deletion fails.
    if (!(r.ChangeFlags & cfNew))
        ForDelList << qMakePair(Captions().value(IdItem), r.Id_BMP);
    FFilling = true;
    BMPList->removeRow(IdItem);
    FFilling = false;
    renumber();
    // The old index now means another record or none, so it is dropped before the next row is
    // shown.
    IdItem = -1;
    if (FRecords.isEmpty()) {
        showImage(QImage());
        mComment->clear();
    } else {
        // The table may have no current row after the removal; -1 is then raised to 0. The upper
        // bound holds the index within the shortened list.
        const int row = qBound(0, BMPList->currentRow(), int(FRecords.size()) - 1);
        ShowRow(row);
    }
    FIsChange = true;
    UpdateButtons();
}

bool TfBMP::ImportFile(const QString &fileName)
{
    QImage img;
    QString why;
    if (!ReadPictureFile(fileName, img, &why)) {
        MessageDlgAtMouse(QStringLiteral("Изображение не загружено: ") + why, mtError, {mbOK}, 0);
        return false;
    }
    // The order matters: flagChange takes the picture from FShown, which showImage sets. A file
    // that cannot be read returns earlier and leaves the old picture in place.
    showImage(img);
    flagChange(cfBitmap);
    return true;
}

// Writes the original picture, whatever scale it is shown at. The extension of the name picks the
// format, and a name with neither ending is refused before anything is encoded.
bool TfBMP::ExportFile(const QString &fileName)
{
    const bool jpg = fileName.endsWith(QLatin1String(".jpg")), bmp = fileName.endsWith(QLatin1String(".bmp"));
    if (!jpg && !bmp) {
        MessageDlgAtMouse(QStringLiteral("Неверный формат файла!"), mtError, {mbOK}, 0);
        return false;
    }
    // The picture is encoded in memory first, so a failure in encoding leaves an existing file of
    // that name untouched. An empty result counts as a failure too.
    QByteArray bytes;
    bool ok = true;
    if (jpg) {
        QBuffer b(&bytes);
        ok = b.open(QIODevice::WriteOnly) && FShown.save(&b, "JPEG", 65);
    } else {
        bytes = EncodeBmp(FShown);
    }
    ok = ok && !bytes.isEmpty() && writeFileWhole(fileName, bytes);
    if (!ok) {
        MessageDlgAtMouse(QStringLiteral("Изображение не сохранено в файл\r\n") + fileName + QLatin1Char('!'),
                          mtError, {mbOK}, 0);
        return false;
    }
    MessageDlgAtMouse(QStringLiteral("Изображение сохранено в файл\r\n") + fileName + QLatin1Char('!'),
                      mtInformation, {mbOK}, 0);
    return true;
}

// Gives records and the number column the values 1, 2, 3 and so on after a deletion or a move. MID
// falls back to the count, so with three pictures left the next one gets 4.
void TfBMP::renumber()
{
    FFilling = true;
    for (int i = 0; i < FRecords.size(); ++i) {
        FRecords[i].N_PP = i + 1;
        if (BMPList->item(i, 0))
            BMPList->item(i, 0)->setText(QString::number(i + 1));
    }
    MID = int(FRecords.size());
    FFilling = false;
}

void TfBMP::MoveRow(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= FRecords.size() || to >= FRecords.size())
        return;
    FFilling = true;
    // Table row and record are moved by the same pair of indexes, which keeps captions and records
    // side by side. FFilling holds back the cell signals while the two are out of step.
    GridMoveRow(BMPList, from, to);
    FRecords.move(from, to);
    BMPList->setCurrentCell(to, 1);
    IdItem = to;
    FFilling = false;
    // A move sets no flag in the records; FChangeOrder alone makes Save write the order numbers of
    // entries that are otherwise unchanged.
    FIsChange = FChangeOrder = true;
    renumber();
    UpdateButtons();
}

// Checks all entries first, then inserts, updates and deletes in one transaction. On a refusal or
// an error it returns false with the flags and the deletion list kept, so the user can correct the
// entry and save again.
bool TfBMP::Save()
{
    if (TextChange) {
        flagChange(cfComment);
        TextChange = false;
    }
    const QStringList captions = Captions();
    // A changed entry without a picture is not stored; nothing is written then.
    for (int i = 0; i < FRecords.size(); ++i)
        if (FRecords[i].ChangeFlags && FRecords[i].Bitmap.isNull()) {
            MessageDlgAtMouse(QStringLiteral("Пустое изображение '") + captions[i] +
                                  QStringLiteral("' не сохранено!"),
                              mtError, {mbOK}, 0);
            BMPList->setCurrentCell(i, 1);
            return false;
        }
    // What the columns cannot hold is refused alike on every engine.
    for (int i = 0; i < FRecords.size(); ++i) {
        // Only flagged entries are measured, because the caption and comment of the others are not
        // written. The refused entry is made current, and its name is cut to 40 characters to keep
        // the message short.
        const bool changed = FRecords[i].ChangeFlags != 0;
        QString why;
        if (changed && captions[i].size() > AlbumCaptionWidth)
            why = QStringLiteral("Название изображения длиннее %1 знаков!").arg(AlbumCaptionWidth);
        else if (changed && FRecords[i].Comment.size() > AlbumCommentWidth)
            why = QStringLiteral("Комментарий к изображению длиннее %1 знаков!").arg(AlbumCommentWidth);
        if (why.isEmpty())
            continue;
        MessageDlgAtMouse(QStringLiteral("Изображение '") + captions[i].left(40) +
                              QStringLiteral("' не сохранено!\r\n") + why,
                          mtError, {mbOK}, 0);
        BMPList->setCurrentCell(i, 1);
        return false;
    }
    TOracleSession *session = FOracleBase->ADatabase;
    TTuvakQuery q;
    QString current;
    QList<int> newIds;
    // Runs one statement with its named variables. A skipped write is turned into an error:
    // otherwise the loop would run to its end, the flags would be cleared and edits that were
    // never stored would look saved.
    auto exec = [&q](const QString &sql, const QVariantMap &vars) {
        q.SetSQLText(sql);
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            q.SetVariable(it.key(), it.value());
        q.Execute();
        if (q.WriteSkipped())
            throw EOracleError(0, QStringLiteral("Запись в базу данных выключена"));
    };
    try {
        LockParameterRow(TMA);
        for (int i = 0; i < FRecords.size(); ++i) {
            const TPriborBMP &r = FRecords[i];
            // Remembered so that the error message can name the picture whose statement failed.
            current = captions[i];
            QVariantMap v{{QStringLiteral("N_PP"), r.N_PP}};
            if (r.ChangeFlags & cfNew) {
                const qint64 id = NextSequenceValue(*session, QStringLiteral("S_ID_BMP"));
                // The new ids wait in a list of their own until the commit. After a rollback the
                // records still carry cfNew and are inserted on the next try under fresh ids. Both
                // branches add exactly one id, so newIds[i] belongs to record i.
                newIds << int(id);
                v.insert(QStringLiteral("ID"), id);
                v.insert(QStringLiteral("TMA"), TMA);
                v.insert(QStringLiteral("PROP"), Id_Prop.toInt());
                v.insert(QStringLiteral("CAPTION"), current);
                v.insert(QStringLiteral("COMMENTAR"), r.Comment);
                v.insert(QStringLiteral("LONGBMP"), EncodeBmp(r.Bitmap));
                exec(QStringLiteral(
                         "INSERT INTO PRIBOR_BMP (ID_BMP, TMA, ID_PROP, N_PP, CAPTION, COMMENTAR, LONGBMP) "
                         "VALUES (:ID, :TMA, :PROP, :N_PP, :CAPTION, :COMMENTAR, :LONGBMP)"),
                     v);
                continue;
            }
            newIds << r.Id_BMP;
            v.insert(QStringLiteral("ID"), r.Id_BMP);
            // A changed entry rewrites caption, comment and order number, but the picture only
            // when cfBitmap is set, so renaming does not send the image again. LONGBMP is bound
            // only when the statement names it.
            if (r.ChangeFlags) {
                v.insert(QStringLiteral("CAPTION"), current);
                v.insert(QStringLiteral("COMMENTAR"), r.Comment);
                QString sql =
                    QStringLiteral("UPDATE PRIBOR_BMP SET CAPTION = :CAPTION, COMMENTAR = :COMMENTAR, "
                                   "N_PP = :N_PP");
                if (r.ChangeFlags & cfBitmap) {
                    sql += QStringLiteral(", LONGBMP = :LONGBMP");
                    v.insert(QStringLiteral("LONGBMP"), EncodeBmp(r.Bitmap));
                }
                exec(sql + QStringLiteral(" WHERE ID_BMP = :ID"), v);
            } else if (FChangeOrder) {
                exec(QStringLiteral("UPDATE PRIBOR_BMP SET N_PP = :N_PP WHERE ID_BMP = :ID"), v);
            }
        }
        for (const auto &d : ForDelList) {
            current = d.first;
            exec(QStringLiteral("DELETE FROM PRIBOR_BMP WHERE ID_BMP = :ID"),
                 {{QStringLiteral("ID"), d.second}});
        }
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        FOracleBase->Rollback_();
        ShowErrorDetails(QStringLiteral("Изображение '") + current + QStringLiteral("' не сохранено!"),
                         QStringLiteral("ExecSQL\r\n") + ExceptionText(e) + QStringLiteral("\r\n") +
                             q.SQLText());
        return false;
    }
    // After the commit the records match the database again: the flags go, and with them the
    // copied pictures, so ShowRow reads from the table from now on. FSummary is set only here and
    // therefore describes stored captions.
    for (int i = 0; i < FRecords.size(); ++i) {
        FRecords[i].Id_BMP = newIds[i];
        FRecords[i].ChangeFlags = 0;
        FRecords[i].Bitmap = QImage();
    }
    ForDelList.clear();
    FIsChange = FChangeOrder = false;
    FSummary = AlbumSummary(captions);
    UpdateButtons();
    return true;
}

// Called after each change of the list, the picture or the edit state. Saving depends on FIsChange
// and not on the row count, so deleting the last picture can still be saved. Export and the scale
// controls need a picture on show, which a newly added entry does not have.
void TfBMP::UpdateButtons()
{
    const bool any = BMPList->rowCount() > 0;
    BMPList->setEnabled(any);
    bbSaveBMP->setEnabled(FIsChange);
    bbDelBmp->setEnabled(any);
    bbImpBMP->setEnabled(any);
    bbExpBMP->setEnabled(!FShown.isNull());
    for (QWidget *w : std::initializer_list<QWidget *>{bbRealSize, bbTailorSize, trbImageScale})
        w->setEnabled(bbExpBMP->isEnabled());
}
