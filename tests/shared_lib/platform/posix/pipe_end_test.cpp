// Pipe ends given by number: reads that never wait, and writes that fail
// instead of ending the process when the reader has gone.

#include "platform/posix/pipe_end.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using Shared::Platform::PipeEnd;

namespace {

TEST(PipeEndTest, ReadsWhatIsThereAndSeesTheWriterGo) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    PipeEnd reader(fds[0]);
    PipeEnd writer(fds[1]);
    // Both ends are open and nothing has been written, so a read here would wait; the answer has
    // to be no.
    EXPECT_FALSE(reader.canReadWithoutBlocking());
    ASSERT_TRUE(writer.writeAll("abc", 3));
    ASSERT_TRUE(reader.canReadWithoutBlocking());
    char buffer[8] = {};
    EXPECT_EQ(reader.readSome(buffer, sizeof(buffer)), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // Closing the only write end puts the reader at the end of the pipe. That counts as readable,
    // and the read then gives 0 at once instead of waiting.
    writer.close();
    EXPECT_FALSE(writer.isOpen());
    EXPECT_TRUE(reader.canReadWithoutBlocking()) << "the end of the pipe is there to read";
    EXPECT_EQ(reader.readSome(buffer, sizeof(buffer)), 0);
}

TEST(PipeEndTest, AWriteWithoutReaderFailsAndRaisesNoSignal) {
    // The default action of SIGPIPE ends the process, so a signal that got through would stop the
    // whole test run.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t maskBefore;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore), 0);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[0]);
    PipeEnd writer(fds[1]);
    EXPECT_FALSE(writer.writeAll("abc", 3));
    EXPECT_FALSE(writer.writeAll("abc", 3));
    sigset_t pending;
    sigemptyset(&pending);
    ASSERT_EQ(sigpending(&pending), 0);
    // A signal that was only blocked during the write would still be pending here and would strike
    // once unblocked.
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "no signal left to arrive later";
    sigset_t maskAfter;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter), 0);
    EXPECT_EQ(sigismember(&maskAfter, SIGPIPE), sigismember(&maskBefore, SIGPIPE));
    // An end built without a descriptor refuses the write in the same way, by returning false.
    EXPECT_FALSE(PipeEnd().writeAll("abc", 3));
}

}  // namespace
