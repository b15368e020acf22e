/*
 * Orders two version texts by splitting each into numbers, a development flag and leftover
 * characters. compareGameVersions lets the first differing number decide, then the flag, then the
 * leftovers.
 */
#include "menu/update/game_version_order.h"

#include <cctype>
#include <vector>

namespace Zorvan { namespace Game {

namespace {

const std::string devSuffix = "-dev";

struct VersionFields {
    std::vector<long> numbers;
    bool development = false;
    // What is left without the leading letter, the digits and the dots
    // ("-hotfix"): two texts with the same numbers and rest are one version.
    std::string rest;
};

bool endsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The numbers after the leading letter ("v"), each field's run of digits.
VersionFields fieldsOf(const std::string &text) {
    VersionFields fields;
    fields.development = endsWith(text, devSuffix);
    // The first character is dropped unread, so a text needs its leading letter.
    const std::string body = text.empty() ? text : text.substr(1);
    size_t at = 0;
    // Using <= lets an empty body or a trailing dot still give a field, with value 0.
    while (at <= body.size()) {
        const size_t end = body.find('.', at);
        const std::string piece = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
        long value = 0;
        for (size_t i = 0; i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])); ++i) {
            // Digits past the ninth significant one are ignored, so the value stays at or below
            // 999999999 and cannot overflow a 32-bit long.
            if (value < 100000000) value = value * 10 + (piece[i] - '0');
        }
        fields.numbers.push_back(value);
        for (const char c : piece) {
            if (!std::isdigit(static_cast<unsigned char>(c))) fields.rest += c;
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return fields;
}

}  // namespace

int compareGameVersions(const std::string &local, const std::string &remote) {
    const VersionFields mine = fieldsOf(local);
    const VersionFields theirs = fieldsOf(remote);
    const size_t count = std::max(mine.numbers.size(), theirs.numbers.size());
    for (size_t i = 0; i < count; ++i) {
        const long a = i < mine.numbers.size() ? mine.numbers[i] : 0;
        const long b = i < theirs.numbers.size() ? theirs.numbers[i] : 0;
        // For "v1.2.3" and "v1.2.4-dev" the third field decides, 3 against 4, and the suffix is
        // not looked at.
        if (a != b) return a < b ? -1 : 1;
    }
    if (mine.development != theirs.development) return mine.development ? -1 : 1;
    // Differing leftovers give -1 whichever text is local, so this result is not usable as a sort
    // order.
    return mine.rest == theirs.rest ? 0 : -1;
}

}}  // namespace Zorvan::Game
