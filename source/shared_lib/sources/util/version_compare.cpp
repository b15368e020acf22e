/*
 * Decides whether a client and a server version may work together, and orders versions by major
 * and minor number. The compatibility check splits both texts at ".", cuts what follows a special
 * tag, strips the "v", and then compares as many leading parts as partsToMatch asks for. The
 * ordering functions take a separate path: they drop the first character and read numbers only.
 * Diagnostics go to the system log and, in verbose mode, to standard output.
 */
#include "util/version_compare.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "util/conversion.h"
#include "util/string_utils.h"
#include "util/system_flags.h"

namespace Shared { namespace Util {

namespace {

using Parts = std::vector<std::string>;

// Only digits, and at least one: the numbers are parsed only after this test, so
// nothing here can raise.
bool isNumber(const std::string &text) { return !text.empty() && isNumericText(text, false); }

// A reverse search from position 0 can match only at the front, so the rest of the text is not
// scanned.
bool startsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

// Only the beginning is compared, so "beta2" counts as a tag too; capitals do not match.
bool isSpecialTag(const std::string &tag) {
    return startsWith(tag, "dev") || startsWith(tag, "gamma") || startsWith(tag, "alpha") || startsWith(tag, "beta");
}

// Looking up the record sets logging up if that has not happened yet, so a version check can be
// what starts it.
bool systemLogEnabled() { return SystemFlags::getFlagsForType(DebugTypes::debugSystem).enabled; }

// At the first part that carries a special tag ("0-beta-abc"), anything after
// the tag is cut from the version and the version is split again.
void cutAfterSpecialTag(std::string &version, Parts &parts, const char *side) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Parts pieces = splitText(parts[i], "-");
        if (pieces.size() < 2 || !isSpecialTag(pieces[1])) {
            continue;
        }
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("Line Ref: %d FOUND SPECIAL %s VERSION TAG [%s] [%s] tokensSpecialVersionTags.size() = %zu\n",
                        __LINE__, side, pieces[0].c_str(), pieces[1].c_str(), pieces.size());
        }
        // "v3.7-beta-abc" has the part "7-beta-abc", whose third piece gives the delimiter "-abc";
        // the version becomes "v3.7-beta" and its parts "v3" and "7-beta". With two pieces nothing
        // follows the tag, and the parts stay as they are.
        if (pieces.size() >= 3) {
            const std::string oldVersion = version;
            const std::string delimiter = "-" + pieces[2];
            version = cutAtFirstOccurrence(version, delimiter);
            if (SystemFlags::VERBOSE_MODE_ENABLED) {
                std::printf("Line Ref: %d NEW %s VERSION TAG [%s] OLD TAG [%s] delim [%s]\n", __LINE__, side,
                            version.c_str(), oldVersion.c_str(), delimiter.c_str());
            }
            parts = splitText(version, ".");
        }
        // Only the first tagged part is handled; the parts may just have been replaced, so the
        // loop must not go on with its old index.
        return;
    }
}

// Erases each 'v' in the first part, not just one in front.
void removeLeadingV(Parts &parts) {
    if (!parts.empty()) {
        parts[0].erase(std::remove(parts[0].begin(), parts[0].end(), 'v'), parts[0].end());
    }
}

void printParts(const Parts &parts, const char *side) {
    if (!SystemFlags::VERBOSE_MODE_ENABLED) {
        return;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::printf("Line Ref: %d %s version index = %u str [%s] IsNumeric = %d\n", __LINE__, side,
                    static_cast<unsigned>(i), parts[i].c_str(), isNumber(parts[i]) ? 1 : 0);
    }
}

// Version 3.7 or later: the first two parts are numbers, at least 3 and 7.
bool isModernVersion(const Parts &parts) {
    // The tests run left to right, so parseInt is reached only for parts that exist and are
    // numbers. A tagged part such as "7-beta" is no number and makes the version not modern.
    return parts.size() >= 2 && isNumber(parts[0]) && parseInt(parts[0]) >= 3 && isNumber(parts[1]) &&
           parseInt(parts[1]) >= 7;
}

// A tag on the third part, as in "3.7.0-dev", makes this false, since "0-dev" is not a number.
bool isVersion370(const Parts &parts) {
    return parts.size() >= 3 && isNumber(parts[0]) && isNumber(parts[1]) && isNumber(parts[2]) &&
           parseInt(parts[0]) == 3 && parseInt(parts[1]) == 7 && parseInt(parts[2]) == 0;
}

// The first count parts of both sides are equal texts.
bool leadingPartsMatch(const Parts &client, const Parts &server, std::size_t count) {
    // A side with too few parts is a mismatch. Older versions need three, so "v3.6" and "3.6" do
    // not match.
    if (client.size() < count || server.size() < count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Parts are compared as text, so "07" and "7" differ.
        if (client[i] != server[i]) {
            if (systemLogEnabled()) {
                SystemFlags::handleDebug(DebugTypes::debugSystem,
                                         "In [%s::%s Line: %d] tokens[i] = [%s], tokensServer[i] = [%s] compatible [%d]\n",
                                         __FILE_NAME__, __FUNCTION__, __LINE__, client[i].c_str(), server[i].c_str(), 0);
            }
            return false;
        }
    }
    return true;
}

