/*
 * Supplies the vocabulary for driving controls through window messages in the Win32 manner: class
 * names, style bits, message and notification numbers, and the structs whose addresses travel in
 * message parameters. A dialog begins as a DialogTemplate, filled in code through Add or read from
 * a resource's bytes by ParseDialogTemplate, and CreateDialogFromTemplate turns it into windows.
 * After that the owner sends messages to the controls and hears back through notifications, either
 * a bare code in WM_COMMAND or a struct led by NMHDR. Style bits and notification codes reuse the
 * same small numbers from one control class to the next, so a value means something only together
 * with the class it belongs to.
 */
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
// The low four bits hold one kind as a number, not as separate flags, so mask first and then
// compare for equality. BS_AUTORADIOBUTTON | BS_NOTIFY is 0x4009, and masking gives 0x9. Testing
// that style with & BS_DEFPUSHBUTTON would be nonzero although the button is no default button.
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_BITMAP = 0x80;
inline constexpr DWORD BS_NOTIFY = 0x4000;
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
// Bits of the BM_GETSTATE answer, which also carries the check state in its low bits. A checked
// button that has the focus gives 0x9, so test the bits rather than compare the whole answer.
inline constexpr LRESULT BST_PUSHED = 0x4;
inline constexpr LRESULT BST_FOCUS = 0x8;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_DOUBLECLICKED = 5;
// Serves both as the wParam of BM_SETIMAGE and STM_SETIMAGE and as the `type` argument of
// LoadImageW, so the kind loaded and the kind set must agree.
inline constexpr WPARAM IMAGE_BITMAP = 0;
inline constexpr WPARAM IMAGE_ICON = 1;

// Statics.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_BLACKRECT = 0x4;
inline constexpr DWORD SS_OWNERDRAW = 0xD;
inline constexpr DWORD SS_ICON = 0x3;
inline constexpr DWORD SS_BITMAP = 0xE;
inline constexpr DWORD SS_ETCHEDHORZ = 0x10;
// As with buttons, the kind is a number under the mask. SS_ICON (0x3) has the bits of SS_CENTER
// and SS_RIGHT together, so only an equality test tells them apart. SS_BITMAP | SS_CENTERIMAGE is
// 0x20E and masks to 0xE.
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80;
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
// The same number as BN_CLICKED, so a WM_COMMAND handler has to tell a static from a button by the
// control's id or handle, not by the code.
inline constexpr WORD STN_CLICKED = 0;

// Owner drawing.
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODA_DRAWENTIRE = 1;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;
// Set when the item to draw is the closed combo box's own selection field and not a row of its
// list.
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
// What WM_DRAWITEM points to in its lParam. The control's parent does the drawing, into hDC and
// within rcItem. CtlType (an ODT_ value) says which class is asking, and itemState is a set of
// ODS_ bits that can occur together.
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
    // The order of the fields down to `cy` matters: DialogTemplate::Add fills them by position. A
    // field inserted among them would shift the values that follow, and two neighbours of one type
    // could be swapped without a compile error.
    std::wstring className;
    std::wstring text;
    int id { 0 };
    DWORD style { 0 };
    DWORD exStyle { 0 };
    short x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
    WORD textOrdinal { 0 }; // a text given as a resource's ordinal (an icon static's image)
};
// A whole dialog before any window exists. The font defaults are those of a template without
// DS_SETFONT. The style starts at 0 and Add leaves it alone, so code that builds a template by
// hand sets the dialog's own style bits itself.
struct DialogTemplate {
    DWORD style { 0 };
    DWORD exStyle { 0 };
    short x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
    std::wstring title;
    std::wstring fontFace { L"MS Shell Dlg" };
    WORD pointSize { 8 };
    WORD weight { 400 };
    std::vector<DialogItem> items;

    // Appends a visible control.
    void Add(const wchar_t* className, const wchar_t* text, int id, DWORD style, short x, short y, short cx, short cy)
    {
        // WS_VISIBLE is added to whatever style is given, so a control that starts hidden has to
        // be pushed into `items` directly. So does one with an extended style or a textOrdinal,
        // which stay 0 here. Both strings are copied into std::wstring, so neither pointer may be
        // null; pass L"" for a control without text.
        items.push_back(DialogItem { className, text, id, style | WS_VISIBLE, 0, x, y, cx, cy });
    }
};
// Reads the binary DLGTEMPLATE or DLGTEMPLATEEX of a resource (UTF-16LE, WORD/DWORD aligned);
// false when `size` bytes do not hold a whole, well-formed template.
bool ParseDialogTemplate(const void* data, std::size_t size, DialogTemplate& out);

