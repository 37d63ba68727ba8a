/*
 * Builds the driver dialog's own controls on the frame that MorvuiDialog provides. The constructor
 * sets titles and the options menu; the Add methods create controls in pane 2 and keep their
 * pointers, and the Update methods change those controls later, doing nothing while a pointer is
 * null. Texts and icons are looked up in ResourceManager by the dialog's language. The page-setup
 * list is a pop-up whose header item and choice callback are members, because both must last
 * beyond the call that opens it.
 */
#include "driver/DriverDialog.h"

#include <cstdio>

#include "toolkit/components/AnnotatedComponents.h"
#include "toolkit/components/MenuButton.h"
#include "toolkit/components/Panes.h"
#include "toolkit/components/TextAndImageComponents.h"
#include "core/UiLog.h"
#include "toolkit/factory/ComponentFactory.h"
#include "resources/NumberText.h"
#include "resources/ResourceManager.h"
#include "windows/HelpCallback.h"

namespace {

// Log lines written here carry the base dialog's name as their source, not DriverDialog.
const wchar_t* const kSource = L"MorvuiDialog";
// The help topic of the printing-preferences window.
const wchar_t* const kHelpTopic = L"M130244";

// The value is an icon id from Icon, or 0 for an item that shows text alone.
qelan::Item LineItem(int id, std::uint16_t value, const std::wstring& text)
{
    return qelan::Item(id, value, text, false, false, true);
}

// 100.0 -> "100", 100.5 -> "100.5".
std::wstring Factor(float value)
{
    // The largest float has 39 digits before the point, so with sign and one decimal it fits into
    // 64 characters.
    wchar_t text[64] = {};
    std::swprintf(text, std::size(text), L"%.1f", static_cast<double>(value));
    std::wstring result = text;
    // Rounding comes first, so 99.96 turns into "100.0" and then "100". The test needs a point as
    // separator, which is why the language's own separator is put in only afterwards, by
    // FormatScalingText.
    if (StringEndsWith(result, L".0"))
        result.resize(result.size() - 2);
    return result;
}

} // namespace

// The page-setup list's rows and its last row (the custom page sizes window) share one pop-up:
// a choice of the last row goes to the extra action, any other to the selection action.
class DriverDialog::ListChoice final : public qelan::ItemsChangedCallback {
public:
    // Both callbacks are borrowed and may be null; they have to outlive the pop-up that uses this
    // object.
    ListChoice(qelan::ItemsChangedCallback* selection, qelan::ItemsActionCallback* extra, int extraId)
        : m_selection(selection), m_extra(extra), m_extraId(extraId)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override
    {
        // Only the first item of the new value decides. A null event or an empty selection never
        // counts as the extra row and goes to the selection action.
        if (event && !event->newValue.empty() && event->newValue.front().id == m_extraId) {
            if (!m_extra)
                return 0;
            // This event lives on the stack and carries just the source, so the extra action can
            // use it during its Execute but must not keep its address.
            qelan::ActionEvent action;
            action.source = source;
            return m_extra->Execute(source, &action);
        }
        return m_selection ? m_selection->Execute(source, event) : 0;
    }

private:
    qelan::ItemsChangedCallback* m_selection;
    qelan::ItemsActionCallback* m_extra;
    int m_extraId;
};

DriverDialog::DriverDialog(const wchar_t* title, const std::wstring& printerModelKey, const std::wstring& userName,
    bool userMenu, qelan::ItemsActionCallback* okAction, qelan::ItemsActionCallback* cancelAction,
    qelan::ItemsActionCallback* optionsMenuAction, qelan::ItemsActionCallback* helpMenuAction,
    qelan::ItemsActionCallback* userMenuAction, int language)
    : MorvuiDialog(title, printerModelKey, userName, userMenu ? 1 : 0, okAction, nullptr, cancelAction, true, true,
        helpMenuAction, userMenuAction, language)
    , m_language(language)
    , m_helpCallback(std::make_unique<HelpCallback>(language, kHelpTopic))
{
    qelan::IMainDialog* main = GetMainDialog();
    if (!main)
        return;
    auto* northWest = dynamic_cast<qelan::IPane*>(main->GetPane(2));
    auto* south = dynamic_cast<qelan::IPane*>(main->GetPane(3));
    auto* southWest = dynamic_cast<qelan::IPane*>(main->GetPane(4));
    auto* southEast = dynamic_cast<qelan::IPane*>(main->GetPane(5));
    // The titles are all or nothing: if one pane is missing or is not an IPane, none of the four
    // is touched. The options menu below does not depend on this check.
    if (northWest && south && southWest && southEast) {
        for (qelan::IPane* pane : { northWest, south, southWest, southEast })
            pane->SetLayoutOption(false); // the panes' flag: off here, on in the soft proof
        northWest->SetTitle(Text(L"text.header.nw.driver"));
        southEast->SetTitle(Text(L"text.header.se"));
    }
    if (qelan::IMenuButton* options
        = qelan::CreateMenuButtonComponent(main->GetPane(1), 4, kOptionsMenuId, optionsMenuAction))
        options->SetItemText(Text(L"text.menu.advancedOptions"));
}

