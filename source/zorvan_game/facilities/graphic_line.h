/*
 * Declares a component that adds a direction flag to a plain box.
 */
#pragma once

#include <string>

#include "facilities/graphic_component.h"

namespace Zorvan { namespace Game {

// A separator line, horizontal after init.
class GraphicLine : public GraphicComponent {
public:
    explicit GraphicLine(const std::string &containerName = "", const std::string &instanceName = "")
        : GraphicComponent(containerName, instanceName) {}

    void init(int x, int y, int w, int h) override;

    bool getHorizontal() const { return horizontal; }
    void setHorizontal(bool value) { horizontal = value; }

private:
    // False only until init, which sets it to true; a vertical line therefore needs
    // setHorizontal(false) after init.
    bool horizontal = false;
};

}}  // namespace Zorvan::Game