// Creates the dialog (class "#32770", WM_SETFONT to each control, WM_INITDIALOG with `param`).
HWND CreateDialogFromTemplate(
    HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc, LPARAM param) noexcept;

} // namespace plat

namespace plat {

// Addresses a control by its id within the dialog, which saves callers from looking up its handle
// first. Ids therefore need to be unique in a dialog for the message to reach the intended
// control.
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

inline constexpr const wchar_t* WC_LISTBOX = L"ListBox";
inline constexpr const wchar_t* WC_COMBOBOX = L"ComboBox";
inline constexpr const wchar_t* WC_SCROLLBAR = L"ScrollBar";
inline constexpr const wchar_t* TRACKBAR_CLASSW = L"msctls_trackbar32";
inline constexpr const wchar_t* UPDOWN_CLASSW = L"msctls_updown32";

// The common head of WM_NOTIFY data. A receiver reads `code` through an NMHDR pointer and only
// then casts to the larger struct, so `hdr` must remain the first member of NMUPDOWN,
// NMITEMACTIVATE and NMHEADERW.
struct NMHDR {
    HWND hwndFrom { nullptr };
    UINT_PTR idFrom { 0 };
    UINT code { 0 };
};

// Edit.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
// A second name for EM_SETLIMITTEXT with the same number, so one switch cannot have a case for
// each.
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_SETMARGINS = 0x00D3;
// Bits of EM_SETMARGINS's wParam that choose which margins change. The widths come in lParam, left
// in the low word and right in the high word, and a margin whose bit is absent keeps its width.
inline constexpr WPARAM EC_LEFTMARGIN = 0x0001;
inline constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EM_POSFROMCHAR = 0x00D6;
inline constexpr UINT EM_CHARFROMPOS = 0x00D7;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;

// List box.
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
// An owner-drawn list without this style keeps just a value per row instead of text, so the string
// messages then deal in item data.
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
// Index 0 is a real row, so "nothing selected" has to be tested against this value and not against
// zero. Keep the answer in a signed type: stored in an unsigned one it becomes a huge index.
inline constexpr LRESULT LB_ERR = -1;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
// What WM_MEASUREITEM points to: the parent writes itemHeight back into it. Unlike DRAWITEMSTRUCT
// it holds no window handle, so the control is recognised by CtlID.
struct MEASUREITEMSTRUCT {
    UINT CtlType { 0 };
    UINT CtlID { 0 };
    UINT itemID { 0 };
    UINT itemWidth { 0 };
    UINT itemHeight { 0 };
    ULONG_PTR itemData { 0 };
};

// Combo box.
inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
// The kind is a number in the low two bits, and this one equals CBS_SIMPLE | CBS_DROPDOWN. Compare
// (style & 0x3) with it; testing the CBS_DROPDOWN bit alone also succeeds for a drop-down list,
// which has no edit field.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_SETTOPINDEX = 0x015C;
inline constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
inline constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_EDITUPDATE = 6;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;

// Scroll bars (the control, SB_CTL) and scroll codes of WM_HSCROLL/WM_VSCROLL.
inline constexpr DWORD SBS_HORZ = 0x0;
inline constexpr DWORD SBS_VERT = 0x1;
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr WORD SB_LINEUP = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
// The position that comes with this code and with SB_THUMBTRACK is the high word of wParam, 16
// bits only. For a longer range, read nTrackPos through GetScrollInfo with SIF_TRACKPOS.
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_TOP = 6;
inline constexpr WORD SB_BOTTOM = 7;
inline constexpr WORD SB_ENDSCROLL = 8;
inline constexpr UINT SIF_RANGE = 0x1;
inline constexpr UINT SIF_PAGE = 0x2;
inline constexpr UINT SIF_POS = 0x4;
inline constexpr UINT SIF_TRACKPOS = 0x10;
// The sum of the four flags above: 0x1 + 0x2 + 0x4 + 0x10 = 0x17.
inline constexpr UINT SIF_ALL = 0x17;
// fMask says which of the other fields count, for reading as well as for setting. By the Win32
// rule the page shortens the reach of the thumb: with nMin 0, nMax 99 and nPage 10 the last
// position is 99 - 10 + 1 = 90.
struct SCROLLINFO {
    UINT cbSize { sizeof(SCROLLINFO) };
    UINT fMask { 0 };
    int nMin { 0 };
    int nMax { 0 };
    UINT nPage { 0 };
    int nPos { 0 };
    int nTrackPos { 0 };
};
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;
// For SB_CTL the control's; for SB_HORZ/SB_VERT the values kept for the window.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) noexcept;
// `info` goes both ways: set its fMask before the call, since a default SCROLLINFO has a mask of 0
// and asks for nothing.
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) noexcept;
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) noexcept;
int GetScrollPos(HWND window, int bar) noexcept;

