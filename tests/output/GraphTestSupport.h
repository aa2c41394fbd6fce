#pragma once

// A trend graph in a folder of its own (its print settings land in the
// Temp.tmp there), with helpers that fill lines and press the mouse.

#include "output/Mygraph.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace graphtest
{

struct GraphFixture : ::testing::Test {
    QTemporaryDir dir;
    QString savedCwd = QDir::currentPath();
    std::unique_ptr<TMyGraph> graph;
    void SetUp() override
    {
        QDir::setCurrent(dir.path());
        graph = std::make_unique<TMyGraph>();
        graph->resize(600, 400);
    }
    void TearDown() override
    {
        graph.reset();
        QDir::setCurrent(savedCwd);
    }
    // Lines of the given point lists, in order; the rest empty.
    void setLines(const std::vector<std::vector<TDoublePoint>> &lines)
    {
        TGrid *g = graph->XYGrid;
        g->DataXY.clear();
        g->DeltaPoints.fill(0);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            g->DeltaPoints[k] = int(lines[k].size());
            g->DataXY.insert(g->DataXY.end(), lines[k].begin(), lines[k].end());
        }
    }
    // Paints the graph (and its plot area) once, as the screen would.
    QImage paint()
    {
        graph->grab();
        return graph->grab().toImage();
    }
    std::vector<TMyGraph::TLabel> labels()
    {
        paint();
        return graph->LastLabels;
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods)
    {
        QMouseEvent e(type, QPointF(at), graph->XYGrid->mapToGlobal(QPointF(at)), button, buttons, mods);
        QApplication::sendEvent(graph->XYGrid, &e);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, mods);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
};

// Where the screenshots of a run go; empty when none are wanted.
inline QString screenshotPath(const QString &name)
{
    const QString d = qEnvironmentVariable("MNEMO_SCREENSHOT_DIR");
    return d.isEmpty() ? QString() : QDir(d).filePath(name);
}

} // namespace graphtest
