#pragma once

#include <string>

#include "facilities/graphic_button.h"
#include "facilities/graphic_label.h"
#include "menu/menu_state.h"

namespace Shared { namespace Graphics {
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// What the program is and who made it: the product and version lines, the
// contact lines, the additional credits of "data/core/menu/credits.txt", and
// the nine credits entries, whose labels stand under the five characters of
// the backdrop once the renderer has told where they are drawn. A modding
// setting replaces all of it with its own text over its own picture. Return
// leads back to the top menu.
class MenuStateAbout : public MenuState {
public:
    static constexpr int aboutLineCount = 4;
    static constexpr int contactLineCount = 3;
    static constexpr int memberCount = 9;

    MenuStateAbout(Program *program, MainMenu *mainMenu);
    ~MenuStateAbout() override;

    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void render() override;
    void update() override { console.update(); }
    void keyDown(SDL_KeyboardEvent key) override;
    void reloadUI() override;

    // The credits file's lines, each followed by a line feed (so a file that
    // ends with one gives an empty last line); empty when it cannot be read.
    static std::string readAdditionalCredits(const std::string &path);

    const GraphicButton &getButtonReturn() const { return buttonReturn; }
    const GraphicLabel &getLabelAdditionalCredits() const { return labelAdditionalCredits; }
    const GraphicLabel &getLabelAbout(int i) const { return labelAbout[i]; }
    const GraphicLabel &getLabelContact(int i) const { return labelContact[i]; }
    const GraphicLabel &getLabelMemberName(int i) const { return labelMemberName[i]; }
    const GraphicLabel &getLabelMemberRole(int i) const { return labelMemberRole[i]; }
    const GraphicLabel &getLabelCustomModCredits() const { return labelCustomModCredits; }
    bool isWaitingToCentreMembers() const { return adjustModelText; }

private:
    void loadAdditionalCredits();
    void placeLabels();
    void setTexts();
    void applyCustomCredits();
    void renderCustomCredits();
    // Centres the member labels under the characters' screen places, once,
    // at the first frame that has them.
    void centreMembersUnderCharacters();
    static void centreLabelAt(GraphicLabel &label, int anchorX);

    bool customCreditsEnabled = false;
    Shared::Graphics::Texture2D *customCreditsTexture = nullptr;
    bool adjustModelText = true;
    std::string additionalCredits;

    GraphicButton buttonReturn;
    GraphicLabel labelAdditionalCredits;
    GraphicLabel labelAbout[aboutLineCount];
    GraphicLabel labelContact[contactLineCount];
    GraphicLabel labelMemberName[memberCount];
    GraphicLabel labelMemberRole[memberCount];
    GraphicLabel labelCustomModCredits;
};

}}  // namespace Zorvan::Game
