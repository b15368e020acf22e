/*
 * Builds, fills and draws the credits screen in one of two forms, chosen once in the constructor
 * by a setting: the program's own labels, or a mod's text over its picture. The member labels
 * first get provisional places; render moves them under the backdrop's characters when the cached
 * screen positions appear, and adjustModelText marks that this is still to be done. reloadUI sets
 * the flag again, since new texts and fonts change the widths.
 */
#include "menu/menu_state_about.h"

#include <fstream>
#include <vector>

#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "global/config.h"
#include "global/core_data.h"
#include "graphics/font.h"
#include "graphics/font_metrics.h"
#include "graphics/renderer.h"
#include "graphics/scoped_resource_renderer.h"
#include "graphics/texture2d.h"
#include "graphics/vec.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/menu_state_root.h"
#include "platform/common/cache_manager.h"
#include "platform/common/file_utils.h"
#include "sound/sound_renderer.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

namespace {

const char *const container = "About";
const char *const creditsFile = "data/core/menu/credits.txt";

// The text's width in the label's own font, as the label is drawn.
float textWidth(const GraphicLabel &label) {
    const Shared::Graphics::Font *font = font3DRenderingEnabled ? label.getFont3D() : label.getFont();
    if (font == nullptr) return 0.0f;
    return font->getMetrics()->getTextWidth(label.getText());
}

// Settings hold a line break as a backslash and the letter n. Each pair becomes one line feed, and
// the search goes on just behind it.
std::string withLineBreaks(std::string text) {
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
        text.replace(at, 2, "\n");
    }
    return text;
}

std::string dataRoot() {
    // An empty root stays empty: a slash added to it would turn the relative credits path into one
    // that starts at the file system's root.
    std::string root = getGameReadWritePath(gamePathKindData);
    if (!root.empty()) Shared::PlatformCommon::ensureTrailingSlash(root);
    return root;
}

}  // namespace

MenuStateAbout::MenuStateAbout(Program *program, MainMenu *mainMenu)
    : MenuState(program, mainMenu, "about"),
      buttonReturn(container, "buttonReturn"),
      labelAdditionalCredits(container, "labelAdditionalCredits"),
      labelCustomModCredits(container, "labelCustomModCredits") {
    // The base starts with another container name. This one has to match the name the labels
    // register under, since the layout save key and reloadUI work through containerName.
    containerName = container;
    for (int i = 0; i < aboutLineCount; ++i) labelAbout[i].registerGraphicComponent(container, "labelAbout1" + std::to_string(i));
    for (int i = 0; i < contactLineCount; ++i) {
        labelContact[i].registerGraphicComponent(container, "labelAbout2" + std::to_string(i));
    }
    for (int i = 0; i < memberCount; ++i) {
        labelMemberName[i].registerGraphicComponent(container, "labelTeammateName" + std::to_string(i));
        labelMemberRole[i].registerGraphicComponent(container, "labelTeammateRole" + std::to_string(i));
    }
    // The order matters: placeLabels picks the contact column by whether credits were loaded,
    // applyCustomCredits takes the placed button as its default, and the saved layout comes last
    // because a later init would overwrite its places.
    loadAdditionalCredits();
    placeLabels();
    setTexts();
    customCreditsEnabled = Config::getInstance().getBool("EnabledCustomModCredits", "false");
    if (customCreditsEnabled) applyCustomCredits();
    GraphicComponent::applyAllCustomProperties(containerName);
}

MenuStateAbout::~MenuStateAbout() {
    if (customCreditsTexture != nullptr) {
        Renderer::getInstance().endTexture(rsGlobal, customCreditsTexture, false);
        customCreditsTexture = nullptr;
    }
}

