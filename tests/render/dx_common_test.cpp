/*
 * Checks how pixel formats and a full-screen mode are chosen, and how device results become text
 * or exceptions. The format tests build a table of supported formats by hand and pass it in with
 * an amount of free memory and a budget, so no device is needed. The mode tests likewise pass in
 * the list of modes and the desktop's mode. Errors are compared by their full text, so rewording a
 * message breaks these tests.
 */
#include "engine/render/dx_common.h"

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

// Builds the support table from two lists of format numbers, which serve directly as indexes. A
// format that is not listed keeps the table's default, and the tests below count on that meaning
// unsupported.
TFormatSupport Support(std::initializer_list<uint8_t> textures,
                       std::initializer_list<uint8_t> targets) {
    TFormatSupport s;
    for (uint8_t f : textures)
        s.texture[f] = true;
    for (uint8_t f : targets)
        s.renderTarget[f] = true;
    return s;
}

TEST(ChoosePixelFormats, ByMemoryAndSupport) {
    const TFormatSupport full =
        Support({FmtA8R8G8B8, FmtA4R4G4B4, FmtX8R8G8B8, FmtR5G6B5, FmtX1R5G5B5},
                {FmtA8R8G8B8, FmtX8R8G8B8, FmtR5G6B5, FmtA4R4G4B4});
    const TChosenFormats plenty = ChooseFormatsFor(full, 256u << 20, 60);
    EXPECT_EQ(plenty.trueColorAlpha, FmtA8R8G8B8);
    EXPECT_EQ(plenty.trueColorAlphaLow, FmtA4R4G4B4);
    EXPECT_EQ(plenty.trueColor, FmtX8R8G8B8);
    EXPECT_EQ(plenty.trueColorLow, FmtR5G6B5);
    EXPECT_EQ(plenty.indexed, FmtX8R8G8B8);
    EXPECT_EQ(plenty.alphaNormal, FmtA8R8G8B8);
    EXPECT_EQ(plenty.alphaLow, FmtA4R4G4B4);
    EXPECT_EQ(plenty.normal, FmtR5G6B5);
    EXPECT_EQ(plenty.high, FmtX8R8G8B8);
    // 16 MB free and a budget of 32: the first 16-bit format, the scarce choices.
    const TChosenFormats scarce = ChooseFormatsFor(full, 16u << 20, 32);
    EXPECT_EQ(scarce.trueColor, FmtR5G6B5);
    EXPECT_EQ(scarce.trueColorAlpha, FmtA4R4G4B4);
    EXPECT_EQ(scarce.indexed, FmtR5G6B5);
    EXPECT_EQ(scarce.indexedAlpha, FmtA4R4G4B4);
    // Without A8R8G8B8 textures.
    const TChosenFormats noArgb =
        ChooseFormatsFor(Support({FmtA4R4G4B4, FmtR5G6B5}, {}), 256u << 20, 60);
    EXPECT_EQ(noArgb.trueColorAlpha, FmtA4R4G4B4);
    EXPECT_EQ(noArgb.trueColorAlphaLow, FmtA4R4G4B4);
    // 0 stands for no format. A4R4G4B4 is a supported texture here, but the list of render targets
    // is empty.
    EXPECT_EQ(noArgb.alphaNormal, 0);
    try {
        // With no alpha format at all the choice throws instead of returning zeros. ADD_FAILURE is
        // reached only when nothing was thrown.
        ChooseFormatsFor(Support({FmtR5G6B5}, {}), 256u << 20, 60);
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "No available pixel formats with alpha!");
    }
}

TEST(FullScreenMode, SmallestFitWithTheDesktopsShape) {
    const TDisplayMode desktop{1600, 1200, 60, DevFmtX8R8G8B8};
    TDisplayMode chosen;
    // Both modes have the desktop's 4:3 shape and hold 800 x 600, so the smaller wins although it
    // comes second in the list.
    ASSERT_TRUE(
        TDXCommon::ChooseFullScreenMode({{1024, 768}, {800, 600}}, desktop, 800, 600, chosen));
    EXPECT_EQ(chosen.width, 800);
    // 1280 x 1024 is 5:4 and drops out. The picture is centred in 1024 x 768, which gives (1024 -
    // 800) / 2 = 112 and (768 - 600) / 2 = 84.
    ASSERT_TRUE(
        TDXCommon::ChooseFullScreenMode({{1024, 768}, {1280, 1024}}, desktop, 800, 600, chosen));
    EXPECT_EQ(chosen.width, 1024);  // centred: offset (112, 84)
    // 1280 x 720 is large enough but has another shape than the desktop, and there is no fallback
    // to a mode that merely fits.
    EXPECT_FALSE(TDXCommon::ChooseFullScreenMode({{1280, 720}}, desktop, 800, 600, chosen));
}

TEST(DeviceResult, TextsAndCheck) {
    EXPECT_EQ(ErrorText(DevErrDeviceLost),
              "The device is lost and cannot be restored at the current time, so rendering is not "
              "possible.");
    // Unknown result codes get a general text, while an unknown format number gets an empty name.
    // Neither throws.
    EXPECT_EQ(ErrorText(-5), "Unrecognized Error");
    EXPECT_EQ(FormatName(DevFmtA4R4G4B4), "A4R4G4B4");
    EXPECT_EQ(FormatName(DevFmtDXT5), "DXT5");
    EXPECT_EQ(FormatName(12345), "");
    // A good result must pass silently; an exception here would fail the test.
    CheckResult(DevOk, "fine");
    try {
        // The message is the caller's text, a fixed middle part and the ErrorText of the code,
        // joined in that order.
        CheckResult(DevErrOutOfVideoMemory, "Create VB partbuf");
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(),
                  "Create VB partbuf DX method returned error: Direct3D does not have enough "
                  "display memory "
                  "to perform the operation.");
    }
}

}  // namespace
}  // namespace orv
