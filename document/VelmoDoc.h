// The document: one RAW image at a time with everything derived from it, the
// edit state, the output options and the background worker.
//
// A front over a few parts with private state: the loaded image (RawImage),
// the edit state (EditState: the parameter record, the feature tables and
// flags, the switches), the previews with the background worker
// (PreviewState), the output with its options, crop and save cache
// (OutputSession), the magnifier (MagnifierState), the side files and their
// paths (SideFiles), the camera's settings (CameraSettings), the colour
// management (ColorManager) and the progress channel (DocProgress). The
// view and the palettes read through const accessors, change the document
// through its methods and its parts' methods, and follow the edit state
// (Edit().Subscribe) and the image and what is derived from it (Subscribe,
// document/DocImageEvents.h) through listeners.
#pragma once

#include "develop/colour/ColorManagement.h"
#include "develop/context/MakeContext.h"
#include "document/CameraSettings.h"
#include "document/DocHost.h"
#include "document/DocImageEvents.h"
#include "document/DocProgress.h"
#include "document/MagnifierState.h"
#include "document/OutputSession.h"
#include "document/ParameterCommands.h"
#include "document/PreviewState.h"
#include "document/SideFiles.h"
#include "params/DevParams.h"
#include "params/EditState.h"
#include "raw/RawImage.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmo {

struct ExifCameraValues;
struct RgbPlane;
enum class DevelopStatus : int;

class CVelmoDoc {
public:
    static constexpr int kPreviewWidth = ::velmo::kPreviewWidth;
    static constexpr int kPreviewHeight = ::velmo::kPreviewHeight;
    static constexpr int kHistogramSources = PreviewState::kHistogramSources;
    static constexpr int kHistogramBins = PreviewState::kHistogramBins;

    explicit CVelmoDoc(CDocHost* host = nullptr);
    ~CVelmoDoc();

    // Framework overrides.
    void DeleteContents();
    bool OnNewDocument() { return true; }
    void OnCloseDocument() { DeleteContents(); }
    // Opens a file by its extension: a RAW image (.RAF, .BAY) or a side file
    // applied to the current state. True only for a RAW image loaded.
    bool OnOpenDocument(const std::string& path);
    // Output().Save and Output().SaveAs (document/OutputSession.h).
    bool OnSaveDocument(const std::string& path) { return outputSession.Save(path); }
    bool OnFileSaveAs() { return outputSession.SaveAs(); }

    // --- The image -------------------------------------------------------------
    // The loaded image; frames empty when none is loaded.
    const RawImage& Image() const { return image; }
    bool HasImage() const { return image.HasFrames(); }
    // The RAW image's path (Files().Paths().source).
    const std::string& SourcePath() const { return files.Paths().source; }
    // Replaces the image whole (built by raw/, see raw/RawLoader.h), how
    // tests and tools hand over a synthetic image; the document takes the
    // image's camera family. The worker is stopped (and stays paused until
    // ResumeWorker), the full preview and the cached developed image are
    // dropped; the record is left as it is. The listeners are told Loaded.
    void AdoptImage(RawImage newImage);
    // The image's listeners: Loaded, Closed, the previews, the histograms,
    // the magnifier square, the lens data (document/DocImageEvents.h).
    [[nodiscard]] DocImageSubscription Subscribe(DocImageListener listener) const
    {
        return imageListeners.Subscribe(std::move(listener));
    }

    // --- The parts ----------------------------------------------------------------
    // The edit state: the parameter record, the feature tables and flags and
    // the switches. Writers go through its methods, which tell its listeners
    // (params/EditState.h).
    EditState& Edit() { return edit; }
    const EditState& Edit() const { return edit; }
    // The previews, the background worker and the histograms
    // (document/PreviewState.h).
    PreviewState& Previews() { return previewState; }
    const PreviewState& Previews() const { return previewState; }
    // The output options, the crop and saving (document/OutputSession.h).
    OutputSession& Output() { return outputSession; }
    const OutputSession& Output() const { return outputSession; }
    // The side files: the remembered paths, the parameter, feature and
    // white-balance file commands.
    SideFiles& Files() { return files; }
    const SideFiles& Files() const { return files; }
    // The camera family, the family white-balance tables, the lens and the
    // timings of the last load (document/CameraSettings.h).
    CameraSettings& Camera() { return cameraSettings; }
    const CameraSettings& Camera() const { return cameraSettings; }
    // The magnifier: its centre, its square and the commands through it.
    MagnifierState& Magnifier() { return magnifier; }
    const MagnifierState& Magnifier() const { return magnifier; }
    // The profile table, the display choice and the display transform.
    ColorManager& Colors() { return *colors; }
    const ColorManager& Colors() const { return *colors; }
    // The parameter commands, a view over the document
    // (document/ParameterCommands.h).
    ParameterCommands Commands() { return ParameterCommands(*this); }
    CDocHost& Host() const { return *host; }

