/*
 * Runs HTTP requests through libcurl and hands back body, status and error text in one
 * HttpResponse. getHTTP bounds the limits, then uses the caller's handle, or a shared one that is
 * created on first need and used under its own mutex. performRequest sets the options, runs the
 * transfer into a local buffer and takes the pointers to its locals off the handle again. A second
 * mutex guards the library set-up and the default limits; where both are needed, the shared-handle
 * mutex is taken first, and reversing that order could deadlock.
 */
#include "util/http_client.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/sdl/mutex.h"
#include "util/system_flags.h"

namespace Shared { namespace Util {

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;

namespace {

const char *const userAgent = "talvor-agent/1.0";
// A long, because curl_easy_setopt is variadic and reads numeric options as long; an int here
// would be passed with the wrong size on some platforms.
const long maxRedirections = 20;
// Neither the first URL nor a redirection may lead to file:, ftp:, dict: or any
// other scheme the library knows: URLs come from settings and servers.
const char *const allowedProtocols = "http,https";

// The lower bounds of 1 matter: libcurl reads 0 in its low-speed and timeout options as "no
// limit", so a zero setting would switch the check off.
constexpr long minLowSpeedBytesPerSecond = 1;
constexpr long maxLowSpeedBytesPerSecond = 1024 * 1024;
constexpr long minSeconds = 1;
constexpr long maxSeconds = 24 * 60 * 60;
constexpr std::size_t minResponseBytes = 1024;
constexpr std::size_t maxResponseBytesBound = 1024u * 1024u * 1024u;

// Guards the library's global set-up and the limits. Never destroyed, so that
// the exit clean-up still finds it.
Mutex &setupMutex() {
    // The function-local static is built on the first call, even when threads race for it, so it
    // also works before this file's other globals are set up.
    static Mutex *const mutex = new Mutex(CODE_AT_LINE);
    return *mutex;
}

// Held for the whole of a request on the shared handle: an easy handle must not
// be used by two threads at once.
Mutex &sharedHandleMutex() {
    static Mutex *const mutex = new Mutex(CODE_AT_LINE);
    return *mutex;
}

// Only touched under setupMutex.
HttpLimits &currentLimits() {
    // Starts with the default values of HttpLimits until setHTTPLimits replaces them. The
    // reference must not be used after the lock is released.
    static HttpLimits *const limits = new HttpLimits();
    return *limits;
}

// Spelled out as ASCII ranges, so that the current locale cannot change which bytes are escaped.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The bytes of one response. failure is set when a chunk could not be kept; the
// chunk is then refused, which makes the library fail the request.
struct ResponseBuffer {
    std::string bytes;
    // Must be set before the transfer starts: at 0 every non-empty chunk is refused.
    std::size_t limit = 0;
    std::string failure;
};

// Called by the library for each piece of the body. Returning a count other than the length
// offered makes it end the transfer with a write error.
std::size_t appendChunk(char *data, std::size_t size, std::size_t count, void *target) {
    const std::size_t length = size * count;
    if (target == nullptr) {
        // A handle used again after getHTTP, by a caller that set no writer of
        // its own: the bytes are dropped rather than written into a gone buffer.
        return length;
    }
    ResponseBuffer &buffer = *static_cast<ResponseBuffer *>(target);
    // Subtracting cannot wrap around, since the bytes held never exceed the limit, while adding
    // the length to the size could overflow. With a limit of 1024 and 1000 bytes held, a chunk of
    // 24 is kept and one of 25 refused.
    if (length > buffer.limit - buffer.bytes.size()) {
        buffer.failure = "HTTP response larger than " + std::to_string(buffer.limit) + " bytes";
        return 0;
    }
    // An exception must not travel through the library's C frames, so running out of memory
    // becomes a refused chunk.
    try {
        buffer.bytes.append(data, length);
    } catch (...) {
        buffer.failure = "HTTP response buffer could not grow";
        return 0;
    }
    return length;
}

// Asked by the library while a transfer runs (its data: the request's
// limits): tells the progress and ends the transfer when cancelled (non-zero).
int reportProgress(void *data, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    if (data == nullptr) return 0;
    const HttpLimits &limits = *static_cast<const HttpLimits *>(data);
    // The total is 0 as long as the library does not know the size of the response, so a progress
    // function must not divide by it unchecked.
    if (limits.progress) limits.progress(static_cast<std::int64_t>(received), static_cast<std::int64_t>(total));
    return limits.cancel != nullptr && limits.cancel->load() ? 1 : 0;
}

// Sets every option of one request; the first option the library refuses fails
// the request, so that a safety option can never be silently missing.
class OptionSetter {
public:
    explicit OptionSetter(CURL *handle) : handle(handle) {}

