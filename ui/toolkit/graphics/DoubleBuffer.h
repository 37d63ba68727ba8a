#pragma once
// One back buffer per window: every element draws into it, finished regions go to the screen.
#include "toolkit/graphics/Drawable.h"

#include "plat/WinUser.h"

#include <memory>
#include <vector>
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
    // True while the window makes or arranges many elements at once and draws its whole content
    // after: an element's own redraw waits for that.
    virtual bool IsDrawingDeferred() const { return false; }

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
    // While held, elements draw into a one-pixel scratch surface (text still measures as on the
    // buffer); a window that changes many elements at once draws the whole content once after.
    void HoldDrawing(bool hold);
    bool IsDrawingHeld() const { return m_held; }
    // While deferred, elements do not draw at all: for a window that is made and arranged before
    // it shows and draws its whole content then.
    void DeferDrawing(bool defer) { m_deferred = defer; }
    bool IsDrawingDeferred() const override { return m_deferred; }

private:
    bool CreateBuffer(const RECT& rect);

    CGraphicsManager* m_manager { nullptr };
    plat::HWND m_window { nullptr };
    std::unique_ptr<plat::Gdiplus::Bitmap> m_bitmap;
    std::unique_ptr<plat::Gdiplus::Graphics> m_graphics;
    bool m_held { false };
    bool m_deferred { false };
    std::unique_ptr<plat::Gdiplus::Bitmap> m_scratchBitmap;
    std::unique_ptr<plat::Gdiplus::Graphics> m_scratch;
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

// One 1:1 copy from the back buffer to the window.
struct BufferCopy {
    RECT source; // back-buffer coordinates
    plat::POINT target;
};

// A manager for a window taller than the work area: a fixed header band, a middle band that
// scrolls both ways and a fixed footer band below the visible middle part.
class CScrollGraphicsManager : public CGraphicsManager {
public:
    using CGraphicsManager::CGraphicsManager;
    ~CScrollGraphicsManager() override;
    void Present(const RECT* rect) override;
    void ResizeBuffer(IDraw* root) override;
    DoubleBuffer* GetDoubleBuffer() override;
    void Scroll(int delta, bool vertical) override;

    void SetContentWidth(int width) { m_contentWidth = width; }
    void SetBottomReserve(int reserve) { m_bottomReserve = reserve; }
    int VerticalPosition() const { return m_vertical; }
    int HorizontalPosition() const { return m_horizontal; }

    struct Layout {
        int width, height;          // the root drawable's
        int header, footer;         // band heights
        int scrollHeight, reserve;  // 0 when the window fits; the scroll bar's strip
        int contentWidth, bottomReserve, x0, y0;
    };
    // The copies that paint `rect` (back-buffer coordinates; null: everything).
    static std::vector<BufferCopy> Copies(const Layout& layout, const RECT* rect, bool middleOnly = false);

private:
    Layout CurrentLayout() const;
    void Paint(const RECT* rect, bool middleOnly);

    IDraw* m_root { nullptr };
    int m_vertical { 0 };
    int m_horizontal { 0 };
    int m_contentWidth { 0 };
    int m_bottomReserve { 0 };
};

// Stores the flag; switching on presents the whole window at once.
void SetDrawingEnabled(CGraphicsManager* manager, bool enabled);

} // namespace qelan
