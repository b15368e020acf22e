/*
 * Checks that a log writer thread hands on every queued line, in order, whether it is driven by
 * hand, running, told to quit or deleted. Most cases give the writer recordEntry() as its output,
 * which stores lines in a shared list that the tests compare with what they queued. Direct calls
 * of saveToDisk() make single batches predictable, and the thread is started afterwards. The last
 * case goes through SystemFlags to a real file instead.
 */
#include "platform/common/log_file_thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/chrono.h"
#include "temp_dir.h"
#include "util/system_flags.h"

using Shared::Platform::Thread;
using Shared::PlatformCommon::currentTime;
using Shared::PlatformCommon::LogFileEntry;
using Shared::PlatformCommon::LogFileThread;
using Shared::Util::DebugType;
using Shared::Util::SystemFlags;

namespace {

// waitWhile() waits as long as its condition holds, so the wanted condition is negated. The result
// is true once the condition was met and false if the wait ran out.
bool eventually(const std::function<bool()> &condition) {
    return Thread::waitWhile([&] { return !condition(); }, 10, 5);
}

// Records every line the writer hands on, in place of the log files.
std::mutex recordedMutex;
// Guarded by recordedMutex, because a running writer appends from its own thread. onWrite has no
// lock, so a test must set it before another thread can write.
std::vector<LogFileEntry> recorded;
std::function<void()> onWrite;

void recordEntry(DebugType type, const std::string &text, int64_t time) {
    {
        std::lock_guard<std::mutex> lock(recordedMutex);
        recorded.push_back({type, text, time});
    }
    // The hook runs after the lock is released. A hook that called recordedTexts() would otherwise
    // lock the same mutex twice on one thread.
    if (onWrite) {
        onWrite();
    }
}

// Returns a copy made under the lock, so a test can compare it while the writer is still running.
std::vector<std::string> recordedTexts() {
    std::lock_guard<std::mutex> lock(recordedMutex);
    std::vector<std::string> texts;
    for (const LogFileEntry &entry : recorded) {
        texts.push_back(entry.entry);
    }
    return texts;
}

const std::vector<std::string> threeLines = {"first\n", "second\n", "third\n"};

class LogFileThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> lock(recordedMutex);
        recorded.clear();
        onWrite = nullptr;
    }
    void TearDown() override { onWrite = nullptr; }

    static void queue(LogFileThread &writer, const std::vector<std::string> &lines) {
        for (const std::string &line : lines) {
            writer.addLogEntry(SystemFlags::debugNetwork, line);
        }
    }
};

}  // namespace

TEST_F(LogFileThreadTest, BatchWritesQueuedLinesInOrderWithTheirQueueTimes) {
    LogFileThread writer(&recordEntry);
    EXPECT_EQ("LogFileThread", writer.getUniqueID());
    // The two clock readings enclose the queueing, so each entry must carry the time when it was
    // queued, not when it was written.
    const int64_t before = currentTime();
    queue(writer, threeLines);
    const int64_t after = currentTime();
    EXPECT_EQ(3u, writer.getLogEntryCount());
    writer.saveToDisk();
    EXPECT_EQ(0u, writer.getLogEntryCount());
    EXPECT_EQ(threeLines, recordedTexts());
    // Reading the list without the lock works here because saveToDisk() ran on this thread and the
    // writer has not been started.
    for (const LogFileEntry &entry : recorded) {
        EXPECT_EQ(SystemFlags::debugNetwork, entry.type);
        EXPECT_GE(entry.entryDateTime, before);
        EXPECT_LE(entry.entryDateTime, after);
    }
    writer.start();
}

