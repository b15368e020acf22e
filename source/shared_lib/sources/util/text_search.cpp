/*
 * Text helpers that hold no state between calls: prefix and suffix tests, splitting, replacing,
 * HTML entity decoding and a length-limited copy of a C string. The replacing functions change
 * their argument in place and also return a copy of the result. Entity decoding runs on
 * replaceAllOccurrences, and the buffer form of replaceMarkedSpans on the string form.
 */
#include "util/text_search.h"

#include <algorithm>
#include <cstring>

namespace Shared { namespace Util {

namespace {

// Bound of environment values when the caller gives none.
const size_t defaultBoundedLength = 8096;

struct HtmlEntity {
    const char *entity;
    const char *replacement;
};

// Applied in this order: "&amp;" before "&lt;", so "&amp;lt;" ends as '<'.
const HtmlEntity htmlEntities[] = {
    {"&quot;", "\""},
    {"&amp;", "&"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&OElig;", "\xC5\x92"},
    {"&oelig;", "\xC5\x93"},
    {"&Scaron;", "\xC5\xA0"},
    {"&scaron;", "\xC5\xA1"},
    {"&Yuml;", "\xC5\xB8"},
    {"&circ;", "\xCB\x86"},
    {"&tilde;", "\xCB\x9C"},
    {"&ensp;", " "},
    {"&emsp;", " "},
    {"&thinsp;", " "},
    {"&ndash;", "-"},
    {"&mdash;", "-"},
    {"&lsquo;", "\xE2\x80\x98"},
    {"&rsquo;", "\xE2\x80\x99"},
    {"&sbquo;", "\xE2\x80\x9A"},
    {"&ldquo;", "\xE2\x80\x9C"},
    {"&rdquo;", "\xE2\x80\x9D"},
    {"&bdquo;", "\xE2\x80\x9E"},
    {"&dagger;", "\xE2\x80\xA0"},
    {"&Dagger;", "\xE2\x80\xA1"},
    {"&permil;", "\xE2\x80\xB0"},
    {"&lsaquo;", "\xE2\x80\xB9"},
    {"&rsaquo;", "\xE2\x80\xBA"},
    {"&euro;", "\xE2\x82\xAC"},
};

}  // namespace

bool textStartsWith(const std::string &text, const std::string &prefix) {
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool textEndsWith(const std::string &text, const std::string &ending) {
    // The size test must come first: with a longer ending the subtraction would wrap around and
    // compare would throw.
    return ending.size() <= text.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Appends to tokens without clearing it and adds at least one entry: "a,,b" split at "," gives
// "a", "" and "b", and an empty text gives one empty token.
void tokenizeText(const std::string &text, std::vector<std::string> &tokens, const std::string &delimiter) {
    size_t start = 0;
    if (!delimiter.empty()) {
        for (size_t match = text.find(delimiter); match != std::string::npos; match = text.find(delimiter, start)) {
            tokens.push_back(text.substr(start, match - start));
            start = match + delimiter.size();
        }
    }
    tokens.push_back(text.substr(start));
}

std::string replaceAllOccurrences(std::string &text, const std::string &search, const std::string &replacement) {
    if (search.empty()) {
        return text;
    }
    // The search resumes behind the inserted text, so a replacement that contains the search text
    // cannot loop: "a" to "aa" turns "aba" into "aabaa".
    for (size_t match = text.find(search); match != std::string::npos;
         match = text.find(search, match + replacement.size())) {
        text.replace(match, search.size(), replacement);
    }
    return text;
}

// With markers "<" and ">" and replacement "b", "x<a>y" becomes "xby" when includeMarkers is set
// and "x<b>y" when it is not.
std::string replaceMarkedSpans(std::string &text, const std::string &startMarker, const std::string &endMarker,
                               const std::string &replacement, bool includeMarkers) {
    if (startMarker.empty() || endMarker.empty()) {
        return text;
    }
    for (size_t start = text.find(startMarker); start != std::string::npos;) {
        // Starting one character on lets both markers be the same text.
        const size_t end = text.find(endMarker, start + 1);
        if (end == std::string::npos) {
            break;
        }
        size_t next = 0;
        if (includeMarkers) {
            text.replace(start, end + endMarker.size() - start, replacement);
            next = start + replacement.size();
        } else {
            const size_t inner = start + startMarker.size();
            // An end marker that overlaps the start marker leaves no span between them.
            if (end >= inner) {
                text.replace(inner, end - inner, replacement);
            } else {
                text.insert(inner, replacement);
            }
            next = inner + replacement.size();
        }
        start = text.find(startMarker, next);
    }
    return text;
}

std::string replaceMarkedSpans(std::vector<char> &buffer, const std::string &startMarker, const std::string &endMarker,
                               const std::string &replacement, bool includeMarkers) {
    // Text ends at the first NUL, or at the buffer's end if there is none. The buffer is later
    // resized to the new text plus one NUL, so pointers into it may go stale.
    const std::vector<char>::const_iterator textEnd = std::find(buffer.cbegin(), buffer.cend(), '\0');
    std::string text(buffer.cbegin(), textEnd);
    replaceMarkedSpans(text, startMarker, endMarker, replacement, includeMarkers);
    buffer.assign(text.begin(), text.end());
    buffer.push_back('\0');
    return text;
}

std::string decodeHtmlEntities(std::string &text) {
    // One full pass per table entry, so "&amp;quot;" ends as "&quot;": the pass for quotes is
    // already over when "&amp;" is decoded.
    for (const HtmlEntity &entry : htmlEntities) {
        replaceAllOccurrences(text, entry.entity, entry.replacement);
    }
    return text;
}

std::string makeBoundedString(const char *source, int maxLength) {
    if (source == nullptr) {
        return std::string();
    }
    // Zero or a negative maxLength selects the default bound. strnlen reads no further than the
    // bound, so a longer source needs no terminator within it.
    const size_t bound = maxLength > 0 ? static_cast<size_t>(maxLength) : defaultBoundedLength;
    return std::string(source, strnlen(source, bound));
}

}}  // namespace Shared::Util
