#pragma once
// The native controls (flat look) and dialogs from templates: only the messages the user
// interface sends. Class names compare without case, as registered here.
#include "plat/WinUser.h"

#include <cstddef>
#include <string>
#include <vector>

namespace plat {

inline constexpr const wchar_t* WC_BUTTON = L"Button";
inline constexpr const wchar_t* WC_STATIC = L"Static";
inline constexpr const wchar_t* WC_EDIT = L"Edit";
inline constexpr const wchar_t* WC_DIALOG = L"#32770";

// Notifications travel as WM_COMMAND (MAKEWPARAM(id, code), control) to the parent.
// Buttons.
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_BITMAP = 0x80;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr LRESULT BST_PUSHED = 0x4;
inline constexpr LRESULT BST_FOCUS = 0x8;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WPARAM IMAGE_BITMAP = 0;

// Statics.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_BLACKRECT = 0x4;
inline constexpr DWORD SS_OWNERDRAW = 0xD;
inline constexpr DWORD SS_BITMAP = 0xE;
inline constexpr DWORD SS_ETCHEDHORZ = 0x10;
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80;
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr WORD STN_CLICKED = 0;

// Owner drawing.
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODA_DRAWENTIRE = 1;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;
struct DRAWITEMSTRUCT {
    UINT CtlType { 0 };
    UINT CtlID { 0 };
    UINT itemID { 0 };
    UINT itemAction { 0 };
    UINT itemState { 0 };
    HWND hwndItem { nullptr };
    HDC hDC { nullptr };
    RECT rcItem {};
    ULONG_PTR itemData { 0 };
};

// Dialog templates, in dialog units of the dialog's font (DS_SETFONT; else "MS Shell Dlg" 8).
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;

// One control of a template: class by name (or the atom numbers 0x80 button, 0x81 edit,
// 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo box of the binary form).
struct DialogItem {
    std::wstring className;
    std::wstring text;
    int id { 0 };
    DWORD style { 0 };
    DWORD exStyle { 0 };
    short x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
};
struct DialogTemplate {
    DWORD style { 0 };
    DWORD exStyle { 0 };
    short x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
    std::wstring title;
    std::wstring fontFace { L"MS Shell Dlg" };
    WORD pointSize { 8 };
    WORD weight { 400 };
    std::vector<DialogItem> items;
};
// Reads the binary DLGTEMPLATE or DLGTEMPLATEEX of a resource (UTF-16LE, WORD/DWORD aligned);
// false when `size` bytes do not hold a whole, well-formed template.
bool ParseDialogTemplate(const void* data, std::size_t size, DialogTemplate& out);

// Creates the dialog (class "#32770", WM_SETFONT to each control, WM_INITDIALOG with `param`).
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                              LPARAM param) noexcept;
// Modal: runs the dialog until EndDialog, its owner disabled meanwhile.
INT_PTR DialogBoxFromTemplate(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                              LPARAM param) noexcept;

} // namespace plat
