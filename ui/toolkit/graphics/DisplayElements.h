/*
 * Turns an element's draw and mouse states into a system colour index. An element owns one
 * strategy, and the strategy points back at the element to read its states, so a query runs from
 * the element to the strategy and back. Element classes differ by the strategy their constructor
 * installs; strategies differ by their pair of indices and by what they override. Factories in a
 * map keyed by element id create the elements, so a lookup need not know their class.
 */
#pragma once
// High-contrast colours: each skin element is one kind of display element, whose strategy picks a
// system colour index from the draw and mouse states.
#include <map>
#include <memory>

namespace qelan {

class WindowsDisplayElement;

// Chooses between two indices: GetColorIndex asks the virtual UseAlternate, so a subclass can
// change the choice, the pair, or both.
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
    // Not owned: it points to the element that owns this strategy. Null is allowed and gives the
    // normal index.
    const WindowsDisplayElement* m_element { nullptr };
    int m_normal { 8 };
    int m_alternate { 14 };
};

// The states are set at construction, and a lookup for other states makes a new element. The
// unique_ptr member rules out copying, so a strategy cannot end up pointing at a different element
// than its owner.
class WindowsDisplayElement {
public:
    WindowsDisplayElement(int drawState, int mouseState)
        : m_drawState(drawState)
        , m_mouseState(mouseState)
    {
    }
    virtual ~WindowsDisplayElement() = default;
    // 0 stands for an element without a strategy, which is what this base class alone gives.
    int GetSystemColorIndex() const { return m_strategy ? m_strategy->GetColorIndex() : 0; }
    int GetDrawState() const { return m_drawState; }
    int GetMouseState() const { return m_mouseState; }

protected:
    std::unique_ptr<WindowsDisplayElementStrategy> m_strategy;
    int m_drawState { 0 };
    int m_mouseState { 0 };
};

// The strategies: which system colour index an element of each kind takes.
class WindowsBackgroundDisplayElementStrategy : public WindowsDisplayElementStrategy {
public:
    explicit WindowsBackgroundDisplayElementStrategy(const WindowsDisplayElement* element = nullptr)
        : WindowsDisplayElementStrategy(element, 5, 13)
    {
    }
};

// Draw state 2 with mouse state 2 gives 3; draw state 1 gives 2.
class WindowsMainFrameBackgroundDisplayElementStrategy : public WindowsDisplayElementStrategy {
public:
    explicit WindowsMainFrameBackgroundDisplayElementStrategy(const WindowsDisplayElement* element = nullptr)
        : WindowsDisplayElementStrategy(element, 3, 2)
    {
    }
};

class WindowsStaticBackgroundDisplayElementStrategy : public WindowsDisplayElementStrategy {
public:
    explicit WindowsStaticBackgroundDisplayElementStrategy(const WindowsDisplayElement* element = nullptr)
        : WindowsDisplayElementStrategy(element, 5, 13)
    {
    }
    // Ignores the states, so the index stays 5 and the 13 passed to the base is not used.
    bool UseAlternate() const override { return false; }
};

class WindowsBorderDisplayElementStrategy : public WindowsDisplayElementStrategy {
public:
    explicit WindowsBorderDisplayElementStrategy(const WindowsDisplayElement* element = nullptr)
        : WindowsDisplayElementStrategy(element, 8, 8)
    {
    }
    // The two indices are equal, so the result is 8 with or without this override.
    bool UseAlternate() const override { return false; }
};

// A constant result needs no override of UseAlternate here, because both indices are 20.
class WindowsFocusBorderDisplayElementStrategy : public WindowsDisplayElementStrategy {
public:
    explicit WindowsFocusBorderDisplayElementStrategy(const WindowsDisplayElement* element = nullptr)
        : WindowsDisplayElementStrategy(element, 20, 20)
    {
    }
};

// Follows the states as the frame background does: 11 normally, 6 for draw state 1 or mouse state
// 0 or 3.
class WindowsMainFrameBorderDisplayElementStrategy : public WindowsDisplayElementStrategy {
public:
    explicit WindowsMainFrameBorderDisplayElementStrategy(const WindowsDisplayElement* element = nullptr)
        : WindowsDisplayElementStrategy(element, 11, 6)
    {
    }
};

// Text gives the grey-text index while its element is disabled (draw state 0 or 4).
class WindowsTextDisplayElementStrategy : public WindowsDisplayElementStrategy {
public:
    explicit WindowsTextDisplayElementStrategy(const WindowsDisplayElement* element = nullptr)
        : WindowsDisplayElementStrategy(element, 8, 14)
    {
    }
    int GetColorIndex() const override;

protected:
    int m_disabled { 17 };
};

