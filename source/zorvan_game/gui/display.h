#pragma once

#include <array>
#include <optional>
#include <string>

#include "graphics/vec.h"
#include "types/command_class.h"

namespace Shared {
namespace Graphics {
class Texture2D;
}
namespace Xml {
class XmlNode;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class CommandType;

// The model of the in-game panel at the right of the screen: the portraits
// of the selection (up cells), the command grid (down cells) with their
// tints, command types and classes, the heading, description and info texts,
// the production bar and the colour of the match's HUD texts. It holds no
// drawing code; the interface fills it on events and the renderer draws it
// every frame. Images and command types are not owned (they belong to the
// content types).
//
// Panel coordinates are virtual-screen units from the panel's lower left
// corner (128 wide, 480 high, y up).
class Display {
public:
    static constexpr int upCellCount = 36;
    static constexpr int downCellCount = 16;
    static constexpr int colorCount = 9;
    static constexpr int imageSize = 32;
    static constexpr int invalidPos = -1;
    // The cell of the cancel (or return) order and of the meeting point.
    static constexpr int cancelPos = 15;
    static constexpr int meetingPointPos = 14;
    // Morph commands take the cells from here on, in their order.
    static constexpr int firstMorphPos = 8;

    Display();

    // Empties the cells and the heading and description; the info text and
    // the colour stay.
    void clear();

    // Stored after formatNameForDisplay.
    void setTitle(const std::string &value);
    void setText(const std::string &value);
    void setInfoText(const std::string &value);
    const std::string &getTitle() const { return title; }
    const std::string &getText() const { return text; }
    const std::string &getInfoText() const { return infoText; }

    // Stores the portrait and grows the grid by one step when cell i no
    // longer fits it. An index outside the cells raises talvor_runtime_error.
    void setUpImage(int i, const Shared::Graphics::Texture2D *image);
    const Shared::Graphics::Texture2D *getUpImage(int i) const;

    // The down cell setters skip an index outside the grid (false): what a
    // selection offers beyond the 16 cells is not shown.
    bool setDownImage(int i, const Shared::Graphics::Texture2D *image);
    bool setDownImageColor(int i, const Shared::Graphics::Vec3f &color);
    bool setCommandType(int i, const CommandType *commandType);
    bool setCommandClass(int i, CommandClass commandClass);
    // An index outside the grid is taken as none.
    void setDownSelectedPos(int i);
    void setProgressBar(int percent) { progressBar = percent; }

    // Null, white, null and ccNull for an index outside the grid.
    const Shared::Graphics::Texture2D *getDownImage(int i) const;
    Shared::Graphics::Vec3f getDownImageColor(int i) const;
    const CommandType *getCommandType(int i) const;
    CommandClass getCommandClass(int i) const;
    int getDownSelectedPos() const { return downSelectedPos; }
    int getProgressBar() const { return progressBar; }
    int getUpCellSideCount() const { return upCellSideCount; }
    int getUpImageSize() const { return upImageSize; }
    int getMaxUpIndex() const { return maxUpIndex; }

    // The cell under a panel point, -1 for none or for a cell without image.
    int computeDownIndex(int x, int y) const;
    int computeUpIndex(int x, int y) const;
    // The lower left corner of a cell.
    static int computeDownX(int i) { return (i % 4) * imageSize; }
    static int computeDownY(int i) { return (8 - i / 4) * imageSize; }
    int computeUpX(int i) const { return (i % upCellSideCount) * upImageSize; }
    int computeUpY(int i) const { return 480 - (i / upCellSideCount + 1) * upImageSize; }

    // The HUD text colour; raises talvor_runtime_error for a colour index
    // outside the table.
    Shared::Graphics::Vec4f getColor() const;
    int getCurrentColor() const { return currentColor; }
    void switchColor() { currentColor = (currentColor + 1) % colorCount; }

    // The "Display" child of node: the texts, the bar, the selected cell and
    // the colour index. Loading reads back the texts and the bar only (the
    // cells are rebuilt from the selection and the colour stays as it is).
    void saveGame(Shared::Xml::XmlNode *node) const;
    void loadGame(const Shared::Xml::XmlNode *node);

    // --- What the interface's fill of the panel computes ---
    // The down cell of the command at commandIndex in its unit type's list:
    // a morph takes the next free cell from firstMorphPos on (morphsBefore
    // morphs came before it), any other command the cell of its index.
    // -1 when that cell lies past the grid (a type with more than 16
    // commands, or more than 8 morphs), so that the command is left out.
    static int commandCellIndex(int commandIndex, bool isMorph, int morphsBefore);

    // What decides the tint of a command cell of a uniform selection.
    struct CommandCellState {
        bool requirementsMet = true;
        // The command makes a unit, an upgrade or a building type.
        bool produces = false;
        // A produce or morph command: it warns when the selection cannot
        // afford one each.
        bool producesUnit = false;
        // How often the faction can pay the produced type; negative for no
        // limit (nothing to pay, or a morph that ignores the costs).
        int affordableCount = -1;
        int selectedCount = 1;
        // The produced unit type's maximum count (0 or less: none) and the
        // faction's units of that type, alive and queued.
        int maxUnitCount = 0;
        int unitsOfType = 0;
    };
    // White when the faction meets the requirements, grey when not; red when
    // it cannot pay even once; orange when it cannot pay one for every
    // selected producer, unless the type's maximum count leaves no more room
    // than it can pay.
    static Shared::Graphics::Vec3f commandCellColor(const CommandCellState &state);

    // The production time of a building at a builder's speed, in percent of
    // the time steps; none when the speed adds up to nothing or less (an
    // upgrade may take all of it), which would divide by zero.
    static std::optional<int> buildTimePercent(int productionTime, int buildSpeed, int totalSpeedUpgrade);
    // The info text of a building cell: "<buildSpeed>: speed\n<timeSteps>:
    // time\n<time>: percent\n\n" and the requirements text; the time line
    // shows "-" when buildTimePercent has none.
    static std::string buildingInfoText(const std::string &buildSpeedLabel, const std::string &timeStepsLabel,
                                        const std::string &timeLabel, int productionTime, int buildSpeed,
                                        int totalSpeedUpgrade, const std::string &requirementsText);

private:
    static bool isDownIndex(int i) { return i >= 0 && i < downCellCount; }

    std::string title;
    std::string text;
    std::string infoText;
    std::array<const Shared::Graphics::Texture2D *, upCellCount> upImages{};
    std::array<const Shared::Graphics::Texture2D *, downCellCount> downImages{};
    std::array<Shared::Graphics::Vec3f, downCellCount> downImageColors{};
    std::array<const CommandType *, downCellCount> downCommandTypes{};
    std::array<CommandClass, downCellCount> downCommandClasses{};
    int progressBar = -1;
    int downSelectedPos = invalidPos;
    std::array<Shared::Graphics::Vec4f, colorCount> colors;
    int currentColor = 0;
    int upCellSideCount = 4;
    int upImageSize = imageSize;
    int maxUpIndex = 0;
};

}}  // namespace Zorvan::Game
