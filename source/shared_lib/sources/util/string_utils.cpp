/*
 * Works on std::string text as bytes: trimming, ASCII case folding, cutting paths apart, counting
 * UTF-8 characters and converting to and from UTF-16. No function keeps state, so calls may come
 * in any order. Going to wide text, separators are normalised first, then malformed bytes are
 * replaced, then the units are produced; coming back, surrogates are joined or replaced first and
 * separators normalised last. The two UTF-8 length functions share one rule for where a character
 * ends, which tolerates malformed input.
 */
#include "util/string_utils.h"

#include "platform/common/path_folding.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utf8.h>

using Shared::Platform::talvor_runtime_error;

namespace Shared { namespace Util {

namespace {

const char *const pathSeparators = "/\\";

// The separator form of the platform's wide paths: backslashes only, never
// doubled, with "." and ".." steps folded.
void normaliseWideSeparators(std::string &path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    replaceAllOccurrences(path, "\\\\", "\\");
    Shared::PlatformCommon::collapseRelativePath(path, true);
}

const char32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 to UTF-8 that keeps going over unpaired surrogates.
std::string utf16ToUtf8(const std::u16string &wide) {
    std::string result;
    // Only a lower bound: each unit yields at least one byte, and up to three outside a surrogate
    // pair.
    result.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t codePoint = wide[i];
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end falls through to the replacement below.
        if (isHighSurrogate(wide[i]) && i + 1 < wide.size() && isLowSurrogate(wide[i + 1])) {
            // Each surrogate carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            codePoint = 0x10000 + ((static_cast<char32_t>(wide[i]) - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(wide[i]) || isLowSurrogate(wide[i])) {
            // utf8::append throws on a surrogate code point, so an unpaired one must be swapped
            // before it gets there.
            codePoint = replacementCharacter;
        }
        utf8::append(static_cast<uint32_t>(codePoint), std::back_inserter(result));
    }
    return result;
}

std::u16string utf8ToUtf16(const std::string &text) {
    // utf8to16 throws on malformed input; replacing the bad sequences first keeps the conversion
    // going.
    const std::string valid = validUtf8(text);
    std::u16string wide;
    // Enough for every input, since UTF-16 never needs more units than UTF-8 needs bytes.
    wide.reserve(valid.size());
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(wide));
    return wide;
}

}  // namespace

