// The document's previews: the 512 x 384 preview the view shows (developed
// here, with its 16-bit copy, its histogram and the tone response), the
// background worker that builds the screen-sized full preview, the full
// preview scaled for the view, and the selection histogram. The view follows
// them through the document's image listeners: PreviewDeveloped,
// PreviewReprofiled and FullPreviewScaled.
#pragma once

#include "develop/preview/PreviewWorker.h"
#include "document/DocHost.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmo {

class CVelmoDoc;
struct DisplayImage;
struct FullPreviewImage;

// The full-preview size for a desktop: at least 1024 x 768 and 4:3 or taller.
ScreenSize FullPreviewSize(ScreenSize desktop);

class PreviewState {
public:
    static constexpr int kHistogramSources = 3;
    static constexpr int kHistogramBins = 1024;

    // Starts the worker (nothing is built before the first ResumeWorker).
    explicit PreviewState(CVelmoDoc& document);
    // Quits the worker.
    ~PreviewState();
    PreviewState(const PreviewState&) = delete;
    PreviewState& operator=(const PreviewState&) = delete;

    // --- The background worker ---------------------------------------------
    // It builds the full preview whenever none exists, the worker is not
    // paused and an image is loaded outside preview-size mode. StopWorker
    // asks a running build to stop, pauses the worker and returns once it is
    // idle; the pause stays until ResumeWorker, which hands the worker the
    // current state to build from. Both on the user-interface thread only.
    const PreviewWorker& Worker() const { return *worker; }
    void StopWorker();
    // The same, waiting at most limit: false when a build still runs then
    // (it stays asked to stop and cannot publish; the pause stays).
    bool StopWorker(std::chrono::milliseconds limit);
    void ResumeWorker();
    // The pause of modal dialogs: no new build starts while it is set (a
    // running one goes on).
    void SetDialogPause(bool paused) { worker->SetDialogPause(paused); }
    // No build running and none waiting to run.
    bool WorkerIdle() const { return worker->Idle(); }
    // The full preview is stale (parameters, crop or size changed): it is
    // dropped with any job not yet started. Call with the worker stopped.
    void DropFullPreview() { worker->Drop(); }
    // The published full preview; null while none is complete.
    std::shared_ptr<const FullPreviewImage> FullPreview() const { return worker->Result(); }
    // Counts a preview development in progress for as long as the returned
    // object lives (one at a time is what the pause protocol allows).
    RunCount CountDevelopment() { return worker->CountRun(); }
    int DevelopmentsRunning() const { return worker->RunsNow(); }
    int MostDevelopmentsAtOnce() const { return worker->MostRunsAtOnce(); }
    // The screen-sized full preview this document builds (from the desktop at
    // construction: at least 1024 x 768, 4:3 or taller).
    ScreenSize FullFrame() const { return fullFrame; }

    // --- The preview -------------------------------------------------------
    // Develops width x height (the 512 x 384 preview, or the full-preview
    // size) from the sample maps into bits: blue, green, red bytes, turned by
    // the record's turn (height x width then). Returns bits, or null without
    // an image or maps, for another size, or when the progress channel asked
    // to stop. For the view it also keeps the tone response, the preview
    // histograms and the 16-bit copy.
    uint8_t* MakePreview(uint8_t* out, int outWidth, int outHeight, bool forView);
    // The view's preview after a change or a load: pauses the worker,
    // develops the 512 x 384 preview (384 x 512 turned; the empty grey one
    // without an image), drops the stale full preview and cached image and
    // lets the worker start again. The listeners are told PreviewDeveloped.
    // The first preview of an image also renders its magnifier square once
    // the magnifier has a centre.
    void Develop();
    // After a change of the edit state: Develop when a main window shows the
    // preview (without one nothing shows it).
    void Redevelop();
    // The view's preview: Width() x Height() pixels of blue, green, red, and
    // the output colour space whose profile it carries.
    const std::vector<uint8_t>& Bits() const { return bits; }
    int Width() const { return width; }
    int Height() const { return height; }
    int Icc() const { return icc; }
    // The preview keeps its pixels and takes the profile of output space icc
    // (the GUI converts the colours); the listeners are told
    // PreviewReprofiled.
    void Reprofile(int newIcc);

    // The full preview scaled for the view, kept and told to the listeners
    // (FullPreviewScaled); null, with nothing told, without a full preview
    // or while a developed image is cached.
    std::shared_ptr<const DisplayImage> MakeFullBitmap();
    // The last one made; null after a development dropped it.
    const std::shared_ptr<const DisplayImage>& FullBitmap() const { return fullBitmap; }

    // --- Histograms, tone response, 16-bit copy ----------------------------
    // 3 sources (0 preview, 1 magnifier, 2 selection) x 1024 bins: per source
    // 256 counts each of red, green, blue and luminosity.
    const std::vector<int32_t>& Histogram() const { return histogram; }
    // Source 1 is the magnifier's.
    std::vector<int32_t>& HistogramToWrite() { return histogram; }
    // 256 entries of R, G, B: the tone pipeline's output for the grey i/255.
    const std::vector<uint16_t>& ToneResponse() const { return toneResponse; }
    // The 512 x 384 preview as u16 R, G, B, in display orientation; the
    // magnifier and preview-size saves read it.
    const std::vector<uint16_t>& Preview16() const { return preview16; }
    void SetPreview16(std::vector<uint16_t> copy) { preview16 = std::move(copy); }
    // The selection histogram (source 2) of a rectangle in preview units,
    // bounds inclusive, taken from the full preview; all zeros for a
    // reversed rectangle or without a full preview. Both forms tell the
    // listeners SelectionHistogram.
    void ComputeRegionHistogram(int x0, int y0, int x1, int y1);
    // The same from an 8-bit preview (width x height pixels of blue, green,
    // red bytes), the rectangle clamped to it; while no full preview is shown.
    void ComputePreviewHistogram(const uint8_t* bgr, int bgrWidth, int bgrHeight, int x0, int y0, int x1, int y1);
    // The image went: the histograms and the tone response are zero.
    void ImageClosed();

private:
    // The job of the next full preview from the current state; null when
    // none is to be built. Called under the worker's lock.
    std::shared_ptr<const PreviewJob> MakeFullPreviewJob() const;
    // The job of one preview development from the current state; sharpen
    // applies to the full-preview size only.
    PreviewJob MakePreviewJob(int outWidth, int outHeight, bool sharpen) const;

    CVelmoDoc& doc;
    ScreenSize fullFrame{0, 0};
    std::vector<int32_t> histogram;
    std::vector<uint16_t> toneResponse;
    std::vector<uint16_t> preview16;
    std::vector<uint8_t> bits;
    int width;
    int height;
    int icc = 0;
    std::shared_ptr<const DisplayImage> fullBitmap;
    // Started last, so that it never sees a half-built state.
    std::unique_ptr<PreviewWorker> worker;
};

} // namespace velmo
