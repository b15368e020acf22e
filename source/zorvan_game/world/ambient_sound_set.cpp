/*
 * Fills the sound set from the children of one XML node. Two local tables pair each element name
 * with the members it sets, one for sounds that are opened as streams and one for sounds that are
 * loaded, and a loop walks each. Both loops go through enabledSoundPath, which stores the flag and
 * records the path before the sound is touched, so a disabled element leaves its sound object as
 * it was.
 */
#include "world/ambient_sound_set.h"
#include "facilities/content_file_path.h"

#include "graphics/particle_element.h"
#include "xml/xml_node.h"

using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// The path of an enabled sound element, recorded as read; empty when the
// element is disabled (it then needs no path).
std::string enabledSoundPath(const XmlNode *soundNode, const std::string &dir, bool &enabled,
                             LoadedFileList &loadedFileList, const std::string &parentLoader) {
    enabled = soundNode->getAttribute("enabled")->getBoolValue();
    if (!enabled) {
        return "";
    }
    const Shared::Xml::XmlAttribute *pathAttribute = soundNode->getAttribute("path");
    const std::string path = contentFilePath(*pathAttribute, dir);
    // Keyed by the resolved path, so two elements that name the same file add two entries under
    // one key, each with the loader and the attribute's own value.
    loadedFileList[path].push_back(std::make_pair(parentLoader, pathAttribute->getValue()));
    return path;
}

}  // namespace

void AmbientSoundSet::load(const std::string &dir, const XmlNode *node, LoadedFileList &loadedFileList,
                           const std::string &parentLoader) {
    struct Streamed {
        const char *element;
        bool *enabled;
        Shared::Sound::StrSound *sound;
        bool *playAlways;
    };
    // A null last entry marks a sound without a play-always switch, so that attribute is not read
    // for rain and snow.
    const Streamed streamed[] = {{"day-sound", &enabledDay, &day, &alwaysPlayDay},
                                 {"night-sound", &enabledNight, &night, &alwaysPlayNight},
                                 {"rain-sound", &enabledRain, &rain, nullptr},
                                 {"snow-sound", &enabledSnow, &snow, nullptr}};
    for (const Streamed &entry : streamed) {
        const XmlNode *soundNode = node->getChild(entry.element);
        const std::string path = enabledSoundPath(soundNode, dir, *entry.enabled, loadedFileList, parentLoader);
        if (*entry.enabled) {
            entry.sound->open(path);
            // Reached only for an enabled sound; a disabled one keeps its previous play-always
            // value.
            if (entry.playAlways != nullptr) {
                *entry.playAlways = soundNode->getAttribute("play-always")->getBoolValue();
            }
        }
    }
    struct Whole {
        const char *element;
        bool *enabled;
        Shared::Sound::StaticSound *sound;
    };
    const Whole whole[] = {{"day-start-sound", &enabledDayStart, &dayStart},
                           {"night-start-sound", &enabledNightStart, &nightStart}};
    for (const Whole &entry : whole) {
        const XmlNode *soundNode = node->getChild(entry.element);
        const std::string path = enabledSoundPath(soundNode, dir, *entry.enabled, loadedFileList, parentLoader);
        if (*entry.enabled) {
            entry.sound->load(path);
        }
    }
}

}}  // namespace Zorvan::Game
