// The idle source of compositors with the standard idle notification
// (KWin 5.27, sway 1.8 and later): one notification object for the first
// seat, idled after the watched time, resumed at the next input.
#include <wayland-client.h>

#include "desktop/idle/wayland/IdleConnection.h"
#include "ext-idle-notify-v1-client-protocol.h"

namespace glimmora::idle {
namespace {

class ExtIdleNotifier final : public IdleSource {
  public:
    ExtIdleNotifier(std::unique_ptr<IdleConnection> connection, IdleListener* listener)
        : connection_(std::move(connection)), listener_(listener) {}
    // The body runs before the members are destroyed, so both objects go while connection_ still
    // holds the display open. The null checks cover a source whose Start never ran.
    ~ExtIdleNotifier() override {
        if (notification_) ext_idle_notification_v1_destroy(notification_);
        if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
    }
    const char* Name() const override { return "ext-idle-notify-v1"; }

    // Takes the registry name of the notifier and keeps idleMs, since Rearm needs it again. False
    // leaves whyNot set by Attach, whose round trip brings out a refused bind or watch before the
    // source is handed on.
    bool Start(unsigned global, unsigned idleMs, std::string& whyNot) {
        idleMs_ = idleMs;
        notifier_ = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(connection_->Registry(), global, &ext_idle_notifier_v1_interface, 1));
        Watch();
        return connection_->Attach(whyNot);
    }

    // A new notification counts its time from now; it goes out before the
    // loop next sleeps.
    void Rearm() override {
        // The old notification goes first: left alive, it would keep reporting to the same
        // listener beside the new one, with no pointer left to destroy it by.
        if (notification_) ext_idle_notification_v1_destroy(notification_);
        Watch();
    }

  private:
    void Watch() {
        notification_ =
            ext_idle_notifier_v1_get_idle_notification(notifier_, idleMs_, connection_->Seat());
        // Added before anything is dispatched again, so the first idled event cannot arrive
        // without a handler.
        ext_idle_notification_v1_add_listener(notification_, &listener, this);
    }

    static void OnIdled(void* self, ext_idle_notification_v1*) {
        static_cast<ExtIdleNotifier*>(self)->listener_->OnIdle();
    }
    static void OnResumed(void* self, ext_idle_notification_v1*) {
        static_cast<ExtIdleNotifier*>(self)->listener_->OnActive();
    }
    // The order is the protocol's: idled, then resumed.
    static constexpr ext_idle_notification_v1_listener listener = {OnIdled, OnResumed};

    std::unique_ptr<IdleConnection> connection_;
    IdleListener* listener_;
    ext_idle_notifier_v1* notifier_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    unsigned idleMs_ = 0;
};

}  // namespace

std::unique_ptr<IdleSource> OpenExtIdleNotifier(const IdleSourceContext& context,
                                                std::string& whyNot) {
    auto connection = IdleConnection::Open(context, whyNot);
    if (!connection) return nullptr;
    const IdleConnection::Global global = connection->Find(ext_idle_notifier_v1_interface.name);
    if (global.name == 0) {
        whyNot = "the Wayland compositor offers no ext_idle_notifier_v1";
        return nullptr;
    }
    auto source = std::make_unique<ExtIdleNotifier>(std::move(connection), context.listener);
    // On failure the unique_ptr destroys the source, and with it the notification, the notifier
    // and the connection.
    if (!source->Start(global.name, context.idleMs, whyNot)) return nullptr;
    return source;
}

}  // namespace glimmora::idle
