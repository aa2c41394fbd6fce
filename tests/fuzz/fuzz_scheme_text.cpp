// A scheme in the text form, turned into the binary stream and read as the
// local open command does it.

#include "SchemeFuzz.h"

std::vector<QByteArray> FuzzSeeds()
{
    std::vector<QByteArray> out;
    for (const QByteArray &b : fuzz::schemeSeeds()) {
        TMemoryStream in(b), text;
        ObjectResourceToText(&in, &text);
        out.push_back(text.Bytes());
    }
    return out;
}

QStringList FuzzDictionary()
{
    QStringList d = fuzz::schemeDictionary();
    for (const char *w : {"object ", "end\r\n", " = ", "'", "#1090", "(", ")", "[", "]", "{", "}", " +", "<", ">",
                          "item", "1.5E+4932", "$FF"})
        d << fuzz::quoted(w);
    return d;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    TMemoryStream text(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TMyMemoryStream ms;
    try {
        ObjectTextToResource(&text, &ms);
    } catch (const std::exception &) {
        return 0;
    }
    fuzz::readAndPaint(ms);
    return 0;
}