    // --- Background worker ------------------------------------------------------
    // Previews().StopWorker and ResumeWorker: the pause of the full-preview
    // build around every change of what it reads.
    void StopWorker() { previewState.StopWorker(); }
    bool StopWorker(std::chrono::milliseconds limit) { return previewState.StopWorker(limit); }
    void ResumeWorker() { previewState.ResumeWorker(); }

    // --- Progress ---------------------------------------------------------------
    // The progress channel of long operations (document/DocProgress.h);
    // Progress reports to it.
    int Progress(int percent, const char* label, int /*area*/ = -1) { return progressChannel.Report(percent, label); }
    DocProgress& ProgressChannel() { return progressChannel; }

    // --- Development ------------------------------------------------------------
    // The read-only context of one development run on the live record, or on
    // another record (a snapshot, a batch record) with the rest of the
    // current state (develop/context/MakeContext.h).
    DevelopContext PrepareDevelopment() const;
    DevelopContext PrepareDevelopment(const DevParams& record) const;
    // The tables derived from the edit state (tone tables, free-curve table).
    DevelopTables& Tables() const { return developTables; }
    // Develops the source rectangle (x, y, w, h) at outW x outH in the
    // current size mode (develop/passes/DevelopRegion.h): R, G, B u16 per pixel, or
    // empty when aborted or out of memory (*status tells which).
    std::vector<uint16_t> DevelopRegion(int x, int y, int w, int h, int outW, int outH,
                                        IProgress* progress = nullptr, DevelopStatus* status = nullptr) const;
    // Develops the image rectangle (x, y, w, h) at the output scale of the
    // current size mode, through the lens correction when it is on
    // (develop/passes/DevelopFull.h), into out. The status tells an abort, a lack
    // of memory, no image or an empty rectangle, and a lens setting that
    // leaves no picture apart; out is empty unless it is Ok. Progress goes
    // to the host's channel unless another is given. The second form develops
    // with a context of the caller's (a parameter snapshot, trial lens values).
    DevelopStatus DevelopFull(int x, int y, int w, int h, RgbPlane& out, IProgress* progress = nullptr) const;
    DevelopStatus DevelopFull(const DevelopContext& ctx, int x, int y, int w, int h, RgbPlane& out,
                              IProgress* progress = nullptr) const;

private:
    // The parts tell the image's listeners; the commands swap the frames.
    friend class ParameterCommands;
    friend class MagnifierState;
    friend class PreviewState;

    // AdoptImage without telling the listeners (the loader tells them once
    // the load is complete) and without taking the image's family.
    void ReplaceImage(RawImage newImage);
    bool LoadRaw(const std::string& path, bool bay);
    // The load's steps after the image is built: the family's record and the
    // camera's settings over it, the white-balance rows and the estimate of
    // the embedded JPEG.
    void ApplyCameraSettings(const std::string& path, bool bay, int frames, const ExifCameraValues& camera);
    bool OpenUserProfile(const std::string& path);
    void ReadColorSettings();
    void NotifyImage(DocImageEvent event) const { imageListeners.Notify(event); }

    CDocHost* host;
    EditState edit;
    RawImage image;
    CameraSettings cameraSettings{*this};
    mutable DevelopTables developTables;
    std::unique_ptr<ColorManager> colors;
    DocProgress progressChannel{*this};
    SideFiles files{*this};
    OutputSession outputSession{*this};
    MagnifierState magnifier{*this};
    // Not state of the document: subscribing through a const document is allowed.
    mutable DocImageListeners imageListeners;
    // Last: its worker never sees a half-built document.
    PreviewState previewState{*this};
};

} // namespace velmo
