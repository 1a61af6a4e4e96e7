/*
 * Searches for the lens's red and blue chromatic-aberration values by rendering the magnifier at
 * border points with trial values and comparing the colour-fringe sums those renders leave, then
 * stores the best pair. OnAutoChromaticCorrect first prepares the document (full-size square, lens
 * correction on, magnifier at 256) and builds one development context. It then hands
 * SearchChromaticAberration a scoring callback, ScoreChromaticTrial, and a stop test; both read
 * the aborted flag that the host's progress sets. Afterwards the stored lens takes the result,
 * stale developed images are dropped and the magnifier returns to its saved centre.
 */
#include "document/AutoChromaticCorrect.h"

#include "develop/context/DevelopContext.h"
#include "develop/preview/Magnifier.h"
#include "develop/preview/PreviewWorker.h"
#include "document/VelmoDoc.h"
#include "params/LensCorrectionSettings.h"
#include "res/StringTable.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace velmo {

namespace {

constexpr int kSearchMagnifierSize = 256;

// Starts from the search's status text or, when aborted, the string table's message (kAbortedText
// when that is empty), then appends the time, so 1.234 seconds gives "(1.23sec.)".
std::string StatusText(bool aborted, double seconds)
{
    std::string text = kAutoChromaticStatus;
    if (aborted) {
        text = LoadString(kAbortedMessageId);
        if (text.empty())
            text = kAbortedText;
    }
    char elapsed[48];
    std::snprintf(elapsed, sizeof elapsed, "(%.2fsec.)", seconds);
    return text + elapsed;
}

} // namespace

FringeSums ScoreChromaticTrial(CVelmoDoc& doc, const DevelopContext& base, int chromaRed, int chromaBlue,
                               const ChromaticPointFn& beforePoint)
{
    // The context is a copy, so the trial values never reach the document's lens record;
    // correction is forced on so that they take effect.
    DevelopContext ctx = base;
    ctx.lens.chromaRed = chromaRed;
    ctx.lens.chromaBlue = chromaBlue;
    ctx.lensCorrectionOn = true;

    MagnifierState& magnifier = doc.Magnifier();
    magnifier.ResetFringe();
    const std::vector<PreviewPoint> points = ChromaticBorderPoints(ctx.params.rotate);
    for (size_t i = 0; i < points.size(); ++i) {
        // The callback runs before each point with its index; a true answer ends the loop early,
        // and the sums reset above then cover only the points already rendered.
        if (beforePoint && beforePoint(int(i)))
            break;
        magnifier.SetCentre(points[i].x, points[i].y);
        magnifier.KeepInside();
        magnifier.Update(ctx);
    }
    return magnifier.Fringe();
}

void MagnifierState::OnAutoChromaticCorrect()
{
    if (!doc.HasImage())
        return;
    const auto start = std::chrono::steady_clock::now();
    // The search moves the centre point by point; it is put back at the end.
    const int savedX = centreX;
    const int savedY = centreY;
    doc.ProgressChannel().SetPumpMessages(true);

    // Preparations that stay in force: a full-size square, the lens
    // correction on and the magnifier at 256.
    if (IsPreviewSizeMode(doc.Output().Options().sizeMode)) {
        const bool wasPaused = doc.Previews().Worker().Paused();
        doc.StopWorker();
        doc.Output().SetSizeMode(doc.Output().Options().sizeMode & 8); // full size, keeping the Bayer-type bit
        doc.Output().DropCachedImage();
        doc.Previews().DropFullPreview();
        doc.Host().RecalcLayout();
        if (!wasPaused)
            doc.ResumeWorker();
    }
    if (!doc.Edit().FeatureOn(FeatureKind::LensCorrection))
        doc.Files().ToggleFeature(FeatureKind::LensCorrection);
    if (doc.Edit().Switch(SwitchId::MagnifierSize) != kSearchMagnifierSize) {
        doc.Edit().SetSwitch(SwitchId::MagnifierSize, kSearchMagnifierSize);
        Update();
    }
    doc.Host().BeginChromaticSearch();

    // One context for the whole search (the main window is disabled, nothing
    // else changes); every trial replaces only the two lens values.
    const DevelopContext base = doc.PrepareDevelopment();
    int renders = 0;
    bool aborted = false;
    auto beforePoint = [&](int) {
        // The percent is taken before this render is counted, so the first point reports 0. The
        // flag is never cleared, so after one abort every later point and the search's stop test
        // see it.
        const int percent = renders * 100 / kChromaticProgressRenders;
        ++renders;
        if (doc.Host().ChromaticSearchProgress(percent))
            aborted = true;
        return aborted;
    };
    const ChromaticSearchResult result = SearchChromaticAberration(
        [&](int red, int blue) { return ScoreChromaticTrial(doc, base, red, blue, beforePoint); },
        [&] { return aborted; });

    LensCorrectionSettings lens = doc.Edit().Lens();
    lens.chromaRed = result.chromaRed;
    lens.chromaBlue = result.chromaBlue;
    doc.Edit().SetLens(lens);
    // The preview, the full preview and a cached developed image were made
    // with the old values.
    {
        const bool wasPaused = doc.Previews().Worker().Paused();
        doc.StopWorker();
        doc.Output().DropCachedImage();
        doc.Previews().DropFullPreview();
        if (!wasPaused)
            doc.ResumeWorker();
    }
    doc.ProgressChannel().SetPumpMessages(false);

    doc.Progress(-1, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    doc.Host().SetStatusText(StatusText(result.aborted || aborted, seconds));
    doc.Host().EndChromaticSearch();

    // Re-renders at the saved centre with the lens values just stored.
    SetCentre(savedX, savedY);
    Update();
    doc.Previews().Redevelop();
}

} // namespace velmo
