#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// What the list box and the combo box share about their items.

// Logs every item on the error debug type, then raises talvor_runtime_error
// "Value not found in listbox name: [name] value: value".
[[noreturn]] void throwValueNotFound(const std::string &instanceName, const std::vector<std::string> &items,
                                     const std::string &value);
// Raises talvor_runtime_error "Index not found in listbox name: [name] value
// index: i size: n".
[[noreturn]] void throwIndexNotFound(const std::string &instanceName, int index, std::size_t size);

// The index of the first item equal to value, or -1.
int findItem(const std::vector<std::string> &items, const std::string &value);
// The index setSelectedItem selects: the value's; -1 for a missing one when
// errorOnMissing is false, which then changes nothing; with it true a missing
// value raises as throwValueNotFound.
int indexToSelect(const std::string &instanceName, const std::vector<std::string> &items, const std::string &value,
                  bool errorOnMissing);

// Byte-wise lower case (UTF-8 letters outside ASCII stay as they are).
std::string toLowerCaseBytes(const std::string &text);
// Whether the text in lower case starts with lowerPrefix.
bool startsWithLowerCase(const std::string &text, const std::string &lowerPrefix);

}}  // namespace Zorvan::Game
