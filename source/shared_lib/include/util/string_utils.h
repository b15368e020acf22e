#pragma once

#include <memory>
#include <string>
#include <vector>

// Trimming, case, splitting and comparison of texts, the text side of paths, and
// the conversions between the program's UTF-8 and the platform's wide (UTF-16)
// and ANSI forms. All functions return new texts and leave their arguments alone.
namespace Shared { namespace Util {

// Remove every leading (trimLeft), trailing (trimRight) or both leading and
// trailing (trim) byte that is in the set characters.
std::string trim(const std::string &text, const std::string &characters);
std::string trimLeft(const std::string &text, const std::string &characters);
std::string trimRight(const std::string &text, const std::string &characters);

// 'A' to 'Z' become 'a' to 'z'; every other byte stays (UTF-8 is left intact).
std::string toLowerCase(const std::string &text);

// Ordering for sorted name lists: the lower-cased texts compared as unsigned
// bytes, a shorter text before a longer one with the same beginning.
bool caseInsensitiveLess(const std::string &a, const std::string &b);

// The count in decimal, a blank and the noun's form for it: "1 frame",
// "0 frames", "3 vertices".
std::string countedNoun(unsigned long long count, const std::string &one, const std::string &many);

// The part of text before the first occurrence of marker; text unchanged when
// marker does not occur; an empty marker gives an empty text.
std::string cutAtFirstOccurrence(const std::string &text, const std::string &marker);

// The pieces of text between occurrences of a one-character delimiter, empty
// pieces included; an empty text gives an empty list. With a longer delimiter any
// of its characters splits and as many characters as it has are skipped.
std::vector<std::string> splitByAnyOf(const std::string &text, const std::string &delimiter);

// Digits always pass; with allowNegative '-' also passes anywhere, and any other
// byte passes only when it is not the first. A null text and exactly "-" are not
// numeric; the empty text is.
bool isNumericText(const char *text, bool allowNegative);
inline bool isNumericText(const std::string &text, bool allowNegative) {
    return isNumericText(text.c_str(), allowNegative);
}

// Path texts; both '/' and '\\' are separators.

// The path before its last '.', wherever that dot is; unchanged without a '.'.
std::string stripExtension(const std::string &path);
// The path before its last separator, without it; unchanged without a separator.
std::string extractDirectoryPathNoSlash(const std::string &path);
// The part after the last separator, a separator at the very end ignored
// ("a/b/" gives "b"). A path without any separator raises talvor_runtime_error.
std::string extractLastPathComponent(const std::string &path);
inline std::string getLastPathComponent(const std::string &path) { return extractLastPathComponent(path); }

// The wide form of a UTF-8 path for the platform's file functions: '/' becomes
// '\\', doubled backslashes are merged, "." and ".." steps are folded, and the
// text is converted to UTF-16 (invalid sequences become U+FFFD).
std::u16string utf8ToWidePath(const std::string &path);
// The UTF-8 form of a wide path, with the same separator normalisation applied
// after the conversion (unpaired surrogates become U+FFFD).
std::string wideToUtf8Path(const std::u16string &wide);

// The byte count of the first `characters` UTF-8 characters of the text (all
// of it when it has fewer), so that a cut there never splits a character.
// A lead byte counts only the continuation bytes it announces, a stray one
// counts alone.
std::size_t utf8PrefixBytes(const std::string &text, std::size_t characters);
// The byte count of the longest start of the text made of whole characters
// that fits maxBytes, so that a field of that size never ends inside one. A
// character that the text's own end cuts off is left out too; a stray byte
// inside the text counts alone.
std::size_t utf8BytesWithin(const std::string &text, std::size_t maxBytes);
// The text with every byte that is no part of a well-formed UTF-8 character
// (a stray continuation byte, a cut or overlong sequence) made U+FFFD, so that
// it counts and shows as what every peer will see.
std::string validUtf8(const std::string &text);

// A zero-terminated wide copy of an ANSI (Latin-1) text, terminator included.
// A null text gives just the terminator; a failed allocation gives null.
std::unique_ptr<char16_t[]> ansiToWideArray(const char *text);

}}  // namespace Shared::Util
