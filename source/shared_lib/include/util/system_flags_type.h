#pragma once

#include <fstream>
#include <string>

namespace Shared { namespace Platform {
class Mutex;
}}  // namespace Shared::Platform

namespace Shared { namespace Util {

// The ten kinds of debug line. Kept in a base of SystemFlags so that callers
// write SystemFlags::debugError as well as DebugType.
struct DebugTypes {
    enum DebugType {
        debugSystem = 0,
        debugNetwork = 1,
        debugPerformance = 2,
        debugWorldSynch = 3,
        debugWorldSynchDetail = 4,
        debugUnitCommands = 5,
        debugPathFinder = 6,
        debugLUA = 7,
        debugSound = 8,
        debugError = 9
    };
    static constexpr int debugTypeCount = 10;
};
using DebugType = DebugTypes::DebugType;

// The switch and the log file of one debug type. Several records that name the
// same file share one stream and one mutex; exactly one of them owns both.
class SystemFlagsType {
public:
    SystemFlagsType() = default;
    explicit SystemFlagsType(DebugType debugType) : debugType(debugType) {}
    // A copy shares the stream and the mutex but never their ownership: only the
    // record that opened the file may close it, so a temporary copy going out of
    // scope cannot pull the stream from under the record in the map.
    SystemFlagsType(const SystemFlagsType &other);
    SystemFlagsType &operator=(const SystemFlagsType &other);
    ~SystemFlagsType();

    // Closes and frees the stream and its mutex when this record owns them;
    // always forgets both afterwards.
    void Close();

    DebugType debugType = DebugTypes::debugSystem;
    bool enabled = false;
    std::ofstream *fileStream = nullptr;
    std::string logFilePath;
    bool fileStreamOwner = false;
    Shared::Platform::Mutex *mutex = nullptr;
};

}}  // namespace Shared::Util
