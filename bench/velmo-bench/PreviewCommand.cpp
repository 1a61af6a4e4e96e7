// velmo-bench preview FILE|--synthetic [-o out.ppm] [--repeat N] [--threads N]
//     [--screen WxH]:
// the time of the 512 x 384 preview developed for the view (PreviewState::Develop), at
// default parameters, with the GUI converting colours and with LittleCMS
// converting to sRGB, on one thread and on all cores; then the screen-sized
// full preview, developed directly and by the background worker. The full
// preview is sized for a desktop of --screen pixels (1920 x 1080 by default).
// -o writes the last preview as a binary PPM.
#include "bench/velmo-bench/Commands.h"

#include "develop/colour/ColorManagement.h"
#include "develop/output/OutputFile.h"
#include "develop/preview/RenderPreview.h"
#include "document/VelmoDoc.h"
#include "params/ParamFields.h"
#include "platform/core/ParallelRows.h"
#include "platform/core/SettingsStore.h"
#include "raw/LoadPreviews.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady_clock duration to fractional milliseconds, so differences below a millisecond
// survive in the printed times.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Headless, with the worker's "ready" announcement observable.
class BenchHost final : public velmo::CDocHost {
public:
    explicit BenchHost(velmo::ScreenSize screen) : desktop(screen) {}
    // The full preview is sized from this desktop, which is how --screen changes its dimensions.
    velmo::ScreenSize DesktopSize() const override { return desktop; }
    // Each finished full preview bumps a count that only grows, so a waiter compares against a
    // count read before it started the work.
    void PostFullPreviewReady() override
    {
        std::lock_guard lock(mutex);
        ++ready;
        changed.notify_all();
    }
    bool WaitForReady(int count)
    {
        std::unique_lock lock(mutex);
        // The predicate covers spurious wakeups and a post that landed before the wait began;
        // false means the count was not reached within 60 seconds.
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return ready >= count; });
    }
    int Ready()
    {
        std::lock_guard lock(mutex);
        return ready;
    }

private:
    velmo::ScreenSize desktop;
    std::mutex mutex;
    std::condition_variable changed;
    // Ready announcements so far, guarded by mutex.
    int ready = 0;
};

// A 2048 x 1536 scene: gradients, a grid of tinted squares and clipped discs.
void LoadSyntheticImage(velmo::CVelmoDoc& doc)
{
    // Each pixel is three interleaved samples: a left-to-right ramp plus a top-to-bottom ramp that
    // grows with the channel index; at x = 1024, y = 768, channel 2 gets 600 + 4500 + 3000 = 8100.
    constexpr int W = 2048, H = 1536;
    // Starting from a copy keeps the image's other fields; only size, levels and samples are
    // replaced.
    velmo::RawImage img = doc.Image(); // with the document's sample maps
    img.imageWidth = W;
    img.imageHeight = H;
    img.whiteLevel = 16383;
    img.maxGreen = 16000;
    img.mainImage.resize(size_t(W) * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = 600.0f + 9000.0f * float(x) / W + 3000.0f * float(c) * float(y) / H;
            // Alternate 128 x 96 cells are tinted, with red raised by 40% and blue cut by 40%.
            if (((x / 128) + (y / 96)) % 2 == 0) {
                v[0] *= 1.4f;
                v[2] *= 0.6f;
            }
            // Every 512-pixel tile holds a disc of radius 80 around its centre, set to the white
            // level, so the development meets clipped highlights.
            const float dx = float(x % 512) - 256.0f, dy = float(y % 512) - 256.0f;
            if (dx * dx + dy * dy < 80.0f * 80.0f)
                v[0] = v[1] = v[2] = 16383.0f;
            uint16_t* p = img.mainImage.data() + (size_t(y) * W + size_t(x)) * 3;
            for (int c = 0; c < 3; ++c)
                p[c] = uint16_t(std::min(v[c], 16383.0f));
        }
    // The camera's family tables are handed to MakePreview1 for this image's family and stored
    // back on the camera before AdoptImage hands the finished image to the document.
    velmo::FamilyWhiteBalanceTables tables = doc.Camera().FamilyTables();
    velmo::MakePreview1(img, tables[velmo::FamilyTableIndex(img.cameraFamily)], velmo::NoProgress());
    velmo::MakePreview2(img, velmo::NoProgress());
    doc.Camera().SetFamilyTables(tables);
    doc.AdoptImage(std::move(img));
}

