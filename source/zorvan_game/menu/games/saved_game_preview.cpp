/*
 * Reads a saved game's settings on a detached thread and leaves the result in a mailbox for the
 * screen to collect. start and abandon raise wanted, and a worker delivers only if its own
 * generation still equals it. Both sides hold the mailbox by shared_ptr, so a worker that outlives
 * the SavedGamePreview still has a valid mutex to lock.
 */
#include "menu/games/saved_game_preview.h"

#include <exception>
#include <thread>

#include "global/game_settings.h"
#include "util/properties.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

namespace Zorvan { namespace Game {

namespace {

const char *const savedGameRootName = "talvor-saved-game";

}  // namespace

SavedGamePreview::SavedGamePreview() : mailbox(std::make_shared<Mailbox>()) {}

SavedGamePreview::Summary SavedGamePreview::read(const std::string &path) {
    Summary summary;
    summary.path = path;
    try {
        Shared::Xml::XmlTree tree;
        // The same checked reader as a load, with no placeholders filled in.
        tree.load(path, Shared::Util::PathTagMap(), false, true);
        const Shared::Xml::XmlNode *node = tree.getRootNode();
        // The saved game may be the root itself or a child of another root.
        if (node != nullptr && node->getName() != savedGameRootName && node->hasChild(savedGameRootName)) {
            node = node->getChild(savedGameRootName);
        }
        if (node == nullptr || node->getName() != savedGameRootName) {
            throw std::runtime_error("no saved game in the file");
        }
        summary.version = node->getAttribute("version")->getValue();
        GameSettings settings;
        settings.loadGame(node->getChild("Game"));
        summary.map = settings.getMap();
        summary.tileset = settings.getTileset();
        summary.techTree = settings.getTech();
        summary.scenario = settings.getScenario();
        summary.factionCount = settings.getFactionCount();
        const int own = settings.getThisFactionIndex();
        if (own >= 0 && own < settings.getFactionCount()) summary.faction = settings.getFactionTypeName(own);
        // Set last, so an exception at any step leaves the summary invalid with its error text.
        summary.valid = true;
    } catch (const std::exception &error) {
        summary.error = error.what();
    }
    return summary;
}

int SavedGamePreview::start(const std::string &path) {
    int generation = 0;
    {
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        generation = ++mailbox->wanted;
        mailbox->ready = false;
    }
    // The worker captures this copy and not the object, which may be destroyed first.
    std::shared_ptr<Mailbox> box = mailbox;
    std::thread([box, path, generation] {
        Summary summary = read(path);
        summary.generation = generation;
        std::lock_guard<std::mutex> lock(box->mutex);
        // After two starts wanted is 2, so the worker of generation 1 drops its result even if it
        // finishes last.
        if (generation != box->wanted) return;
        box->summary = std::move(summary);
        box->ready = true;
    }).detach();
    return generation;
}

bool SavedGamePreview::take(Summary &summary) {
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    if (!mailbox->ready) return false;
    mailbox->ready = false;
    summary = std::move(mailbox->summary);
    return true;
}

void SavedGamePreview::abandon() {
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    ++mailbox->wanted;
    mailbox->ready = false;
}

}}  // namespace Zorvan::Game