// Trackbar.
inline constexpr DWORD TBS_HORZ = 0x0;
inline constexpr DWORD TBS_VERT = 0x2;
// Numbers from WM_USER up are private to a window class. Sent to a window of another class, the
// same number is a different message or none.
inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
// Packs both ends of the range into the 16-bit halves of lParam; TBM_SETRANGEMIN and
// TBM_SETRANGEMAX each give one end a whole lParam.
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
// A trackbar reports through WM_HSCROLL or WM_VSCROLL, and its codes equal those of a scroll bar
// (SB_THUMBTRACK 5, SB_ENDSCROLL 8). A handler serving both tells them apart by the control's
// handle in lParam.
inline constexpr WORD TB_THUMBTRACK = 5;
inline constexpr WORD TB_ENDTRACK = 8;

// Up-down.
inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
// Takes the window before it in z-order as the buddy, so moving items about in a template can
// attach the up-down to another control.
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
inline constexpr UINT UDM_SETRANGE = WM_USER + 101;
inline constexpr UINT UDM_GETRANGE = WM_USER + 102;
inline constexpr UINT UDM_SETPOS = WM_USER + 103;
inline constexpr UINT UDM_GETPOS = WM_USER + 104;
inline constexpr UINT UDM_SETBUDDY = WM_USER + 105;
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
inline constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
inline constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
inline constexpr UINT UDM_SETBASE = WM_USER + 109;
inline constexpr UINT UDM_SETPOS32 = WM_USER + 113;
inline constexpr UINT UDM_GETPOS32 = WM_USER + 114;
// Codes of this family are negative, and the cast makes them comparable with the unsigned
// NMHDR::code: -722 becomes 4294966574.
inline constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
// Sent before the value changes: iPos is the present position and iDelta the proposed step. The
// receiver may alter iDelta, or return nonzero to refuse the step.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos { 0 };
    int iDelta { 0 };
};

} // namespace plat

