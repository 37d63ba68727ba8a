#pragma once
// The drawing subset of GDI the user interface calls: device contexts on memory bitmaps and
// window surfaces, pens, brushes, fonts, rectangles, lines, text and bit-block transfers.
// Drawing is done by Cairo, text by Pango over the pinned fonts (plat/Fonts.h).
// Handles are pointers to objects of this library; an unknown handle fails, never crashes.
#include "plat/WinTypes.h"

#include <cstdint>

namespace plat {

using COLORREF = DWORD;
struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HBITMAP = HGDIOBJ;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HRGN = HGDIOBJ;
using HICON = HGDIOBJ;

struct POINT {
    LONG x { 0 };
    LONG y { 0 };
};
struct SIZE {
    LONG cx { 0 };
    LONG cy { 0 };
};
struct RECT {
    LONG left { 0 };
    LONG top { 0 };
    LONG right { 0 };
    LONG bottom { 0 };
};
inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Rounded a * b / c, halves away from zero; -1 when c is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator) noexcept;

// Rectangles.
BOOL IsRectEmpty(const RECT* rect) noexcept;
BOOL PtInRect(const RECT* rect, POINT point) noexcept;
BOOL OffsetRect(RECT* rect, int dx, int dy) noexcept;
BOOL InflateRect(RECT* rect, int dx, int dy) noexcept;
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) noexcept;
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) noexcept;
BOOL EqualRect(const RECT* a, const RECT* b) noexcept;

// Device contexts.
HDC CreateCompatibleDC(HDC dc) noexcept;
BOOL DeleteDC(HDC dc) noexcept;
int SaveDC(HDC dc) noexcept;
BOOL RestoreDC(HDC dc, int saved) noexcept;
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) noexcept;
BOOL DeleteObject(HGDIOBJ object) noexcept;
COLORREF SetTextColor(HDC dc, COLORREF color) noexcept;
COLORREF GetTextColor(HDC dc) noexcept;
COLORREF SetBkColor(HDC dc, COLORREF color) noexcept;
int SetBkMode(HDC dc, int mode) noexcept;
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) noexcept;
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) noexcept;
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) noexcept;
int GetDeviceCaps(HDC dc, int index) noexcept;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int ERROR_REGION = 0;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr UINT OBJ_PEN = 1;
inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_FONT = 6;
inline constexpr UINT OBJ_BITMAP = 7;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int DEFAULT_GUI_FONT = 17;
HGDIOBJ GetStockObject(int index) noexcept;

// Pens and brushes.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;
HPEN CreatePen(int style, int width, COLORREF color) noexcept;
HBRUSH CreateSolidBrush(COLORREF color) noexcept;

// Bitmaps: 32 bits per pixel, top-down in memory (BI_RGB with a negative height).
struct BITMAP {
    LONG bmType { 0 };
    LONG bmWidth { 0 };
    LONG bmHeight { 0 };
    LONG bmWidthBytes { 0 };
    WORD bmPlanes { 1 };
    WORD bmBitsPixel { 32 };
    void* bmBits { nullptr };
};
struct BITMAPINFOHEADER {
    DWORD biSize { sizeof(BITMAPINFOHEADER) };
    LONG biWidth { 0 };
    LONG biHeight { 0 };
    WORD biPlanes { 1 };
    WORD biBitCount { 32 };
    DWORD biCompression { 0 };
    DWORD biSizeImage { 0 };
    LONG biXPelsPerMeter { 0 };
    LONG biYPelsPerMeter { 0 };
    DWORD biClrUsed { 0 };
    DWORD biClrImportant { 0 };
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    DWORD bmiColors[1] {};
};
inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) noexcept;
// DIB section of 1, 8, 24 or 32 bits per pixel: `bits` receives the pixels in the DIB's own
// layout (rows of 4-byte multiples, top-down when biHeight < 0); the colour table of 1- and
// 8-bit sections follows the header in `info`.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) noexcept;
int GetObjectW(HGDIOBJ object, int size, void* buffer) noexcept;
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) noexcept;

// Shapes and pixels.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) noexcept;
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) noexcept;
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) noexcept;
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) noexcept;
BOOL MoveToEx(HDC dc, int x, int y, POINT* old) noexcept;
BOOL LineTo(HDC dc, int x, int y) noexcept;
BOOL Polygon(HDC dc, const POINT* points, int count) noexcept;
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) noexcept;
COLORREF GetPixel(HDC dc, int x, int y) noexcept;

