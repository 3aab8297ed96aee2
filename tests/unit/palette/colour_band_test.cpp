/*
 * Checks how a colour band builds its 254 slots and how its state moves on with each Advance. A
 * tick shows the blend of two colours as a hill of brightness, then steps the blend, the offset
 * and the direction countdown. New colours and directions come from the random generator all bands
 * share, so the order of seeding, construction and ticks decides the results. Construction itself
 * draws and advances, which is why tests set the fields afterwards.
 */
#include "palette/ColourBand.h"

#include <gtest/gtest.h>

#include "palette/Random.h"

namespace {

struct Rgb {
    int red, green, blue;
};

Rgb SlotOf(const ColourBand& band, int k) {
    return {band.slots[k].red, band.slots[k].green, band.slots[k].blue};
}

void ExpectSlot(const ColourBand& band, int k, Rgb want) {
    const Rgb got = SlotOf(band, k);
    EXPECT_EQ(got.red, want.red) << "slot " << k;
    EXPECT_EQ(got.green, want.green) << "slot " << k;
    EXPECT_EQ(got.blue, want.blue) << "slot " << k;
}

// A band with chosen colours and state, its hill rebuilt by one Advance.
ColourBand BandWith(ColourRef from, ColourRef to, int blendPos = 0) {
    // The constructor has already used up draws and ticked once, so the fields are overwritten
    // before the Advance that rebuilds the slots. That Advance blends with blendPos as given here
    // and only then steps it.
    ColourBand band;
    band.fromColour = from;
    band.toColour = to;
    band.blendPos = blendPos;
    band.countdown = 100;  // no direction draw
    band.Advance();
    return band;
}

TEST(ColourBand, ConstructionDrawsTwoColoursAndAdvancesOnce) {
    glimmora::SeedRandom(1);
    ColourBand band;
    // Seed 1 draws 41 and then 18467. Integer division makes them entries 0 (451 / 32767) and 6
    // (203137 / 32767).
    EXPECT_EQ(band.fromColour, ColourTable[41 * 11 / 32767]);
    EXPECT_EQ(band.toColour, ColourTable[18467 * 11 / 32767]);
    EXPECT_EQ(band.halfWidth, 80);
    EXPECT_EQ(band.blendSteps, 20);
    EXPECT_EQ(band.blendPos, 1);
    EXPECT_EQ(band.offset, 1);
    EXPECT_EQ(band.direction, 1);
    EXPECT_EQ(band.countdown, 29);
}

TEST(ColourBand, FourBandsFromSeedOneStartWithTheDocumentedColours) {
    glimmora::SeedRandom(1);
    ColourBand bands[4];
    // Each band takes two draws, start colour first, and the next band goes on where the last
    // stopped. Band 1 gets 6334 and 26500, hence entries 2 and 8. One extra draw in the
    // constructor would shift all later bands.
    const int expected[4][2] = {{0, 6}, {2, 8}, {6, 5}, {3, 9}};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(bands[b].fromColour, ColourTable[expected[b][0]]) << "band " << b;
        EXPECT_EQ(bands[b].toColour, ColourTable[expected[b][1]]) << "band " << b;
    }
}

// The rising ramp fills slots 47 to 126 and the falling one 127 to 206, 80 each, with 255 * k / 80
// truncated. Slot 86 is k = 40: 10200 / 80 = 127.
TEST(ColourBand, WhiteHillHasRampsPeakAndBlackEnds) {
    const ColourBand band = BandWith(0xFFFFFF, 0xFFFFFF);
    struct Case {
        int slot;
        int value;
    } cases[] = {{0, 0},     {46, 0},   {47, 3},    {86, 127}, {126, 255},
                 {127, 255}, {206, 3},  {207, 0},   {253, 0}};
    for (const Case& c : cases) ExpectSlot(band, c.slot, {c.value, c.value, c.value});
    for (int k = 0; k <= 46; ++k) ExpectSlot(band, k, {0, 0, 0});
    for (int k = 207; k <= 253; ++k) ExpectSlot(band, k, {0, 0, 0});
    // The ramps mirror each other about the peak.
    for (int k = 1; k <= 80; ++k) {
        const Rgb rising = SlotOf(band, 46 + k);
        const Rgb falling = SlotOf(band, 207 - k);
        EXPECT_EQ(rising.red, 255 * k / 80);
        EXPECT_EQ(falling.red, rising.red);
    }
}

