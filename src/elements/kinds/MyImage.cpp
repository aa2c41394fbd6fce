/*
 * Shows a picture as a scheme element and carries it to and from storage. Changes of the picture
 * and of its display settings meet in PictureChanged, which fits the size, hands the transparency
 * to the graphic and decides whether the element is opaque; Paint then draws the graphic into
 * DestRect. The scheme writer puts the picture into a separate file and its name into the stream,
 * while other writers keep the data in the stream, and readPictureName follows the same split.
 */
#include "elements/kinds/MyImage.h"

#include "elements/model/MyControl_Stream.h"
#include "foundation/VexDialogs.h"
#include "platform/core/FilePresence.h"
#include "platform/core/IniFile.h"
#include "platform/vcl/Streaming.h"

#include <QFile>
#include <QFileInfo>

VCL_IMPLEMENT_CLASS(TPictureProperty)
VCL_IMPLEMENT_CLASS(TMyImage)

// ---------------------------------------------------------------- TPictureProperty

void TPictureProperty::Assign(const TPersistent *Source)
{
    if (const auto *src = dynamic_cast<const TPictureProperty *>(Source))
        Picture.Assign(src->Picture);
}

void TPictureProperty::DefineProperties(TFiler *Filer)
{
    Filer->DefineBinaryProperty(
        QStringLiteral("Data"),
        [this](TStream *S) {
            QByteArray data(int(S->Size() - S->Position()), '\0');
            S->ReadBuffer(data.data(), data.size());
            if (!Picture.ReadData(data))
                throw EReadError(QStringLiteral("Invalid picture data"));
        },
        [this](TStream *S) { S->WriteBytes(Picture.WriteData()); }, !Picture.Empty());
}

// ---------------------------------------------------------------- side files

QString PictureSideFile(const QString &Folder, const QString &Name)
{
    // An empty result means the name is refused, and callers test for it. "sub/a.bmp" gets no
    // path, while "a.bmp" goes on to SafeSideFilePath.
    if (Name.isEmpty() || Name.contains(u'/') || Name.contains(u'\\') || Name.contains(u':') ||
        Name == QLatin1String(".") || Name == QLatin1String(".."))
        return {};
    return SafeSideFilePath(Folder, Name);
}

namespace
{
bool writeFileBytes(const QString &Path, const QByteArray &Bytes)
{
    return writeFileWhole(Path, Bytes);
}

// A name like Name with "_N" before the extension that no file of Folder has.
QString freeName(const QString &Folder, const QString &Name)
{
    const QFileInfo fi(Name);
    const QString base = fi.completeBaseName();
    const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    // For "picture.bmp" this tries picture_1.bmp, then picture_2.bmp and so on. After 9999 taken
    // names the result is empty, which the caller has to expect.
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(base).arg(n).arg(ext);
        const QString path = PictureSideFile(Folder, candidate);
        // One that cannot be looked at may be a file of someone's.
        if (!path.isEmpty() && !mayBeThere(path))
            return candidate;
    }
    return {};
}
} // namespace

// ---------------------------------------------------------------- TMyImage

TMyImage::TMyImage(TComponent *AOwner) : TMyControl(AOwner)
{
    FMyTag = 10;
    FKindLabel = QStringLiteral("Картинка");
    FMyControlStyle.include(mcsWithoutMouse);
    TControlStyle cs = ControlStyle();
    cs.include(csReplicatable);
    SetControlStyle(cs);
    FPicture.Picture.OnChange = [this](TPicture *) { PictureChanged(); };
    FStretch = true;
    FAutoSize = false;
    FPictTransparent = false;
    // This is the base element's setting. The class's own SetTransparent changes the picture's and
    // would return at once here, FPictTransparent being false already.
    TMyControl::SetTransparent(false);
}

void TMyImage::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    if (Value && !isLoading())
        PictureChanged();
}

void TMyImage::SetCenter(bool Value)
{
    if (Value == FCenter)
        return;
    FCenter = Value;
    PictureChanged();
}

