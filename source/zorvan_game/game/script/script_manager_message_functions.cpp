// The script manager's messages, display text and console lines.
#include "game/script/script_manager.h"
#include "game/script/script_text_formatter.h"
#include "global/lang.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

namespace {

const int displayTextWrapWidth = 64;

}  // namespace

// Guards the console functions below: with no world they end in an exception instead of following
// a null pointer.
World &ScriptManager::requireMatchWorld() {
    if (world == nullptr) {
        throw Shared::Platform::talvor_runtime_error("This engine function needs a running match", true);
    }
    return *world;
}

// Turns a refusal by pushMessage into an exception, so no caller goes on as if the message were
// queued.
void ScriptManager::queueMessage(const ScriptManagerMessage &message) {
    if (!pushMessage(message)) {
        throw Shared::Platform::talvor_runtime_error(
            "The message does not fit into the script's memory: too many messages wait to be shown", true);
    }
}

// Breaks at spaces alone, so a word longer than width stays whole. The space itself becomes the
// newline, which keeps the length unchanged. The counter runs in bytes and starts again only at
// breaks made here, not at newlines the text already holds.
std::string ScriptManager::wrapDisplayText(const std::string &text, int width) {
    std::string wrapped;
    wrapped.reserve(text.size());
    int counter = 0;
    for (const char c : text) {
        // With width 64, a space at index 64 stays and one at index 65 becomes the break. The
        // increment below also counts the newline, so the first line holds at least 65 bytes and a
        // later one at least 64 before it breaks.
        if (counter > width && c == ' ') {
            wrapped += '\n';
            counter = 0;
        } else {
            wrapped += c;
        }
        ++counter;
    }
    return wrapped;
}

void ScriptManager::showMessage(const std::string &text, const std::string &header) {
    // Queued first: when the message is refused, the exception leaves before onMessageBoxOk runs.
    queueMessage(ScriptManagerMessage(text, header, -1, -1, false));
    onMessageBoxOk(false);
}

void ScriptManager::networkShowMessageForFaction(const std::string &text, const std::string &header,
                                                 int factionIndex) {
    queueMessage(ScriptManagerMessage(text, header, factionIndex, -1, false));
    onMessageBoxOk(false);
}

void ScriptManager::networkShowMessageForTeam(const std::string &text, const std::string &header, int teamNumber) {
    // Team number 1 is team index 0; 0 or below is nobody in particular (and
    // the lowest int has no number below it).
    const int teamIndex = teamNumber > 0 ? teamNumber - 1 : -1;
    queueMessage(ScriptManagerMessage(text, header, -1, teamIndex, false));
    onMessageBoxOk(false);
}

void ScriptManager::setDisplayText(const std::string &textKey) {
    displayText = wrapDisplayText(Lang::getInstance().getScenarioString(textKey), displayTextWrapWidth);
}

void ScriptManager::clearDisplayText() { displayText.clear(); }

void ScriptManager::DisplayFormattedText(const std::string &format, const std::vector<const char *> &values) {
    // Unlike setDisplayText, no wrapping is applied here: line breaks are up to the format and its
    // values.
    ScriptTextFormatter::formatInto(displayText, format, values);
}

void ScriptManager::DisplayFormattedLangText(const std::string &format, const std::vector<const char *> &values) {
    ScriptTextFormatter::formatInto(displayText, format, values);
}

void ScriptManager::addConsoleText(const std::string &textKey) { requireMatchWorld().addConsoleText(textKey); }

void ScriptManager::addConsoleLangText(const std::string &format, const std::vector<const char *> &values) {
    requireMatchWorld().addPlainConsoleText(ScriptTextFormatter::format(format, values));
}

}}  // namespace Zorvan::Game