    // The value keeps the exact type it is given, because it ends in a variadic call: numeric
    // options need 1L rather than 1. After the first refusal the later calls do nothing, and
    // getResult returns that first error.
    template <typename Value>
    void set(CURLoption option, Value value) {
        if (result == CURLE_OK) {
            result = curl_easy_setopt(handle, option, value);
        }
    }
    CURLcode getResult() const { return result; }

private:
    CURL *handle;
    CURLcode result = CURLE_OK;
};

CURLcode setRequestOptions(CURL *handle, const std::string &url, ResponseBuffer &buffer, char *errorBuffer,
                           long connectTimeout, const HttpLimits &limits) {
    OptionSetter options(handle);
    options.set(CURLOPT_URL, url.c_str());
    options.set(CURLOPT_PROTOCOLS_STR, allowedProtocols);
    options.set(CURLOPT_REDIR_PROTOCOLS_STR, allowedProtocols);
    options.set(CURLOPT_WRITEFUNCTION, &appendChunk);
    // The handle keeps bare pointers to the buffer, the error buffer and the limits, so all three
    // must outlive the transfer; detachRequest removes them afterwards.
    options.set(CURLOPT_WRITEDATA, static_cast<void *>(&buffer));
    options.set(CURLOPT_USERAGENT, userAgent);
    options.set(CURLOPT_FOLLOWLOCATION, 1L);
    options.set(CURLOPT_MAXREDIRS, maxRedirections);
    // Keeps libcurl from using signals for its timeouts, which is needed when several threads run
    // transfers.
    options.set(CURLOPT_NOSIGNAL, 1L);
    // The two work together: the certificate must lead to a trusted authority, and it must be
    // issued for the host in the URL.
    options.set(CURLOPT_SSL_VERIFYPEER, 1L);
    options.set(CURLOPT_SSL_VERIFYHOST, 2L);
    options.set(CURLOPT_VERBOSE, SystemFlags::getFlagsForType(DebugTypes::debugNetwork).enabled ? 1L : 0L);
    options.set(CURLOPT_ERRORBUFFER, errorBuffer);
    options.set(CURLOPT_CONNECTTIMEOUT, connectTimeout);
    // A transfer slower than this many bytes a second for lowSpeedSeconds is given up.
    // CURLOPT_TIMEOUT below caps the whole request, however fast it runs.
    options.set(CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    options.set(CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    options.set(CURLOPT_TIMEOUT, limits.maxTransferSeconds);
    // libcurl calls the progress function only when NOPROGRESS is 0, so a request without a cancel
    // flag or progress function skips the calls altogether.
    if (limits.cancel != nullptr || limits.progress) {
        options.set(CURLOPT_XFERINFOFUNCTION, &reportProgress);
        options.set(CURLOPT_XFERINFODATA, const_cast<void *>(static_cast<const void *>(&limits)));
        options.set(CURLOPT_NOPROGRESS, 0L);
    }
    return options.getResult();
}

// Leaves nothing on the handle that points into a request that has ended.
void detachRequest(CURL *handle) {
    // The writer function stays set, which is why appendChunk must accept a null target. The URL
    // needs no reset, since libcurl copies its string options.
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void *>(nullptr));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, static_cast<char *>(nullptr));
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, static_cast<void *>(nullptr));
}

// Goes from the most exact text to the most general: for a refused chunk the library itself would
// only report a write error, and its error buffer may be left empty.
std::string failureText(CURLcode result, const ResponseBuffer &buffer, const char *errorBuffer) {
    if (!buffer.failure.empty()) {
        return buffer.failure;
    }
    if (errorBuffer[0] != '\0') {
        return errorBuffer;
    }
    return curl_easy_strerror(result);
}

HttpResponse performRequest(CURL *handle, const std::string &url, int timeOut, const HttpLimits &limits) {
    HttpResponse response;
    // Also reached when initHTTP could not create the shared handle, so the caller gets a failed
    // response rather than a crash.
    if (handle == nullptr) {
        response.curlResult = CURLE_BAD_FUNCTION_ARGUMENT;
        response.errorText = "no HTTP transfer handle";
        return response;
    }
    ResponseBuffer buffer;
    buffer.limit = limits.maxResponseBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Only a negative value selects the default. 0 is passed on, and libcurl then uses its own
    // built-in connect timeout.
    const long connectTimeout = timeOut >= 0 ? timeOut : SystemFlags::DEFAULT_HTTP_TIMEOUT;

    if (SystemFlags::getFlagsForType(DebugTypes::debugSystem).enabled) {
        SystemFlags::handleDebug(DebugTypes::debugSystem, "In [%s::%s Line %d] handle = %p\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, static_cast<void *>(handle));
    }
    response.curlResult = setRequestOptions(handle, url, buffer, errorBuffer, connectTimeout, limits);
    if (response.curlResult == CURLE_OK) {
        response.curlResult = curl_easy_perform(handle);
    }
    // The status is separate from curlResult: no option set here turns an HTTP error into a
    // failure, so a 404 can still end with CURLE_OK and a body.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.httpStatus);
    // Must come before returning, because the buffers are locals of this call and the handle lives
    // on. errorBuffer itself is still read below.
    detachRequest(handle);

    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("CURL result = %d\n", static_cast<int>(response.curlResult));
        std::printf("CURL errbuf [%s]\n", errorBuffer);
    }
    if (SystemFlags::getFlagsForType(DebugTypes::debugSystem).enabled) {
        SystemFlags::handleDebug(DebugTypes::debugSystem, "In [%s::%s Line %d] return code [%d] [%s]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<int>(response.curlResult),
                                 errorBuffer);
    }
    if (response.curlResult == CURLE_OK) {
        // Swapping avoids copying a body that may be up to 1 GiB. On failure the part received so
        // far is dropped.
        response.body.swap(buffer.bytes);
    } else {
        response.errorText = failureText(response.curlResult, buffer, errorBuffer);
    }
    return response;
}

}  // namespace

// Clamps the numbers and copies the other members unchanged. A maxTransferSeconds of 0 becomes 1,
// and a maxResponseBytes of 100 becomes 1024.
HttpLimits HttpLimits::bounded() const {
    HttpLimits result = *this;
    result.lowSpeedBytesPerSecond =
        std::clamp(lowSpeedBytesPerSecond, minLowSpeedBytesPerSecond, maxLowSpeedBytesPerSecond);
    result.lowSpeedSeconds = std::clamp(lowSpeedSeconds, minSeconds, maxSeconds);
    result.maxTransferSeconds = std::clamp(maxTransferSeconds, minSeconds, maxSeconds);
    result.maxResponseBytes = std::clamp(maxResponseBytes, minResponseBytes, maxResponseBytesBound);
    return result;
}

// Meant for a single piece of a URL, as the separators are escaped too: "a b/c" becomes
// "a%20b%2Fc". Works byte by byte, so a UTF-8 character of two bytes gives two escapes.
std::string escapeURL(const std::string &text) {
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += hexDigits[byte >> 4];
            escaped += hexDigits[byte & 0x0f];
        }
    }
    return escaped;
}

