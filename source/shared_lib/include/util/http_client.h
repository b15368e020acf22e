#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The records of the HTTP client whose requests SystemFlags makes
// (SystemFlags::initHTTP, getHTTP, cleanupHTTP, globalCleanupHTTP), and the URL
// escaping of texts that go into its URLs.
namespace Shared { namespace Util {

// The outcome of one request. A failed transfer never hands its error text over
// as the body: the body is empty and the library's text is in errorText. A server
// that answers with an error page (404, 500) is a completed transfer: the page is
// the body and httpStatus tells what it is.
struct HttpResponse {
    CURLcode curlResult = CURLE_OK;
    // The status of the last response received (after redirections); 0 when none
    // arrived.
    long httpStatus = 0;
    std::string body;
    std::string errorText;

    bool transferred() const { return curlResult == CURLE_OK; }
    // A completed transfer whose final answer is a 2xx status.
    bool succeeded() const { return transferred() && httpStatus >= 200 && httpStatus < 300; }
};

// What one request may take. A server that stops sending (or never starts) must
// not hold a worker thread for ever, and one that sends without end must not
// fill the memory: below lowSpeedBytesPerSecond for lowSpeedSeconds in a row, past
// maxTransferSeconds in all, or a body above maxResponseBytes, and the request
// fails.
struct HttpLimits {
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 30;
    long maxTransferSeconds = 300;
    std::size_t maxResponseBytes = 64u * 1024u * 1024u;
    // When given, a request whose owner sets the flag (a screen being left)
    // ends at the library's next progress report, about once a second even
    // while nothing arrives, instead of running to its other limits.
    const std::atomic<bool> *cancel = nullptr;
    // When given, told the bytes received and the whole size (0 while the
    // server has not said) at each of the library's progress reports, on the
    // thread that makes the request.
    std::function<void(std::int64_t received, std::int64_t total)> progress;

    // Each value brought into the range it may take: at least 1 byte per second
    // and 1 second, at most a day in all, and a body cap of 1 KiB to 1 GiB.
    HttpLimits bounded() const;
};

// The text with every byte but the unreserved ones (letters, digits, "-", ".",
// "_", "~") written as "%XX" with upper-case hex digits, as the library escapes
// URL texts. Needs no transfer handle and no lock, so any thread may call it.
std::string escapeURL(const std::string &text);

}}  // namespace Shared::Util
