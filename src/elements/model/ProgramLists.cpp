/*
 * Stores the program-wide message switches and lists and sets them back to their starting values.
 * The initializers here and ResetProgramLists state the same defaults twice, so a change to one
 * needs the same change in the other.
 */
#include "elements/model/ProgramLists.h"

#include "elements/model/MyComp.h"

bool TopoErrMsgs[TopoErrMsgCount] = {true, true, true, true, true, true, true, true};
bool TopoWarnMsgs[TopoWarnMsgCount] = {true, true, true, true};
std::vector<TDistrictColor> DistrictColorList;
std::vector<TMapCorrectItem> MapCorrectList;
std::vector<TChkMnmMsg> ChkMnmErrMsgs;
std::vector<TChkMnmMsg> ChkMnmWarnMsgs;

void ResetProgramLists()
{
    static const TColor topo[] = {0xFF00FF, 0xC080FF, 0x00FFFF, 0x0000FF};
    for (int i = 0; i < 4; ++i)
        TopoColors[i] = topo[i];
    for (bool &b : TopoErrMsgs)
        b = true;
    for (bool &b : TopoWarnMsgs)
        b = true;
    DistrictColorList.clear();
    MapCorrectList.clear();
    ChkMnmErrMsgs.clear();
    ChkMnmWarnMsgs.clear();
}
