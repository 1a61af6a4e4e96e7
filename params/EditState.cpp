/*
 * Holds the editing state the palettes share: the development record, the free curve in its stored
 * form and as points (kept in step), the lens record, the selective-colour table, three feature
 * flags and the global switches. Every setter compares the new value with the one held and returns
 * without telling anyone when nothing differs; otherwise it stores the value and passes Notify an
 * EditChange that names the target, and for a feature also its kind. Subscribe hands out an
 * EditSubscription; destroying it or calling Reset removes the listener. The registry is reached
 * through a weak pointer, so a subscription that outlives the state does nothing. LoadSettings and
 * SaveSettings move the switches, curve, colour table and lens to and from a SettingsStore, and
 * loading notifies the same way the setters do.
 */
#include "params/EditState.h"

#include "params/FeatureFiles.h"
#include "params/ParamFields.h"
#include "platform/core/SettingsStore.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmo {

namespace detail {

// The listener registry. The state holds it through a shared_ptr and its subscriptions through
// weak_ptrs. Entries are shared_ptrs, so a snapshot taken by Notify keeps a removed entry alive
// until that walk ends.
struct EditListeners {
    struct Entry {
        uint64_t id;
        EditListener listener;
        // Cleared on removal, so a snapshot that Notify is still walking skips a listener that
        // unsubscribed during the same notification.
        bool active = true;
    };
    std::vector<std::shared_ptr<Entry>> entries;
    // Starts at 1 because an id of 0 marks an empty or moved-from subscription.
    uint64_t nextId = 1;

    // Linear search by id. An id that is not there, such as one already removed or 0, changes
    // nothing.
    void Remove(uint64_t id)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->active = false;
                entries.erase(it);
                return;
            }
        }
    }
};

} // namespace detail

namespace {

constexpr const char* kFreeCurveValue = "FreeCurve";
constexpr const char* kColorTableValue = "ColorTable";
constexpr const char* kLensValue = "DistorionSettings";
// The stored lens record without its last field (fisheyeScale).
constexpr size_t kLensShortValue = sizeof(LensCorrectionSettings) - sizeof(int32_t);

// The fisheye fields take the ranges of their controls.
void ClampFisheyeFields(LensCorrectionSettings& s)
{
    // Both fields are limited to their controls' ranges, so a stored value the sliders cannot show
    // is pulled in before any listener sees it.
    s.fisheyeAngle = kFisheyeAngleRange.Clamp(s.fisheyeAngle);
    s.fisheyeScale = kFisheyeScaleRange.Clamp(s.fisheyeScale);
}

} // namespace

// --- EditSubscription --------------------------------------------------------

EditSubscription::EditSubscription(std::weak_ptr<detail::EditListeners> r, uint64_t i) : registry(std::move(r)), id(i)
{
}

// The source's weak pointer is moved out and its id is zeroed, so its destructor's Reset removes
// nothing from the registry.
EditSubscription::EditSubscription(EditSubscription&& other) noexcept
    : registry(std::move(other.registry)), id(other.id)
{
    other.id = 0;
}

// Drops this subscription's own listener first and then takes over the other's. The self check
// keeps a self-move from removing the entry it would keep.
EditSubscription& EditSubscription::operator=(EditSubscription&& other) noexcept
{
    if (this != &other) {
        Reset();
        registry = std::move(other.registry);
        id = other.id;
        other.id = 0;
    }
    return *this;
}

EditSubscription::~EditSubscription() { Reset(); }

// When the state is already gone the lock fails and nothing is removed. In every case the
// subscription ends up inactive with id 0.
void EditSubscription::Reset()
{
    if (const std::shared_ptr<detail::EditListeners> r = registry.lock())
        r->Remove(id);
    registry.reset();
    id = 0;
}

// Inactive after a move, after Reset, or once the state that issued it has been destroyed.
bool EditSubscription::Active() const { return id != 0 && !registry.expired(); }

// --- EditState -------------------------------------------------------------------

EditState::EditState()
    : freeCurvePoints(IdentityFreeCurvePoints()), listeners(std::make_shared<detail::EditListeners>())
{
    // Starts from the zero record rather than a camera's defaults, until a record arrives through
    // SetParams.
    params = BlankParameters();
}

