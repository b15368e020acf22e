#pragma once

#include <string>
#include <vector>

// Prefix and suffix tests, splitting, replacement of every occurrence or of the
// spans between two markers, named HTML entities and bounded copies of C texts.
// All comparisons are exact byte comparisons.
namespace Shared { namespace Util {

// True when prefix starts text; an empty prefix gives true.
bool textStartsWith(const std::string &text, const std::string &prefix);
// True when text ends with ending; an empty ending gives true.
bool textEndsWith(const std::string &text, const std::string &ending);

// Appends to tokens the pieces of text between whole occurrences of delimiter
// and the piece after the last one (empty pieces included). An empty delimiter
// appends the whole text as one token.
void tokenizeText(const std::string &text, std::vector<std::string> &tokens, const std::string &delimiter);

// Replaces every occurrence of search in text, continuing after each inserted
// replacement (which is never searched again); returns a copy of the result.
// An empty search leaves text unchanged.
std::string replaceAllOccurrences(std::string &text, const std::string &search, const std::string &replacement);

// Replaces every span that starts with startMarker and ends with the next
// endMarker: the whole span with includeMarkers, else only the bytes between
// the markers. A start marker without an end marker after it ends the work.
// An empty marker leaves text unchanged. Returns a copy of the result.
std::string replaceMarkedSpans(std::string &text, const std::string &startMarker, const std::string &endMarker,
                               const std::string &replacement, bool includeMarkers);
// The same on a zero-terminated byte buffer: the bytes up to the first zero (or
// all of them) are the text; afterwards the buffer holds the result followed by
// one zero byte, resized to fit. Returns a copy of the result text.
std::string replaceMarkedSpans(std::vector<char> &buffer, const std::string &startMarker, const std::string &endMarker,
                               const std::string &replacement, bool includeMarkers);

// Decodes the named HTML entities of downloaded texts (&quot; &amp; &lt; &gt;
// and a fixed set of typographic ones) into UTF-8, in place; numeric character
// references stay. Returns a copy of the result.
std::string decodeHtmlEntities(std::string &text);

// A copy of at most maxLength bytes of a zero-terminated text (8096 when
// maxLength is 0 or less); an empty text for null.
std::string makeBoundedString(const char *source, int maxLength);

}}  // namespace Shared::Util
