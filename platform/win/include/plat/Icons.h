#pragma once
// Icons, bitmaps and cursors. An icon is a 32-bit premultiplied ARGB bitmap (plat/Gdi.h), so
// DrawIconEx blends it and DestroyIcon deletes it. In a pack a bitmap (RT_BITMAP) is a DIB:
// BITMAPINFOHEADER, then 32-bit BGRA rows (bottom-up for a positive height); an icon is a group
// (RT_GROUP_ICON: reserved 0, type 1, count, then 14-byte entries whose last word names an
// RT_ICON) of images, each a DIB of twice the image's height: the 32-bit colour rows, then the
// 1-bit AND mask. A colour image without any alpha takes its transparency from the mask.
#include "plat/Controls.h"
#include "plat/Gdi.h"
#include "plat/Resources.h"
#include "plat/WinUser.h"

namespace plat {

inline const wchar_t* const IDI_HAND = MAKEINTRESOURCEW(32513);
inline const wchar_t* const IDI_QUESTION = MAKEINTRESOURCEW(32514);
inline const wchar_t* const IDI_EXCLAMATION = MAKEINTRESOURCEW(32515);
inline const wchar_t* const IDI_ASTERISK = MAKEINTRESOURCEW(32516);
inline const wchar_t* const IDI_ERROR = IDI_HAND;
inline const wchar_t* const IDI_WARNING = IDI_EXCLAMATION;
inline const wchar_t* const IDI_INFORMATION = IDI_ASTERISK;
inline const wchar_t* const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline const wchar_t* const IDC_WAIT = MAKEINTRESOURCEW(32514);

inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_SHARED = 0x8000;

struct ICONINFO {
    BOOL fIcon { 1 };
    DWORD xHotspot { 0 };
    DWORD yHotspot { 0 };
    HBITMAP hbmMask { nullptr };
    HBITMAP hbmColor { nullptr };
};
// The colour bitmap's pixels, made transparent where the mask is not black; a colour bitmap
// with alpha keeps it. Null without a colour bitmap or with a mask of another size.
HICON CreateIconIndirect(const ICONINFO* info) noexcept;

// `module` null: the system's icons (information, error, warning, question), shared, drawn at any size. Otherwise the
// module's icon group, the image of the size asked for or else the nearest, scaled to it.
// cx/cy 0: with LR_DEFAULTSIZE (or from LoadIconW) the system's icon size, else the image's
// own. A bitmap is stretched to cx × cy when they are given. Null when the resource is missing
// or is not of the forms above.
HANDLE LoadImageW(HINSTANCE module, const wchar_t* name, UINT type, int cx, int cy, UINT flags) noexcept;
HICON LoadIconW(HINSTANCE module, const wchar_t* name) noexcept;

// The system's cursors (IDC_ARROW, IDC_WAIT): shared handles, null for any other name or module.
HCURSOR LoadCursorW(HINSTANCE module, const wchar_t* name) noexcept;

} // namespace plat
