// The document's magnifier: its centre, the square rendered around it (from
// the image, or from the preview copy in preview-size mode) with its origin
// and fringe sums, the hold of a slider drag, and the commands that work
// through it (the spot white balance from a magnifier pixel, the automatic
// chromatic-aberration correction).
#pragma once

#include "develop/preview/AutoChromatic.h"
#include "develop/preview/Magnifier.h"

#include <cstdint>
#include <memory>

namespace velmo {

class CVelmoDoc;
struct DevelopContext;
struct DisplayImage;
class IProgress;

// RenderMagnifier over doc's image, its preview copy and its camera family.
DevelopStatus RenderMagnifier(const CVelmoDoc& doc, const DevelopContext& ctx, const MagnifierRequest& request,
                              const DisplayTransform* transform, IProgress& progress, MagnifierRender& out);

class MagnifierState {
public:
    explicit MagnifierState(CVelmoDoc& d) : doc(d) {}
    MagnifierState(const MagnifierState&) = delete;
    MagnifierState& operator=(const MagnifierState&) = delete;

    // Renders the square around the magnifier centre at "MagnifierSize",
    // keeps the image, the magnifier histograms (source 1), the fringe sums
    // and the origin, and tells the listeners MagnifierRendered. Nothing
    // without an image; an aborted or failed development keeps the previous
    // image. The
    // second form renders with a context of the caller's (trial lens values)
    // and returns the status.
    void Update();
    DevelopStatus Update(const DevelopContext& ctx, IProgress* progress = nullptr);
    // The magnifier centre in the unturned 512 x 384 preview frame; -1 -1
    // before the first. Setting it tells the listeners MagnifierMoved.
    int X() const { return centreX; }
    int Y() const { return centreY; }
    void SetCentre(int x, int y);
    // The next rendering keeps its square inside the picture (then clears it).
    void KeepInside() { keepInside = true; }
    bool KeepsInside() const { return keepInside; }
    // Image position of the square's top-left corner at its last rendering.
    int OriginX() const { return originX; }
    int OriginY() const { return originY; }
    void SetOrigin(int x, int y)
    {
        originX = x;
        originY = y;
    }
    // The last rendering (null before the first).
    const std::shared_ptr<const DisplayImage>& Image() const { return image; }
    // Sums of |R - G| and |B - G| over the shown magnifier pixels, added by
    // every rendering until reset.
    FringeSums Fringe() const { return {fringeRed, fringeBlue}; }
    void ResetFringe() { fringeRed = fringeBlue = 0; }

    // While a slider is dragged with "Prv" checked, the magnifier's refresh
    // waits for the end of the drag (it takes far longer than the preview);
    // letting go renders it once when one was held back.
    void Hold(bool hold);
    // The refresh after a parameter change: rendered now, or once the hold
    // ends while one is held.
    void Refresh();
    // "MagnifierSize" (256 or 512; the magnifier palette follows the switch):
    // the square is rendered again at the new size. False for another size.
    bool SetSize(int size);
    // The square keeps its pixels and takes the display profile of output
    // space icc (the GUI converts the colours); the listeners are told
    // MagnifierRendered. Nothing before the first rendering.
    void Reprofile(int icc);

    // The image went (its square and fringe sums with it) or was replaced:
    // the first preview of the next image renders the square again.
    void ImageClosed();
    void ImageReplaced() { stale = true; }
    // After a preview development: the square of a new image where the
    // magnifier was, once it has a centre (the previous image's square went
    // with it).
    void RenderIfStale();

    // Spot white balance from the 5 x 5 block of the image under a pixel of
    // the magnifier square. False when nothing changed.
    bool SpotWhiteBalance(int px, int py);
    // The automatic correction (document/AutoChromaticCorrect.h): searches the red and
    // blue chromatic-aberration values that minimise the fringes along the
    // picture's border and writes them into the lens record; the GUI's part
    // goes through the host's chromatic-search hooks.
    void OnAutoChromaticCorrect();

private:
    CVelmoDoc& doc;
    int originX = 0;
    int originY = 0;
    int centreX = -1;
    int centreY = -1;
    std::shared_ptr<const DisplayImage> image;
    // The image changed since the square was rendered: the next preview
    // development renders it again.
    bool stale = false;
    int64_t fringeRed = 0;
    int64_t fringeBlue = 0;
    bool keepInside = false;
    bool held = false;    // Hold
    bool pending = false; // a refresh waits for the end of the hold
};

} // namespace velmo
