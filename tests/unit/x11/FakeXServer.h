// A stand-in X server for the tests of opening a display: it listens as :N
// (the abstract socket Xlib tries first on Linux) for the first free N, and
// serves one way:
//   Answers  a setup of one 640 x 480 screen, then an empty reply to every
//            request (no extension is present, no property set)
//   Silent   takes the connection and never says anything
//   SilentAfterSetup  answers the setup as Answers does, then nothing more
//            until its end, when it answers what was asked (a late answer)
//   HangsUp  takes the connection and closes it at once
// Its end closes every connection, and waits until a helper left inside Xlib
// by a silent server has come back, so the next test opens afresh.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace glimmora::test {

class FakeXServer {
  public:
    enum class Behaviour { Answers, Silent, SilentAfterSetup, HangsUp };

    explicit FakeXServer(Behaviour behaviour);
    ~FakeXServer();
    FakeXServer(const FakeXServer&) = delete;
    FakeXServer& operator=(const FakeXServer&) = delete;

    // ":N", empty when no display number could be had.
    const std::string& Name() const { return name_; }
    // Connections taken so far.
    int Accepted() const { return accepted_; }

  private:
    void Run();
    // The setup, then (unless silent after it) every request until the
    // client leaves or the server stops.
    void Serve(int client);
    // Until the client leaves, or the server stops (stop: -1, never; but
    // then for at most 10 s of quiet).
    void AnswerRequests(int client, int stop);

    Behaviour behaviour_;
    std::string name_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};  // a pipe: written once to end the server
    std::atomic<int> accepted_{0};
    unsigned sequence_ = 0;  // of the connection being served
    std::thread thread_;
};

}  // namespace glimmora::test
