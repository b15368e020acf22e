#pragma once

#include <cstddef>
#include <string>

// Texts from outside (a peer, a settings file, a script) as a reader sees
// them, so that no such text can break the line it is shown or logged in,
// hide in it, or pass for another.
namespace Shared { namespace Util {

// The text with every byte that is no part of a well-formed UTF-8 character
// made U+FFFD and every control character (C0, DEL, C1: a line break, a tab,
// BEL, ESC) made a space: one line of a log, a console or a chat.
std::string printableLine(const std::string &text);

// A text that a sender or a field of maxBytes may have cut: its whole
// characters within maxBytes (one that the cut left unfinished goes),
// printable as printableLine (its line breaks, "\n", kept when keepLineBreaks:
// a text meant to be shown on lines of its own, such as a map marker's note),
// and again within maxBytes.
std::string wholePrintableText(const std::string &text, std::size_t maxBytes, bool keepLineBreaks = false);

// A name as a reader tells it from another: characters drawn as nothing
// dropped wherever they stand (format characters such as U+200B, U+FEFF and
// U+202E, the other default-ignorable ones such as U+034F, the variation
// selectors and the Hangul fillers, and the braille blank U+2800), leading
// and trailing white space of any kind (U+00A0, U+3000, ...) gone, and the
// rest in Unicode's composed normal form (NFC), so that "José" typed either
// way is one name. The joiner U+200D between two emoji and U+FE0F behind one
// stay: they make one picture of an emoji sequence ("👩‍🚀"). A name that holds
// no letter, digit, punctuation or symbol (only spaces, marks, private-use or
// unassigned characters) gives the empty text. The text must be valid UTF-8
// (validUtf8).
std::string readableName(const std::string &validText);

// A readable name without the joiners of its emoji sequences: the form two
// names are compared in, since a screen that draws an emoji sequence one
// picture after another draws "👩‍🚀" as it draws "👩🚀".
std::string comparedName(const std::string &readableText);

}}  // namespace Shared::Util