// How many leading parts must match; 0 when the versions cannot match at all.
std::size_t partsToMatch(const Parts &client, const Parts &server) {
    // When either side is not modern, three parts must be equal texts. Past this test the first
    // two parts of both sides are known to be numbers, which the parseInt calls below rely on.
    if (!isModernVersion(client) || !isModernVersion(server)) {
        return 3;
    }
    if (client.size() < 3 || server.size() < 3) {
        return 2;
    }
    if (parseInt(client[0]) != parseInt(server[0]) || parseInt(client[1]) != parseInt(server[1])) {
        return 0;
    }
    // 3.7.0 matches only itself: "3.7.0" with "3.7.1" needs three equal parts and fails, while
    // "3.8.1" with "3.8.4" needs two and passes.
    return isVersion370(client) || isVersion370(server) ? 3 : 2;
}

// The version after its first character (the "v"), split at ".".
Parts numberParts(const std::string &versionText) { return splitText(versionText.substr(1), "."); }

int compareNumbers(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

bool checkVersionComptability(const std::string &clientVersionString, const std::string &serverVersionString) {
    // Equal texts are compatible whatever their form, even those with too few parts to pass the
    // comparison below.
    if (clientVersionString == serverVersionString) {
        return true;
    }
    if (systemLogEnabled()) {
        SystemFlags::handleDebug(DebugTypes::debugSystem,
                                 "In [%s::%s Line: %d] clientVersionString [%s], serverVersionString [%s]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, clientVersionString.c_str(),
                                 serverVersionString.c_str());
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] clientVersionString [%s], serverVersionString [%s]\n", __FILE_NAME__,
                    __FUNCTION__, __LINE__, clientVersionString.c_str(), serverVersionString.c_str());
    }

    // Working copies, because cutting the tag changes the text while the messages at the end still
    // show what the caller passed.
    std::string client = clientVersionString;
    std::string server = serverVersionString;
    Parts clientParts = splitText(client, ".");
    Parts serverParts = splitText(server, ".");
    cutAfterSpecialTag(server, serverParts, "SERVER");
    cutAfterSpecialTag(client, clientParts, "CLIENT");
    // Must follow the tag cut: that step splits the version again, which would bring the "v" back,
    // and it needs "dev" still intact in a first part like "v3-dev-x".
    removeLeadingV(serverParts);
    removeLeadingV(clientParts);
    printParts(serverParts, "Server");
    printParts(clientParts, "Client");

    const std::size_t count = partsToMatch(clientParts, serverParts);
    // The test for 0 is needed because comparing no parts at all would report a match.
    const bool compatible = count > 0 && leadingPartsMatch(clientParts, serverParts, count);

    if (systemLogEnabled()) {
        SystemFlags::handleDebug(DebugTypes::debugSystem,
                                 "In [%s::%s Line: %d] clientVersionString [%s], serverVersionString [%s] compatible [%d]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, clientVersionString.c_str(),
                                 serverVersionString.c_str(), compatible ? 1 : 0);
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("\n\n------> In [%s::%s Line: %d] compatible returning as: %d\n", __FILE_NAME__, __FUNCTION__,
                    __LINE__, compatible ? 1 : 0);
    }
    return compatible;
}

// "v3.12.1" gives 3. The first character is dropped unchecked, so the text needs its "v": "13.7"
// would also give 3. A text without "." gives 0.
int getMajorVersionNumber(const std::string &versionText) {
    // Must come before numberParts, whose substr(1) throws on an empty text.
    if (versionText.empty()) {
        return 0;
    }
    const Parts parts = numberParts(versionText);
    return parts.size() >= 2 && isNumericText(parts[0], false) ? parseInt(parts[0]) : 0;
}

int getMinorVersionNumber(const std::string &versionText) {
    if (versionText.empty()) {
        return 0;
    }
    const Parts parts = numberParts(versionText);
    if (parts.size() < 2 || parts[1].empty()) {
        return 0;
    }
    const std::string &minor = parts[1];
    std::size_t digits = 0;
    // Counts the leading digits, so a tagged minor part still yields its number: "v3.7-beta" gives
    // 7, and "v3.x" gives 0.
    while (digits < minor.size() && minor[digits] >= '0' && minor[digits] <= '9') {
        ++digits;
    }
    return digits > 0 ? parseInt(minor.substr(0, digits)) : 0;
}

// Returns -1, 0 or 1 and compares numbers, so "v3.12" is above "v3.7". Later parts are ignored:
// "v3.7.1" and "v3.7.4" give 0, which therefore does not mean equal texts.
int compareVersionTexts(const std::string &a, const std::string &b) {
    const int major = compareNumbers(getMajorVersionNumber(a), getMajorVersionNumber(b));
    return major != 0 ? major : compareNumbers(getMinorVersionNumber(a), getMinorVersionNumber(b));
}

}}  // namespace Shared::Util
