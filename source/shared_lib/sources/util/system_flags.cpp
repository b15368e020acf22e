#include "util/system_flags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "platform/common/chrono.h"
#include "platform/common/file_utils.h"
#include "platform/sdl/mutex.h"

namespace Shared { namespace Util {

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::PlatformCommon::Chrono;
using Shared::PlatformCommon::currentTime;
using Shared::PlatformCommon::extractDirectoryPath;
using Shared::PlatformCommon::extractFileNameFromPath;
using Shared::PlatformCommon::localTime;
using Shared::PlatformCommon::sleepMillis;

namespace {

const char *const lockFileName = "debug.lck";
const char *const logHeader = "Starting Talvor logging for type: ";
constexpr int lastInstanceNumber = 100;
constexpr int64_t writerStopLimitMillis = 15000;
constexpr unsigned int writerStopPollMillis = 10;

// Guards the making of the records and of the background writer, the opening of
// log files and the lock file, and their closing. Never destroyed, so that lines
// logged by other objects' destructors at exit still find it.
Mutex &logSetupMutex() {
    static Mutex *const mutex = new Mutex(CODE_AT_LINE);
    return *mutex;
}

// Path of the held lock file; on the heap for the reasons given in the header.
std::string &heldLockFilePath() {
    static std::string *const path = new std::string();
    return *path;
}

// Used instead of the records once logging has been shut down for good. Never
// destroyed: lines may still come from destructors that run after ours.
SystemFlagsType &fallbackRecord() {
    static SystemFlagsType *const record = new SystemFlagsType();
    return *record;
}

// Guards against a writer whose construction logs and so re-enters init.
bool writerStarting = false;

void verboseTrace(const char *file, const char *function, int line) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d]\n", extractFileNameFromPath(file).c_str(), function, line);
    }
}

// A type without a file name, or whose name is a folder (the log folder when
// its own file name was left empty), writes to standard output: a folder
// cannot be opened as a log file.
bool writesToStandardOutput(const std::string &logFilePath) {
    return logFilePath.empty() || logFilePath.back() == '/' || logFilePath.back() == '\\';
}

bool isBareType(DebugType type) { return type == DebugTypes::debugWorldSynch || type == DebugTypes::debugPathFinder; }

std::string formatStamp(int64_t time) {
    const struct tm local = localTime(time);
    char stamp[100];
    if (std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local) == 0) {
        stamp[0] = '\0';
    }
    return stamp;
}

void writeFileLine(std::ofstream &stream, DebugType type, const std::string &text, const std::string &stamp) {
    if (type == DebugTypes::debugError) {
        stream << "[" << stamp << "] *ERROR* " << text;
    } else if (isBareType(type)) {
        stream << text;
    } else {
        stream << "[" << stamp << "] " << text;
    }
    stream.flush();
}

// Opens (creating it when missing) and locks one lock file; -1 when it cannot be
// opened or another holder has it. A file that an instance removed while we took
// our lock is no longer the one the path names, so we try the path again.
int openAndLock(const std::string &path) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor == -1) {
            return -1;
        }
        if (!lockFileExclusive(descriptor)) {
            ::close(descriptor);
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(descriptor, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            return descriptor;
        }
        ::close(descriptor);
    }
    return -1;
}

}  // namespace

std::atomic<SystemFlags::TypeSettings *> SystemFlags::typeSettingsMap{nullptr};
std::atomic<LogWriter *> SystemFlags::threadLogger{nullptr};
std::atomic<LogWriterFactory> SystemFlags::logWriterFactory{nullptr};
bool SystemFlags::toolOutputMode = false;
int SystemFlags::lockFileDescriptor = -1;
int SystemFlags::instanceNumber = -1;
bool SystemFlags::LOG_WRITER_THREAD_IN_USE = false;
bool SystemFlags::VERBOSE_MODE_ENABLED = false;
bool SystemFlags::SHUTDOWN_PROGRAM_MODE = false;

// Its destructor closes the logs at process exit.
static SystemFlags systemFlagsExitCleanup;

bool lockFileExclusive(int descriptor) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end of the file, however far it grows
#ifdef F_OFD_SETLK
    // Locks owned by the open file description conflict within one process too,
    // as a second instance's would; older kernels fall back to process locks.
    if (::fcntl(descriptor, F_OFD_SETLK, &lock) == 0) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
    lock.l_pid = 0;
