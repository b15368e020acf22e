#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "network/server_interface.h"

namespace ZorvanTest {

// Polls the condition every 5 ms until it holds or the time is up; its last
// answer.
inline bool waitUntil(const std::function<bool()> &done, int millis) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// Drives a game server's update from a thread of its own, as the main loop
// would (every 2 ms), until stopped.
class ServerPump {
public:
    ~ServerPump() { stop(); }
    void start(Zorvan::Game::ServerInterface *server) {
        stop();
        pumping = true;
        pump = std::thread([this, server] {
            while (pumping) {
                server->update();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void stop() {
        pumping = false;
        if (pump.joinable()) {
            pump.join();
        }
    }

private:
    std::thread pump;
    std::atomic<bool> pumping{false};
};

}  // namespace ZorvanTest
