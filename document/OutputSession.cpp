// The document's output: its options and crop, the save routine and the
// writers' entry points (crop, develop when the record changed, hand the
// image to the TIFF, PSD or JPEG writer, and tell the user what happened).
#include "document/OutputSession.h"

#include "develop/colour/ColorManagement.h"
#include "develop/output/JpegWriter.h"
#include "develop/output/OutputFile.h"
#include "develop/output/OutputImage.h"
#include "develop/output/PsdWriter.h"
#include "develop/output/SaveDocument.h"
#include "develop/output/TiffWriter.h"
#include "develop/passes/DevelopFull.h"
#include "document/VelmoDoc.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/StringMessage.h"
#include "res/StringTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace velmo {

namespace {

// The id is handed to ShowMessageId by Save when the output name would equal the source path, so
// nothing is written over the source.
constexpr unsigned kSameAsSourceMessage = 61218; // "Some thing wrong!\nAbort writing!"
constexpr unsigned kSaveAsTitleString = 61221;   // "Save As output"

// The document's output metadata: its Exif source and the profile of the
// output colour space (kept alive by profile while the writer runs).
OutputMetadata MetadataOf(const CVelmoDoc& doc, IccBytes& profile)
{
    // The caller owns profile, so meta's profile bytes stay valid for as long as that caller's
    // writer call runs; ICC slot 0 alone marks the output as sRGB.
    OutputMetadata meta;
    meta.exif.buffer = doc.Image().header;
    meta.exif.index = &doc.Image().exifIndex;
    profile = doc.Colors().Profiles().Slot(doc.Edit().Params().ICC);
    // An empty slot leaves the metadata without an embedded profile, while srgb is still decided
    // by the slot number alone.
    if (profile)
        meta.iccProfile = *profile;
    meta.srgb = doc.Edit().Params().ICC == 0;
    return meta;
}

// Width and height arrive already turned by Save; the rotation and the preview-size flag travel
// with the pixels so the writer can lay them out.
OutputImage ImageOf(const CVelmoDoc& doc, const std::vector<uint16_t>& pixels, int width, int height)
{
    OutputImage out;
    out.rgb = pixels;
    out.width = width;
    out.height = height;
    out.rotate = doc.Edit().Params().rotate;
    out.previewSize = IsPreviewSizeMode(doc.Output().Options().sizeMode);
    return out;
}

// A failed write shows one exclamation box whose text names the file, and the same result is
// returned so each writer wrapper just forwards it.
bool Report(const WriteResult& r, const std::string& fileName)
{
    if (!r.Ok())
        ShowMessage(DescribeWriteFailure(r, fileName), MB_OK | MB_ICONEXCLAMATION);
    return r.Ok();
}

} // namespace

const std::vector<std::string>& SizeLabels()
{
    // The lambda runs once, on the first call; every later call returns the same list, and an
    // empty list only leaves FormatOutputSize's captions without names.
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> list;
        LoadStringList(61231, &list);
        return list;
    }();
    return labels;
}

void OutputSession::ReadSettings(SettingsStore& s)
{
    OutputOptions stored;
    // Only a stored blob of exactly sizeof(OutputOptions) bytes that also passes IsValid replaces
    // the options; anything else keeps the current ones.
    if (s.GetProfileBinaryExact(kSettingsSection, "OutputOptions", &stored, sizeof stored) && IsValid(stored))
        options = stored;
}

void OutputSession::WriteSettings(SettingsStore& s) const
{
    // The raw bytes of options are stored, which is the exact size ReadSettings later accepts.
    s.WriteProfileBinary(kSettingsSection, "OutputOptions", &options, sizeof options);
}

void OutputSession::SetCrop(const Rect& units, const Rect& imagePixels)
{
    // Both forms are replaced together; dropping the cache makes the next Save develop again even
    // when the parameters are unchanged.
    cropUnits = units;
    cropImage = imagePixels;
    // A save develops the new rectangle.
    cache.Drop();
}

