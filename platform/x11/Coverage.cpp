#include "platform/x11/Coverage.h"

#include <algorithm>

namespace glimmora::x11 {

namespace {

// Edges in long long: a window's far edge may lie past what an int holds.
struct Box {
    long long left, top, right, bottom;
};

Box BoxOf(const Rect& r) {
    return Box{r.x, r.y, static_cast<long long>(r.x) + r.width,
               static_cast<long long>(r.y) + r.height};
}

// What is left of `piece` once `cover` is taken away: up to four boxes (the
// bands above and below the cover, and the parts beside it between them).
void Subtract(const Box& piece, const Box& cover, std::vector<Box>& left) {
    const long long top = std::max(piece.top, cover.top);
    const long long bottom = std::min(piece.bottom, cover.bottom);
    const long long leftEdge = std::max(piece.left, cover.left);
    const long long rightEdge = std::min(piece.right, cover.right);
    if (top >= bottom || leftEdge >= rightEdge) {
        left.push_back(piece);  // they do not meet
        return;
    }
    if (piece.top < top) left.push_back(Box{piece.left, piece.top, piece.right, top});
    if (bottom < piece.bottom) left.push_back(Box{piece.left, bottom, piece.right, piece.bottom});
    if (piece.left < leftEdge) left.push_back(Box{piece.left, top, leftEdge, bottom});
    if (rightEdge < piece.right) left.push_back(Box{rightEdge, top, piece.right, bottom});
}

}  // namespace

bool CoveredBy(const Rect& area, const std::vector<Rect>& covers) {
    if (area.Empty()) return true;
    // The common case (a locker, a full-screen window) needs no pieces, and
    // is found however many small windows lie about.
    const Box whole = BoxOf(area);
    for (const Rect& cover : covers) {
        const Box box = BoxOf(cover);
        if (box.left <= whole.left && box.top <= whole.top && box.right >= whole.right &&
            box.bottom >= whole.bottom) {
            return true;
        }
    }
    std::vector<Box> left{whole};
    std::vector<Box> next;
    for (const Rect& cover : covers) {
        if (cover.Empty()) continue;
        const Box box = BoxOf(cover);
        next.clear();
        for (const Box& piece : left) Subtract(piece, box, next);
        left.swap(next);
        if (left.empty()) return true;
        if (left.size() > kMostPiecesFollowed) return false;
    }
    return false;
}

}  // namespace glimmora::x11
