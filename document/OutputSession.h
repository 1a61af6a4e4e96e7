// The document's output: the output options (format, JPEG settings, size
// mode), the crop that saving cuts out, the developed image a save keeps
// (SaveCache), the file the last save wrote, and the save routine with the
// writers it hands the image to.
#pragma once

#include "develop/output/SaveDocument.h"
#include "document/DocValues.h"
#include "document/SaveCache.h"
#include "params/OutputOptions.h"
#include "platform/core/Rect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

class CVelmoDoc;
class SettingsStore;
struct WriteResult;

class OutputSession {
public:
    explicit OutputSession(CVelmoDoc& document) : doc(document) {}
    OutputSession(const OutputSession&) = delete;
    OutputSession& operator=(const OutputSession&) = delete;

    // "OutputOptions" (16 bytes; another size or a field out of range keeps
    // the defaults).
    void ReadSettings(SettingsStore& settings);
    void WriteSettings(SettingsStore& settings) const;

    const OutputOptions& Options() const { return options; }
    // Replaces the output options (format, JPEG quality, progressive, size
    // mode with its Bayer-type bit) as given.
    void SetOptions(const OutputOptions& newOptions) { options = newOptions; }
    // One of them: the output format and the size mode (bits 0-2 the size,
    // bit 3 a Bayer-type sensor), as given.
    void SetFormat(OutputFormat format) { options.format = int32_t(format); }
    void SetSizeMode(int sizeMode) { options.sizeMode = sizeMode; }
    // "Increment file number": outputs never overwrite a file.
    bool IncrementFileNumber() const { return incrementFileNumber; }
    void SetIncrementFileNumber(bool on) { incrementFileNumber = on; }
    // "Highlight/Shadow Warning".
    bool ClipWarning() const { return clipWarning; }
    void SetClipWarning(bool on) { clipWarning = on; }

    // The crop frame in crop units (2048 x 1536, or 1536 x 2048 turned) and
    // the same in image pixels (left, top, right, bottom, display orientation)
    // that saving cuts out; all 0 = no crop.
    const Rect& CropUnits() const { return cropUnits; }
    const Rect& CropImage() const { return cropImage; }
    // The view's crop frame in both forms; a cached developed image is
    // dropped (it no longer matches the crop).
    void SetCrop(const Rect& units, const Rect& imagePixels);

    // Writes the cropped image in the current format and size mode under
    // MakeOutputFileName of path (the current format), developing only when
    // the record differs from the one of the cached image or nothing is
    // cached; false, with a message unless it was an empty crop or an abort,
    // when no file was written. SaveAs asks the host for a path and a format
    // first.
    bool Save(const std::string& path);
    bool SaveAs();
    // The file the last successful save wrote.
    const std::string& LastSavedPath() const { return lastSavedPath; }
    // The developed image cached by the last save and its key.
    const SaveCache& Cache() const { return cache; }
    bool HasCachedImage() const { return !cache.Empty(); }
    // The next save develops again.
    void DropCachedImage() { cache.Drop(); }

    // The output or side-file name for path (develop/output/SaveDocument.h):
    // the output in the current format or in a format, or a side file.
    std::string MakeOutputFileName(const std::string& path, OutputFileKind kind) const;
    std::string MakeOutputFileName(const std::string& path, OutputFormat format) const
    {
        return MakeOutputFileName(path, FileKindOf(format));
    }
    // The output size of a width x height image in the current size mode;
    // modes without a factor leave the outputs untouched.
    void OutputToImageSize(int width, int height, int* outWidth, int* outHeight) const;
    // The caption of an output size (none: the current size): the pixel size
    // a save in that size writes, the crop included; *isCurrent tells
    // whether it is the current size.
    std::string FormatOutputSize(std::optional<OutputScale> scale, bool* isCurrent, int style) const;

private:
    // The preview-size image of a save from the 16-bit preview copy, darkened
    // outside the crop; false without a preview copy.
    bool MakePreviewSizeImage(int x0, int y0, int width, int height, bool hasCrop);
    // The writers with the document's Exif, output profile, rotation, size
    // mode and JPEG options (width x height already turned). A failure is
    // shown as a message and returns false.
    bool WriteTiff(const std::string& fileName, const std::vector<uint16_t>& pixels, bool sixteenBit, int width,
                   int height);
    bool WritePsd(const std::string& fileName, const std::vector<uint16_t>& pixels, bool sixteenBit, int width,
                  int height);
    bool WriteJpeg(const std::string& fileName, const std::vector<uint16_t>& pixels, int width, int height);

    CVelmoDoc& doc;
    OutputOptions options;
    bool incrementFileNumber = true;
    bool clipWarning = false;
    Rect cropUnits;
    Rect cropImage;
    SaveCache cache;
    std::string lastSavedPath;
};

// The size captions of string 61231, split once.
const std::vector<std::string>& SizeLabels();

} // namespace velmo