void TMyImage::SetStretch(bool Value)
{
    if (Value == FStretch)
        return;
    FStretch = Value;
    if (!isLoading())
        PictureChanged();
}

void TMyImage::SetTransparent(bool Value)
{
    if (Value == FPictTransparent)
        return;
    FPictTransparent = Value;
    if (!ComponentState().contains(csReading))
        PictureChanged();
}

void TMyImage::PictureChanged()
{
    TPicture &pic = FPicture.Picture;
    // A picture without a size must not shrink the element to nothing.
    if (FAutoSize && pic.Width() > 0 && pic.Height() > 0)
        MySetBounds(Left(), Top(), pic.Width(), pic.Height());
    bool seeThrough = true;
    if (TGraphic *g = pic.Graphic()) {
        const bool fixedLook = dynamic_cast<TMetafile *>(g) || dynamic_cast<TIcon *>(g);
        if (!fixedLook) {
            // Setting the transparency may report a change, and that could lead back into this
            // method, so the handler is detached for the call and then put back.
            auto keep = g->OnChange;
            g->OnChange = nullptr;
            g->SetTransparent(FPictTransparent);
            g->OnChange = keep;
        }
        // The element may count as opaque only when the graphic covers it whole. An unstretched 50
        // x 50 picture in a 100 x 40 element leaves a strip at the side, so it is see-through, as
        // is an element with no graphic; otherwise what lies behind might not be repainted there.
        seeThrough = g->Transparent() || g->Empty() ||
                     (!FStretch && (pic.Width() < Width() || pic.Height() < Height()));
    }
    // The element's opacity, not the stored setting.
    TControlStyle cs = ControlStyle();
    if (seeThrough)
        cs.exclude(csOpaque);
    else
        cs.include(csOpaque);
    SetControlStyle(cs);
    // Drawing can itself make the picture report a change, and asking for a repaint from inside
    // Paint could go on without end.
    if (!FDrawing)
        Invalidate();
}

TRect TMyImage::DestRect() const
{
    const TPicture &pic = FPicture.Picture;
    // Stretching takes precedence, so FCenter has no effect while it is on.
    if (FStretch)
        return ClientRect();
    if (FCenter) {
        // A larger picture gets a negative offset: 140 wide in an element of 100 gives -20, so it
        // overhangs both sides equally.
        const int x = (Width() - pic.Width()) / 2;
        const int y = (Height() - pic.Height()) / 2;
        return Bounds(x, y, pic.Width(), pic.Height());
    }
    return Bounds(0, 0, pic.Width(), pic.Height());
}

bool TMyImage::CanAutoSize(int &NewWidth, int &NewHeight) const
{
    const TPicture &pic = FPicture.Picture;
    if (pic.Empty())
        return true;
    // Alignment to an edge fixes one dimension, so only the other follows the picture: alLeft
    // takes its width, alTop its height. With alClient both sizes stay as passed in.
    if (Align() == alNone || Align() == alLeft || Align() == alRight)
        NewWidth = pic.Width();
    if (Align() == alNone || Align() == alTop || Align() == alBottom)
        NewHeight = pic.Height();
    return true;
}

TCanvas *TMyImage::PictureCanvas()
{
    TPicture &pic = FPicture.Picture;
    if (!pic.Graphic()) {
        auto bmp = std::make_unique<TBitmap>(Width(), Height());
        pic.SetGraphic(std::move(bmp));
    }
    // Fetched again because the new bitmap was moved into pic. A graphic of another type ends in
    // the exception below.
    auto *bmp = dynamic_cast<TBitmap *>(pic.Graphic());
    if (!bmp)
        throw EInvalidOperation(QStringLiteral("Can only modify an image if it contains a bitmap"));
    return bmp->Canvas();
}

