#include "menu/menu_state.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "facilities/graphic_component.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_message_box.h"
#include "facilities/text_fit.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/scoped_resource_renderer.h"
#include "menu/menu_description_file.h"
#include "platform/sdl/key_codes.h"
#include "sound/str_sound.h"
#include "util/system_flags.h"
#include "xml/xml_tree.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

bool endsWithMark(const std::string &text) { return !text.empty() && text.back() == MenuState::cursorMark; }

// The bytes of the UTF-8 character that starts with lead, never more than
// are left.
int characterLength(unsigned char lead, size_t bytesLeft) {
    int length = 1;
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(length), bytesLeft));
}

// Removes up to count bytes that end at end (an index just past them).
void eraseBefore(std::string &text, size_t end, int count) {
    const size_t removed = std::min(end, static_cast<size_t>(std::max(count, 0)));
    text.erase(end - removed, removed);
}

// How far a prompt's letters reach below the height it is drawn at, in
// virtual units, in the smallest window.
const int promptDescent = 8;

const std::vector<int> noModifiers = {KMOD_SHIFT, KMOD_CTRL, KMOD_ALT, KMOD_GUI};

}  // namespace

MenuState::MenuState(Program *program, MainMenu *mainMenu, const std::string &screenName)
    : program(program), mainMenu(mainMenu), containerName("MenuState") {
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s %d]\n", __FILE__, __FUNCTION__, __LINE__);
    console.setInstanceName("menuStateConsole");
    // No default: a settings file without it is incomplete.
    const int musicVolume = Config::getInstance().getInt("SoundVolumeMusic");
    CoreData::getInstance().getMenuMusic()->setVolume(static_cast<float>(musicVolume) / 100.0f);
    const std::unique_ptr<Shared::Xml::XmlTree> description = MenuDescriptionFile::load();
    camera = MenuDescriptionFile::readCamera(*description->getRootNode(), screenName);
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s %d]\n", __FILE__, __FUNCTION__, __LINE__);
}

// The screen's widgets have left the layout registry as they were destroyed
// (they go before this base). Clearing the whole container here would also
// drop the widgets of the screen that replaced this one under the same
// container name (a new top menu after a return to it), whose layout then
// could neither be applied nor saved.
MenuState::~MenuState() = default;

void MenuState::addWrappedConsoleLine(const std::string &line, bool playSound, int width) {
    const Shared::Graphics::Font *font =
        font3DRenderingEnabled ? static_cast<const Shared::Graphics::Font *>(console.getFont3D())
                               : static_cast<const Shared::Graphics::Font *>(console.getFont());
    if (font == nullptr || font->getMetrics() == nullptr || width <= 0) {
        console.addLine(line, playSound);
        return;
    }
    std::vector<std::string> lines;
    try {
        lines = wrappedLines(*font->getMetrics(), line, width);
    } catch (const std::exception &) {
        lines = {line};
    }
    if (lines.empty()) lines.emplace_back();
    for (std::size_t i = 0; i < lines.size(); ++i) console.addLine(lines[i], playSound && i == 0);
}

void MenuState::keepConsoleUnder(int promptY, int rightEdge) {
    console.setTopEdge(promptY - promptDescent);
    console.setRightEdge(rightEdge);
}

std::string MenuState::musicHintLine() {
    const Config &keys = Config::getInstance(Config::TypePair(cfgMainKeys, cfgUserKeys),
                                             Config::FileNamePair("zorvankeys.ini", "zorvanuserkeys.ini"));
    // No default: a key file without the binding is a broken installation.
    return text("ToSwitchOffMusicPress") + " - \"" + keys.getString("ToggleMusic") + "\"";
}

std::string MenuState::toggleMenuMusic() {
    Shared::Sound::StrSound *music = CoreData::getInstance().getMenuMusic();
    if (music == nullptr) return "";
    if (music->getVolume() > 0.0f) {
        music->setVolume(0.0f);
        return text("GameMusic") + " " + text("Off");
    }
    music->setVolume(static_cast<float>(Config::getInstance().getInt("SoundVolumeMusic", "90")) / 100.0f);
    return text("GameMusic");
}

void MenuState::consoleAddLine(const std::string &line) {
    // Menu lines belong to nobody, yet they are kept in the history.
    const bool onlyChat = console.getOnlyChatMessagesInStoredLines();
    console.setOnlyChatMessagesInStoredLines(false);
    console.addLine(line, false, -1, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f), false, false);
    console.setOnlyChatMessagesInStoredLines(onlyChat);
}

std::vector<int> MenuState::extractTextCharLengths(const std::string &text) {
    std::vector<int> lengths;
    size_t index = 0;
    while (index < text.size()) {
        const int length = characterLength(static_cast<unsigned char>(text[index]), text.size() - index);
        lengths.push_back(length);
        index += static_cast<size_t>(length);
    }
    return lengths;
}

