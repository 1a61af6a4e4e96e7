#include "document/VelmoDoc.h"

#include "develop/colour/ColorManagement.h"
#include "develop/output/SaveDocument.h"
#include "develop/preview/PreviewWorker.h"
#include "develop/preview/RenderPreview.h"
#include "params/ParamFields.h"
#include "platform/core/PassRunner.h"
#include "platform/core/SettingsStore.h"
#include "res/StringTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velmo {

ScreenSize FullPreviewSize(ScreenSize desktop)
{
    int w = desktop.width;
    int h = desktop.height;
    if (h < w * 3 / 4)
        h = w * 3 / 4;
    w = std::max(w, 1024);
    h = std::max(h, 768);
    if (w < (h * 4) / 3)
        h = w * 3 / 4;
    return {w, h};
}

const std::vector<std::string>& SizeLabels()
{
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> list;
        LoadStringList(61231, &list);
        return list;
    }();
    return labels;
}

CVelmoDoc::CVelmoDoc(CDocHost* h) : host(h ? h : &HeadlessHost()), colors(std::make_unique<ColorManager>())
{
    SettingsStore& s = Settings();

    ReadColorSettings();

    SizeLabels();

    // The switches first: the defaults below depend on "UseRafWB".
    edit.LoadSettings(s);
    fullFrame = FullPreviewSize(host->DesktopSize());

    histogram.assign(size_t(kHistogramSources) * kHistogramBins, 0);
    toneResponse.assign(256 * 3, 0);
    preview16.assign(size_t(kPreviewWidth) * kPreviewHeight * 3, 0);

    cameraSettings.ReadStoredFamily(s);
    const bool full = host->ShowsFullPreview();
    image = EmptyImage(cameraSettings.Family(), full ? fullFrame.width : 0, full ? fullFrame.height : 0);
    cameraSettings.SetDefaultParameters();
    cameraSettings.LoadParameterRecord();

    OutputOptions stored;
    if (s.GetProfileBinaryExact(kSettingsSection, "OutputOptions", &stored, sizeof stored) && IsValid(stored))
        outputOptions = stored;
    files.paths.otherColorProfile = s.GetProfileString(kSettingsSection, "OtherColorProfile", "");
    if (!files.paths.otherColorProfile.empty())
        OpenUserProfile(files.paths.otherColorProfile);

    // Started last, so that it never sees a half-built document.
    PreviewWorker::Hooks hooks;
    hooks.progress = [this](int percent, const char* label) {
        if (host->HasMainWindow())
            host->PostWorkerProgress(percent, label != nullptr ? label : "");
    };
    hooks.ready = [this] { host->PostFullPreviewReady(); };
    worker = std::make_unique<PreviewWorker>(std::move(hooks));
}

CVelmoDoc::~CVelmoDoc()
{
    // A document going away tells no one: its listeners may be going too.
    imageListeners.Clear();
    saveCache.Drop();
    worker->Quit();

    SettingsStore& s = Settings();
    const bool keep = host->KeepsSettings();
    if (keep) {
        s.WriteProfileBinary(kSettingsSection, "OutputOptions", &outputOptions, sizeof outputOptions);
        s.WriteProfileString(kSettingsSection, "OtherColorProfile", files.paths.otherColorProfile);
        s.WriteProfileInt(kSettingsSection, "WhiteBalanceTable", cameraSettings.Family());
        s.WriteProfileInt(kSettingsSection, "UseLittleCMS", int(colors->GetDisplayChoice()));
        s.WriteProfileString(kSettingsSection, "UseLittleCMSprofile", files.paths.displayProfile);
    }

    DeleteContents();

    if (keep)
        edit.SaveSettings(s);
}

void CVelmoDoc::ReadColorSettings()
{
    SettingsStore& s = Settings();
    // Out of range counts as 0; a display profile that exists but cannot be
    // used (unreadable, not an RGB profile) also falls back to 0.
    DisplayChoice stored = DisplayChoice::GuiConverts;
    DisplayChoiceFromCode(s.GetProfileInt(kSettingsSection, "UseLittleCMS", 0), &stored);
    colors->SetDisplayChoice(stored);
    files.paths.displayProfile = s.GetProfileString(kSettingsSection, "UseLittleCMSprofile", "");
    if (files.paths.displayProfile.empty())
        return;
    const ProfileStatus status = colors->LoadDisplayProfile(files.paths.displayProfile);
    if (status != ProfileStatus::Accepted && status != ProfileStatus::NotFound)
        colors->SetDisplayChoice(DisplayChoice::GuiConverts);
}

void CVelmoDoc::DeleteContents()
{
    StopWorker();
    cameraSettings.SaveParameterRecord();
    std::fill(toneResponse.begin(), toneResponse.end(), 0);
    std::fill(histogram.begin(), histogram.end(), 0);
    CloseImage(image);
    saveCache.Drop();
    DropFullPreview();
    magnifier.ImageClosed();
    imageListeners.Notify(DocImageEvent::Closed);
}

void CVelmoDoc::ReplaceImage(RawImage newImage)
{
    StopWorker();
    saveCache.Drop();
    DropFullPreview();
    image = std::move(newImage);
    magnifier.ImageReplaced();
}

void CVelmoDoc::AdoptImage(RawImage newImage)
{
    cameraSettings.SetFamily(newImage.cameraFamily);
    ReplaceImage(std::move(newImage));
    imageListeners.Notify(DocImageEvent::Loaded);
}

void CVelmoDoc::SetOutputOptions(const OutputOptions& options)
{
    outputOptions = options;
}

void CVelmoDoc::SetCrop(const Rect& units, const Rect& imagePixels)
{
    cropRect = units;
    cropImage = imagePixels;
    // A save develops the new rectangle.
    saveCache.Drop();
}

std::string CVelmoDoc::FormatOutputSize(std::optional<OutputScale> outputScale, bool* isCurrentOut, int style) const
{
    bool unused = false;
    bool* isCurrent = isCurrentOut ? isCurrentOut : &unused;
    const int mode = outputOptions.sizeMode & 7;
    const int asked = outputScale ? int(*outputScale) : mode;
    // Other values: the image's own size (scale 2 of the table), label 0.
    int scale = 2;
    int label = 0;
    if (asked >= int(OutputScale::Full) && asked <= int(OutputScale::Preview)) {
        scale = label = asked;
        *isCurrent = mode == scale;
    }
    // The size a save at that scale writes: the crop the save cuts (in
    // image pixels), scaled, turned with the image. The crop frame's units
    // are not used: for the 3:2 cameras the picture fills only a band of the
    // unit frame, and scaling by the whole frame gave sizes that disagreed
    // with the drawn frame and the saved file.
    const int rotate = edit.Params().rotate;
    const SaveCrop crop = CropForSave(cropImage, !cropImage.IsNull(), rotate, image.imageWidth, image.imageHeight);
    const OutputSize size = OutputSizeFor(scale | (image.bayerFlag ? 8 : 0), crop.width, crop.height, rotate);
    const int w = size.width;
    const int h = size.height;
    char text[160];
    if (style == 2) {
        std::snprintf(text, sizeof text, "%04dx%04d", w, h);
        return text;
    }
    const auto& labels = SizeLabels();
    const std::string name = size_t(label) < labels.size() ? labels[size_t(label)] : std::string();
    std::snprintf(text, sizeof text, "%s%c (%4dx%4d:%4.1fM)", name.c_str(), style != 0 ? '\t' : ' ', w, h,
                  float(w) * float(h) / 1000000.0f);
    return text;
}

} // namespace velmo
