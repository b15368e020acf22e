/*
 * Drives the process-wide logger through its static interface and checks what reaches standard
 * output, the log files and the lock files beside them. The logger's state is static, so the
 * fixture resets it around each test; a test then switches types on, sends lines through
 * handleDebug or logDebugEntry, and reads back the file or the captured output. OtherInstance
 * forks a process that holds lock files, which pushes the logger to numbered names. FakeLogWriter
 * queues lines and writes them through logDebugEntry once it is asked to quit.
 */
#include "util/system_flags.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

using Shared::Util::DebugType;
using Shared::Util::LogWriter;
using Shared::Util::SystemFlags;
using Shared::Util::SystemFlagsType;
using ZorvanTest::readFileBytes;
using ZorvanTest::TempDir;

namespace {

// 2024-01-02 03:04:05 in local time, as the stamps are written in local time.
int64_t fixedLocalTime() {
    struct tm when {};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 2;
    when.tm_hour = 3;
    when.tm_min = 4;
    when.tm_sec = 5;
    // A negative value lets mktime find out whether daylight saving applies. With 0, a zone that
    // has summer time in January would give a stamp one hour off.
    when.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&when));
}

// The line expected once per type at its first write to a file, also when two types share that
// file.
std::string header(int type) { return "Starting Talvor logging for type: " + std::to_string(type) + "\n"; }

bool exists(const std::string &path) { return std::filesystem::exists(path); }

// Puts every process-wide switch back to its start value, so that each test
// begins with fresh records and no writer.
void resetLogging() {
    SystemFlags::Close();
    SystemFlags::SHUTDOWN_PROGRAM_MODE = false;
    SystemFlags::VERBOSE_MODE_ENABLED = false;
    SystemFlags::LOG_WRITER_THREAD_IN_USE = false;
    SystemFlags::setLogWriterFactory(nullptr);
}

class SystemFlagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting here as well as in TearDown keeps a test independent of whatever used the
        // logger earlier in this process.
        resetLogging();
        SystemFlags::init(false);
    }
    // Runs before the member dir is destroyed, so the logger has closed its files while their
    // folder still exists.
    void TearDown() override { resetLogging(); }

    // Writes straight into the logger's own record, which works because getFlagsForType returns a
    // reference. This merely names the file; the tests expect it to appear with the first line
    // written.
    static void logTo(DebugType type, const std::string &path) {
        SystemFlagsType &record = SystemFlags::getFlagsForType(type);
        record.enabled = true;
        record.logFilePath = path;
    }

    // A fresh folder for each test, so lock files and logs of one test cannot affect the instance
    // number another one gets.
    TempDir dir;
};

// Another process that holds the lock files given to it until the test lets it
// go, as a second running instance of the program does.
class OtherInstance {
public:
    // A real second process is needed because fcntl record locks belong to the process: a lock
    // taken here would never conflict with another F_SETLK from this same process. The constructor
    // returns once the child has either reported its locks or ended.
    explicit OtherInstance(const std::vector<std::string> &lockPaths) {
        // Two pipes carry the handshake: over ready the child sends one byte when it holds every
        // lock, while release never carries data and signals by being closed.
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) {
            throw std::runtime_error("pipe");
        }
        child = fork();
        if (child == 0) {
            close(ready[0]);
            // The child must drop its own copy of the write end, or its read on release would
            // never see the end of the pipe and the child would never exit.
            close(release[1]);
            for (const std::string &path : lockPaths) {
                // The descriptor is left open on purpose: closing it would drop the process's lock
                // on that file.
                const int descriptor = open(path.c_str(), O_RDWR | O_CREAT, 0666);
                // The zeroed start and length, counted from SEEK_SET, make the lock cover the
                // whole file.
                struct flock lock {};
                lock.l_type = F_WRLCK;
                lock.l_whence = SEEK_SET;
                if (descriptor == -1 || fcntl(descriptor, F_SETLK, &lock) != 0) {
                    // Ending without the ready byte closes the pipe, so the parent reads 0 bytes
                    // and holdsLocks() is false. _exit skips the exit handlers and the output
                    // buffers copied from the parent, which would otherwise run or print twice.
                    _exit(1);
                }
            }
            const char done = 1;
            if (write(ready[1], &done, 1) != 1) {
                _exit(1);
            }
            char ignored;
            // Blocks until the parent closes its end of release, then read returns 0 and the loop
            // ends.
            while (read(release[0], &ignored, 1) > 0) {
            }
            _exit(0);
        }
        // Without this close, the read below would hang if the child ended early, as the parent
        // itself would still hold a write end.
        close(ready[1]);
        close(release[0]);
        releaseWrite = release[1];
        char done = 0;
        locked = read(ready[0], &done, 1) == 1 && done == 1;
        close(ready[0]);
    }
    ~OtherInstance() {
        // The order matters: closing the pipe lets the child exit, and waiting first would block
        // forever. After waitpid the child is gone and its locks with it.
        close(releaseWrite);
        int status = 0;
        waitpid(child, &status, 0);
    }
    bool holdsLocks() const { return locked; }

