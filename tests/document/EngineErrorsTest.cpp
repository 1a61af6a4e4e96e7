// The layers below the document return their errors and show nothing; the
// document shows each one as its message box, once, naming the file.
#include "develop/colour/ColorManagement.h"
#include "document/VelmoDoc.h"
#include "params/FeatureFiles.h"
#include "platform/core/MessageBox.h"
#include "res/IccProfiles.h"
#include "support/RafBuilder.h"
#include "tests/document/SideFileTestEnv.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmo {
namespace {

// The base fixture supplies dir and the recorded message boxes; every document of the test is
// built on this host.
class EngineErrors : public test::SideFileTest {
protected:
    test::SideFileHost host;
};

TEST_F(EngineErrors, TheDocumentShowsWhatTheEngineReturns)
{
    const BuiltInIccProfile& srgb = kBuiltInIccProfiles[0];
    const std::vector<uint8_t> whole(srgb.data, srgb.data + srgb.size);
    const std::string shortProfile = dir.File("short.icc");
    const std::string junkProfile = dir.File("junk.icm");
    const std::string noKeys = dir.File("no keys.VMW");
    // missing-dir is never created, so writes into it fail.
    const std::string unwritable = dir.File("missing-dir/x");
    // The first 127 bytes of a built-in profile, refused as too short.
    ASSERT_TRUE(test::WriteFile(shortProfile, std::vector<uint8_t>(whole.begin(), whole.begin() + 127)));
    ASSERT_TRUE(test::WriteFile(junkProfile, std::vector<uint8_t>(300, 7)));
    // A settings section without any of the keys a white-balance file is read for.
    ASSERT_TRUE(test::WriteText(noKeys, "[Settings]\r\nOther=1\r\n"));

    struct Case {
        const char* name;
        std::function<void(CVelmoDoc&)> act;
        std::string expected;
    };
    const Case cases[] = {
        {"profile cut short", [&](CVelmoDoc& doc) { doc.OnOpenDocument(shortProfile); },
         ProfileRefusalText(ProfileStatus::TooShort, shortProfile)},
        {"not a profile", [&](CVelmoDoc& doc) { doc.OnOpenDocument(junkProfile); },
         ProfileRefusalText(ProfileStatus::Invalid, junkProfile)},
        {"display profile not a profile", [&](CVelmoDoc& doc) { doc.Commands().OpenDisplayProfile(junkProfile); },
         ProfileRefusalText(ProfileStatus::Invalid, junkProfile)},
        {"white balance without its keys", [&](CVelmoDoc& doc) { doc.OnOpenDocument(noKeys); },
         FileReadFailureText(noKeys)},
        {"lens file not written", [&](CVelmoDoc& doc) { doc.Files().OnSaveLensCorrectionAs(unwritable + ".VML"); },
         FileWriteFailureText(unwritable + ".VML")},
        {"parameters not written", [&](CVelmoDoc& doc) { doc.Files().OnSaveParametersAs(unwritable + ".VMR"); },
         FileWriteFailureText(unwritable + ".VMR")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-empty expected text keeps the comparison from passing on an empty message.
        ASSERT_FALSE(c.expected.empty());
        CVelmoDoc doc(&host);
        // Cleared after construction so that only what the action shows is counted.
        messages.calls.clear();
        c.act(doc);
        // Each refusal is shown exactly once, as an OK box with the exclamation icon.
        ASSERT_EQ(messages.calls.size(), 1u);
        EXPECT_EQ(messages.calls[0].text, c.expected);
        EXPECT_EQ(messages.calls[0].type, unsigned(MB_OK | MB_ICONEXCLAMATION));
    }
}

} // namespace
} // namespace velmo
