/*
 * Scales the page in this process and sends the results to the window. Draw keeps a pair of images
 * for each distinct place size and converts the page into the one that next_ picks; Send puts that
 * same image at its places and then flips next_. Each Draw therefore needs its Send before the
 * next one: the new page then goes into the other image, while the server may still be reading
 * shared memory of the one just sent.
 */
#include "platform/x11/ClientScaler.h"

#include <algorithm>

namespace glimmora::x11 {

using linux_desktop::ConvertPage;

ClientScaler::ClientScaler(const ScalerTarget& target)
    : target_(target), kind_(BestImageKind(target.display)) {
    // Images are put into the window; a shared pixmap would be of no use.
    if (kind_ == PageImage::Kind::SharedPixmap) kind_ = PageImage::Kind::SharedImage;
}

// The pointer holds until Draw drops that size: when pairs_ grows, only the unique_ptrs move.
ClientScaler::Pair* ClientScaler::Find(int width, int height) {
    for (auto& pair : pairs_) {
        if (pair->width == width && pair->height == height) return pair.get();
    }
    return nullptr;
}

bool ClientScaler::Draw(const platform::PageView& page, const std::uint32_t lookup[256],
                        const std::vector<Rect>& places) {
    // Images of sizes no place has any more go.
    pairs_.erase(std::remove_if(
                     pairs_.begin(), pairs_.end(),
                     [&places](const std::unique_ptr<Pair>& pair) {
                         return std::none_of(places.begin(), places.end(), [&pair](const Rect& p) {
                             return p.width == pair->width && p.height == pair->height;
                         });
                     }),
                 pairs_.end());
    for (const Rect& place : places) {
        // Places of 1280x720, 1280x720 and 800x600 end up with two pairs.
        if (Find(place.width, place.height) != nullptr) continue;
        auto made = std::make_unique<Pair>();
        made->width = place.width;
        made->height = place.height;
        for (PageImage& image : made->images) {
            // On failure the half-made pair goes away with `made`; pairs finished earlier stay,
            // and the next Draw tries the missing sizes again.
            if (!image.Make(target_.display, target_.window, target_.visual, target_.depth,
                            target_.format.bitsPerPixel, place.width, place.height, kind_)) {
                return false;
            }
            kind_ = image.kind();  // a server that refused shared memory once will again
        }
        pairs_.push_back(std::move(made));
    }
    for (auto& pair : pairs_) {
        PageImage& image = pair->images[next_];
        ConvertPage(page, lookup, target_.format, Rect{0, 0, pair->width, pair->height},
                    image.Pixels(), image.Pitch());
    }
    return !pairs_.empty();
}

void ClientScaler::Send(const std::vector<Rect>& places) {
    for (const Rect& place : places) {
        // A size the last Draw did not prepare is passed over.
        if (Pair* pair = Find(place.width, place.height)) {
            pair->images[next_].PutTo(target_.window, target_.gc, place.x, place.y);
        }
    }
    next_ ^= 1;
}

}  // namespace glimmora::x11
