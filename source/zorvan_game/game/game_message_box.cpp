// The match's question box: the end-of-match messages and the leave question.

#include "game/game.h"
#include "global/lang.h"

namespace Zorvan { namespace Game {

void Game::showMessageBox(const std::string &text, const std::string &header, bool toggle) {
    if (!toggle) {
        mainMessageBox.setEnabled(false);
    }
    // Calling again while the box is open closes it and drops the new text. With toggle false the
    // box was shut just above, so this test fails and the new text is shown.
    if (mainMessageBox.getEnabled()) {
        mainMessageBox.setEnabled(false);
        return;
    }
    if (mainMessageBox.getButtonCount() == 0) {
        Lang &lang = Lang::getInstance();
        mainMessageBox.init2(lang.getString("Yes"), lang.getString("No"));
    }
    mainMessageBox.setText(text);
    mainMessageBox.setHeader(header);
    mainMessageBox.setEnabled(true);
}

}}  // namespace Zorvan::Game
