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

// How a request ended. fcrNotInstalled is a failure outside the transfer (a
// name refused before any transfer, no archive tool, an archive that does
// not unpack, content refused after it arrived): the transfer library had no
// part in it.
enum FtpClientResult {
    fcrSuccess = 0,
    fcrPartialFail = 1,
    fcrFail = 2,
    fcrNotInstalled = 3,
    fcrHostNotAccepting = 4
};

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
