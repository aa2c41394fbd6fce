/*
 * Holds the single shared picker hook, empty until a caller assigns one.
 */
#include "addressing/SelectTMAHook.h"

TSelectTMAHook &SelectTMAHook()
{
    static TSelectTMAHook hook;
    return hook;
}
