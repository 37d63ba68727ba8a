/*
 * Ties GDI handles to C++ objects: creating a pen or brush passes the new handle to Attach, which
 * replaces the old one, and the destructor deletes what the object owns. The DC classes derive
 * from CDC, so its drawing calls work on paint, client and window DCs alike.
 */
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
        // The flag is consulted only here; Attach and an explicit DeleteObject delete the held
        // handle whatever it says.
        if (m_owned)
            DeleteObject();
    }
    HGDIOBJ m_hObject { nullptr };
    bool m_owned { true }; // false for wrappers of objects that belong to someone else
    HGDIOBJ GetSafeHandle() const { return this ? m_hObject : nullptr; }
    bool Attach(HGDIOBJ object)
    {
        // Checked before the old object goes, so a failed CreatePen or CreateSolidBrush returns
        // false and leaves the previous one in place.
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
        // Cleared so that a later call, or the destructor, finds nothing to delete twice.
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
};

class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;
    HDC m_hDC { nullptr };
    HDC GetSafeHdc() const { return this ? m_hDC : nullptr; }
    operator HDC() const { return m_hDC; }
    static CDC* FromHandle(HDC dc);
    bool DeleteDC();

    // Returns the object selected before; select it back before deleting the new one, which must
    // not be destroyed while in a DC.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::plat::SelectObject(m_hDC, object); }

    CPoint MoveTo(int x, int y)
    {
        POINT old {};
        ::plat::MoveToEx(m_hDC, x, y, &old);
        return CPoint(old);
    }
    bool LineTo(int x, int y) { return ::plat::LineTo(m_hDC, x, y) != 0; }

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
