/*
 * Holds the steps that content loaders have in common: the loading line, the placeholder map for
 * paths, values looked up through enclosing elements, and a uniform error. What it keeps between
 * calls is a per-thread pointer to the outermost CommonDataTagScope, through which
 * sharedCommonDataTagMap finds the maps built earlier in the same load.
 */
#include "types/content_loading.h"

#include <SDL.h>

#include "facilities/game_util.h"
#include "global/lang.h"
#include "global/logger.h"
#include "platform/sdl/window.h"
#include "util/system_flags.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

const char *const commonDataPathTag = "$COMMONDATAPATH";

std::string substituteLoadingName(const std::string &languageText, const std::string &displayName) {
    const std::string::size_type at = languageText.find("%s");
    if (at == std::string::npos) return languageText;
    // Skips the two characters of "%s": in "Loading %s..." it is found at 8, so the text resumes
    // at 10 with the dots. A second "%s" would stay as written.
    return languageText.substr(0, at) + displayName + languageText.substr(at + 2);
}

std::string showLoadingLine(const std::string &languageKey, const std::string &name) {
    const std::string line =
        substituteLoadingName(Lang::getInstance().getString(languageKey), formatNameForDisplay(name));
    Logger::getInstance().add(line, true);
    return line;
}

namespace {

// One pointer per thread, so loads running on different threads keep separate maps and need no
// lock.
thread_local CommonDataTagScope *threadTagScope = nullptr;

std::shared_ptr<const Shared::Util::PathTagMap> buildCommonDataTagMap(const std::string &techTreePath) {
    Shared::Util::PathTagMap extra;
    extra[commonDataPathTag] = techTreePath + "/commondata/";
    return std::make_shared<const Shared::Util::PathTagMap>(Shared::Util::Properties::buildTagReplacementMap(&extra));
}

}  // namespace

// Only the scope that finds no other registers itself. An inner scope remembers that it did not,
// so its destructor leaves the outer one's pointer alone. A scope must end on the thread that
// began it.
CommonDataTagScope::CommonDataTagScope() : outermost(threadTagScope == nullptr) {
    if (outermost) threadTagScope = this;
}

CommonDataTagScope::~CommonDataTagScope() {
    if (outermost) threadTagScope = nullptr;
}

Shared::Util::PathTagMap commonDataTagMap(const std::string &techTreePath) {
    return *sharedCommonDataTagMap(techTreePath);
}

std::shared_ptr<const Shared::Util::PathTagMap> sharedCommonDataTagMap(const std::string &techTreePath) {
    CommonDataTagScope *scope = threadTagScope;
    if (scope == nullptr) return buildCommonDataTagMap(techTreePath);
    const std::string placeholder = Shared::Util::Properties::getTechtreePath();
    for (const CommonDataTagScope::KeptMap &kept : scope->kept) {
        // The placeholder is compared too because it can change during a load; the same folder
        // under another placeholder gets a map of its own instead of an outdated one.
        if (kept.techTreePath == techTreePath && kept.techTreePlaceholder == placeholder) return kept.tags;
    }
    scope->kept.push_back({techTreePath, placeholder, buildCommonDataTagMap(techTreePath)});
    // The caller shares ownership, so the map outlives the scope if a document still holds it.
    return scope->kept.back().tags;
}

talvor_runtime_error loadingError(const std::string &prefix, const std::string &path, const std::exception &caught,
                                  bool validationMode) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__, __FUNCTION__,
                             __LINE__, caught.what());
    // Null for errors of other types, which therefore get a stack trace unless validationMode is
    // set. An error raised without a trace stays without one however often it is wrapped.
    const auto *own = dynamic_cast<const talvor_runtime_error *>(&caught);
    const bool noStackTrace = validationMode || (own != nullptr && !own->wantStackTrace());
    return talvor_runtime_error(prefix + path + "\nMessage: " + caught.what(), noStackTrace);
}

const Shared::Xml::XmlNode *getChildInChain(const Shared::Xml::XmlNode *node, std::string_view childName) {
    if (const Shared::Xml::XmlNode *child = node->findChildInChain(childName)) return child;
    return node->getChild(childName);
}

int intValueInChain(const Shared::Xml::XmlNode *node, std::string_view childName, int defaultValue) {
    const Shared::Xml::XmlNode *child = node->findChildInChain(childName);
    // The default stands in for a missing child only; a child that is found has its value read and
    // converted.
    return child != nullptr ? child->getAttribute("value")->getIntValue() : defaultValue;
}

bool boolValueInChain(const Shared::Xml::XmlNode *node, std::string_view childName, bool defaultValue) {
    const Shared::Xml::XmlNode *child = node->findChildInChain(childName);
    return child != nullptr ? child->getAttribute("value")->getBoolValue() : defaultValue;
}

void pumpLoadingEvents() {
    // Without a window (headless runs, tests) there is nothing to answer.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // Pumping moves the system's events into SDL's queue, where the handler can then find them.
    // SDL wants this done on the thread that set up video.
    SDL_PumpEvents();
    Shared::Platform::Window::handleEventKeepingQuit();
}

}}  // namespace Zorvan::Game
