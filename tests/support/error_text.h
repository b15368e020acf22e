#pragma once

#include <functional>
#include <string>

#include "util/talvor_runtime_error.h"

namespace ZorvanTest {

// The text of the talvor_runtime_error the action raises, without the stack
// trace it may carry; empty when it raises none.
inline std::string errorTextOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        const std::string text = error.what();
        return text.substr(0, text.find("\nStack Trace:"));
    }
    return "";
}

}  // namespace ZorvanTest
