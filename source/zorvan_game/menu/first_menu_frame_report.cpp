/*
 * Forwards each call to StartMomentReport and keeps no state of its own; drawing a frame and
 * asking whether it was reported both use the firstMenuFrame() moment.
 */
#include "menu/first_menu_frame_report.h"

#include "global/start_moment_report.h"

namespace Zorvan { namespace Game {

void FirstMenuFrameReport::markProcessStart() { StartMomentReport::markProcessStart(); }

bool FirstMenuFrameReport::writeReport(const std::string &file, long long elapsedMs) {
    return StartMomentReport::writeReport(file, elapsedMs);
}

void FirstMenuFrameReport::menuFrameDrawn() { StartMomentReport::firstMenuFrame().reached(); }

bool FirstMenuFrameReport::isWritten() { return StartMomentReport::firstMenuFrame().isWritten(); }

}}  // namespace Zorvan::Game
