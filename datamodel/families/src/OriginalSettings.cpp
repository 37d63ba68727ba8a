#include "families/OriginalSettings.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "device/PrinterConfig.h"
#include "families/DevModeConversions.h"
#include "families/JobDevMode.h"
#include "families/Utf8Text.h"
#include "settings/JobLayoutSwitchSettings.h"
#include "settings/PagePlacementSettings.h"
#include "settings/PrinterDefaultSettings.h"
#include "settings/SettingsFromDocument.h"
#include "units/FormatService.h"
#include "units/PageSizeFiltering.h"
#include "units/PaperSizeAlgorithm.h"

#include "FamilyRows.h"
#include "FamilySupport.h"

namespace vexa {

namespace {

using namespace family_support;

constexpr const wchar_t* kFamily = L"OriginalSettings";
constexpr const wchar_t* kLoadFailure = L"OriginalSettings: load of original settings cannot be done.";

// A value the setting would refuse fails before anything is changed.
template <class T>
void CheckAllowed(const IDiscreteSetting<T>* setting, T value)
{
    if (!Contains(setting->getAllowedValues(), value))
        throw InvalidValue();
}

CSmartPtr<dm::COriginal> OriginalElement(PrinterConfig& config)
{
    CSmartPtr<dm::CPrinterSettings> document = config.deviceConfig().fixedDeviceConfig().getPrinterSettings();
    return Need(Need(Need(document)->GetEditableSettings())->GetOriginal());
}

// The user's filter as the page-size lists use it: one that admits no group (nothing stored yet,
// or every group off) admits ISO A and ISO B, so a list is never without standard formats.
PageSizeFiltering ListFilter(const PageSizeFiltering& stored)
{
    for (std::size_t group = 0; group < PageSizeFilterGroupNames.size(); ++group)
        if (stored.IsAdmitted(static_cast<std::int32_t>(group)))
            return stored;
    PageSizeFiltering filter = stored;
    filter.SetAdmitted(0, true);
    filter.SetAdmitted(1, true);
    return filter;
}

// The format a DEVMODE paper number names: a standard format (ANY when the map lacks its
// number), CUSTOM or USER_DEFINED. A Windows paper or an invalid number throws.
FormatId FormatOfPaperNumber(plat::SHORT paperNumber)
{
    try {
        const std::uint16_t index = PaperSizeAlgorithm::Instance().GetFormatIndex(paperNumber);
        return static_cast<FormatId>(mediaSizeFromDevMode(index));
    } catch (const CustomPaperIndex&) {
        return E::FORMAT_ID_ENUM_CUSTOM;
    } catch (const UserDefinedIndex&) {
        return E::FORMAT_ID_ENUM_USER_DEFINED;
    }
}

std::uint16_t CustomIndexOf(plat::SHORT paperNumber)
{
    return PaperSizeAlgorithm::Instance().GetCustomIndex(static_cast<std::uint16_t>(paperNumber));
}

std::vector<std::int32_t> Ids(const std::vector<FormatId>& values)
{
    return std::vector<std::int32_t>(values.begin(), values.end());
}

E::ORIENTATION_ENUM OrientationOf(plat::SHORT value)
{
    return value == 1 ? E::ORIENTATION_ENUM_PORTRAIT : E::ORIENTATION_ENUM_LANDSCAPE;
}

// A custom page size as a tree carries it.
struct NamedSize {
    std::wstring name;
    double width { 0.0 };
    double length { 0.0 };
};

// A tree writes the empty name as "0" beside a standard format, where the name is not used, and
// as the empty text beside CUSTOM, where "0" is a name a user can give.
std::wstring NameText(FormatId format, const std::wstring& name)
{
    if (format == E::FORMAT_ID_ENUM_CUSTOM && name.empty())
        return std::wstring();
    return encodeUtf8Text(name);
}

// `named`: the tree's format is CUSTOM, so "0" is the name "0", not the empty name.
NamedSize ReadNamedSize(const SettingsFamily::Tree& t, const wchar_t* path, const ICustomPageSize& current, bool named)
{
    const std::wstring base(path);
    NamedSize size { current.GetName(), current.GetWidth(), current.GetLength() };
    if (const auto name = t.get_optional<std::wstring>(base + L".name")) {
        size.name = decodeUtf8Text(*name);
        if (!named && size.name == L"0")
            size.name.clear();
    }
    size.width = tv::readValue<double>(t, (base + L".width").c_str(), size.width);
    size.length = tv::readValue<double>(t, (base + L".length").c_str(), size.length);
    return size;
}

bool IsBlank(const std::wstring& name)
{
    return std::all_of(name.begin(), name.end(),
        [](wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); });
}

// The name a tree gives a user-defined size that has none: its width and length in millimetres,
// to a tenth ("420 x 594 mm", "609.6 x 914.4 mm"). The printer's store takes no unnamed entry, so
// a tree holding the size without a name could not be loaded again.
std::wstring SizeName(double width, double length)
{
    auto millimetres = [](double micrometres) {
        wchar_t text[32];
        std::swprintf(text, std::size(text), L"%.1f", std::round(micrometres / 100.0) / 10.0);
        std::wstring number(text);
        if (number.size() > 2 && number.compare(number.size() - 2, 2, L".0") == 0)
            number.resize(number.size() - 2);
        return number;
    };
    return millimetres(width) + L" x " + millimetres(length) + L" mm";
}

// The entries a tree load writes to the custom page size store, as they were before: unless the
// load commits, they are put back (an entry the load added is deleted) when this goes.
class StoreChanges {
public:
    explicit StoreChanges(ICustomPageSizeConfig& store) : m_store(store) { }
    StoreChanges(const StoreChanges&) = delete;
    StoreChanges& operator=(const StoreChanges&) = delete;
    ~StoreChanges()
    {
        for (auto entry = m_before.rbegin(); entry != m_before.rend(); ++entry) {
            try {
                if (!entry->held) {
                    m_store.DeleteLocal({ entry->name });
                    continue;
                }
                m_store.Modify(entry->name.c_str(), &entry->width, &entry->length);
                if (entry->shared)
                    m_store.Share({ entry->name });
            } catch (...) {
                // Nothing leaves a destructor; the store keeps what it could not take back.
            }
        }
    }