void OutputSession::OutputToImageSize(int width, int height, int* outWidth, int* outHeight) const
{
    OutputSizeForMode(options.sizeMode, width, height, outWidth, outHeight);
}

std::string OutputSession::MakeOutputFileName(const std::string& path, OutputFileKind kind) const
{
    // The name depends on the current format, size mode and the increment flag as well as on path.
    return ::velmo::MakeOutputFileName(path, kind, options.Format(), options.sizeMode, incrementFileNumber);
}

bool OutputSession::WriteTiff(const std::string& fileName, const std::vector<uint16_t>& pixels, bool sixteenBit,
                              int width, int height)
{
    IccBytes profile;
    const OutputMetadata meta = MetadataOf(doc, profile);
    return Report(WriteTiffFile(fileName, ImageOf(doc, pixels, width, height), sixteenBit, meta, doc.ProgressChannel()),
                  fileName);
}

bool OutputSession::WritePsd(const std::string& fileName, const std::vector<uint16_t>& pixels, bool sixteenBit,
                             int width, int height)
{
    IccBytes profile;
    const OutputMetadata meta = MetadataOf(doc, profile);
    return Report(WritePsdFile(fileName, ImageOf(doc, pixels, width, height), sixteenBit, meta, doc.ProgressChannel()),
                  fileName);
}

bool OutputSession::WriteJpeg(const std::string& fileName, const std::vector<uint16_t>& pixels, int width, int height)
{
    IccBytes profile;
    const OutputMetadata meta = MetadataOf(doc, profile);
    JpegSettings settings;
    settings.quality = options.jpegQuality;
    settings.progressive = options.jpegProgressive != 0;
    return Report(WriteJpegFile(fileName, ImageOf(doc, pixels, width, height), meta, settings, doc.ProgressChannel()),
                  fileName);
}

bool OutputSession::MakePreviewSizeImage(int x0, int y0, int width, int height, bool hasCrop)
{
    // Interleaved RGB, three samples per preview pixel; a shorter preview copy means none is ready
    // yet, and the save fails without a message.
    constexpr size_t kSamples = size_t(kPreviewWidth) * kPreviewHeight * 3;
    const std::vector<uint16_t>& preview16 = doc.Previews().Preview16();
    if (preview16.size() < kSamples)
        return false;
    const RawImage& img = doc.Image();
    const bool rotated = doc.Edit().Params().rotate != 0;
    const int cols = rotated ? kPreviewHeight : kPreviewWidth;
    const int rows = rotated ? kPreviewWidth : kPreviewHeight;
    // The image's extent along the preview's columns and rows.
    int64_t spanX = rotated ? img.imageHeight : img.imageWidth;
    int64_t spanY = rotated ? img.imageWidth : img.imageHeight;
    int64_t bx0 = x0, bx1 = int64_t(x0) + width, by0 = y0, by1 = int64_t(y0) + height;
    // Example: a width of 4000 gives a frame of 4000·384/512 = 3000; with a height of 2667 and no
    // turn, the crop rows shift down by (3000−2667)/2 = 166 and spanY becomes 3000.
    if (doc.Camera().Family() == 1 || doc.Camera().Family() == 7) {
        // These sensors are shown at 4:3: the preview frame is W·384/512
        // high (wide when turned), the picture centred in it.
        const int64_t frame = int64_t(img.imageWidth) * kPreviewHeight / kPreviewWidth;
        if (rotated) {
            bx0 += (frame - spanX) / 2;
            bx1 += (frame - spanX) / 2;
            spanX = frame;
        } else {
            by0 += (frame - spanY) / 2;
            by1 += (frame - spanY) / 2;
            spanY = frame;
        }
    }
    // Only the first kSamples samples are copied; without a crop this undarkened copy is the saved
    // image.
    cache.image.assign(preview16.begin(), preview16.begin() + ptrdiff_t(kSamples));
    if (!hasCrop)
        return true;
    // Each preview pixel maps back proportionally onto the image span, e.g. column 256 of 512 over
    // a span of 4000 gives x = 2000; the crop bounds are inclusive.
    for (int r = 0; r < rows; ++r) {
        const int64_t y = int64_t(r) * spanY / rows;
        for (int c = 0; c < cols; ++c) {
            const int64_t x = int64_t(c) * spanX / cols;
            if (x >= bx0 && x <= bx1 && y >= by0 && y <= by1)
                continue;
            uint16_t* p = cache.image.data() + (size_t(r) * size_t(cols) + size_t(c)) * 3;
            // Shifting right by 2 quarters each channel, so the area outside the crop is kept but
            // dimmed.
            p[0] >>= 2;
            p[1] >>= 2;
            p[2] >>= 2;
        }
    }
    return true;
}

