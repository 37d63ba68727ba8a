#include "driver/PageSetupList.h"

#include <cwchar>
#include <new>

#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "driver/DriverPresenter.h"
#include "resources/UiConstants.h"
#include "settings/CustomPageSize.h"
#include "view/PaperSizeText.h"

// Both failures are thrown as MorvuiException values, not as pointers to one: every handler of
// the dialogs catches MorvuiException by reference, so a thrown pointer would pass them all and
// end the process (and the exception object would leak).
std::unique_ptr<PageSizeListEntry> CreatePageSizeEntry(int id, std::uint16_t iconId, const std::wstring& text,
    bool selected, int formatId, int orientation, const std::wstring& name, std::uint64_t size)
{
    auto item = std::unique_ptr<qelan::Item>(new (std::nothrow) qelan::Item(id, iconId, text, selected, false, true));
    if (!item)
        throw MorvuiException("Qelan Item for Page Size List could not be created. Out of memory?");
    auto entry = std::unique_ptr<PageSizeListEntry>(new (std::nothrow) PageSizeListEntry);
    if (!entry)
        throw MorvuiException("Composed Item for Page Size List could not be created. Out of memory?");
    entry->item = std::move(item);
    entry->values[ui_const::kPageSize] = std::to_wstring(formatId);
    entry->values[ui_const::kPageOrientation] = std::to_wstring(orientation);
    if (formatId == kCustomPageSizeFormat) {
        entry->values[ui_const::kPageSizeName] = name;
        entry->values[ui_const::kPageSizeWidth] = std::to_wstring(static_cast<std::uint32_t>(size & 0xFFFFFFFFu));
        entry->values[ui_const::kPageSizeHeight] = std::to_wstring(static_cast<std::uint32_t>(size >> 32));
    }
    entry->name = name;
    return entry;
}

void AddStandardPageSizeEntry(const PaperSizeText& texts, PageSizeEntries& entries, int& counter, int orientation,
    int currentOrientation, int formatId, int currentFormatId)
{
    const bool selected = formatId == currentFormatId && orientation == currentOrientation;
    entries.push_back(CreatePageSizeEntry(counter, texts.GetOrientationIcon(orientation),
        texts.FormatName(formatId, orientation), selected, formatId, orientation, L"", 0));
    ++counter;
}

void AddCustomPageSizeEntry(const PaperSizeText& texts, PageSizeEntries& entries, const vexa::ICustomPageSize& size,
    int& counter, int orientation, int currentOrientation, int currentFormatId, const std::wstring& currentName,
    const std::wstring& name)
{
    const bool selected
        = currentFormatId == kCustomPageSizeFormat && orientation == currentOrientation && currentName == name;
    entries.push_back(CreatePageSizeEntry(counter, texts.GetOrientationIcon(orientation),
        texts.FormatDimensions(size, orientation), selected, kCustomPageSizeFormat, orientation, name, 0));
    ++counter;
}

PageSetupChangeCallback::PageSetupChangeCallback(DriverPresenter* presenter, PageSizeEntries entries)
    : m_presenter(presenter), m_entries(std::move(entries))
{
}

int PageSetupChangeCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<qelan::ItemList>* event)
{
    const std::wstring source = L"PageSetupChangeCallback";
    UiLog::Write(UiLog::kTrace, source, L"Executing event");
    std::map<std::wstring, std::wstring> values;
    std::wstring name;
    if (event && !event->newValue.empty()) {
        const qelan::Item& chosen = event->newValue.front();
        for (const auto& entry : m_entries) {
            if (entry && entry->item && *entry->item == chosen) {
                values = entry->values;
                name = entry->name;
            }
        }
    }
    const auto size = values.find(ui_const::kPageSize);
    const auto orientation = values.find(ui_const::kPageOrientation);
    if (size == values.end() || orientation == values.end())
        UiLog::Write(UiLog::kAbsorbed, source, L"Value arguments are invalid");
    else if (m_presenter)
        m_presenter->ApplyCustomPageSize(static_cast<int>(std::wcstol(size->second.c_str(), nullptr, 10)),
            static_cast<int>(std::wcstol(orientation->second.c_str(), nullptr, 10)), name);
    if (m_presenter)
        m_presenter->ClosePageSetupList();
    // One choice per opening: the next opening makes a new action.
    m_entries.clear();
    return 0;
}
