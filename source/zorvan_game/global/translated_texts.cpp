/*
 * Caches translated strings by key and rereads all of them together when Lang's change count
 * moves.
 */
#include "global/translated_texts.h"

#include <cstring>

#include "global/lang.h"

namespace Zorvan { namespace Game {

const std::string &TranslatedTexts::get(const char *key) {
    Lang &lang = Lang::getInstance();
    const uint64_t languageLoad = Lang::getChangeCount();
    if (languageLoad != readAtLanguageLoad) {
        readAtLanguageLoad = languageLoad;
        for (Entry &entry : entries) entry.text = lang.getString(entry.key);
    }
    for (const Entry &entry : entries) {
        // Equal addresses spare the comparison; strcmp still finds equal key text held at another
        // address.
        if (entry.key == key || std::strcmp(entry.key, key) == 0) return entry.text;
    }
    entries.push_back(Entry{key, lang.getString(key)});
    return entries.back().text;
}

}}  // namespace Zorvan::Game
