#pragma once
// High-contrast colours: each skin element is one kind of display element, whose strategy picks a
// system colour index from the draw and mouse states.
#include <map>
#include <memory>

namespace qelan {

class WindowsDisplayElement;

class WindowsDisplayElementStrategy {
public:
    WindowsDisplayElementStrategy(const WindowsDisplayElement* element, int normal, int alternate)
        : m_element(element)
        , m_normal(normal)
        , m_alternate(alternate)
    {
    }
    virtual ~WindowsDisplayElementStrategy() = default;
    virtual int GetColorIndex() const { return UseAlternate() ? m_alternate : m_normal; }
    virtual bool UseAlternate() const;

protected:
    const WindowsDisplayElement* m_element { nullptr };
    int m_normal { 8 };
    int m_alternate { 14 };
};

class WindowsDisplayElement {
public:
    WindowsDisplayElement(int drawState, int mouseState)
        : m_drawState(drawState)
        , m_mouseState(mouseState)
    {
    }
    virtual ~WindowsDisplayElement() = default;
    int GetSystemColorIndex() const { return m_strategy ? m_strategy->GetColorIndex() : 0; }
    int GetDrawState() const { return m_drawState; }
    int GetMouseState() const { return m_mouseState; }

protected:
    std::unique_ptr<WindowsDisplayElementStrategy> m_strategy;
    int m_drawState { 0 };
    int m_mouseState { 0 };
};

// One element class per role; each makes its strategy.
enum class DisplayRole { Text, StaticText, Border, Background, StaticBackground, MainFrameBackground,
                         MainFrameBorder, FocusBorder };

class WindowsDisplayElementFactoryBase {
public:
    virtual ~WindowsDisplayElementFactoryBase() = default;
    virtual std::unique_ptr<WindowsDisplayElement> Create(int drawState, int mouseState) const = 0;
};

// Element id -> factory, built once per resource manager.
using DisplayElementMap = std::map<unsigned, std::unique_ptr<WindowsDisplayElementFactoryBase>>;
std::unique_ptr<DisplayElementMap> BuildDisplayElementMap();
// System colour index of an element (0 for an id without an entry).
int SystemColorIndex(const DisplayElementMap& map, unsigned element, int drawState, int mouseState);

} // namespace qelan
