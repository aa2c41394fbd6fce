#pragma once

// Answers shared by the editor window tests.

#include "editor/window/UNewFile.h"
#include "foundation/VexDialogs.h"

#include <QLineEdit>
#include <QPushButton>

// Answers the scheme parameters dialog with the given fields and OK.
inline TDialogAnswer newFileAnswer(const QString &file, const QString &shortName, const QString &menu1 = {})
{
    TDialogAnswer a;
    a.OnDialog = [=](QDialog *d) {
        auto *f = dynamic_cast<TFNewFile *>(d);
        if (!f)
            return mrCancel;
        f->MaskEdit1->setText(file);
        f->Edit1->setText(shortName);
        f->menu1->setText(menu1);
        if (!f->OKBtn->isEnabled())
            return mrCancel;
        f->OKBtn->click();
        return f->result() == QDialog::Accepted ? mrOk : mrCancel;
    };
    return a;
}
