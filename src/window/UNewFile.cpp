/*
 * Edits the parameters of one scheme canvas and writes them back when OK is pressed. The
 * constructor fills the fields from the canvas and takes private copies of its two fonts; the
 * colour and font handlers change just these copies and repaint the two samples. NameChanged
 * decides whether OK is available, and OKBtnClick is the one place that touches the canvas, so
 * leaving by the other button changes nothing there. The mode flag OnlyName turns off the check
 * for a name already in use and the copying of the short name into the full one.
 */
#include "window/UNewFile.h"

#include "editor/EditorPaths.h"
#include "editor/MapFile.h"
#include "editor/MyScrollBox.h"
#include "foundation/FontDialog.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "properties/Color.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength, const QString &hint)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    e->setToolTip(hint);
    return e;
}

} // namespace

// Both fonts are cloned in the initializer list because SetSampleColor, called further down, goes
// through ShowFonts and dereferences them. The canvas is kept as a bare pointer and must outlive
// the dialog.
TFNewFile::TFNewFile(QWidget *AOwner, TMyScrollBox *msb, bool NewName)
    : QDialog(AOwner), MyScrollBox(msb), FTextFont(std::make_unique<TFont>(*msb->Font())),
      FPictFont(std::make_unique<TFont>(*msb->FontIn()))
{
    setObjectName(QStringLiteral("FNewFile"));
    setWindowTitle(QStringLiteral("Новый файл"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    MaskEdit1 = lineEdit(this, "MaskEdit1", 8, QStringLiteral("8 символов англ."));
    Edit1 = lineEdit(this, "Edit1", 30, QStringLiteral("Сокращенное название"));
    EFullName = lineEdit(this, "EFullName", 30, QStringLiteral("Полное название мнемосхемы"));
    menu1 = lineEdit(this, "menu1", 30, QString());
    menu2 = lineEdit(this, "menu2", 30, QString());
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    // The order of these items matters: the index is cast to and from TMnemoStatus, so a new
    // status has to take the position of its enum value.
    cbStatus->addItems({QStringLiteral("Схема щита"), QStringLiteral("Объектовая схема"),
                        QStringLiteral("Информационно-справочная")});
    cbF_Show = new QCheckBox(QStringLiteral("Показывать в меню пользователя"), this);
    cbF_Show->setObjectName(QStringLiteral("cbF_Show"));
    pnModel = new QLabel(QStringLiteral("Текст"), this);
    pnModel->setObjectName(QStringLiteral("pnModel"));
    pnModel->setToolTip(QStringLiteral("Образцы шрифтов"));
    // Without this the label would not paint the Window colour of its palette, and the background
    // sample would stay invisible.
    pnModel->setAutoFillBackground(true);
    pnModel->setMinimumHeight(32);
    PColor = new QPushButton(QStringLiteral("Цвет подложки..."), this);
    PColor->setObjectName(QStringLiteral("PColor"));
    cbParentColor = new QCheckBox(QStringLiteral("Стандартный цвет"), this);
    cbParentColor->setObjectName(QStringLiteral("cbParentColor"));
    cbParentColor->setToolTip(QStringLiteral("Цвет заданный в оформлении Windows."));
    lbPictFont = new QLabel(QStringLiteral("-12345.67890"), this);
    lbPictFont->setObjectName(QStringLiteral("lbPictFont"));
    lbPictFont->setAutoFillBackground(true);
    pnTextFont = new QPushButton(QStringLiteral("Шрифт текста..."), this);
    pnTextFont->setObjectName(QStringLiteral("pnTextFont"));
    pnPictFont = new QPushButton(QStringLiteral("Шрифт измерений..."), this);
    pnPictFont->setObjectName(QStringLiteral("pnPictFont"));
    cbStdFontColor = new QCheckBox(QStringLiteral("Стандартный цвет"), this);
    cbStdFontColor->setObjectName(QStringLiteral("cbStdFontColor"));
    cbStdPictFontColor = new QCheckBox(QStringLiteral("Стандартный цвет"), this);
    cbStdPictFontColor->setObjectName(QStringLiteral("cbStdPictFontColor"));
    for (QCheckBox *b : {cbStdFontColor, cbStdPictFontColor})
        b->setToolTip(QStringLiteral("Цвет заданный в оформлении Windows."));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Выход"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Имя файла"), MaskEdit1);
    form->addRow(QStringLiteral("Наименование"), Edit1);
    form->addRow(QStringLiteral("Полное наименование"), EFullName);
    form->addRow(QStringLiteral("Меню 1"), menu1);
    form->addRow(QStringLiteral("Меню 2"), menu2);
    form->addRow(QStringLiteral("Статус:"), cbStatus);
    form->addRow(cbF_Show);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(PColor);
    colorRow->addWidget(cbParentColor);
    form->addRow(colorRow);
    auto *textFontRow = new QHBoxLayout;
    textFontRow->addWidget(pnTextFont);
    textFontRow->addWidget(cbStdFontColor);
    form->addRow(textFontRow);
    auto *pictFontRow = new QHBoxLayout;
    pictFontRow->addWidget(pnPictFont);
    pictFontRow->addWidget(cbStdPictFontColor);
    form->addRow(pictFontRow);
    auto *samples = new QHBoxLayout;
    samples->addWidget(pnModel, 1);
    samples->addWidget(lbPictFont);
    form->addRow(samples);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);

    // The fields start from the canvas.
    MaskEdit1->setText(msb->Name());
    Edit1->setText(msb->MnmName());
    menu1->setText(msb->MMenu1());
    menu2->setText(msb->MMenu2());
    EFullName->setText(msb->windowTitle());
    // Sets the sample colour that OKBtnClick later compares with the canvas, so it has to run even
    // when the colour is the standard one.
    SetSampleColor(msb->Color());
    // A standard colour is recognised by its value alone: clBtnFace for the background here,
    // clWindowText for the two fonts below.
    cbParentColor->setChecked(msb->Color() == clBtnFace);
    cbStdFontColor->setChecked(FTextFont->Color() == clWindowText);
    cbStdPictFontColor->setChecked(FPictFont->Color() == clWindowText);
    ShowFonts();
    cbF_Show->setChecked(msb->ShowMnm());
    cbStatus->setCurrentIndex(int(msb->Status()));

    if (NewName) {
        OnlyName = true;
        setWindowTitle(QStringLiteral("Параметры мнемосхемы"));
        MaskEdit1->setEnabled(false);
    }

    // The signals are connected after the fields are filled, so the initial setText calls do not
    // run NameChanged and the canvas's full name is not overwritten by the short one.
    connect(MaskEdit1, &QLineEdit::textChanged, this, &TFNewFile::NameChanged);
    connect(Edit1, &QLineEdit::textChanged, this, &TFNewFile::NameChanged);
    connect(PColor, &QPushButton::clicked, this, &TFNewFile::PColorClick);
    // The check boxes are wired to clicked, which setChecked does not emit. Handlers can therefore
    // untick a box from code without starting another handler.
    connect(cbParentColor, &QCheckBox::clicked, this, &TFNewFile::ParentColorClick);
    connect(pnTextFont, &QPushButton::clicked, this, [this] { FontClick(*FTextFont, cbStdFontColor); });
    connect(pnPictFont, &QPushButton::clicked, this, [this] { FontClick(*FPictFont, cbStdPictFontColor); });
    connect(cbStdFontColor, &QCheckBox::clicked, this,
            [this] { StdFontColorClick(*FTextFont, cbStdFontColor); });
    connect(cbStdPictFontColor, &QCheckBox::clicked, this,
            [this] { StdFontColorClick(*FPictFont, cbStdPictFontColor); });
    connect(OKBtn, &QPushButton::clicked, this, &TFNewFile::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the first state of OK and of the full name field. Called directly, it has no sender, so
    // it leaves the full name text alone.
    NameChanged();

    TTempTmp(this).LoadBounds(40);
}

