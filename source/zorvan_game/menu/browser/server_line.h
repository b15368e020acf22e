#pragma once

#include <string>

#include "facilities/graphic_button.h"
#include "facilities/graphic_label.h"
#include "menu/browser/listed_server_entry.h"

namespace Shared { namespace Graphics {
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// One row of the internet game list: the listed game's version, platform,
// title, country (its flag when there is a picture), tech tree, map, players
// and status, and its join button. The row's widgets are not registered, so
// no saved layout moves them.
class ServerLine {
public:
    static constexpr int versionBarWidth = 970;

    // lineIndex counts from the top row at baseY, lineHeight apart.
    ServerLine(const ListedServerEntry &entry, int lineIndex, int baseY, int lineHeight, const char *containerName);
    virtual ~ServerLine();
    ServerLine(const ServerLine &) = delete;
    ServerLine &operator=(const ServerLine &) = delete;

    // Draws the row and sets the join button from the player counts.
    void render();
    virtual void reloadUI();

    // True when the visible, enabled join button is hit.
    bool buttonMouseClick(int x, int y);
    void buttonMouseMove(int x, int y);
    void setY(int y);

    const ListedServerEntry &getEntry() const { return entry; }
    bool isCompatible() const { return compatible; }
    const GraphicButton &getJoinButton() const { return joinButton; }
    const GraphicLabel &getTechColumnLabel() const { return techColumnLabel; }
    const GraphicLabel &getMapColumnLabel() const { return mapColumnLabel; }
    const GraphicLabel &getSlotsLabel() const { return slotsLabel; }
    const GraphicLabel &getTitleLabel() const { return titleLabel; }
    const GraphicLabel &getCountryColumnLabel() const { return countryColumnLabel; }
    const GraphicLabel &getStatusColumnLabel() const { return statusColumnLabel; }
    const Shared::Graphics::Texture2D *getCountryTexture() const { return countryTexture; }

    // The flag picture of a country: the flags folder and the country in
    // lower case with ".png"; empty when the country cannot name a file there.
    static std::string flagPath(const std::string &flagFolder, const std::string &country);
    // The flags folder: "CountryTexturePath" or the data's own.
    static std::string flagFolder();

private:
    void setTexts();
    void loadCountryTexture();
    void releaseCountryTexture();

    ListedServerEntry entry;
    bool compatible = false;
    GraphicButton joinButton;
    GraphicLabel incompatibleLabel;
    GraphicLabel versionLabel;
    GraphicLabel platformColumnLabel;
    GraphicLabel titleLabel;
    GraphicLabel techColumnLabel;
    GraphicLabel mapColumnLabel;
    GraphicLabel slotsLabel;
    GraphicLabel countryColumnLabel;
    GraphicLabel statusColumnLabel;
    Shared::Graphics::Texture2D *countryTexture = nullptr;
    const char *rowContainerName;
};

}}  // namespace Zorvan::Game
