#include "softproof/view/SoftProofDialog.h"

#include "toolkit/components/Bars.h"
#include "toolkit/components/Component.h"
#include "toolkit/components/Panes.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/layout/PaneLayouts.h"
#include "resources/ResourceManager.h"

namespace {

// Positions inside the north-west pane.
constexpr int kPreviewPosition = 18;
constexpr int kWarningPosition = 19;
constexpr int kNavigationPosition = 20;
constexpr int kStatusTextPosition = 21;
constexpr int kStatusBarPosition = 22;

// Draws the thumbnail on a medium as wide as the inked area, under a bar as wide as the printer,
// scaled to the preview image.
class ThumbnailComposer final : public ProofPreviewComposer {
public:
    void Clear(qelan::IComposedImage& image, qelan::IWarningComponent*, bool fromWorker) override
    {
        if (fromWorker)
            image.PostClearItems();
        else
            image.ClearItems();
    }

    void Compose(qelan::IComposedImage& image, qelan::IWarningComponent*, const std::wstring& thumbnail,
        const ProofPreviewDescription& description, int printerWidth, bool, bool fromWorker) override
    {
        constexpr int kArea = 200; // pixels for the widest of printer and page
        const int widest = std::max({ printerWidth, description.inkedWidth, 1 });
        auto scale = [&](int micrometres) { return static_cast<int>(static_cast<long long>(micrometres) * kArea / widest); };
        const int pageWidth = std::max(scale(description.inkedWidth), 1);
        const int pageLength = std::max(scale(description.inkedLength), 1);
        const qelan::RECT printer { 0, 0, std::max(scale(printerWidth), pageWidth), 8 };
        const qelan::RECT medium { 0, 10, pageWidth, 10 + pageLength };
        auto rect = [&](const qelan::RECT& r, plat::Gdiplus::ARGB fill, plat::Gdiplus::ARGB border) {
            if (fromWorker)
                image.PostAddRectangle(r, fill, border, 1);
            else
                image.AddRectangle(r, fill, border, 1);
        };
        rect(printer, 0xFF606060, 0xFF303030);
        rect(medium, 0xFFFFFFFF, 0xFF808080);
        if (thumbnail.empty())
            return;
        if (fromWorker)
            image.PostAddImageFromFile(thumbnail, medium, nullptr);
        else
            image.AddImageFromFile(thumbnail, medium, nullptr);
    }

    void Draw(qelan::IComposedImage& image, qelan::IWarningComponent*, bool fromWorker) override
    {
        if (fromWorker)
            image.PostRedraw();
        else
            image.Redraw();
    }
};

} // namespace

SoftProofDialog::SoftProofDialog(const wchar_t* title, std::wstring printerModelKey, std::wstring userName,
    int userMenu, qelan::ItemsActionCallback* okAction, qelan::ItemsActionCallback* passwordPrintAction,
    qelan::ItemsActionCallback* cancelAction, int printerWidth, bool accountingPage, bool accountingComplete,
    qelan::ItemsActionCallback* helpMenuCallback, qelan::ItemsActionCallback* userMenuCallback, int language,
    bool metric)
    : MorvuiDialog(title, std::move(printerModelKey), std::move(userName), userMenu, okAction, passwordPrintAction,
          cancelAction, accountingPage, accountingComplete, helpMenuCallback, userMenuCallback, language)
    , m_language(language)
    , m_printerWidth(printerWidth)
    , m_metric(metric)
    , m_composer(std::make_unique<ThumbnailComposer>())
{
    if (!GetMainDialog())
        return;
    qelan::IPane* panes[4] {};
    for (int i = 0; i < 4; ++i) {
        panes[i] = dynamic_cast<qelan::IPane*>(GetPane(i + 2));
        if (!panes[i])
            return;
    }
    for (qelan::IPane* pane : panes)
        pane->SetLayoutOption(true);
    // The tile panes' cards drop their pictures while the tiles are shown, so that the tiles start
    // under them.
    for (qelan::IPane* pane : { panes[2], panes[3] })
        if (auto* component = dynamic_cast<qelan::PaneComponent*>(pane); component && component->GetLayoutManager())
            component->GetLayoutManager()->SetCardMode(true);
    panes[0]->SetTitle(Text(L"text.header.nw.softproof"));
    panes[3]->SetTitle(Text(L"text.header.se"));
}

SoftProofDialog::~SoftProofDialog() = default;

std::wstring SoftProofDialog::Text(const wchar_t* key) const
{
    const ResourceManager* texts = ResourceManager::GetInstance(m_language);
    const wchar_t* text = texts ? texts->GetText(key) : nullptr;
    return text ? text : L"";
}

