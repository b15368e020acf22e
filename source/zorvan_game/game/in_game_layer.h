#pragma once

#include <array>

namespace Zorvan { namespace Game {

// The widgets a match shows over its interface, one layer each, and their
// one order: the drawing walks it from the bottom up, a click from the top
// down and goes to the first shown layer under the point alone, so that the
// layer a player sees on top is the one a click answers and no click
// reaches two. The menus lie over every box (a menu is opened to be used,
// whatever question waits); the team question over the other boxes (it
// waits for an answer while any of them is up); the leave question lowest.
enum class InGameLayer {
    gameMenu,
    switchTeamsMenu,
    disconnectPlayerMenu,
    switchTeamQuestion,
    disconnectQuestion,
    errorBox,
    leaveQuestion
};

constexpr std::array<InGameLayer, 7> inGameLayersTopFirst{
    InGameLayer::gameMenu,           InGameLayer::switchTeamsMenu,    InGameLayer::disconnectPlayerMenu,
    InGameLayer::switchTeamQuestion, InGameLayer::disconnectQuestion, InGameLayer::errorBox,
    InGameLayer::leaveQuestion};

}}  // namespace Zorvan::Game
