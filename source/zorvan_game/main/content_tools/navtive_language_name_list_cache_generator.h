#pragma once

#include "platform/common/simple_task_thread.h"

namespace Zorvan { namespace Game {

// The one-shot start-up task that reads every installed language's native
// name, so that the menus listing languages find them cached.
class NavtiveLanguageNameListCacheGenerator : public Shared::PlatformCommon::SimpleTaskCallbackInterface {
public:
    void simpleTask(Shared::PlatformCommon::BaseThread *callingThread, void *userdata) override;
};

}}  // namespace Zorvan::Game
