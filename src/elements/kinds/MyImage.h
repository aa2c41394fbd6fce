#pragma once

// The picture element: a bitmap, icon, metafile or JPEG picture drawn
// stretched, centred or at the top-left corner. The scheme stream keeps only
// the picture's file name; the picture itself is a side file in the scheme's
// local folder, written and read beside the scheme.

#include "elements/model/MyControl.h"
#include "elements/model/SrvPicture.h"
#include "platform/vcl/Graphics.h"

// The owned picture as a stream object: its "Data" is the class name and the
// graphic's data ("Picture.Data").
class TPictureProperty : public TPersistent
{
    VCL_DECLARE_CLASS(TPictureProperty, TPersistent)
public:
    TPictureProperty() = default;
    TPicture Picture;
    void Assign(const TPersistent *Source) override;
    void DefineProperties(TFiler *Filer) override;
};

class TMyImage : public TMyControl, public ISrvPicture
{
    VCL_DECLARE_CLASS(TMyImage, TMyControl)
public:
    explicit TMyImage(TComponent *AOwner);

    TPicture *Picture() { return &FPicture.Picture; }
    const TPicture *Picture() const { return &FPicture.Picture; }
    TPictureProperty *PictureProp() const { return const_cast<TPictureProperty *>(&FPicture); }
    void SetPicture(const TPicture *Value) { FPicture.Picture.Assign(*Value); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool IncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool Value) { FIncrementalDisplay = Value; }
    // The picture's own transparency as the user set it (the element's
    // opacity also follows the picture's size).
    bool PictTransparent() const { return FPictTransparent; }
    void SetTransparent(bool Value) override;
    const QString &PictureName() const { return FPictureName; }
    void SetPictureName(const QString &Value) { FPictureName = Value; }
    bool LocalPicture() const { return FLocalPicture; }
    bool StoredPict() const { return FStoredPict; }
    const QString &OnProgressName() const { return FOnProgressName; }
    void SetOnProgressName(const QString &Value) { FOnProgressName = Value; }

    // The drawing canvas of the picture: a bitmap of the element's size is
    // made when there is none; EInvalidOperation for another kind of graphic.
    TCanvas *PictureCanvas();
    bool CanAutoSize(int &NewWidth, int &NewHeight) const;
    // Where the picture is drawn in element coordinates.
    TRect DestRect() const;

    void Assign(const TPersistent *Source) override;
    void DefineProperties(TFiler *Filer) override;
    void CopyStreamData(const TMyControl *From) override;
    void WriteState(TWriter *Writer) override;
    void Paint() override;
    void SetDirection(TDirection Value) override { (void)Value; }

    // ISrvPicture
    QString SrvPictureName() const override { return FPictureName; }
    QByteArray SavePictureData() const override;
    bool LoadPictureData(const QByteArray &Data, const QString &Format) override;
    void ClearPicture() override { FPicture.Picture.Clear(); }

private:
    void PictureChanged();
    void writePictureName(TWriter *Writer);
    void readPictureName(TReader *Reader);

    bool FDrawing = false;
    TPictureProperty FPicture;
    bool FStretch = true;
    bool FIncrementalDisplay = false;
    bool FCenter = false;
    bool FAutoSize = false;
    bool FPictTransparent = false;
    QString FPictureName;
    bool FLocalPicture = false;
    bool FStoredPict = true;
    QString FOnProgressName;
};

// The side file of a picture named Name in Folder: only a bare file name
// inside the folder is accepted; empty otherwise.
QString PictureSideFile(const QString &Folder, const QString &Name);

void registerMyImage();