    // Before the entry `name` is written.
    void remember(const std::wstring& name)
    {
        Before before { name };
        if (m_store.Exists(name.c_str())) {
            const ICustomPageSize* entry = m_store.GetCustomPageSize(name.c_str());
            before = { name, true, entry->IsShared(), entry->GetWidth(), entry->GetLength() };
        }
        m_before.push_back(before);
    }
    void commit() { m_before.clear(); }

private:
    struct Before {
        std::wstring name;
        bool held { false };
        bool shared { false };
        double width { 0 };
        double length { 0 };
    };
    ICustomPageSizeConfig& m_store;
    std::vector<Before> m_before;
};

// Adds or updates the size in the store (an entry that already holds it is left alone, so a
// shared entry stays shared) and gives back a copy of the stored entry. Nothing for a blank name.
std::optional<CustomPageSize> StoreCustomPageSize(
    ICustomPageSizeConfig& store, StoreChanges& changes, const NamedSize& size)
{
    if (IsBlank(size.name))
        return std::nullopt;
    const bool held = store.Exists(size.name.c_str())
        && store.GetCustomPageSize(size.name.c_str())->GetWidth() == size.width
        && store.GetCustomPageSize(size.name.c_str())->GetLength() == size.length;
    if (!held) {
        changes.remember(size.name);
        store.Modify(size.name.c_str(), &size.width, &size.length);
    }
    return CustomPageSize(*store.GetCustomPageSize(size.name.c_str()));
}

void CopyInto(ICustomPageSize& target, const ICustomPageSize& source)
{
    target.SetName(source.GetName());
    target.SetWidth(source.GetWidth());
    target.SetLength(source.GetLength());
    target.SetIndex(source.GetIndex());
}

// A type per row of the family's setting table.
namespace rows {
#define FAMILY_SETTING QEL_FAMILY_ROW_TYPE
#include "OriginalSettings.inc"
#undef FAMILY_SETTING
} // namespace rows

// A custom size's entry in the trees, under its row's path.
std::wstring SizeEntry(const wchar_t* path, const wchar_t* entry) { return std::wstring(path) + L"." + entry; }
} // namespace

