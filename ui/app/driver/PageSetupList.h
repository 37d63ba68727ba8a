#pragma once
// The page-setup list: every allowed standard format and every custom page size in portrait and
// landscape, and the job's user-defined size when it uses one; a choice sets page size and
// orientation in one step.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/components/Widget.h"

class DriverPresenter;
namespace vexa {
class ICustomPageSize;
}
class PaperSizeText;

struct PageSizeListEntry {
    std::unique_ptr<qelan::Item> item;
    // "pageSize", "pageOrientation"; for a custom size also "pageSizeName", "pageSizeWidth",
    // "pageSizeHeight".
    std::map<std::wstring, std::wstring> values;
    std::wstring name;
};
using PageSizeEntries = std::vector<std::unique_ptr<PageSizeListEntry>>;

// The first entry id of a list.
inline constexpr int kFirstPageSizeEntryId = 500;
inline constexpr int kCustomPageSizeFormat = 2;
inline constexpr int kUserDefinedPageSizeFormat = 81;

// size: width in the low 32 bits, height in the high 32 bits.
std::unique_ptr<PageSizeListEntry> CreatePageSizeEntry(int id, std::uint16_t iconId, const std::wstring& text,
    bool selected, int formatId, int orientation, const std::wstring& name, std::uint64_t size);

void AddStandardPageSizeEntry(const PaperSizeText& texts, PageSizeEntries& entries, int& counter, int orientation,
    int currentOrientation, int formatId, int currentFormatId);
void AddCustomPageSizeEntry(const PaperSizeText& texts, PageSizeEntries& entries, const vexa::ICustomPageSize& size,
    int& counter, int orientation, int currentOrientation, int currentFormatId, const std::wstring& currentName,
    const std::wstring& name);

// The selection action of one opening of the list: applies the chosen entry, closes the list
// and releases its entries.
class PageSetupChangeCallback final : public qelan::ItemsChangedCallback {
public:
    PageSetupChangeCallback(DriverPresenter* presenter, PageSizeEntries entries);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;
    const PageSizeEntries& GetEntries() const { return m_entries; }

private:
    DriverPresenter* m_presenter { nullptr };
    PageSizeEntries m_entries;
};