private:
    pid_t child = -1;
    int releaseWrite = -1;
    bool locked = false;
};

// Gives the plain name plus the numbers 1 to lastNumber, so 0 yields one name and 100 yields 101.
// The folder is joined as it stands and has to end with a separator.
std::vector<std::string> lockNames(const std::string &folder, int lastNumber) {
    std::vector<std::string> names{folder + "debug.lck"};
    for (int number = 1; number <= lastNumber; ++number) {
        names.push_back(folder + "debug.lck" + std::to_string(number));
    }
    return names;
}

}  // namespace

TEST_F(SystemFlagsTest, LineFormsOnStandardOutputAndInFiles) {
    // For errors the mark comes before the stamp on standard output but after it in a file. The
    // last two types in the table carry no stamp in either place.
    struct Case {
        DebugType type;
        const char *onStandardOutput;
        const char *inFile;
    };
    const Case cases[] = {
        {SystemFlags::debugError, "*ERROR* [2024-01-02 03:04:05] x 5\n", "[2024-01-02 03:04:05] *ERROR* x 5\n"},
        {SystemFlags::debugSystem, "[2024-01-02 03:04:05] x 5\n", "[2024-01-02 03:04:05] x 5\n"},
        {SystemFlags::debugSound, "[2024-01-02 03:04:05] x 5\n", "[2024-01-02 03:04:05] x 5\n"},
        {SystemFlags::debugWorldSynch, "x 5\n", "x 5\n"},
        {SystemFlags::debugPathFinder, "x 5\n", "x 5\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        SystemFlags::getFlagsForType(c.type).enabled = true;
        testing::internal::CaptureStdout();
        // No file is named yet, so the line goes to standard output. logDebugEntry takes the time
        // as an argument, which allows an exact comparison; handleDebug takes none.
        SystemFlags::logDebugEntry(c.type, "x 5\n", fixedLocalTime());
        EXPECT_EQ(c.onStandardOutput, testing::internal::GetCapturedStdout());

        const std::string path = dir.file("type" + std::to_string(c.type) + ".log");
        SystemFlags::getFlagsForType(c.type).logFilePath = path;
        testing::internal::CaptureStdout();
        // The same line again, now with a file named: it must move there completely and leave
        // standard output empty.
        SystemFlags::logDebugEntry(c.type, "x 5\n", fixedLocalTime());
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_EQ(header(c.type) + c.inFile, readFileBytes(path));
    }
}

TEST_F(SystemFlagsTest, SwitchedOffTypesWriteNothing) {
    const std::string path = dir.file("off.log");
    SystemFlags::getFlagsForType(SystemFlags::debugNetwork).logFilePath = path;
    testing::internal::CaptureStdout();
    SystemFlags::handleDebug(SystemFlags::debugNetwork, "hidden %d\n", 1);
    SystemFlags::handleDebug(SystemFlags::debugWorldSynchDetail, "hidden %d\n", 2);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(exists(path));
    // A switched-off type must not even claim an instance, so no lock file appears although a log
    // path is set.
    EXPECT_FALSE(exists(dir.file("debug.lck")));
}

TEST_F(SystemFlagsTest, AllTenTypesExistOffAfterInit) {
    for (int value = 0; value < SystemFlags::debugTypeCount; ++value) {
        const DebugType type = static_cast<DebugType>(value);
        const SystemFlagsType &record = SystemFlags::getFlagsForType(type);
        EXPECT_EQ(type, record.debugType);
        EXPECT_FALSE(record.enabled);
        EXPECT_TRUE(record.logFilePath.empty());
        // Repeated lookups must return the same object, since callers change the record through
        // the reference.
        EXPECT_EQ(&record, &SystemFlags::getFlagsForType(type));
    }
}

TEST_F(SystemFlagsTest, UnknownTypeValueGetsAKeptSwitchedOffRecord) {
    // A value past the last known type. The switch set through the first reference must still be
    // on at the next lookup, so the record has to be stored and not made anew for each call.
    const DebugType unknown = static_cast<DebugType>(12);
    SystemFlagsType &record = SystemFlags::getFlagsForType(unknown);
    EXPECT_FALSE(record.enabled);
    record.enabled = true;
    EXPECT_EQ(&record, &SystemFlags::getFlagsForType(unknown));
    EXPECT_TRUE(SystemFlags::getFlagsForType(unknown).enabled);
}

TEST_F(SystemFlagsTest, FormattedLineIsCutAfter8094Characters) {
    const std::string path = dir.file("long.log");
    logTo(SystemFlags::debugWorldSynch, path);
    // 9000 characters exceed the limit, so the last 906 are dropped and the file ends without a
    // newline.
    const std::string longText(9000, 'a');
    SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "%s", longText.c_str());
    EXPECT_EQ(header(SystemFlags::debugWorldSynch) + std::string(8094, 'a'), readFileBytes(path));
}

