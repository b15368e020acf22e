/*
 * Lays one listed game out as a row of widgets, draws it and passes mouse input to its join
 * button. The constructor places the widgets in fixed columns, fills them through setTexts(),
 * looks for a flag picture and settles whether the game's version can be joined. On each frame
 * render() then picks between flag and country text, between the map columns and the
 * incompatibility notice, and decides whether the join button shows. The flag texture belongs to
 * the row, which gives it back to the renderer on destruction.
 */
#include "menu/browser/server_line.h"

#include "facilities/text_fit.h"
#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "platform/common/file_utils.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/version_compare.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec3f;
using Shared::Util::SystemFlags;

namespace {

// Nominal size shared by the row's labels. It does not limit the texts: setTexts() cuts them by
// the distance to the next column.
const int labelW = 70;
const int labelH = 20;
// The room kept free between a text and the next column.
const int columnGap = 5;

std::string langText(const std::string &key) { return Lang::getInstance().getString(key); }

}  // namespace

// The entry is copied into the row, so the caller's own may go afterwards, while containerName is
// kept as a bare pointer and its text must outlive the row.
ServerLine::ServerLine(const ListedServerEntry &entry, int lineIndex, int baseY, int lineHeight,
                       const char *containerName)
    : entry(entry),
      joinButton("", "", false),
      incompatibleLabel("", "", false),
      versionLabel("", "", false),
      platformColumnLabel("", "", false),
      titleLabel("", "", false),
      techColumnLabel("", "", false),
      mapColumnLabel("", "", false),
      slotsLabel("", "", false),
      countryColumnLabel("", "", false),
      statusColumnLabel("", "", false),
      rowContainerName(containerName) {
    const int y = baseY - lineIndex * lineHeight;
    // A game nobody has joined yet stands out from the ones already filling.
    const Vec3f color = entry.connectedClients != 0 ? Vec3f(1.0f, 1.0f, 1.0f) : Vec3f(0.6f, 0.7f, 1.0f);
    CoreData &coreData = CoreData::getInstance();

    versionLabel.init(5, y, labelW, labelH, false, color);
    versionLabel.setFont(coreData.getDisplayFontSmall());
    versionLabel.setFont3D(coreData.getDisplayFontSmall3D());
    // The version's bar underlays the whole row.
    versionLabel.setRenderBackground(true);
    versionLabel.setMaxEditRenderWidth(versionBarWidth);
    platformColumnLabel.init(85, y, labelW, labelH, false, color);
    platformColumnLabel.setFont(coreData.getDisplayFontSmall());
    platformColumnLabel.setFont3D(coreData.getDisplayFontSmall3D());
    titleLabel.init(205, y, labelW, labelH, false, color);
    countryColumnLabel.init(375, y, labelW, labelH, false, color);
    // Shares x 435 with the tech column, since render() draws either this notice or the tech, map
    // and player columns. Its text may therefore run on as far as the players' column.
    incompatibleLabel.init(435, y, labelW, labelH, false, Vec3f(1.0f, 0.0f, 0.0f));
    techColumnLabel.init(435, y, labelW, labelH, false, color);
    mapColumnLabel.init(565, y, labelW, labelH, false, color);
    slotsLabel.init(695, y, labelW, labelH, false, color);
    statusColumnLabel.init(765, y, labelW, labelH, false, color);
    joinButton.init(930, y, 35, lineHeight - 5);
    // Has to follow the init() calls, as the cutting reads the x positions of the columns and of
    // the join button.
    setTexts();
    versionLabel.setText(" " + entry.gameVersion);
    loadCountryTexture();

    joinButton.setText(">");
    joinButton.setAlwaysLighted(true);
    // Decided once for the row's lifetime. Afterwards render() turns the button on only when this
    // is true.
    compatible = Shared::Util::checkVersionComptability(getGameVersion(), entry.gameVersion);
    joinButton.setEnabled(compatible);
    joinButton.setEditable(compatible);
}

ServerLine::~ServerLine() { releaseCountryTexture(); }

// Runs again from reloadUI(), so the translated notice and status are fetched anew after a
// language change.
void ServerLine::setTexts() {
    // Each text is cut to the room before the next column starts.
    const auto setFitted = [](GraphicLabel &label, const std::string &text, int columnEnd) {
        // The title, for example, starts at 205 and the next column at 375, which leaves 375 - 205
        // - 5 = 165 for its text.
        label.setText(cutToWidth(label, text, columnEnd - label.getX() - columnGap));
    };
    versionLabel.setText(entry.gameVersion);
    setFitted(platformColumnLabel, entry.platformShown(), titleLabel.getX());
    setFitted(titleLabel, entry.serverTitle, countryColumnLabel.getX());
    setFitted(countryColumnLabel, entry.country, techColumnLabel.getX());
    setFitted(incompatibleLabel, langText("IncompatibleVersion"), slotsLabel.getX());
    setFitted(techColumnLabel, entry.tech, mapColumnLabel.getX());
    setFitted(mapColumnLabel, entry.map, slotsLabel.getX());
    // The order is active, network, connected: 4 active slots, 3 network slots and 1 client give
    // "4/3/1".
    setFitted(slotsLabel,
              std::to_string(entry.activeSlots) + "/" + std::to_string(entry.networkSlots) + "/" +
                  std::to_string(entry.connectedClients),
              statusColumnLabel.getX());
    // The status number is part of the language key, so status 2 looks up "QVGameStatus2".
    setFitted(statusColumnLabel, langText("QVGameStatus" + std::to_string(entry.status)), joinButton.getX());
}

