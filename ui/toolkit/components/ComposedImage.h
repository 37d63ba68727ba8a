#pragma once
// A preview picture built from image items. Every add, clear and redraw has a plain form for
// the window's thread and a posting form for any thread. The posting forms wait at most
// kPostTimeoutMs for the component's control and for a posting slot: a window that never
// opens, or has closed, never holds a poster for good.
#include "toolkit/components/Component.h"
#include "toolkit/components/ImageItems.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace qelan {

class ComposedImageControl;

inline constexpr plat::DWORD kPostTimeoutMs = 2000;

class IComposedImage : public virtual IWidget {
public:
    virtual void AddImageFromResource(int id, const RECT& rect, IDisplayProperties* properties) = 0;
    virtual void AddImageFromFile(const std::wstring& path, const RECT& placement, const RECT& visible,
                                  IDisplayProperties* properties) = 0;
    virtual void AddImageFromFile(const std::wstring& path, const RECT& placement, IDisplayProperties* properties) = 0;
    virtual void PostAddImageFromResource(int id, const RECT& rect, IDisplayProperties* properties) = 0;
    virtual void PostAddImageFromFile(const std::wstring& path, const RECT& placement, const RECT& visible,
                                      IDisplayProperties* properties) = 0;
    virtual void PostAddImageFromFile(const std::wstring& path, const RECT& placement, IDisplayProperties* properties) = 0;
    virtual void AddRectangle(const RECT& rect, plat::Gdiplus::ARGB fill, plat::Gdiplus::ARGB border, int width) = 0;
    virtual void PostAddRectangle(const RECT& rect, plat::Gdiplus::ARGB fill, plat::Gdiplus::ARGB border, int width) = 0;
    virtual void AddLine(int style, plat::POINT first, plat::POINT second) = 0;
    virtual void PostAddLine(int style, plat::POINT first, plat::POINT second) = 0;
    virtual void AddText(const std::wstring& text, const RECT& rect) = 0;
    virtual void PostAddText(const std::wstring& text, const RECT& rect) = 0;
    virtual void AddDimension(const std::wstring& text, const RECT& rect, int orientation) = 0;
    virtual void PostAddDimension(const std::wstring& text, const RECT& rect, int orientation) = 0;
    virtual void AddPolygon(const std::vector<plat::POINT>& points, plat::Gdiplus::ARGB fill) = 0;
    virtual void PostAddPolygon(const std::vector<plat::POINT>& points, plat::Gdiplus::ARGB fill) = 0;
    virtual void ClearItems() = 0;
    virtual void PostClearItems() = 0;
    virtual void Redraw() = 0;
    virtual void PostRedraw() = 0;
    virtual int GetHorizontalOverflow() = 0;
    virtual int GetVerticalOverflow() = 0;
    // The picture's size in pixels as laid out last; 0 before it is. Any thread may ask.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // Called on the window's thread once the picture's size has changed (its first layout too),
    // after the new size is in place: items placed for the old size can be placed again.
    virtual void SetResizedCallback(std::function<void()> callback) { (void)callback; }
    virtual ~IComposedImage() = default;
};

// The ticks of a dimension: orientation 1 at the top and bottom, otherwise at the lower corners.
std::pair<plat::POINT, plat::POINT> GetDimensionStartTick(const RECT& rect, int orientation);
std::pair<plat::POINT, plat::POINT> GetDimensionEndTick(const RECT& rect, int orientation);

class ComposedImageComponent : public Component, public IComposedImage {
public:
    ComposedImageComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent);
    ~ComposedImageComponent() override;

    void AddImageFromResource(int id, const RECT& rect, IDisplayProperties* properties) override;
    void AddImageFromFile(const std::wstring& path, const RECT& placement, const RECT& visible,
                          IDisplayProperties* properties) override;
    void AddImageFromFile(const std::wstring& path, const RECT& placement, IDisplayProperties* properties) override;
    void PostAddImageFromResource(int id, const RECT& rect, IDisplayProperties* properties) override;
    void PostAddImageFromFile(const std::wstring& path, const RECT& placement, const RECT& visible,
                              IDisplayProperties* properties) override;
    void PostAddImageFromFile(const std::wstring& path, const RECT& placement, IDisplayProperties* properties) override;
    void AddRectangle(const RECT& rect, plat::Gdiplus::ARGB fill, plat::Gdiplus::ARGB border, int width) override;
    void PostAddRectangle(const RECT& rect, plat::Gdiplus::ARGB fill, plat::Gdiplus::ARGB border, int width) override;
    void AddLine(int style, plat::POINT first, plat::POINT second) override;
    void PostAddLine(int style, plat::POINT first, plat::POINT second) override;
    void AddText(const std::wstring& text, const RECT& rect) override;
    void PostAddText(const std::wstring& text, const RECT& rect) override;
    void AddDimension(const std::wstring& text, const RECT& rect, int orientation) override;
    void PostAddDimension(const std::wstring& text, const RECT& rect, int orientation) override;
    void AddPolygon(const std::vector<plat::POINT>& points, plat::Gdiplus::ARGB fill) override;
    void PostAddPolygon(const std::vector<plat::POINT>& points, plat::Gdiplus::ARGB fill) override;
    void ClearItems() override;
    void PostClearItems() override;
    void Redraw() override;
    void PostRedraw() override;
    int GetHorizontalOverflow() override;
    int GetVerticalOverflow() override;
    int GetWidth() override { return m_width.load(); }
    int GetHeight() override { return m_height.load(); }
    void SetResizedCallback(std::function<void()> callback) override { m_resized = std::move(callback); }

    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    ComposedImageControl* Control() const { return m_control; }
    std::size_t ItemCount();

private:
    void Add(ImageItem* item);
    // False when the guard did not open in time (the item is then deleted).
    bool Post(ImageItem* item);
    bool PostUnderGuard(ImageItem* item);

    ComposedImageControl* m_control { nullptr };
    std::vector<ImageItem*> m_items;
    std::mutex m_itemsLock; // posters append while the window's thread may clear
    plat::HANDLE m_guard { nullptr };
    std::atomic<int> m_width { 0 };
    std::atomic<int> m_height { 0 };
    std::function<void()> m_resized;
};

} // namespace qelan
