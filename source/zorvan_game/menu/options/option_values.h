#pragma once

#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// The value lists of the option screens and how a stored setting maps onto
// them. Kept apart from the widgets so that each rule reads (and is checked)
// on its own.
namespace OptionValues {

// "0", "5", ... "100".
std::vector<std::string> volumeItems();
// The item a stored volume shows: rounded down to a step of 5 toward zero
// (47 -> "45", -3 -> "0"). A value past the list (105, -5) raises
// talvor_runtime_error.
std::string volumeItemFor(int volume);

// "0.50" ... "3.00" in steps of 0.10, as a single-precision loop makes them.
std::vector<std::string> gammaItems();
// The text a stored float shows with two decimals.
std::string twoDecimals(float value);
// The list with a stored value that is not one of its items appended, so
// that what the user has is shown and a Save keeps it.
std::vector<std::string> withValueKept(std::vector<std::string> items, const std::string &value);

// The usable server ports of a "PortList" text in list order: pieces that
// are not numbers, or numbers outside 1 .. maxServerPort (the FTP port and
// its data ports follow the game port), are left out and named in
// skipped.
static const int maxServerPort = 65526;
std::vector<std::string> serverPortItems(const std::string &portList, std::vector<std::string> &skipped);

// The positions of the health-bar list and their stored values.
int healthBarIndexFor(int mode);
int healthBarModeAt(int index);

// "-5" ... "5" and "15" ... "50" in steps of 5.
std::vector<std::string> fontSizeItems();
std::vector<std::string> cameraSpeedItems();

}  // namespace OptionValues

}}  // namespace Zorvan::Game
