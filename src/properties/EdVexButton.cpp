/*
 * Adds to the text dialog a list of the schemes a button can lead to. The constructor fills it
 * from the connection's list or, offline, with the present target alone; bbSaveClick stores the
 * chosen name and hands over to the text dialog.
 */
#include "properties/EdVexButton.h"

#include "elements/model/MyControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>

TEdVexButtonForm::TEdVexButtonForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdVexTextForm(AOwner, AMyControl, Context)
{
    cbTransparent->hide();
    cbKadr = new QComboBox(this);
    cbKadr->setObjectName(QStringLiteral("cbKadr"));
    const QString go = FMyControl->KadrGo();
    if (FContext.Connected) {
        KadrNames = FContext.KadrNames;
        cbKadr->addItems(FContext.KadrCaptions);
        cbKadr->setCurrentIndex(-1);
        for (int i = 0; i < KadrNames.size(); ++i)
            if (KadrNames[i].compare(go, Qt::CaseInsensitive) == 0)
                cbKadr->setCurrentIndex(i);
    } else {
        KadrNames = {go};
        cbKadr->addItem(mText->toPlainText());
        cbKadr->setCurrentIndex(0);
        cbKadr->setEnabled(false);
    }
    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Перейти на:"), cbKadr);
    FBody->addLayout(f);
}

void TEdVexButtonForm::bbSaveClick()
{
    const int i = cbKadr->currentIndex();
    // A target not found in the list leaves the index at -1, and the element then keeps it.
    if (i >= 0 && i < KadrNames.size())
        FMyControl->SetKadrGo(KadrNames[i].toLower());
    TEdVexTextForm::bbSaveClick();
}
