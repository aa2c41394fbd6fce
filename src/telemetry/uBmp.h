#pragma once

// The picture album of one piece of equipment: its own album or the album of
// an album-valued passport property. Pictures are listed with captions, shown
// fitted, at natural size or at a chosen scale, imported, exported, ordered
// and saved in one transaction.

#include "foundation/mForms.h"

#include <QImage>
#include <QList>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSplitter;
class QTableWidget;

enum TBMPChangeFlag { cfCaption = 1, cfComment = 2, cfBitmap = 4, cfNew = 8 };
enum class TImageScale { isTailor, isNormal, isCustom };

struct TPriborBMP {
    int Id_BMP = 0;
    int N_PP = 0;
    QImage Bitmap; // held once the entry was changed
    QString Comment;
    int ChangeFlags = 0;
};

// "'a'; 'b'; 'c'; ..." of the first three captions.
QString AlbumSummary(const QStringList &captions);

class TfBMP : public TMForm
{
    Q_OBJECT
public:
    explicit TfBMP(QWidget *parent = nullptr, bool readOnly = false);
    ~TfBMP() override;

    // Loads the album ("@" is the equipment's own) and shows it modally; true
    // when closed after a save. summary receives the caption summary.
    static bool OpenBMP(const QString &tma, const QString &idProp, bool readOnly, QWidget *parent,
                        QString *summary);
    // Loads the album; false when it cannot be read.
    bool Load(const QString &tma, const QString &idProp);
    // Writes every change in one transaction; false (said, nothing kept
    // half-way, the album as it was on screen) on a failure.
    bool Save();
    void AddPicture();
    void DeletePicture(bool ask = true);
    bool ImportFile(const QString &fileName);
    bool ExportFile(const QString &fileName);
    void MoveRow(int from, int to);
    void ShowRow(int row);
    void SetScaleMode(TImageScale mode);
    TImageScale ScaleMode() const { return FScaleMode; }
    void UpdateButtons();
    QStringList Captions() const;
    QString Summary() const { return FSummary; }
    int Count() const { return int(FRecords.size()); }
    const TPriborBMP &Record(int i) const { return FRecords[i]; }
    bool IsChanged() const { return FIsChange; }

    QString TMA, Id_Prop;
    QTableWidget *BMPList = nullptr;
    QPlainTextEdit *mComment = nullptr;
    QWidget *ButtonsPanel = nullptr, *Panel1 = nullptr;
    QSplitter *Splitter = nullptr;
    QPushButton *bbImpBMP = nullptr, *bbSaveBMP = nullptr, *bbCancel = nullptr, *bbDelBmp = nullptr,
                *bbExpBMP = nullptr, *bbAppBMP = nullptr, *bbRealSize = nullptr, *bbTailorSize = nullptr;
    QSlider *trbImageScale = nullptr;
    QLabel *stImageScale = nullptr;
    QScrollArea *Panel2 = nullptr;
    QLabel *Image1 = nullptr;

protected:
    // The picture keeps its fit whenever the scroll box changes size (the
    // form laid out at its showing, a resize, the splitter moved).
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void flagChange(int flag);
    void showImage(const QImage &img);
    void positionImage();
    void renumber();
    void fillList();

    QList<TPriborBMP> FRecords;
    QList<QPair<QString, int>> ForDelList;
    QImage FShown;
    int MID = 0;
    int IdItem = -1;
    bool FIsChange = false, FChangeOrder = false, TextChange = false, FReadOnly = false, FFilling = false;
    TImageScale FScaleMode = TImageScale::isNormal;
    bool FProgramScaleChange = false;
    QString FSummary;
};
