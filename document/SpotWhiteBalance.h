// The spot white balance's common steps, for the forms of the command that
// live with their own area of the picture (the magnifier's).
#pragma once

namespace velmo {

class CVelmoDoc;

// Nothing happens without an image or while lens correction is on (the
// image's samples would not match the corrected picture): false, after a
// message for the lens correction.
bool SpotAllowed(const CVelmoDoc& doc);
// The custom multipliers from the 5 x 5 block around image pixel (x, y);
// false (nothing changed) at the image's border or for a black block.
bool SpotBlock(CVelmoDoc& doc, int x, int y);

} // namespace velmo
