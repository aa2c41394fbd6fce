#pragma once

// The telemetry parameter picker as a hook: the element dialogs and the
// generator call it, start-up installs the picker of the telemetry subsystem.

#include <QString>

#include <functional>

// The signal chosen in the telemetry parameter picker.
struct TPickedSignal {
    QString SelectedTMA, EditNameSelectedTMA, Name_TMA_, CP_, Kind_, ID_OBJECT_;
};
// Without an installed picker "Выбрать" stays disabled. Kind: the element's
// kind code as text, TMA: where the picker opens. True on OK.
using TSelectTMAHook = std::function<bool(const QString &Kind, const QString &TMA, TPickedSignal &Picked)>;
TSelectTMAHook &SelectTMAHook();