TEST_F(SystemFlagsTest, FormatArgumentsAreFilledIn) {
    const std::string path = dir.file("format.log");
    logTo(SystemFlags::debugPathFinder, path);
    SystemFlags::handleDebug(SystemFlags::debugPathFinder, "In [%s::%s Line: %d] took msecs: %lld\n", "a.cpp", "f", 7,
                             12LL);
    EXPECT_EQ(header(SystemFlags::debugPathFinder) + "In [a.cpp::f Line: 7] took msecs: 12\n", readFileBytes(path));
}

TEST_F(SystemFlagsTest, TypesNamingOneFileShareItsStream) {
    const std::string path = dir.file("shared.log");
    logTo(SystemFlags::debugWorldSynch, path);
    logTo(SystemFlags::debugPathFinder, path);
    SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "first\n");
    SystemFlags::handleDebug(SystemFlags::debugPathFinder, "second\n");
    SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "third\n");

    // The type that writes first opens the stream and owns it; the second borrows both stream and
    // mutex. With separate mutexes, lines of the two types could run into each other in the file.
    const SystemFlagsType &owner = SystemFlags::getFlagsForType(SystemFlags::debugWorldSynch);
    const SystemFlagsType &borrower = SystemFlags::getFlagsForType(SystemFlags::debugPathFinder);
    EXPECT_TRUE(owner.fileStreamOwner);
    EXPECT_FALSE(borrower.fileStreamOwner);
    EXPECT_EQ(owner.fileStream, borrower.fileStream);
    EXPECT_EQ(owner.mutex, borrower.mutex);
    // The second header stands in the middle because each type writes its own just before its
    // first line; 3 and 6 are the numbers of the two types.
    EXPECT_EQ(header(3) + "first\n" + header(6) + "second\nthird\n", readFileBytes(path));
}

