// Whether other windows cover all of one of ours: the rule on rectangles,
// apart from the server, so it is tested on its own (WindowsAbove.h asks the
// server for the rectangles).
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/Rect.h"

namespace glimmora::x11 {

// More pieces than this left uncovered and the answer is "not covered": a
// saver that goes on drawing under a heap of small windows is the safe way
// to be wrong, and the work stays bounded.
constexpr std::size_t kMostPiecesFollowed = 4096;

// True when the union of `covers` holds every pixel of `area`. An empty area
// is covered (there is nothing of it to see); empty covers add nothing.
bool CoveredBy(const Rect& area, const std::vector<Rect>& covers);

}  // namespace glimmora::x11