void TMyImage::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    TRect R = ClientRect();
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    const TPicture &pic = FPicture.Picture;
    // Without a drawable picture the element shows its frame, so that it
    // can still be found and chosen.
    if (IsDesigning() || pic.Empty() || dynamic_cast<TMetafile *>(pic.Graphic())) {
        c->Pen()->SetStyle(psDash);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(clGray);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(R);
        c->Pen()->SetStyle(psSolid);
    }
    const bool was = FDrawing;
    // Holds back the repaint request in PictureChanged while the graphic is drawn. The former
    // value returns on the normal path and before the rethrow; left set, the flag would suppress
    // later repaints.
    FDrawing = true;
    try {
        if (TGraphic *g = pic.Graphic(); g && !g->Empty()) {
            TRect D = DestRect();
            OffsetRect(D, GetDrawLeft(), GetDrawTop());
            c->StretchDraw(D, *g);
        }
    } catch (...) {
        FDrawing = was;
        throw;
    }
    FDrawing = was;
    PaintSelection();
}

void TMyImage::Assign(const TPersistent *Source)
{
    if (const auto *src = dynamic_cast<const TMyImage *>(Source)) {
        FPictureName = src->FPictureName;
        // AutoSize and Stretch come before the picture, so that a PictureChanged set off by the
        // assignment already works with the new settings.
        SetAutoSize(src->FAutoSize);
        SetStretch(src->FStretch);
        FPicture.Picture.Assign(src->FPicture.Picture);
        SetTransparent(src->FPictTransparent);
    }
    TMyControl::Assign(Source);
}

void TMyImage::WriteState(TWriter *Writer)
{
    // The scheme writer keeps the picture in its side file, any other writer
    // (a copy in memory) in the stream.
    FStoredPict = !dynamic_cast<TMyWriter *>(Writer);
    // Has to follow the flag, because the properties are written during this call and Picture is
    // stored on a condition.
    TMyControl::WriteState(Writer);
}

void TMyImage::CopyStreamData(const TMyControl *From)
{
    TMyControl::CopyStreamData(From);
    // The name the picture is stored under on the server goes with the picture.
    if (const auto *from = dynamic_cast<const TMyImage *>(From))
        FPictureName = from->FPictureName;
}

void TMyImage::DefineProperties(TFiler *Filer)
{
    TMyControl::DefineProperties(Filer);
    // Written even when the name is empty. Writing this property is also what saves the side file.
    Filer->DefineProperty(
        QStringLiteral("PictureName"), [this](TReader *R) { readPictureName(R); },
        [this](TWriter *W) { writePictureName(W); }, true);
}

void TMyImage::writePictureName(TWriter *Writer)
{
    const QString folder = FilerLocalPath(Writer);
    TPicture &pic = FPicture.Picture;
    if (dynamic_cast<TMyWriter *>(Writer) && !folder.isEmpty() && !pic.Empty()) {
        // Only a bare file name of the scheme folder is written to.
        QString name = QFileInfo(QString(FPictureName).replace(u'\\', u'/')).fileName();
        // "pics\a.bmp" has been cut to "a.bmp" by now. A name still unusable, such as an empty
        // one, is replaced by a free one like picture_1.bmp.
        if (PictureSideFile(folder, name).isEmpty())
            name = freeName(folder, QStringLiteral("picture.bmp"));
        const QString path = PictureSideFile(folder, name);
        // An existing file, or one that cannot be looked at, is overwritten
        // only on the user's word, whatever it holds; otherwise it stays and
        // the stream keeps naming it.
        const bool write = path.isEmpty() || !mayBeThere(path) ||
                           MessageDlgAtMouse(QStringLiteral("Файл картинки ") + folder + name +
                                                 QStringLiteral(" существует. Перезаписать?"),
                                             mtConfirmation, mbOKCancel, 0) == mrOk;
        // A written file or a declined overwrite makes name the stored one; a failed write adds a
        // message and keeps the old name. An empty path, left when no free name was found, skips
        // the question above and ends in the message.
        if (write && (path.isEmpty() || !writeFileBytes(path, pic.Graphic()->SaveToBytes())))
            AddStreamMessage(Writer, QStringLiteral("Файл картинки ") + folder + name +
                                         QStringLiteral(" не записан!"));
        else
            FPictureName = name;
    }
    // Comes after the file is dealt with, so that the stream gets the name settled above.
    Writer->WriteString(FPictureName);
}