// Written as the program writes its outputs: to a temporary file beside
// path, renamed only when complete, so a failure leaves no partial file.
velmo::WriteResult WritePpm(const std::string& path, const std::vector<uint8_t>& bgr, int width, int height)
{
    velmo::OutputFile out;
    if (velmo::WriteResult opened = out.Open(path); !opened.Ok())
        return opened;
    char header[64];
    // This writes the binary PPM header, such as "P6\n512 384\n255\n"; n is its length without the
    // terminator.
    const int n = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
    out.Write(header, size_t(n));
    std::vector<uint8_t> rgb(bgr.size());
    // The preview bytes are in B, G, R order and PPM wants R, G, B, so each triple is reversed;
    // for a size not a multiple of three, the trailing bytes stay zero.
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
        rgb[i] = bgr[i + 2];
        rgb[i + 1] = bgr[i + 1];
        rgb[i + 2] = bgr[i];
    }
    out.Write(rgb.data(), rgb.size());
    // Nothing appears at path unless Commit succeeds.
    return out.Commit();
}

struct Stats {
    // These hold the milliseconds of the fastest run and of the median run.
    double best = 0, median = 0;
};

template <class Fn>
Stats Time(int repeat, Fn fn)
{
    std::vector<double> ms;
    for (int i = 0; i < repeat; ++i) {
        const auto start = Clock::now();
        fn();
        ms.push_back(Ms(Clock::now() - start));
    }
    std::sort(ms.begin(), ms.end());
    // After sorting, front is the best run and index size/2 the median, the upper middle for an
    // even count (the 11th of 20); repeat must be at least 1, which Run's parsing keeps.
    return {ms.front(), ms[ms.size() / 2]};
}

