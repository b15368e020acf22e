/*
 * Puts the cut form in the label's translated text and remembers the text and width it measured,
 * so an unchanged call returns early and editing forces a new measurement.
 */
#include "facilities/fitted_label_text.h"

#include "facilities/graphic_label.h"
#include "facilities/text_fit.h"

namespace Zorvan { namespace Game {

void FittedLabelText::apply(GraphicLabel &label, int maxWidth, bool editing) {
    if (editing) {
        if (!label.getTranslatedText().empty()) label.setTranslatedText(std::string());
        measured = false;
        return;
    }
    if (measured && maxWidth == measuredWidth && label.getText() == measuredText) return;
    measured = true;
    measuredText = label.getText();
    measuredWidth = maxWidth;
    const std::string shown = cutToWidth(label, measuredText, maxWidth);
    // A text that fits leaves the translated text empty.
    label.setTranslatedText(shown == measuredText ? std::string() : shown);
}

}}  // namespace Zorvan::Game