// Dropping the alternate leaves two results: 17 for draw states 0 and 4, otherwise 8.
// GetColorIndex is inherited, and its call to UseAlternate reaches the override here.
class WindowsStaticTextDisplayElementStrategy : public WindowsTextDisplayElementStrategy {
public:
    explicit WindowsStaticTextDisplayElementStrategy(const WindowsDisplayElement* element = nullptr)
        : WindowsTextDisplayElementStrategy(element)
    {
    }
    bool UseAlternate() const override { return false; }
};

// The elements: each makes the strategy of its kind.
template <typename Strategy, typename Base = WindowsDisplayElement>
class WindowsDisplayElementOf : public Base {
public:
    WindowsDisplayElementOf(int drawState, int mouseState) : Base(drawState, mouseState)
    {
        // `this->` is required because the base class is a template parameter. The strategy keeps
        // the pointer and does not read the states yet.
        this->m_strategy = std::make_unique<Strategy>(this);
    }
};

class WindowsBackgroundDisplayElement : public WindowsDisplayElement {
public:
    WindowsBackgroundDisplayElement(int drawState, int mouseState) : WindowsDisplayElement(drawState, mouseState)
    {
        m_strategy = std::make_unique<WindowsBackgroundDisplayElementStrategy>(this);
    }
};

// The base constructor first installs the plain background strategy; assigning m_strategy again
// frees that one, and the new strategy decides the colour.
class WindowsMainFrameBackgroundDisplayElement : public WindowsBackgroundDisplayElement {
public:
    WindowsMainFrameBackgroundDisplayElement(int drawState, int mouseState)
        : WindowsBackgroundDisplayElement(drawState, mouseState)
    {
        m_strategy = std::make_unique<WindowsMainFrameBackgroundDisplayElementStrategy>(this);
    }
};

class WindowsStaticBackgroundDisplayElement : public WindowsBackgroundDisplayElement {
public:
    WindowsStaticBackgroundDisplayElement(int drawState, int mouseState)
        : WindowsBackgroundDisplayElement(drawState, mouseState)
    {
        m_strategy = std::make_unique<WindowsStaticBackgroundDisplayElementStrategy>(this);
    }
};

using WindowsBorderDisplayElement = WindowsDisplayElementOf<WindowsBorderDisplayElementStrategy>;
using WindowsFocusBorderDisplayElement = WindowsDisplayElementOf<WindowsFocusBorderDisplayElementStrategy>;
using WindowsMainFrameBorderDisplayElement = WindowsDisplayElementOf<WindowsMainFrameBorderDisplayElementStrategy>;

class WindowsTextDisplayElement : public WindowsDisplayElement {
public:
    WindowsTextDisplayElement(int drawState, int mouseState) : WindowsDisplayElement(drawState, mouseState)
    {
        m_strategy = std::make_unique<WindowsTextDisplayElementStrategy>(this);
    }
};

// The text strategy made by the base constructor is replaced in the same way, so 14 is no longer a
// possible result.
class WindowsStaticTextDisplayElement : public WindowsTextDisplayElement {
public:
    WindowsStaticTextDisplayElement(int drawState, int mouseState) : WindowsTextDisplayElement(drawState, mouseState)
    {
        m_strategy = std::make_unique<WindowsStaticTextDisplayElementStrategy>(this);
    }
};

class WindowsDisplayElementFactoryBase {
public:
    virtual ~WindowsDisplayElementFactoryBase() = default;
    // The caller owns the new element; the factory keeps nothing of it and can be used again with
    // other states.
    virtual std::unique_ptr<WindowsDisplayElement> Create(int drawState, int mouseState) const = 0;
};

// The factory of one element class.
template <typename Element>
class WindowsDisplayElementFactory : public WindowsDisplayElementFactoryBase {
public:
    std::unique_ptr<WindowsDisplayElement> Create(int drawState, int mouseState) const override
    {
        return std::make_unique<Element>(drawState, mouseState);
    }
};

// Element id -> factory, built once per resource manager.
using DisplayElementMap = std::map<unsigned, std::unique_ptr<WindowsDisplayElementFactoryBase>>;
std::unique_ptr<DisplayElementMap> BuildDisplayElementMap();
// System colour index of an element (0 for an id without an entry).
int SystemColorIndex(const DisplayElementMap& map, unsigned element, int drawState, int mouseState);

} // namespace qelan
