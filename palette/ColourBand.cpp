#include "palette/ColourBand.h"

#include "palette/Random.h"

namespace {

ColourRef RandomTableColour() {
    return ColourTable[glimmora::RandomUpTo(ColourTableSize - 1)];
}

// One channel of the blend: both parts truncate separately, so a blend from
// a colour to itself can dip by one on the way.
int BlendChannel(int from, int to, int steps, int pos) {
    return from * (steps - pos) / steps + to * pos / steps;
}

void SetSlot(ColourSlot& slot, int red, int green, int blue) {
    slot.red = static_cast<uint8_t>(red);
    slot.green = static_cast<uint8_t>(green);
    slot.blue = static_cast<uint8_t>(blue);
}

}  // namespace

ColourBand::ColourBand()
    : halfWidth(80),
      blendSteps(20),
      blendPos(0),
      offset(0),
      direction(1),
      countdown(30),
      slots{} {
    fromColour = RandomTableColour();
    toColour = RandomTableColour();
    Advance();
}

void ColourBand::Advance() {
    // Peak colour of this tick.
    const int peakRed = BlendChannel(RedOf(fromColour), RedOf(toColour), blendSteps, blendPos);
    const int peakGreen =
        BlendChannel(GreenOf(fromColour), GreenOf(toColour), blendSteps, blendPos);
    const int peakBlue = BlendChannel(BlueOf(fromColour), BlueOf(toColour), blendSteps, blendPos);

    // Black outside the hill.
    const int w = halfWidth;
    for (int j = 0; j < 127 - w; ++j) {
        SetSlot(slots[126 - w - j], 0, 0, 0);
        SetSlot(slots[127 + w + j], 0, 0, 0);
    }

    // The two ramps up to the peak (slots 126 and 127 both hold it).
    for (int k = 1; k <= w; ++k) {
        const int red = peakRed * k / w;
        const int green = peakGreen * k / w;
        const int blue = peakBlue * k / w;
        SetSlot(slots[126 - w + k], red, green, blue);
        SetSlot(slots[127 + w - k], red, green, blue);
    }

    // Slot 127 never goes darker than grey, so even a black band shows a
    // faint line.
    ColourSlot& top = slots[127];
    if (top.red < 120) top.red = 120;
    if (top.green < 120) top.green = 120;
    if (top.blue < 120) top.blue = 120;

    if (++blendPos >= blendSteps) {
        blendPos = 0;
        fromColour = toColour;
        toColour = RandomTableColour();
    }

    // The palette reads slots modulo 254, so resetting at +-254 is seamless.
    offset += direction;
    if (offset >= 254 || offset <= -254) offset = 0;

    if (--countdown <= 0) {
        countdown = 60 + glimmora::RandomUpTo(120);
        direction = (glimmora::NextRandom() % 2 == 1) ? 1 : -1;
    }
}
