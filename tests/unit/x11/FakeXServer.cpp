#include "tests/unit/x11/FakeXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/x11/OpenWithin.h"

namespace glimmora::test {

namespace {

// A listening abstract socket @/tmp/.X11-unix/XN for the first free N.
int ListenAsX(std::string& name) {
    for (int n = 700; n < 1700; ++n) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, path.data(), path.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd, 8) == 0) {
            name = ":" + std::to_string(n);
            return fd;
        }
        close(fd);
    }
    return -1;
}

// Waits until `fd` can be read or the server is told to stop (`stop`
// readable; -1: no stop, but at most 10 s); false on stop or time out.
bool AwaitReadable(int fd, int stop) {
    pollfd watch[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    int ready;
    while ((ready = poll(watch, stop < 0 ? 1 : 2, stop < 0 ? 10000 : -1)) < 0) {
    }
    return ready > 0 && (watch[1].revents & POLLIN) == 0;
}

// Reads exactly `size` bytes, unless the client leaves or the server stops.
bool ReadAll(int fd, int stop, void* data, size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        if (!AwaitReadable(fd, stop)) return false;
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(value & 0xff);
    out.push_back((value >> 8) & 0xff);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// The connection setup's success, least significant byte first: one screen
// of depth 24 with one TrueColor visual.
std::vector<std::uint8_t> SetupReply() {
    const std::string vendor = "fake";  // 4 bytes: no padding
    std::vector<std::uint8_t> data;
    Put32(data, 1);           // release
    Put32(data, 0x00200000);  // resource id base
    Put32(data, 0x001fffff);  // resource id mask
    Put32(data, 0);           // motion buffer
    Put16(data, vendor.size());
    Put16(data, 0xffff);  // maximum request length
    data.push_back(1);    // screens
    data.push_back(1);    // pixmap formats
    data.push_back(0);    // image byte order: LSB first
    data.push_back(0);    // bitmap bit order
    data.push_back(32);   // scanline unit
    data.push_back(32);   // scanline pad
    data.push_back(8);    // min keycode
    data.push_back(255);  // max keycode
    Put32(data, 0);
    data.insert(data.end(), vendor.begin(), vendor.end());
    // The pixmap format: depth 24, 32 bits a pixel, rows padded to 32.
    data.insert(data.end(), {24, 32, 32, 0, 0, 0, 0, 0});
    // The screen.
    Put32(data, 0x100);  // root
    Put32(data, 0x101);  // default colormap
    Put32(data, 0xffffff);
    Put32(data, 0);
    Put32(data, 0);  // input masks
    Put16(data, 640);
    Put16(data, 480);
    Put16(data, 169);
    Put16(data, 127);
    Put16(data, 1);
    Put16(data, 1);
    Put32(data, 0x21);                       // root visual
    data.insert(data.end(), {0, 0, 24, 1});  // backing stores, save unders, depth, depths
    data.insert(data.end(), {24, 0, 1, 0, 0, 0, 0, 0});  // depth 24, one visual
    Put32(data, 0x21);
    data.insert(data.end(), {4, 8});  // TrueColor, 8 bits a channel
    Put16(data, 256);
    Put32(data, 0xff0000);
    Put32(data, 0x00ff00);
    Put32(data, 0x0000ff);
    Put32(data, 0);

    std::vector<std::uint8_t> reply = {1, 0};
    Put16(reply, 11);
    Put16(reply, 0);
    Put16(reply, data.size() / 4);
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

}  // namespace

FakeXServer::FakeXServer(Behaviour behaviour) : behaviour_(behaviour) {
    listener_ = ListenAsX(name_);
    if (listener_ < 0 || pipe2(stop_, O_CLOEXEC) != 0) {
        name_.clear();
        return;
    }
    thread_ = std::thread(&FakeXServer::Run, this);
}

FakeXServer::~FakeXServer() {
    if (thread_.joinable()) {
        const char stop = 1;
        (void)!write(stop_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {listener_, stop_[0], stop_[1]}) {
        if (fd >= 0) close(fd);
    }
    if (name_.empty() || behaviour_ == Behaviour::Answers || behaviour_ == Behaviour::HangsUp) {
        return;
    }
    // A helper that waited for this server has had its connection closed
    // and comes back from Xlib soon; until then every opening is refused.
    // Asked with a name Xlib cannot read, so nothing is ever connected to:
    // this server's number may already be another test's.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Display* display = nullptr;
    while (x11::OpenDisplayWithin("no display", 1000, nullptr, display) ==
               x11::OpenResult::TimedOut &&
           std::chrono::steady_clock::now() < end) {
        usleep(10000);
    }
}

void FakeXServer::Run() {
    std::vector<int> clients;
    while (AwaitReadable(listener_, stop_[0])) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++accepted_;
        switch (behaviour_) {
            case Behaviour::Answers:
                Serve(client);
                close(client);
                break;
            case Behaviour::SilentAfterSetup:
                Serve(client);
                [[fallthrough]];
            case Behaviour::Silent:
                clients.push_back(client);  // held, unanswered, until the end
                break;
            case Behaviour::HangsUp:
                close(client);
                break;
        }
    }
    for (int client : clients) {
        // Past the setup, a broken connection would be an I/O error inside
        // Xlib, which ends the process: the answers come late instead, and
        // the helper given up on comes back and closes the connection.
        if (behaviour_ == Behaviour::SilentAfterSetup) AnswerRequests(client, -1);
        close(client);
    }
}

void FakeXServer::Serve(int client) {
    sequence_ = 0;
    // The setup request: byte order, protocol version, then the
    // authorisation's name and data, each padded to 4 bytes.
    std::uint8_t setup[12];
    if (!ReadAll(client, stop_[0], setup, sizeof setup) || setup[0] != 'l') return;
    const size_t nameSize = setup[6] | (setup[7] << 8);
    const size_t dataSize = setup[8] | (setup[9] << 8);
    std::vector<std::uint8_t> authorisation(((nameSize + 3) & ~3u) + ((dataSize + 3) & ~3u));
    if (!ReadAll(client, stop_[0], authorisation.data(), authorisation.size())) return;
    const std::vector<std::uint8_t> reply = SetupReply();
    if (write(client, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) return;
    if (behaviour_ == Behaviour::SilentAfterSetup) return;
    AnswerRequests(client, stop_[0]);
}

void FakeXServer::AnswerRequests(int client, int stop) {
    // Every request gets an empty reply with its sequence number. The
    // requests of an opening all have replies (extension queries, the
    // resource property, the input focus of a sync).
    for (;;) {
        std::uint8_t header[4];
        if (!ReadAll(client, stop, header, sizeof header)) return;
        const size_t length = (header[2] | (header[3] << 8)) * 4u;
        std::vector<std::uint8_t> rest(length > 4 ? length - 4 : 0);
        if (!ReadAll(client, stop, rest.data(), rest.size())) return;
        ++sequence_;
        std::uint8_t empty[32] = {1, 0, static_cast<std::uint8_t>(sequence_ & 0xff),
                                  static_cast<std::uint8_t>((sequence_ >> 8) & 0xff)};
        if (write(client, empty, sizeof empty) != static_cast<ssize_t>(sizeof empty)) return;
    }
}

}  // namespace glimmora::test
