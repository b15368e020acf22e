/*
 * Holds the state of the in-game panel, maps panel points to cells, and computes the cell, tint
 * and text that a command gets. A fill starts with clear, which alone shrinks the portrait grid;
 * setUpImage then grows it as cells are set in ascending order. The hit tests reverse
 * computeDownX, computeDownY, computeUpX and computeUpY, so a change to the layout must be made in
 * both directions.
 */
#include "gui/display.h"

#include <cstdint>

#include "facilities/game_util.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using Shared::Platform::talvor_runtime_error;

namespace {

// Tints for command cells, chosen in commandCellColor; white is also the default for an untinted
// cell.
const Vec3f white(1.0f, 1.0f, 1.0f);
const Vec3f grey(0.3f, 0.3f, 0.3f);
const Vec3f red(1.0f, 0.0f, 0.0f);
const Vec3f orange(1.0f, 0.7f, 0.2f);

}  // namespace

// currentColor indexes this table and switchColor wraps at colorCount, so the number of entries
// and that constant must stay equal.
Display::Display()
    : colors{Vec4f(1.0f, 1.0f, 1.0f, 0.0f), Vec4f(1.0f, 0.5f, 0.5f, 0.0f), Vec4f(0.5f, 0.5f, 1.0f, 0.0f),
             Vec4f(0.5f, 1.0f, 0.5f, 0.0f), Vec4f(0.0f, 0.0f, 0.0f, 1.0f), Vec4f(0.0f, 0.0f, 1.0f, 1.0f),
             Vec4f(1.0f, 0.0f, 0.0f, 1.0f), Vec4f(0.0f, 1.0f, 0.0f, 1.0f), Vec4f(1.0f, 1.0f, 1.0f, 1.0f)} {
    clear();
}

void Display::clear() {
    downSelectedPos = invalidPos;
    upImages.fill(nullptr);
    downImages.fill(nullptr);
    downImageColors.fill(white);
    downCommandTypes.fill(nullptr);
    downCommandClasses.fill(ccNull);
    title.clear();
    text.clear();
    // Here -1 stands for no progress, as distinct from a bar at 0 percent.
    progressBar = -1;
    // setUpImage only ever grows the grid, so a smaller selection gets its large portraits back
    // through this reset.
    upCellSideCount = 4;
    upImageSize = imageSize;
    maxUpIndex = 0;
}

// The setters store the formatted string, so the getters and saveGame give that form and not the
// raw value.
void Display::setTitle(const std::string &value) { title = formatNameForDisplay(value); }
void Display::setText(const std::string &value) { text = formatNameForDisplay(value); }
void Display::setInfoText(const std::string &value) { infoText = formatNameForDisplay(value); }

void Display::setUpImage(int i, const Texture2D *image) {
    if (i < 0 || i >= upCellCount) {
        throw talvor_runtime_error("i>=upCellCount in Display::setUpImage");
    }
    upImages[i] = image;
    // Only a new highest index can grow the grid, so setting the same cell again leaves the layout
    // alone. A null image counts like any other.
    if (i > maxUpIndex) {
        maxUpIndex = i;
        // One step at a time: filling the cells in order gives 4 x 4 cells
        // of 32, then 5 x 5 of 26, then 6 x 6 of 22.
        if (i + 1 > upCellSideCount * upCellSideCount) {
            ++upCellSideCount;
            // Adding 0.9 before truncation rounds these sizes up: 128 / 5 = 25.6 becomes 26, and
            // 128 / 6 = 21.33 becomes 22.
            upImageSize = static_cast<int>(128.0f / static_cast<float>(upCellSideCount) + 0.9f);
        }
    }
}

const Texture2D *Display::getUpImage(int i) const {
    return i >= 0 && i < upCellCount ? upImages[i] : nullptr;
}

bool Display::setDownImage(int i, const Texture2D *image) {
    if (!isDownIndex(i)) return false;
    // The image also makes the cell clickable: computeDownIndex ignores a cell whose image is
    // null, even if it has a command type.
    downImages[i] = image;
    return true;
}

bool Display::setDownImageColor(int i, const Vec3f &color) {
    if (!isDownIndex(i)) return false;
    downImageColors[i] = color;
    return true;
}

bool Display::setCommandType(int i, const CommandType *commandType) {
    if (!isDownIndex(i)) return false;
    downCommandTypes[i] = commandType;
    return true;
}

bool Display::setCommandClass(int i, CommandClass commandClass) {
    if (!isDownIndex(i)) return false;
    downCommandClasses[i] = commandClass;
    return true;
}

void Display::setDownSelectedPos(int i) { downSelectedPos = isDownIndex(i) ? i : invalidPos; }

const Texture2D *Display::getDownImage(int i) const { return isDownIndex(i) ? downImages[i] : nullptr; }
Vec3f Display::getDownImageColor(int i) const { return isDownIndex(i) ? downImageColors[i] : white; }
const CommandType *Display::getCommandType(int i) const { return isDownIndex(i) ? downCommandTypes[i] : nullptr; }
CommandClass Display::getCommandClass(int i) const { return isDownIndex(i) ? downCommandClasses[i] : ccNull; }

