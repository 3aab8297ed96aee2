// The idle source of compositors with KDE's older idle protocol (sway 1.7,
// KWin): one timeout object for the first seat, idle after the watched time,
// resumed at the next input.
#include <wayland-client.h>

#include "desktop/idle/wayland/IdleConnection.h"
#include "kde-idle-client-protocol.h"

namespace glimmora::idle {
namespace {

class KdeIdle final : public IdleSource {
  public:
    KdeIdle(std::unique_ptr<IdleConnection> connection, IdleListener* listener)
        : connection_(std::move(connection)), listener_(listener) {}
    // Runs before connection_ is destroyed, so both objects still have a live display to send on.
    ~KdeIdle() override {
        if (timeout_) org_kde_kwin_idle_timeout_release(timeout_);
        if (idle_) org_kde_kwin_idle_destroy(idle_);
    }
    const char* Name() const override { return "org-kde-kwin-idle"; }

    bool Start(unsigned global, unsigned idleMs, std::string& whyNot) {
        idleMs_ = idleMs;
        idle_ = static_cast<org_kde_kwin_idle*>(
            wl_registry_bind(connection_->Registry(), global, &org_kde_kwin_idle_interface, 1));
        Watch();
        return connection_->Attach(whyNot);
    }

    // A new timeout counts its time from now; it goes out before the loop
    // next sleeps.
    void Rearm() override {
        if (timeout_) org_kde_kwin_idle_timeout_release(timeout_);
        Watch();
    }

  private:
    void Watch() {
        timeout_ = org_kde_kwin_idle_get_idle_timeout(idle_, connection_->Seat(), idleMs_);
        org_kde_kwin_idle_timeout_add_listener(timeout_, &listener, this);
    }

    static void OnIdle(void* self, org_kde_kwin_idle_timeout*) {
        static_cast<KdeIdle*>(self)->listener_->OnIdle();
    }
    static void OnResumed(void* self, org_kde_kwin_idle_timeout*) {
        static_cast<KdeIdle*>(self)->listener_->OnActive();
    }
    // Static because libwayland stores only its address; the entries follow the protocol's event
    // order.
    static constexpr org_kde_kwin_idle_timeout_listener listener = {OnIdle, OnResumed};

    std::unique_ptr<IdleConnection> connection_;
    IdleListener* listener_;
    org_kde_kwin_idle* idle_ = nullptr;
    org_kde_kwin_idle_timeout* timeout_ = nullptr;
    unsigned idleMs_ = 0;
};

}  // namespace

std::unique_ptr<IdleSource> OpenKdeIdle(const IdleSourceContext& context, std::string& whyNot) {
    auto connection = IdleConnection::Open(context, whyNot);
    if (!connection) return nullptr;
    const IdleConnection::Global global = connection->Find(org_kde_kwin_idle_interface.name);
    // Find gives name 0 for an interface that was not announced, and binding that would be a
    // protocol error.
    if (global.name == 0) {
        whyNot = "the Wayland compositor offers no org_kde_kwin_idle";
        return nullptr;
    }
    auto source = std::make_unique<KdeIdle>(std::move(connection), context.listener);
    // A failed Start leaves its reason in whyNot, and dropping the source also closes its
    // connection.
    if (!source->Start(global.name, context.idleMs, whyNot)) return nullptr;
    return source;
}

}  // namespace glimmora::idle
