#include "platform/common/crc_cache.h"

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/common/chrono.h"
#include "platform/common/file_utils.h"
#include "util/checksum.h"
#include "util/random_gen.h"
#include "util/system_flags.h"

using Shared::Util::Checksum;
using Shared::Util::RandomGen;
using Shared::Util::SystemFlags;

namespace Shared { namespace PlatformCommon {

namespace {

struct CrcCacheSettings {
    std::string folder;
    std::string versionText;
    std::string buildText;
};

// Made on first use: the settings may be read while other files' statics are
// still being set up.
CrcCacheSettings &settings() {
    static CrcCacheSettings *const values = new CrcCacheSettings();
    return *values;
}

int64_t systemClock() { return currentTime(); }

std::atomic<CrcCacheClock> cacheClock{&systemClock};

const int64_t kSecondsPerDay = 86400;

// Line 1's numbers, then up to 499, 499 and 8095 bytes of the three words.
const char *const kCacheFileReadFormat = "%20ld,%20u,%20ld\n%499s\n%499s\n%8095s";
const size_t kVersionTextCapacity = 500;
const size_t kDescriptionCapacity = 8096;

struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};
typedef std::unique_ptr<FILE, FileCloser> FileHandle;

bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

// Cache files from before this date were written by builds whose sums no
// longer match.
int64_t oldestTrustedRefreshTime() {
    struct tm date = {};
    date.tm_year = 2012 - 1900;
    date.tm_mon = 6;
    date.tm_mday = 6;
    date.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&date));
}

struct CacheFileContent {
    long refreshTime = 0;
    unsigned int sum = 0;
    long generationTime = 0;
    char versionText[kVersionTextCapacity] = "";
    char buildText[kVersionTextCapacity] = "";
    char description[kDescriptionCapacity] = "";
};

// Returns the number of fields read. Missing fields keep their empty values,
// which the validity test rejects.
int readCacheFile(FILE *file, CacheFileContent &content) {
    return std::fscanf(file, kCacheFileReadFormat, &content.refreshTime, &content.sum, &content.generationTime,
                       content.versionText, content.buildText, content.description);
}

bool isValidCacheFile(const CacheFileContent &content, int64_t now) {
    return content.versionText[0] != '\0' && content.buildText[0] != '\0' && content.refreshTime > 0 &&
           content.refreshTime > oldestTrustedRefreshTime() && now < content.refreshTime;
}

// The cache files of a process whose folder was never set (a tool or a
// test, not the game) go to a folder of its own in the system's temporary
// folder, removed with the process: never into the folder the process was
// started in, which may be a checkout.
void removeOwnCacheFolder();

const std::string &ownCacheFolder() {
    static const std::string *const folder = [] {
        const char *temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp != nullptr && temp[0] != '\0' ? temp : "/tmp") + "/zorvan-crc-cache-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) {
            // Nowhere to keep them: each sum is worked out afresh.
            return new std::string("/nonexistent/");
        }
        std::atexit(removeOwnCacheFolder);
        return new std::string(std::string(buffer.data()) + "/");
    }();
    return *folder;
}

void removeOwnCacheFolder() {
    const std::string &folder = ownCacheFolder();
    if (DIR *dir = opendir(folder.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                unlink((folder + name).c_str());
            }
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

}  // namespace

void setCrcCacheFolder(const std::string &folder) { settings().folder = folder; }
void setCrcCacheVersionText(const std::string &text) { settings().versionText = text; }
void setCrcCacheBuildText(const std::string &text) { settings().buildText = text; }
const std::string &getCrcCacheFolder() {
    return settings().folder.empty() ? ownCacheFolder() : settings().folder;
}
const std::string &getCrcCacheVersionText() { return settings().versionText; }
const std::string &getCrcCacheBuildText() { return settings().buildText; }

CrcCacheClock replaceCrcCacheClock(CrcCacheClock clock) {
    return cacheClock.exchange(clock != nullptr ? clock : &systemClock);
}

int64_t crcCacheTimeNow() { return cacheClock.load()(); }

std::string crcCacheTimeText(int64_t t) {
    const struct tm broken = localTime(t);
    char text[64] = "";
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &broken);
    return text;
}

std::string getFormattedCRCCacheFileName(const CrcCacheKeys &cacheKeys) {
    Checksum nameSum;
    nameSum.addString(cacheKeys.first + cacheKeys.second);
    char number[16];
    std::snprintf(number, sizeof number, "%u", nameSum.getSum());
    return getCrcCacheFolder() + "CRC_CACHE_" + number;
}

std::pair<bool, int64_t> hasCachedFileCRCValue(const std::string &cacheFile, uint32_t &value) {
    std::pair<bool, int64_t> result(false, 0);
    if (!isFileReadable(cacheFile)) {
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "FILE NOT FOUND(2) for Cache file [%s]",
                                     cacheFile.c_str());
        }
        return result;
    }
    FileHandle file(std::fopen(cacheFile.c_str(), "r"));
    if (!file) {
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "FILE NOT FOUND(1) for Cache file [%s]",
                                     cacheFile.c_str());
        }
        return result;
    }
    std::unique_ptr<CacheFileContent> content(new CacheFileContent());
    readCacheFile(file.get(), *content);
    file.reset();
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("CRC readGameVer [%s] [%s]\n%s\n", content->versionText, content->buildText,
                    content->description);
    }
    result.second = content->generationTime;
    const int64_t now = crcCacheTimeNow();
    if (isValidCacheFile(*content, now)) {
        result.first = true;
        value = content->sum;
        if (systemLogOn()) {
            SystemFlags::handleDebug(
                SystemFlags::debugSystem,
                "=-=-=-=- READ CACHE for Cache file [%s] refreshDate = %ld [%s], crcValue = %u\n", cacheFile.c_str(),
                content->refreshTime, crcCacheTimeText(content->refreshTime).c_str(), content->sum);
        }
    } else if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "=-=-=-=- NEED TO CALCULATE CRC for Cache file [%s] now = %ld [%s], refreshDate = "
                                 "%ld [%s], crcValue = %u\n",
                                 cacheFile.c_str(), static_cast<long>(now), crcCacheTimeText(now).c_str(),
                                 content->refreshTime, crcCacheTimeText(content->refreshTime).c_str(), content->sum);
    }
    return result;
}

int crcCacheRefreshDays(const std::string &cacheFile, int64_t now) {
    RandomGen generator;
    const int64_t seed = (static_cast<int64_t>(cacheFile.size()) + now) % RandomGen::modulus;
    generator.init(static_cast<int32_t>(seed));
    const int days = generator.rand() % 15;
    return days == 0 ? 3 : days;
}

void saveCrcCacheFile(const std::string &cacheFile, uint32_t value, const std::string &description) {
    FileHandle file(std::fopen(cacheFile.c_str(), "w"));
    if (!file) {
        return;
    }
    const int64_t now = crcCacheTimeNow();
    const int64_t refreshTime = now + crcCacheRefreshDays(cacheFile, now) * kSecondsPerDay;
    std::fprintf(file.get(), "%20ld,%20u,%20ld\n%s\n%s\n%s", static_cast<long>(refreshTime),
                 static_cast<unsigned int>(value), static_cast<long>(now), getCrcCacheVersionText().c_str(),
                 getCrcCacheBuildText().c_str(), description.c_str());
}

}}  // namespace Shared::PlatformCommon
