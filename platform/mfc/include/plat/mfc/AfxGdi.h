#pragma once
// Device contexts and drawing objects as classes that own their handles.
#include "plat/mfc/Afx.h"

#include <string>
#include <utility>

namespace plat::mfc {

class CWnd;

class CGdiObject : public CObject {
public:
    ~CGdiObject() override
    {
        if (m_owned)
            DeleteObject();
    }
    HGDIOBJ m_hObject { nullptr };
    bool m_owned { true }; // false for wrappers of objects that belong to someone else
    HGDIOBJ GetSafeHandle() const { return this ? m_hObject : nullptr; }
    bool Attach(HGDIOBJ object)
    {
        if (!object)
            return false;
        DeleteObject();
        m_hObject = object;
        return true;
    }
    bool DeleteObject()
    {
        if (!m_hObject)
            return false;
        ::plat::DeleteObject(m_hObject);
        m_hObject = nullptr;
        return true;
    }
    operator HGDIOBJ() const { return m_hObject; }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    bool CreatePen(int style, int width, COLORREF color) { return Attach(::plat::CreatePen(style, width, color)); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    bool CreateSolidBrush(COLORREF color) { return Attach(::plat::CreateSolidBrush(color)); }
};

class CFont : public CGdiObject {
public:
};

class CBitmap : public CGdiObject {
public:
    bool CreateCompatibleBitmap(class CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bitmap) const { return ::plat::GetObjectW(m_hObject, sizeof(BITMAP), bitmap); }
};

class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;
    HDC m_hDC { nullptr };
    HDC GetSafeHdc() const { return this ? m_hDC : nullptr; }
    operator HDC() const { return m_hDC; }
    static CDC* FromHandle(HDC dc);
    bool Attach(HDC dc);
    HDC Detach() { return std::exchange(m_hDC, nullptr); }
    bool CreateCompatibleDC(CDC* dc) { return Attach(::plat::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
    bool DeleteDC();

    CGdiObject* SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::plat::SelectObject(m_hDC, object); }
    CPen* SelectObject(CPen* pen) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pen))); }
    CBrush* SelectObject(CBrush* brush) { return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(brush))); }
    CFont* SelectObject(CFont* font) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(font))); }
    CBitmap* SelectObject(CBitmap* bitmap)
    {
        return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(bitmap)));
    }

    int SetBkMode(int mode) { return ::plat::SetBkMode(m_hDC, mode); }
    int IntersectClipRect(const RECT* r) { return ::plat::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    void FillRect(const RECT* r, CBrush* brush) { ::plat::FillRect(m_hDC, r, static_cast<HBRUSH>(brush->m_hObject)); }
    bool Rectangle(const RECT* r) { return ::plat::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom) != 0; }
    bool Rectangle(int l, int t, int r, int b) { return ::plat::Rectangle(m_hDC, l, t, r, b) != 0; }
    CPoint MoveTo(int x, int y)
    {
        POINT old {};
        ::plat::MoveToEx(m_hDC, x, y, &old);
        return CPoint(old);
    }
    bool LineTo(int x, int y) { return ::plat::LineTo(m_hDC, x, y) != 0; }
    bool BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop)
    {
        return ::plat::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop) != 0;
    }
    int GetDeviceCaps(int index) const { return ::plat::GetDeviceCaps(m_hDC, index); }

private:
    bool m_owned { false };
};

// WM_PAINT's DC (BeginPaint/EndPaint), a window's client DC and its whole-window DC.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps {};

private:
    HWND m_hWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

private:
    HWND m_hWnd;
};

} // namespace plat::mfc
