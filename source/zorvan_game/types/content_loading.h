#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/properties.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Xml { class XmlNode; }}

namespace Zorvan { namespace Game {

// Helpers that every content loader shares, so that each loader shows its
// loading line, reads its file and reports its failure the same way.

// The placeholder that content XML uses for the tech tree's shared folder.
extern const char *const commonDataPathTag;  // "$COMMONDATAPATH"

// The text of languageKey with its one "%s" replaced by displayName. The
// language text comes from outside the program (a language file), so it is
// never used as a printf format: other '%' sequences stay as written, and a
// text without "%s" gets nothing substituted.
std::string substituteLoadingName(const std::string &languageText, const std::string &displayName);

// The loading-screen line of a loader: the language text of languageKey (in
// the current language) with name passed through formatNameForDisplay put in
// for its "%s". Returns the line it showed.
std::string showLoadingLine(const std::string &languageKey, const std::string &name);

// The standard placeholder map plus "$COMMONDATAPATH", which stands for the
// tech-tree folder followed by "/commondata/" (a slash that ends the folder
// stays, so the joined text may hold "//").
Shared::Util::PathTagMap commonDataTagMap(const std::string &techTreePath);
// The same map, shared and never changed: every file of a tree's load is
// read with it, and the documents share it rather than each copying it.
std::shared_ptr<const Shared::Util::PathTagMap> sharedCommonDataTagMap(const std::string &techTreePath);

// While one lives on a thread, sharedCommonDataTagMap builds its map once per
// tech-tree folder (and tech-tree placeholder) and hands out that one map
// (commonDataTagMap copies of it): a tree's load asks for it with every unit
// type. Placeholders and the environment
// are not to change inside the scope, save the tech-tree placeholder, which
// the load itself sets. Scopes nest; the outermost one keeps the maps.
class CommonDataTagScope {
public:
    CommonDataTagScope();
    ~CommonDataTagScope();
    CommonDataTagScope(const CommonDataTagScope &) = delete;
    CommonDataTagScope &operator=(const CommonDataTagScope &) = delete;

    struct KeptMap {
        std::string techTreePath;
        std::string techTreePlaceholder;
        std::shared_ptr<const Shared::Util::PathTagMap> tags;
    };

private:
    std::vector<KeptMap> kept;
    bool outermost;
    friend std::shared_ptr<const Shared::Util::PathTagMap> sharedCommonDataTagMap(const std::string &techTreePath);
};

// The error a loader raises for a failure caught while it loaded path:
// prefix + path + "\nMessage: " + the caught text, whatever the caught error's
// type (a standard library error from a conversion or an allocation included,
// so that every loader's message splits the same way). The new error carries
// a stack trace only when validationMode is clear and the caught error is not
// a talvor_runtime_error that was raised without one. The caught text is also
// written to the error debug log.
Shared::Platform::talvor_runtime_error loadingError(const std::string &prefix, const std::string &path,
                                                    const std::exception &caught, bool validationMode = false);

// Content XML lets an element take a single child it lacks from the elements
// that enclose it: the nearest element, from node outwards, that has a direct
// child of that name gives it. Lists of repeated children and attributes are
// always the element's own.
// The child found that way; without one anywhere, the element's own
// missing-child error is raised.
const Shared::Xml::XmlNode *getChildInChain(const Shared::Xml::XmlNode *node, std::string_view childName);
// The "value" of an optional child found that way, or defaultValue without one.
int intValueInChain(const Shared::Xml::XmlNode *node, std::string_view childName, int defaultValue);
bool boolValueInChain(const Shared::Xml::XmlNode *node, std::string_view childName, bool defaultValue);

// Lets the window answer its pending events while content loads; does nothing
// without a window.
void pumpLoadingEvents();

}}  // namespace Zorvan::Game
