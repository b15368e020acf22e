#pragma once

#include <string>
#include <vector>

namespace Shared { namespace Platform {

// Conversions between single-byte Latin-1 text and UTF-8, and the small UTF-8
// inspections that the text editors and right-to-left drawing need. All work on
// plain byte strings and keep no state.

// A new zero-terminated UTF-8 array (release with delete[]); a null or empty
// text gives an array holding only the terminator.
char *latin1ToUtf8(const char *latin1Text);

// A new zero-terminated Latin-1 array (release with delete[]) of 8 bytes per
// input byte, zero-filled. Characters above U+00FF and malformed sequences
// become '?'. A null or empty text gives an empty text.
char *decodeUtf8Text(const char *utf8Text);

// The byte length of the UTF-8 sequence at the start of the text, as announced
// by its lead byte (continuation bytes are not checked); a sequence cut short by
// the end of the text reaches up to and including the terminator's position.
// 0 for null, 1 for an empty text.
int utf8SequenceLength(const char *text);

// True when no byte is 0x80 or above.
bool isAsciiText(const std::string &text);

// The byte length of each character of the text, in order. A lead byte gives
// the length it announces, cut at the end of the text; any other byte counts as
// one, so the lengths always add up to the text's size.
std::vector<int> getUtf8CharacterLengths(const std::string &text);

// Reverses the order of the characters of a UTF-8 text in place, keeping the
// bytes of each sequence in order.
void reverseUtf8Text(std::string &text);

}}  // namespace Shared::Platform
