#include "global/language_file.h"

#include <fstream>

#include "util/text_search.h"

using Shared::Util::Properties;
using Shared::Util::textStartsWith;

namespace Zorvan { namespace Game {

namespace {

const char *const byteOrderMark = "\xEF\xBB\xBF";

// What the mark has become in front of the first key: unchanged in a UTF-8
// file, widened byte by byte when the file was read as Latin-1, a '?' when the
// legacy font mode folded the file to single bytes.
const char *const markedKeyPrefixes[] = {byteOrderMark, "\xC3\xAF\xC2\xBB\xC2\xBF", "?"};

// Whether the file's first line starts with the mark and holds an entry
// (not a comment, not a line without '=').
bool firstLineIsMarkedEntry(const std::string &path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || !textStartsWith(line, byteOrderMark)) {
        return false;
    }
    const std::string rest = line.substr(3);
    return !rest.empty() && rest[0] != ';' && rest[0] != '#' && rest.find('=') != std::string::npos;
}

}  // namespace

void loadLanguageFile(Properties &texts, const std::string &path) {
    texts.load(path, true);
    if (texts.getEntryCount() == 0 || !firstLineIsMarkedEntry(path)) {
        return;
    }
    // The first line's entry is the first in file order.
    const std::string &markedKey = texts.getKeyAt(0);
    for (const char *prefix : markedKeyPrefixes) {
        if (textStartsWith(markedKey, prefix)) {
            const std::string key = markedKey.substr(std::string(prefix).size());
            // A later line of the same key wins, as it does in any file.
            if (!texts.hasKey(key)) {
                texts.setString(key, texts.getValueAt(0));
            }
            return;
        }
    }
}

}}  // namespace Zorvan::Game
