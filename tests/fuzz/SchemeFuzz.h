#pragma once

// The scheme targets: a scheme stream read into the editor canvas the way the
// open commands do it, then painted and zoomed as the window shows it.

#include "editor/MScrBx.h"
#include "elements/model/MyControl.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/MyPoliLine.h"
#include "FuzzSupport.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace fuzz
{

inline std::unique_ptr<TMSB> newCanvas()
{
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(240, 160);
    return box;
}

// Paints the client area, then each element's own area (the first 64), at
// 100 % and after two zoom changes.
inline void paintScheme(TMSB *box)
{
    QImage part(48, 48, QImage::Format_RGB32);
    for (int scale : {100, 400, 7}) {
        box->SetScale(scale);
        box->ClientImage();
        for (int i = 0; i < box->ControlCount() && i < 64; ++i) {
            const TControl *c = box->Controls(i);
            QPainter p(&part);
            box->PaintTo(p, c->Left(), c->Top(), part.width(), part.height());
        }
    }
}

// MyReadComponentRes into a fresh canvas; painted when the read succeeded
// (a failed read leaves no scheme on the screen).
inline void readAndPaint(TMyMemoryStream &ms)
{
    auto box = newCanvas();
    try {
        ms.SetPosition(0);
        ms.MyReadComponentRes(box.get());
    } catch (const std::exception &) {
        return;
    }
    paintScheme(box.get());
}

// A scheme with one element of every registered element class, so kinds
// added later are in the seeds without a change here; and a few variants.
inline std::vector<QByteArray> schemeSeeds()
{
    std::vector<QByteArray> out;
    auto write = [&](TMSB *box) {
        try {
            TMyMemoryStream s;
            s.MyWriteComponentRes(QStringLiteral("TMSB"), box);
            out.push_back(s.Bytes());
        } catch (const std::exception &) {
        }
    };
    {
        auto box = newCanvas();
        int i = 0;
        for (TClass c : RegisteredClasses()) {
            if (!c->InheritsFrom(TMyControl::StaticClass()) || !c->componentFactory)
                continue;
            try {
                TComponent *comp = c->CreateComponent(box.get());
                if (auto *ctl = dynamic_cast<TControl *>(comp)) {
                    ctl->SetParent(box.get());
                    ctl->SetBounds(10 + 60 * (i % 8), 10 + 60 * (i / 8), 40, 30);
                }
                ++i;
            } catch (const std::exception &) {
            }
        }
        write(box.get());
    }
    {
        auto box = newCanvas();
        auto *p = new TMyPoliLine(box.get());
        p->SetParent(box.get());
        p->StringToPoints(TMyPoliLine::PointsToString({TPoint(0, 0), TPoint(100, 0), TPoint(100, 80)}, nullptr));
        write(box.get());
    }
    return out;
}

inline QStringList schemeDictionary()
{
    QStringList d = registryNames();
    for (const char *n : {"TPF0", "TMSB", "Kadr", "NBColor", "SID", "Points", "HorzRange", "VertRange",
                          "object", "inherited", "inline", "end", "True", "False", "Picture.Data"})
        d += nameEntries(QString::fromLatin1(n));
    return d;
}

} // namespace fuzz
