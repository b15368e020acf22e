#pragma once

// A renderer for the particle type tests: it hands out real textures (their
// pixmaps are read from the files) and stand-in models, and owns both, as the
// renderer's game-scope managers do. Without graphics it gives null, like the
// renderer of a headless server.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/model.h"
#include "graphics/particle_system.h"
#include "graphics/renderer_interface.h"
#include "graphics/texture2d.h"
#include "temp_dir.h"
#include "xml/xml_tree.h"

namespace ZorvanTest {

class TestTexture2D : public Shared::Graphics::Texture2D {
public:
    void init(FilterType, int) override {}
    void end(bool) override {}
};

class TestModel : public Shared::Graphics::Model {
public:
    explicit TestModel(std::string path) : path(std::move(path)) {}
    void init() override {}
    void end() override {}
    std::string path;
};

class TestRenderer : public Shared::Graphics::RendererInterface {
public:
    explicit TestRenderer(bool withGraphics = true) : withGraphics(withGraphics) {}

    Shared::Graphics::Texture2D *newTexture2D(Shared::Graphics::ResourceScope scope) override {
        scopes.push_back(scope);
        if (!withGraphics) {
            return nullptr;
        }
        textures.emplace_back(new TestTexture2D());
        return textures.back().get();
    }
    Shared::Graphics::Model *newModel(Shared::Graphics::ResourceScope scope, const std::string &path,
                                      bool deletePixMapAfterLoad, Shared::Graphics::GraphicsFactory::LoadedFiles *,
                                      std::string *) override {
        scopes.push_back(scope);
        EXPECT_FALSE(deletePixMapAfterLoad);
        if (!withGraphics) {
            return nullptr;
        }
        models.emplace_back(new TestModel(path));
        return models.back().get();
    }

    bool withGraphics;
    std::vector<Shared::Graphics::ResourceScope> scopes;
    std::vector<std::unique_ptr<TestTexture2D>> textures;
    std::vector<std::unique_ptr<TestModel>> models;
};

inline std::string particleFixtureDir() { return testSourceDir() + "/fixtures/particles"; }

inline std::string particleFixture(const std::string &name) { return particleFixtureDir() + "/" + name; }

// The referring element of a content file, parsed from its text, e.g.
// <particle-file path="x.xml"><color .../></particle-file>.
class ReferringElement {
public:
    explicit ReferringElement(const std::string &xml) {
        tree.load(dir.write("referring.xml", "<?xml version=\"1.0\"?>\n" + xml));
    }
    const Shared::Xml::XmlNode *node() const { return tree.getRootNode(); }

private:
    TempDir dir;
    Shared::Xml::XmlTree tree;
};

// Deletes a configured system with every descendant: children belong to the
// particle manager, not to their parent.
inline void deleteSystemTree(Shared::Graphics::ParticleSystem *system) {
    while (system->getChildCount() > 0) {
        deleteSystemTree(system->getChild(system->getChildCount() - 1));
    }
    delete system;
}

}  // namespace ZorvanTest