TEST_F(LogFileThreadTest, LinesQueuedDuringABatchWaitForTheNextOne) {
    LogFileThread writer(&recordEntry);
    queue(writer, {"a\n", "b\n"});
    // Without this flag the hook would queue a line for each line written. With it, "late" is
    // queued once, while "a" is being written and "b" still waits, and must stay out of that
    // batch.
    bool added = false;
    onWrite = [&] {
        if (!added) {
            added = true;
            writer.addLogEntry(SystemFlags::debugError, "late\n");
        }
    };
    writer.saveToDisk();
    EXPECT_EQ((std::vector<std::string>{"a\n", "b\n"}), recordedTexts());
    EXPECT_EQ(1u, writer.getLogEntryCount());
    writer.saveToDisk();
    EXPECT_EQ((std::vector<std::string>{"a\n", "b\n", "late\n"}), recordedTexts());
    writer.start();
}

TEST_F(LogFileThreadTest, StoppingWritesEverythingQueuedAndDeletingAddsNothing) {
    LogFileThread *writer = new LogFileThread(&recordEntry);
    writer->start();
    queue(*writer, threeLines);
    writer->requestWriterQuit();
    EXPECT_TRUE(Thread::waitWhile([&] { return writer->isWriterBusy(); }, 15, 5));
    EXPECT_TRUE(writer->shutdownAndWaitWriter());
    EXPECT_EQ(threeLines, recordedTexts());
    // The queue was written during the shutdown, so the destructor must not write the lines a
    // second time.
    delete writer;
    EXPECT_EQ(threeLines, recordedTexts());
}

TEST_F(LogFileThreadTest, QuitBeforeTheBodyBeginsStillWritesTheQueue) {
    LogFileThread writer(&recordEntry);
    queue(writer, threeLines);
    // The quit signal is already set when the body starts, so a body that only tested for quit
    // before its first batch would lose the three lines.
    writer.signalQuit();
    writer.start();
    ASSERT_TRUE(eventually([&] { return writer.isExecutionComplete(); }));
    EXPECT_EQ(threeLines, recordedTexts());
}

TEST_F(LogFileThreadTest, DeletingARunningWriterWritesTheQueue) {
    LogFileThread *writer = new LogFileThread(&recordEntry);
    writer->start();
    queue(*writer, threeLines);
    delete writer;
    EXPECT_EQ(threeLines, recordedTexts());
}

TEST_F(LogFileThreadTest, RunningWriterWritesWithoutBeingStopped) {
    LogFileThread writer(&recordEntry);
    writer.start();
    queue(writer, {"periodic\n"});
    EXPECT_TRUE(eventually([] { return recordedTexts().size() == 1; }));
    EXPECT_EQ(0u, writer.getLogEntryCount());
}

TEST(LogFileThreadSystemFlagsTest, ThreadedLinesReachTheLogFileByClose) {
    ZorvanTest::TempDir dir;
    const std::string path = dir.file("network.log");
    SystemFlags::Close();
    LogFileThread::installAsLogWriter();
    // The factory and this switch have to be in place before init(), since the writer is expected
    // to run right after it.
    SystemFlags::LOG_WRITER_THREAD_IN_USE = true;
    SystemFlags::init(false);
    ASSERT_TRUE(SystemFlags::isThreadLoggerRunning());
    // A reference to the shared settings, so the changes below apply to the handleDebug() calls.
    Shared::Util::SystemFlagsType &record = SystemFlags::getFlagsForType(SystemFlags::debugNetwork);
    record.enabled = true;
    record.logFilePath = path;
    for (int i = 0; i < 100; ++i) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "line %d\n", i);
    }
    // Queued, not yet written: the writer's first batch is seconds away.
    EXPECT_GT(SystemFlags::getLogEntryBufferCount(), 0u);
    // Close() has to write the whole queue before it returns, as the file is read next. The two
    // lines after it undo the global settings for later tests.
    SystemFlags::Close();
    SystemFlags::setLogWriterFactory(nullptr);
    SystemFlags::LOG_WRITER_THREAD_IN_USE = false;

    const std::string contents = ZorvanTest::readFileBytes(path);
    std::size_t from = 0;
    for (int i = 0; i < 100; ++i) {
        const std::string line = "line " + std::to_string(i) + "\n";
        const std::size_t at = contents.find(line, from);
        ASSERT_NE(std::string::npos, at) << line;
        from = at + line.size();
    }
}
