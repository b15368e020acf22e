/*
 * Starts from a default-built DownloadLimits and lets positive settings replace its values, so the
 * defaults live in that type and not here.
 */
#include "global/download_limits.h"

#include <string>

#include "global/config.h"

namespace Zorvan { namespace Game {

namespace {

// The fallback serves twice: as text it is the default handed to getInt, and as a number it
// replaces a result of zero or below.
long positiveSetting(const Config &config, const char *key, long fallback) {
    const int value = config.getInt(key, std::to_string(fallback).c_str());
    return value > 0 ? value : fallback;
}

}  // namespace

Shared::Platform::FTPClientThread::DownloadLimits downloadLimits(const Config &config) {
    Shared::Platform::FTPClientThread::DownloadLimits limits;
    const unsigned long long megabyte = 1ull << 20;
    // The default is scaled down to megabytes and the chosen value scaled back to bytes: a setting
    // of 3 gives 3 * 1048576 = 3145728.
    limits.maxBytes =
        megabyte * static_cast<unsigned long long>(positiveSetting(config, "DownloadMaxMegabytes",
                                                                   static_cast<long>(limits.maxBytes / megabyte)));
    limits.lowSpeedBytesPerSecond =
        positiveSetting(config, "DownloadLowSpeedBytesPerSecond", limits.lowSpeedBytesPerSecond);
    limits.lowSpeedSeconds = positiveSetting(config, "DownloadLowSpeedSeconds", limits.lowSpeedSeconds);
    limits.unpackedSizeFactor = static_cast<unsigned long long>(
        positiveSetting(config, "DownloadUnpackedSizeFactor", static_cast<long>(limits.unpackedSizeFactor)));
    limits.maxUnpackedBytes =
        megabyte * static_cast<unsigned long long>(positiveSetting(
                       config, "DownloadMaxUnpackedMegabytes", static_cast<long>(limits.maxUnpackedBytes / megabyte)));
    limits.maxUnpackedEntries = static_cast<unsigned long long>(
        positiveSetting(config, "DownloadMaxUnpackedEntries", static_cast<long>(limits.maxUnpackedEntries)));
    return limits;
}

}}  // namespace Zorvan::Game
