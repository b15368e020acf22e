// Measuring and drawing a player's name with the TrueType back end (run under
// a display, e.g. xvfb-run): a Latin name against the same name with Chinese
// characters, which come from a fallback font. The caches are warm after the
// first call, so the two should cost about the same per character. Recorded,
// never pass marks.

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "graphics/font.h"
#include "graphics/gl/font_text_ftgl.h"
#include "platform/sdl/window_gl.h"
#include "util/headless_mode.h"

namespace {

using Shared::Graphics::Gl::TextFTGL;

const char *const latinName = "Juergen Zhuk Zhongwen";
const char *const mixedName = "J\xC3\xBCrgen \xD0\x96\xD1\x83\xD0\xBA \xE4\xB8\xAD\xE6\x96\x87";

// One small window with its context for the whole run, or none without a display.
Shared::Platform::WindowGl *window() {
    static std::unique_ptr<Shared::Platform::WindowGl> opened = [] {
        std::unique_ptr<Shared::Platform::WindowGl> made;
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0' || SDL_Init(SDL_INIT_VIDEO) != 0) return made;
        Shared::Util::headlessMode = false;
        made = std::make_unique<Shared::Platform::WindowGl>();
        made->setSize(256, 64);
        made->initContext(32, 24, 8, false, false, 0.0f);
        made->makeContextCurrent();
        return made;
    }();
    return opened.get();
}

// The back end of state.range(0)'s type (0 2D pixmap, 1 3D texture) at size
// 18, with the name of state.range(1) (1: the mixed one) measured once; null,
// with the run marked skipped, without a display.
std::unique_ptr<TextFTGL> warmText(benchmark::State &state, const char *&name) {
    if (window() == nullptr) {
        state.SkipWithError("no display");
        return nullptr;
    }
    auto text = std::make_unique<TextFTGL>(static_cast<int>(state.range(0)));
    text->SetFaceSize(18);
    name = state.range(1) != 0 ? mixedName : latinName;
    text->Advance(name);
    return text;
}

void BM_AdvanceOfAName(benchmark::State &state) {
    const char *name = nullptr;
    const std::unique_ptr<TextFTGL> text = warmText(state, name);
    if (!text) return;
    for (auto _ : state) benchmark::DoNotOptimize(text->Advance(name));
}
BENCHMARK(BM_AdvanceOfAName)->ArgsProduct({{0, 1}, {0, 1}});

void BM_RenderOfAName(benchmark::State &state) {
    const char *name = nullptr;
    const std::unique_ptr<TextFTGL> text = warmText(state, name);
    if (!text) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 256, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2f(4, 20);
    text->Render(name);
    glFinish();
    for (auto _ : state) text->Render(name);
    glFinish();
}
BENCHMARK(BM_RenderOfAName)->ArgsProduct({{0, 1}, {0, 1}});

}  // namespace
