#pragma once
// Controls that react to the mouse only where their text is: the text link and the info
// headers (a tinted band with a rule, an optional icon and a text; passive or a link).
#include "toolkit/components/Widget.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/StaticControls.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace qelan {

using LinkPayload = std::map<std::uint16_t, std::uint16_t>;

// Its window covers only the text's bounding box; the stored rectangle stays the full one.
class ClickableTextControl : public BaseButtonControl {
public:
    ClickableTextControl(IDoubleBuffer* host, Component* owner, const std::wstring& text, const LinkPayload& payload,
                         std::function<void()> click, std::function<void(LinkPayload)> payloadClick,
                         bool centredVertically, bool centredHorizontally, bool iconIndent);
    ClickableTextControl(IDoubleBuffer* host, Component* owner, std::function<void()> click, bool centredVertically,
                         bool centredHorizontally, bool iconIndent);
    ~ClickableTextControl() override;

    bool Create(plat::mfc::CWnd* parent, const RECT& rect, plat::UINT id);
    using BaseButtonControl::Create;
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_text; }
    const LinkPayload& GetPayload() const { return m_payload; }
    Gp::Rect GetTextArea() const;
    Gp::RectF MeasureTextBox();
    int GetContentWidth() override;
    RECT GetFocusRect() override;
    void OnClicked() override;
    void LoadSkin() override;
    void Draw() override;
    void SetRect(const RECT& rect) override;

private:
    void MakeFormat(Gp::StringFormat& format) const;

    std::wstring m_text;
    Gp::ARGB m_background { 0xFF000000 }, m_textArea { 0xFF000000 }, m_textColor { 0xFF000000 };
    std::unique_ptr<Gp::Font> m_font;
    bool m_centredVertically { true };
    bool m_centredHorizontally { false };
    bool m_usesPayload { false };
    LinkPayload m_payload;
    bool m_iconIndent { false };
    std::function<void(LinkPayload)> m_payloadClick;
};

class InfoHeaderControl {
public:
    InfoHeaderControl();
    virtual ~InfoHeaderControl();
    virtual bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id) = 0;
    virtual void SetHeaderRect(const RECT& rect) = 0;
    virtual int GetTextIndent() { return ScaleIndent(); }

    void SetHeaderItem(const Item& item);
    const Item& GetHeaderItem() const { return m_item; }
    void SetHeaderBand(const RECT& band) { m_band = band; }
    const RECT& GetHeaderBand() const { return m_band; }
    void DrawBand(Gp::Graphics* graphics, const RECT& rect);
    void DrawIcon(Gp::Graphics* graphics, plat::POINT at);

protected:
    static int ScaleIndent();
    // x = left + indent, y = top, height = the band's height.
    RECT TextRectFor(const RECT& rect);
    static void MakeHeaderFormat(Gp::StringFormat& format);
    // The item's text with its line-break tags ("<BR>", "<BR/>", in any case) as line feeds.
    std::wstring HeaderText() const;
    // That text as shown in the box: when its lines do not all fit, the last one shown ends in an
    // ellipsis.
    std::wstring FittedHeaderText(Gp::Graphics* graphics, Gp::Font* font, const RECT& box) const;
    void DrawHeader(Gp::Graphics* graphics, const RECT& rect, Gp::ARGB textColor, Gp::Font* font);

    Item m_item;
    RECT m_band { 0, 0, 0, 0 };
    Gp::ARGB m_bandColor { 0 }, m_ruleColor { 0 };
};

class StaticInfoHeaderControl : public InfoHeaderControl, public BaseStaticControl {
public:
    StaticInfoHeaderControl(IDoubleBuffer* host, Component* owner, const Item& item);
    ~StaticInfoHeaderControl() override;
    bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id) override;
    void SetHeaderRect(const RECT& rect) override { SetRect(rect); }
    void LoadSkin() override { }
    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

private:
    Gp::ARGB m_textColor { 0 };
    std::unique_ptr<Gp::Font> m_font;
};

class ClickableInfoHeaderControl : public InfoHeaderControl, public BaseButtonControl {
public:
    ClickableInfoHeaderControl(IDoubleBuffer* host, Component* owner, const Item& item, std::function<void()> click);
    ~ClickableInfoHeaderControl() override;
    bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id) override;
    void SetHeaderRect(const RECT& rect) override { SetRect(rect); }
    RECT GetTextRect() { return TextRectFor(m_rect); }
    void LoadSkin() override;
    void Draw() override;
    void SetRect(const RECT& rect) override;

private:
    Gp::ARGB m_textColor { 0 };
    std::unique_ptr<Gp::Font> m_font;
};

} // namespace qelan
