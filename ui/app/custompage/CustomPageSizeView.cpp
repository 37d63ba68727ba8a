#include "custompage/CustomPageSizeView.h"

#include "toolkit/components/Bars.h"
#include "toolkit/factory/ComponentFactory.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "toolkit/windows/CustomPageSizesDialog.h"

namespace {

// Images of the toolbar buttons.
constexpr int kDeleteImage = 160, kImportImage = 5828, kExportImage = 5834, kShareImage = 5792,
              kUnShareImage = 5798;

} // namespace

CustomPageSizeView::CustomPageSizeView(ResourceManager* resources, const CustomPageSizeViewSetup& setup,
                                       qelan::IDialog* parent)
    : m_resources(resources)
    , m_help(std::make_unique<HelpCallback>(setup.language, ui_const::kHelpCustomPageSizes))
{
    auto text = [this](const wchar_t* key) { return m_resources ? m_resources->Text(key) : std::wstring(); };
    const int icon = m_resources ? m_resources->GetIconId(L"icon.customPageSize.window") : 0;
    m_dialog = qelan::CreateCustomPageSizesSecondaryDialog(icon, setup.title, text(L"text.general.close"),
                                                           &m_closeAction, parent);
    if (!m_dialog)
        return;
    m_dialog->SetCaptionButtonVisible(1, true);
    m_dialog->SetCaptionButtonCallback(1, m_help.get());
    m_dialog->SetCaptionButtonVisible(3, true);
    m_dialog->SetCaptionButtonCallback(3, &m_closeAction);
    qelan::IPane* pane = m_dialog->GetPane(11);
    if (!pane)
        return;
    pane->SetTitle(text(L"text.customSize.sizeList"));

    auto field = [&](unsigned labelPosition, int labelId, const wchar_t* label, unsigned position, int id,
                     qelan::TextChangedCallback* callback) -> qelan::IEditBoxComponent* {
        if (!qelan::CreateStaticTextComponent(pane, labelPosition, labelId, text(label), 3) || !callback)
            return nullptr;
        return qelan::CreateEditBoxComponent(pane, position, id, L"", callback);
    };
    m_width = field(104, kWidthLabel, L"text.general.width", 105, kWidth, setup.widthCallback);
    if (m_width) {
        m_width->SetHint(setup.unitText);
        m_width->SetName(setup.widthRange);
    }
    m_length = field(107, kLengthLabel, L"text.general.length", 108, kLength, setup.lengthCallback);
    if (m_length) {
        m_length->SetHint(setup.unitText);
        m_length->SetName(setup.lengthRange);
    }
    m_name = field(109, kNameLabel, L"text.general.name", 110, kName, setup.nameCallback);
    if (setup.saveAction)
        if ((m_save = qelan::CreatePushButtonComponent(pane, 111, kSave, setup.saveAction)))
            m_save->SetItem(qelan::Item(0, 0, text(L"text.general.save")));

    qelan::MultipleItem header { { text(L"text.general.name"), text(L"text.general.width"),
                                   text(L"text.general.length"),
                                   setup.mayWriteShared ? text(L"text.general.shared") : std::wstring() },
                                 0, L"" };
    if (setup.listCallback) {
        m_list = qelan::CreateMultiColumnListComponent(pane, 113, kList, header, 4, setup.rows, setup.listCallback, 0);
        if (auto* list = dynamic_cast<qelan::MultiColumnListComponent*>(m_list))
            list->SetColumnWidthPercentages({ 40, 25, 25, 10 });
    }

    qelan::IBarComponent* bar = qelan::CreateToolbar(pane, 112, kToolbar);
    if (!bar)
        return;
    auto button = [&](int id, int image, const wchar_t* key, qelan::ItemsActionCallback* action) {
        return action ? qelan::CreateBarPushButton(bar, id, qelan::Item(0, static_cast<std::uint16_t>(image), text(key)),
                                                   action)
                      : nullptr;
    };
    m_delete = button(kDelete, kDeleteImage, L"text.general.delete", setup.deleteAction);
    m_import = button(kImport, kImportImage, L"text.general.import", setup.importAction);
    m_export = button(kExport, kExportImage, L"text.general.exportAll", setup.exportAction);
    if (setup.mayWriteShared) {
        m_share = button(kShare, kShareImage, L"text.general.share", setup.shareAction);
        m_unshare = button(kUnShare, kUnShareImage, L"text.general.unshare", setup.unshareAction);
    }
}

CustomPageSizeView::~CustomPageSizeView() { qelan::DestroyCustomPageSizesSecondaryDialog(m_dialog); }

std::wstring CustomPageSizeView::GetWidthText() const { return m_width ? m_width->GetValue() : std::wstring(); }
std::wstring CustomPageSizeView::GetLengthText() const { return m_length ? m_length->GetValue() : std::wstring(); }
std::wstring CustomPageSizeView::GetNameText() const { return m_name ? m_name->GetValue() : std::wstring(); }

void CustomPageSizeView::SetFields(const std::wstring& width, const std::wstring& length, const std::wstring& name)
{
    if (m_width)
        m_width->SetValue(width == L"-1" ? std::wstring() : width);
    if (m_length)
        m_length->SetValue(length == L"-1" ? std::wstring() : length);
    if (m_name)
        m_name->SetValue(name);
}

void CustomPageSizeView::SetRows(const qelan::RowList& rows)
{
    if (m_list)
        m_list->SetValue(rows);
}

void CustomPageSizeView::Enable(qelan::IPushButton* button, bool enabled)
{
    if (button)
        button->SetEnabled(enabled);
}

void CustomPageSizeView::EnableSave(bool enabled) { Enable(m_save, enabled); }
void CustomPageSizeView::EnableDelete(bool enabled) { Enable(m_delete, enabled); }
void CustomPageSizeView::EnableShare(bool enabled) { Enable(m_share, enabled); }
void CustomPageSizeView::EnableUnShare(bool enabled) { Enable(m_unshare, enabled); }

int CustomPageSizeView::ShowModal() { return m_dialog ? m_dialog->ShowModal() : 2; }

qelan::IPushButton* CustomPageSizeView::GetButton(int id) const
{
    switch (id) {
    case kSave: return m_save;
    case kDelete: return m_delete;
    case kShare: return m_share;
    case kUnShare: return m_unshare;
    case kImport: return m_import;
    case kExport: return m_export;
    default: return nullptr;
    }
}
