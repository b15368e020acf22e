#include <gtest/gtest.h>

#include "graphics/rasterizer_handoff.h"

namespace {

using Zorvan::Game::RasterizerHandoff;

// Only a driver that bins a frame's triangles until a flush, and fills them on
// threads of its own, gains from a flush between passes.
TEST(RasterizerHandoff, HandsOverOnlyToACpuRasterizerThatBinsUntilAFlush) {
    const struct {
        const char *renderer;
        bool handsOver;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"llvmpipe (LLVM 11.0.1, 128 bits)", true},
        {"softpipe", false},
        {"Software Rasterizer", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.handsOver, RasterizerHandoff::isTiledSoftwareRasterizer(c.renderer))
            << (c.renderer != nullptr ? c.renderer : "(none)");
    }
}

}  // namespace