struct OriginalSettings::TreeValues {
    FormatId page {};
    E::ORIENTATION_ENUM pageOrientation {};
    NamedSize pageSize;
    FormatId scaling {};
    E::ORIENTATION_ENUM scalingOrientation {};
    NamedSize scalingSize;
    E::PRINT_AREA_ENUM printArea {};
    bool applyMargins { false };
    E::LEGEND_POSITION_ENUM legend {};
    E::YES_NO_NA_ENUM border {};
};

OriginalSettings::OriginalSettings(PrinterConfig& config, std::span<const std::byte> devmode)
    : OriginalSettings(config, readFamilyDevMode<OriginalSettingsConstructionFailure>(kFamily, devmode))
{
}

OriginalSettings::OriginalSettings(PrinterConfig& config, const PlotDevMode& devmode) : m_config(&config)
{
    build(devmode);
}

OriginalSettings::~OriginalSettings() = default;

bool OriginalSettings::isShownFormat(const IPageSizeFiltering& filter, std::int32_t formatId)
{
    try {
        return filter.IsAdmitted(FormatService::GetFormat(formatId).GetGroup());
    } catch (const InvalidFormatID&) {
        return false;
    }
}

OriginalSettings::AllowedPageSizes OriginalSettings::buildAllowedPageSizes(const std::vector<std::int32_t>& supported,
    std::int32_t documentDefault, const IPageSizeFiltering& filter)
{
    AllowedPageSizes allowed;
    for (std::int32_t id : supported) {
        bool known = true;
        try {
            FormatService::GetFormat(id);
        } catch (const InvalidFormatID&) {
            known = false;
        }
        if (!known || isShownFormat(filter, id))
            allowed.values.push_back(static_cast<FormatId>(id));
    }
    allowed.defaultValue = static_cast<FormatId>(documentDefault);
    if (Contains(allowed.values, allowed.defaultValue) || allowed.values.empty())
        return allowed;
    const auto shown = std::find_if(allowed.values.begin(), allowed.values.end(),
        [&filter](FormatId id) { return isShownFormat(filter, id); });
    allowed.defaultValue = shown != allowed.values.end() ? *shown : allowed.values.front();
    return allowed;
}

OriginalSettings::AllowedPageSizes OriginalSettings::allowedPageSizes(const IPageSizeFiltering& filter) const
{
    const auto element = Need(OriginalElement(*m_config)->GetPageSizeID());
    return buildAllowedPageSizes(Supported<std::int32_t>(element), element->GetDefaultValue(), filter);
}

OriginalSettings::AllowedPageSizes OriginalSettings::currentAllowedPageSizes() const
{
    return allowedPageSizes(ListFilter(m_config->GetUserConfig()->GetPageSizeFilter()));
}

void OriginalSettings::build(const PlotDevMode& dm)
{
    namespace ds = document_settings;
    const auto document
        = Need<OriginalSettingsConstructionFailure>(m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings());
    try {
        const AllowedPageSizes allowed = currentAllowedPageSizes();
        const FormatId page = FormatOfPaperNumber(dm.dmPublic.dmPaperSize);
        const FormatId scaling = FormatOfPaperNumber(dm.scalingPaperSize);
        store<rows::PageSize>(std::make_unique<PageSize>(page, allowed.defaultValue, Ids(allowed.values)));
        store<rows::ScalingPageSize>(std::make_unique<PageSize>(scaling, allowed.defaultValue, Ids(allowed.values)));

        const std::wstring formName = readTextField(dm.dmPublic.dmFormName);
        const std::wstring scalingFormName = readTextField(dm.scalingFormName);
        store<rows::CustomPageSize>(
            std::make_unique<CustomPageSize>(formName.c_str(), static_cast<double>(dm.pageWidth),
                static_cast<double>(dm.pageLength), CustomIndexOf(dm.dmPublic.dmPaperSize)));
        store<rows::CustomScalingPageSize>(
            std::make_unique<CustomPageSize>(scalingFormName.c_str(), static_cast<double>(dm.scalingPaperWidth),
                static_cast<double>(dm.scalingPaperLength), CustomIndexOf(dm.scalingPaperSize)));
        store<rows::UserDefinedPageSize>(std::make_unique<UserDefinedPageSize>(
            formName.c_str(), static_cast<double>(dm.pageWidth), static_cast<double>(dm.pageLength)));
        store<rows::UserDefinedScalingPageSize>(std::make_unique<UserDefinedPageSize>(scalingFormName.c_str(),
            static_cast<double>(dm.scalingPaperWidth), static_cast<double>(dm.scalingPaperLength)));

        store<rows::PageOrientation>(ds::MakePageOrientation(*document, OrientationOf(dm.dmPublic.dmOrientation)));
        store<rows::ScalingPageOrientation>(
            ds::MakeScalingPageOrientation(*document, OrientationOf(dm.scalingOrientation)));
        store<rows::PrintArea>(ds::MakePrintArea(
            *document, dm.printAreaFullSize == 0 ? E::PRINT_AREA_ENUM_INKED_AREA : E::PRINT_AREA_ENUM_FULL_SIZE));
        store<rows::ApplyMarginsInApplication>(
            ds::MakeApplyMarginsInApplication(*document, isFlagSet(dm.applyMarginsInApplication)));
        store<rows::LegendPosition>(
            ds::MakeLegendPosition(*document, static_cast<E::LEGEND_POSITION_ENUM>(dm.legendPosition)));
        store<rows::PreserveBorder>(
            ds::MakePreserveBorder(*document, static_cast<E::YES_NO_NA_ENUM>(dm.preserveBorder)));
    } catch (const PaperSizeAlgorithmException&) {
        logFailure(L"OriginalSettings: PaperSize Algorithm Exception.");
        throw OriginalSettingsConstructionFailure();
    } catch (...) {
        rethrowBuildFailure<OriginalSettingsConstructionFailure>(kFamily);
    }
}

