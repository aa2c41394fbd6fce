#pragma once

// The scheme attributes the window and its dialogs keep on a canvas (MnmName,
// MMenu1, MMenu2, ShowMnm, Status, NameBase, Caption), read and written by
// name: through the canvas's published property when its class has one, else
// kept on the canvas object itself.

#include <QString>
#include <QVariant>

class TMyScrollBox;

QVariant CanvasValue(const TMyScrollBox *Box, const QString &Name, const QVariant &Default = {});
void SetCanvasValue(TMyScrollBox *Box, const QString &Name, const QVariant &Value);
QString CanvasStr(const TMyScrollBox *Box, const QString &Name);
