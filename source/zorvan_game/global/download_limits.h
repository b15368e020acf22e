#pragma once

#include "platform/posix/miniftpclient.h"

namespace Zorvan { namespace Game {

class Config;

// The bounds of every content download (size, speed, what an archive may
// unpack to), read from the settings "DownloadMaxMegabytes",
// "DownloadLowSpeedBytesPerSecond", "DownloadLowSpeedSeconds",
// "DownloadUnpackedSizeFactor", "DownloadMaxUnpackedMegabytes" and
// "DownloadMaxUnpackedEntries". A value
// below 1 is taken as the default: a bound is never switched off by a setting.
Shared::Platform::FTPClientThread::DownloadLimits downloadLimits(const Config &config);

}}  // namespace Zorvan::Game