TEST(ColourBand, BlendTruncatesEachPartSeparately) {
    struct Case {
        ColourRef from, to;
        int blendPos;
        int red;
    } cases[] = {
        {0x0000FF, 0x000000, 1, 242},  // 255*19/20 + 0
        {0x0000FF, 0x0000FF, 1, 254},  // 242 + 12, not 255
        {0x0000FF, 0x000000, 0, 255},  // t = 0 is the start colour
    };
    for (const Case& c : cases) {
        const ColourBand band = BandWith(c.from, c.to, c.blendPos);
        // Slot 126 is the top of the rising ramp, where the blended colour appears at full
        // strength. Red is the low byte of a ColourRef, so 0x0000FF is pure red.
        EXPECT_EQ(band.slots[126].red, c.red) << "blendPos " << c.blendPos;
    }
}

// In slot 127 each part is raised to at least 120 on its own: red 200 stays while green and blue
// go from 0 to 120. Slot 126 has the same height on the hill but keeps the plain blend.
TEST(ColourBand, PeakSlotIsFlooredToGreyButItsTwinIsNot) {
    const ColourBand black = BandWith(0x000000, 0x000000);
    for (int k = 0; k <= 253; ++k) {
        ExpectSlot(black, k, k == 127 ? Rgb{120, 120, 120} : Rgb{0, 0, 0});
    }
    const ColourBand mixed = BandWith(0x0000C8, 0x0000C8);  // red 200
    ExpectSlot(mixed, 127, {200, 120, 120});
    ExpectSlot(mixed, 126, {200, 0, 0});
}

TEST(ColourBand, FourthByteOfASlotIsNeverWritten) {
    ColourBand band = BandWith(0xFFFFFF, 0xFFFFFF);
    // Slot 100 lies on the rising ramp, so the next Advance does rewrite its three colour parts
    // around this marker.
    band.slots[100].unused = 0xAB;
    band.Advance();
    EXPECT_EQ(band.slots[100].unused, 0xAB);
}

TEST(ColourBand, DriftWrapsAtTheEnds) {
    struct Case {
        // The wrap is tested after the step, and reaching 254 either way gives 0. So 253 + 1
        // becomes 0, while 254 - 1 is 253 and stays.
        int offset, direction, after;
    } cases[] = {{253, 1, 0}, {-253, -1, 0}, {0, -1, -1}, {252, 1, 253}, {254, -1, 253}};
    for (const Case& c : cases) {
        ColourBand band;
        band.offset = c.offset;
        band.direction = c.direction;
        band.countdown = 100;
        band.Advance();
        EXPECT_EQ(band.offset, c.after) << c.offset << " + " << c.direction;
    }
}

TEST(ColourBand, EndOfBlendMovesTargetToStartAndDrawsANewTarget) {
    ColourBand band;
    band.fromColour = ColourTable[1];
    band.toColour = ColourTable[7];
    band.blendPos = 19;
    band.countdown = 100;
    // Seeding has to follow the construction, whose own draws would otherwise take the 41.
    glimmora::SeedRandom(1);  // next draw 41 -> entry 0
    band.Advance();
    EXPECT_EQ(band.blendPos, 0);
    EXPECT_EQ(band.fromColour, ColourTable[7]);
    EXPECT_EQ(band.toColour, ColourTable[41 * 11 / 32767]);
    // The tick that ends a blend still shows its last step.
    EXPECT_EQ(band.slots[126].red, 255 * 1 / 20 + 0);
    // The expected parts rest on entry 1 having red 255 and no blue, and entry 7 the reverse: at
    // step 19 of 20 that leaves red 12 and blue 242.
    EXPECT_EQ(band.slots[126].blue, 0 + 255 * 19 / 20);
}

TEST(ColourBand, DirectionCountdownRedrawsTheDirection) {
    for (uint32_t seed = 1; seed < 40; ++seed) {
        ColourBand band;
        band.countdown = 1;
        band.blendPos = 0;
        glimmora::SeedRandom(seed);
        // Looks at the two draws ahead, then seeds again so that Advance meets the same ones: the
        // first sets the countdown, the second the direction by being odd or even. With seed 1
        // that is 60 + 41 * 120 / 32767 = 60, and 18467 is odd, so 1. A blendPos of 0 keeps a
        // colour draw from coming between.
        const int first = glimmora::NextRandom();
        const int second = glimmora::NextRandom();
        glimmora::SeedRandom(seed);
        band.Advance();
        EXPECT_EQ(band.countdown, 60 + first * 120 / 32767);
        EXPECT_GE(band.countdown, 60);
        EXPECT_LE(band.countdown, 180);
        EXPECT_EQ(band.direction, second % 2 == 1 ? 1 : -1);
    }
    ColourBand band;
    band.countdown = 2;
    band.direction = -1;
    const uint32_t before = glimmora::RandomState();
    band.blendPos = 0;
    band.Advance();
    EXPECT_EQ(band.countdown, 1);
    EXPECT_EQ(band.direction, -1);
    EXPECT_EQ(glimmora::RandomState(), before) << "no draw when nothing ran out";
}

}  // namespace