EditState::~EditState() = default;

// The switch has no default: FreeCurve, and any value outside the three kinds, falls through to
// freeCurveOn, the same flag that WriteFeature picks.
bool EditState::FeatureOn(FeatureKind kind) const
{
    switch (kind) {
    case FeatureKind::LensCorrection: return lensOn;
    case FeatureKind::SelectiveColors: return selectiveColorsOn;
    case FeatureKind::FreeCurve: break;
    }
    return freeCurveOn;
}

void EditState::Notify(const EditChange& change)
{
    // A listener may subscribe, unsubscribe or write while it is told.
    const std::vector<std::shared_ptr<detail::EditListeners::Entry>> entries = listeners->entries;
    for (const auto& entry : entries)
        if (entry->active)
            entry->listener(change);
}

void EditState::SetParams(const DevParams& record)
{
    // DiffFields compares each field's bytes. The change carries only the fields that differ, e.g.
    // writing contrast 15 over 10 and leaving the rest sets just the contrast bit, so listeners
    // can refresh only those controls.
    const ParamFieldSet changed = DiffFields(params, record);
    if (changed.none())
        return;
    params = record;
    EditChange change;
    change.target = EditTarget::Params;
    change.fields = changed;
    Notify(change);
}

void EditState::SetField(ParamField field, double value)
{
    // Works on a copy so that SetParams does the comparing; writing the value a field already
    // holds notifies nothing. Int fields take the value truncated toward zero.
    DevParams record = params;
    ::velmo::SetField(record, field, value);
    SetParams(record);
}

void EditState::SetFreeCurve(const FreeCurveStore& store)
{
    // The incoming store is normalized before the comparison, so a store that only normalizes to
    // the current one counts as no change. The points are always derived from the normalized
    // store.
    FreeCurveStore normalized = store;
    NormalizeFreeCurveStore(normalized);
    FreeCurvePoints points = FreeCurvePointsOf(normalized);
    if (normalized == freeCurveStore && points == freeCurvePoints)
        return;
    freeCurveStore = normalized;
    freeCurvePoints = std::move(points);
    EditChange change;
    change.target = EditTarget::FreeCurve;
    change.feature = FeatureKind::FreeCurve;
    Notify(change);
}

void EditState::SetFreeCurvePoints(const FreeCurvePoints& points)
{
    // The reverse direction: the points are taken as given and the store is derived from them, so
    // both forms stay in step.
    const FreeCurveStore store = FreeCurveStoreOf(points);
    if (points == freeCurvePoints && store == freeCurveStore)
        return;
    freeCurvePoints = points;
    freeCurveStore = store;
    EditChange change;
    change.target = EditTarget::FreeCurve;
    change.feature = FeatureKind::FreeCurve;
    Notify(change);
}

void EditState::SetLens(const LensCorrectionSettings& settings)
{
    if (settings == lens)
        return;
    lens = settings;
    EditChange change;
    change.target = EditTarget::Lens;
    change.feature = FeatureKind::LensCorrection;
    Notify(change);
}

void EditState::SetSelectiveColors(const SelectiveColorTable& table)
{
    if (table == selectiveColors)
        return;
    selectiveColors = table;
    EditChange change;
    change.target = EditTarget::SelectiveColors;
    change.feature = FeatureKind::SelectiveColors;
    Notify(change);
}

void EditState::SetFeature(FeatureKind kind, bool on)
{
    // Differs from ToggleFeature only in the toggled mark, which lets listeners tell an explicit
    // setting from a flip.
    WriteFeature(kind, on, false);
}

void EditState::ToggleFeature(FeatureKind kind)
{
    WriteFeature(kind, !FeatureOn(kind), true);
}

void EditState::WriteFeature(FeatureKind kind, bool on, bool toggled)
{
    // Any kind other than LensCorrection and SelectiveColors writes freeCurveOn, matching
    // FeatureOn.
    bool& flag = kind == FeatureKind::LensCorrection    ? lensOn
                 : kind == FeatureKind::SelectiveColors ? selectiveColorsOn
                                                        : freeCurveOn;
    if (flag == on)
        return;
    flag = on;
    EditChange change;
    change.target = EditTarget::Feature;
    change.feature = kind;
    change.toggled = toggled;
    Notify(change);
}