std::string OutputSession::FormatOutputSize(std::optional<OutputScale> outputScale, bool* isCurrentOut, int style) const
{
    bool unused = false;
    bool* isCurrent = isCurrentOut ? isCurrentOut : &unused;
    // Bits 0-2 hold the scale; the Bayer bit 3 is masked off here and added back from the image at
    // the OutputSizeFor call.
    const int mode = options.sizeMode & 7;
    const int asked = outputScale ? int(*outputScale) : mode;
    // Other values: the image's own size (scale 2 of the table), label 0.
    int scale = 2;
    int label = 0;
    if (asked >= int(OutputScale::Full) && asked <= int(OutputScale::Preview)) {
        // The caption index follows the scale, and the current flag is set only for scales inside
        // the table.
        scale = label = asked;
        *isCurrent = mode == scale;
    }
    // The size a save at that scale writes: the crop the save cuts (in
    // image pixels), scaled, turned with the image. The crop frame's units
    // are not used: for the 3:2 cameras the picture fills only a band of the
    // unit frame, and scaling by the whole frame gave sizes that disagreed
    // with the drawn frame and the saved file.
    const RawImage& img = doc.Image();
    const int rotate = doc.Edit().Params().rotate;
    const SaveCrop crop = CropForSave(cropImage, !cropImage.IsNull(), rotate, img.imageWidth, img.imageHeight);
    const OutputSize size = OutputSizeFor(scale | (img.bayerFlag ? 8 : 0), crop.width, crop.height, rotate);
    const int w = size.width;
    const int h = size.height;
    char text[160];
    // Style 2 gives a bare zero-padded size such as "0512x0384"; other styles prefix the caption,
    // separated by a tab when style is non-zero, and add megapixels, e.g. 4000x3000 gives "12.0M".
    if (style == 2) {
        std::snprintf(text, sizeof text, "%04dx%04d", w, h);
        return text;
    }
    const auto& labels = SizeLabels();
    // A scale beyond the loaded captions prints with an empty name rather than failing.
    const std::string name = size_t(label) < labels.size() ? labels[size_t(label)] : std::string();
    std::snprintf(text, sizeof text, "%s%c (%4dx%4d:%4.1fM)", name.c_str(), style != 0 ? '\t' : ' ', w, h,
                  float(w) * float(h) / 1000000.0f);
    return text;
}

