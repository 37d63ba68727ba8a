#pragma once
// The printing-preferences window: the main dialog with the driver's own components in the
// north-west pane (page-setup button, legend link, scaling tile, print-area link, soft-proof
// button), the options menu button and the page-setup list. A component that was never made
// stays null and its updates do nothing.
#include <memory>
#include <string>

#include "view/MorvuiDialog.h"

namespace qelan {
class IAnnotatedComposedImageButton;
class IAnnotatedComposedImage;
class IClickableText;
} // namespace qelan
class HelpCallback;

class DriverDialog final : public MorvuiDialog {
public:
    DriverDialog(const wchar_t* title, const std::wstring& printerModelKey, const std::wstring& userName,
        bool userMenu, qelan::ItemsActionCallback* okAction, qelan::ItemsActionCallback* cancelAction,
        qelan::ItemsActionCallback* optionsMenuAction, qelan::ItemsActionCallback* helpMenuAction,
        qelan::ItemsActionCallback* userMenuAction, int language);
    ~DriverDialog() override;

    void AddPageSetupButton(qelan::ItemsActionCallback* action, bool portrait, const std::wstring& text);
    void UpdatePageSetupButton(bool portrait, const std::wstring& text);
    void AddLegendLink(const std::wstring& text, qelan::ItemsActionCallback* action, bool enabled);
    void UpdateLegendLink(const std::wstring& text, bool enabled);
    void AddScalingTile(float scaleX, float scaleY, bool automatic, const std::wstring& printAreaText,
        qelan::ItemsActionCallback* printAreaAction);
    void UpdateScalingTile(float scaleX, float scaleY, bool automatic);
    void UpdatePrintAreaLink(const std::wstring& text);
    void AddSoftProofButton(qelan::ItemsActionCallback* action, const std::wstring& text, bool enabled);
    void UpdateSoftProofButton(const std::wstring& text, bool enabled);

    // The list pops up at the anchor under its header (title, icon, help button) and the line that
    // asks for a page size; its last row opens the custom page sizes window (extra).
    void OpenPageSetupList(const qelan::ItemList& entries, qelan::ItemsChangedCallback* selection,
        qelan::ItemsActionCallback* extra, const qelan::ActionEvent& anchor);
    void ClosePageSetupList();
    bool IsPageSetupListOpen() const { return m_listHeader != nullptr; }

    // 100.0 -> "100", 100.5 -> "100,5" in German; the iso text for equal factors, else aniso.
    std::wstring FormatScalingText(float scaleX, float scaleY, bool automatic) const;

    qelan::IAnnotatedComposedImageButton* GetPageSetupButton() const { return m_pageSetupButton; }
    qelan::IClickableText* GetLegendLink() const { return m_legendLink; }
    qelan::IAnnotatedComposedImage* GetScalingTile() const { return m_scalingTile; }
    qelan::IClickableText* GetPrintAreaLink() const { return m_printAreaLink; }
    qelan::IAnnotatedComposedImageButton* GetSoftProofButton() const { return m_softProofButton; }

    static constexpr int kPageSetupButtonId = 1101;
    static constexpr int kScalingTileId = 1102;
    static constexpr int kSoftProofButtonId = 1103;
    static constexpr int kPrintAreaLinkId = 1104;
    static constexpr int kLegendLinkId = 1105;
    static constexpr int kOptionsMenuId = 1106;

private:
    class ListChoice;

    std::wstring Text(const wchar_t* key) const;
    std::uint16_t Icon(const wchar_t* key) const;

    qelan::IAnnotatedComposedImageButton* m_pageSetupButton { nullptr };
    qelan::IAnnotatedComposedImageButton* m_softProofButton { nullptr };
    qelan::IAnnotatedComposedImage* m_scalingTile { nullptr };
    qelan::IClickableText* m_printAreaLink { nullptr };
    qelan::IClickableText* m_legendLink { nullptr };
    int m_language { 0 };
    std::unique_ptr<HelpCallback> m_helpCallback;
    std::unique_ptr<qelan::Item> m_listHeader;
    std::unique_ptr<ListChoice> m_listChoice;
};
