/*
 * Gives topology tests a fresh scheme canvas and short ways to fill and question it. SetUp
 * registers the element classes and creates the box, the helpers create elements that the box owns
 * and parents, and TearDown drops the box. Helpers only place elements: a test that needs the
 * topology calls BuildTopo on the box after placing them. The lookups then read sections and join
 * signs from the box's own topology, so their results belong to the box.
 */
#pragma once

// A scheme canvas with helpers that place numbered elements on it.

#include "editor/MScrBx.h"
#include "editor/MyScrollBox.h"
#include "elements/kinds/Division.h"
#include "elements/kinds/Ground.h"
#include "elements/kinds/Off_knf.h"
#include "elements/kinds/On_knife.h"
#include "elements/kinds/Trans_2.h"
#include "elements/kinds/Trans_3.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoint.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/vexClasses.h"
#include "topology/Topology.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <ostream>

// GoogleTest finds this by argument lookup and prints a QString as quoted text in a failed
// expectation.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline std::ostream &operator<<(std::ostream &os, const TRect &r)
{
    return os << '(' << r.Left << ',' << r.Top << ',' << r.Right << ',' << r.Bottom << ')';
}

inline void registerTopoTestClasses()
{
    registerClassesUnit();
    registerGraphics();
    registerControls();
    registerMyControl();
    registerMyComp();
    registerMyScrollBox();
    registerMScrBx();
    registerLine();
    registerMyPoliLine();
    registerMyPoint();
    registerOff_knf();
    registerOn_knife();
    registerTrans_2();
    registerTrans_3();
    registerBsk();
    registerDivision();
    registerGround();
}

class TopoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerTopoTestClasses();
        box = std::make_unique<TMSB>(nullptr);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->resize(800, 600);
    }
    void TearDown() override { box.reset(); }

public:
    // The first SetBounds gives the size, and only after SetPictBounds are the margins known, so
    // the position is corrected afterwards: with x = 100 and PctLeft() = 5, Left becomes 95. A uri
    // of 0 or less leaves the element's own URI alone.
    template <class T> T *place(int uri, int x, int y, int w, int h)
    {
        auto *e = new T(box.get());
        e->SetParent(box.get());
        e->SetBounds(x, y, w, h);
        e->SetPictBounds(0, 0, w, h);
        // The picture lands at (x, y) whatever margin the element keeps around it.
        e->SetBounds(x - e->PctLeft(), y - e->PctTop(), e->Width(), e->Height());
        if (uri > 0)
            e->SetURI(uri);
        return e;
    }
    // A straight line from (x, y): horizontal when len > 0 along X, vertical along Y.
    TLine *hLine(int uri, int x, int y, int len, bool bus = false)
    {
        TLine *l = place<TLine>(uri, x, y, len, 1);
        // The shape is set after place() has positioned the line, so picture bounds and position
        // are applied again with the margins of this shape.
        l->SetShape(bus ? ltHorizontalB : ltHorizontalA);
        l->SetPictBounds(0, 0, len, 1);
        l->SetBounds(x - l->PctLeft(), y - l->PctTop(), l->Width(), l->Height());
        return l;
    }
    TLine *vLine(int uri, int x, int y, int len, bool bus = false)
    {
        TLine *l = place<TLine>(uri, x, y, 1, len);
        l->SetShape(bus ? ltVerticalB : ltVerticalA);
        l->SetPictBounds(0, 0, 1, len);
        l->SetBounds(x - l->PctLeft(), y - l->PctTop(), l->Width(), l->Height());
        return l;
    }
    TMyPoliLine *poly(int uri, std::initializer_list<TPoint> pts)
    {
        auto *p = new TMyPoliLine(box.get());
        p->SetParent(box.get());
        // Points are kept relative to the element, which moves to hold them.
        for (const TPoint &pt : pts)
            p->Add(TPoint(pt.X - p->Left(), pt.Y - p->Top()));
        if (uri > 0)
            p->SetURI(uri);
        return p;
    }
    TSchemeTopology &topo() { return *box->Topology(); }
    const TTopoSection &section(const TMyComponent *e, int s = 0)
    {
        const TTopoSection *r = topo().SectionOf(e, s);
        EXPECT_NE(r, nullptr);
        // Keeps the returned reference valid when there is no section: the expectation fails, but
        // the test runs on.
        static TTopoSection none;
        return r ? *r : none;
    }
    // The signs of E's join to F (section 0 both unless said), or -1 without one.
    int signs(const TMyComponent *E, const TMyComponent *F, int es = 0, int fs = 0)
    {
        const TTopoSection *s = topo().SectionOf(E, es);
        if (!s)
            return -1;
        // The index found among the joins also selects the entry in JoinTopoSigns, so the two
        // lists must stay parallel.
        const int j = FindJoin(*s, F, fs);
        return j < 0 ? -1 : int(s->JoinTopoSigns[std::size_t(j)].toInt());
    }

    std::unique_ptr<TMSB> box;
};

// Masks for the int that signs() returns: each enumerator's value is its bit number, so combined
// signs are compared with an OR of these.
constexpr int sChain = 1 << tsChain;
constexpr int sUpon = 1 << tsUponLine;
constexpr int sBreak = 1 << tsBreakLine;
constexpr int sCross = 1 << tsCrossLine;