#endif
    return ::fcntl(descriptor, F_SETLK, &lock) == 0;
}

SystemFlags::~SystemFlags() {
    verboseTrace(__FILE__, __FUNCTION__, __LINE__);
    Close();
    globalCleanupHTTP();
    // Objects destroyed after this one must not start a new writer thread while
    // the process ends; their lines take the fallback path.
    SHUTDOWN_PROGRAM_MODE = true;
    verboseTrace(__FILE__, __FUNCTION__, __LINE__);
}

void SystemFlags::printShutdownError(const char *function, int line) {
    if (VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] ERROR threadLogger == NULL && SystemFlags::SHUTDOWN_PROGRAM_MODE == true\n",
                    extractFileNameFromPath(__FILE__).c_str(), function, line);
    }
}

SystemFlags::TypeSettings *SystemFlags::createTypeSettings() {
    TypeSettings *settings = new TypeSettings();
    for (int value = 0; value < debugTypeCount; ++value) {
        const DebugType type = static_cast<DebugType>(value);
        settings->byValue[static_cast<std::size_t>(value)] =
            &settings->known.emplace(type, SystemFlagsType(type)).first->second;
    }
    return settings;
}

void SystemFlags::init(bool special) {
    {
        MutexLocker setupLock(&logSetupMutex(), CODE_AT_LINE);
        toolOutputMode = special;
        if (typeSettingsMap.load() == nullptr) {
            if (threadLogger.load() == nullptr && SHUTDOWN_PROGRAM_MODE) {
                printShutdownError(__FUNCTION__, __LINE__);
                return;
            }
            typeSettingsMap.store(createTypeSettings());
        }
        if (threadLogger.load() != nullptr || SHUTDOWN_PROGRAM_MODE || writerStarting) {
            return;
        }
        startLogWriter();
    }
    if (threadLogger.load() != nullptr) {
        sleepMillis(1);
    }
}

void SystemFlags::startLogWriter() {
    const LogWriterFactory factory = logWriterFactory.load();
    if (factory == nullptr) {
        return;
    }
    writerStarting = true;
    LogWriter *writer = nullptr;
    try {
        writer = factory();
        if (writer != nullptr) {
            writer->startWriter();
        }
    } catch (...) {
        writerStarting = false;
        delete writer;
        throw;
    }
    writerStarting = false;
    threadLogger.store(writer);
}

void SystemFlags::setLogWriterFactory(LogWriterFactory factory) { logWriterFactory.store(factory); }

LogWriterFactory SystemFlags::getLogWriterFactory() { return logWriterFactory.load(); }

SystemFlagsType &SystemFlags::fallbackFlags() { return fallbackRecord(); }

SystemFlagsType *SystemFlags::setupRequiredMembers() {
    if (threadLogger.load() != nullptr || !SHUTDOWN_PROGRAM_MODE) {
        init(false);
        return nullptr;
    }
    printShutdownError(__FUNCTION__, __LINE__);
    SystemFlagsType &fallback = fallbackFlags();
    if (fallback.enabled != VERBOSE_MODE_ENABLED) {
        fallback.enabled = VERBOSE_MODE_ENABLED;
    }
    return &fallback;
}

SystemFlagsType &SystemFlags::getFlagsForType(DebugType type) {
    TypeSettings *settings = typeSettingsMap.load();
    if (settings == nullptr) {
        if (SystemFlagsType *fallback = setupRequiredMembers()) {
            return *fallback;
        }
        settings = typeSettingsMap.load();
        if (settings == nullptr) {
            throw std::runtime_error("unknown return value for SystemFlagsType!");
        }
    }
    if (type >= 0 && type < debugTypeCount) {
        return *settings->byValue[static_cast<std::size_t>(type)];
    }
    MutexLocker setupLock(&logSetupMutex(), CODE_AT_LINE);
    return settings->extra.try_emplace(type, type).first->second;
}

