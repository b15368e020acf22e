/*
 * Reads how a splash fades and spreads from a particle file and builds configured splash systems
 * from those values. The base class handles the common particle values, both when loading content
 * and when saving or restoring a match, and runs before the splash's own part each time. The
 * spread values pass the same range limits from either source, and create copies them into each
 * new system.
 */
#include "graphics/particle_system_type_splash.h"

#include "graphics/particle_element.h"
#include "graphics/particle_file.h"
#include "graphics/splash_particle_system.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::ParticleOwner;
using Shared::Graphics::RendererInterface;
using Shared::Graphics::SplashParticleSystem;
using Shared::Xml::XmlNode;

namespace {

const int splashParticleCount = 1000;

// Spread factors lie in [0, 1], spread offsets in [-1, 1].
float spreadFactor(const XmlNode &node, const char *name) {
    // Both loadSpread and loadGame read through here, once as "a" and once as "verticalSpreadA" or
    // "horizontalSpreadA", so a restored factor meets the same limits as one from content.
    return node.getAttribute(name)->getFloatValueInRange(0.0f, 1.0f);
}

float spreadOffset(const XmlNode &node, const char *name) {
    return node.getAttribute(name)->getFloatValueInRange(-1.0f, 1.0f);
}

}  // namespace

ParticleSystemTypeSplash::ParticleSystemTypeSplash() = default;

ParticleSystemTypeSplash::~ParticleSystemTypeSplash() = default;

void ParticleSystemTypeSplash::load(const XmlNode *particleFileNode, const std::string &dir, const std::string &path,
                                    RendererInterface *renderer, LoadedFileList &loadedFileList,
                                    std::string parentLoader, std::string techtreePath) {
    ParticleFile::read(particleFileNode, path, loadedFileList, parentLoader, techtreePath,
                       "Zorvan::Game::ParticleSystemTypeSplash::load", [&](const ParticleElement &element) {
                           // The qualified name is required, since this class's own load hides the
                           // base overloads.
                           ParticleSystemType::load(element, dir, renderer, loadedFileList, parentLoader,
                                                    techtreePath);
                           loadSpread(element);
                       });
}

void ParticleSystemTypeSplash::loadSpread(const ParticleElement &element) {
    emissionRateFade = element.getFloatValue("emission-rate-fade");
    // The node is looked up once and supplies both values, so a and b always come from the same
    // vertical-spread element; the horizontal pair below works alike.
    const XmlNode *vertical = element.getChild("vertical-spread");
    verticalSpreadA = spreadFactor(*vertical, "a");
    verticalSpreadB = spreadOffset(*vertical, "b");
    const XmlNode *horizontal = element.getChild("horizontal-spread");
    horizontalSpreadA = spreadFactor(*horizontal, "a");
    horizontalSpreadB = spreadOffset(*horizontal, "b");
}

SplashParticleSystem *ParticleSystemTypeSplash::create(ParticleOwner *owner) {
    // newAttackSystem runs this between setValues and initParticleSystem, so the splash is
    // initialised with its fade and spread already set.
    return newAttackSystem<SplashParticleSystem>(splashParticleCount, owner, [this](SplashParticleSystem *ps) {
        ps->setEmissionRateFade(emissionRateFade);
        ps->setVerticalSpreadA(verticalSpreadA);
        ps->setVerticalSpreadB(verticalSpreadB);
        ps->setHorizontalSpreadA(horizontalSpreadA);
        ps->setHorizontalSpreadB(horizontalSpreadB);
    });
}

void ParticleSystemTypeSplash::saveGame(XmlNode *rootNode) const {
    ParticleSystemType::saveGame(rootNode);
    XmlNode *node = rootNode->addChild("ParticleSystemTypeSplash");
    // These attribute names are the ones loadGame asks for; a name changed on one side has to
    // change on the other.
    node->addAttribute("emissionRateFade", savedFloat(emissionRateFade));
    node->addAttribute("verticalSpreadA", savedFloat(verticalSpreadA));
    node->addAttribute("verticalSpreadB", savedFloat(verticalSpreadB));
    node->addAttribute("horizontalSpreadA", savedFloat(horizontalSpreadA));
    node->addAttribute("horizontalSpreadB", savedFloat(horizontalSpreadB));
}

void ParticleSystemTypeSplash::loadGame(const XmlNode *rootNode) {
    ParticleSystemType::loadGame(rootNode);
    // With no splash element, only the base values are restored and the spread fields stay as they
    // were.
    if (!rootNode->hasChild("ParticleSystemTypeSplash")) {
        return;
    }
    const XmlNode *node = rootNode->getChild("ParticleSystemTypeSplash");
    // The fade is read without limits, here and in loadSpread; the four spread values are
    // range-checked.
    emissionRateFade = node->getAttribute("emissionRateFade")->getFloatValue();
    verticalSpreadA = spreadFactor(*node, "verticalSpreadA");
    verticalSpreadB = spreadOffset(*node, "verticalSpreadB");
    horizontalSpreadA = spreadFactor(*node, "horizontalSpreadA");
    horizontalSpreadB = spreadOffset(*node, "horizontalSpreadB");
}

}}  // namespace Zorvan::Game