void OriginalSettings::resetToDefaults()
{
#define FAMILY_SETTING QEL_FAMILY_ROW_RESET
#include "OriginalSettings.inc"
#undef FAMILY_SETTING
}

void OriginalSettings::refreshPageSizes()
{
    const AllowedPageSizes allowed = currentAllowedPageSizes();
    PageSize* page = lookup<PageSize>("pageSize", L"OriginalSettings: PageSize setting cannot be found.");
    PageSize* scaling = lookup<PageSize>("scalingPageSize", L"OriginalSettings: PageSize setting cannot be found.");
    const FormatId pageBefore = page->getComputedValue();
    const FormatId scalingBefore = scaling->getComputedValue();
    page->setAllowedValues(allowed.values, allowed.defaultValue);
    scaling->setAllowedValues(allowed.values, allowed.defaultValue);
    const ICustomPageSizeConfig& customSizes = m_config->GetUserConfig()->GetCustomPageSizeConfig();
    if (pageBefore == E::FORMAT_ID_ENUM_CUSTOM && !customSizes.Exists(getCustomPageSize()->GetName()))
        page->resetToDefault();
    if (scalingBefore == E::FORMAT_ID_ENUM_CUSTOM && !customSizes.Exists(getCustomScalingPageSize()->GetName()))
        scaling->resetToDefault();
}

SettingsFamily::Tree OriginalSettings::writeTree(const TreeValues& v) const
{
    try {
        Tree tree;
        putRow<rows::PageSize>(tree, v.page);
        putRow<rows::PageOrientation>(tree, v.pageOrientation);
        tree.put(SizeEntry(rows::CustomPageSize::path, L"name"), NameText(v.page, v.pageSize.name));
        tv::putValue(tree, SizeEntry(rows::CustomPageSize::path, L"width").c_str(), v.pageSize.width);
        tv::putValue(tree, SizeEntry(rows::CustomPageSize::path, L"length").c_str(), v.pageSize.length);
        putRow<rows::ScalingPageSize>(tree, v.scaling);
        putRow<rows::ScalingPageOrientation>(tree, v.scalingOrientation);
        tree.put(SizeEntry(rows::CustomScalingPageSize::path, L"name"), NameText(v.scaling, v.scalingSize.name));
        tv::putValue(tree, SizeEntry(rows::CustomScalingPageSize::path, L"width").c_str(), v.scalingSize.width);
        tv::putValue(tree, SizeEntry(rows::CustomScalingPageSize::path, L"length").c_str(), v.scalingSize.length);
        putRow<rows::PrintArea>(tree, v.printArea);
        putRow<rows::ApplyMarginsInApplication>(tree, v.applyMargins);
        putRow<rows::LegendPosition>(tree, v.legend);
        putRow<rows::PreserveBorder>(tree, v.border);
        return tree;
    } catch (const LtXmlLib20::CLtInvalidValueException&) {
        rethrowTreeFailure(kFamily);
    }
}

