/*
 * Holds what the element forms share: the signal address with its name and hint, the font dialog
 * and the caption page. The constructor builds the address box; derived constructors can then call
 * addTextBox and buildCaptionPage. applyCaptionPage reads the caption widgets back, so a form that
 * calls it must have built the page. Address, hint and caption edits stay in the widgets and
 * FMemoFont until saving puts them into the copy in FMyControl. The ticks of the update boxes are
 * written by the destructor and read by loadState.
 */
#include "properties/EdMyControlComp.h"

#include "editor/MScrBx.h"
#include "elements/model/MyComp.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "platform/vcl/FontMap.h"
#include "platform/vcl/Graphics.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Cuts at the first bar: "Pump|Main pump" gives "Pump". A text without a bar comes back whole, and
// one that starts with a bar gives an empty string.
QString ShortHint(const QString &Hint)
{
    const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? Hint : Hint.left(bar);
}

// Font is written only after OK, so callers may pass their working font directly. Its colour is
// not touched.
bool ChooseFont(QWidget *Parent, TFont &Font)
{
    QFontDialog dlg(FontForDialog(Font.qfont()), Parent);
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    TDialogQuestion q;
    q.Kind = dkForm;
    q.Caption = dlg.windowTitle();
    q.Text = QStringLiteral("QFontDialog");
    if (ExecQuestion(&dlg, q) != mrOk)
        return false;
    const QFont f = dlg.currentFont();
    Font.SetName(f.family());
    // pointSize() is -1 for a font sized in pixels; the previous size is kept then.
    Font.SetSize(f.pointSize() > 0 ? f.pointSize() : Font.Size());
    // The set starts empty, so a style switched off in the dialog is also removed from Font.
    TFontStyles s;
    if (f.bold())
        s.include(fsBold);
    if (f.italic())
        s.include(fsItalic);
    if (f.underline())
        s.include(fsUnderline);
    if (f.strikeOut())
        s.include(fsStrikeOut);
    Font.SetStyle(s);
    return true;
}

TEdMyControlCompForm::TEdMyControlCompForm(QWidget *AOwner, TMyControl *AMyControl,
                                           const TEditorContext &Context)
    : TEdObjsForm(AOwner, AMyControl, Context)
{
    // A QSpinBox stops at 99 by default, too little for a position on the canvas.
    seX->setMaximum(1000000);
    seY->setMaximum(1000000);
    auto *box = new QGroupBox(this);
    auto *g = new QGridLayout(box);
    lbTMA = new QLineEdit(box);
    lbTMA->setObjectName(QStringLiteral("lbTMA"));
    lbTMA->setReadOnly(true);
    lbNameTMA = new QLabel(box);
    lbNameTMA->setObjectName(QStringLiteral("lbNameTMA"));
    bbSelect = new QPushButton(QStringLiteral("Выбрать"), box);
    bbReset = new QPushButton(QStringLiteral("Сбросить"), box);
    lbHint = new QPlainTextEdit(box);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbHint->setToolTip(QStringLiteral("Подсказка у элемента"));
    lbHint->setMaximumHeight(48);
    cbHint = new QCheckBox(QStringLiteral("Подсказка"), box);
    cbHint->setObjectName(QStringLiteral("cbHint"));
    cbHint->setToolTip(QStringLiteral("Обновить подсказку у элемента"));
    g->addWidget(new QLabel(QStringLiteral("Адрес :"), box), 0, 0);
    g->addWidget(lbTMA, 0, 1);
    g->addWidget(bbSelect, 0, 2);
    g->addWidget(bbReset, 0, 3);
    g->addWidget(lbNameTMA, 1, 0, 1, 4);
    g->addWidget(lbHint, 2, 0, 1, 3);
    g->addWidget(cbHint, 2, 3);
    // The cast requires the base form's layout to be a QVBoxLayout; the box becomes its second
    // item.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, box);

    FOldTMA = AMyControl->TMA();
    lbTMA->setText(FOldTMA);
    lbHint->setPlainText(AMyControl->MyHint());
    TMyControl *c = FMyControl.get();
    // The name is looked up only for an address of exactly 8 characters on an element that can
    // have one. Otherwise the hint already stored in the element is shown.
    if (FContext.Connected && FContext.AddHint && c->MyControlStyle().contains(mcsTMA) &&
        c->TMA().size() == 8) {
        // The signal name as the signal table has it now; the element's own
        // hint stays what the memo shows until the user changes it.
        FContext.AddHint(c);
        lbNameTMA->setText(ShortHint(c->Hint()));
        c->SetMyHint(MemoText(lbHint, AMyControl->MyHint()));
    } else
        lbNameTMA->setText(ShortHint(AMyControl->Hint()));
    // Without the parameter picker (or a connection) nothing can be chosen.
    bbSelect->setEnabled(FContext.Connected && bool(SelectTMAHook()));
    connect(bbSelect, &QPushButton::clicked, this, &TEdMyControlCompForm::SelectClick);
    connect(bbReset, &QPushButton::clicked, this, &TEdMyControlCompForm::ResetClick);
    // Unticking leaves the memo as it is.
    connect(cbHint, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            lbHint->setPlainText(lbNameTMA->text());
    });
}

