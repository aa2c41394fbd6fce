#pragma once

#include "platform/vcl/Classes.h"

// dynamic_cast by the class table: a declared class's table entry follows its
// C++ bases, and a class that declares none answers with its nearest declared
// base, so the answer is the same, without a walk through deep or multiple
// bases (the scheme box has Qt's).
template <class T> T *ClassCast(TPersistent *P)
{
    return P && P->InheritsFrom(T::StaticClass()) ? static_cast<T *>(P) : nullptr;
}