DriverDialog::~DriverDialog() = default;

// A missing manager or an unknown key gives an empty string; building a std::wstring from the null
// pointer would be undefined behaviour.
std::wstring DriverDialog::Text(const wchar_t* key) const
{
    const ResourceManager* texts = ResourceManager::GetInstance(m_language);
    const wchar_t* text = texts ? texts->GetText(key) : nullptr;
    return text ? text : L"";
}

// The fallback id 200 covers only a missing manager; what an unknown key gives is up to GetIconId.
std::uint16_t DriverDialog::Icon(const wchar_t* key) const
{
    const ResourceManager* texts = ResourceManager::GetInstance(m_language);
    return texts ? texts->GetIconId(key) : 200;
}

void DriverDialog::AddPageSetupButton(qelan::ItemsActionCallback* action, bool portrait, const std::wstring& text)
{
    qelan::IMainDialog* main = GetMainDialog();
    if (!main)
        return;
    const std::uint16_t icon
        = Icon(portrait ? L"icon.general.pageSetupPortrait" : L"icon.general.pageSetupLandscape");
    m_pageSetupButton = qelan::CreateAnnotatedComposedImageButtonComponent(
        main->GetPane(2), 11, kPageSetupButtonId, LineItem(kPageSetupButtonId, icon, L""), text, action);
}

void DriverDialog::UpdatePageSetupButton(bool portrait, const std::wstring& text)
{
    if (!m_pageSetupButton)
        return;
    // The text sits in the annotation and the icon in the item, so a change of orientation needs
    // both calls.
    m_pageSetupButton->SetAnnotation(text);
    m_pageSetupButton->SetItem(LineItem(kPageSetupButtonId,
        Icon(portrait ? L"icon.general.pageSetupPortrait" : L"icon.general.pageSetupLandscape"), L""));
}

void DriverDialog::AddLegendLink(const std::wstring& text, qelan::ItemsActionCallback* action, bool enabled)
{
    qelan::IMainDialog* main = GetMainDialog();
    if (!main)
        return;
    m_legendLink = qelan::CreateClickableTextComponent(main->GetPane(2), 12, kLegendLinkId, text, action);
    if (m_legendLink)
        m_legendLink->SetEnabled(enabled);
}

void DriverDialog::UpdateLegendLink(const std::wstring& text, bool enabled)
{
    if (!m_legendLink)
        return;
    m_legendLink->SetValue(qelan::ItemList { LineItem(0, 0, text) });
    m_legendLink->SetEnabled(enabled);
}

void DriverDialog::AddScalingTile(float scaleX, float scaleY, bool automatic, const std::wstring& printAreaText,
    qelan::ItemsActionCallback* printAreaAction)
{
    qelan::IMainDialog* main = GetMainDialog();
    if (!main)
        return;
    // Arrow and scale text share one item, so UpdateScalingTile has to pass the icon again even
    // when only the numbers change.
    m_scalingTile = qelan::CreateAnnotatedImageComponent(main->GetPane(2), 13, kScalingTileId,
        LineItem(kScalingTileId, Icon(L"icon.general.bigArrow"), FormatScalingText(scaleX, scaleY, automatic)));
    m_printAreaLink
        = qelan::CreateClickableTextComponent(main->GetPane(2), 14, kPrintAreaLinkId, printAreaText, printAreaAction);
}

