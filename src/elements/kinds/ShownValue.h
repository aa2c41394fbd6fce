#pragma once

// Setters of the values an element's picture shows.

#include "elements/model/MyControl.h"

// Stores the value, then the element repaints.
template <class T> void setShown(TMyControl *Element, T &Field, const T &Value)
{
    Field = Value;
    Element->Invalidate();
}

// The same, nothing done when the value is already there.
template <class T> void changeShown(TMyControl *Element, T &Field, const T &Value)
{
    if (Field == Value)
        return;
    setShown(Element, Field, Value);
}
