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

// printableLine, with the line breaks ("\n") kept: a text meant to be shown
// on lines of its own (a map marker's note).
std::string printableLines(const std::string &text);

// A text that a sender or a field of maxBytes may have cut: its whole
// characters within maxBytes (one that the cut left unfinished goes),
// printable as printableLine (printableLines when keepLineBreaks), and again
// within maxBytes.
std::string wholePrintableText(const std::string &text, std::size_t maxBytes, bool keepLineBreaks = false);

// A name as a reader tells it from another: format characters (U+200B,
// U+FEFF, U+202E and the like) dropped, leading and trailing white space of
// any kind (U+00A0, U+3000, ...) and invisible characters gone, and the rest
// in Unicode's composed normal form (NFC), so that "José" typed either way is
// one name. A name of only such characters gives the empty text. The text
// must be valid UTF-8 (validUtf8).
std::string readableName(const std::string &validText);

}}  // namespace Shared::Util