std::string ServerLine::flagFolder() {
    std::string folder = Config::getInstance().getString("CountryTexturePath", "");
    if (folder.empty()) {
        folder = getGameReadWritePath(gamePathKindData) + "data/core/misc_textures/flags";
    }
    // flagPath() joins folder and file name without adding a separator, so the folder has to end
    // in one. Either kind of slash counts.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += "/";
    return folder;
}

std::string ServerLine::flagPath(const std::string &flagFolder, const std::string &country) {
    // The country comes from the master server: it names a file in the flags
    // folder or none.
    if (country.empty() || country.find_first_of("/\\") != std::string::npos || country.find("..") != std::string::npos) {
        return "";
    }
    // With the folder "flags/", the country "DE" gives "flags/de.png". On a case-sensitive file
    // system the pictures need lower-case names to be found.
    return flagFolder + Shared::Util::toLowerCase(country) + ".png";
}

// An early return leaves countryTexture null, which render() takes as the sign to draw the
// country's text.
void ServerLine::loadCountryTexture() {
    const std::string path = flagPath(flagFolder(), entry.country);
    if (path.empty() || !Shared::PlatformCommon::isFileReadable(path)) return;
    Renderer &renderer = Renderer::getInstance();
    Shared::Graphics::Texture2D *texture = renderer.newTexture2D(Shared::Graphics::rsGlobal);
    if (texture == nullptr) return;
    try {
        texture->setMipmap(true);
        texture->load(path);
        renderer.initTexture(Shared::Graphics::rsGlobal, texture);
        // Set only after both load and init have succeeded. A texture that failed is ended in the
        // handler, and the destructor must not end it again.
        countryTexture = texture;
    } catch (const std::exception &error) {
        // A broken picture shows the country as text.
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] flag [%s]: %s\n", __FILE__,
                                 __FUNCTION__, __LINE__, path.c_str(), error.what());
        renderer.endTexture(Shared::Graphics::rsGlobal, texture, false);
    }
}

void ServerLine::releaseCountryTexture() {
    if (countryTexture == nullptr) return;
    Renderer::getInstance().endTexture(Shared::Graphics::rsGlobal, countryTexture, false);
    countryTexture = nullptr;
}

void ServerLine::render() {
    Renderer &renderer = Renderer::getInstance();
    // Comes first because its background spans the row and would cover anything drawn earlier.
    renderer.renderLabelWithBackground(&versionLabel);
    renderer.renderLabelWithBackground(&platformColumnLabel);
    renderer.renderLabelWithBackground(&titleLabel);
    if (countryTexture != nullptr) {
        // Placed from the country label, so the flag moves with the row although setY() does not
        // mention it.
        renderer.renderTexturedQuad(countryColumnLabel.getX() + 1, countryColumnLabel.getY() + 4,
                                    countryTexture->getPixmap()->getW(),
                                    countryTexture->getPixmap()->getH(), countryTexture, 0.7f);
    } else {
        renderer.renderLabelWithBackground(&countryColumnLabel);
    }
    // A full game keeps its tech tree, map and players on screen: only the
    // join button follows the counts.
    if (!compatible) {
        renderer.renderLabelWithBackground(&incompatibleLabel);
    } else {
        renderer.renderLabelWithBackground(&techColumnLabel);
        renderer.renderLabelWithBackground(&mapColumnLabel);
        renderer.renderLabelWithBackground(&slotsLabel);
    }
    renderer.renderLabelWithBackground(&statusColumnLabel);
    // Being full wins over being compatible. An incompatible game with free places takes neither
    // branch, and its button stays disabled as the constructor left it.
    if (entry.isFull()) {
        joinButton.setEnabled(false);
        joinButton.setVisible(false);
    } else if (compatible) {
        joinButton.setEnabled(true);
        joinButton.setVisible(true);
        renderer.renderButton(&joinButton);
    }
}

void ServerLine::reloadUI() {
    setTexts();
    GraphicComponent::reloadFontsForRegisteredComponents(rowContainerName);
}

bool ServerLine::buttonMouseClick(int x, int y) { return joinButton.mouseClick(x, y); }

void ServerLine::buttonMouseMove(int x, int y) { joinButton.mouseMove(x, y); }

// A widget added to the row must join this list too, or it stays behind when the row moves.
void ServerLine::setY(int y) {
    for (GraphicComponent *widget :
         std::initializer_list<GraphicComponent *>{&joinButton, &versionLabel, &platformColumnLabel, &titleLabel,
                                                   &countryColumnLabel, &statusColumnLabel, &techColumnLabel,
                                                   &mapColumnLabel, &slotsLabel, &incompatibleLabel}) {
        widget->setY(y);
    }
}

}}  // namespace Zorvan::Game