void SoftProofDialog::BuildNavigation(qelan::ItemsActionCallback* first, qelan::ItemsActionCallback* previous,
    qelan::ItemsActionCallback* next, qelan::ItemsActionCallback* last, qelan::ItemsActionCallback* warning,
    qelan::ItemsActionCallback* help)
{
    qelan::IWidget* pane = GetMainDialog() ? GetPane(2) : nullptr;
    if (!pane)
        return;
    const ResourceManager* resources = ResourceManager::GetInstance(m_language);
    auto icon = [&](const wchar_t* key) -> std::uint16_t { return resources ? resources->GetIconId(key) : 200; };

    m_navigationBar = qelan::CreateToolbar(pane, kNavigationPosition, kNavigationBarId);
    if (m_navigationBar) {
        struct Row {
            int id;
            const wchar_t* text;
            const wchar_t* icon;
            qelan::ItemsActionCallback* callback;
        };
        const Row rows[4] = {
            { kFirstPageId, L"text.general.preview.firstPage", L"icon.go-first", first },
            { kPreviousPageId, L"text.general.preview.previousPage", L"icon.go-previous", previous },
            { kNextPageId, L"text.general.preview.nextPage", L"icon.go-next", next },
            { kLastPageId, L"text.general.preview.lastPage", L"icon.go-last", last },
        };
        bool all = true;
        for (int i = 0; i < 4; ++i) {
            const qelan::Item item(rows[i].id, icon(rows[i].icon), Text(rows[i].text));
            m_buttons[i] = m_navigationBar->AddButton(qelan::PushButtonFactoryTool(rows[i].id, &item, rows[i].callback));
            all = all && m_buttons[i];
        }
        if (all) {
            for (int i = 0; i < 4; ++i) {
                m_buttons[i]->SetEnabled(false);
                m_buttons[i]->SetName(Text(rows[i].text));
            }
        }
    }

    m_statusBar = qelan::CreateToolbar(pane, kStatusBarPosition, kStatusBarId);
    if (m_statusBar) {
        const qelan::Item attention(kAttentionId, icon(L"icon.softproof.attention"), L"Warning");
        const qelan::Item info(kInfoId, icon(L"icon.softproof.info"), L"Info");
        m_statusBar->AddButton(qelan::PushButtonFactoryTool(kAttentionId, &attention, warning));
        m_statusBar->AddButton(qelan::PushButtonFactoryTool(kInfoId, &info, help));
        m_statusBar->HideButton(kAttentionId);
    }
    m_statusText = qelan::CreateStaticTextComponent(pane, kStatusTextPosition, kStatusTextId, L"", 0);
    {
        std::lock_guard lock(m_textLock);
        m_statusWord = Text(L"text.general.softproof.loading");
    }
    RefreshStatusLabel();
}

void SoftProofDialog::BuildPreviewArea(qelan::ItemsActionCallback* warningDialoguette)
{
    auto* pane = dynamic_cast<qelan::IPane*>(GetMainDialog() ? GetPane(2) : nullptr);
    if (!pane)
        return;
    pane->SetLayoutOption(true);
    m_previewImage = qelan::CreateComposedImageComponent(pane, kPreviewPosition, kPreviewImageId);
    m_warningArea = qelan::CreateWarningComponent(pane, kWarningPosition, kWarningAreaId, {}, warningDialoguette);
    if (m_warningArea)
        m_warningArea->SetVisibleSilently(m_warningShown);
}

void SoftProofDialog::UpdateNavigation(int shownPage, int pageCount, bool documentComplete, bool fromWorker)
{
    if (shownPage > 0)
        m_shownPage = shownPage;
    m_pageCount = pageCount;
    m_documentComplete = documentComplete;
    const int shown = m_shownPage.load();
    if (!GetMainDialog())
        return;
    {
        std::lock_guard lock(m_textLock);
        m_pageText = Text(L"text.general.softproof.page") + L" " + std::to_wstring(shown) + L" / "
            + std::to_wstring(pageCount);
        if (documentComplete)
            m_statusWord = Text(L"text.general.softproof.complete");
    }
    // A worker's values can be older than the window's own by the time the window's thread
    // carries them out (handed over before the window was built, they are replayed after its run
    // showed the start page): that thread applies the navigation as it is then.
    auto* carrier = dynamic_cast<qelan::Component*>(m_statusText);
    if (!carrier)
        carrier = dynamic_cast<qelan::Component*>(m_buttons[0]);
    if (!fromWorker)
        ApplyNavigation();
    else if (carrier)
        carrier->RunOnWindowThread([this] { ApplyNavigation(); });
}