void DriverDialog::UpdateScalingTile(float scaleX, float scaleY, bool automatic)
{
    if (m_scalingTile)
        m_scalingTile->SetItem(LineItem(
            kScalingTileId, Icon(L"icon.general.bigArrow"), FormatScalingText(scaleX, scaleY, automatic)));
}

void DriverDialog::UpdatePrintAreaLink(const std::wstring& text)
{
    if (m_printAreaLink)
        m_printAreaLink->SetValue(qelan::ItemList { LineItem(0, 0, text) });
}

void DriverDialog::AddSoftProofButton(qelan::ItemsActionCallback* action, const std::wstring& text, bool enabled)
{
    qelan::IMainDialog* main = GetMainDialog();
    if (!main)
        return;
    m_softProofButton = qelan::CreateAnnotatedComposedImageButtonComponent(main->GetPane(2), 15, kSoftProofButtonId,
        LineItem(kSoftProofButtonId, Icon(L"icon.general.softProofMode"), L""), text, action);
    if (m_softProofButton)
        m_softProofButton->SetEnabled(enabled);
}

void DriverDialog::UpdateSoftProofButton(const std::wstring& text, bool enabled)
{
    if (!m_softProofButton)
        return;
    m_softProofButton->SetAnnotation(text);
    m_softProofButton->SetEnabled(enabled);
}

void DriverDialog::OpenPageSetupList(const qelan::ItemList& entries, qelan::ItemsChangedCallback* selection,
    qelan::ItemsActionCallback* extra, const qelan::ActionEvent& anchor)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Opening up page setup list");
    const std::wstring title = Text(L"text.general.pageSetup");
    m_listHeader = std::make_unique<qelan::Item>(
        LineItem(0, Icon(L"icon.general.infoHeaderIcon"), Text(L"text.general.pageSetup.listHeader")));
    const qelan::IDialogHeaderProperties header(
        LineItem(0, Icon(L"icon.pagesize.listdialog"), title), nullptr, m_helpCallback.get());
    qelan::IMainDialog* main = GetMainDialog();
    if (!main)
        return;
    // The extra row follows the entries; it takes an id no entry has (entries count up from 500).
    qelan::ItemList items = entries;
    // Starting at 0 and taking the minimum of id - 1 ends below every entry's id. Entries 500 and
    // 501 leave it at 0; an entry with id 0 would push it to -1.
    int extraId = 0;
    for (const qelan::Item& item : items)
        extraId = std::min(extraId, item.id - 1);
    items.push_back(LineItem(extraId, 0, Text(L"text.general.customPageSize.simpleAdd")));
    // The id given here must be the one of the row just added, as ListChoice recognises the row by
    // it. Assigning the new object deletes the choice callback of the previous list.
    m_listChoice = std::make_unique<ListChoice>(selection, extra, extraId);
    main->OpenInfoListPopup(header, anchor, *m_listHeader, std::move(items), m_listChoice.get());
}

void DriverDialog::ClosePageSetupList()
{
    UiLog::Write(UiLog::kTrace, kSource, L"Closing page setup list");
    // The pop-up was given a reference to the header item, so it is closed before the item is
    // freed. The choice callback stays until the next list replaces it, so closing the list from
    // inside its Execute does not delete the running object.
    if (qelan::IMainDialog* main = GetMainDialog())
        main->ClosePopup();
    m_listHeader.reset();
}

std::wstring DriverDialog::FormatScalingText(float scaleX, float scaleY, bool automatic) const
{
    // Automatic scaling ignores both factors, so callers may pass any values for them.
    if (automatic)
        return Text(L"text.general.auto") + L" %";
    const std::wstring x = LocalizeDecimalSeparator(Factor(scaleX), m_language);
    const std::wstring y = LocalizeDecimalSeparator(Factor(scaleY), m_language);
    // The shown texts are compared, not the floats: 50.02 and 49.98 both read "50" and take the
    // single-number form, while 100 and 100.5 differ and are shown as a pair.
    if (x == y)
        return ResourceManager::FormatText(Text(L"text.scaling.custom.iso"), { x });
    return ResourceManager::FormatText(Text(L"text.scaling.custom.aniso"), { x, y });
}