bool OutputSession::Save(const std::string& path)
{
    // Taken before any check, so the reported seconds cover the development as well as the write.
    const auto start = std::chrono::steady_clock::now();
    if (!doc.HasImage())
        return false;
    const RawImage& img = doc.Image();
    const int sizeMode = options.sizeMode;
    const bool previewSize = IsPreviewSizeMode(sizeMode);
    const bool hasCrop = !cropImage.IsNull();

    // Preview-size saves crop in display orientation (the preview's own).
    const int rotate = previewSize ? 0 : doc.Edit().Params().rotate;
    const bool turned = previewSize && doc.Edit().Params().rotate != 0;
    const SaveCrop crop = CropForSave(cropImage, hasCrop, rotate, turned ? img.imageHeight : img.imageWidth,
                                      turned ? img.imageWidth : img.imageHeight);
    // The product is taken in 64 bits; an empty crop returns false with no message.
    if (int64_t(crop.width) * crop.height == 0)
        return false;

    const std::string name = MakeOutputFileName(path, OutputFileKind::CurrentFormat);
    if (name == doc.SourcePath()) {
        ShowMessageId(kSameAsSourceMessage, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    IProgress& progress = doc.ProgressChannel();
    const Rect developFor{crop.x, crop.y, crop.x + crop.width, crop.y + crop.height};
    // The cache is keyed on the parameters, the crop and the size mode; on a miss it is emptied
    // first, so a failed development leaves it empty and the check further down stops the save.
    if (!cache.Holds(doc.Edit().Params(), developFor, sizeMode)) {
        cache.Drop();
        cache.crop = developFor;
        cache.sizeMode = sizeMode;
        if (previewSize) {
            if (!MakePreviewSizeImage(crop.x, crop.y, crop.width, crop.height, hasCrop))
                return false;
        } else {
            RgbPlane plane;
            const DevelopStatus status = doc.DevelopFull(crop.x, crop.y, crop.width, crop.height, plane, &progress);
            // Any other status (an abort, for example) shows no message; the empty cache then ends
            // the save.
            if (status == DevelopStatus::Ok)
                cache.image = std::move(plane.rgb);
            else if (status == DevelopStatus::EmptyArea)
                ShowMessage(LoadString(IDS_SAVE_LENS_EMPTY), MB_OK | MB_ICONEXCLAMATION);
            else if (status == DevelopStatus::OutOfMemory)
                ShowMessage(LoadString(IDS_SAVE_OUT_OF_MEMORY), MB_OK | MB_ICONEXCLAMATION);
        }
    }
    // The key is stamped with the parameters after any development, so the next save with the same
    // record, crop and mode reuses the image.
    cache.record = doc.Edit().Params();
    if (cache.Empty())
        return false;

    // The real rotation is used here even in preview mode, so the writers receive turned
    // dimensions that match the pixels.
    const OutputSize size = OutputSizeFor(sizeMode, crop.width, crop.height, doc.Edit().Params().rotate);
    bool written = false;
    const OutputFormat format = options.Format();
    switch (format) {
    case OutputFormat::Psd16:
    case OutputFormat::Psd8:
        written = WritePsd(name, cache.image, IsSixteenBit(format), size.width, size.height);
        break;
    case OutputFormat::Tiff16:
    case OutputFormat::Tiff8:
        written = WriteTiff(name, cache.image, IsSixteenBit(format), size.width, size.height);
        break;
    case OutputFormat::Jpeg:
        written = WriteJpeg(name, cache.image, size.width, size.height);
        break;
    }
    // The progress display is cleared whether or not the write succeeded.
    progress.Report(-1, nullptr);
    if (!written)
        return false;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Recorded only after a successful write; the status bar shows the name and the elapsed time.
    lastSavedPath = name;
    if (doc.Host().HasMainWindow())
        doc.Host().SetStatusText(SavedText(name, seconds));
    return true;
}

bool OutputSession::SaveAs()
{
    if (!doc.HasImage())
        return false;
    const std::string name = MakeOutputFileName(doc.SourcePath(), OutputFileKind::CurrentFormat);
    // The dialog starts on the current format code; a code the dialog returns that is not a known
    // format leaves the format as it was.
    int type = options.format;
    std::string chosen;
    if (!doc.Host().ChooseOutputFile(name, LoadString(IDS_FILTER_OUTPUT), LoadString(kSaveAsTitleString), type, chosen))
        return false;
    OutputFormat format;
    if (OutputFormatFromCode(type, &format))
        SetFormat(format);
    return doc.OnSaveDocument(chosen);
}

} // namespace velmo