void TEdMyControlCompForm::loadState(TTempTmp &Own)
{
    // A remembered tick copies nothing into the memos.
    const QSignalBlocker block(cbHint);
    cbHint->setChecked(Own.ReadBool(QStringLiteral("cbHint.Checked"), false));
    if (cbText)
        cbText->setChecked(Own.ReadBool(QStringLiteral("cbText.Checked"), false));
}

TEdMyControlCompForm::~TEdMyControlCompForm()
{
    // The ticks are remembered only for a form that was applied and has a section name. The check
    // boxes can still be read here, because Qt deletes child widgets after this body has run.
    if (!FApplied || FOwnSection.isEmpty())
        return;
    // An exception that left a destructor would end the program, so a failed write just loses the
    // ticks.
    try {
        TTempTmp t(this);
        t.SetSectionName(FOwnSection);
        t.WriteBool(QStringLiteral("cbHint.Checked"), cbHint->isChecked());
        if (cbText)
            t.WriteBool(QStringLiteral("cbText.Checked"), cbText->isChecked());
    } catch (...) {
    }
}

// Relies on the grid the constructor built around cbHint. Forms that don't call this have no
// cbText, hence the null tests elsewhere.
void TEdMyControlCompForm::addTextBox()
{
    cbText = new QCheckBox(QStringLiteral("Текст"), this);
    cbText->setObjectName(QStringLiteral("cbText"));
    cbText->setToolTip(QStringLiteral("Обновить текст у элемента"));
    static_cast<QGridLayout *>(cbHint->parentWidget()->layout())->addWidget(cbText, 1, 3);
}

// Shows the picked signal in the form; the copy gets the address at bbSaveClick. The signal table
// entry, however, is added at once, even if the form is never saved.
void TEdMyControlCompForm::SelectClick()
{
    const TSelectTMAHook &pick = SelectTMAHook();
    if (!pick)
        return;
    TPickedSignal s;
    // The picker opens on the address the element had when the dialog opened.
    if (!pick(QString::number(FMyControl->MyKind()), FOldTMA, s))
        return; // a cancelled picker changes nothing, the caption included
    lbNameTMA->setText(s.EditNameSelectedTMA);
    lbTMA->setText(s.SelectedTMA);
    if (cbHint->isChecked())
        lbHint->setPlainText(s.EditNameSelectedTMA);
    if (FContext.AddToSigTable)
        FContext.AddToSigTable(s.SelectedTMA, s.Name_TMA_, s.EditNameSelectedTMA, s.CP_);
    // The caption takes what follows the first line break: "Bay 1\nVoltage" gives "Voltage", while
    // a name without a break is taken whole.
    if (cbText && cbText->isChecked()) {
        const QString name = lbNameTMA->text();
        const int br = name.indexOf(QLatin1Char('\n'));
        setCaptionFromSignal(br < 0 ? name : name.mid(br + 1));
    }
}

// The caption text stays, and the hint is cleared only while its box is ticked. Saving afterwards
// writes an empty address.
void TEdMyControlCompForm::ResetClick()
{
    lbTMA->clear();
    lbNameTMA->clear();
    if (cbHint->isChecked())
        lbHint->clear();
}

void TEdMyControlCompForm::bbSaveClick()
{
    TMyControl *c = FMyControl.get();
    // An element without mcsTMA keeps its stored address and hints, whatever the fields show.
    if (c->MyControlStyle().contains(mcsTMA)) {
        c->SetTMA(lbTMA->text());
        c->SetMyHint(MemoText(lbHint, TmpMyControl->MyHint()));
        c->SetHint(c->MyHint());
    }
    TEdObjsForm::bbSaveClick();
}

// A button's id is its position in Items, and callers store that id as the property value, so the
// order of the texts must match the stored numbers: in a list of left, right, centre, the centre
// is 2.
QGroupBox *TEdMyControlCompForm::radioGroup(QVBoxLayout *Page, const QString &Caption,
                                            const QStringList &Items, QButtonGroup *&Group)
{
    auto *box = new QGroupBox(Caption, this);
    auto *l = new QHBoxLayout(box);
    Group = new QButtonGroup(box);
    for (int i = 0; i < Items.size(); ++i) {
        auto *r = new QRadioButton(Items[i], box);
        Group->addButton(r, i);
        l->addWidget(r);
    }
    Page->addWidget(box);
    return box;
}

