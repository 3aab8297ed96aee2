/*
 * Checks UpdatePalette, which advances four colour bands, adds them up into entries 1 to 254,
 * subtracts the fade level and loads the palette. The arithmetic tests place the bands with
 * SetBand, run an update and read engine->entries through Entry. In the cases here, entry e shows
 * slot (e - 1 + offset) mod 254 of a band. An update moves the bands, so a test that needs exact
 * positions places them again before the next one. The later tests read the recorded display calls
 * and make each of the two calls fail in turn.
 */
#include "EngineFixture.h"
#include "SourceLines.h"

namespace engine_test {
namespace {

// Components are ints rather than bytes, so a failed comparison prints numbers instead of
// characters.
struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb& o) const {
        return red == o.red && green == o.green && blue == o.blue;
    }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

class PaletteTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(InitAt(100), 1);
        headless::ClearCalls();
    }

    // Sets a band so that after its next Advance it shows `colour` at its
    // peak and sits at `offsetAfter`, drifting without a direction change.
    void SetBand(int b, ColourRef colour, int offsetAfter) {
        ColourBand& band = engine->bands[b];
        // Equal ends make the blend give the same colour whatever blendPos becomes.
        band.fromColour = colour;
        band.toColour = colour;
        band.blendPos = 0;
        band.direction = 1;
        // UpdatePalette advances the band before using it, and direction 1 adds one to the offset.
        band.offset = offsetAfter - 1;
        band.countdown = 1000;
    }

    Rgb Entry(int e) const {
        const PALETTEENTRY& p = engine->entries[e];
        return {p.peRed, p.peGreen, p.peBlue};
    }
};

TEST_F(PaletteTest, OneBandAddsFourFifthsOfItsSlotTruncated) {
    // The components show the truncation: 5 * 4 / 5 is exactly 4, 4 * 4 / 5 drops from 3.2 to 3,
    // and 255 gives 204. At offset 100 the black bands bring slot 127 to entry 28 (27 + 100),
    // where 3 x 96 = 288 is capped at 255.
    SetBand(0, RGB(5, 4, 255), 0);
    // Black bands still show a grey peak slot; keep it far from entry 127.
    for (int b = 1; b < 4; ++b) SetBand(b, 0x000000, 100);
    engine->fadeLevel = 0;
    ASSERT_EQ(engine->UpdatePalette(), 1);
    // With offset 0, entry 127 shows slot 126: the peak, never floored.
    EXPECT_EQ(Entry(127), (Rgb{4, 3, 204}));
    // Entry 128 shows slot 127, floored to grey before it is weighted.
    EXPECT_EQ(Entry(128), (Rgb{96, 96, 204}));
    // The three black bands' grey slots add up at one entry.
    EXPECT_EQ(Entry(28), (Rgb{255, 255, 255}));
    EXPECT_EQ(Entry(1), (Rgb{0, 0, 0}));
}

TEST_F(PaletteTest, OverlappingWhiteBandsSaturateAndTheEndsStayBlack) {
    for (int b = 0; b < 4; ++b) SetBand(b, 0xFFFFFF, 0);
    engine->fadeLevel = 0;
    ASSERT_EQ(engine->UpdatePalette(), 1);
    EXPECT_EQ(Entry(128), (Rgb{255, 255, 255}));
    EXPECT_EQ(Entry(87), (Rgb{255, 255, 255})) << "4 x 101 saturates";
    // Each band is truncated before the sum; adding first would give 48 / 5 = 9.
    EXPECT_EQ(Entry(48), (Rgb{8, 8, 8})) << "slot 47 holds 3; 4 x (12 / 5)";
    EXPECT_EQ(Entry(1), (Rgb{0, 0, 0}));
    EXPECT_EQ(Entry(254), (Rgb{0, 0, 0}));
}

// The rotation wraps over 254 entries, not 256: at offset 127, entry 254 shows slot (253 + 127) -
// 254 = 126.
TEST_F(PaletteTest, OffsetRotatesTheBandAgainstTheEntries) {
    struct Case {
        int offset;
        int peakEntry;  // the entry that shows slot 126
    } cases[] = {{0, 127}, {-1, 128}, {1, 126}, {127, 254}, {-126, 253}};
    for (const Case& c : cases) {
        SetBand(0, RGB(200, 0, 0), c.offset);
        for (int b = 1; b < 4; ++b) SetBand(b, 0x000000, 100);
        engine->fadeLevel = 0;
        ASSERT_EQ(engine->UpdatePalette(), 1);
        EXPECT_EQ(Entry(c.peakEntry).red, 160) << "offset " << c.offset;
        const int before = c.peakEntry == 1 ? 254 : c.peakEntry - 1;
        // The slot before the peak is one eightieth dimmer: 200 * 79 / 80 = 197, and 197 * 4 / 5 =
        // 157.
        EXPECT_EQ(Entry(before).red, 200 * 79 / 80 * 4 / 5) << "offset " << c.offset;
    }
}