void SoftProofDialog::ApplyNavigation()
{
    const int shown = m_shownPage.load();
    const int pageCount = m_pageCount.load();
    const bool documentComplete = m_documentComplete.load();
    if (m_buttons[0] && m_buttons[1] && m_buttons[2] && m_buttons[3]) {
        const bool enabled[4] = { shown > 1, shown > 1, shown < pageCount, documentComplete && shown < pageCount };
        for (int i = 0; i < 4; ++i)
            m_buttons[i]->SetEnabled(enabled[i]);
    }
    {
        std::lock_guard lock(m_textLock);
        m_pageText = Text(L"text.general.softproof.page") + L" " + std::to_wstring(shown) + L" / "
            + std::to_wstring(pageCount);
    }
    RefreshStatusLabel();
}

std::wstring SoftProofDialog::GetStatusText() const
{
    std::lock_guard lock(m_textLock);
    return m_pageText + L" (" + m_statusWord + L") ";
}

void SoftProofDialog::RefreshStatusLabel(bool fromWorker)
{
    if (!m_statusText)
        return;
    const std::wstring text = GetStatusText();
    if (fromWorker)
        m_statusText->SetTextAsync(text);
    else
        m_statusText->SetValue(text);
}

void SoftProofDialog::SetAttentionVisible(bool visible, bool fromWorker)
{
    m_attentionVisible = visible;
    if (!m_statusBar)
        return;
    if (fromWorker)
        visible ? m_statusBar->PostShowButton(kAttentionId) : m_statusBar->PostHideButton(kAttentionId);
    else
        visible ? m_statusBar->ShowButton(kAttentionId) : m_statusBar->HideButton(kAttentionId);
}

void SoftProofDialog::ShowWarning(const std::wstring& message, bool fromWorker, bool warningShown)
{
    m_warningShown = warningShown;
    {
        std::lock_guard lock(m_textLock);
        m_warningMessage = message;
    }
    if (m_warningArea && m_statusBar) {
        qelan::ItemList items { qelan::Item(0, 0, Text(L"text.general.title.warning")), qelan::Item(1, 0, message) };
        if (fromWorker)
            m_warningArea->PostValue(std::move(items));
        else
            m_warningArea->SetValue(std::move(items));
        SetAttentionVisible(true, fromWorker);
    }
    RefreshStatusLabel(fromWorker);
}

void SoftProofDialog::ClearWarning(bool fromWorker)
{
    m_warningShown = false;
    {
        std::lock_guard lock(m_textLock);
        m_warningMessage.clear();
    }
    SetAttentionVisible(false, fromWorker);
    RefreshStatusLabel(fromWorker);
}

std::wstring SoftProofDialog::GetWarningMessage() const
{
    std::lock_guard lock(m_textLock);
    return m_warningMessage;
}

void SoftProofDialog::SetWarningShown(bool shown)
{
    m_warningShown = shown;
    if (!m_warningArea)
        return;
    if (m_previewImage)
        m_previewImage->Redraw();
    m_warningArea->SetVisible(shown);
    m_warningArea->Refresh();
}

void SoftProofDialog::ClearPreview(bool fromWorker)
{
    if (m_previewImage && m_composer)
        m_composer->Clear(*m_previewImage, m_warningArea, fromWorker);
}

void SoftProofDialog::ComposePagePreview(const std::wstring& thumbnail, const ProofPreviewDescription& description,
    bool fromWorker)
{
    if (m_previewImage && m_composer)
        m_composer->Compose(
            *m_previewImage, m_warningArea, thumbnail, description, m_printerWidth, m_metric, fromWorker);
}

void SoftProofDialog::ShowPreview(bool fromWorker)
{
    if (m_warningArea) {
        if (fromWorker)
            m_warningArea->SetVisibleSilently(m_warningShown);
        else
            m_warningArea->SetVisible(m_warningShown);
        if (fromWorker)
            m_warningArea->PostRefresh();
    }
    if (m_previewImage && m_composer)
        m_composer->Draw(*m_previewImage, m_warningArea, fromWorker);
}

void SoftProofDialog::SetPreviewResized(std::function<void()> callback)
{
    if (m_previewImage)
        m_previewImage->SetResizedCallback(std::move(callback));
}

void SoftProofDialog::SetPreviewComposer(std::unique_ptr<ProofPreviewComposer> composer)
{
    m_composer = std::move(composer);
}

qelan::IPushButton* SoftProofDialog::GetNavigationButton(int kind) const
{
    return kind >= 0 && kind < 4 ? m_buttons[kind] : nullptr;
}
