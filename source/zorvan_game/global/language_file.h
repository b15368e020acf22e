#pragma once

#include <string>

#include "util/properties.h"

namespace Zorvan { namespace Game {

// Reads a language file (game texts or a content language file) into texts,
// emptied first; raises the property file's error when it cannot be opened.
//
// Translators' editors often start a UTF-8 file with a byte-order mark. The
// property reader keeps it in front of the first line, which would hide the
// first key (often "ISO639-1"); this reader makes that key reachable under its
// own name as well.
void loadLanguageFile(Shared::Util::Properties &texts, const std::string &path);

}}  // namespace Zorvan::Game