std::string MenuStateAbout::readAdditionalCredits(const std::string &path) {
    if (!Shared::PlatformCommon::isFileReadable(path)) return "";
    std::ifstream in(path, std::ios::binary);
    std::string text;
    std::string line;
    // Every read appends its line and a line feed, the read that meets the
    // end of the file too: a final line feed gives an empty last line.
    while (true) {
        // A file holding "a" without a final line feed reaches its end in the first read and gives
        // one line. With the feed, a second read fails and adds an empty line. An empty file gives
        // a single line feed, which placeLabels counts as credits.
        const bool read = static_cast<bool>(std::getline(in, line));
        if (!read) line.clear();
        // Binary mode keeps the carriage return of a Windows line ending, so it is cut off here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line + "\n";
        if (!read || in.eof()) break;
    }
    return text;
}

void MenuStateAbout::loadAdditionalCredits() {
    additionalCredits = readAdditionalCredits(getGameCustomCoreDataPath(dataRoot(), creditsFile));
}

void MenuStateAbout::placeLabels() {
    const Shared::Graphics::Vec3f &colour = menuTextColor;
    buttonReturn.init(438, 100, 125, 22);
    labelAdditionalCredits.init(500, 700, 70, 20, false, colour);
    for (int i = 0; i < aboutLineCount; ++i) labelAbout[i].init(100, 700 - 20 * i, 70, 20, false, colour);
    // Each further line is 20 lower, so the about lines run from y 700 to 640 and the contact
    // lines from 620 to 580. The additional credits begin at x 500, so beside them the contact
    // lines keep to the left.
    const int contactX = additionalCredits.empty() ? 450 : 100;
    for (int i = 0; i < contactLineCount; ++i) labelContact[i].init(contactX, 620 - 20 * i, 70, 20, false, colour);
    for (int i = 0; i < memberCount; ++i) {
        labelMemberName[i].init(182 + 138 * i, 500, 70, 20, false, colour);
        labelMemberRole[i].init(182 + 138 * i, 520, 70, 20, false, colour);
    }
    // Members 5 to 7 leave the first row for a second one at x 202, 340 and 478. Member 8 then
    // takes the column of member 4, 182 + 138 * 4 = 734, so member 4 must be placed before it.
    for (int i = 5; i < memberCount - 1; ++i) {
        labelMemberName[i].init(202 + 138 * (i - 5), 160, 70, 20, false, colour);
        labelMemberRole[i].init(202 + 138 * (i - 5), 180, 70, 20, false, colour);
    }
    labelMemberName[8].init(labelMemberName[4].getX(), 160, 70, 20, false, colour);
    labelMemberRole[8].init(labelMemberRole[4].getX(), 180, 70, 20, false, colour);
    labelCustomModCredits.init(-1, -1, 70, 20, false, colour);
    labelCustomModCredits.setVisible(false);
}

void MenuStateAbout::setTexts() {
    buttonReturn.setText(text("Return"));
    labelAdditionalCredits.setText(additionalCredits);
    for (int i = 0; i < aboutLineCount; ++i) labelAbout[i].setText(getAboutStrings(i));
    for (int i = 0; i < contactLineCount; ++i) labelContact[i].setText(getAboutLinksText(i));
    for (int i = 0; i < memberCount; ++i) {
        labelMemberName[i].setText(getTeamMemberName(i));
        labelMemberRole[i].setText(getTeamMemberRole(i));
    }
}

void MenuStateAbout::applyCustomCredits() {
    const Config &config = Config::getInstance();
    const std::string customText = config.getString("CustomModCreditsText", "");
    if (!customText.empty()) {
        labelCustomModCredits.init(config.getInt("CustomModCreditsTextX", "1"), config.getInt("CustomModCreditsTextY", "1"),
                                   config.getInt("CustomModCreditsTextW", "70"),
                                   config.getInt("CustomModCreditsTextH", "20"), false, menuTextColor);
        labelCustomModCredits.setText(withLineBreaks(customText));
        labelCustomModCredits.setVisible(true);
    }
    // The button's present values are the defaults, so each key may be set alone: with only the X
    // key at 300, the button goes to 300, 100 and keeps its width of 125.
    const int x = config.getInt("CustomModCreditsReturnX", std::to_string(buttonReturn.getX()).c_str());
    const int y = config.getInt("CustomModCreditsReturnY", std::to_string(buttonReturn.getY()).c_str());
    const int w = config.getInt("CustomModCreditsReturnW", std::to_string(buttonReturn.getW()).c_str());
    buttonReturn.init(x, y, w, 22);
}