SettingsFamily::Tree OriginalSettings::toTree() const
{
    // A user-defined size is carried as a custom page size of the same name and size.
    auto page = [](const IPageSize* setting, const ICustomPageSize* custom, const IUserDefinedPageSize* free,
                    FormatId& format, NamedSize& size) {
        format = setting->getComputedValue();
        size = { L"", setting->GetWidthSetting().getDefaultValue(), setting->GetLengthSetting().getDefaultValue() };
        if (format == E::FORMAT_ID_ENUM_CUSTOM) {
            size = { custom->GetName(), custom->GetWidth(), custom->GetLength() };
        } else if (format == E::FORMAT_ID_ENUM_USER_DEFINED) {
            format = E::FORMAT_ID_ENUM_CUSTOM;
            size = { free->GetName(), free->GetWidth(), free->GetLength() };
            if (IsBlank(size.name))
                size.name = SizeName(size.width, size.length);
        }
    };
    TreeValues v;
    page(getPageSize(), getCustomPageSize(), getUserDefinedPageSize(), v.page, v.pageSize);
    page(getScalingPageSize(), getCustomScalingPageSize(), getUserDefinedScalingPageSize(), v.scaling, v.scalingSize);
    v.pageOrientation = getPageOrientation()->getComputedValue();
    v.scalingOrientation = getScalingPageOrientation()->getComputedValue();
    v.printArea = getPrintArea()->getComputedValue();
    v.applyMargins = getApplyMarginsInApplication()->getComputedValue();
    v.legend = getLegendPosition()->getComputedValue();
    v.border = getPreserveBorder()->getComputedValue();
    return writeTree(v);
}

SettingsFamily::Tree OriginalSettings::defaultsToTree() const
{
    auto page = [](const IPageSize* setting, FormatId& format, NamedSize& size) {
        format = setting->getDefaultValue();
        size = { L"", setting->GetWidthSetting().getDefaultValue(), setting->GetLengthSetting().getDefaultValue() };
    };
    TreeValues v;
    page(getPageSize(), v.page, v.pageSize);
    page(getScalingPageSize(), v.scaling, v.scalingSize);
    v.pageOrientation = getPageOrientation()->getDefaultValue();
    v.scalingOrientation = getScalingPageOrientation()->getDefaultValue();
    v.printArea = getPrintArea()->getDefaultValue();
    v.applyMargins = getApplyMarginsInApplication()->getDefaultValue();
    v.legend = getLegendPosition()->getDefaultValue();
    v.border = getPreserveBorder()->getDefaultValue();
    return writeTree(v);
}

void OriginalSettings::fromTree(const Tree& familyTree)
{
    try {
        loadTree(familyTree);
    } catch (...) {
        rethrowLoadFailure(kFamily, kLoadFailure);
    }
}