// Bit-block transfers.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int srcX, int srcY, DWORD rop) noexcept;
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int srcX, int srcY, int srcWidth,
    int srcHeight, DWORD rop) noexcept;
struct BLENDFUNCTION {
    BYTE BlendOp { 0 };
    BYTE BlendFlags { 0 };
    BYTE SourceConstantAlpha { 255 };
    BYTE AlphaFormat { 0 };
};
inline constexpr BYTE AC_SRC_OVER = 0;
inline constexpr BYTE AC_SRC_ALPHA = 1;

// Icons: 32-bit premultiplied ARGB bitmaps (as GDI+ GetHICON makes them), drawn with their
// alpha; cx/cy 0 draw the icon's own size.
inline constexpr UINT DI_NORMAL = 0x0003;
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH background, UINT flags) noexcept;
BOOL DestroyIcon(HICON icon) noexcept;

// Fonts and text.
inline constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
    LONG lfHeight { 0 };
    LONG lfWidth { 0 };
    LONG lfEscapement { 0 };
    LONG lfOrientation { 0 };
    LONG lfWeight { 0 };
    BYTE lfItalic { 0 };
    BYTE lfUnderline { 0 };
    BYTE lfStrikeOut { 0 };
    BYTE lfCharSet { 0 };
    BYTE lfOutPrecision { 0 };
    BYTE lfClipPrecision { 0 };
    BYTE lfQuality { 0 };
    BYTE lfPitchAndFamily { 0 };
    wchar_t lfFaceName[LF_FACESIZE] {};
};
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
struct TEXTMETRICW {
    LONG tmHeight { 0 };
    LONG tmAscent { 0 };
    LONG tmDescent { 0 };
    LONG tmInternalLeading { 0 };
    LONG tmExternalLeading { 0 };
    LONG tmAveCharWidth { 0 };
    LONG tmMaxCharWidth { 0 };
    LONG tmWeight { 0 };
    BYTE tmItalic { 0 };
    BYTE tmUnderlined { 0 };
};
// lfHeight < 0: character height in device units; > 0: cell height; 0: the default size.
HFONT CreateFontIndirectW(const LOGFONTW* font) noexcept;
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) noexcept;
BOOL GetTextExtentPoint32W(HDC dc, const wchar_t* text, int length, SIZE* size) noexcept;
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT length,
                 const int* dx) noexcept;

inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
inline constexpr UINT DT_EDITCONTROL = 0x00002000;
// Returns the height of the text drawn (from the top of `rect`), 0 on failure. '&' marks the
// next character as a mnemonic (underlined) unless DT_NOPREFIX; "&&" is one '&'.
int DrawTextW(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format) noexcept;

// Printing: printer DCs draw into a white page bitmap of the printer driver's size; escapes and
// device-capability queries go to the printer driver installed with gfx::SetPrinterDriver
// (plat/GdiPrint.h). Without one, CreateDCW fails and ExtEscape answers 0.
struct DEVMODEW;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int RASTERCAPS = 38;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_DIBTODEV = 0x0200;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_STRETCHDIB = 0x2000;
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
HDC CreateDCW(const wchar_t* driver, const wchar_t* device, const wchar_t* port, const DEVMODEW* devmode) noexcept;
int ExtEscape(HDC dc, int escape, int inSize, const char* in, int outSize, char* out) noexcept;
// The printer's answer to a device-capability index (count of entries, -1 on failure).
int DeviceCapabilitiesW(const wchar_t* device, const wchar_t* port, WORD capability, void* output,
                        const DEVMODEW* devmode) noexcept;
int SetStretchBltMode(HDC dc, int mode) noexcept;
// DIBs of 1, 8, 24 or 32 bits per pixel (colour tables for 1 and 8), top-down or bottom-up;
// stretching samples the nearest source pixel. SRCCOPY, SRCAND and SRCPAINT.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) noexcept;
// Axis-aligned parallelograms only: points[0] top-left, points[1] top-right, points[2] bottom-left.
// Where the 1-bit mask holds 1 the source pixel is copied, where it holds 0 the destination stays.
BOOL PlgBlt(HDC dest, const POINT* points, HDC source, int srcX, int srcY, int width, int height, HBITMAP mask,
            int maskX, int maskY) noexcept;

} // namespace plat
