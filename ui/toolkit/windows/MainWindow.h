#pragma once
// The main dialog's window: its own frame (border, caption band with logo, title in one or two
// styles, a caption picture and the close button), hit tests of those parts, the left and right
// borders dragged to change the width, the wheel turned into scroll requests, and WM_USER
// turned into named commands.
#include "toolkit/windows/Window.h"

#include "plat/GdiPlus.h"

#include <map>
#include <memory>
#include <string>

namespace qelan {

namespace Gp = plat::Gdiplus;

class MainWindow : public Window {
public:
    enum Part { kLogo = 0, kTitle = 1, kFiller = 2, kRightArea = 3, kClose = 6, kDrag = 9, kCaptionPart = 10,
                kBand = 11, kClientPart = 12 };
    enum Edge { kNoEdge = 0, kLeftEdge = 1, kRightEdge = 16 };

    MainWindow(int templateId, bool showLogo, const std::wstring& captionText, int iconId, const std::wstring& title,
               plat::mfc::CWnd* parent);
    ~MainWindow() override;

    void RedrawFrame(int parts) override;
    virtual int ScrollVertical(int) { return 0; }
    virtual int ScrollHorizontal(int) { return 0; }
    virtual bool CanResize() { return true; }
    virtual void ExecuteCommand(const std::string&) { }

    // In window coordinates; {0, 0, 1, 1} for a part that does not exist.
    plat::RECT GetPartRect(int part, const plat::RECT& windowRect);
    void SetCaption(const std::wstring& text);
    const std::wstring& CaptionText() const { return m_captionText; }
    int CloseButtonState() const { return m_closeButtonState; }
    int LogoButtonState() const { return m_logoButtonState; }
    int EdgeDrag() const { return m_edgeDrag; }
    // The width the border drag keeps at least.
    int MinimumDragWidth();

protected:
    LRESULT OnCreateMainMsg(WPARAM, LPARAM);
    LRESULT OnNcHitTestMsg(WPARAM, LPARAM);
    LRESULT OnNcButtonDownMsg(WPARAM, LPARAM);
    LRESULT OnNcButtonUpMsg(WPARAM, LPARAM);
    LRESULT OnNcMouseMoveMsg(WPARAM, LPARAM);
    LRESULT OnNcMouseLeaveMsg(WPARAM, LPARAM);
    LRESULT OnTimerMsg(WPARAM, LPARAM);
    LRESULT OnWheelMsg(WPARAM, LPARAM);
    LRESULT OnCommandMsg(WPARAM, LPARAM);
    LRESULT OnInitMenuPopupMsg(WPARAM, LPARAM);

    void ComputeParts(const plat::RECT& windowRect);
    void DrawCaption(Gp::Graphics* g);
    void DrawButtons(Gp::Graphics* g);
    void DrawCaptionText(Gp::Graphics* g, const Gp::RectF& rect, const std::wstring& text, unsigned element);
    plat::SIZE MeasureText(Gp::Font* font, const std::wstring& text);
    plat::SIZE MeasureCaption();
    void ResetButtons();
    void StepDrag();

    bool m_showLogo { true };
    int m_closeButtonState { 2 };
    int m_logoButtonState { 2 };
    int m_pressedButton { 0 };
    plat::RECT m_layoutRect { 0, 0, 0, 0 };
    std::map<int, plat::RECT> m_parts;
    std::wstring m_captionText;
    std::unique_ptr<Gp::Bitmap> m_frameCache;
    bool m_drawActive { true };
    // Caption background active/inactive; logo: normal active/inactive, disabled, pressed,
    // hovered active/inactive; close: normal active/inactive, disabled active/inactive,
    // pressed, hovered active/inactive.
    std::unique_ptr<Gp::Bitmap> m_captionImages[2];
    std::unique_ptr<Gp::Bitmap> m_logoImages[6];
    std::unique_ptr<Gp::Bitmap> m_closeImages[7];
    std::unique_ptr<Gp::Font> m_titleFont, m_subtitleFont;
    int m_edgeDrag { kNoEdge };
    plat::UINT_PTR m_dragTimerId { 0 };
    DECLARE_MESSAGE_MAP()
};

} // namespace qelan