CURL *SystemFlags::curl_handle = nullptr;
bool SystemFlags::curl_global_ready = false;
int SystemFlags::DEFAULT_HTTP_TIMEOUT = 10;

// The caller owns the returned handle and gives it back through cleanupHTTP; null means that none
// could be created.
CURL *SystemFlags::initHTTP() {
    {
        // The lock covers the check and the set-up together, so that two first callers cannot both
        // run curl_global_init. It is released before the handle is created.
        MutexLocker setupLock(&setupMutex(), CODE_AT_LINE);
        if (!curl_global_ready) {
            if (getFlagsForType(debugSystem).enabled) {
                handleDebug(debugSystem, "In [%s::%s Line %d] calling curl_global_init\n", __FILE_NAME__,
                            __FUNCTION__, __LINE__);
            }
            if (VERBOSE_MODE_ENABLED) {
                std::printf("In [%s::%s Line %d] calling curl_global_init\n", __FILE_NAME__, __FUNCTION__, __LINE__);
            }
            const CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
            // A failed set-up is tried again by the next caller.
            curl_global_ready = result == CURLE_OK;
            if (getFlagsForType(debugSystem).enabled) {
                handleDebug(debugSystem, "In [%s::%s Line %d] curl_global_init called and returned: result %d [%s]\n",
                            __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<int>(result),
                            curl_easy_strerror(result));
            }
            if (VERBOSE_MODE_ENABLED) {
                std::printf("In [%s::%s Line %d] curl_global_init called and returned: result %d [%s]\n",
                            __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<int>(result),
                            curl_easy_strerror(result));
            }
        }
    }
    if (getFlagsForType(debugSystem).enabled) {
        handleDebug(debugSystem, "In [%s::%s Line %d] calling curl_easy_init\n", __FILE_NAME__, __FUNCTION__,
                    __LINE__);
    }
    CURL *handle = curl_easy_init();
    if (handle == nullptr) {
        if (getFlagsForType(debugSystem).enabled) {
            handleDebug(debugSystem, "In [%s::%s Line %d] ERROR handle = NULL\n", __FILE_NAME__, __FUNCTION__,
                        __LINE__);
        }
        return nullptr;
    }
    if (VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line %d] handle = %p\n", __FILE_NAME__, __FUNCTION__, __LINE__,
                    static_cast<void *>(handle));
    }
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    return handle;
}

