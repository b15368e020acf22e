#pragma once

#include <string>
#include <vector>

#include "facilities/graphic_component.h"

namespace Zorvan { namespace Game {

// A bar that scrolls elementCount elements of which visibleSize show at once.
// A click on the bar activates it and puts the slider under the mouse; while
// active, mouseDrag follows the mouse until mouseUp. The slider positions are
// pixels along the bar; a vertical bar counts them from its top, where element
// 0 is, and stores both as length - position.
class GraphicScrollBar : public GraphicComponent {
public:
    explicit GraphicScrollBar(const std::string &containerName = "", const std::string &instanceName = "")
        : GraphicComponent(containerName, instanceName) {}

    void init(int x, int y, bool horizontal, int length, int thickness);

    bool mouseMove(int px, int py) override;
    bool mouseClick(int px, int py) override;
    bool mouseWheel(int px, int py, int zDelta) override;
    virtual bool mouseDrag(int px, int py);
    // Without ignoreHover only a wheel over the bar scrolls.
    virtual bool mouseWheel(int px, int py, int zDelta, bool ignoreHover);
    virtual void mouseUp(int px, int py);

    void setElementCount(int count);
    int getElementCount() const { return elementCount; }
    void setVisibleSize(int size);
    int getVisibleSize() const { return visibleSize; }
    // Clamped to 0 .. elementCount - visibleSize.
    void setVisibleStart(int start);
    int getVisibleStart() const { return visibleStart; }
    // One past the last visible element.
    int getVisibleEnd() const;
    int getVisibleCompPosStart() const { return visibleCompPosStart; }
    int getVisibleCompPosEnd() const { return visibleCompPosEnd; }
    void setLength(int length);
    int getLength() const { return horizontal ? w : h; }
    bool getHorizontal() const { return horizontal; }
    bool getLighted() const { return lighted; }
    bool getActivated() const { return activated; }

    // Places the visible elements' widgets along the bar from its top (or
    // right) end; the list holds one widget per element, and the caller hides
    // those outside the visible range.
    void arrangeComponents(const std::vector<GraphicComponent *> &components) const;

private:
    float elementSize() const;

    bool activated = false;
    bool lighted = false;
    bool horizontal = false;
    int elementCount = 0;
    int visibleSize = 0;
    int visibleStart = 0;
    int visibleCompPosStart = 0;
    int visibleCompPosEnd = 0;
};

}}  // namespace Zorvan::Game
