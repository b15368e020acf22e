#pragma once

#include <string>
#include <utility>

namespace Shared { namespace Platform {

// What an event of the content download thread is about.
enum FtpClientEventKind {
    fceMap = 0,
    fceTileset = 1,
    fceTechtree = 2,
    fceScenario = 3,
    fceUrlFile = 4,
    fceTempFile = 5,
    fceDownloadProgress = 6,
    fceExtractProgress = 7
};

// How a request ended. 3 is not used: the screens test for 4.
enum FtpClientResult { fcrSuccess = 0, fcrPartialFail = 1, fcrFail = 2, fcrHostNotAccepting = 4 };

typedef std::pair<FtpClientResult, std::string> FtpClientResultPair;

// The byte counts of the running transfer, handed with fceDownloadProgress;
// valid only during the call.
struct FtpDownloadStats {
    double downloadTotal = 0;
    double downloadNow = 0;
    double uploadTotal = 0;
    double uploadNow = 0;
    std::string currentFileName;
    int downloadKind = 0;
};

// Receives every event of a content download thread, on that thread.
class FTPClientCallbackInterface {
public:
    virtual ~FTPClientCallbackInterface() = default;
    // userData: the FtpDownloadStats of a progress event, the tool's output line
    // (const char *) of an extraction line event, null otherwise.
    virtual void FTPClient_CallbackEvent(const std::string &itemName, FtpClientEventKind kind,
                                         const FtpClientResultPair &result, void *userData) = 0;
};

}}  // namespace Shared::Platform