void MenuStateAbout::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    if (!buttonReturn.mouseClick(x, y)) return;
    SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
    // MainMenu owns the current screen, so the switch is the last step and no member is used after
    // it.
    mainMenu->setState(new MenuStateRoot(program, mainMenu));
}

void MenuStateAbout::mouseMove(int x, int y, const void *) { buttonReturn.mouseMove(x, y); }

void MenuStateAbout::keyDown(SDL_KeyboardEvent key) { handleLayoutSaveKey(key); }

void MenuStateAbout::centreLabelAt(GraphicLabel &label, int anchorX) {
    // Half the width goes left of the anchor and the fraction is cut: anchor 400 and width 91 give
    // 354.
    const int newX = static_cast<int>(anchorX - textWidth(label) / 2.0f);
    if (newX != label.getX()) label.init(newX, label.getY(), 70, 20, false, menuTextColor);
}

void MenuStateAbout::centreMembersUnderCharacters() {
    // Asked on every frame: the key is made once, the cache takes it as a text.
    static const std::string positionsKey = Renderer::characterScreenPositionCacheName;
    const std::vector<Shared::Graphics::Vec3f> &places =
        Shared::PlatformCommon::CacheManager::getCachedItem<std::vector<Shared::Graphics::Vec3f>>(positionsKey);
    for (int i = 0; i < memberCount; ++i) {
        // Five characters serve nine members: 0 to 4 take their own index, 5 and 6 wrap to 0 and
        // 1, 7 to 2, and 8 to 3, from where it moves on to 4.
        const size_t index = static_cast<size_t>(i % 5);
        if (index >= places.size()) continue;
        // Cleared only once a place is known. While the list is empty the loop skips every member,
        // the flag stays set and the next frame tries again.
        adjustModelText = false;
        float anchor = places[index].x;
        const bool hasNext = index + 1 < places.size();
        // Member 7 stands between the third and fourth character, member 8
        // under the fifth.
        if (i == 7 && hasNext) {
            // With the third character at 300 and the fourth at 420 this gives 60 + 300 = 360.
            anchor = (places[index + 1].x - places[index].x) * 0.5f + static_cast<int>(places[index].x);
        } else if (i == 8 && hasNext) {
            anchor = places[index + 1].x;
        }
        centreLabelAt(labelMemberName[i], static_cast<int>(anchor));
        centreLabelAt(labelMemberRole[i], static_cast<int>(anchor));
    }
}

void MenuStateAbout::renderCustomCredits() {
    Renderer &renderer = Renderer::getInstance();
    if (customCreditsTexture == nullptr) {
        // An empty key is read again at the next frame, so a mod may set it late.
        const std::string file = Config::getInstance().getString("CustomModCreditsTextureFile", "");
        if (!file.empty()) customCreditsTexture = renderer.findTexture(dataRoot() + file);
    }
    renderer.renderBackground(customCreditsTexture);
    renderer.renderLabelWithBackground(&labelCustomModCredits);
}

void MenuStateAbout::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    if (customCreditsEnabled) {
        renderCustomCredits();
    } else {
        renderer.renderLabel(&labelAdditionalCredits);
        for (const GraphicLabel &label : labelAbout) renderer.renderLabel(&label);
        for (const GraphicLabel &label : labelContact) renderer.renderLabel(&label);
        // Done just before the members are drawn, so the frame that first has the positions
        // already shows them centred.
        if (adjustModelText) centreMembersUnderCharacters();
        for (int i = 0; i < memberCount; ++i) {
            renderer.renderLabelWithBackground(&labelMemberName[i]);
            renderer.renderLabelWithBackground(&labelMemberRole[i]);
        }
    }
    renderer.renderButton(&buttonReturn);
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

void MenuStateAbout::reloadUI() {
    console.resetFonts();
    // Centring is left to the next render, which measures the new texts in the reloaded fonts.
    adjustModelText = true;
    loadAdditionalCredits();
    setTexts();
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
