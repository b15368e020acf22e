#pragma once

// What the network layer showed through its error display during a test.
// Receiver threads report too, so the texts are kept under a lock.

#include <mutex>
#include <string>
#include <vector>

namespace ZorvanTest {

struct ShownErrors {
    static void record(const char *text, bool /*exitProgram*/) {
        std::lock_guard<std::mutex> lock(mutex());
        texts().push_back(text);
    }
    static void clear() {
        std::lock_guard<std::mutex> lock(mutex());
        texts().clear();
    }
    static std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> lock(mutex());
        return texts();
    }

private:
    static std::mutex &mutex() {
        static std::mutex shownMutex;
        return shownMutex;
    }
    static std::vector<std::string> &texts() {
        static std::vector<std::string> shown;
        return shown;
    }
};

}  // namespace ZorvanTest
