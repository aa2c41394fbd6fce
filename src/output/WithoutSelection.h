#pragma once

// A page made of a scheme (a printed sheet, the print preview, a picture)
// holds no selection: while a TWithoutSelection lives, the selected elements
// of its canvas paint without the editor's marks, and they are selected
// again when it goes. The selection list of the canvas is not touched.

#include "platform/vcl/Classes.h"

#include <vector>

class TMyControl;
class TMyScrollBox;

class TWithoutSelection
{
public:
    explicit TWithoutSelection(TMyScrollBox *Box);
    ~TWithoutSelection();
    TWithoutSelection(const TWithoutSelection &) = delete;
    TWithoutSelection &operator=(const TWithoutSelection &) = delete;

private:
    std::vector<TGuard<TMyControl>> FSelected;
};
