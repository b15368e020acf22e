/*
 * Fetches translated language files over HTTP with the player's account and deletes them again,
 * both steered by "|" separated lists in the settings. A download uses one session for its
 * requests: it asks for the language's name, then takes the listed files in turn, cuts the text
 * out of each reply, builds the local path from the mapping at the same index and writes the file.
 * Removal starts from the disk: it collects language files found there and picks those that a
 * mapping names. No state is kept between calls.
 */
#include "menu/options/custom_translations.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <fstream>

#include "global/config.h"
#include "global/lang.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/http_client.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const std::string quote = "\"";
// The markers match a reply character by character, with exactly one space after the colon; a
// reply laid out differently counts as one without the value.
const std::string nameMarker = "\"name\": \"";
const std::string contentMarker = "\"content\": \"";
const std::string endMarker = "\",\n";

std::string replaced(std::string text, const std::string &search, const std::string &replacement) {
    Shared::Util::replaceAllOccurrences(text, search, replacement);
    return text;
}

// An empty folder stays empty instead of becoming "/", the root of the file system, so callers can
// still test for an unset folder.
std::string withSlash(const std::string &folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

bool isHttps(const std::string &url) { return Shared::Util::toLowerCase(url.substr(0, 8)) == "https://"; }

// Verbose transfers write their headers out: the request's carry the
// account, so only the library's own notes go to the log.
int withoutHeaders(CURL *, curl_infotype type, char *data, size_t size, void *) {
    if (type == CURLINFO_TEXT) std::fwrite(data, 1, size, stderr);
    return 0;
}

// One transfer handle for a download, with the account on it.
class PlatformSession {
public:
    explicit PlatformSession(const CustomTranslations::Account &account) : handle(SystemFlags::initHTTP()) {
        if (handle == nullptr) return;
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(handle, CURLOPT_USERNAME, account.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, account.password.c_str());
        // Credentials never follow a redirection to another host.
        curl_easy_setopt(handle, CURLOPT_UNRESTRICTED_AUTH, 0L);
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &withoutHeaders);
        const std::string authority = Config::getInstance().getString("TranslationGetURLCAFile", "");
        // libcurl copies string options, so this local string may end with the constructor.
        // Without the setting the handle keeps the authorities it already had.
        if (!authority.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, authority.c_str());
    }
    ~PlatformSession() { SystemFlags::cleanupHTTP(&handle); }
    // The destructor releases the handle, so a copy would release it a second time.
    PlatformSession(const PlatformSession &) = delete;
    PlatformSession &operator=(const PlatformSession &) = delete;

    // The reply's body; false when the transfer failed or was refused.
    bool fetch(const std::string &url, std::string &body) {
        // The credentials sit on the handle and would go out with any request, so the address is
        // checked here before each transfer.
        if (!isHttps(url) || handle == nullptr) {
            std::printf("Refused [%s]: the account goes over https only\n", url.c_str());
            return false;
        }
        Shared::Util::HttpLimits limits = SystemFlags::getHTTPLimits();
        limits.lowSpeedSeconds = CustomTranslations::requestLimitSeconds;
        limits.maxTransferSeconds = CustomTranslations::requestLimitSeconds;
        const Shared::Util::HttpResponse response =
            SystemFlags::getHTTP(url, handle, CustomTranslations::requestLimitSeconds, limits);
        if (!response.transferred()) {
            std::printf("Transfer of [%s] failed: %s\n", url.c_str(), response.errorText.c_str());
            return false;
        }
        body = response.body;
        return true;
    }

private:
    CURL *handle;
};

// Writes text to path whole, or raises.
void writeFile(const std::string &path, const std::string &text) {
    Shared::PlatformCommon::createDirectoryPaths(Shared::PlatformCommon::extractDirectoryPath(path));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so the check has to follow it; a full disk may show
    // up only here.
    out.close();
    if (!out) throw Shared::Platform::talvor_runtime_error("Cannot write the translation file [" + path + "]");
}

}  // namespace

std::vector<std::string> CustomTranslations::pieces(const std::string &list) {
    std::vector<std::string> result;
    Shared::Util::tokenizeText(list, result, "|");
    return result;
}

