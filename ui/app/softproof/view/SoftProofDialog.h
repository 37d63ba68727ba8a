#pragma once
// The soft-proof window: the main dialog with, in its north-west pane, the page navigation bar,
// a status line (page n / count and loading or complete), a status bar with the attention and
// info buttons, the drawn preview of the page on display and the warning area. The presenter
// decides what to show; the dialog builds and updates the widgets. Operations that may run on
// the communication thread take a from-worker flag and then use the components' posting forms.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "view/MorvuiDialog.h"

namespace qelan {
class IBarComponent;
class IPushButton;
class IStaticText;
class IComposedImage;
class IWarningComponent;
} // namespace qelan

// What the preview shows of one page, filled by the presenter from the model.
struct ProofPreviewDescription {
    std::uint32_t page { 0 };
    int inkedWidth { 0 };  // micrometres
    int inkedLength { 0 }; // micrometres
};

// Draws a page's preview on the preview image; replaced by the page preview elements when they
// are bound (SetPreviewComposer). `warning` is the window's warning area (null while it has none):
// the preview places it at the paper's corner, lays it out over the picture and hides it when the
// picture is cleared.
class ProofPreviewComposer {
public:
    virtual ~ProofPreviewComposer() = default;
    virtual void Clear(qelan::IComposedImage& image, qelan::IWarningComponent* warning, bool fromWorker) = 0;
    virtual void Compose(qelan::IComposedImage& image, qelan::IWarningComponent* warning, const std::wstring& thumbnail,
        const ProofPreviewDescription& description, int printerWidth, bool metric, bool fromWorker)
        = 0;
    virtual void Draw(qelan::IComposedImage& image, qelan::IWarningComponent* warning, bool fromWorker) = 0;
};

class SoftProofDialog final : public MorvuiDialog {
public:
    SoftProofDialog(const wchar_t* title, std::wstring printerModelKey, std::wstring userName, int userMenu,
        qelan::ItemsActionCallback* okAction, qelan::ItemsActionCallback* passwordPrintAction,
        qelan::ItemsActionCallback* cancelAction, int printerWidth, bool accountingPage, bool accountingComplete,
        qelan::ItemsActionCallback* helpMenuCallback, qelan::ItemsActionCallback* userMenuCallback, int language,
        bool metric);
    ~SoftProofDialog() override;

    // Navigation callbacks: kinds 0 first, 1 previous, 2 next, 3 last, 4 warning toggle.
    void BuildNavigation(qelan::ItemsActionCallback* first, qelan::ItemsActionCallback* previous,
        qelan::ItemsActionCallback* next, qelan::ItemsActionCallback* last, qelan::ItemsActionCallback* warning,
        qelan::ItemsActionCallback* help);
    void BuildPreviewArea(qelan::ItemsActionCallback* warningDialoguette);
    // Shown page 0 keeps the stored one.
    void UpdateNavigation(int shownPage, int pageCount, bool documentComplete, bool fromWorker = false);
    void RefreshStatusLabel(bool fromWorker = false);
    void ShowWarning(const std::wstring& message, bool fromWorker, bool warningShown);
    void ClearWarning(bool fromWorker);
    void SetWarningShown(bool shown);
    void ClearPreview(bool fromWorker);
    void ComposePagePreview(const std::wstring& thumbnail, const ProofPreviewDescription& description,
        bool fromWorker);
    void ShowPreview(bool fromWorker);

    void SetPreviewComposer(std::unique_ptr<ProofPreviewComposer> composer);
    // Called on the window's thread when the preview image is laid out at a new size (after
    // BuildPreviewArea): the page drawn for the old size is to be drawn again.
    void SetPreviewResized(std::function<void()> callback);

    std::wstring GetStatusText() const;
    int GetShownPage() const { return m_shownPage; }
    bool IsWarningShown() const { return m_warningShown; }
    bool IsAttentionVisible() const { return m_attentionVisible; }
    std::wstring GetWarningMessage() const;
    qelan::IPushButton* GetNavigationButton(int kind) const;
    qelan::IComposedImage* GetPreviewImage() const { return m_previewImage; }
    qelan::IWarningComponent* GetWarningArea() const { return m_warningArea; }

    static constexpr int kPreviewImageId = 1001;
    static constexpr int kNavigationBarId = 1003;
    static constexpr int kStatusTextId = 1004;
    static constexpr int kFirstPageId = 1005;
    static constexpr int kPreviousPageId = 1006;
    static constexpr int kNextPageId = 1007;
    static constexpr int kLastPageId = 1008;
    static constexpr int kStatusBarId = 1013;
    static constexpr int kAttentionId = 1014;
    static constexpr int kWarningAreaId = 1015;
    static constexpr int kInfoId = 1016;

private:
    std::wstring Text(const wchar_t* key) const;
    void SetAttentionVisible(bool visible, bool fromWorker);
    // On the window's thread: the buttons and the status line from the navigation as it is now.
    void ApplyNavigation();

    int m_language { 0 };
    qelan::IBarComponent* m_navigationBar { nullptr };
    qelan::IBarComponent* m_statusBar { nullptr };
    qelan::IPushButton* m_buttons[4] { nullptr, nullptr, nullptr, nullptr };
    qelan::IStaticText* m_statusText { nullptr };
    int m_printerWidth { 0 };
    std::atomic<int> m_shownPage { 1 }; // these five are written from either thread
    std::atomic<int> m_pageCount { 0 };
    std::atomic<bool> m_documentComplete { false };
    std::wstring m_pageText;
    std::wstring m_statusWord;
    qelan::IWarningComponent* m_warningArea { nullptr };
    qelan::IComposedImage* m_previewImage { nullptr };
    bool m_metric { true };
    std::atomic<bool> m_warningShown { false };
    std::atomic<bool> m_attentionVisible { false };
    std::wstring m_warningMessage;
    std::unique_ptr<ProofPreviewComposer> m_composer;
    mutable std::mutex m_textLock; // the status and warning texts, written from either thread
};