void SystemFlags::handleDebug(DebugType type, const char *format, ...) {
    if (typeSettingsMap.load() == nullptr) {
        if (threadLogger.load() == nullptr && SHUTDOWN_PROGRAM_MODE) {
            printShutdownError(__FUNCTION__, __LINE__);
        } else {
            init(false);
        }
    }
    const SystemFlagsType &record = getFlagsForType(type);
    if (!record.enabled) {
        return;
    }

    // One byte short of the buffer, as lines always have been cut.
    char text[LOG_LINE_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    if (std::vsnprintf(text, LOG_LINE_BUFFER_SIZE - 1, format, arguments) < 0) {
        text[0] = '\0';
    }
    va_end(arguments);

    LogWriter *writer = threadLogger.load();
    if (!writesToStandardOutput(record.logFilePath) && LOG_WRITER_THREAD_IN_USE && writer != nullptr && writer->isWriterRunning()) {
        writer->addLogEntry(type, text);
        return;
    }
    logDebugEntry(type, text, currentTime());
}

void SystemFlags::logDebugEntry(DebugType type, const std::string &text, int64_t time) {
    if (typeSettingsMap.load() == nullptr && !(threadLogger.load() == nullptr && SHUTDOWN_PROGRAM_MODE)) {
        init(false);
    }
    // The set-up lock is held from the lookup until the record's own lock is
    // taken, so that Close cannot free the record or its mutex in between; the
    // line itself is then written under the record's lock alone.
    MutexLocker setupLock(&logSetupMutex(), CODE_AT_LINE);
    SystemFlagsType &record = getFlagsForType(type);
    if (!record.enabled) {
        return;
    }
    const std::string stamp = isBareType(type) ? std::string() : formatStamp(time);
    if (typeSettingsMap.load() == nullptr || writesToStandardOutput(record.logFilePath)) {
        setupLock.releaseLock();
        writeToStandardOutput(type, text, stamp);
        return;
    }
    setupLogFileStream(record);
    if (record.fileStream == nullptr || !record.fileStream->is_open()) {
        setupLock.releaseLock();
        writeToStandardOutput(type, text, stamp);
        return;
    }
    static const std::string writerOwner = CODE_AT_LINE;
    MutexLocker lineLock(record.mutex, writerOwner);
    std::ofstream &stream = *record.fileStream;
    setupLock.releaseLock();
    writeFileLine(stream, type, text, stamp);
}

void SystemFlags::writeToStandardOutput(DebugType type, const std::string &text, const std::string &stamp) {
    if (type == debugError) {
        std::printf("*ERROR* [%s] %s", stamp.c_str(), text.c_str());
    } else if (isBareType(type)) {
        std::printf("%s", text.c_str());
    } else {
        std::printf("[%s] %s", stamp.c_str(), text.c_str());
    }
}

void SystemFlags::setupLogFileStream(SystemFlagsType &record) {
    // A record that has a stream was set up before; a file that failed to open
    // is not tried again.
    if (record.fileStream != nullptr) {
        return;
    }
    TypeSettings &settings = *typeSettingsMap.load();
    for (std::map<DebugType, SystemFlagsType> *records : {&settings.known, &settings.extra}) {
        for (const auto &entry : *records) {
            const SystemFlagsType &other = entry.second;
            if (record.fileStream == nullptr && other.debugType != record.debugType && other.fileStream != nullptr &&
                other.logFilePath == record.logFilePath) {
                record.fileStream = other.fileStream;
                record.mutex = other.mutex;
                record.fileStreamOwner = false;
            }
        }
    }

    std::string fileName = record.logFilePath;
    if (lockFileDescriptor == -1 && instanceNumber == -1) {
        takeInstanceLock(fileName);
    }
    if (instanceNumber > 0) {
        fileName += std::to_string(instanceNumber);
        if (!toolOutputMode && VERBOSE_MODE_ENABLED) {
            std::printf("Opening additional logfile [%s]\n", fileName.c_str());
        }
    }

    if (record.fileStream == nullptr) {
        record.fileStream = new std::ofstream(fileName, std::ios::out | std::ios::trunc);
        record.fileStreamOwner = true;
        record.mutex = new Mutex(CODE_AT_LINE);
    }
    if (!toolOutputMode && VERBOSE_MODE_ENABLED) {
        std::printf("Opening logfile [%s] type = %d, currentDebugLog.fileStreamOwner = %d, file stream open = %d\n",
                    fileName.c_str(), static_cast<int>(record.debugType), record.fileStreamOwner,
                    record.fileStream->is_open());
    }
    if (record.fileStream->is_open()) {
        MutexLocker headerLock(record.mutex, CODE_AT_LINE);
        *record.fileStream << logHeader << static_cast<int>(record.debugType) << "\n";
        record.fileStream->flush();
    }
}

void SystemFlags::takeInstanceLock(const std::string &logFilePath) {
    const std::string basePath = lockFilePathFor(logFilePath);
    int descriptor = openAndLock(basePath);
    if (descriptor != -1) {
        lockFileDescriptor = descriptor;
        heldLockFilePath() = basePath;
        return;
    }
    for (int number = 1; number <= lastInstanceNumber; ++number) {
        const std::string numberedPath = basePath + std::to_string(number);
        descriptor = openAndLock(numberedPath);
        if (descriptor != -1) {
            lockFileDescriptor = descriptor;
            instanceNumber = number;
            heldLockFilePath() = numberedPath;
            return;
        }
    }
    // Every name is held by someone else: we log under the next number and hold
    // no lock, so Close has no file of ours to remove.
    instanceNumber = lastInstanceNumber + 1;
    heldLockFilePath().clear();
}

std::string SystemFlags::lockFilePathFor(const std::string &logFilePath) {
    return extractDirectoryPath(logFilePath) + lockFileName;
}

std::string SystemFlags::getLockFilePath() {
    MutexLocker setupLock(&logSetupMutex(), CODE_AT_LINE);
    return heldLockFilePath();
}

void SystemFlags::Close() {
    stopLogWriter();
    closeLogFiles();
    releaseLockFile();
}

void SystemFlags::stopLogWriter() {
    LogWriter *writer = threadLogger.load();
    if (writer == nullptr) {
        return;
    }
    LOG_WRITER_THREAD_IN_USE = false;
    writer->requestWriterQuit();
    // The writer is writing its last batch; it needs the set-up lock for that,
    // so none is held here.
    Chrono waited(true);
    while (writer->isWriterBusy() && waited.getMillis() < writerStopLimitMillis) {
        sleepMillis(writerStopPollMillis);
    }
    if (writer->shutdownAndWaitWriter()) {
        delete writer;
    }
    threadLogger.store(nullptr);
}

void SystemFlags::closeLogFiles() {
    MutexLocker setupLock(&logSetupMutex(), CODE_AT_LINE);
    TypeSettings *settings = typeSettingsMap.exchange(nullptr);
    if (settings == nullptr) {
        return;
    }
    const bool notices = !toolOutputMode && VERBOSE_MODE_ENABLED;
    if (notices) {
        std::printf("START Closing logfiles\n");
    }
    for (std::map<DebugType, SystemFlagsType> *records : {&settings->known, &settings->extra}) {
        for (auto &entry : *records) {
            SystemFlagsType &record = entry.second;
            if (record.fileStreamOwner) {
                // A line being written, by this record or a borrower, holds the
                // owner's lock; wait for it to end. No new line can take it,
                // since that needs the set-up lock first.
                MutexLocker lineLock(record.mutex, CODE_AT_LINE);
                lineLock.releaseLock();
            }
            record.Close();
        }
    }
    delete settings;
    if (notices) {
        std::printf("END Closing logfiles\n");
    }
}

void SystemFlags::releaseLockFile() {
    MutexLocker setupLock(&logSetupMutex(), CODE_AT_LINE);
    if (lockFileDescriptor != -1) {
        std::string &path = heldLockFilePath();
        if (!path.empty()) {
            // Removed while still locked, so that no other instance takes a lock
            // on a file that is about to vanish.
            const int removeResult = std::remove(path.c_str());
            if (VERBOSE_MODE_ENABLED) {
                std::printf("In [%s::%s Line: %d] remove_result = %d for file [%s]\n",
                            extractFileNameFromPath(__FILE__).c_str(), __FUNCTION__, __LINE__, removeResult,
                            path.c_str());
            }
            path.clear();
        }
        ::close(lockFileDescriptor);
        lockFileDescriptor = -1;
    }
    instanceNumber = -1;
}

std::size_t SystemFlags::getLogEntryBufferCount() {
    LogWriter *writer = threadLogger.load();
    return writer != nullptr && writer->isWriterRunning() ? writer->getLogEntryCount() : 0;
}

bool SystemFlags::isThreadLoggerRunning() {
    LogWriter *writer = threadLogger.load();
    return writer != nullptr && writer->isWriterRunning();
}

}}  // namespace Shared::Util
