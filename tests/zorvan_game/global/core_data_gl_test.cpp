// The core data on a live OpenGL context (run under Xvfb): the shipped
// textures upload, the fonts load their TrueType faces, and a font change
// reaches every widget that holds a shared font.
#include "global/core_data.h"
#include "build_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../shared_lib/platform/sdl/gl_test_window.h"
#include "core_data_fixture.h"
#include "global/config.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/font_manager.h"
#include "graphics/gl/graphics_factory_gl.h"
#include "graphics/graphics_interface.h"
#include "graphics/scoped_resource_renderer.h"
#include "graphics/texture2d.h"
#include "graphics/texture_manager.h"
#include "platform/common/file_utils.h"

using Shared::Graphics::Font;
using Shared::Graphics::GraphicsInterface;
using Zorvan::Game::CoreData;
using Zorvan::Game::ResourceScope;

namespace {

// The global resource scope of the game's renderer: one texture manager and
// one font manager of the OpenGL back end.
class GlobalScopeRenderer : public Zorvan::Game::ScopedResourceRenderer {
public:
    Shared::Graphics::Texture2D *newTexture2D(ResourceScope) override { return textures.newTexture2D(); }
    Font *newFont(ResourceScope) override { return fonts.newFont2D(); }
    Font *newFont3D(ResourceScope) override { return fonts.newFont3D(); }
    void initTexture(ResourceScope, Shared::Graphics::Texture *texture) override { textures.initTexture(texture); }
    void endTexture(ResourceScope, Shared::Graphics::Texture *texture, bool mustExist) override {
        textures.endTexture(texture, mustExist);
    }
    void endFont(Font *font, ResourceScope, bool mustExist) override { fonts.endFont(font, mustExist); }

    Shared::Graphics::TextureManager textures;
    Shared::Graphics::FontManager fonts;
};

// A widget as the interface builds them: it keeps the font of its id and
// drops it while it is replaced.
class FontHoldingWidget : public Shared::Graphics::FontChangedCallbackInterface {
public:
    FontHoldingWidget(CoreData &coreData, std::string name, std::string fontId, Font *font)
        : coreData(coreData), name(std::move(name)), fontId(std::move(fontId)), font(font) {
        coreData.registerFontChangedCallback(this->name, this);
    }
    ~FontHoldingWidget() override { coreData.unregisterFontChangedCallback(name); }

    void fontChanged(std::string changedId, Font *newFont) override {
        if (changedId == fontId) {
            font = newFont;
            ++changes;
        }
    }

    CoreData &coreData;
    std::string name;
    std::string fontId;
    Font *font;
    int changes = 0;
};

class CoreDataGl : public ZorvanTest::GlWindowFixture {
protected:
    static void SetUpTestSuite() {
        static ZorvanTest::TempDir home;
        setenv("HOME", home.path().c_str(), 1);
        Zorvan::Game::Config::getInstance(
            Zorvan::Game::Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
            Zorvan::Game::Config::FileNamePair(shippedRoot() + "data/zorvan.ini", home.file("user.ini")),
            Zorvan::Game::Config::FlagPair(true, false), "");
        // Set once the settings are read: their file names are already whole paths.
        setenv(Zorvan::Game::gameDataEnvironmentVariable, shippedRoot().c_str(), 1);
    }

    void SetUp() override {
        ZorvanTest::GlWindowFixture::SetUp();
        if (IsSkipped()) return;
        if (!Shared::PlatformCommon::isFileReadable(shippedRoot() + "data/core/fonts/DejaVuSansMono.ttf")) {
            GTEST_SKIP() << "the system's monospaced font is not installed";
        }
        Font::forceLegacyFonts = false;
        Font::resetToDefaults();
        GraphicsInterface::getInstance().setFactory(&factory);
        renderer = std::make_unique<GlobalScopeRenderer>();
        Zorvan::Game::ScopedResourceRenderer::setCurrent(renderer.get());
        coreData = std::make_unique<CoreData>();
        coreData->setMessageReporter([this](const std::string &message) { messages.push_back(message); });
        Zorvan::Game::Lang::getInstance().loadLanguage("english", false, false);
    }

    void TearDown() override {
        coreData.reset();
        renderer.reset();
        Zorvan::Game::ScopedResourceRenderer::setCurrent(nullptr);
        GraphicsInterface::getInstance().setFactory(nullptr);
        Font::resetToDefaults();
        Zorvan::Game::font3DRenderingEnabled = true;
        ZorvanTest::GlWindowFixture::TearDown();
    }

