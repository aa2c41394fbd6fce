#pragma once

// Element hints and control-point numbers taken from the signal table of the
// editor window when a scheme is opened.

class TMSB;
class TMyControl;
class TMyComponent;
class TSignTable;

// For every element of the canvas: with T set, or while its own hint is
// empty, an element bound to an 8-character address takes its hint from the
// table; any other keeps its own hint and takes its control-point number.
void AddHints(TMSB *Box, TSignTable *Table, bool T);
// The hint (and control-point number) of one element; false when the table
// has nothing for it. A control-point number that is not an integer leaves
// that number unset and the element's hint is still taken.
bool Add_Hint(TMyControl *Sender, TSignTable *Table);
// Only the control-point number.
bool Add_CP(TMyComponent *Sender, TSignTable *Table);
