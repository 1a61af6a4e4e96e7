// The magnifier's hold during a slider drag: the refreshes that come while it
// is held are rendered once when it is let go, and only while "CheckMGN" is
// still set.
#include "tests/develop/MagnifierTestEnv.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velmo {
namespace {

struct HoldCase {
    const char* name;
    int checkMgn;        // "CheckMGN" during the drag
    bool hold;           // the drag holds the magnifier
    int refreshes;       // parameter changes during the drag
    int checkAtRelease;  // "CheckMGN" when the drag ends
    int rendersDuring;   // squares rendered before the drag ends
    int rendersAtRelease;
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

const HoldCase kHoldCases[] = {
    {"HeldRefreshesRenderOnceAtTheEnd", 1, true, 3, 1, 0, 1},
    {"NoRefreshNoRenderAtTheEnd", 1, true, 0, 1, 0, 0},
    {"UnheldRefreshesRenderAtOnce", 1, false, 2, 1, 2, 0},
    {"UncheckedBeforeTheEndRendersNothing", 1, true, 2, 0, 0, 0},
    {"UncheckedRefreshesWaitForNothing", 0, true, 2, 1, 0, 0},
};

class MagnifierHold : public ::testing::TestWithParam<HoldCase>, protected test::MagnifierDoc {};

TEST_P(MagnifierHold, RefreshesWaitForTheEndOfTheDrag)
{
    const HoldCase& c = GetParam();
    Image(256, 192, true);
    doc.Magnifier().SetCentre(128, 96);
    doc.Edit().SetSwitch(SwitchId::CheckMGN, c.checkMgn);

    if (c.hold)
        doc.Magnifier().Hold(true);
    for (int i = 0; i < c.refreshes; ++i)
        doc.Commands().OnParametersChanged();
    EXPECT_EQ(host.bitmaps, c.rendersDuring);

    doc.Edit().SetSwitch(SwitchId::CheckMGN, c.checkAtRelease);
    doc.Magnifier().Hold(false);
    EXPECT_EQ(host.bitmaps, c.rendersDuring + c.rendersAtRelease);
    // The held refresh is spent: letting go again renders nothing more.
    doc.Magnifier().Hold(false);
    EXPECT_EQ(host.bitmaps, c.rendersDuring + c.rendersAtRelease);
}

INSTANTIATE_TEST_SUITE_P(Drags, MagnifierHold, ::testing::ValuesIn(kHoldCases),
                         [](const ::testing::TestParamInfo<HoldCase>& drag) { return drag.param.name; });

} // namespace
} // namespace velmo
