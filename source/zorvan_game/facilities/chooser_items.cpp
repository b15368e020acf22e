/*
 * Keeps values and their shown texts in two parallel vectors that are matched by index alone.
 * Selecting by value goes through find, whose -1 either returns to the caller or turns into an
 * exception. The two readers of shown texts treat lists of unequal length differently: one gives
 * up on the texts as a whole, the other decides index by index.
 */
#include "facilities/chooser_items.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

void ChooserItems::set(const std::vector<std::string> &newItems, const std::vector<std::string> &newTranslated) {
    items = newItems;
    translated = newTranslated;
}

void ChooserItems::push(const std::string &item, const std::string &translatedItem) {
    items.push_back(item);
    translated.push_back(translatedItem);
}

void ChooserItems::clear() {
    items.clear();
    translated.clear();
}

int ChooserItems::find(const std::string &value) const {
    const auto found = std::find(items.begin(), items.end(), value);
    return found != items.end() ? static_cast<int>(found - items.begin()) : -1;
}

int ChooserItems::indexToSelect(const std::string &instanceName, const std::string &value,
                                bool errorOnMissing) const {
    const int index = find(value);
    if (index >= 0 || !errorOnMissing) return index;
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "In [%s::%s Line: %d]\ninstanceName [%s] idx = %d items[idx] = [%s]\n",
                                     __FILE__, __FUNCTION__, __LINE__, instanceName.c_str(), static_cast<int>(i),
                                     items[i].c_str());
        }
    }
    throw Shared::Platform::talvor_runtime_error("Value not found in listbox name: [" + instanceName +
                                                 "] value: " + value);
}

void ChooserItems::throwIndexNotFound(const std::string &instanceName, int index) const {
    throw Shared::Platform::talvor_runtime_error("Index not found in listbox name: [" + instanceName +
                                                 "] value index: " + std::to_string(index) +
                                                 " size: " + std::to_string(items.size()));
}

const std::string &ChooserItems::at(int index) const {
    // Static, so the returned reference stays valid after the call.
    static const std::string none;
    return isInside(index) ? items[static_cast<std::size_t>(index)] : none;
}

// With 3 values and 2 texts even index 0 gives the fallback. The result may refer to fallback
// itself, which must then outlive its use.
const std::string &ChooserItems::translatedOr(int index, const std::string &fallback) const {
    if (!translated.empty() && translated.size() == items.size() && isInside(index)) {
        return translated[static_cast<std::size_t>(index)];
    }
    return fallback;
}

// The index must lie inside the list, as it is not checked here. With 3 values and 2 texts, index
// 1 gives its text and index 2 its value.
const std::string &ChooserItems::searchText(int index) const {
    return index < static_cast<int>(translated.size()) ? translated[static_cast<std::size_t>(index)]
                                                        : items[static_cast<std::size_t>(index)];
}

std::string toLowerCaseBytes(const std::string &text) {
    std::string lower = text;
    // tolower does not accept negative values other than EOF, which bytes above 127 would become
    // where char is signed.
    for (char &letter : lower) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return lower;
}

// The prefix must already be in lower case: "Ab" matches nothing. A text shorter than the prefix
// fails, and an empty prefix matches every text.
bool startsWithLowerCase(const std::string &text, const std::string &lowerPrefix) {
    return toLowerCaseBytes(text.substr(0, lowerPrefix.size())) == lowerPrefix;
}

}}  // namespace Zorvan::Game