// Reverses computeDownX and computeDownY. The point (40, 260) gives gridY 100, thus row 3 - 3 = 0
// and cell 1, whose lower left corner is (32, 256). x is expected to lie within the panel, from 0
// to 127, as it is not checked by itself.
int Display::computeDownIndex(int x, int y) const {
    const int gridY = y - 160;
    if (gridY < 0 || gridY > 128) return invalidPos;
    // The top edge (128) computes as the lowest row.
    const int row = 3 - ((gridY / imageSize) % 4);
    const int cell = x / imageSize + row * 4;
    if (!isDownIndex(cell) || downImages[cell] == nullptr) return invalidPos;
    return cell;
}

int Display::computeUpIndex(int x, int y) const {
    // Measures from the bottom of the portrait grid, which hangs from the panel's top at 480 and
    // so moves with the grid's size.
    const int gridY = y + upCellSideCount * upImageSize - 480;
    if (gridY < 0 || gridY > upCellSideCount * imageSize) return invalidPos;
    // Rows count from the top while gridY grows upwards, hence the reversal. With 5 cells a side
    // of size 26, the point (60, 440) gives gridY 90, row 5 - 3 - 1 = 1 and cell 5 + 2 = 7.
    const int cell =
        x / upImageSize + upCellSideCount * (upCellSideCount - (gridY / upImageSize) % upCellSideCount - 1);
    if (cell < 0 || cell >= upCellCount || upImages[cell] == nullptr) return invalidPos;
    return cell;
}

Vec4f Display::getColor() const {
    if (currentColor < 0 || currentColor >= colorCount) {
        throw talvor_runtime_error("currentColor >= colorCount");
    }
    return colors[currentColor];
}

void Display::saveGame(Shared::Xml::XmlNode *node) const {
    Shared::Xml::XmlNode *displayNode = node->addChild("Display");
    displayNode->addAttribute("title", title);
    displayNode->addAttribute("text", text);
    displayNode->addAttribute("infoText", infoText);
    displayNode->addAttribute("progressBar", std::to_string(progressBar));
    displayNode->addAttribute("downSelectedPos", std::to_string(downSelectedPos));
    displayNode->addAttribute("currentColor", std::to_string(currentColor));
}

void Display::loadGame(const Shared::Xml::XmlNode *node) {
    const Shared::Xml::XmlNode *displayNode = node->getChild("Display");
    // Everything is read before anything changes, so that a damaged node
    // leaves the panel as it was.
    const std::string &loadedTitle = displayNode->getAttribute("title")->getValue();
    const std::string &loadedText = displayNode->getAttribute("text")->getValue();
    const std::string &loadedInfoText = displayNode->getAttribute("infoText")->getValue();
    const int loadedProgressBar = displayNode->getAttribute("progressBar")->getIntValue();
    // Assigned directly and not through the setters, since the saved texts are already formatted.
    title = loadedTitle;
    text = loadedText;
    infoText = loadedInfoText;
    progressBar = loadedProgressBar;
}

// The second morph of a type (morphsBefore 1) gets cell 8 + 1 = 9 whatever its commandIndex; a
// ninth would need cell 16 and gets invalidPos.
int Display::commandCellIndex(int commandIndex, bool isMorph, int morphsBefore) {
    const int cell = isMorph ? firstMorphPos + morphsBefore : commandIndex;
    return isDownIndex(cell) ? cell : invalidPos;
}

// The order of the tests sets the priority: unmet requirements win over cost, and a command that
// produces nothing is never tinted for cost.
Vec3f Display::commandCellColor(const CommandCellState &state) {
    if (!state.requirementsMet) return grey;
    if (!state.produces || state.affordableCount < 0) return white;
    if (state.affordableCount == 0) return red;
    if (state.producesUnit && state.affordableCount < state.selectedCount) {
        // The type's limit may leave room for no more than the faction can
        // pay anyway: then nothing is lacking.
        const bool limitedByMaximum =
            state.maxUnitCount > 0 && state.maxUnitCount - state.unitsOfType <= state.affordableCount;
        if (!limitedByMaximum) return orange;
    }
    return white;
}

// A time of 300 at speed 100 with an upgrade of 50 gives 300 * 100 / 150 = 200. The division
// truncates, so a time of 100 gives 66.
std::optional<int> Display::buildTimePercent(int productionTime, int buildSpeed, int totalSpeedUpgrade) {
    // Both the sum and the product below are formed in 64 bits, because either could overflow an
    // int.
    const int64_t speed = static_cast<int64_t>(buildSpeed) + totalSpeedUpgrade;
    if (speed <= 0) return std::nullopt;
    const int64_t percent = static_cast<int64_t>(productionTime) * 100 / speed;
    // A tiny speed can push the result past an int: 30000000 * 100 / 1 does not fit, so it yields
    // none instead of a wrapped number.
    if (percent > INT32_MAX || percent < INT32_MIN) return std::nullopt;
    return static_cast<int>(percent);
}

// The speed line shows buildSpeed without the upgrade, while the percentage includes it.
std::string Display::buildingInfoText(const std::string &buildSpeedLabel, const std::string &timeStepsLabel,
                                      const std::string &timeLabel, int productionTime, int buildSpeed,
                                      int totalSpeedUpgrade, const std::string &requirementsText) {
    const std::optional<int> percent = buildTimePercent(productionTime, buildSpeed, totalSpeedUpgrade);
    return buildSpeedLabel + ": " + std::to_string(buildSpeed) + "\n" + timeStepsLabel + ": " +
           std::to_string(productionTime) + "\n" + timeLabel + ": " +
           (percent ? std::to_string(*percent) : std::string("-")) + "\n\n" + requirementsText;
}

}}  // namespace Zorvan::Game
