#pragma once

#include <string>

namespace Zorvan { namespace Game {

// A language text with its first placeholder (such as "%s" or "%d") replaced
// by the value. Language texts come from files outside the program, so they
// are never used as printf formats: other '%' sequences stay as written, and a
// text without the placeholder is returned unchanged. The result is cut to
// maxLength characters.
std::string substitutePlaceholder(const std::string &text, const std::string &placeholder, const std::string &value,
                                  std::size_t maxLength = 4094);

}}  // namespace Zorvan::Game
