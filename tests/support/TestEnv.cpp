/*
 * Implements EditLog, which subscribes to an edit state for its lifetime and keeps every change in
 * order; Count and Tables only scan that list.
 */
#include "support/TestEnv.h"

namespace velmo::test {

EditLog::EditLog(EditState& state)
{
    token = state.Subscribe([this, &state](const EditChange& change) {
        changes.push_back(change);
        // The flag is read from the state inside the callback, so each toggle records the
        // feature's value as the state reports it when notified.
        if (change.target == EditTarget::Feature && change.toggled)
            toggles.emplace_back(change.feature, state.FeatureOn(change.feature));
    });
}

int EditLog::Count(EditTarget target) const
{
    int n = 0;
    for (const EditChange& c : changes)
        n += c.target == target ? 1 : 0;
    return n;
}

std::vector<FeatureKind> EditLog::Tables() const
{
    std::vector<FeatureKind> tables;
    for (const EditChange& c : changes)
        if (c.target == EditTarget::FreeCurve || c.target == EditTarget::Lens || c.target == EditTarget::SelectiveColors)
            tables.push_back(c.feature);
    return tables;
}

} // namespace velmo::test
