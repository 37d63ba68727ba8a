// A dialog with every native control, driven by the script named by QEL_UI_SCRIPT: the
// program tests start to check input, the tree and the pixels end to end.
#include "plat/Controls.h"
#include "plat/UiDriver.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace plat;

namespace {

// Builds a dialog from an in-memory template, fills its controls, shows it and runs the script
// against it, then reports through stdout and the exit code. ProbeTemplate fixes the control ids
// 100 to 112, and ProbeProc finds the controls by those same numbers, so the two have to change
// together. main sets up the screen and the clock before the dialog exists, and pumps messages
// before and after the script. It returns 2 when no dialog could be made, 3 when the script fails
// and 0 otherwise.
DialogTemplate ProbeTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
    t.x = 10;
    t.y = 10;
    t.cx = 330;
    t.cy = 140;
    t.title = L"Probe";
    t.Add(L"Static", L"&Name of the printer:", 100, SS_LEFT, 7, 7, 100, 8);
    t.Add(L"Edit", L"Plotter", 101, WS_TABSTOP | WS_BORDER, 7, 18, 100, 12);
    // The frame spans x 7 to 107 and y 36 to 88, enclosing the three buttons after it. They stay
    // clickable because ButtonProc answers HTTRANSPARENT for a group box.
    t.Add(L"Button", L"Options", 102, BS_GROUPBOX, 7, 36, 100, 52);
    t.Add(L"Button", L"&Colour", 103, BS_AUTOCHECKBOX | WS_TABSTOP, 14, 48, 80, 10);
    t.Add(L"Button", L"Portrait", 104, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 14, 60, 80, 10);
    t.Add(L"Button", L"Landscape", 105, BS_AUTORADIOBUTTON, 14, 72, 80, 10);
    t.Add(L"ListBox", L"", 106, WS_TABSTOP | WS_BORDER | WS_VSCROLL, 115, 7, 98, 40);
    t.Add(L"ComboBox", L"", 107, WS_TABSTOP | CBS_DROPDOWNLIST, 115, 52, 98, 60);
    t.Add(L"msctls_trackbar32", L"", 108, WS_TABSTOP, 115, 70, 98, 15);
    t.Add(L"Edit", L"5", 109, WS_TABSTOP | WS_BORDER | ES_NUMBER, 115, 90, 40, 12);
    // UDS_AUTOBUDDY takes the control just before this one as its buddy, so edit 109 has to stay
    // directly ahead of it. UDS_SETBUDDYINT then writes the position into that edit.
    t.Add(L"msctls_updown32", L"", 110, UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT, 0,
        0, 10, 12);
    t.Add(L"ScrollBar", L"", 111, SBS_HORZ, 7, 95, 100, 10);
    t.Add(L"SysListView32", L"", 112, WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, 220, 7, 103, 80);
    t.Add(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 216, 120, 50, 14);
    t.Add(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 273, 120, 50, 14);
    return t;
}

