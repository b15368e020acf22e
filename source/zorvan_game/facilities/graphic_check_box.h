/*
 * Combines a hover light with a value that clicks toggle and setValue overwrites, both reset by
 * init.
 */
#pragma once

#include <string>

#include "facilities/graphic_component.h"

namespace Zorvan { namespace Game {

// An on/off box; each accepted click flips it. On after init.
class GraphicCheckBox : public GraphicComponent {
public:
    explicit GraphicCheckBox(const std::string &containerName = "", const std::string &instanceName = "")
        : GraphicComponent(containerName, instanceName) {}

    void init(int x, int y, int w, int h) override;
    bool mouseMove(int px, int py) override;
    bool mouseClick(int px, int py) override;

    bool getValue() const { return value; }
    void setValue(bool on) { value = on; }
    bool getLighted() const { return lighted; }

private:
    // False until init turns it on, so a setValue made before init is lost.
    bool value = false;
    bool lighted = false;
};

}}  // namespace Zorvan::Game
