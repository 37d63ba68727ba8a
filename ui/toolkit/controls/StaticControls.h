/*
 * Declares the owner-drawn statics, which are at once an MFC window and a toolkit Control. The
 * base turns posted messages into calls of the virtual methods, and the two derived controls
 * supply loading, measuring and drawing. The direct setters touch the window and the draw state,
 * so they belong to the window's thread, while the posting variants hand the work over to it.
 */
#pragma once
// Owner-drawn statics: the shared base (enable/show/redraw messages, the cross-thread image
// handshake), the illustration beside a check box, and the static text.
#include "toolkit/controls/Control.h"

#include "plat/Sync.h"
#include "plat/mfc/AfxControls.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qelan {

namespace Gp = plat::Gdiplus;

class BaseStaticControl : public plat::mfc::CStatic, public Control {
public:
    BaseStaticControl(IDoubleBuffer* host, Component* owner);
    ~BaseStaticControl() override;

    virtual bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id);
    // Called by ResetComposition while the paint lock is held, so an override must not wait for
    // that lock.
    virtual void ClearComposition() { }
    virtual void SetEnabled(bool enable);
    // Any thread: the window's thread enables or disables the static.
    void PostSetEnabled(bool enable);
    void PostSetVisible(bool visible) override;
    void PostRedraw();
    // Producer side of the handshake: clears under the paint lock, then acknowledges.
    void ResetComposition();
    void ApplyVisibility() override;
    // Statics are passed over when the focus moves through a dialog.
    bool TakeFocus(INavigate*, int) override { return false; }
    bool IsFocusable() override { return false; }
    plat::HWND ControlWindow() const override { return m_hWnd; }
    int GetDrawState() const { return m_drawState; }
    plat::HANDLE PendingCounter() const { return m_pending; }
    plat::HANDLE IdleFlag() const { return m_idle; }

protected:
    // The default procedure validates the update region; without that Windows would keep sending
    // WM_PAINT.
    plat::LRESULT OnPaintMsg(plat::WPARAM w, plat::LPARAM l) { return DefWindowProc(plat::WM_PAINT, w, l); }
    // Reports the background as erased, which keeps Windows from painting its own and causing
    // flicker.
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }
    plat::LRESULT OnEnableMsg(plat::WPARAM w, plat::LPARAM);
    plat::LRESULT OnShowMsg(plat::WPARAM w, plat::LPARAM);
    plat::LRESULT OnAcknowledgeMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnRedrawMsg(plat::WPARAM, plat::LPARAM);
    void Acknowledge();

    // 0 and 4 are the disabled states; see SetEnabled for the changes between them.
    int m_drawState { 5 };
    plat::HANDLE m_paintLock { nullptr };
    plat::HANDLE m_pending { nullptr };
    plat::HANDLE m_idle { nullptr };
    DECLARE_MESSAGE_MAP()
};

class IllustrationControl : public BaseStaticControl {
public:
    IllustrationControl(IDoubleBuffer* host, Component* owner);
    ~IllustrationControl() override;
    // Position is (top, left); 100 x 100 pixels, not scaled.
    bool Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id);
    using BaseStaticControl::Create;
    void SetImages(const std::vector<std::uint16_t>& ids);
    int GetContentWidth() override;
    int GetContentHeight();
    void LoadSkin() override;
    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

private:
    // Kept beside the bitmaps so that LoadSkin can fetch them again when the draw state changes.
    std::vector<std::uint16_t> m_ids;
    std::vector<std::unique_ptr<Gp::Bitmap>> m_images;
    Gp::ARGB m_background { 0xFF000000 };
};

class StaticTextControl : public BaseStaticControl {
public:
    StaticTextControl(IDoubleBuffer* host, Component* owner, const std::wstring& text, int style, bool indentFlag);
    ~StaticTextControl() override;
    bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id) override;
    void SetText(const std::wstring& text);
    void PostSetText(const std::wstring& text);
    // Replaces the indent and does not add to the old one: 5 becomes 25 for a control built with
    // the indent flag. It does not redraw.
    void SetIndent(int n) { m_indent = n + (m_indentFlag ? 20 : 0); }
    int GetIndent() const { return m_indent; }
    int GetPreferredHeight(int width);
    // The height of the text wrapped to the width.
    int MeasureTextHeight(int width) { return GetPreferredHeight(width); }
    int GetContentWidth() override;
    void ClearComposition() override;
    // Nothing to reload, since the constructor fetched the font and colours.
    void LoadSkin() override { }
    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    std::wstring GetText();

private:
    struct Insets {
        int left, right, top, bottom;
    };
    Insets TextInsets() const;
    // Shared by Draw and GetPreferredHeight, so that text is measured with the same wrapping it is
    // drawn with.
    void MakeFormat(Gp::StringFormat& format) const;
    plat::LRESULT OnTakeText(plat::WPARAM, plat::LPARAM);

    int m_style { 0 };
    std::wstring m_text;
    std::mutex m_textLock; // PostSetText runs on other threads
    Gp::ARGB m_background { 0 }, m_textColor { 0 }, m_border { 0 };
    std::unique_ptr<Gp::Font> m_font;
    // In unscaled pixels, unlike the right margin, which goes through ScaleX.
    int m_indent { 0 };
    bool m_indentFlag { false };
    DECLARE_MESSAGE_MAP()
};

} // namespace qelan
