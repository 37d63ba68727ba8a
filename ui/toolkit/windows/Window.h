#pragma once
// The base of every toolkit window: a dialog on one of the library's templates with an
// owner-drawn frame, a "shown" gate, the parent/child enable chain, and an initialisation
// semaphore that lets other threads wait before they close it.
#include "plat/mfc/AfxDialog.h"

#include <string>

namespace qelan {

using plat::LRESULT;
using plat::LPARAM;
using plat::WPARAM;

class IMinMaxProvider;

class IWindow {
public:
    virtual ~IWindow() = default;
    virtual void SetMinSizeProvider(IMinMaxProvider* provider) = 0;
    virtual void SetClosable(bool closable) = 0;
    virtual void SetOkEnabled(bool enabled) = 0;
    virtual void SetFramePainting(bool on) = 0;
};

class Window : public plat::mfc::CDialog, public IWindow {
public:
    // Frame parts for RedrawFrame.
    enum { kCaption = 1, kCaptionButtons = 2, kBorder = 4, kAllParts = 7 };

    Window(int templateId, int iconId, const std::wstring& title, plat::mfc::CWnd* parent);
    ~Window() override;

    virtual bool GetDialogFlag() { return false; }
    virtual int OnCancelRequest() { return 0; }
    virtual int OnOkRequest() { return 0; }
    virtual int OnAlternateOkRequest() { return 0; }
    virtual void SetNavigationActive(bool) { }
    virtual void OnClientResizing(const plat::RECT&) { }
    virtual void OnClientResized(const plat::RECT&) { }
    virtual void RurorContent() = 0;
    virtual bool PaintsFrameActive() = 0;
    virtual void RedrawFrame(int parts) = 0;
    virtual void SetChildWindow(Window* child) { m_childWindow = child; }
    virtual void EnableWindowChain(bool enable);
    virtual void OnUserMessage16(WPARAM, LPARAM) { }
    virtual void OnUserMessage80(WPARAM, LPARAM) { }

    // IWindow
    void SetMinSizeProvider(IMinMaxProvider* provider) override { m_minSizeProvider = provider; }
    void SetClosable(bool closable) override;
    void SetOkEnabled(bool enabled) override { m_okEnabled = enabled; }
    void SetFramePainting(bool on) override;

    void Show(bool show);
    // Centres the window on its parent window, or on the work area without one.
    void CentreOnParent();
    // Waits until the window has been initialised, then sends WM_CLOSE.
    LRESULT CloseFromAnyThread();
    // The same giving up after `milliseconds`; WM_CLOSE is posted, so the caller never waits
    // for the window's thread.
    bool CloseFromAnyThread(unsigned milliseconds);

    bool OnInitDialog() override;
    bool PreTranslateMessage(plat::MSG* message) override;

    bool IsClosable() const { return m_closable; }
    bool IsActiveFrame() const { return m_active; }
    bool PaintsFrame() const { return m_paintsFrame; }
    Window* ChildWindow() const { return m_childWindow; }
    Window* ParentWindow() const { return m_parentWindow; }
    void SetForegroundOnFirstShow(bool on) { m_foregroundOnFirstShow = on; }
    int BorderWidth() const { return m_borderWidth; }
    int CaptionHeight() const { return m_captionHeight; }
    // The modal loop has been told to end.
    bool IsEnding() const { return m_modalEnded; }

protected:
    // A dialog template of the toolkit's own resources; false when it has none of that id.
    static bool LoadTemplate(int templateId, plat::DialogTemplate& dialogTemplate);
    LRESULT OnCreateMsg(WPARAM, LPARAM);
    LRESULT OnNcCalcSizeMsg(WPARAM, LPARAM);
    LRESULT OnNcPaintMsg(WPARAM, LPARAM);
    LRESULT OnNcActivateMsg(WPARAM, LPARAM);
    LRESULT OnEraseMsg(WPARAM, LPARAM) { return 1; }
    LRESULT OnPaintMsg(WPARAM, LPARAM);
    LRESULT OnPosChangingMsg(WPARAM, LPARAM);
    LRESULT OnPosChangedMsg(WPARAM, LPARAM);
    LRESULT OnSetCursorMsg(WPARAM, LPARAM);
    LRESULT OnSysCommandMsg(WPARAM, LPARAM);
    LRESULT OnFocusMsg(WPARAM, LPARAM);
    LRESULT OnKillFocusMsg(WPARAM, LPARAM);
    LRESULT OnShowWindowMsg(WPARAM, LPARAM);
    LRESULT OnSysColorChangeMsg(WPARAM, LPARAM);
    LRESULT OnDestroyMsg(WPARAM, LPARAM);
    LRESULT OnDpiMsg(WPARAM, LPARAM) { return 0; }
    LRESULT OnUser16Msg(WPARAM w, LPARAM l)
    {
        OnUserMessage16(w, l);
        return 1;
    }
    LRESULT OnUser80Msg(WPARAM w, LPARAM l)
    {
        OnUserMessage80(w, l);
        return 1;
    }

    int m_iconId { 0 };
    std::wstring m_title;
    bool m_active { false };
    int m_borderWidth { 0 };
    int m_captionHeight { 0 };
    bool m_shown { false };
    bool m_closable { true };
    bool m_okEnabled { true };
    IMinMaxProvider* m_minSizeProvider { nullptr };
    Window* m_childWindow { nullptr };
    Window* m_parentWindow { nullptr };
    bool m_paintsFrame { true };
    plat::RECT m_lastClientRect { 0, 0, 0, 0 };
    plat::HICON m_smallIcon { nullptr };
    plat::HICON m_bigIcon { nullptr };
    plat::HANDLE m_initSemaphore { nullptr };
    bool m_firstShowPending { true };
    bool m_foregroundOnFirstShow { false };
    plat::DialogTemplate m_template;
    plat::HBRUSH m_background { nullptr };
    DECLARE_MESSAGE_MAP()
};

} // namespace qelan
