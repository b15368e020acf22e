#pragma once

#include <string>

#include <gtest/gtest.h>

#include "util/talvor_runtime_error.h"

namespace ZorvanXmlTest {

// The text of the talvor_runtime_error that call raises; fails the test when it
// raises nothing.
template <typename Call>
std::string errorText(Call call) {
    try {
        call();
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        return error.what();
    }
    ADD_FAILURE() << "no talvor_runtime_error raised";
    return std::string();
}

}  // namespace ZorvanXmlTest
