/*
 * Edits an element's caption, font and background. The constructor copies the font and colour into
 * FMemoFont and FMemoColor; the buttons and the parent boxes change only these copies, and
 * showMemo repaints the text field from them as a sample. The element itself is written in
 * bbSaveClick, which then runs the base dialog's save.
 */
#include "properties/EdVexText.h"

#include "editor/MScrBx.h"
#include "elements/model/MyControl.h"
#include "properties/Color.h"
#include "properties/EdMyControlComp.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TEdVexTextForm::TEdVexTextForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdObjsForm(AOwner, AMyControl, Context)
{
    setSizeFieldsEnabled(false);
    TMyControl *c = FMyControl.get();
    FBody->addWidget(new QLabel(QStringLiteral("Текст :"), this));
    mText = new QPlainTextEdit(this);
    mText->setObjectName(QStringLiteral("mText"));
    mText->setPlainText(ElementProp(c, "Caption").toString());
    FBody->addWidget(mText);
    FMemoFont.Assign(*c->Font());
    FMemoColor = c->Color();

    auto *row = new QHBoxLayout;
    pnFont = new QPushButton(QStringLiteral("Шрифт"), this);
    cbParentFont = new QCheckBox(QStringLiteral("Шрифт подложки"), this);
    cbParentFont->setChecked(c->ParentFont());
    row->addWidget(pnFont);
    row->addWidget(cbParentFont);
    FBody->addLayout(row);
    auto *colour = new QGroupBox(QStringLiteral("Цвет"), this);
    auto *cl = new QHBoxLayout(colour);
    pnColor = new QPushButton(QStringLiteral("Фон"), colour);
    cbParentColor = new QCheckBox(QStringLiteral("Фон подложки"), colour);
    cbParentColor->setChecked(c->ParentColor());
    cbTransparent = new QCheckBox(QStringLiteral("Прозрачный"), colour);
    cbTransparent->setChecked(c->Transparent());
    cl->addWidget(new QLabel(QStringLiteral("Стандартный цвет"), colour));
    cl->addWidget(pnColor);
    cl->addWidget(cbParentColor);
    cl->addWidget(cbTransparent);
    FBody->addWidget(colour);
    showMemo();

    connect(pnFont, &QPushButton::clicked, this, &TEdVexTextForm::FontClick);
    connect(pnColor, &QPushButton::clicked, this, &TEdVexTextForm::ColorClick);
    connect(cbParentFont, &QCheckBox::toggled, this, [this](bool on) {
        // Ticking takes the parent's font into the copy. Unticking keeps the copy, so the parent's
        // font becomes the starting point for an own one. Without a parent the copy stays as it
        // was.
        if (on && FParent)
            FMemoFont.Assign(*FParent->Font());
        showMemo();
    });
    connect(cbParentColor, &QCheckBox::toggled, this, [this](bool on) {
        if (on && FParent)
            FMemoColor = FParent->Color();
        showMemo();
    });
}

void TEdVexTextForm::showMemo()
{
    mText->setFont(FMemoFont.qfont());
    // ColorToRGB turns system colours into plain RGB values, which the style sheet needs as
    // #rrggbb names.
    const QColor bg = toQColor(ColorToRGB(FMemoColor));
    const QColor fg = toQColor(ColorToRGB(FMemoFont.Color()));
    mText->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; }").arg(bg.name(), fg.name()));
}

void TEdVexTextForm::FontClick()
{
    if (!ChooseFont(this, FMemoFont))
        return;
    // Unticking runs the toggled handler, but a box already clear fires nothing, so showMemo is
    // called here as well.
    cbParentFont->setChecked(false);
    showMemo();
}

void TEdVexTextForm::ColorClick()
{
    TColor c = FMemoColor;
    if (ExecuteColorForm(c) != 1)
        return;
    FMemoColor = c;
    cbParentColor->setChecked(false);
    showMemo();
}

void TEdVexTextForm::bbSaveClick()
{
    TMyControl *c = FMyControl.get();
    // The button and instruction dialogs hide this box, and the element's transparency is then
    // left alone.
    if (!cbTransparent->isHidden())
        c->SetTransparent(cbTransparent->isChecked());
    SetElementProp(c, "Caption", MemoText(mText, ElementProp(c, "Caption").toString()));
    // A ticked box stores the flag alone; the sample colour is written only for a colour of the
    // element's own.
    if (cbParentColor->isChecked())
        c->SetParentColor(true);
    else
        c->SetColor(FMemoColor);
    if (cbParentFont->isChecked())
        c->SetParentFont(true);
    else
        c->Font()->Assign(FMemoFont);
    // The element sizes itself: the common step keeps that size.
    seW->setValue(c->Width());
    seH->setValue(c->Height());
    TEdObjsForm::bbSaveClick();
}
