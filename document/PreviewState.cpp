// The document's previews: the view's preview, the background worker and the
// full-preview bitmap, and the histograms around them.
#include "document/PreviewState.h"

#include "develop/colour/ColorManagement.h"
#include "develop/preview/FullPreviewBitmap.h"
#include "develop/preview/PreviewWorker.h"
#include "develop/preview/RenderPreview.h"
#include "document/DocMessages.h"
#include "document/VelmoDoc.h"

#include <algorithm>

namespace velmo {

namespace {

constexpr uint8_t kEmptyGrey = 192; // the preview without a picture

} // namespace

// Worked examples: a 1920 x 1080 desktop gives 1920 x 1440, and 800 x 600 gives 1024 x 768. A
// portrait 1024 x 1280 keeps its height through the first three steps and is cut back to 1024 x
// 768 by the last.
ScreenSize FullPreviewSize(ScreenSize desktop)
{
    int w = desktop.width;
    int h = desktop.height;
    // Integer arithmetic: for a width of 1366, w * 3 / 4 is 1024.
    if (h < w * 3 / 4)
        h = w * 3 / 4;
    w = std::max(w, 1024);
    h = std::max(h, 768);
    // A frame taller than 4:3 after the floors gets its height set back to three quarters of the
    // width.
    if (w < (h * 4) / 3)
        h = w * 3 / 4;
    return {w, h};
}

// The bits start as the empty grey preview in landscape size, and the histogram table holds 3 x
// 1024 zeros. The worker is made last in the body, so its hooks, which capture this, only exist
// once every other member is built.
PreviewState::PreviewState(CVelmoDoc& document)
    : doc(document), fullFrame(FullPreviewSize(document.Host().DesktopSize())),
      histogram(size_t(kHistogramSources) * kHistogramBins, 0), toneResponse(256 * 3, 0),
      preview16(size_t(kPreviewWidth) * kPreviewHeight * 3, 0),
      bits(size_t(kPreviewWidth) * kPreviewHeight * 3, kEmptyGrey), width(kPreviewWidth), height(kPreviewHeight)
{
    PreviewWorker::Hooks hooks;
    // Both hooks only post to the host. Progress is dropped when no main window exists, and a null
    // label is passed as an empty string.
    hooks.progress = [this](int percent, const char* label) {
        CDocHost& host = doc.Host();
        if (host.HasMainWindow())
            host.PostWorkerProgress(percent, label != nullptr ? label : "");
    };
    hooks.ready = [this] { doc.Host().PostFullPreviewReady(); };
    worker = std::make_unique<PreviewWorker>(std::move(hooks));
}

PreviewState::~PreviewState()
{
    // Quit runs in the body, before any member is destroyed. The hooks and the job callback still
    // reach this object until then.
    worker->Quit();
}

void PreviewState::StopWorker()
{
    worker->Stop();
}

bool PreviewState::StopWorker(std::chrono::milliseconds limit)
{
    return worker->Stop(limit);
}

void PreviewState::ResumeWorker()
{
    // The worker gets a callback, not a job, so each build takes the state of the moment it
    // starts.
    worker->Resume([this] { return MakeFullPreviewJob(); });
}

std::shared_ptr<const PreviewJob> PreviewState::MakeFullPreviewJob() const
{
    const RawImage& image = doc.Image();
    // A null job means no build: this happens in preview-size mode or without an image.
    if (IsPreviewSizeMode(doc.Output().Options().sizeMode) || !doc.HasImage())
        return nullptr;
    auto job = std::make_shared<PreviewJob>(MakePreviewJob(image.fullWidth, image.fullHeight, true));
    // Maps that do not fit the full size leave sMap null, and then nothing is built.
    if (job->source.sMap == nullptr)
        return nullptr;
    return job;
}

void PreviewState::ImageClosed()
{
    // Only the tables are cleared; the preview bits and the 16-bit copy keep their contents.
    std::fill(toneResponse.begin(), toneResponse.end(), 0);
    std::fill(histogram.begin(), histogram.end(), 0);
}

PreviewJob PreviewState::MakePreviewJob(int outWidth, int outHeight, bool sharpen) const
{
    const RawImage& image = doc.Image();
    PreviewJob job;
    // Full size is chosen by width alone; the height is checked in mapSize below.
    const bool full = outWidth == image.fullWidth;
    const std::vector<uint16_t>& s = full ? image.fullMap1 : image.previewMap1;
    const std::vector<uint16_t>& r = full ? image.fullMap2 : image.previewMap2;
    const int mapWidth = full ? image.fullWidth : kPreviewWidth;
    // The maps hold one row more than the picture. For example, the preview maps need 512 x 385 x
    // 3 = 591,360 samples.
    const int mapRows = (full ? image.fullHeight : kPreviewHeight) + 1;
    // A negative size counts as zero, so samples is 0 and no map is taken.
    const size_t samples = size_t(std::max(mapWidth, 0)) * size_t(std::max(mapRows, 0)) * 3;
    // The maps serve their own size only.
    const bool mapSize =
        full ? outHeight == image.fullHeight : (outWidth == kPreviewWidth && outHeight == kPreviewHeight);
    // On any mismatch sMap stays null, which makes both callers return null. The second map is
    // only used with a second frame and when it is long enough.
    if (mapSize && s.size() >= samples && samples > 0) {
        job.source.sMap = s.data();
        if (!image.secondFrame.empty() && r.size() >= samples)
            job.source.rMap = r.data();
    }
    job.source.mapWidth = mapWidth;
    job.source.mapRows = mapRows;
    job.source.imageWidth = image.imageWidth;
    job.source.imageHeight = image.imageHeight;
    job.source.cameraFamily = doc.Camera().Family();
    job.options.width = outWidth;
    job.options.height = outHeight;
    // Sharpening needs the full size as well. MakePreview passes true, but the 512 x 384 preview
    // is never sharpened.
    job.options.sharpen = sharpen && full;
    job.options.clipWarning = doc.Output().ClipWarning();
    // The development context and the transform of the record's output space are taken now, so the
    // job carries the state of this call.
    job.ctx = doc.PrepareDevelopment();
    job.transform = doc.Colors().Transform(doc.Edit().Params().ICC);
    return job;
}

uint8_t* PreviewState::MakePreview(uint8_t* out, int outWidth, int outHeight, bool forView)
{
    if (out == nullptr || !doc.HasImage())
        return nullptr;
    const PreviewJob job = MakePreviewJob(outWidth, outHeight, true);
    if (job.source.sMap == nullptr)
        return nullptr;
    // The tone response is kept for the view only, and it is replaced before the render runs.
    if (forView) {
        const auto response = ::velmo::ToneResponse(job.ctx, job.options.clipWarning);
        toneResponse.assign(response.begin(), response.end());
    }

    ByteHistogram histograms;
    PreviewOutput output;
    output.bits = out;
    output.histograms = &histograms;
    // The 16-bit copy belongs to the user-interface path.
    if (forView && outWidth == kPreviewWidth && outHeight == kPreviewHeight &&
        preview16.size() == size_t(kPreviewWidth) * kPreviewHeight * 3)
        output.copy16 = preview16.data();
    DevelopStatus status;
    {
        // The count lives for the scope of the render and ends with it.
        const RunCount count = CountDevelopment();
        status = RenderPreview(job, doc.ProgressChannel(), output);
    }
    if (status != DevelopStatus::Ok)
        return nullptr;
    // The counts go to the front of the table, the preview's source. Renders for other uses leave
    // the histograms alone.
    if (forView && histogram.size() >= size_t(kHistogramBins)) {
        for (size_t i = 0; i < histograms.counts.size(); ++i)
            histogram[i] = int32_t(histograms.counts[i]);
    }
    return out;
}

void PreviewState::Develop()
{
    // An out-of-range output space shows as 0; for example -1 gives 0.
    const int record = doc.Edit().Params().ICC;
    icc = record >= 0 && record < kIccSlotCount ? record : 0;
    const bool turned = doc.Edit().Params().rotate != 0;
    // A turned record gives 384 x 512.
    width = turned ? kPreviewHeight : kPreviewWidth;
    height = turned ? kPreviewWidth : kPreviewHeight;
    // The scaled full preview goes in both branches, so FullBitmap() is null after any Develop.
    fullBitmap.reset();
    if (!doc.HasImage()) {
        // No picture (File New, a failed load): the empty grey preview.
        std::fill(bits.begin(), bits.end(), kEmptyGrey);
        doc.NotifyImage(DocImageEvent::PreviewDeveloped);
        return;
    }
    // The order matters: the worker is paused first, then the full preview is dropped, which needs
    // the worker stopped, and the worker resumes last so its next build sees the new state.
    StopWorker();
    const bool developed = MakePreview(bits.data(), kPreviewWidth, kPreviewHeight, true) != nullptr;
    // Both are stale now; the worker builds a new full preview.
    doc.Output().DropCachedImage();
    DropFullPreview();
    doc.NotifyImage(DocImageEvent::PreviewDeveloped);
    // The magnifier only follows a successful development, because its preview-size square is cut
    // from the 16-bit copy just written.
    if (developed) {
        // The square of a new image, where the magnifier was; after the
        // preview, whose 16-bit copy the preview-size square is cut from.
        doc.Magnifier().RenderIfStale();
    }
    ResumeWorker();
    ReportColorFallback(doc.Colors());
}

void PreviewState::Redevelop()
{
    if (doc.Host().HasMainWindow())
        Develop();
}

void PreviewState::Reprofile(int newIcc)
{
    icc = newIcc >= 0 && newIcc < kIccSlotCount ? newIcc : 0;
    doc.NotifyImage(DocImageEvent::PreviewReprofiled);
}

std::shared_ptr<const DisplayImage> PreviewState::MakeFullBitmap()
{
    const std::shared_ptr<const FullPreviewImage> preview = FullPreview();
    // Nothing is made or told when there is no full preview or while a developed image is cached.
    if (preview == nullptr || doc.Output().HasCachedImage())
        return nullptr;
    const RawImage& image = doc.Image();
    const int sizeMode = doc.Output().Options().sizeMode;
    const int family = doc.Camera().Family();
    int w = 0, h = 0;
    FullPreviewTargetSize(sizeMode, image.imageWidth, image.imageHeight, preview->rotated, &w, &h);
    // The 3:2 cameras' full preview holds the picture between black bands
    // of a 4:3 frame: the bitmap keeps that frame's shape around the output
    // size (the view draws it over a frame of that shape), where squeezing
    // the frame into the picture's 3:2 would stretch it back unevenly.
    if ((family == 1 || family == 7) && !IsPreviewSizeMode(sizeMode) && preview->width > 0 && preview->height > 0) {
        auto even = [](int64_t v) { return int(std::min<int64_t>(v + (v & 1), INT32_MAX - 1)); };
        if (int64_t(w) * preview->height > int64_t(h) * preview->width)
            h = even(int64_t(w) * preview->height / preview->width);
        else if (int64_t(h) * preview->width > int64_t(w) * preview->height)
            w = even(int64_t(h) * preview->width / preview->height);
    }
    const ScreenSize screen = doc.Host().FullScreenSize();
    // The bitmap never exceeds the screen or the full preview itself, so scaling only shrinks.
    w = std::min({w, screen.width, preview->width});
    h = std::min({h, screen.height, preview->height});
    auto bitmap = std::make_shared<DisplayImage>(ScaleFullPreview(*preview, w, h, doc.ProgressChannel()));
    // A failed scale returns null and keeps the previous bitmap.
    if (bitmap->width == 0)
        return nullptr;
    const ColorManager& colors = doc.Colors();
    bitmap->profile = colors.ProfileForDisplay(doc.Edit().Params().ICC);
    bitmap->colorManaged = colors.GuiConvertsColors();
    fullBitmap = bitmap;
    doc.NotifyImage(DocImageEvent::FullPreviewScaled);
    doc.Progress(-1, nullptr, -1);
    return bitmap;
}

void PreviewState::ComputeRegionHistogram(int x0, int y0, int x1, int y1)
{
    const std::shared_ptr<const FullPreviewImage> preview = FullPreview();
    // Without a full preview the zero bins are still copied, which clears source 2.
    std::array<int32_t, 1024> bins{};
    if (preview != nullptr)
        bins = RegionHistogram(*preview, x0, y0, x1, y1);
    // Source 2 begins at bin 2048.
    if (histogram.size() >= 3 * 1024)
        std::copy(bins.begin(), bins.end(), histogram.begin() + 2 * 1024);
    doc.NotifyImage(DocImageEvent::SelectionHistogram);
}

void PreviewState::ComputePreviewHistogram(const uint8_t* bgr, int bgrWidth, int bgrHeight, int x0, int y0, int x1,
                                           int y1)
{
    // Bad input returns without touching the table and without telling the listeners.
    if (bgr == nullptr || bgrWidth <= 0 || bgrHeight <= 0 || histogram.size() < size_t(3 * kHistogramBins))
        return;
    const std::array<int32_t, 1024> bins = SelectionHistogram(bgr, bgrWidth, bgrHeight, x0, y0, x1, y1);
    std::copy(bins.begin(), bins.end(), histogram.begin() + 2 * kHistogramBins);
    doc.NotifyImage(DocImageEvent::SelectionHistogram);
}

} // namespace velmo
