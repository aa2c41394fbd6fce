// CustomComp.lbr and .ccl files: the user element library with its paint
// scripts, drawn by the palette once read.

#include "FuzzSupport.h"
#include "elements/model/Any.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "platform/vcl/Graphics.h"

// Gives the library reader one input as a file on disk, paints each component that came out of it,
// and saves the library over the same file. The components sit in the global CustomComps, which
// the painting loop walks by index, so loading has to come first. A library that is refused ends
// the run before anything is painted.
std::vector<QByteArray> FuzzSeeds()
{
    return {QByteArray("[Custom Libraries]\r\n1 = Lib\r\n\r\n[Custom Components]\r\n"
                       "1{1} = A; `\r\nHEIGHT=20|WIDTH=20\r\nELLIPSE(0;0;20;20)\r\n`/;4\r\n"
                       "2{0} = B; `\r\nConstrValRange=(-1,2);Grid=5##p0~~p1~~p2~~p3~~p4~~p5\r\n`/;0\r\n"),
            QByteArray("[Custom Libraries]\r\n\r\n[Custom Components]\r\n3{0} = \xC1; `\r\n`\\/\r\n`/\r\n")};
}

QStringList FuzzDictionary()
{
    return {fuzz::quoted("[Custom Libraries]"),
            fuzz::quoted("[Custom Components]"),
            fuzz::quoted("`/;"),
            fuzz::quoted("; `"),
            fuzz::quoted("\r\n"),
            fuzz::quoted("##"),
            fuzz::quoted("~~"),
            fuzz::quoted("99"),
            fuzz::quoted("2147483647"),
            fuzz::quoted("\xEF\xBB\xBF")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString path = fuzz::writeFile(QStringLiteral("CustomComp.lbr"),
                                         QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    try {
        LoadCustomCompsFromFile(path);
    } catch (const Exception &) {
        // Refusing a broken library is a normal outcome. Only Exception is caught, so an exception
        // of another type still ends the process and is reported.
        return 0;
    }
    TAny any(nullptr);
    TBitmap bmp(24, 24);
    // One TAny and one bitmap serve the whole list: each tag replaces the one before it.
    for (int i = 0; i < CustomComps->Count(); ++i) {
        any.SetCustomTag(CustomComps->CustomTag(i));
        any.PaintToBitmap(&bmp, 0);
    }
    try {
        SaveCustomCompsToFile(path);
    } catch (const Exception &) {
    }
    return 0;
}
