// The document's parameter commands: the changes of the record, the switches
// and the output settings behind the menu, toolbar and palette commands, each
// followed by the refresh of what shows it. A view over the document
// (CVelmoDoc::Commands) with no state of its own.
#pragma once

#include "document/DocValues.h"

#include <chrono>
#include <string>

namespace velmo {

class CVelmoDoc;
enum class DisplayChoice : int;

class ParameterCommands {
public:
    explicit ParameterCommands(CVelmoDoc& document) : doc(document) {}

    // The refresh after the edit state changed: everything that shows it
    // shows all of it again and drops an apply still waiting for its
    // countdown (the edit state's Refresh, which both parameters palettes
    // follow), the views develop again, and the magnifier is rendered again
    // when "CheckMGN" is set (once a held refresh is let go).
    void OnParametersChanged();
    // Developing now after an edit in a palette, the command any palette
    // calls: every palette first writes back what its user typed and has not
    // applied yet (the edit state's Commit), then the refresh.
    void ApplyEdits();
    // The turn of the picture; FromExif takes it from the Exif orientation
    // (8 left, 6 right, anything else none). A value beyond these changes
    // nothing. A new turn lays the frame out again, updates the views and
    // hands the crop frame over again.
    void SetRotation(Rotation rotation);
    // The output size: the size mode (the Bayer-type bit kept), set with the
    // worker stopped; the cached image goes, the frame lays itself out again
    // (and shows the new size) and the magnifier follows when "CheckMGN" is
    // set. A value beyond the four sizes changes nothing.
    void OnOutputSize(OutputScale scale);
    // How long OnOutputSize waits for a running full-preview build to stop.
    static constexpr std::chrono::milliseconds kWorkerStopLimit{5000};
    // The white-balance preset with the colour temperature (-1 keeps the
    // record's), the family's temperature row derived from it; with
    // redevelop the views update.
    void SetWhiteBalance(int preset, int redevelop, int temperature);
    // iEnhColor, typeSR and iEnhGreen; with redevelop the views update.
    void SetVividColor(int level, int redevelop);
    void SetTypeSR(int type, int redevelop);
    void SetGreenEnhancer(int level, bool redevelop);
    // The record's turn (0 none, 1 right, 2 left).
    int IsPortrait() const;
    // soften and harden, or sharpness; with render the magnifier follows
    // once it has a centre.
    void SetSoftenHarden(int soften, int harden, bool render);
    void SetSharpnessLevel(int level, bool render);
    // The soften and harden amounts of the record's sharpness preset: Hard
    // (0, 20), Normal (0, 5), Soft (20, 0), Custom the record's own, else (0, 0).
    void GetSharpnessPreset(int* soften, int* harden) const;
    // A sharpness preset command (0 Hard .. 3 Custom): the record's
    // sharpness; the full preview is built again and the magnifier follows
    // once it has a centre. False for another value.
    bool SetSharpnessPreset(int preset);
    // Neutral parameters (Ctrl+Shift+R): no white balance, gamma 1, contrast,
    // brightness, hue and S/R mix 0, saturation 100, normal sharpness; the
    // colour temperature, the S/R type and the feature flags stay; refresh.
    void NeutralReset();
    // The second frame becomes the main image and the other way round, with
    // their sample maps; refresh. False (nothing changed) without a second
    // frame.
    bool SwapFrames();
    // honeycomb toggled; the magnifier follows and the status bar says
    // "HoneyCum:On" or "HoneyCum:off". Nothing without an image.
    void ToggleHoneycomb();
    // "Use old WB": "UseRafWB" toggled, the white-balance lists refilled, the
    // family defaults under the new switch, the palettes reset and refreshed.
    void ToggleUseRafWB();
    // "Use old NR": "UseOldNR" toggled; the magnifier is rendered again.
    void ToggleUseOldNR();
    // "Use old saturation": "UseHLS" toggled; refresh.
    void ToggleUseHLS();
    // The output colour space (0 sRGB .. 3 Wide Gamut RGB, 4 the user
    // profile) of the record: the preview, the magnifier and the full
    // preview take its profile; when LittleCMS converts, the transform is
    // built again and the pictures are developed again. False (nothing
    // changed) for another value.
    bool SetOutputColorSpace(int icc);
    // The display choice. The worker is stopped before the transform is
    // dropped; the full preview is rebuilt and the pictures are developed
    // again. A value out of range is ignored.
    void OnDisplayChoice(DisplayChoice choice);
    // "Open ColorProfile..." once its dialog chose path: the profile
    // becomes the display profile and choice 5. A profile that cannot be
    // used is refused with a message; path and choice stay as they were.
    bool OpenDisplayProfile(const std::string& path);
    // The full preview is built again from the current state (after a change
    // that only it shows).
    void RefreshFullPreview();

    // Spot white balance from the mean colour of an area of the demosaiced
    // image: a rectangle or a 5 x 5 block at a point of the preview frame.
    // False when nothing changed.
    bool SpotWhiteBalanceRect(int ax, int ay, int bx, int by);
    bool SpotWhiteBalancePoint(int px, int py);

private:
    CVelmoDoc& doc;
};

} // namespace velmo