// Must run before applyCaptionPage or showCaptionFont, which use the widgets made here without a
// null test. WithInside adds a fifth place with id 4.
void TEdMyControlCompForm::buildCaptionPage(bool WithInside, bool FigureCaptions)
{
    // The figure dialogs caption their groups in their own way.
    const auto title = [FigureCaptions](const char *Plain, const char *Figure) {
        return QString::fromUtf8(FigureCaptions ? Figure : Plain);
    };
    QVBoxLayout *text = pageLayout(QStringLiteral("Текст"));
    mText = new QPlainTextEdit(this);
    mText->setObjectName(QStringLiteral("mText"));
    mText->setToolTip(QStringLiteral("Текст у элемента (max 30 символов)"));
    auto *mc = dynamic_cast<TMyComponent *>(FMyControl.get());
    // A working font: the dialog and the canvas tick change this one, and applyCaptionPage decides
    // whether the element gets it.
    FMemoFont.Assign(*FMyControl->Font());
    showCaptionFont();
    if (mc)
        mText->setPlainText(mc->Text());
    text->addWidget(mText);
    QStringList places = {QStringLiteral("Сверху"), QStringLiteral("Снизу"), QStringLiteral("Слева"),
                          QStringLiteral("Справа")};
    if (WithInside)
        places << QStringLiteral("Внутри");
    radioGroup(text, title("Положение", " Положение "), places, rgAlignText);
    radioGroup(text, title("Центровка", " Центровка "),
               {QStringLiteral("Слева"), QStringLiteral("Справа"), QStringLiteral("По центру")}, rgAlignment);
    radioGroup(text, title("Тип текста", " Направление "),
               {QStringLiteral("Горизонтальный"), QStringLiteral("Вертикальный")}, rgAlignPosition);
    auto *row = new QHBoxLayout;
    cbHide = new QCheckBox(QStringLiteral("Скрыть"), this);
    auto *font = new QGroupBox(title("Шрифт", " Шрифт "), this);
    auto *fl = new QHBoxLayout(font);
    bbFont = new QPushButton(QStringLiteral("Шрифт"), font);
    cbParentFont = new QCheckBox(QStringLiteral("Шрифт подложки"), font);
    fl->addWidget(bbFont);
    fl->addWidget(cbParentFont);
    row->addWidget(cbHide);
    row->addWidget(font);
    text->addLayout(row);
    if (mc) {
        // A stored value without a button checks none and is kept.
        for (auto [group, value] :
             {std::pair{rgAlignText, int(mc->AlignText())}, std::pair{rgAlignment, int(mc->Alignment())},
              std::pair{rgAlignPosition, int(mc->AlignPosition())}})
            if (QAbstractButton *b = group->button(value))
                b->setChecked(true);
        cbHide->setChecked(!mc->TxtVisible());
    }
    // Set before the handler is connected, so opening the form does not replace the memo font with
    // the canvas's.
    cbParentFont->setChecked(FMyControl->ParentFont());
    connect(cbParentFont, &QCheckBox::toggled, this, [this](bool on) {
        if (on && FParent) {
            FMemoFont.Assign(*FParent->Font());
            showCaptionFont();
        }
    });

    connect(bbFont, &QPushButton::clicked, this, &TEdMyControlCompForm::fontChosen);
}

// A QFont carries no colour, so the colour has to go through the memo's palette.
void TEdMyControlCompForm::showCaptionFont()
{
    mText->setFont(FMemoFont.qfont());
    QPalette p = mText->palette();
    p.setColor(QPalette::Text, toQColor(ColorToRGB(FMemoFont.Color())));
    mText->setPalette(p);
}

void TEdMyControlCompForm::setCaptionFromSignal(const QString &Text)
{
    // A form without a caption page has no memo to fill.
    if (mText)
        mText->setPlainText(Text);
}

// A group with no button checked reports -1 and its stored value is kept. The tick on cbHide is
// the reverse of the stored visibility.
void TEdMyControlCompForm::applyCaptionPage()
{
    TMyControl *c = FMyControl.get();
    if (auto *mc = dynamic_cast<TMyComponent *>(c)) {
        mc->SetText(MemoText(mText, mc->Text()));
        if (rgAlignText->checkedId() >= 0)
            mc->SetAlignText(TAlignText(rgAlignText->checkedId()));
        if (rgAlignPosition->checkedId() >= 0)
            mc->SetAlignPosition(TAlignPosition(rgAlignPosition->checkedId()));
        if (rgAlignment->checkedId() >= 0)
            mc->SetAlignment(TAlignment(rgAlignment->checkedId()));
        mc->SetTxtVisible(!cbHide->isChecked());
    }
    // Either the canvas's font is taken over or the working font becomes the element's own; the
    // working font is not written when the tick is set.
    if (cbParentFont->isChecked())
        c->SetParentFont(true);
    else
        c->Font()->Assign(FMemoFont);
}

void TEdMyControlCompForm::fontChosen()
{
    if (!ChooseFont(this, FMemoFont))
        return;
    // A chosen font is an own font; if the tick stayed, the save would take the canvas's instead.
    // The toggle handler ignores unticking, so FMemoFont keeps the choice.
    cbParentFont->setChecked(false);
    showCaptionFont();
}