TFNewFile::~TFNewFile()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

std::unique_ptr<TFNewFile> TFNewFile::CreateFNewFile(QWidget *AOwner, TMyScrollBox *msb, bool NewName)
{
    return std::make_unique<TFNewFile>(AOwner, msb, NewName);
}

// Accepts "SCHEME1" (7 characters, an identifier), but refuses "SCHEME123" for its 9 characters
// and "1SCHEME" for its leading digit. An empty name fails as an identifier.
bool TFNewFile::ValidFileName(const QString &Name)
{
    // The catalogue is ANSI: a name it cannot hold would no longer find its file.
    // The file name is also the canvas's component name: one rule for both.
    return Name.size() <= 8 && isAnsiRepresentable(Name) && IsValidIdent(Name);
}

void TFNewFile::SetSampleColor(TColor Value)
{
    FSampleColor = Value;
    QPalette p = pnModel->palette();
    p.setColor(QPalette::Window, toQColor(Value));
    pnModel->setPalette(p);
    ShowFonts();
}

// Runs on every edit of the file name or the short name. OK needs a valid file name and a
// non-empty short name, and the full name field is open for typing under the same condition.
void TFNewFile::NameChanged()
{
    const QString name = MaskEdit1->text();
    bool ok = ValidFileName(name) && !Edit1->text().isEmpty();
    // The lookup among existing schemes comes last, once the cheap checks have passed. With
    // OnlyName it is skipped, since the unchanged name may well be taken by this very scheme.
    if (ok && !OnlyName)
        ok = !SchemeNameTaken(LocalDir, name);
    OKBtn->setEnabled(ok);
    EFullName->setEnabled(ok);
    // For a new scheme the full name follows the short one at each keystroke, replacing whatever
    // was typed there. Edits of the file name do not trigger this, hence the test of the sender.
    if (!OnlyName && sender() == Edit1)
        EFullName->setText(Edit1->text().trimmed());
}

