// The magnifier's parts of the parameter commands: the refresh held back
// while a slider is dragged, and the magnifier size.
#include "document/VelmoDoc.h"
#include "params/ParamFields.h"

namespace velmo {

void CVelmoDoc::HoldMagnifier(bool hold)
{
    magnifierHeld = hold;
    if (hold || !magnifierPending)
        return;
    magnifierPending = false;
    if (edit.Switch(SwitchId::CheckMGN) != 0)
        UpdateMagnifier();
}

bool CVelmoDoc::SetMagnifierSize(int size)
{
    if (!edit.SetSwitch(SwitchId::MagnifierSize, size))
        return false;
    UpdateMagnifier();
    return true;
}

} // namespace velmo