namespace plat {

// List view (report mode) and header.
inline constexpr const wchar_t* WC_LISTVIEWW = L"SysListView32";
inline constexpr const wchar_t* WC_HEADERW = L"SysHeader32";
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x0010;
// LVS_EX_ styles are set by LVM_SETEXTENDEDLISTVIEWSTYLE, not through a window's extended style,
// where 0x20 is WS_EX_TRANSPARENT. They therefore do not belong in DialogItem::exStyle.
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
inline constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
inline constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
inline constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
inline constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
inline constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
inline constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
inline constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
inline constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
inline constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
inline constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
inline constexpr UINT LVM_GETCOLUMNW = LVM_FIRST + 95;
inline constexpr UINT LVM_SETCOLUMNW = LVM_FIRST + 96;
inline constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
inline constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;
inline constexpr UINT LVM_SETITEMTEXTW = LVM_FIRST + 116;
inline constexpr UINT LVCF_FMT = 0x1;
inline constexpr UINT LVCF_WIDTH = 0x2;
inline constexpr UINT LVCF_TEXT = 0x4;
inline constexpr UINT LVCF_SUBITEM = 0x8;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
inline constexpr UINT LVIF_TEXT = 0x1;
inline constexpr UINT LVIF_PARAM = 0x4;
inline constexpr UINT LVIF_STATE = 0x8;
inline constexpr UINT LVIS_FOCUSED = 0x1;
inline constexpr UINT LVIS_SELECTED = 0x2;
inline constexpr UINT LVNI_ALL = 0x0;
inline constexpr UINT LVNI_SELECTED = 0x2;
inline constexpr UINT LVHT_NOWHERE = 0x1;
// Several hit bits in one (0x2, 0x4 and 0x8), so test flags with & and not with ==.
inline constexpr UINT LVHT_ONITEM = 0xE;
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr UINT ODT_LISTVIEW = 102;
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
struct LVCOLUMNW {
    UINT mask { 0 };
    int fmt { 0 };
    int cx { 0 };
    wchar_t* pszText { nullptr };
    int cchTextMax { 0 };
    int iSubItem { 0 };
};
// `mask` names the fields that count. To read text, pszText must point to the caller's buffer and
// cchTextMax give its length in characters. For a change of state, stateMask selects the bits to
// touch: LVIS_SELECTED there with state 0 deselects the row and leaves its focus alone.
struct LVITEMW {
    UINT mask { 0 };
    int iItem { 0 };
    int iSubItem { 0 };
    UINT state { 0 };
    UINT stateMask { 0 };
    wchar_t* pszText { nullptr };
    int cchTextMax { 0 };
    int iImage { 0 };
    LPARAM lParam { 0 };
};
// The caller fills `pt` in the list's client coordinates, and LVM_HITTEST fills in the rest. iItem
// is -1 when no row is hit, since 0 is the first row.
struct LVHITTESTINFO {
    POINT pt {};
    UINT flags { 0 };
    int iItem { -1 };
    int iSubItem { 0 };
};
// Also serves as NMLISTVIEW, so LVN_ITEMCHANGED and NM_CLICK handlers read one layout. Moving the
// selection brings a change for the row that loses it as well as for the one that gains it; a row
// is newly selected when LVIS_SELECTED is in uNewState but not in uOldState.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem { -1 };
    int iSubItem { 0 };
    UINT uNewState { 0 };
    UINT uOldState { 0 };
    UINT uChanged { 0 };
    POINT ptAction {};
    LPARAM lParam { 0 };
    UINT uKeyFlags { 0 };
};
using NMLISTVIEW = NMITEMACTIVATE;

inline constexpr DWORD HDS_BUTTONS = 0x0002;
inline constexpr DWORD HDS_FLAT = 0x0200;
inline constexpr UINT HDM_FIRST = 0x1200;
inline constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
inline constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;
inline constexpr UINT HDM_INSERTITEMW = HDM_FIRST + 10;
inline constexpr UINT HDM_GETITEMW = HDM_FIRST + 11;
inline constexpr UINT HDM_SETITEMW = HDM_FIRST + 12;
// Header masks are numbered differently from column masks: the width is 0x1 here but 0x2 in
// LVCF_WIDTH, and the text 0x2 here but 0x4 in LVCF_TEXT. Mixing the two families compiles and
// selects the wrong fields.
inline constexpr UINT HDI_WIDTH = 0x1;
inline constexpr UINT HDI_TEXT = 0x2;
inline constexpr UINT HDI_FORMAT = 0x4;
inline constexpr UINT HDN_BEGINTRACKA = static_cast<UINT>(-306);
inline constexpr UINT HDN_BEGINDRAG = static_cast<UINT>(-310);
inline constexpr UINT HDN_ITEMCHANGEDW = static_cast<UINT>(-321);
inline constexpr UINT HDN_ITEMCLICKW = static_cast<UINT>(-322);
inline constexpr UINT HDN_ITEMDBLCLICKW = static_cast<UINT>(-323);
inline constexpr UINT HDN_DIVIDERDBLCLICKW = static_cast<UINT>(-325);
inline constexpr UINT HDN_BEGINTRACKW = static_cast<UINT>(-326);
inline constexpr UINT HDN_ENDTRACKW = static_cast<UINT>(-327);
struct HDITEMW {
    UINT mask { 0 };
    int cxy { 0 };
    wchar_t* pszText { nullptr };
    HBITMAP hbm { nullptr };
    int cchTextMax { 0 };
    int fmt { 0 };
    LPARAM lParam { 0 };
};
// iItem is the header item concerned. pitem starts null and is not filled for all notifications,
// so check it, and then its mask, before using cxy.
struct NMHEADERW {
    NMHDR hdr;
    int iItem { 0 };
    int iButton { 0 };
    HDITEMW* pitem { nullptr };
};

} // namespace plat
