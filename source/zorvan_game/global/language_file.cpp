#include "global/language_file.h"

#include <utf8.h>

#include <fstream>
#include <iterator>

#include "util/system_flags.h"
#include "util/text_search.h"

using Shared::Util::Properties;
using Shared::Util::SystemFlags;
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

bool isValidUtf8(const std::string &text) { return utf8::find_invalid(text.begin(), text.end()) == text.end(); }

bool isPlainAscii(const std::string &text) {
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80) return false;
    }
    return true;
}

std::string fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A UTF-8 file in which some lines are not UTF-8 (a translator's editor that
// saved one line in another character set): reading the whole file as Latin-1
// would garble every text of it, so it is read as UTF-8 and each line that is
// not leaves its key to the English text, told once in the log. A file without
// one UTF-8 character beyond ASCII is an old Latin-1 file and is read as one.
// Returns false when the file is not such a mixed file.
bool loadMixedFile(Properties &texts, const std::string &path) {
    const std::string bytes = fileBytes(path);
    if (isValidUtf8(bytes)) return false;
    std::string kept;
    std::string refusedKeys;
    bool holdsUtf8Text = false;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        // The mark says nothing of the texts: Latin-1 files carry it too.
        const bool marked = start == 0 && textStartsWith(line, byteOrderMark);
        start = end + 1;
        if (isValidUtf8(line)) {
            holdsUtf8Text = holdsUtf8Text || !isPlainAscii(marked ? line.substr(3) : line);
            kept += line + "\n";
        } else {
            refusedKeys += (refusedKeys.empty() ? "" : ", ") + line.substr(0, line.find('='));
        }
    }
    if (!holdsUtf8Text) return false;
    texts.clear();
    texts.loadFromText(kept, true);
    // The key names are cut to their UTF-8 part: the log is UTF-8 too.
    std::string shown;
    utf8::replace_invalid(refusedKeys.begin(), refusedKeys.end(), std::back_inserter(shown), '?');
    SystemFlags::handleDebug(SystemFlags::debugError,
                             "The language file [%s] has lines that are not UTF-8; the English text is shown for: %s\n",
                             path.c_str(), shown.c_str());
    return true;
}

}  // namespace

void loadLanguageFile(Properties &texts, const std::string &path) {
    if (!loadMixedFile(texts, path)) texts.load(path, true);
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
