#include "facilities/chooser_items.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

void throwValueNotFound(const std::string &instanceName, const std::vector<std::string> &items,
                        const std::string &value) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        for (std::size_t index = 0; index < items.size(); ++index) {
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "In [%s::%s Line: %d]\ninstanceName [%s] idx = %d items[idx] = [%s]\n",
                                     __FILE__, __FUNCTION__, __LINE__, instanceName.c_str(),
                                     static_cast<int>(index), items[index].c_str());
        }
    }
    throw Shared::Platform::talvor_runtime_error("Value not found in listbox name: [" + instanceName +
                                                 "] value: " + value);
}

void throwIndexNotFound(const std::string &instanceName, int index, std::size_t size) {
    throw Shared::Platform::talvor_runtime_error("Index not found in listbox name: [" + instanceName +
                                                 "] value index: " + std::to_string(index) +
                                                 " size: " + std::to_string(size));
}

int findItem(const std::vector<std::string> &items, const std::string &value) {
    const auto found = std::find(items.begin(), items.end(), value);
    return found != items.end() ? static_cast<int>(found - items.begin()) : -1;
}

int indexToSelect(const std::string &instanceName, const std::vector<std::string> &items, const std::string &value,
                  bool errorOnMissing) {
    const int index = findItem(items, value);
    if (index < 0 && errorOnMissing) throwValueNotFound(instanceName, items, value);
    return index;
}

std::string toLowerCaseBytes(const std::string &text) {
    std::string lower = text;
    for (char &letter : lower) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return lower;
}

bool startsWithLowerCase(const std::string &text, const std::string &lowerPrefix) {
    return toLowerCaseBytes(text.substr(0, lowerPrefix.size())) == lowerPrefix;
}

}}  // namespace Zorvan::Game