void EditState::RequestCommit()
{
    // Carries no state change and is sent on every call, even when nothing differs.
    EditChange change;
    change.target = EditTarget::Commit;
    Notify(change);
}

void EditState::NotifyRefresh()
{
    // Like RequestCommit, this is sent unconditionally and holds no data beyond its target.
    EditChange change;
    change.target = EditTarget::Refresh;
    Notify(change);
}

bool EditState::SetSwitch(SwitchId id, int value)
{
    GlobalSwitches next = switches;
    // A value or id that GlobalSwitches::Set refuses leaves the switches untouched and returns
    // false without a notification.
    if (!next.Set(id, value))
        return false;
    // An accepted value equal to the current one is a success that tells no one.
    if (next == switches)
        return true;
    switches = next;
    EditChange change;
    change.target = EditTarget::Switch;
    change.switchId = id;
    Notify(change);
    return true;
}

// The listener hears only changes made after this call. Dropping the returned subscription
// unsubscribes it.
EditSubscription EditState::Subscribe(EditListener listener)
{
    auto entry = std::make_shared<detail::EditListeners::Entry>();
    entry->id = listeners->nextId++;
    entry->listener = std::move(listener);
    listeners->entries.push_back(entry);
    return EditSubscription(listeners, entry->id);
}

void EditState::LoadSettings(SettingsStore& s)
{
    // Each switch goes through SetSwitch, so listeners hear one change per switch that differs,
    // and a value SetSwitch refuses leaves that switch as it was.
    const GlobalSwitches stored = ReadSwitches(s);
    for (size_t i = 0; i < kSwitchCount; ++i)
        SetSwitch(SwitchId(i), stored.Get(SwitchId(i)));

    // The curve is kept as stored (zeros at first start); the points of a
    // channel that cannot be used are the identity's.
    FreeCurveStore curve{};
    s.GetProfileBinaryExact(kSettingsSection, kFreeCurveValue, &curve, sizeof curve);
    FreeCurvePoints points = FreeCurvePointsOf(curve);
    // The stored curve bypasses SetFreeCurve and is not normalized, so the fields are assigned
    // here and the change is announced the same way the setter would announce it.
    if (!(curve == freeCurveStore) || !(points == freeCurvePoints)) {
        freeCurveStore = curve;
        freeCurvePoints = std::move(points);
        EditChange change;
        change.target = EditTarget::FreeCurve;
        change.feature = FeatureKind::FreeCurve;
        Notify(change);
    }

    SelectiveColorTable table = selectiveColors;
    // The table changes only when a block of exactly its size is read, and its entries are clamped
    // before SetSelectiveColors compares them.
    if (s.GetProfileBinaryExact(kSettingsSection, kColorTableValue, &table, sizeof table)) {
        ClampSelectiveColorTable(table);
        SetSelectiveColors(table);
    }

    std::vector<uint8_t> bytes;
    // Accepts the full record or one lacking only fisheyeScale. The memcpy copies just the bytes
    // read, so in the short form that field keeps DefaultLensCorrection's value; any other length
    // leaves the lens alone.
    if (s.GetProfileBinary(kSettingsSection, kLensValue, bytes) &&
        (bytes.size() == sizeof(LensCorrectionSettings) || bytes.size() == kLensShortValue)) {
        LensCorrectionSettings settings = DefaultLensCorrection();
        std::memcpy(&settings, bytes.data(), bytes.size());
        // File fields are clamped to the file ranges first, then the fisheye fields to their
        // controls' ranges.
        ClampLensCorrectionFileFields(settings);
        ClampFisheyeFields(settings);
        SetLens(settings);
    }
}

void EditState::SaveSettings(SettingsStore& s) const
{
    // The lens is written at full size, so a later LoadSettings takes the long form.
    WriteSwitches(s, switches);
    s.WriteProfileBinary(kSettingsSection, kFreeCurveValue, &freeCurveStore, sizeof freeCurveStore);
    s.WriteProfileBinary(kSettingsSection, kColorTableValue, &selectiveColors, sizeof selectiveColors);
    s.WriteProfileBinary(kSettingsSection, kLensValue, &lens, sizeof lens);
}

} // namespace velmo
