// Scaling in the X server (XRender): the page is converted through the
// palette at its own size, once per tick, into a picture the server reads
// (a pixmap in shared memory where it can, else an image put into a pixmap),
// and composited onto each place with a scaling transform and the nearest
// filter. The program's work and memory stay those of one page whatever the
// screen; on a server with a GPU the scaling is the GPU's.
#pragma once

#include "platform/x11/XHeaders.h"

#include <memory>
#include <vector>

#include "platform/x11/PageImage.h"
#include "platform/x11/Scaler.h"

namespace glimmora::x11 {

class ServerScaler final : public Scaler {
  public:
    // Null when the server has no XRender or no picture format for the window.
    static std::unique_ptr<Scaler> Make(const ScalerTarget& target);
    ~ServerScaler() override;
    ServerScaler(const ServerScaler&) = delete;
    ServerScaler& operator=(const ServerScaler&) = delete;

    bool Draw(const platform::PageView& page, const std::uint32_t lookup[256],
              const std::vector<Rect>& places) override;
    void Send(const std::vector<Rect>& places) override;

  private:
    struct Buffer {
        PageImage image;
        Pixmap pixmap = 0;  // the page on the server (the shared one, or our own)
        Picture picture = 0;
    };
    ServerScaler(const ScalerTarget& target, XRenderPictFormat* format, Picture window);
    bool MakeBuffers(int width, int height);
    void FreeBuffers();

    ScalerTarget target_;
    XRenderPictFormat* format_;
    Picture window_;
    Buffer buffers_[2];
    int next_ = 0;
};

}  // namespace glimmora::x11
