// The document's side files: the remembered paths, the load and save
// commands of parameter files (.VMR), the feature files (tone curve, lens
// correction, selective colours) and white balances, and the side-file
// branches of the open dispatch (crop frames too). Each applies its file to
// the current state; none changes the document's image, path or title.
#pragma once

#include "params/EditState.h"

#include <string>

namespace velmo {

class CVelmoDoc;

// The document's remembered paths.
struct DocumentPaths {
    std::string source;           // the RAW image
    std::string parameters;       // .VMR
    std::string lens;             // .VML
    std::string selectiveColors;  // .VMC
    std::string toneCurve;        // .VMT
    std::string whiteBalance;     // .VMW
    std::string displayProfile;   // "UseLittleCMSprofile"
    std::string otherColorProfile; // "OtherColorProfile"
};

class SideFiles {
public:
    explicit SideFiles(CVelmoDoc& document) : doc(document) {}
    SideFiles(const SideFiles&) = delete;
    SideFiles& operator=(const SideFiles&) = delete;

    const DocumentPaths& Paths() const { return paths; }
    void SetPaths(const DocumentPaths& newPaths) { paths = newPaths; }

    // The load commands hand the chosen path to OnOpenDocument; the save
    // commands write the file, add it to its recent list and remember it,
    // or report the failure and change nothing. They return whether the file
    // was written. The GUI's file dialogs choose the paths.
    void OnLoadParameters(const std::string& path);
    // To the remembered parameter file, else beside the source image with the
    // parameters extension (false without either).
    bool OnSaveParameters();
    bool OnSaveParametersAs(const std::string& path);
    void OnLoadToneCurve(const std::string& path);
    bool OnSaveToneCurveAs(const std::string& path);
    void OnLoadLensCorrection(const std::string& path);
    bool OnSaveLensCorrectionAs(const std::string& path);
    void OnLoadSelectiveColors(const std::string& path);
    bool OnSaveSelectiveColorsAs(const std::string& path);
    void OnLoadSpotWhiteBalance(const std::string& path);
    bool OnSaveSpotWhiteBalance(const std::string& path);
    // Reads struct "FreeCurve" into the edit state and rebuilds the curves;
    // false (nothing changed) when it cannot be read.
    bool LoadFreeCurve(const std::string& path);
    // Switches a feature's enable flag and lets the palettes follow.
    void ToggleFeature(FeatureKind kind);

    // Reads a parameter file into the document's edit state (its record, the
    // feature tables and flags):
    //  1. "UseRafWB": when it differs from the switch, the switch flips, the
    //     palettes refill their white-balance lists and the parameters return to
    //     the family defaults (the frame's Reset), before the other keys apply;
    //  2. the record as params/ParameterFile.h reads it over the current one;
    //  3. each feature's enable flag from its "_flag" key (default 0); when set,
    //     its block is loaded (the lens block also in its 28-byte form, with
    //     coefficient 200). A block that cannot be read leaves its table as it
    //     was and the feature off.
    // False, with nothing changed, when the file cannot be read. The caller reads
    // the crop keys, applies the rotation and refreshes.
    bool ApplyParameterFile(const std::string& path);

private:
    // The open dispatch (CVelmoDoc::OnOpenDocument) hands its side files
    // over and sets the paths of the image and the colour profiles.
    friend class CVelmoDoc;

    // The side-file branches of the open dispatch; true when the file was
    // applied.
    bool OpenCropFrameFile(const std::string& path);
    bool OpenParameterFile(const std::string& path);
    bool OpenFeatureFile(FeatureKind kind, const std::string& path);
    bool OpenWhiteBalanceFile(const std::string& path);
    bool SaveParametersTo(const std::string& path);
    bool SaveFeatureFile(FeatureKind kind, const std::string& path);
    // Reads the lens block into the edit state's record and lets the lens
    // palettes reload it. False (nothing changed) when the block cannot be read.
    // The enable flag stored in the file is not read here.
    bool LoadLensCorrection(const std::string& path);
    // Reads "ColorTable" into the edit state's table and lets the colour
    // palettes show the row of their selected range. False (nothing changed)
    // when the block cannot be read. The stored enable flag is not read here.
    bool LoadSelectiveColors(const std::string& path);

    CVelmoDoc& doc;
    DocumentPaths paths;
};

} // namespace velmo
