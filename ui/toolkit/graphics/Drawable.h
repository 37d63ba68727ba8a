/*
 * Defines the interface through which a window's elements are placed, shown and drawn, with a
 * minimal implementation that draws nothing. Mouse state and the dirty flag live in the interface
 * class, so implementations share them, while rectangle and visibility are left to each
 * implementation.
 */
#pragma once
// The drawing interface of every visible element, and the plain root drawable of a window.
#include "plat/GdiPlus.h"

#include <string>

namespace qelan {

using plat::RECT;

class IDoubleBuffer;

class IDraw {
public:
    virtual void Draw() = 0;
    virtual ~IDraw() = default;
    virtual void SetRect(const RECT& rect) = 0;
    virtual const RECT* GetRect() = 0;
    virtual int GetId() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetVisibleFlag(bool visible) = 0;
    virtual bool IsVisible() = 0;
    virtual int GetPreferredWidth(plat::Gdiplus::Graphics* /*graphics*/) { return 0; }
    virtual void SetMouseState(int state) { m_mouseState = state; }
    virtual void SetDirty(bool dirty) { m_dirty = dirty; }
    // Reading does not clear the flag; SetDirty(false) does.
    virtual bool TakeDirty() { return m_dirty != 0; }
    virtual void SetWidgetText(const std::wstring& /*text*/) { }

    int GetMouseState() const { return m_mouseState; }

protected:
    int m_mouseState { 2 };
    int m_dirty { 1 };
};

class Drawable : public IDraw {
public:
    explicit Drawable(IDoubleBuffer* context)
        : m_context(context)
    {
    }
    void Draw() override { }
    void SetRect(const RECT& rect) override
    {
        // GetRect hands out the address of m_rect, so a caller may pass the same rectangle back.
        if (&rect != &m_rect)
            m_rect = rect;
    }
    const RECT* GetRect() override { return &m_rect; }
    int GetId() override { return 42; }
    void SetVisible(bool visible) override { m_visible = visible; }
    void SetVisibleFlag(bool visible) override { m_visible = visible; }
    bool IsVisible() override { return m_visible != 0; }
    IDoubleBuffer* Context() const { return m_context; }

private:
    // Not owned: the buffer must outlive its use through Context.
    IDoubleBuffer* m_context { nullptr };
    RECT m_rect { 0, 0, 0, 0 };
    // Starts hidden until one of the two setters is called.
    int m_visible { 0 };
};

} // namespace qelan