void TMyImage::readPictureName(TReader *Reader)
{
    // Read before the reader's type is checked, because the value has to be taken off the stream
    // in either case.
    FPictureName = Reader->ReadString();
    if (!dynamic_cast<TMyReader *>(Reader))
        return;
    FLocalPicture = true;
    const QString folder = FilerLocalPath(Reader);
    if (folder.size() <= 1)
        return;
    const QString path = PictureSideFile(folder, FPictureName);
    if (path.isEmpty()) {
        AddStreamMessage(Reader, QStringLiteral("Недопустимое имя файла картинки \"") + FPictureName +
                                     QStringLiteral("\": картинка не прочитана."));
        return;
    }
    // Only the reader tells a missing picture from one it cannot read.
    QByteArray bytes;
    const TReadOutcome read = readFileWhole(path, bytes);
    if (read == TReadOutcome::Missing) {
        // Asked at once as a confirmation; the answer changes nothing.
        MessageDlgAtMouse(QStringLiteral("Файл картинки ") + folder + FPictureName +
                              QStringLiteral(" отсутствует!"),
                          mtConfirmation, mbOKCancel, 0);
        // The name is kept, so a later save writes it out again as long as the picture stays
        // empty.
        return;
    }
    if (read != TReadOutcome::Read || !FPicture.Picture.LoadFromBytes(bytes)) {
        AddStreamMessage(Reader, QStringLiteral("Файл картинки ") + folder + FPictureName +
                                     QStringLiteral(" не прочитан!"));
        return;
    }
    if (dynamic_cast<TMetafile *>(FPicture.Picture.Graphic()))
        AddStreamMessage(Reader,
                         QStringLiteral("Картинка ") + FPictureName +
                             QStringLiteral(" (метафайл) не может быть показана и сохранена как есть."));
}

QByteArray TMyImage::SavePictureData() const
{
    const TGraphic *g = FPicture.Picture.Graphic();
    return g && !g->Empty() ? g->SaveToBytes() : QByteArray();
}

bool TMyImage::LoadPictureData(const QByteArray &Data, const QString &Format)
{
    (void)Format;
    // Format has no influence; the kind of picture has to come from the bytes themselves.
    return FPicture.Picture.LoadFromBytes(Data);
}

void registerMyImage()
{
    // Nothing is listed because the contents travel as "Data" through DefineProperties.
    publishProperties<TPictureProperty>([](TPublisher<TPictureProperty> &) {});
    publishProperties<TMyImage>([](TPublisher<TMyImage> &p) {
        p.enumeration(
             "Align", [](const TMyImage *c) { return c->Align(); },
             [](TMyImage *c, TAlign v) { c->SetAlign(v); })
            .defaultValue(alNone);
        p.boolean("AutoSize", &TMyImage::AutoSize, &TMyImage::SetAutoSize).defaultValue(0);
        p.boolean("Center", &TMyImage::Center, &TMyImage::SetCenter).defaultValue(0);
        p.boolean("IncrementalDisplay", &TMyImage::IncrementalDisplay, &TMyImage::SetIncrementalDisplay)
            .defaultValue(0);
        p.object(
             "Picture", [](const TMyImage *c) { return c->PictureProp(); },
             [](TMyImage *c, TPictureProperty *v) { c->SetPicture(&v->Picture); })
            .storedIf<TMyImage>([](const TMyImage *c) { return c->StoredPict(); });
        p.string("PictureName_", &TMyImage::PictureName).notStored();
        p.boolean("Stretch", &TMyImage::Stretch, &TMyImage::SetStretch).defaultValue(1);
        // The getter is replaced so that the published value is the picture's setting and not the
        // base element's, which the constructor turns off. The static_cast relies on the object
        // being a TMyImage.
        p.redeclare("Transparent").defaultValue(0).info().getOrd = [](const TPersistent *o) {
            return std::int64_t(static_cast<const TMyImage *>(o)->PictTransparent() ? 1 : 0);
        };
        p.event("OnProgress", &TMyImage::OnProgressName, &TMyImage::SetOnProgressName);
    });
    RegisterClass(TMyImage::StaticClass());
}
