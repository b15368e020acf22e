/*
 * Averages updates and renders per second between the start and end of a measurement.
 */
#include "game/game.h"

namespace Zorvan { namespace Game {

namespace {

// -1 means no count yet; each later count weighs half: 60, 40, 20 give 60, 50, 35.
int nextAverage(int average, int count) { return average == -1 ? count : (average + count) / 2; }

}  // namespace

void Game::startPerformanceTimer() {
    captureAvgTestStatus = true;
    updateFpsAvgTest = -1;
    renderFpsAvgTest = -1;
}

// Leaves both averages at their last values.
void Game::endPerformanceTimer() { captureAvgTestStatus = false; }

void Game::tickPerformanceTimer(int updatesLastSecond, int rendersLastSecond) {
    if (!captureAvgTestStatus) {
        return;
    }
    updateFpsAvgTest = nextAverage(updateFpsAvgTest, updatesLastSecond);
    renderFpsAvgTest = nextAverage(renderFpsAvgTest, rendersLastSecond);
}

}}  // namespace Zorvan::Game
