/*
 * Gives classes static descriptors that can be followed from a class to its base, and wraps the
 * window system's point, size and rectangle structs with constructors, comparison and simple
 * arithmetic. A class puts DECLARE_DYNAMIC in its body and IMPLEMENT_DYNAMIC in one source file;
 * GetRuntimeClass then yields the descriptor of the object's real type, even through a base
 * pointer. The geometry types add no data of their own, so they convert freely to and from the
 * plain structs.
 */
#pragma once
// The base of the class library: objects with run-time class information, points, sizes and
// rectangles over the window system's types.
#include "plat/WinUser.h"

#include <cstring>

namespace plat::mfc {

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
};

// The name is pasted into the member's name, so RUNTIME_CLASS(CObject) becomes
// &CObject::classCObject. It must therefore be a plain class name without a namespace.
#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)
// Leaves the access at public, so members written after it need their own access label.
#define DECLARE_DYNAMIC(theClass)                                                                                      \
public:                                                                                                                \
    static const ::plat::mfc::CRuntimeClass class##theClass;                                                           \
    const ::plat::mfc::CRuntimeClass* GetRuntimeClass() const override;
// Only the address of the base's descriptor is stored, so it does not matter which source file's
// statics are set up first.
#define IMPLEMENT_DYNAMIC(theClass, baseClass)                                                                         \
    const ::plat::mfc::CRuntimeClass theClass::class##theClass { #theClass, RUNTIME_CLASS(baseClass) };                \
    const ::plat::mfc::CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }

class CObject {
public:
    virtual ~CObject() = default;
    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
};

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int x_, int y_) { x = x_, y = y_; }
    CPoint(POINT p) { x = p.x, y = p.y; }
    // Unpacks the position a mouse message carries. It is explicit so that a plain number does not
    // turn into a point unnoticed.
    explicit CPoint(LPARAM l) { x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l); }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    CPoint operator+(const CPoint& o) const { return CPoint(x + o.x, y + o.y); }
    CPoint operator-(const CPoint& o) const { return CPoint(x - o.x, y - o.y); }
};

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int w, int h) { cx = w, cy = h; }
    CSize(SIZE s) { cx = s.cx, cy = s.cy; }
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    CRect(const RECT& r) { static_cast<RECT&>(*this) = r; }
    // Right and bottom lie just outside the area: point (10, 20) with size (30, 40) gives right 40
    // and bottom 60, and Width returns 30 again.
    CRect(POINT p, SIZE s) { left = p.x, top = p.y, right = p.x + s.cx, bottom = p.y + s.cy; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the fraction toward zero: edges 0 and 5 give 2, edges -5 and 0 give
    // -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Reversed edges count as empty too, not just equal ones.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    bool operator==(const RECT& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
    // Lets a CRect be passed where a RECT pointer is wanted; what the callee writes lands in this
    // object.
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
};

} // namespace plat::mfc
