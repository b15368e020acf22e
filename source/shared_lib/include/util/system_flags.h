#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "util/http_client.h"
#include "util/log_writer.h"
#include "util/system_flags_type.h"

namespace Shared { namespace Util {

// Process-wide debug logging: one switch and one optional log file per debug
// type. Callers test getFlagsForType(type).enabled before they build a line and
// then call handleDebug. Lines go to the type's file (through the background
// writer when threaded logging is on) or to standard output.
//
// Several instances of the program may share one log folder: the first instance
// holds the lock file "debug.lck" there, later ones hold "debug.lck1",
// "debug.lck2" ... and append the same number to their log file names.
//
// All state is static; the one static SystemFlags object exists for its
// destructor, the exit clean-up.
class SystemFlags : public DebugTypes {
public:
    using SystemFlagsType = Shared::Util::SystemFlagsType;

    // Size of the buffer a line is formatted into; longer lines are cut.
    static constexpr std::size_t LOG_LINE_BUFFER_SIZE = 8096;

    SystemFlags() = default;
    ~SystemFlags();
    SystemFlags(const SystemFlags &) = delete;
    SystemFlags &operator=(const SystemFlags &) = delete;

    // One-time set-up of the records and the background writer; later calls only
    // start a writer if none runs. Does nothing after shutdown.
    static void init(bool toolOutputMode);
    // The record of a type; a value outside the ten types gets a switched-off
    // record that is kept. After shutdown: the fallback record (on only in
    // verbose mode, writing to standard output).
    static SystemFlagsType &getFlagsForType(DebugType type);
    // The fallback record after shutdown; otherwise makes sure the records
    // exist and returns null.
    static SystemFlagsType *setupRequiredMembers();

    // printf-style; writes one line of the type when the type is enabled. The
    // format must be the caller's own literal: outside text goes in as "%s".
    static void handleDebug(DebugType type, const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Writes one already formatted line stamped with the given time (seconds
    // since the epoch). Used directly and by the background writer.
    static void logDebugEntry(DebugType type, const std::string &text, int64_t time);

    // Stops the background writer after it wrote its queue, closes every log
    // file and gives up the lock file.
    static void Close();

    // Lines waiting in the background writer; 0 when none runs.
    static std::size_t getLogEntryBufferCount();
    static bool isThreadLoggerRunning();

    // The maker of the background writer used by init; null (the default) means
    // no writer, so every line is written at once.
    static void setLogWriterFactory(LogWriterFactory factory);
    static LogWriterFactory getLogWriterFactory();

    // Folder part of the path followed by "debug.lck".
    static std::string lockFilePathFor(const std::string &logFilePath);
    // The instance number appended to this instance's log names (-1 while it
    // holds the plain lock file or has taken none, 101 when every one was held).
    static int getInstanceNumber() { return instanceNumber; }
    // Path of the lock file this instance holds; empty when it holds none.
    static std::string getLockFilePath();

    // Hand file-bound lines to the background writer (setting ThreadedLogging).
    static bool LOG_WRITER_THREAD_IN_USE;
    // "--verbose": the logging code prints its own trace lines.
    static bool VERBOSE_MODE_ENABLED;
    // Set once the program has closed its logs for good; nothing is re-created.
    static bool SHUTDOWN_PROGRAM_MODE;

    // HTTP client (util/http_client.h). Every worker that talks HTTP makes its own
    // handle with initHTTP, passes it to getHTTP and frees it with cleanupHTTP; a
    // handle is used by one thread at a time. Requests without a handle of their
    // own share curl_handle, one request at a time.

    // The shared transfer handle, made by the first request that passes none.
    static CURL *curl_handle;
    // The library's global set-up has been done (and not yet undone).
    static bool curl_global_ready;
    // Connect time-out in seconds for requests given a negative one.
    static int DEFAULT_HTTP_TIMEOUT;

    // A new transfer handle, the library's global set-up done first when needed;
    // null when the library cannot make one.
    static CURL *initHTTP();
    // GET of url on handle (curl_handle when null). timeOut is the connect
    // time-out in seconds: 0 leaves the library's own, negative takes
    // DEFAULT_HTTP_TIMEOUT. Redirections are followed (at most 20) to http and
    // https URLs only, TLS certificates and host names are always verified, and
    // the limits of setHTTPLimits apply.
    static HttpResponse getHTTP(const std::string &url, CURL *handle = nullptr, int timeOut = -1);
    // The same with limits of its own instead of those of setHTTPLimits, for a
    // caller that must not be held as long as a download may take.
    static HttpResponse getHTTP(const std::string &url, CURL *handle, int timeOut, const HttpLimits &limits);
    // Frees *handle and sets it to null (nothing when either is null); with
    // globalCleanup also runs globalCleanupHTTP.
    static void cleanupHTTP(CURL **handle, bool globalCleanup = false);
    // Frees curl_handle and undoes the library's global set-up, once. Run by the
    // exit clean-up after Close.
    static void globalCleanupHTTP();
    // The limits of every later request, brought into their bounds first.
    static void setHTTPLimits(const HttpLimits &limits);
    static HttpLimits getHTTPLimits();

private:
    // The records of the ten types, made together and never added to, so that
    // lookups need no lock; records for values outside the ten types are kept
    // apart and reached under the set-up lock.
    struct TypeSettings {
        std::map<DebugType, SystemFlagsType> known;
        std::map<DebugType, SystemFlagsType> extra;
        // The records of known by their type's value: code asks whether a
        // type is on around every order given and applied, thousands of
        // times a frame.
        std::array<SystemFlagsType *, debugTypeCount> byValue{};
    };

    static TypeSettings *createTypeSettings();
    static SystemFlagsType &fallbackFlags();
    static void startLogWriter();
    static void stopLogWriter();
    static void closeLogFiles();
    static void releaseLockFile();
    static void printShutdownError(const char *function, int line);

    // Under the set-up lock: gives the record a stream (borrowed from a record
    // of the same file, or newly opened) when it has none yet.
    static void setupLogFileStream(SystemFlagsType &record);
    static void takeInstanceLock(const std::string &logFilePath);
    static void writeToStandardOutput(DebugType type, const std::string &text, const std::string &stamp);

    static std::atomic<TypeSettings *> typeSettingsMap;
    static std::atomic<LogWriter *> threadLogger;
    static std::atomic<LogWriterFactory> logWriterFactory;
    // Only constant-initialised members here: a line logged during the static
    // initialisation of another file may come before this file's dynamic
    // initialisers run. The held lock file's path lives on the heap (see the
    // source) for the same reason.
    static bool toolOutputMode;
    static int lockFileDescriptor;
    static int instanceNumber;
};

// Locks the whole of an open file for this open file description without
// waiting; true when the lock was granted. Another descriptor of the same file
// (also in this process) or another process then cannot lock it.
bool lockFileExclusive(int descriptor);

}}  // namespace Shared::Util