// Everything is read and checked first; the stores (custom page sizes, page-size filter) and
// the settings change only once the whole tree is known to load. A value refused while the
// settings are set (an observer may refuse one) takes the custom page sizes written back out.
void OriginalSettings::loadTree(const Tree& t)
{
    auto readFormat = [&t](const wchar_t* path, const IPageSize* setting) -> std::optional<FormatId> {
        if (!t.get_child_optional(path))
            return std::nullopt;
        return tv::readEnum(t, path, setting->getComputedValue(), &E::FORMAT_ID_ENUMToString,
            &E::FORMAT_ID_ENUMFromString);
    };
    TreeValues v;
    const std::optional<FormatId> page = readFormat(rows::PageSize::path, getPageSize());
    v.page = page.value_or(getPageSize()->getComputedValue());
    v.pageOrientation = treeValue<rows::PageOrientation>(t);
    const std::optional<FormatId> scaling = readFormat(rows::ScalingPageSize::path, getScalingPageSize());
    v.scaling = scaling.value_or(getScalingPageSize()->getComputedValue());
    v.scalingOrientation = treeValue<rows::ScalingPageOrientation>(t);
    v.printArea = treeValue<rows::PrintArea>(t);
    v.applyMargins = treeValue<rows::ApplyMarginsInApplication>(t);
    v.pageSize = ReadNamedSize(t, rows::CustomPageSize::path, *getCustomPageSize(), page == E::FORMAT_ID_ENUM_CUSTOM);
    v.scalingSize = ReadNamedSize(
        t, rows::CustomScalingPageSize::path, *getCustomScalingPageSize(), scaling == E::FORMAT_ID_ENUM_CUSTOM);
    v.legend = getLegendPosition()->getComputedValue();
    try {
        v.legend = treeValue<rows::LegendPosition>(t);
    } catch (const LtXmlLib20::CLtInvalidValueException&) {
        // A legend position of no known name keeps the current one.
    }
    v.border = treeValue<rows::PreserveBorder>(t);

    // A page size of a hidden group is offered once its group is shown.
    UserConfig& user = *m_config->GetUserConfig();
    std::optional<PageSizeFiltering> widened;
    if (page) {
        try {
            const int group = FormatService::GetFormat(*page).GetGroup();
            const PageSizeFiltering filter = ListFilter(user.GetPageSizeFilter());
            if (!filter.IsAdmitted(group)) {
                widened = filter;
                widened->SetAdmitted(group, true);
            }
        } catch (const FormatServiceException&) {
            // Not a standard format: no group to show.
        }
    }
    const AllowedPageSizes allowed = widened ? allowedPageSizes(*widened) : currentAllowedPageSizes();
    if ((page && !Contains(allowed.values, *page)) || (scaling && !Contains(allowed.values, *scaling)))
        throw InvalidValue();
    CheckAllowed(getPageOrientation(), v.pageOrientation);
    CheckAllowed(getScalingPageOrientation(), v.scalingOrientation);
    CheckAllowed(getPrintArea(), v.printArea);
    CheckAllowed(getApplyMarginsInApplication(), v.applyMargins);
    CheckAllowed(getLegendPosition(), v.legend);
    CheckAllowed(getPreserveBorder(), v.border);

    // Custom page sizes go to the printer's store only when the tree names them, and stay there
    // only when every value below is accepted.
    ICustomPageSizeConfig& customSizes = user.GetCustomPageSizeConfig();
    StoreChanges storeChanges(customSizes);
    std::optional<CustomPageSize> pageEntry;
    if (page == E::FORMAT_ID_ENUM_CUSTOM) {
        try {
            pageEntry = StoreCustomPageSize(customSizes, storeChanges, v.pageSize);
        } catch (const InvalidSize&) {
            throw;
        } catch (const CustomPageSizeConfigExceptions&) {
            // Not found, or a standard format's name.
        }
        if (!pageEntry) {
            logFailure(kLoadFailure);
            throw ConstructionFailure();
        }
    }
    std::optional<CustomPageSize> scalingEntry;
    if (scaling == E::FORMAT_ID_ENUM_CUSTOM) {
        try {
            scalingEntry = StoreCustomPageSize(customSizes, storeChanges, v.scalingSize);
        } catch (const std::exception&) {
            // The scaling page size keeps its custom page size.
        }
    }

    if (widened) {
        user.SetPageSizeFilter(*widened);
        refreshPageSizes();
    }
    if (page)
        getPageSize()->setValue(*page);
    getPageOrientation()->setValue(v.pageOrientation);
    if (scaling)
        getScalingPageSize()->setValue(*scaling);
    getScalingPageOrientation()->setValue(v.scalingOrientation);
    getPrintArea()->setValue(v.printArea);
    getApplyMarginsInApplication()->setValue(v.applyMargins);
    if (pageEntry)
        CopyInto(*getCustomPageSize(), *pageEntry);
    if (scalingEntry)
        CopyInto(*getCustomScalingPageSize(), *scalingEntry);
    getLegendPosition()->setValue(v.legend);
    getPreserveBorder()->setValue(v.border);
    storeChanges.commit();
}

bool OriginalSettings::isEquivalent(const Tree& first, const Tree& second) const { return first == second; }

#define FAMILY_SETTING(...) QEL_FAMILY_ROW_GETTERS(OriginalSettings, __VA_ARGS__)
#include "OriginalSettings.inc"
#undef FAMILY_SETTING

} // namespace vexa
