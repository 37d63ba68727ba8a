#pragma once
// One back buffer per window: every element draws into it, finished regions go to the screen.
#include "graphics/Drawable.h"

#include "plat/WinUser.h"

#include <memory>
#include <string>

namespace qelan {

class CGraphicsManager;

class IDoubleBuffer {
public:
    virtual void Present(IDraw* root) = 0;
    virtual void SetDrawingEnabled(bool enabled) = 0;
    virtual plat::Gdiplus::Graphics* GetGraphics(IDraw* root) = 0;
    virtual void Resize(IDraw* root) = 0;
    virtual void SaveToPng(const std::wstring& path) = 0;

protected:
    ~IDoubleBuffer() = default;
};

class DoubleBuffer : public IDoubleBuffer {
public:
    DoubleBuffer(CGraphicsManager* manager, plat::HWND window)
        : m_manager(manager)
        , m_window(window)
    {
    }
    virtual ~DoubleBuffer();
    void Present(IDraw* root) override;
    void SetDrawingEnabled(bool enabled) override;
    plat::Gdiplus::Graphics* GetGraphics(IDraw* root) override;
    void Resize(IDraw* root) override;
    void SaveToPng(const std::wstring& path) override;

    plat::Gdiplus::Bitmap* Bitmap() const { return m_bitmap.get(); }
    void SetWindow(plat::HWND window) { m_window = window; }

private:
    bool CreateBuffer(const RECT& rect);

    CGraphicsManager* m_manager { nullptr };
    plat::HWND m_window { nullptr };
    std::unique_ptr<plat::Gdiplus::Bitmap> m_bitmap;
    std::unique_ptr<plat::Gdiplus::Graphics> m_graphics;
};

// A window's graphics: its double buffer (made on first use) and the copy to the screen.
class CGraphicsManager {
public:
    explicit CGraphicsManager(plat::HWND window)
        : m_window(window)
    {
    }
    virtual ~CGraphicsManager();
    // Copies `rect` of the back buffer (null: all of it) to the window.
    virtual void Present(const RECT* rect);
    virtual void ResizeBuffer(IDraw* root);
    virtual DoubleBuffer* GetDoubleBuffer();
    virtual void Scroll(int /*delta*/, bool /*vertical*/) { }

    plat::HWND Window() const { return m_window; }
    // A manager made before its window: the window once it exists.
    void SetWindow(plat::HWND window)
    {
        m_window = window;
        if (m_doubleBuffer)
            m_doubleBuffer->SetWindow(window);
    }
    bool DrawingEnabled() const { return m_drawingEnabled; }
    void SetDrawingEnabledFlag(bool enabled) { m_drawingEnabled = enabled; }
    // Copies made by Present (for the one-copy check after re-enabling drawing).
    int PresentCount() const { return m_presents; }

protected:
    plat::HWND m_window { nullptr };
    std::unique_ptr<DoubleBuffer> m_doubleBuffer;
    bool m_drawingEnabled { true };
    int m_presents { 0 };
};

// Stores the flag; switching on presents the whole window at once.
void SetDrawingEnabled(CGraphicsManager* manager, bool enabled);

} // namespace qelan