std::string trimLeft(const std::string &text, const std::string &characters) {
    const size_t first = text.find_first_not_of(characters);
    // npos means that the text is empty or consists solely of the given characters; both give an
    // empty string.
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string trimRight(const std::string &text, const std::string &characters) {
    const size_t last = text.find_last_not_of(characters);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string trim(const std::string &text, const std::string &characters) {
    return trimRight(trimLeft(text, characters), characters);
}

// Folds ASCII letters only, whatever the locale. Bytes of multi-byte UTF-8 characters lie above
// 0x7F and pass unchanged, so the length stays the same.
std::string toLowerCase(const std::string &text) {
    std::string result(text);
    for (char &c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::string countedNoun(unsigned long long count, const std::string &one, const std::string &many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Names that differ only in ASCII case are equivalent under this order, so a sorted container
// using it treats "Map" and "map" as one key. Folding to lower case also puts "_" (0x5F) before
// "B", which is compared as 0x62.
bool caseInsensitiveLess(const std::string &a, const std::string &b) {
    // std::string compares its bytes as unsigned char.
    return toLowerCase(a) < toLowerCase(b);
}

// The marker itself is dropped too. An empty marker is found at position 0 and so gives an empty
// string.
std::string cutAtFirstOccurrence(const std::string &text, const std::string &marker) {
    const size_t pos = text.find(marker);
    return pos == std::string::npos ? text : text.substr(0, pos);
}

std::vector<std::string> splitByAnyOf(const std::string &text, const std::string &delimiter) {
    std::vector<std::string> pieces;
    if (text.empty()) {
        return pieces;
    }
    size_t start = 0;
    for (size_t pos = text.find_first_of(delimiter); pos != std::string::npos;
         pos = text.find_first_of(delimiter, start)) {
        pieces.push_back(text.substr(start, pos - start));
        start = pos + delimiter.size();
        if (start >= text.size()) {
            break;
        }
    }
    // A delimiter at the end leaves an empty last piece: "a,b," split at "," gives "a", "b" and
    // "".
    pieces.push_back(start >= text.size() ? std::string() : text.substr(start));
    return pieces;
}

bool isNumericText(const char *text, bool allowNegative) {
    // The null test must precede strcmp, which reads its argument. A lone minus is refused here
    // because the loop would accept it when allowNegative is set.
    if (text == nullptr || std::strcmp(text, "-") == 0) {
        return false;
    }
    for (size_t i = 0; text[i] != '\0'; ++i) {
        const char c = text[i];
        const bool passes = (c >= '0' && c <= '9') || (allowNegative && (c == '-' || i > 0));
        if (!passes) {
            return false;
        }
    }
    return true;
}

std::string stripExtension(const std::string &path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// A path without a separator comes back whole, while "/x" gives an empty string and "a/b/" gives
// "a/b".
std::string extractDirectoryPathNoSlash(const std::string &path) {
    const size_t separator = path.find_last_of(pathSeparators);
    return separator == std::string::npos ? path : path.substr(0, separator);
}

namespace {

// The bytes a character that starts with this byte claims: a stray
// continuation byte or a byte no character starts with stands alone.
std::size_t claimedBytes(unsigned char lead) {
    if (lead >= 0xf0 && lead <= 0xf7) return 4;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xc0 && lead <= 0xdf) return 2;
    return 1;
}

// The byte count of the character starting at `at`: its claimed bytes as far
// as they continue, so that a run of stray continuation bytes counts one
// character for each.
std::size_t characterBytes(const std::string &text, std::size_t at) {
    // Requires at < text.size(). The bytes F0 9F 41 claim four but count two, because 41 is no
    // continuation byte; it then starts the next character.
    const std::size_t claimed = claimedBytes(static_cast<unsigned char>(text[at]));
    std::size_t bytes = 1;
    while (bytes < claimed && at + bytes < text.size() &&
           (static_cast<unsigned char>(text[at + bytes]) & 0xc0) == 0x80) {
        ++bytes;
    }
    return bytes;
}

}  // namespace

// Returns a byte offset fit for substr; a text with fewer characters than asked for gives its full
// size.
std::size_t utf8PrefixBytes(const std::string &text, std::size_t characters) {
    std::size_t bytes = 0;
    for (std::size_t counted = 0; bytes < text.size() && counted < characters; ++counted) {
        bytes += characterBytes(text, bytes);
    }
    return bytes;
}

// Gives the longest prefix of whole characters that fits: for "a" followed by a two-byte character
// and maxBytes 2, the second character would end at 3, so the result is 1.
std::size_t utf8BytesWithin(const std::string &text, std::size_t maxBytes) {
    std::size_t bytes = 0;
    while (bytes < text.size()) {
        const std::size_t length = characterBytes(text, bytes);
        const std::size_t next = bytes + length;
        // A character the text's end cut off is no whole one: a field of a
        // peer filled to its last byte ends that way.
        const bool cutByTheEnd = next == text.size() && length < claimedBytes(static_cast<unsigned char>(text[bytes]));
        if (next > maxBytes || cutByTheEnd) break;
        bytes = next;
    }
    return bytes;
}

std::string validUtf8(const std::string &text) {
    std::string valid;
    valid.reserve(text.size());
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), static_cast<uint32_t>(replacementCharacter));
    return valid;
}

std::string extractLastPathComponent(const std::string &path) {
    const size_t separator = path.find_last_of(pathSeparators);
    if (separator == std::string::npos) {
        throw talvor_runtime_error(std::string(__FILE__) + " line: " + std::to_string(__LINE__) +
                                   " pos == string::npos for [" + path + "]");
    }
    // Each trailing separator costs one recursion: "a/b//" becomes "a/b/", then "a/b", and yields
    // "b".
    if (separator + 1 == path.size()) {
        return extractLastPathComponent(path.substr(0, separator));
    }
    return path.substr(separator + 1);
}

std::u16string utf8ToWidePath(const std::string &path) {
    std::string normalised(path);
    // Working on the UTF-8 bytes is sound because the separators are ASCII and never occur inside
    // a multi-byte character.
    normaliseWideSeparators(normalised);
    return utf8ToUtf16(normalised);
}

std::string wideToUtf8Path(const std::u16string &wide) {
    std::string path = utf16ToUtf8(wide);
    normaliseWideSeparators(path);
    return path;
}

// Null is treated as an empty text and gives just the terminator. A failed allocation gives an
// empty pointer instead of an exception, so callers have to test the result.
std::unique_ptr<char16_t[]> ansiToWideArray(const char *text) {
    const size_t length = text == nullptr ? 0 : std::strlen(text);
    std::unique_ptr<char16_t[]> wide(new (std::nothrow) char16_t[length + 1]);
    if (!wide) {
        return wide;
    }
    // Latin-1 bytes are the first 256 code points, one UTF-16 unit each.
    for (size_t i = 0; i < length; ++i) {
        // Without the step through unsigned char, a signed char holding 0xE9 would be
        // sign-extended to 0xFFE9 instead of 0x00E9.
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
    wide[length] = u'\0';
    return wide;
}

}}  // namespace Shared::Util
