// The generated grid scheme several benchmarks measure: bays of 9 elements,
// a bus of 200 pixels and four feeders, each a vertical line down from the bus
// with a breaker on it; bays in rows of 20, every element numbered.

#pragma once

#include "editor/MyScrollBox.h"
#include "elements/kinds/Off_knf.h"
#include "elements/model/Line.h"

#include <functional>

namespace bench
{

// Fills Box with whole bays up to Elements; Breaker finishes each breaker
// (its value or address). Returns the number of elements placed.
inline int fillBayGrid(TMyScrollBox *Box, int Elements, const std::function<void(TOff_Knife *)> &Breaker)
{
    int uri = 0;
    auto numbered = [&](TMyComponent *e) {
        e->SetParent(Box);
        e->SetURI(++uri);
    };
    for (int bay = 0; uri + 9 <= Elements; ++bay) {
        const int x0 = (bay % 20) * 220, y0 = (bay / 20) * 160;
        auto *bus = new TLine(Box);
        bus->SetShape(ltHorizontalB);
        bus->SetBounds(x0, y0, 200, 3);
        bus->SetPictBounds(0, 0, 200, 3);
        numbered(bus);
        for (int f = 0; f < 4; ++f) {
            const int x = x0 + 20 + f * 45;
            auto *line = new TLine(Box);
            line->SetShape(ltVerticalA);
            line->SetBounds(x, y0 + 2, 1, 120);
            line->SetPictBounds(0, 0, 1, 120);
            numbered(line);
            auto *k = new TOff_Knife(Box);
            k->SetBounds(x - 8, y0 + 50, 16, 24);
            k->SetPictBounds(0, 0, 16, 24);
            Breaker(k);
            numbered(k);
        }
    }
    return uri;
}

} // namespace bench
