#include "facilities/graphic_message_box.h"

namespace Zorvan { namespace Game {

void GraphicMessageBox::init(const std::string &button, int boxWidth, int boxHeight) {
    buttonText = button;
    width = boxWidth;
    height = boxHeight;
}

bool GraphicMessageBox::mouseClick(int, int, int &clickedButton) const {
    clickedButton = -1;
    return false;
}

}}  // namespace Zorvan::Game
