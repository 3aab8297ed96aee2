// Scaling in the program: the page converted and scaled (nearest neighbour,
// as the server would) into an image of each place's size, sent with a put.
// Places of the same size share their images. Used where the server cannot
// scale (no XRender), or when GLIMMORA_NO_XRENDER asks for it.
#pragma once

#include <memory>
#include <vector>

#include "platform/x11/PageImage.h"
#include "platform/x11/Scaler.h"

namespace glimmora::x11 {

class ClientScaler final : public Scaler {
  public:
    explicit ClientScaler(const ScalerTarget& target);
    bool Draw(const platform::PageView& page, const std::uint32_t lookup[256],
              const std::vector<Rect>& places) override;
    void Send(const std::vector<Rect>& places) override;

  private:
    struct Pair {
        int width, height;
        PageImage images[2];
    };
    Pair* Find(int width, int height);

    ScalerTarget target_;
    PageImage::Kind kind_;
    std::vector<std::unique_ptr<Pair>> pairs_;
    int next_ = 0;
};

}  // namespace glimmora::x11
