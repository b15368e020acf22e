#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// The values a list box or a combo box chooses from, each with its shown
// (translated) text when the box was given one per value. The boxes keep
// their own selection: their rules for "nothing selected" differ.
class ChooserItems {
public:
    void set(const std::vector<std::string> &newItems, const std::vector<std::string> &newTranslated);
    void push(const std::string &item, const std::string &translatedItem);
    void clear();

    int count() const { return static_cast<int>(items.size()); }
    bool empty() const { return items.empty(); }
    bool isInside(int index) const { return index >= 0 && index < count(); }
    bool has(const std::string &value) const { return find(value) >= 0; }
    // The index of the first value equal to value, or -1.
    int find(const std::string &value) const;
    // The index setSelectedItem selects: the value's; -1 for a missing one
    // when errorOnMissing is false; with it true a missing value logs every
    // item on the error debug type and raises talvor_runtime_error "Value not
    // found in listbox name: [name] value: value".
    int indexToSelect(const std::string &instanceName, const std::string &value, bool errorOnMissing) const;
    // Raises talvor_runtime_error "Index not found in listbox name: [name]
    // value index: i size: n".
    [[noreturn]] void throwIndexNotFound(const std::string &instanceName, int index) const;

    // Empty for an index outside the list.
    const std::string &at(int index) const;
    // The shown text of an index when every value has one; otherwise fallback.
    const std::string &translatedOr(int index, const std::string &fallback) const;
    // What a typed search compares: the shown text where there is one.
    const std::string &searchText(int index) const;
    const std::vector<std::string> &getItems() const { return items; }

private:
    std::vector<std::string> items;
    std::vector<std::string> translated;
};

// Byte-wise lower case (UTF-8 letters outside ASCII stay as they are).
std::string toLowerCaseBytes(const std::string &text);
// Whether the text in lower case starts with lowerPrefix.
bool startsWithLowerCase(const std::string &text, const std::string &lowerPrefix);

}}  // namespace Zorvan::Game