int Run(const std::vector<std::string>& args)
{
    std::string file, out;
    bool synthetic = false;
    // --repeat is clamped to at least 1; atoi turns text that is not a number into 0, which
    // becomes 1.
    int repeat = 20;
    // 0 means no --threads was given, so both one thread and the all-cores count are timed.
    int threads = 0;
    velmo::ScreenSize screen{1920, 1080};
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == "--repeat" && i + 1 < args.size()) {
            repeat = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--threads" && i + 1 < args.size()) {
            threads = std::atoi(args[++i].c_str());
            if (threads < 1) {
                std::fprintf(stderr, "velmo-bench preview: --threads needs a count of 1 or more\n");
                return 2;
            }
        } else if (args[i] == "--screen" && i + 1 < args.size()) {
            int w = 0, h = 0;
            char end = 0;
            // The trailing %c matches only when text follows the height, which makes the count 3:
            // "1920x1080" passes and "1920x1080px" is refused; each side must lie in 1..16384.
            if (std::sscanf(args[++i].c_str(), "%dx%d%c", &w, &h, &end) != 2 || w < 1 || h < 1 || w > 16384 ||
                h > 16384) {
                std::fprintf(stderr, "velmo-bench preview: --screen needs WIDTHxHEIGHT, e.g. 1920x1080\n");
                return 2;
            }
            screen = {w, h};
        } else if (args[i] == "--synthetic") {
            synthetic = true;
        } else if (!args[i].empty() && args[i][0] != '-' && file.empty()) {
            file = args[i];
        } else {
            std::fprintf(stderr, "velmo-bench preview: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    // This is true exactly when both a file and --synthetic are given, or neither is.
    if (file.empty() == !synthetic) {
        std::fprintf(stderr, "velmo-bench preview: give a RAW file or --synthetic\n");
        return 2;
    }

    // The defaults, not the user's stored records or switches.
    velmo::InstallSettings(std::make_shared<velmo::MemorySettingsStore>());
    BenchHost host(screen);
    velmo::CVelmoDoc doc(&host);
    if (synthetic) {
        // The switch is set before the camera defaults and before the image is loaded.
        doc.Edit().SetSwitch(velmo::SwitchId::UseRafWB, 0); // no camera presets in a synthetic image
        doc.Camera().SetDefaultParameters();
        LoadSyntheticImage(doc);
    } else if (!doc.OnOpenDocument(file)) {
        std::fprintf(stderr, "velmo-bench preview: cannot open '%s'\n", file.c_str());
        return 1;
    }
    // The worker is stopped so that no background build runs into the first timings.
    doc.StopWorker();
    std::printf("preview: %s, image %d x %d, camera family %d, screen %d x %d, full preview %d x %d, best and "
                "median of %d\n",
                synthetic ? "synthetic" : file.c_str(), doc.Image().imageWidth, doc.Image().imageHeight, doc.Camera().Family(),
                screen.width, screen.height, doc.Image().fullWidth, doc.Image().fullHeight, repeat);

    std::vector<int> counts;
    if (threads > 0) {
        counts.push_back(threads);
    } else {
        // SetWorkerThreads(0) is applied and WorkerThreads then read as the second count, the
        // all-cores run; on a machine where it reads 1, both runs use one thread.
        velmo::SetWorkerThreads(0);
        counts = {1, velmo::WorkerThreads()};
    }

    // The document's own size mode is kept so it can be restored after each run in preview-size
    // mode.
    const int sizeMode = doc.Output().Options().sizeMode;
    for (int choice : {0, 1}) {
        doc.Colors().SetDisplayChoice(velmo::DisplayChoice(choice));
        for (int n : counts) {
            velmo::SetWorkerThreads(n);
            // The worker kept out (preview-size mode builds no full preview).
            doc.Output().SetSizeMode(3);
            // One untimed call comes first, so each timed call starts after a completed Develop.
            doc.Previews().Develop();
            const Stats alone = Time(repeat, [&] { doc.Previews().Develop(); });
            // As the view sees it: each call first stops the full-preview
            // build that the one before started.
            doc.Output().SetSizeMode(sizeMode);
            // This untimed call starts a full-preview build for the first timed call to stop.
            doc.Previews().Develop();
            const Stats busy = Time(repeat, [&] { doc.Previews().Develop(); });
            // No build is left running into the next thread count or into the full-preview
            // timings.
            doc.StopWorker();
            std::printf("  preview 512 x 384         %-22s %2d thread%s  %7.2f ms  (median %6.2f; with the worker "
                        "to stop %6.2f)\n",
                        choice == 0 ? "GUI converts colours" : "LittleCMS to sRGB", n, n == 1 ? " " : "s", alone.best,
                        alone.median, busy.median);
        }
    }

    // Three bytes per pixel at the full preview's size, one buffer reused by every run.
    std::vector<uint8_t> full(size_t(doc.Image().fullWidth) * doc.Image().fullHeight * 3);
    for (int choice : {0, 1}) {
        doc.Colors().SetDisplayChoice(velmo::DisplayChoice(choice));
        for (int n : counts) {
            velmo::SetWorkerThreads(n);
            // The full preview is timed a quarter as often, at least once: --repeat 20 gives 5
            // runs and --repeat 3 gives 1.
            const Stats s = Time(std::max(1, repeat / 4), [&] {
                doc.Previews().MakePreview(full.data(), doc.Image().fullWidth, doc.Image().fullHeight, false);
            });
            std::printf("  full preview %d x %d      %-22s %2d thread%s  %7.2f ms  (median %6.2f)\n", doc.Image().fullWidth,
                        doc.Image().fullHeight, choice == 0 ? "GUI converts colours" : "LittleCMS to sRGB", n,
                        n == 1 ? " " : "s", s.best, s.median);
        }
    }

    // The worker's build after a parameter change, until it posts "ready".
    velmo::SetWorkerThreads(0);
    doc.Colors().SetDisplayChoice(velmo::DisplayChoice::GuiConverts);
    doc.Output().SetSizeMode(sizeMode);
    // This runs only when the low three bits of the size mode are not 3, the preview-size mode in
    // which no full preview is built and no announcement would come.
    if ((sizeMode & 7) != 3) {
        // The count is read before Develop, so the wait is for this build's announcement and not
        // an earlier one.
        const int before = host.Ready();
        const auto start = Clock::now();
        doc.Previews().Develop();
        if (host.WaitForReady(before + 1))
            std::printf("  worker: preview to full preview ready  %7.2f ms\n", Ms(Clock::now() - start));
        else
            std::printf("  worker: no full preview within 60 s\n");
    }

    doc.Colors().SetDisplayChoice(velmo::DisplayChoice::GuiConverts);
    doc.StopWorker();
    // With the worker stopped, this 512 x 384 preview, with the GUI converting colours, is what -o
    // writes.
    doc.Previews().Develop();
    if (!out.empty()) {
        // Rotations 1 and 2 give a preview taller than wide, so width and height swap.
        const bool turned = doc.Edit().Params().rotate == 1 || doc.Edit().Params().rotate == 2;
        const int w = turned ? velmo::CVelmoDoc::kPreviewHeight : velmo::CVelmoDoc::kPreviewWidth;
        const int h = turned ? velmo::CVelmoDoc::kPreviewWidth : velmo::CVelmoDoc::kPreviewHeight;
        if (const velmo::WriteResult written = WritePpm(out, doc.Previews().Bits(), w, h); !written.Ok()) {
            std::fprintf(stderr, "velmo-bench preview: %s\n", velmo::DescribeWriteFailure(written, out).c_str());
            return 1;
        }
        std::printf("  wrote %s (%d x %d)\n", out.c_str(), w, h);
    }
    return 0;
}

// This is a namespace-scope object, constructed before main runs, and it is handed the command
// name, the usage text and Run.
velmo::bench::RegisterCommand reg("preview", "FILE|--synthetic [-o out.ppm] [--repeat N] [--threads N] [--screen WxH]",
                                  &Run);

} // namespace
