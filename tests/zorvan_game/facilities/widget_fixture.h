#pragma once

#include <gtest/gtest.h>

#include <string>

#include "facilities/graphic_component.h"
#include "global/config.h"
#include "graphics/font3d.h"
#include "graphics/font_text.h"
#include "temp_dir.h"
#include "util/headless_mode.h"

namespace ZorvanTest {

// The game settings of the widget tests, over files of their own; when another
// fixture of the program made the settings first, those files serve. The core
// data's font keys and the screen size are set as temporary values either way
// (an empty one would count as absent), so the fonts can be made and replaced.
inline Zorvan::Game::Config &widgetConfig() {
    using Zorvan::Game::Config;
    static TempDir settingsFolder;
    static Config &config = [] () -> Config & {
        Config &made = Config::getInstance(
            Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
            Config::FileNamePair(settingsFolder.write("game.ini", "Windowed=true\n"),
                                 settingsFolder.file("gameuser.ini")),
            Config::FlagPair(true, false), "");
        const char *const fontKeys[][2] = {
            {"ScreenWidth", "1024"}, {"ScreenHeight", "768"}, {"FontSizeAdjustment", "0"},
            {"FontDisplayPrefix", "Sans-"}, {"FontDisplayPostfix", "-b"}, {"FontDisplayBaseSize", "12"},
            {"FontDisplaySmallBaseSize", "10"}, {"FontMenuNormalPrefix", "Sans-"}, {"FontMenuNormalPostfix", "-b"},
            {"FontMenuNormalBaseSize", "16"}, {"FontMenuBigPrefix", "Sans-"}, {"FontMenuBigPostfix", "-b"},
            {"FontMenuBigBaseSize", "20"}, {"FontMenuVeryBigBaseSize", "25"}, {"FontConsolePrefix", "Mono-"},
            {"FontConsolePostfix", "-b"}, {"FontConsoleBaseSize", "18"}};
        for (const auto &key : fontKeys) made.setString(key[0], key[1], true);
        return made;
    }();
    return config;
}

// A text back end that measures every byte 10 pixels wide and every line 16
// high, so hit widths and columns can be worked out by hand.
class TenPixelText : public Shared::Graphics::Text {
public:
    explicit TenPixelText(int type) : Text(type) {}
    float Advance(const char *text, int length) override {
        return 10.0f * (length < 0 ? static_cast<float>(std::char_traits<char>::length(text)) : length);
    }
    float LineHeight(const char *, int) override { return 16.0f; }
};

// A 3D font measured by TenPixelText; it needs no window.
class TenPixelFont3D : public Shared::Graphics::Font3D {
public:
    TenPixelFont3D() {
        dropTextHandler();
        textHandler = new TenPixelText(textType3D);
        metrics.setTextHandler(textHandler);
        setFontUniqueId("tenPixelFont3D");
    }
    void init() override {}
    void end() override {}
};

// Every widget test starts with an empty registry and leaves one.
class WidgetTest : public testing::Test {
protected:
    static void SetUpTestSuite() { widgetConfig(); }
    void SetUp() override {
        Shared::Util::headlessMode = false;
        Zorvan::Game::GraphicComponent::clearRegisteredComponents("");
    }
    void TearDown() override { Zorvan::Game::GraphicComponent::clearRegisteredComponents(""); }
};

}  // namespace ZorvanTest
