#include "types/content_loading.h"

#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Zorvan::Game::loadingError;

namespace {

// Whatever the caught error's type, the loader's text splits at "\nMessage: "
// (the content check and the loading screen cut it there), and a stack trace
// is added only outside validation mode and unless the caught error refused one.
TEST(LoadingErrorTest, EveryCaughtErrorIsWrappedWithTheMessageSeparator) {
    struct Case {
        const char *label;
        const std::exception &caught;
        bool validationMode;
        bool wantsStackTrace;
    };
    const talvor_runtime_error ownWithTrace("inner", false);
    const talvor_runtime_error ownWithoutTrace("inner", true);
    const std::invalid_argument library("inner");
    const Case cases[] = {
        {"own error with trace", ownWithTrace, false, true},
        {"own error without trace", ownWithoutTrace, false, false},
        {"own error in validation mode", ownWithTrace, true, false},
        {"library error", library, false, true},
        {"library error in validation mode", library, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const talvor_runtime_error wrapped = loadingError("Error loading UnitType: ", "/u/u.xml", c.caught,
                                                          c.validationMode);
        const std::string text = wrapped.what();
        EXPECT_EQ(text.rfind("Error loading UnitType: /u/u.xml\nMessage: ", 0), 0u) << text;
        EXPECT_NE(text.find("inner"), std::string::npos) << text;
        EXPECT_EQ(wrapped.wantStackTrace(), c.wantsStackTrace);
    }
}

}  // namespace
