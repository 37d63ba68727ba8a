/*
 * Reads and writes a printer's units, language and page-size filter through a data model that the
 * object holds for its lifetime. Language values pass through two tables between interface codes
 * and stored indexes. The setters check their argument before touching the configuration, so an
 * unusable value is answered as refused, while a failure during the access itself is answered as
 * not available.
 */
#include "RegionalSettings.h"

#include "DataModelHolder.h"
#include "device/IUserConfig.h"
#include "foundation/ModuleNaming.h"
#include "model/DataModel.h"
#include "settings/IPrinterConfig.h"
#include "units/PageSizeFiltering.h"

namespace driverevents {
namespace {

// Codes from 18 on are numbered differently from the table in PrinterEvents.cpp: code 18 gives
// index 14 here but 17 there.
constexpr std::int32_t kIndexOfCode[20] = {17, 5, 17, 1, 10, 7, 13, 2, 15, 3, 11, 4, 12, 0, 6, 18, 19, 8, 14, 9};
// The inverse of the table above, apart from two indexes. Codes 0 and 2 both store 17, which reads
// back as 2; no code stores 16, but it also reads as 2.
constexpr std::int32_t kCodeOfIndex[20] = {13, 3, 7, 9, 11, 1, 14, 5, 17, 19, 4, 10, 12, 6, 18, 8, 2, 2, 15, 16};

constexpr std::int32_t kDone = 0, kRefused = 1, kNotAvailable = 2;

// Turns a standard exception into "not available". That includes RegionalSettingsCodecFailure, so
// a getter that meets a stored value without a code answers 2, not 1.
template <class Call>
std::int32_t Guarded(Call call)
{
    try {
        return call();
    } catch (const std::exception&) {
        return kNotAvailable;
    }
}

} // namespace

std::optional<std::int32_t> LanguageIndexOfCode(std::int32_t code)
{
    if (code < 0 || code > 19)
        return std::nullopt;
    return kIndexOfCode[code];
}

std::optional<std::int32_t> LanguageCodeOfIndex(std::int32_t index)
{
    if (index < 0 || index > 19)
        return std::nullopt;
    return kCodeOfIndex[index];
}

std::int32_t LanguageIndexFor(std::int32_t code)
{
    const auto index = LanguageIndexOfCode(code);
    if (!index)
        throw RegionalSettingsCodecFailure();
    return *index;
}

std::int32_t LanguageCodeFor(std::int32_t index)
{
    const auto code = LanguageCodeOfIndex(index);
    if (!code)
        throw RegionalSettingsCodecFailure();
    return *code;
}

// Serves both directions: GetUnits converts the stored value with it, and SetUnits uses it only as
// a check.
std::int32_t UnitsCodeFor(std::int32_t value)
{
    if (value != 0 && value != 1)
        throw RegionalSettingsCodecFailure();
    return value;
}

CRegionalSettings::CRegionalSettings(plat::HANDLE printer)
    : m_printer(printer)
{
    plat::HMODULE library = LoadSibling(module_id::DataModel);
    if (!library)
        throw RegionalSettingsInitFailure();
    using Factory = vexa::IDataModel* (*)(plat::HANDLE);
    auto factory = reinterpret_cast<Factory>(plat::GetProcAddress(library, "GetClassFromHandle"));
    m_dataModel = factory ? factory(printer) : nullptr;
    if (!m_dataModel) {
        plat::FreeLibrary(library);
        throw RegionalSettingsInitFailure();
    }
    // From here on ReleaseModel finds the library through the model and frees both.
    m_dataModel->SetUserData(library);
    try {
        m_printerConfig = m_dataModel->CreatePrinterConfig(false, false, true, true);
        // A null configuration does not throw: the object is built with m_userConfig null, and the
        // getters and setters of the settings then answer 2.
        m_userConfig = m_printerConfig ? m_printerConfig->GetUserConfig() : nullptr;
    } catch (const std::exception&) {
        // The destructor does not run for an object whose constructor throws, so the model has to
        // be released here.
        ReleaseModel();
        throw RegionalSettingsInitFailure();
    }
}

CRegionalSettings::~CRegionalSettings()
{
    ReleaseModel();
}

// The handle is read before the model is released, and the library is freed after it. Clearing the
// pointers makes a second call do nothing; the two configuration pointers are not released
// separately.
void CRegionalSettings::ReleaseModel()
{
    if (!m_dataModel)
        return;
    auto library = static_cast<plat::HMODULE>(m_dataModel->GetUserData());
    m_dataModel->Release();
    plat::FreeLibrary(library);
    m_dataModel = nullptr;
    m_printerConfig = nullptr;
    m_userConfig = nullptr;
}

// The object must have been created with new and must not be used after this call.
void CRegionalSettings::Release()
{
    delete this;
}

std::int32_t CRegionalSettings::GetUnits(std::int32_t* units)
{
    if (!m_userConfig || !units)
        return kNotAvailable;
    return Guarded([&] {
        *units = UnitsCodeFor(m_userConfig->GetUnits());
        return kDone;
    });
}

std::int32_t CRegionalSettings::SetUnits(std::int32_t units)
{
    if (!m_userConfig)
        return kNotAvailable;
    // Checked outside Guarded, which would otherwise turn the codec failure into 2 instead of 1.
    try {
        UnitsCodeFor(units);
    } catch (const RegionalSettingsCodecFailure&) {
        return kRefused;
    }
    return Guarded([&] {
        m_userConfig->SetUnits(units);
        return kDone;
    });
}

std::int32_t CRegionalSettings::GetLanguage(std::int32_t* language)
{
    if (!m_userConfig || !language)
        return kNotAvailable;
    return Guarded([&] {
        *language = LanguageCodeFor(m_userConfig->GetLanguage());
        return kDone;
    });
}

std::int32_t CRegionalSettings::SetLanguage(std::int32_t language)
{
    if (!m_userConfig)
        return kNotAvailable;
    std::int32_t index = 0;
    try {
        index = LanguageIndexFor(language);
    } catch (const RegionalSettingsCodecFailure&) {
        return kRefused;
    }
    return Guarded([&] {
        m_userConfig->SetLanguage(index);
        return kDone;
    });
}

// The array must have room for RegionalPageSizeFamilies entries. Each becomes 2 when the printer
// has no sizes of that family, else 1 for admitted or 0 for not. An exception part-way leaves the
// entries before it written.
std::int32_t CRegionalSettings::GetPageSizeFilter(std::int32_t* families)
{
    if (!m_userConfig || !families)
        return kNotAvailable;
    return Guarded([&] {
        const vexa::PageSizeFiltering& filter = m_userConfig->GetPageSizeFilter();
        for (int family = 0; family < RegionalPageSizeFamilies; ++family)
            families[family] = m_printerConfig->GetPageSizeEntries(family).empty() ? 2
                : filter.IsAdmitted(family)                                       ? 1
                                                                                  : 0;
        return kDone;
    });
}

std::int32_t CRegionalSettings::SetPageSizeFilter(const std::int32_t* families)
{
    if (!m_userConfig || !families)
        return kNotAvailable;
    // Only the value 1 counts as on. A 2 from GetPageSizeFilter counts as off, so an array read
    // there can be passed back as it is. A filter with no family on is refused before anything
    // changes.
    bool anyOn = false;
    for (int family = 0; family < RegionalPageSizeFamilies; ++family)
        anyOn = anyOn || families[family] == 1;
    if (!anyOn)
        return kRefused;
    return Guarded([&] {
        vexa::PageSizeFiltering& filter = m_userConfig->GetPageSizeFilter();
        for (int family = 0; family < RegionalPageSizeFamilies; ++family)
            filter.SetAdmitted(family, families[family] == 1 && !m_printerConfig->GetPageSizeEntries(family).empty());
        m_userConfig->SetPageSizeFilter(filter);
        return kDone;
    });
}

} // namespace driverevents