HttpResponse SystemFlags::getHTTP(const std::string &url, CURL *handle, int timeOut) {
    return getHTTP(url, handle, timeOut, getHTTPLimits());
}

HttpResponse SystemFlags::getHTTP(const std::string &url, CURL *handle, int timeOut, const HttpLimits &requestLimits) {
    if (getFlagsForType(debugSystem).enabled) {
        handleDebug(debugSystem, "In [%s::%s Line %d]\n", __FILE_NAME__, __FUNCTION__, __LINE__);
    }
    // Bounded here as well as in setHTTPLimits, since a caller may pass limits that never went
    // through there. This copy also stays alive for the progress callback.
    const HttpLimits limits = requestLimits.bounded();
    HttpResponse response;
    if (handle != nullptr) {
        response = performRequest(handle, url, timeOut, limits);
    } else {
        MutexLocker sharedLock(&sharedHandleMutex(), CODE_AT_LINE);
        // Created under the lock, so only one shared handle comes to exist. If creation fails the
        // pointer stays null and the next request tries again.
        if (curl_handle == nullptr) {
            curl_handle = initHTTP();
        }
        response = performRequest(curl_handle, url, timeOut, limits);
    }
    if (getFlagsForType(debugSystem).enabled) {
        handleDebug(debugSystem, "In [%s::%s Line %d] serverResponse [%s]\n", __FILE_NAME__, __FUNCTION__, __LINE__,
                    response.transferred() ? response.body.c_str() : response.errorText.c_str());
    }
    return response;
}

// Nulls the caller's pointer, so a second call is harmless. With no handle to free it returns at
// once, even when globalCleanup is set.
void SystemFlags::cleanupHTTP(CURL **handle, bool globalCleanup) {
    if (handle == nullptr || *handle == nullptr) {
        return;
    }
    curl_easy_cleanup(*handle);
    *handle = nullptr;
    if (globalCleanup) {
        globalCleanupHTTP();
    }
}

void SystemFlags::globalCleanupHTTP() {
    // Waits for a request running on the shared handle. Handles owned by callers are not tracked
    // here and must be cleaned up first, as libcurl requires before its global clean-up.
    MutexLocker sharedLock(&sharedHandleMutex(), CODE_AT_LINE);
    MutexLocker setupLock(&setupMutex(), CODE_AT_LINE);
    if (curl_handle != nullptr) {
        if (VERBOSE_MODE_ENABLED) {
            std::printf("In [%s::%s Line: %d]\n", __FILE_NAME__, __FUNCTION__, __LINE__);
        }
        curl_easy_cleanup(curl_handle);
        curl_handle = nullptr;
    }
    if (curl_global_ready) {
        // Cleared so that a later initHTTP sets the library up again.
        curl_global_ready = false;
        curl_global_cleanup();
    }
}

void SystemFlags::setHTTPLimits(const HttpLimits &limits) {
    MutexLocker setupLock(&setupMutex(), CODE_AT_LINE);
    currentLimits() = limits.bounded();
}

HttpLimits SystemFlags::getHTTPLimits() {
    MutexLocker setupLock(&setupMutex(), CODE_AT_LINE);
    // The copy is made before the lock is released, so the caller gets a consistent set of limits.
    return currentLimits();
}

}}  // namespace Shared::Util
