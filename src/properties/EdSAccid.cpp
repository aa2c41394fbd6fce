/*
 * Turns the inherited format field into an editor of the element's Caption: the constructor
 * relabels and fills it, and bbSaveClick writes the text back before the base dialog saves its
 * part.
 */
#include "properties/EdSAccid.h"

#include <QLabel>
#include <QPlainTextEdit>

TEdSAccidForm::TEdSAccidForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdCurrentForm(AOwner, AMyControl, Context)
{
    lFormat->setText(QStringLiteral("Надпись :"));
    mFormat->setToolTip(QStringLiteral("Надпись "));
    mFormat->setPlainText(ElementProp(FMyControl.get(), "Caption").toString());
}

void TEdSAccidForm::bbSaveClick()
{
    SetElementProp(FMyControl.get(), "Caption",
                   MemoText(mFormat, ElementProp(FMyControl.get(), "Caption").toString()));
    TEdCurrentForm::bbSaveClick();
}
