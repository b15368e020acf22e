#pragma once

#include <string>

// Whether two program versions may work together (a client and a server, or a
// saved game and the running program), from version texts such as "v3.8.1" or
// "v3.13-dev": parts separated by ".", a part may carry a suffix after "-", the
// first part usually starts with "v". None of these raises.
namespace Shared { namespace Util {

// Identical texts always match. From version 3.7 on (both sides) the major and
// minor numbers decide, except that 3.7.0 also needs the same third part; before
// it, or when a side's first two parts are not plain numbers, the first three
// parts must be equal texts. A server suffix after a dev, gamma, alpha or beta tag
// ("v3.8.0-beta-abc") is ignored, and so is the client's.
bool checkVersionComptability(const std::string &clientVersionString, const std::string &serverVersionString);

// -1, 0 or 1 as a is lower than, equal to or higher than b by major and then
// minor number.
int compareVersionTexts(const std::string &a, const std::string &b);

// The first number after the leading "v" ("v3.8.1" gives 3); 0 unless there are
// at least two parts and the first is numeric.
int getMajorVersionNumber(const std::string &versionText);
// The leading digits of the second part ("v3.13-dev" gives 13); 0 when there is
// no second part or it starts with no digit.
int getMinorVersionNumber(const std::string &versionText);

}}  // namespace Shared::Util
