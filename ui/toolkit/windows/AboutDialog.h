#pragma once
// The about box: a borderless picture with a title line and word-wrapped text over it. Any key
// or mouse button asks the OK callback, which may keep the box open.
#include "toolkit/components/Widget.h"
#include "toolkit/graphics/Drawable.h"
#include "toolkit/windows/SettingsDialog.h"

#include "plat/GdiPlus.h"

#include <memory>
#include <string>

namespace qelan {

class CGraphicsManager;

class IAboutDialog : public IDialog {
public:
    // 0 for IDOK, 1 for IDCANCEL, 2 otherwise.
    virtual int ShowModal() = 0;
    // From any thread.
    virtual void Close() = 0;
};

class AboutDialog : public Window, public virtual IStatefulWidget<ItemList>, public IAboutDialog, public Widget {
public:
    AboutDialog(int imageId, const std::wstring& text, int windowIconId, const std::wstring& title,
                ItemsActionCallback* okCallback, plat::mfc::CWnd* parent);
    ~AboutDialog() override;

    // Window
    int OnOkRequest() override;
    void OnClientResizing(const plat::RECT& client) override;
    void OnClientResized(const plat::RECT& client) override;
    void RurorContent() override;
    bool PaintsFrameActive() override { return false; }
    void RedrawFrame(int) override { }
    bool OnInitDialog() override;
    bool PreTranslateMessage(plat::MSG* message) override;

    // IAboutDialog
    bool ExchangeFramePainting(bool on) override;
    int ShowModal() override;
    void Close() override { CloseFromAnyThread(); }

    // The widget: an empty item list; enable, name and visibility requests are ignored.
    ItemList GetValue() override { return {}; }
    void SetValue(ItemList) override { }
    void SetEnabled(bool) override { }
    bool IsEnabled() override { return true; }
    void SetName(const std::wstring&) override { }
    void SetVisible(bool) override { }

    // Body lines drawn by the last paint.
    int DrawnLineCount() const { return m_drawnLines; }

private:
    void Paint();

    std::unique_ptr<plat::Gdiplus::Bitmap> m_backgroundImage;
    plat::Gdiplus::ARGB m_textColour { 0xFF000000 };
    std::unique_ptr<plat::Gdiplus::Font> m_font;
    ItemsActionCallback* m_okCallback { nullptr };
    std::unique_ptr<CGraphicsManager> m_graphics;
    std::unique_ptr<Drawable> m_root;
    std::wstring m_text;
    int m_imageId { 0 };
    bool m_resourcesLoaded { false };
    int m_drawnLines { 0 };
};

} // namespace qelan
