/*
 * Reading and writing make the same FindProperty test, so a name set through one function is found
 * again in the same place by the others.
 */
#include "editor/window/MnemoProps.h"

#include "editor/MyScrollBox.h"

QVariant CanvasValue(const TMyScrollBox *Box, const QString &Name, const QVariant &Default)
{
    if (const TPropInfo *info = Box->ClassType()->FindProperty(Name))
        return GetPropValue(Box, *info);
    // An unknown name gives an invalid variant, which is replaced by Default.
    const QVariant v = Box->property(Name.toLatin1().constData());
    return v.isValid() ? v : Default;
}

void SetCanvasValue(TMyScrollBox *Box, const QString &Name, const QVariant &Value)
{
    if (const TPropInfo *info = Box->ClassType()->FindProperty(Name))
        SetPropValue(Box, *info, Value);
    else
        Box->setProperty(Name.toLatin1().constData(), Value);
}

QString CanvasStr(const TMyScrollBox *Box, const QString &Name)
{
    return CanvasValue(Box, Name).toString();
}