// Returns TRUE_ for messages it has dealt with and FALSE_ to leave the rest to the default dialog
// processing.
INT_PTR ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        for (const wchar_t* item : { L"A0 roll", L"A1 sheet", L"A2 sheet", L"A3 sheet", L"A4 sheet", L"Custom" })
            SendDlgItemMessageW(dialog, 106, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        for (const wchar_t* item : { L"Draft", L"Normal", L"Best" })
            SendDlgItemMessageW(dialog, 107, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageW(dialog, 107, CB_SETCURSEL, 1, 0);
        // BM_SETCHECK only stores the check, so this sends no BN_CLICKED back here, and Landscape
        // is left unchecked as it started.
        SendDlgItemMessageW(dialog, 104, BM_SETCHECK, BST_CHECKED, 0);
        SendDlgItemMessageW(dialog, 108, TBM_SETRANGE, TRUE_, MAKELPARAM(0, 10));
        SendDlgItemMessageW(dialog, 108, TBM_SETPOS, TRUE_, 3);
        // The 32-bit form passes the low end in wParam and the high end in lParam: 0 to 20. The
        // position set next matches the edit's initial text, 5.
        SendDlgItemMessageW(dialog, 110, UDM_SETRANGE32, 0, 20);
        SendDlgItemMessageW(dialog, 110, UDM_SETPOS32, 0, 5);
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMax = 99;
        // By ScrollModel's rule a page of 10 under a maximum of 99 makes 99 - 9 = 90 the last
        // position, not 99.
        si.nPage = 10;
        si.nPos = 20;
        SetScrollInfo(GetDlgItem(dialog, 111), SB_CTL, &si, TRUE_);
        HWND list = GetDlgItem(dialog, 112);
        LVCOLUMNW col;
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = 90;
        col.pszText = const_cast<wchar_t*>(L"Job");
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
        // The same structure serves the second column: the mask still holds, and only width and
        // text change.
        col.cx = 60;
        col.pszText = const_cast<wchar_t*>(L"Pages");
        SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&col));
        const wchar_t* jobs[][2] = { { L"Floor plan", L"3" }, { L"Elevation", L"1" }, { L"Site map", L"12" } };
        for (int i = 0; i < 3; ++i) {
            LVITEMW item;
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = const_cast<wchar_t*>(jobs[i][0]);
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            // LVM_SETITEMTEXTW takes the row from wParam and the column from iSubItem, so the
            // third row gets "Site map" and then "12" beside it.
            item.iSubItem = 1;
            item.pszText = const_cast<wchar_t*>(jobs[i][1]);
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        return TRUE_;
    }
    // Trackbar 108 reports through WM_HSCROLL too, so the sender's handle in lParam decides
    // whether this is the scroll bar.
    if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, 111)) {
        HWND bar = reinterpret_cast<HWND>(lParam);
        int pos = GetScrollPos(bar, SB_CTL);
        WORD code = LOWORD(wParam);
        // A scroll bar control does not move itself; its parent must set the position. From 20, a
        // page down gives 30 and a line up 19, while other codes leave it where it is.
        int delta = code == SB_LINEDOWN ? 1 : code == SB_LINEUP ? -1 : code == SB_PAGEDOWN ? 10 : code == SB_PAGEUP ? -10 : 0;
        SetScrollPos(bar, SB_CTL, pos + delta, TRUE_);
        return TRUE_;
    }
    // QEL_PROBE_BOX=TYPE: OK asks first with a message box of that type and prints its answer.
    if (const char* box = std::getenv("QEL_PROBE_BOX"); box && message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // Base 0 accepts decimal, octal and 0x forms: "0x24" and "36" give the same type. Text
        // without a number gives 0, a plain OK box.
        const auto type = static_cast<UINT>(std::strtoul(box, nullptr, 0));
        const int answer = MessageBoxW(dialog, L"The settings of the roll printer have changed. Save them before closing?",
                                       L"Save settings", type);
        std::printf("box answered %d\n", answer);
        // stdout is buffered in full when it is a pipe, so without the flush a waiting reader
        // would not see the line yet.
        std::fflush(stdout);
        // Returning here keeps the dialog open after OK, and also means the box wins when both
        // variables are set.
        return TRUE_;
    }
    // QEL_PROBE_LINK=URL: OK opens the link and prints ShellExecuteW's answer.
    if (const char* link = std::getenv("QEL_PROBE_LINK"); link && message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        const std::wstring url(link, link + std::strlen(link));
        // The HINSTANCE returned is a status number rather than a handle: a value above 32 means
        // success.
        const auto code
            = reinterpret_cast<std::uintptr_t>(ShellExecuteW(dialog, L"open", url.c_str(), nullptr, nullptr, 1));
        std::printf("link answered %zu\n", static_cast<std::size_t>(code));
        std::fflush(stdout);
        return TRUE_;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        std::printf("ended %d\n", LOWORD(wParam));
        EndDialog(dialog, LOWORD(wParam));
        return TRUE_;
    }
    return FALSE_;
}

} // namespace

int main()
{
    ui::ScreenConfig screen;
    // Without the variable the configured default stays. The DPI is settled before the first
    // window because DefaultControlFont keeps the first font it makes.
    if (const char* dpi = std::getenv("QEL_UI_DPI"))
        screen.monitors[0].dpi = static_cast<UINT>(std::atoi(dpi));
    ui::ConfigureScreen(screen);
    ui::UseVirtualClock(0);
    HWND dialog = CreateDialogFromTemplate(nullptr, ProbeTemplate(), nullptr, ProbeProc, 0);
    if (!dialog) {
        std::fprintf(stderr, "probe: no dialog\n");
        return 2;
    }
    ShowWindow(dialog, SW_SHOW);
    // Lets the messages raised by creating and showing the dialog run out, so the script starts
    // from a settled window.
    ui::PumpUntilIdle();
    std::string error;
    if (!ui::RunScriptFile(error)) {
        std::fprintf(stderr, "probe: %s\n", error.c_str());
        return 3;
    }
    ui::PumpUntilIdle();
    // The dialog may have gone during the script, so the handle is tested first.
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return 0;
}
