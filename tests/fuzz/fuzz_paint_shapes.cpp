// The picture editor's reader of paint scripts: scripts come from library
// files, the server and typed memos. Whatever it reads, writing the shapes
// and reading them again must give the same text.

#include "FuzzSupport.h"
#include "properties/ShapeScript.h"

#include <cstdlib>

std::vector<QByteArray> FuzzSeeds()
{
    return {QByteArray("Pen.Color=-1 | Pen.Style=0 | Pen.Mode=4 | Pen.Width=-1 | Brush.Color=0 | Brush.Style=1 | "
                       "MoveTo(10;90) | LineTo(90;10) | Pen.Color=255 | Brush.Style=0 | Rectangle(20;20;80;80) | "),
            QByteArray("Height=100 | Width=50\r\nPolygon(1;2;3;4;5;6) | Arc(0;0;10;10;10;5;5;0) | "
                       "TextOut(1;1;\"Ток\") | Pen.Width=1,5 | Pen.Color=$FF | LineTo(3;3)")};
}

QStringList FuzzDictionary()
{
    return {fuzz::quoted("Polygon("), fuzz::quoted("Pie("), fuzz::quoted("MoveTo("), fuzz::quoted("LineTo("),
            fuzz::quoted("Pen.Width="), fuzz::quoted(" | "), fuzz::quoted(";"), fuzz::quoted("$")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TShapePicture p;
    p.ReadTexts({text, text, text}, 2);
    const QStringList once = p.TranslateLines(2);
    TShapePicture q;
    q.ReadTexts(once, 2);
    if (q.TranslateLines(2) != once || !q.BadStatements.isEmpty())
        std::abort();
    return 0;
}