// Many threads writing the first lines of two types of one file at the same
// moment: one stream, one header per type, every line whole.
TEST_F(SystemFlagsTest, ConcurrentFirstLinesSetUpOneStream) {
    const std::string path = dir.file("busy.log");
    logTo(SystemFlags::debugWorldSynch, path);
    logTo(SystemFlags::debugPathFinder, path);
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 200;
    // A start barrier: each thread counts down and then spins until the count is 0, so that the
    // first writes, which set up the stream, fall as close together as possible.
    std::atomic<int> waiting{threadCount};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([t, &waiting] {
            const DebugType type = t % 2 == 0 ? SystemFlags::debugWorldSynch : SystemFlags::debugPathFinder;
            --waiting;
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            for (int line = 0; line < linesPerThread; ++line) {
                SystemFlags::handleDebug(type, "thread %d line %d end\n", t, line);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    const std::string content = readFileBytes(path);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(content.substr(start, end - start));
    }
    // start stands just behind the last newline found, so this holds only when the file ends with
    // a complete line.
    EXPECT_EQ(start, content.size());
    // 8 threads with 200 lines each plus one header per type make 1602 lines.
    ASSERT_EQ(static_cast<size_t>(threadCount * linesPerThread + 2), lines.size());
    int headers = 0;
    for (const std::string &line : lines) {
        if (line.rfind("Starting Talvor logging for type: ", 0) == 0) {
            ++headers;
        } else {
            int thread = -1;
            int number = -1;
            char end[4] = {};
            // %3s stores at most three characters and a terminator, which just fills end. A torn
            // or mixed line fails either the count of 3 or the check for "end".
            EXPECT_EQ(3, std::sscanf(line.c_str(), "thread %d line %d %3s", &thread, &number, end)) << line;
            EXPECT_STREQ("end", end) << line;
        }
    }
    EXPECT_EQ(2, headers);
}

TEST_F(SystemFlagsTest, UnopenableFileFallsBackToStandardOutput) {
    // The folders in this path do not exist, so the file cannot be created.
    const std::string path = dir.file("missing/folder/x.log");
    logTo(SystemFlags::debugSystem, path);
    testing::internal::CaptureStdout();
    SystemFlags::logDebugEntry(SystemFlags::debugSystem, "one\n", fixedLocalTime());
    // The second line shows that the fallback lasts beyond the failed first attempt.
    SystemFlags::logDebugEntry(SystemFlags::debugSystem, "two\n", fixedLocalTime());
    EXPECT_EQ("[2024-01-02 03:04:05] one\n[2024-01-02 03:04:05] two\n", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(SystemFlags::getFlagsForType(SystemFlags::debugSystem).fileStreamOwner);
}

TEST_F(SystemFlagsTest, FirstInstanceHoldsPlainLockFileAndCloseRemovesIt) {
    const std::string path = dir.file("game.log");
    logTo(SystemFlags::debugSystem, path);
    SystemFlags::handleDebug(SystemFlags::debugSystem, "hello\n");
    EXPECT_EQ(dir.file("debug.lck"), SystemFlags::getLockFilePath());
    // -1 stands for the first instance, whose log and lock names get no number.
    EXPECT_EQ(-1, SystemFlags::getInstanceNumber());
    EXPECT_TRUE(exists(path));

    // Held: no other open of the file can lock it.
    const int other = open(dir.file("debug.lck").c_str(), O_RDWR);
    ASSERT_NE(-1, other);
    // The refusal must also hold for a second open inside this same process, so the lock cannot be
    // one that belongs to the process, as plain F_SETLK locks do.
    EXPECT_FALSE(Shared::Util::lockFileExclusive(other));
    close(other);

    SystemFlags::Close();
    EXPECT_FALSE(exists(dir.file("debug.lck")));
}

TEST_F(SystemFlagsTest, LaterInstancesUseNumberedNames) {
    struct Case {
        int heldByOthers;  // numbered lock files already held besides the plain one
        const char *logName;
        const char *lockName;
    };
    // With just debug.lck held, the logger takes number 1; with debug.lck1 held as well, it takes
    // 2. The log file gets the same number as the lock.
    const Case cases[] = {{0, "game.log1", "debug.lck1"}, {1, "game.log2", "debug.lck2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logName);
        TempDir folder;
        // Declared after folder and so destroyed before it: the child has let go of the lock files
        // before their folder goes.
        OtherInstance others(lockNames(folder.path(), c.heldByOthers));
        ASSERT_TRUE(others.holdsLocks());
        logTo(SystemFlags::debugSystem, folder.file("game.log"));
        SystemFlags::handleDebug(SystemFlags::debugSystem, "hello\n");
        EXPECT_EQ(folder.file(c.lockName), SystemFlags::getLockFilePath());
        EXPECT_TRUE(exists(folder.file(c.logName)));
        // The plain log name belongs to the instance holding debug.lck and must not be touched.
        EXPECT_FALSE(exists(folder.file("game.log")));

        SystemFlags::Close();
        EXPECT_FALSE(exists(folder.file(c.lockName)));
        // Close removes the logger's own lock file and leaves the one held by the other process.
        EXPECT_TRUE(exists(folder.file("debug.lck")));
        // Sets the logger up again after Close, so the next row starts like the first.
        SystemFlags::init(false);
    }
}

TEST_F(SystemFlagsTest, WhenEveryLockIsHeldNoneOfThemIsRemoved) {
    // Holds all 101 names, from debug.lck to debug.lck100, so that no lock can be taken.
    OtherInstance others(lockNames(dir.path(), 100));
    ASSERT_TRUE(others.holdsLocks());
    logTo(SystemFlags::debugSystem, dir.file("game.log"));
    SystemFlags::handleDebug(SystemFlags::debugSystem, "hello\n");
    // The number ends one past the last lock name, and logging still works under it. The empty
    // lock path records that nothing is held, so Close has no file to remove.
    EXPECT_EQ(101, SystemFlags::getInstanceNumber());
    EXPECT_EQ("", SystemFlags::getLockFilePath());
    EXPECT_TRUE(exists(dir.file("game.log101")));

    SystemFlags::Close();
    for (const std::string &lock : lockNames(dir.path(), 100)) {
        EXPECT_TRUE(exists(lock)) << lock;
    }
}

TEST_F(SystemFlagsTest, CloseResetsRecordsToSwitchedOff) {
    logTo(SystemFlags::debugError, dir.file("error.log"));
    SystemFlags::handleDebug(SystemFlags::debugError, "boom\n");
    SystemFlags::Close();
    // Looked up again after Close, so that the test reads the record as it is now and not through
    // a reference from before.
    const SystemFlagsType &fresh = SystemFlags::getFlagsForType(SystemFlags::debugError);
    EXPECT_FALSE(fresh.enabled);
    EXPECT_TRUE(fresh.logFilePath.empty());
    EXPECT_EQ(nullptr, fresh.fileStream);
}

TEST_F(SystemFlagsTest, AfterShutdownLinesGoToStandardOutputInVerboseModeOnly) {
    logTo(SystemFlags::debugError, dir.file("error.log"));
    SystemFlags::Close();
    SystemFlags::SHUTDOWN_PROGRAM_MODE = true;

    testing::internal::CaptureStdout();
    SystemFlags::handleDebug(SystemFlags::debugError, "quiet\n");
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(exists(dir.file("error.log")));

    // Close has already put the error type back to switched off, so verbose mode alone makes the
    // line appear, and on standard output instead of in the file.
    SystemFlags::VERBOSE_MODE_ENABLED = true;
    testing::internal::CaptureStdout();
    SystemFlags::handleDebug(SystemFlags::debugError, "loud\n");
    const std::string printed = testing::internal::GetCapturedStdout();
    // handleDebug stamps the line with the current time, so just the parts around the stamp can be
    // compared.
    EXPECT_NE(std::string::npos, printed.find("] loud\n")) << printed;
    EXPECT_NE(std::string::npos, printed.find("*ERROR* [")) << printed;
    EXPECT_FALSE(exists(dir.file("error.log")));
}

TEST(SystemFlagsTypeTest, CopiesShareTheStreamButNeverOwnIt) {
    TempDir dir;
    SystemFlagsType owner(SystemFlags::debugSound);
    owner.fileStream = new std::ofstream(dir.file("owned.log"));
    owner.fileStreamOwner = true;
    {
        // The copies live in an inner scope so that they are destroyed before the stream is
        // checked. If either took itself for the owner, the stream would be closed by then.
        const SystemFlagsType copy(owner);
        EXPECT_EQ(owner.fileStream, copy.fileStream);
        EXPECT_FALSE(copy.fileStreamOwner);
        SystemFlagsType assigned;
        assigned = owner;
        EXPECT_EQ(owner.fileStream, assigned.fileStream);
        EXPECT_FALSE(assigned.fileStreamOwner);
    }
    ASSERT_TRUE(owner.fileStream->is_open());
    *owner.fileStream << "still here";
    // Closing flushes the buffered text, which is what makes it readable from the file below.
    owner.Close();
    EXPECT_EQ(nullptr, owner.fileStream);
    EXPECT_FALSE(owner.fileStreamOwner);
    EXPECT_EQ("still here", readFileBytes(dir.file("owned.log")));
}

namespace {

// A background writer with a real thread, as the program's log-writer thread:
// it writes its queue when asked to quit, and is busy until then.
class FakeLogWriter : public LogWriter {
public:
    struct Entry {
        DebugType type;
        std::string text;
        int64_t time;
    };

    // The counters and the time are static because the logger creates the writer through the
    // factory and deletes it, so the test never holds the object itself.
    static std::atomic<int> started;
    static std::atomic<int> deleted;
    static int64_t queuedTime;

    ~FakeLogWriter() override {
        // Destroying a joinable std::thread ends the program, so the thread is joined here unless
        // shutdownAndWaitWriter has already done it.
        if (worker.joinable()) {
            worker.join();
        }
        ++deleted;
    }
    void startWriter() override {
        ++started;
        // Set before the thread starts; set afterwards, it could overwrite the false that run()
        // stores at its end.
        running = true;
        worker = std::thread([this] { run(); });
    }
    void addLogEntry(DebugType type, const std::string &text) override {
        std::lock_guard<std::mutex> lock(mutex);
        // Stores the fixed queuedTime in place of the current time, so that the line in the file
        // can be compared exactly.
        entries.push_back({type, text, queuedTime});
    }
    std::size_t getLogEntryCount() override {
        std::lock_guard<std::mutex> lock(mutex);
        return entries.size();
    }
    bool isWriterRunning() override { return running; }
    void requestWriterQuit() override {
        // quit changes under the mutex that run() waits with, so the notification cannot fall
        // between its check of quit and its going to sleep.
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
        wake.notify_all();
    }
    bool isWriterBusy() override { return busy; }
    bool shutdownAndWaitWriter() override {
        worker.join();
        return true;
    }

private:
    void run() {
        std::vector<Entry> batch;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The condition covers both a quit requested before the thread got here and a spurious
            // wake-up.
            wake.wait(lock, [this] { return quit; });
            // Takes the queue out under the lock and writes it after the lock is released, so that
            // file output does not block addLogEntry or getLogEntryCount. Entries added after this
            // swap are not written.
            batch.swap(entries);
        }
        for (const Entry &entry : batch) {
            Shared::Util::SystemFlags::logDebugEntry(entry.type, entry.text, entry.time);
        }
        // Cleared only after the whole batch is written, so a caller that sees the writer idle
        // knows its lines have been passed on.
        busy = false;
        running = false;
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Entry> entries;
    bool quit = false;
    std::atomic<bool> busy{true};
    std::atomic<bool> running{false};
    std::thread worker;
};

std::atomic<int> FakeLogWriter::started{0};
std::atomic<int> FakeLogWriter::deleted{0};
int64_t FakeLogWriter::queuedTime = 0;

LogWriter *makeFakeLogWriter() { return new FakeLogWriter(); }

}  // namespace

TEST_F(SystemFlagsTest, ThreadedLoggingQueuesFileLinesUntilClose) {
    // The static counters keep their values from one test to the next and have to start from 0
    // here.
    FakeLogWriter::started = 0;
    FakeLogWriter::deleted = 0;
    FakeLogWriter::queuedTime = fixedLocalTime();
    SystemFlags::setLogWriterFactory(&makeFakeLogWriter);
    SystemFlags::init(false);
    // A second init while a writer runs must not start another one; the count below stays at 1.
    SystemFlags::init(false);
    EXPECT_EQ(1, FakeLogWriter::started.load());
    EXPECT_TRUE(SystemFlags::isThreadLoggerRunning());
    // A running writer is not enough for queueing; this separate switch directs lines to it.
    SystemFlags::LOG_WRITER_THREAD_IN_USE = true;

    const std::string path = dir.file("queued.log");
    logTo(SystemFlags::debugNetwork, path);
    // This type names no file, so its line is printed at once even with the writer in use, and
    // just the network line is counted in the queue.
    SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled = true;
    testing::internal::CaptureStdout();
    SystemFlags::handleDebug(SystemFlags::debugNetwork, "queued %d\n", 1);
    SystemFlags::handleDebug(SystemFlags::debugSystem, "direct\n");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("] direct\n"));
    EXPECT_EQ(1u, SystemFlags::getLogEntryBufferCount());
    EXPECT_FALSE(exists(path));

    // Close has to make the writer finish: the fake writes nothing before it is asked to quit, so
    // the file checked below can exist only if the queue was written out before the writer was
    // deleted.
    SystemFlags::Close();
    EXPECT_EQ(1, FakeLogWriter::deleted.load());
    EXPECT_FALSE(SystemFlags::LOG_WRITER_THREAD_IN_USE);
    EXPECT_FALSE(SystemFlags::isThreadLoggerRunning());
    EXPECT_EQ(0u, SystemFlags::getLogEntryBufferCount());
    EXPECT_EQ(header(SystemFlags::debugNetwork) + "[2024-01-02 03:04:05] queued 1\n", readFileBytes(path));
}

TEST_F(SystemFlagsTest, NoWriterIsStartedAfterShutdown) {
    SystemFlags::Close();
    SystemFlags::SHUTDOWN_PROGRAM_MODE = true;
    FakeLogWriter::started = 0;
    // A factory is available, so the shutdown switch alone must keep init and handleDebug from
    // starting a writer.
    SystemFlags::setLogWriterFactory(&makeFakeLogWriter);
    SystemFlags::init(false);
    SystemFlags::handleDebug(SystemFlags::debugError, "x\n");
    EXPECT_EQ(0, FakeLogWriter::started.load());
    EXPECT_FALSE(SystemFlags::isThreadLoggerRunning());
}
