#pragma once

// Text alarms: the inscription instead of a value format.

#include "properties/EdCurrent.h"

class TEdSAccidForm : public TEdCurrentForm
{
    Q_OBJECT
public:
    TEdSAccidForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;
};
