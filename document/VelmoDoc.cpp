/*
 * Sets up and tears down the document and swaps its image. The constructor reads the stored colour
 * settings, switches, camera family and output settings, builds an empty image sized to the full
 * preview frame when the host shows one, and loads the family's parameter record. The destructor
 * silences the listeners, stops the worker, writes settings back only when the host keeps them,
 * and clears the contents. DeleteContents, ReplaceImage and AdoptImage share one order: the worker
 * stops before the image or anything cached from it changes.
 */
#include "document/VelmoDoc.h"

#include "develop/colour/ColorManagement.h"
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

// A null host is replaced by the headless host, so every later host-> call has a target.
CVelmoDoc::CVelmoDoc(CDocHost* h) : host(h ? h : &HeadlessHost()), colors(std::make_unique<ColorManager>())
{
    SettingsStore& s = Settings();

    ReadColorSettings();

    SizeLabels();

    // The switches first: the defaults below depend on "UseRafWB".
    edit.LoadSettings(s);

    cameraSettings.ReadStoredFamily(s);
    const bool full = host->ShowsFullPreview();
    const ScreenSize frame = previewState.FullFrame();
    // Without a full preview the empty image gets a 0 x 0 frame instead of the preview frame's
    // size.
    image = EmptyImage(cameraSettings.Family(), full ? frame.width : 0, full ? frame.height : 0);
    // The family defaults are set before the stored parameter record is loaded.
    cameraSettings.SetDefaultParameters();
    cameraSettings.LoadParameterRecord();

    outputSession.ReadSettings(s);
    files.paths.otherColorProfile = s.GetProfileString(kSettingsSection, "OtherColorProfile", "");
    // The result of opening the stored profile is not checked; the path stays remembered either
    // way.
    if (!files.paths.otherColorProfile.empty())
        OpenUserProfile(files.paths.otherColorProfile);
}

CVelmoDoc::~CVelmoDoc()
{
    // A document going away tells no one: its listeners may be going too.
    imageListeners.Clear();
    outputSession.DropCachedImage();
    // Nothing is built any more (the worker ends with the previews).
    previewState.StopWorker();

    SettingsStore& s = Settings();
    const bool keep = host->KeepsSettings();
    if (keep) {
        outputSession.WriteSettings(s);
        s.WriteProfileString(kSettingsSection, "OtherColorProfile", files.paths.otherColorProfile);
        s.WriteProfileInt(kSettingsSection, "WhiteBalanceTable", cameraSettings.Family());
        s.WriteProfileInt(kSettingsSection, "UseLittleCMS", int(colors->GetDisplayChoice()));
        s.WriteProfileString(kSettingsSection, "UseLittleCMSprofile", files.paths.displayProfile);
    }

    // This runs whether or not settings are kept, so the parameter record is always saved. The
    // Closed notice reaches no one because the listeners were cleared above.
    DeleteContents();

    // The edit state's settings are written after DeleteContents, not with the other settings
    // above.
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
    // A missing profile keeps the stored choice; only a profile that exists but is refused falls
    // back to GUI conversion.
    if (status != ProfileStatus::Accepted && status != ProfileStatus::NotFound)
        colors->SetDisplayChoice(DisplayChoice::GuiConverts);
}

void CVelmoDoc::DeleteContents()
{
    // The worker stops first so it never reads the image while it is being closed.
    StopWorker();
    cameraSettings.SaveParameterRecord();
    previewState.ImageClosed();
    CloseImage(image);
    outputSession.DropCachedImage();
    previewState.DropFullPreview();
    magnifier.ImageClosed();
    imageListeners.Notify(DocImageEvent::Closed);
}

void CVelmoDoc::ReplaceImage(RawImage newImage)
{
    // The worker is left stopped; the caller resumes it.
    StopWorker();
    outputSession.DropCachedImage();
    previewState.DropFullPreview();
    image = std::move(newImage);
    magnifier.ImageReplaced();
}

void CVelmoDoc::AdoptImage(RawImage newImage)
{
    // The family is taken before the swap, so listeners told Loaded already see the new family.
    cameraSettings.SetFamily(newImage.cameraFamily);
    ReplaceImage(std::move(newImage));
    imageListeners.Notify(DocImageEvent::Loaded);
}

} // namespace velmo