    static std::string shippedRoot() { return std::string(ZorvanTest::sourceRootDir()) + "/"; }

    Shared::Graphics::Gl::GraphicsFactoryGl factory;
    std::unique_ptr<GlobalScopeRenderer> renderer;
    std::unique_ptr<CoreData> coreData;
    std::vector<std::string> messages;
};

}  // namespace

TEST_F(CoreDataGl, StartUpUploadsTheCustomTextureAndLoadsTrueTypeFonts) {
    coreData->load();
    EXPECT_TRUE(messages.empty()) << messages.front();
    Shared::Graphics::Texture2D *custom = coreData->getCustomTexture();
    ASSERT_NE(nullptr, custom);
    EXPECT_TRUE(custom->getInitialised());
    EXPECT_EQ(12u, renderer->fonts.getFonts().size());
    for (Font *font : {coreData->getDisplayFont(), coreData->getMenuFontBig3D(), coreData->getConsoleFont()}) {
        ASSERT_NE(nullptr, font);
        EXPECT_NE(nullptr, font->getTextHandler()) << font->getFontUniqueId() << " fell back to a legacy font";
        EXPECT_GT(font->getMetrics()->getTextWidth("Zorvan"), 0.0f);
    }
    // The console's face comes through the shipped font reference, which
    // names the monospaced face: every letter is as wide as any other.
    Font *console = coreData->getConsoleFont();
    EXPECT_EQ(shippedRoot() + "data/core/fonts/DejaVuSansMono.ttf", console->getType());
    EXPECT_FLOAT_EQ(console->getMetrics()->getTextWidth("WWWW"), console->getMetrics()->getTextWidth("iiii"));
    Font *menu = coreData->getMenuFontNormal();
    EXPECT_GT(menu->getMetrics()->getTextWidth("WWWW"), menu->getMetrics()->getTextWidth("iiii"));
}

TEST_F(CoreDataGl, FontChangeReachesEveryRegisteredWidget) {
    // 2D faces: cheaper to make than 3D ones, and held the same way.
    Zorvan::Game::font3DRenderingEnabled = false;
    coreData->loadFonts();
    const struct {
        const char *fontId;
        Font *(CoreData::*getter)() const;
    } held[] = {
        {"displayFont", &CoreData::getDisplayFont},
        {"menuFontNormal3D", &CoreData::getMenuFontNormal3D},
        {"consoleFont", &CoreData::getConsoleFont},
        {"menuFontVeryBig", &CoreData::getMenuFontVeryBig},
    };
    std::vector<std::unique_ptr<FontHoldingWidget>> widgets;
    for (const auto &item : held) {
        for (int copy = 0; copy < 2; ++copy) {
            widgets.push_back(std::make_unique<FontHoldingWidget>(
                *coreData, std::string("widget-") + item.fontId + std::to_string(copy), item.fontId,
                (coreData.get()->*item.getter)()));
        }
    }
    coreData->loadFonts();
    for (size_t i = 0; i < widgets.size(); ++i) {
        const FontHoldingWidget &widget = *widgets[i];
        SCOPED_TRACE(widget.name);
        EXPECT_EQ(2, widget.changes);  // dropped, then given the new one
        EXPECT_EQ((coreData.get()->*held[i / 2].getter)(), widget.font);
    }
    EXPECT_EQ(12u, renderer->fonts.getFonts().size());  // the old ones were freed
    widgets.clear();
    coreData->loadFonts();  // nobody left to tell
}

TEST_F(CoreDataGl, FontSettingNamesOnlyAFileOfTheCoreFontsFolder) {
    Zorvan::Game::font3DRenderingEnabled = false;
    Zorvan::Game::Config &config = Zorvan::Game::Config::getInstance();
    config.setString("FontConsole", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", true);
    coreData->loadFonts();
    config.setString("FontConsole", "", true);
    // Refused: the font module's own default face, which is not monospaced.
    Font *console = coreData->getConsoleFont();
    ASSERT_NE(nullptr, console);
    EXPECT_EQ("", console->getType());
    EXPECT_GT(console->getMetrics()->getTextWidth("WWWW"), console->getMetrics()->getTextWidth("iiii"));
}
