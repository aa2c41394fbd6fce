// A reply of the topology server, parsed and applied to a small scheme the
// way the editor colours unpowered and earthed elements and reads the
// records of the scheme check.

#include "SchemeFuzz.h"

#include "elements/kinds/Ground.h"
#include "elements/kinds/Off_knf.h"
#include "elements/model/Line.h"
#include "platform/core/AnsiText.h"
#include "topology/TPLClient.h"
#include "topology/Topology.h"

namespace
{
// Lines, breakers and earths take turns, so URIs 1 and 4 are lines, 2 and 5 breakers, 3 and 6
// earths. Each is 20 wide and starts 40 further along the diagonal, so none touches another.
std::unique_ptr<TMSB> scheme()
{
    std::unique_ptr<TMSB> box = fuzz::newCanvas();
    box->SetNameBase(QStringLiteral("FUZZ"));
    for (int i = 0; i < 6; ++i) {
        TMyComponent *e = i % 3 == 0 ? static_cast<TMyComponent *>(new TLine(box.get()))
                          : i % 3 == 1 ? static_cast<TMyComponent *>(new TOff_Knife(box.get()))
                                       : static_cast<TMyComponent *>(new TGround(box.get()));
        e->SetParent(box.get());
        e->SetBounds(40 * i, 40 * i, 20, 20);
        e->SetURI(i + 1);
    }
    box->BuildTopo();
    return box;
}
} // namespace

std::vector<QByteArray> FuzzSeeds()
{
    return {QByteArray("#rtpl;4;0;;1\r\nFUZZ;x;y;2;3;5;7-9\r\n"), QByteArray("#rtpl;7;0;;1\r\nFUZZ;x;y;1;1;2-3\r\n"),
            QByteArray("#rtpl;9;0;;2\r\n1;3;2;\"text; quoted\";A URI:1 URI:2\r\n0;4;1;x;B\r\n"),
            QByteArray("#rtpl;4;0;;1\r\nFUZZ;x;y;0;1\r\n")};
}

QStringList FuzzDictionary()
{
    return {fuzz::quoted("#rtpl;"), fuzz::quoted("FUZZ;"), fuzz::quoted(";"), fuzz::quoted("-"),
            fuzz::quoted("\r\n"), fuzz::quoted("||")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString text = fromAnsi(reinterpret_cast<const char *>(Data), qsizetype(Size));
    // One scheme serves all inputs, since building it each time would cost more than parsing a
    // reply.
    static std::unique_ptr<TMSB> box = scheme();
    TTPLReply reply;
    reply.Parse(text);
    reply.Function();
    reply.ResultCode();
    // Starts at 0 and runs one past the count, so at least one index is out of range whether
    // records are numbered from 0 or from 1.
    for (int i = 0; i <= reply.RecordCount() + 1; ++i)
        reply.ParsRespStr(i);
    // The reply is applied under four function codes, whatever code it carries itself.
    for (int func : {3, 4, 7, 8})
        ColourFromServerReply(reply, func, box->NameBase(), *box, *box->Topology());
    // Takes the colours off again, because the scheme is kept for the next input.
    box->Topology()->CanceledTopoColors();
    return 0;
}
