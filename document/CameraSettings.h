// What the document keeps of the camera: the family whose defaults, stored
// record and white-balance table are used, the white-balance tables of every
// family, the lens of the last RAF load and how long that load took.
#pragma once

#include "raw/LoadTimings.h"
#include "raw/WhiteBalanceData.h"

#include <string>
#include <utility>

namespace velmo {

class CVelmoDoc;
class SettingsStore;

// The camera's lens as the last RAF load read it from the Exif data.
struct CameraLens {
    std::string modelName;
    float focalLength = 0.0f; // millimetres
};

class CameraSettings {
public:
    // The tables start normalised; the family is 0 until the stored one is
    // read or a load sets it.
    explicit CameraSettings(CVelmoDoc& document);

    // The camera family whose defaults and stored record the document uses
    // (a load sets it from the camera model).
    int Family() const { return family; }
    void SetFamily(int cameraFamily) { family = cameraFamily; }
    // The family the settings remember ("WhiteBalanceTable"); 0 for one
    // that is not stored.
    void ReadStoredFamily(SettingsStore& settings);

    // The family's defaults become the record (the EXR frames of the loaded
    // image decided); a turned default lays the frame out again.
    void SetDefaultParameters();
    // The family's stored record over its defaults (values out of range keep
    // the default), else the defaults; the custom and temperature rows follow.
    void LoadParameterRecord();
    // The live record becomes its family's stored record (not for a host
    // that keeps no settings: a batch's document).
    void SaveParameterRecord();
    // The family's custom row from the record's custom multipliers.
    void UpdateCustomWhiteBalance();
    // Decides from the RAF header whether the image has two frames (1) or
    // not (0); the load set the EXR bits from the same header.
    int DetectExrMode() const;

    // The white-balance tables of every family (normalised at construction,
    // rows derived by loads and by the white-balance settings).
    const FamilyWhiteBalanceTables& FamilyTables() const { return familyWb; }
    void SetFamilyTables(const FamilyWhiteBalanceTables& tables) { familyWb = tables; }
    // The RAW load estimates rows of the tables on its way.
    FamilyWhiteBalanceTables& FamilyTablesToWrite() { return familyWb; }
    // The current family's table.
    const FamilyWhiteBalanceTable& FamilyTable() const { return familyWb[FamilyTableIndex(family)]; }
    FamilyWhiteBalanceTable& FamilyTableToWrite() { return familyWb[FamilyTableIndex(family)]; }

    // The lens of the last RAF load (its listeners are told LensInfoChanged).
    const CameraLens& Lens() const { return lens; }
    void SetLens(CameraLens newLens) { lens = std::move(newLens); }
    // How long each stage of the last RAW load took.
    const LoadTimings& Timings() const { return timings; }
    void SetTimings(const LoadTimings& newTimings) { timings = newTimings; }

    // The load's last steps on the family tables: the "as shot" row from the
    // embedded JPEG of path (false when it cannot be decoded) and the family
    // rows 10-12 from the camera's auto and first two custom presets.
    bool MakeAsShot(const std::string& path);
    void DeriveFamilyPresetRows();

private:
    void ResetToDefaults();

    CVelmoDoc& doc;
    // The family whose defaults, stored record and white-balance table are
    // used; a load takes the camera's.
    int family = 0;
    FamilyWhiteBalanceTables familyWb;
    CameraLens lens;
    LoadTimings timings;
};

} // namespace velmo