// Finds the entry by its code and takes the first name after it: for the code de, "code": "de",
// "name": "German" gives German. The closing quote in the marker keeps pt from matching pt_BR.
std::string CustomTranslations::languageNameIn(const std::string &reply, const std::string &languageCode) {
    const std::string codeMarker = "\"code\": \"" + languageCode + quote;
    const size_t code = reply.find(codeMarker);
    if (code == std::string::npos) return "";
    const size_t name = reply.find(nameMarker, code + codeMarker.size());
    if (name == std::string::npos) return "";
    const size_t start = name + nameMarker.size();
    const size_t end = reply.find(quote, start);
    return reply.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string CustomTranslations::cleanedLanguageName(const std::string &name) {
    std::string cleaned;
    for (char c : name) {
        // strchr also finds the terminating zero of its list, so a zero character needs a test of
        // its own; it is kept here and refused by isUsableLanguageName().
        if (c == '\0' || std::strchr(",\\/?:@!*()", c) == nullptr) cleaned += c;
    }
    // Trimming comes before the replacement, or spaces at the edges would turn into hyphens: "
    // Chinese (Taiwan) " becomes "Chinese-Taiwan".
    cleaned = Shared::Util::trim(cleaned, " ");
    std::replace(cleaned.begin(), cleaned.end(), ' ', '-');
    return cleaned;
}

bool CustomTranslations::isUsableLanguageName(const std::string &name) {
    const std::string lower = Shared::Util::toLowerCase(name);
    return std::all_of(lower.begin(), lower.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

bool CustomTranslations::contentIn(const std::string &reply, std::string &text) {
    // The marker is 12 characters long, so a shorter reply cannot hold it.
    const size_t content = reply.size() >= 12 ? reply.find(contentMarker) : std::string::npos;
    if (content == std::string::npos) return false;
    text = reply.substr(content + contentMarker.size());
    // The end marker takes three characters, so a shorter rest is kept as it is. When the marker
    // is not found, the text runs to the end of the reply.
    if (text.size() > 2) {
        const size_t end = text.find(endMarker);
        if (end != std::string::npos) text.erase(end);
    }
    // A line break written as backslash-n becomes a real one; an escaped one
    // stays the two characters with which language files mark a break in a text.
    Shared::Util::replaceAllOccurrences(text, "\\\\n", "$requires-newline$");
    // Had the escaped breaks not been parked under the placeholder first, this search would match
    // their last two characters and leave a backslash before a real line break.
    Shared::Util::replaceAllOccurrences(text, "\\n", "\n");
    Shared::Util::replaceAllOccurrences(text, "$requires-newline$", "\\n");
    // Entities are decoded last, so characters they produce are not taken for line breaks.
    Shared::Util::decodeHtmlEntities(text);
    return true;
}

bool CustomTranslations::namesFile(const std::string &path, const std::string &entry) {
    if (entry.empty() || path.size() < entry.size()) return false;
    if (path.compare(path.size() - entry.size(), entry.size(), entry) != 0) return false;
    // The ending has to start at a folder boundary: for the entry de.lng the path a/de.lng
    // matches, while a/xde.lng has an x at that place and does not.
    return path.size() == entry.size() || path[path.size() - entry.size() - 1] == '/' || entry[0] == '/';
}

bool CustomTranslations::staysBelowRoot(const std::string &relativePath) {
    if (relativePath.empty() || relativePath[0] == '/' || relativePath[0] == '\\') return false;
    std::vector<std::string> parts;
    // Backslashes count as separators too, so a\..\b is split into the same parts as a/../b. Only
    // a whole part of two dots is refused; a name such as a..b passes.
    Shared::Util::tokenizeText(replaced(relativePath, "\\", "/"), parts, "/");
    return std::none_of(parts.begin(), parts.end(), [](const std::string &part) { return part == ".."; });
}

// A failed transfer or a refused language name ends the loop, while a file without content,
// mapping or permitted target is skipped and the next one is tried. Files written earlier stay,
// and downloaded stays true for them. A file that cannot be written raises out of here.
CustomTranslations::Outcome CustomTranslations::download(const Account &account) {
    const Config &config = Config::getInstance();
    const std::string contentTemplate =
        replaced(config.getString("TranslationGetURL"), "$language", account.languageCode);
    const std::string detailsTemplate = config.getString("TranslationGetURLDetails");
    const std::vector<std::string> files = pieces(config.getString("TranslationGetURLFileList"));
    const std::vector<std::string> mappings = pieces(config.getString("TranslationGetURLFileListMapping"));
    std::printf("URL4 [%s]\n", contentTemplate.c_str());
    std::printf("URL5 file count = %zu, %zu [%s]\n", files.size(), mappings.size(),
                files.empty() ? "" : files[0].c_str());
    Outcome outcome;
    if (files.empty()) return outcome;
    const std::string userData = withSlash(config.getString("UserData_Root", ""));
    PlatformSession session(account);
    for (size_t i = 0; i < files.size(); ++i) {
        // Asks with the first file's identifier whatever i is. Once a name is known, later rounds
        // skip the request; while it is empty, each round asks again.
        if (outcome.languageName.empty()) {
            const std::string detailsUrl = replaced(detailsTemplate, "$file", files[0]);
            std::printf(" i = %zu Trying [%s]\n", i, detailsUrl.c_str());
            std::string reply;
            if (!session.fetch(detailsUrl, reply)) break;
            outcome.languageName = cleanedLanguageName(languageNameIn(reply, account.languageCode));
            if (!outcome.languageName.empty()) {
                std::printf("PARSED Language filename [%s]\n", outcome.languageName.c_str());
            }
            if (!isUsableLanguageName(outcome.languageName)) {
                // The name becomes part of a local path.
                std::printf("Refused language name [%s]: nothing is written\n", outcome.languageName.c_str());
                outcome.languageName.clear();
                break;
            }
        }
        const std::string fileUrl = replaced(contentTemplate, "$file", files[i]);
        std::printf("i = %zu Trying [%s]\n", i, fileUrl.c_str());
        std::string reply;
        if (!session.fetch(fileUrl, reply)) break;
        std::string text;
        if (!contentIn(reply, text)) {
            std::printf("UNPARSED Language text\n[%s]\n", reply.c_str());
            continue;
        }
        // Files and mappings pair up by index: with three files and two mappings, the file at
        // index 2 has no place to go.
        if (i >= mappings.size()) {
            std::printf("No local path for translation file [%s]: not written\n", files[i].c_str());
            continue;
        }
        // Here $language stands for the reported name, not for the code as in the address: with
        // German, data/lang/$language.lng becomes data/lang/german.lng.
        const std::string relative =
            replaced(mappings[i], "$language", Shared::Util::toLowerCase(outcome.languageName));
        if (userData.empty() || !staysBelowRoot(relative)) {
            std::printf("Translation target [%s] is not below the user data folder: not written\n",
                        relative.c_str());
            continue;
        }
        const std::string target = userData + relative;
        std::printf("PARSED Language text\n[%s]\n", text.c_str());
        std::printf("Save data to Language Name [%s]\n", target.c_str());
        writeFile(target, text);
        outcome.downloaded = true;
    }
    return outcome;
}

bool CustomTranslations::remove(const std::string &languageCode) {
    if (languageCode.empty()) return false;
    Config &config = Config::getInstance();
    // cleanedLanguageName() removes parentheses on download, so they are dropped here too, or the
    // paths would differ from those written.
    const std::string language = replaced(
        replaced(Lang::getInstance().getLanguageFileForCode(languageCode), "(", ""), ")", "");
    if (language.empty()) return false;
    const std::string userData = withSlash(config.getString("UserData_Root", ""));
    if (userData.empty()) return false;
    std::vector<std::string> entries;
    for (const std::string &mapping : pieces(config.getString("TranslationGetURLFileListMapping"))) {
        entries.push_back(replaced(mapping, "$language", language));
    }
    std::vector<std::string> candidates;
    for (PathType type : {ptScenarios, ptTutorials}) {
        const std::vector<std::string> folders = config.getPathListForType(type);
        if (folders.size() < 2) continue;
        const std::string folder = withSlash(folders[1]);
        std::vector<std::string> subFolders;
        Shared::PlatformCommon::findFoldersInPath(folder, subFolders, false);
        std::sort(subFolders.begin(), subFolders.end());
        for (const std::string &subFolder : subFolders) {
            std::vector<std::string> names;
            Shared::PlatformCommon::findAll(folder + subFolder + "/*.lng", names, false, false);
            for (const std::string &name : names) {
                // A mere ending is enough at this stage, so hint_german.lng is also a candidate
                // for german; namesFile() makes the exact choice later.
                const std::string ending = language + ".lng";
                if (name.size() >= ending.size() &&
                    name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
                    candidates.push_back(folder + subFolder + "/" + name);
                }
            }
        }
    }
    for (const std::string &path : {userData + "data/lang/" + language + ".lng",
                                     userData + "data/lang/hint/hint_" + language + ".lng"}) {
        if (Shared::PlatformCommon::isFileReadable(path)) candidates.push_back(path);
    }
    bool deleted = false;
    for (const std::string &path : candidates) {
        const bool qualifies = std::any_of(entries.begin(), entries.end(),
                                           [&path](const std::string &entry) { return namesFile(path, entry); });
        if (!qualifies) continue;
        std::printf("About to delete file [%s]\n", path.c_str());
        // Cleared so that the error logged below does not stem from an earlier call.
        errno = 0;
        if (!Shared::PlatformCommon::removeFile(path)) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] cannot delete [%s]: %s\n",
                                     __FILE__, __FUNCTION__, __LINE__, path.c_str(), std::strerror(errno));
        }
        deleted = true;
    }
    return deleted;
}

}}  // namespace Zorvan::Game