TEST_F(PaletteTest, FadeSubtractsFromEveryComponentDownToBlack) {
    for (int b = 0; b < 4; ++b) SetBand(b, 0xFFFFFF, 0);
    engine->fadeLevel = 255;
    ASSERT_EQ(engine->UpdatePalette(), 1);
    for (int e = 1; e <= 254; ++e) ASSERT_EQ(Entry(e), (Rgb{0, 0, 0})) << "entry " << e;

    // The first update has moved the bands, so they are placed again to get the same picture.
    for (int b = 0; b < 4; ++b) SetBand(b, 0xFFFFFF, 0);
    engine->fadeLevel = 100;
    ASSERT_EQ(engine->UpdatePalette(), 1);
    // The sum is capped before the fade is subtracted: 4 x 204 = 816 becomes 255, then 155. Entry
    // 48 would be 8 - 100, which must stop at 0 rather than wrap round in a byte.
    EXPECT_EQ(Entry(128), (Rgb{155, 155, 155}));
    EXPECT_EQ(Entry(48), (Rgb{0, 0, 0}));
}

TEST_F(PaletteTest, EntriesZeroAndTwoFiftyFiveAreNeverWritten) {
    engine->entries[0] = PALETTEENTRY{9, 8, 7, 6};
    engine->entries[255] = PALETTEENTRY{1, 2, 3, 4};
    engine->fadeLevel = 0;
    for (int tick = 0; tick < 5; ++tick) ASSERT_EQ(engine->UpdatePalette(), 1);
    EXPECT_EQ(engine->entries[0].peRed, 9);
    EXPECT_EQ(engine->entries[0].peFlags, 6);
    EXPECT_EQ(engine->entries[255].peBlue, 3);
    EXPECT_EQ(engine->entries[255].peFlags, 4);
    for (int e = 1; e <= 254; ++e) EXPECT_EQ(engine->entries[e].peFlags, 0);
}

TEST_F(PaletteTest, WaitsForTheBlankThenLoadsAllEntries) {
    engine->fadeLevel = 0;
    ASSERT_EQ(engine->UpdatePalette(), 1);
    std::vector<std::string> names;
    for (const auto& call : headless::Calls()) names.push_back(call.name);
    EXPECT_EQ(names, (std::vector<std::string>{"IDirectDraw::WaitForVerticalBlank",
                                               "IDirectDrawPalette::SetEntries"}));
    // The arguments are flags, first entry and count. The load covers entries 0 and 255 too,
    // although the update does not write them.
    const auto load = headless::CallsNamed("IDirectDrawPalette::SetEntries")[0];
    EXPECT_EQ(load.args[0], "0");
    EXPECT_EQ(load.args[1], "0");
    EXPECT_EQ(load.args[2], "256");
    const PALETTEENTRY* shown = headless::ShownPalette();
    ASSERT_NE(shown, nullptr);
    for (int e = 0; e < 256; ++e) {
        EXPECT_EQ(shown[e].peRed, engine->entries[e].peRed);
        EXPECT_EQ(shown[e].peBlue, engine->entries[e].peBlue);
    }
}

// The marker is a piece of the engine's source text from which LineOf finds the line the report
// must name, so the tests hold no line numbers. The count is how many full loads are recorded: a
// failed wait returns before the load.
struct PaletteFault {
    const char* call;
    const char* marker;
    int setEntriesCalls;
};

class PaletteFailure : public PaletteTest, public ::testing::WithParamInterface<PaletteFault> {};

TEST_P(PaletteFailure, IsReportedAtItsOwnCallSite) {
    const PaletteFault& fault = GetParam();
    headless::FailCall(fault.call, DDERR_SURFACELOST);
    const int bandOffset = engine->bands[0].offset;
    EXPECT_EQ(engine->UpdatePalette(), 0);
    // The bands move before the first display call, so a failed update still uses up one step of
    // their drift.
    EXPECT_NE(engine->bands[0].offset, bandOffset) << "bands advance anyway";
    EXPECT_EQ(engine->lastResult, DDERR_SURFACELOST);
    int loads = 0;  // the report loads 16 entries of its own; count the 256-entry loads
    for (const auto& call : headless::CallsNamed("IDirectDrawPalette::SetEntries")) {
        loads += call.args.size() > 2 && call.args[2] == "256";
    }
    EXPECT_EQ(loads, fault.setEntriesCalls);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text,
              "DirectDraw error = DDERR_SURFACELOST\nSource file: engine/Glimmora.cpp\nLine no: " +
                  std::to_string(LineOf(fault.marker)));
    EXPECT_EQ(engine->UpdatePalette(), 1) << "the next call starts afresh";
}

INSTANTIATE_TEST_SUITE_P(
    BothCalls, PaletteFailure,
    ::testing::Values(
        PaletteFault{"IDirectDraw::WaitForVerticalBlank", "WaitForVerticalBlank(", 0},
        // The failing load itself is recorded once, answered by the fault.
        PaletteFault{"IDirectDrawPalette::SetEntries", "ddpalette->SetEntries(", 1}),
    [](const ::testing::TestParamInfo<PaletteFault>& info) {
        return std::string(info.param.marker).find("Wait") == 0 ? "Wait" : "Load";
    });

}  // namespace
}  // namespace engine_test