void TFNewFile::PColorClick()
{
    // The colour form works on a local copy, so a cancelled choice leaves the sample as it was.
    TColor color = FSampleColor;
    if (ExecuteColorForm(color, this) != mrOk)
        return;
    SetSampleColor(color);
    // Picking another colour unticks the standard box, but picking clBtnFace does not tick it:
    // that colour may be chosen explicitly, and OKBtnClick tells the two cases apart.
    if (FSampleColor != clBtnFace)
        cbParentColor->setChecked(false);
}

// Repaints both samples from the private fonts and the sample colour. It must be called after any
// change to these, because the labels do not follow the TFont objects by themselves.
void TFNewFile::ShowFonts()
{
    pnModel->setFont(FTextFont->qfont());
    QPalette p = pnModel->palette();
    p.setColor(QPalette::WindowText, toQColor(FTextFont->Color()));
    pnModel->setPalette(p);
    lbPictFont->setFont(FPictFont->qfont());
    QPalette q = lbPictFont->palette();
    // The background of pnModel is set in SetSampleColor, that of the measurement sample here;
    // SetSampleColor ends with a call to this method so that the two stay equal.
    q.setColor(QPalette::Window, toQColor(FSampleColor));
    q.setColor(QPalette::WindowText, toQColor(FPictFont->Color()));
    lbPictFont->setPalette(q);
}

void TFNewFile::FontClick(TFont &Font, QCheckBox *StdColor)
{
    // The colour is chosen with the font; one other than the window text's
    // is no longer the standard one.
    if (!ChooseFontWithEffects(Font, this, ColorCaption))
        return;
    if (Font.Color() != clWindowText)
        StdColor->setChecked(false);
    ShowFonts();
}

// Ticking the box forces the window text colour onto the font. Unticking changes no colour; it
// leaves the current one until another is chosen in the font dialog.
void TFNewFile::StdFontColorClick(TFont &Font, QCheckBox *StdColor)
{
    if (StdColor->isChecked())
        Font.SetColor(clWindowText);
    ShowFonts();
}

// Ticking returns the sample to clBtnFace, while unticking keeps the colour and merely makes it
// count as an explicit choice when OK is pressed.
void TFNewFile::ParentColorClick()
{
    if (cbParentColor->isChecked())
        SetSampleColor(clBtnFace);
}

// Copies all fields to the canvas, then closes the dialog with the accepted result. Texts other
// than the file name are trimmed first.
void TFNewFile::OKBtnClick()
{
    MyScrollBox->SetName(MaskEdit1->text());
    const QString mnmName = Edit1->text().trimmed();
    QString caption = EFullName->text().trimmed();
    // An emptied full name falls back to the short one, so the canvas title is not left blank
    // while a short name exists.
    if (caption.isEmpty())
        caption = mnmName;
    MyScrollBox->SetMnmName(mnmName);
    MyScrollBox->setWindowTitle(caption);
    MyScrollBox->SetMMenu1(menu1->text().trimmed());
    MyScrollBox->SetMMenu2(menu2->text().trimmed());
    // "Стандартный цвет" is the stream's ParentColor; a chosen colour is not.
    const bool standard = cbParentColor->isChecked() && FSampleColor == clBtnFace;
    // SetColor is skipped just when the colour is unchanged and standard. An explicitly chosen
    // clBtnFace is still set, even if the canvas already has that colour.
    if (MyScrollBox->Color() != FSampleColor || !standard)
        MyScrollBox->SetColor(FSampleColor);
    // Set after the colour, so the flag has the final word whatever SetColor does to it.
    MyScrollBox->SetParentColor(standard);
    // Assign copies the values into the canvas's own font objects; the private copies stay with
    // the dialog.
    MyScrollBox->Font()->Assign(*FTextFont);
    MyScrollBox->FontIn()->Assign(*FPictFont);
    MyScrollBox->SetShowMnm(cbF_Show->isChecked());
    MyScrollBox->SetStatus(TMnemoStatus(cbStatus->currentIndex()));
    accept();
}

void TFNewFile::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The move comes before the fit, so that the fit applies to the place where the window ends
    // up.
    MoveFormToMouse(this);
    FitFormToScreens(this);
}