void MenuState::switchActiveInputLabel(GraphicLabel *newLabel, GraphicLabel **activeInputLabel) {
    GraphicLabel *oldLabel = *activeInputLabel;
    if (newLabel != nullptr) {
        if (newLabel == oldLabel) {
            return;
        }
        std::string text = newLabel->getText();
        if (!endsWithMark(text)) {
            text += cursorMark;
        }
        newLabel->setText(text);
        newLabel->setTextCharLength(extractTextCharLengths(text));
    }
    if (oldLabel != nullptr) {
        std::string text = oldLabel->getText();
        if (endsWithMark(text)) {
            text.pop_back();
        }
        oldLabel->setText(text);
        oldLabel->setTextCharLength(extractTextCharLengths(text));
        // Also for a field emptied while it was active: it is no longer the
        // field being edited, so it must not be drawn or treated as one.
        oldLabel->setEditModeEnabled(false);
    }
    if (newLabel != nullptr) {
        newLabel->setEditModeEnabled(true);
    }
    *activeInputLabel = newLabel;
}

bool MenuState::editLabelTextInput(const std::string &typed, GraphicLabel **activeInputLabel) {
    GraphicLabel *label = *activeInputLabel;
    if (label == nullptr) {
        return false;
    }
    std::vector<int> &lengths = label->getTextCharLength();
    std::string text = label->getText();
    // The limits are the typed text's: the cursor mark is no character of it.
    const std::size_t mark = endsWithMark(text) && !lengths.empty() ? 1 : 0;
    if (static_cast<int>(lengths.size() - mark) >= label->getMaxEditWidth()) {
        return false;
    }
    const std::size_t typedBytes = text.size() - (endsWithMark(text) ? 1 : 0);
    if (label->getMaxEditBytes() >= 0 &&
        typedBytes + typed.size() > static_cast<std::size_t>(label->getMaxEditBytes())) {
        return false;
    }
    if (endsWithMark(text)) {
        text.pop_back();
        text += typed;
        text += cursorMark;
        if (!lengths.empty()) {
            lengths.pop_back();
        }
        lengths.push_back(static_cast<int>(typed.size()));
        lengths.push_back(1);
    } else {
        text += typed;
        lengths.push_back(static_cast<int>(typed.size()));
    }
    label->setText(text);
    return true;
}

bool MenuState::editLabelKeyDown(SDL_KeyboardEvent key, GraphicLabel **activeInputLabel) {
    GraphicLabel *label = *activeInputLabel;
    if (label == nullptr || !Shared::Platform::isKeyPressed(SDLK_BACKSPACE, key, true) || label->getText().empty()) {
        return false;
    }
    std::string text = label->getText();
    std::vector<int> &lengths = label->getTextCharLength();
    if (!endsWithMark(text)) {
        if (!lengths.empty()) {
            eraseBefore(text, text.size(), lengths.back());
            lengths.pop_back();
        }
    } else if (lengths.size() >= 2 && lengths[lengths.size() - 2] > 0) {
        eraseBefore(text, text.size() - 1, lengths[lengths.size() - 2]);
        lengths.pop_back();
        lengths.back() = 1;
    }
    label->setText(text);
    return true;
}

bool MenuState::editLabelKeyPress(SDL_KeyboardEvent key, GraphicLabel **activeInputLabel) {
    if (!Shared::Platform::isKeyPressed(SDLK_ESCAPE, key, noModifiers) &&
        !Shared::Platform::isKeyPressed(SDLK_RETURN, key, noModifiers)) {
        return false;
    }
    GraphicLabel *label = *activeInputLabel;
    switchActiveInputLabel(nullptr, activeInputLabel);
    if (label != nullptr) {
        label->getTextCharLength().clear();
    }
    return true;
}

bool MenuState::isBoundKey(const char *action, SDL_KeyboardEvent key) {
    const Config &keys = Config::getInstance(Config::TypePair(cfgMainKeys, cfgUserKeys),
                                             Config::FileNamePair("zorvankeys.ini", "zorvanuserkeys.ini"));
    return Shared::Platform::isKeyPressed(keys.getSDLKey(action), key, true);
}

bool MenuState::handleLayoutSaveKey(SDL_KeyboardEvent key) const {
    if (!isBoundKey("SaveGUILayout", key)) {
        return false;
    }
    GraphicComponent::saveAllCustomProperties(containerName);
    return true;
}

std::string MenuState::text(const std::string &key) { return Lang::getInstance().getString(key); }

void MenuState::showMessageBox(GraphicMessageBox &box, const std::string &message, const std::string &header,
                               bool toggle) {
    if (!toggle) box.setEnabled(false);
    if (box.getEnabled()) {
        box.setEnabled(false);
        return;
    }
    box.setText(message);
    box.setHeader(header);
    box.setEnabled(true);
}

}}  // namespace Zorvan::Game
