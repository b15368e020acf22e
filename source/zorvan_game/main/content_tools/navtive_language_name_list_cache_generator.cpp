#include "main/content_tools/navtive_language_name_list_cache_generator.h"

#include "global/lang.h"

namespace Zorvan { namespace Game {

void NavtiveLanguageNameListCacheGenerator::simpleTask(Shared::PlatformCommon::BaseThread *callingThread,
                                                       void *userdata) {
    (void)callingThread;
    (void)userdata;
    // Only the cache this fills lasts; Lang guards it against the menus
    // reading it at the same time.
    Lang::getInstance().getDiscoveredLanguageList();
}

}}  // namespace Zorvan::Game
