// Xlib's size query on a connection whose X server ended, as the OpenGL
// driver makes it between two frames: an X server of the test's own, ended in
// the middle of the test.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"

namespace {

using GeometryQuery = Status (*)(Display *, Drawable, Window *, int *, int *, unsigned *, unsigned *, unsigned *,
                                 unsigned *);

bool lossNoted = false;

// As the game's watch leaves a connection: the loss is noted, never an exit.
int noteLoss(Display *) {
    lossNoted = true;
    return 0;
}
void stayAfterLoss(Display *, void *) {}

struct Answer {
    Status status = 0;
    Window root = 0xdead;
    int x = 0xdead;
    int y = 0xdead;
    unsigned width = 0xdead;
    unsigned height = 0xdead;
    unsigned border = 0xdead;
    unsigned depth = 0xdead;
};

// Asked with answers the caller never set, as the driver's stack holds them.
Answer ask(GeometryQuery query, Display *display, Drawable drawable) {
    Answer answer;
    answer.status = query(display, drawable, &answer.root, &answer.x, &answer.y, &answer.width, &answer.height,
                          &answer.border, &answer.depth);
    return answer;
}

class ServerThatEnds : public ::testing::Test {
protected:
    void SetUp() override {
        std::string number;
        ASSERT_TRUE(server.readLine(number, 30000) && !number.empty()) << "Xvfb did not start";
        display = XOpenDisplay((":" + number).c_str());
        ASSERT_NE(display, nullptr);
        previousHandler = XSetIOErrorHandler(noteLoss);
        XSetIOErrorExitHandler(display, stayAfterLoss, nullptr);
    }
    void TearDown() override {
        // A connection marked broken is closed without a word to the server.
        if (display != nullptr) XCloseDisplay(display);
        XSetIOErrorHandler(previousHandler);
    }
    void endServer() {
        server.terminate();
        ASSERT_TRUE(server.waitForExit(30000));
    }

    ZorvanTest::ChildProcess server{{"Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"}};
    Display *display = nullptr;
    XIOErrorHandler previousHandler = nullptr;
};

}  // namespace

// The driver, loaded after the program, finds the query by its name: the
// program's own. The size it gets once the connection broke is the one the
// server gave last; a drawable the server never answered for is 1 x 1.
TEST_F(ServerThatEnds, TheSizeQueryOfABrokenConnectionAnswersTheLastSizeTheServerGave) {
    const auto query = reinterpret_cast<GeometryQuery>(dlsym(RTLD_DEFAULT, "XGetGeometry"));
    ASSERT_NE(query, nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 20, 96, 72, 0, 0, 0);
    const Answer live = ask(query, display, window);
    ASSERT_NE(live.status, 0);
    ASSERT_EQ(live.width, 96u);
    ASSERT_EQ(live.height, 72u);

    endServer();
    const Answer broken = ask(query, display, window);
    EXPECT_TRUE(lossNoted) << "the query found the connection broken";
    EXPECT_EQ(broken.status, 0) << "the query still fails";
    EXPECT_EQ(broken.width, live.width);
    EXPECT_EQ(broken.height, live.height);
    EXPECT_EQ(broken.depth, live.depth);
    EXPECT_EQ(broken.root, live.root);
    EXPECT_EQ(broken.x, live.x);
    EXPECT_EQ(broken.y, live.y);
    EXPECT_EQ(broken.border, live.border);

    const Answer unknown = ask(query, display, window + 1);
    EXPECT_EQ(unknown.width, 1u);
    EXPECT_EQ(unknown.height, 1u);
}
