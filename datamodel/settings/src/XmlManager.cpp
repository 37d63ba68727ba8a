/*
 * Finds the data file of a printer's driver through the spooler, parses it as the XML settings
 * document and answers questions about supported sizes, media types and orientations. Construction
 * runs in a fixed order: look up the path, load the document, then copy limits and optional lists
 * into members. The supported lists and the media type checks read the document again on each
 * call. A lookup that fails yields an empty path, which loading turns into a construction failure.
 */
#include "settings/XmlManager.h"

#include <algorithm>
#include <vector>

#include "plat/Errors.h"
#include "plat/Spooler.h"
#include "settings/SettingLog.h"
#include "units/ConversionService.h"
#include "units/FormatService.h"

namespace vexa {

namespace {

using E = dm::CEnumerations;

// The data file of an open printer, asked for its size first as the spooler wants.
std::wstring DataFileOf(plat::HANDLE printer)
{
    plat::DWORD needed = 0;
    // This first call passes no buffer and is expected to fail for lack of space, leaving the size
    // in needed. Success, another error or a size of zero all give an empty path.
    if (plat::GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed)
        || plat::GetLastError() != static_cast<plat::DWORD>(plat::ERROR_INSUFFICIENT_BUFFER) || needed == 0)
        return {};
    // Aligned for the record at its start.
    constexpr std::size_t record = sizeof(plat::DRIVER_INFO_2W);
    // Rounds the byte count up to whole records, because the strings the record points to lie
    // behind it in the same buffer. With a record of 48 bytes and 100 needed, (100 + 47) / 48
    // gives 3 records, 144 bytes.
    std::vector<plat::DRIVER_INFO_2W> buffer((needed + record - 1) / record);
    auto* bytes = reinterpret_cast<plat::BYTE*>(buffer.data());
    if (!plat::GetPrinterDriverW(printer, nullptr, 2, bytes, needed, &needed))
        return {};
    const wchar_t* dataFile = buffer.front().pDataFile;
    // pDataFile points into the buffer, so the text is copied before the buffer goes out of scope.
    return dataFile ? std::wstring(dataFile) : std::wstring();
}

// Copies the collection into a vector; a null collection counts as an empty one, so callers can
// loop without a check.
template <class Col>
std::vector<typename Col::const_iterator::value_type> Values(const LtXmlLib20::CSmartPtr<Col>& values)
{
    if (!values)
        return {};
    return { values->begin(), values->end() };
}

// A null collection contains nothing, so the answer is then false.
template <class Col, class T>
bool Contains(const LtXmlLib20::CSmartPtr<Col>& values, T value)
{
    return values && std::find(values->begin(), values->end(), value) != values->end();
}

} // namespace

// An already open handle wins over the name, which is then not looked at, and it is left open for
// the caller. An empty result stands for any failure on the way.
std::wstring lookupDriverDataFile(const wchar_t* printerName, plat::HANDLE printer)
{
    if (printer)
        return DataFileOf(printer);
    if (!printerName || !*printerName)
        return {};
    plat::PrinterHandle opened;
    if (opened.Open(printerName) != plat::ERROR_SUCCESS)
        return {};
    return DataFileOf(opened.get());
}

LtXmlLib20::CSmartPtr<dm::CPrinterSettings> loadPrinterSettings(const std::wstring& path)
{
    try {
        // Thrown inside the try block so that a missing path takes the same way out as a document
        // that fails to parse: one log entry, then XmlManagerConstructionFailure.
        if (path.empty())
            throw LtXmlLib20::CLtException(L"No settings document for this printer");
        LtXmlLib20::CSmartPtr<dm::CPrinterSettings> root = dm::CPrinterSettings::CreateInstance(L"printerSettings");
        LtXmlLib20::CSerializationContext context = LtXmlLib20::CSerializationContext::GetDefaultContext();
        // The size limit must be in the context before FromXmlFile, which receives the context for
        // the parse.
        context.SetMaxDocumentBytes(MaxSettingsDocumentBytes);
        root->FromXmlFile(path, context);
        return root;
    } catch (const LtXmlLib20::CLtException& e) {
        setting_log::Plain(L"XmlManager", e.GetMessageW().c_str(), 2);
        throw XmlManagerConstructionFailure();
    }
}

XmlManager::XmlManager(const wchar_t* printerName, plat::HANDLE printer)
{
    // The path belongs to this construction alone: an unresolved printer loads nothing.
    load(lookupDriverDataFile(printerName, printer));
}

XmlManager::XmlManager(const DataFile& dataFile)
{
    load(dataFile.path);
}

XmlManager::~XmlManager() = default;

void XmlManager::load(const std::wstring& path)
{
    // If loading throws, the assignment does not happen and readValues() is not reached.
    m_printerSettings = loadPrinterSettings(path);
    readValues();
}

// Needs a loaded document, since m_printerSettings is followed without a check; load() calls it
// right after setting that pointer.
void XmlManager::readValues()
{
    const auto editable = m_printerSettings->GetEditableSettings();
    const auto fixed = m_printerSettings->GetFixedSettings();

    const auto cutLength = editable->GetLayout()->GetCutLengthInMicrons();
    m_maxCutLengthInMicrons = cutLength->GetMaxValue();
    m_minCutLengthInMicrons = cutLength->GetMinValue();
    m_topMarginInMicrons = fixed->GetTopMarginInMicrons();
    m_bottomMarginInMicrons = fixed->GetBottomMarginInMicrons();
    m_leftMarginInMicrons = fixed->GetLeftMarginInMicrons();
    m_rightMarginInMicrons = fixed->GetRightMarginInMicrons();
    m_maxWidthInMicrons = 0;
    m_numberOfRolls = fixed->GetNumberOfRolls();
    m_numberOfTrays = fixed->GetNumberOfTrays();
    m_printerModel = fixed->GetPrinterModel();
    m_backchannelProtocol = fixed->GetBackchannelProtocol();
    m_pivtrayNaming = fixed->GetPivtrayNaming();
    // The URL is optional in the document, so it is read only after its validity check; without it
    // the member keeps the value it had.
    if (fixed->IsValidPrinterModelURL())
        m_printerModelURL = fixed->GetPrinterModelURL();
    // The foldable width takes precedence where the document gives one, and the printer width is
    // used otherwise. fitsMaxWidth() measures against whichever was chosen here.
    m_maxWidthInInch = fixed->IsValidMaxFoldableWidthInInch() ? fixed->GetMaxFoldableWidthInInch()
                                                              : fixed->GetMaxPrinterWidthInInch();
    try {
        m_maxWidthInMicrons = ConversionService::InchToMicron(m_maxWidthInInch);
    } catch (const ConversionService::InvalidConversion&) {
        // A width that cannot be converted does not fail the load: the micron value is 0, while
        // m_maxWidthInInch keeps what was read.
        m_maxWidthInMicrons = 0;
    }
    // The three optional groups may be absent; the matching member is then left untouched.
    if (const auto finishers = fixed->GetOptionalFinishers())
        m_optionalFinishers = Values(finishers->GetOptionalFinisher());
    if (const auto deposits = fixed->GetOptionalFoldDeposits())
        m_optionalFoldDeposits = Values(deposits->GetOptionalFoldDeposit());
    if (const auto bindings = fixed->GetOptionalBindingElements())
        m_optionalBindingElements = Values(bindings->GetOptionalBindingElement());
    if (fixed->IsValidFoldProgramsSupport())
        m_foldProgramsSupport = fixed->GetFoldProgramsSupport();
    // Without a fallback finisher of its own, the document's default media deposit from the
    // editable settings is taken.
    m_fallbackFinisherOnFoldOff = fixed->IsValidFallbackFinisherOnFoldOff()
        ? fixed->GetFallbackFinisherOnFoldOff()
        : editable->GetFinishing()->GetMediaDeposit()->GetDefaultValue();
}

// Gives the values in document order, or an empty list when no document is loaded.
XmlManager::Orientations XmlManager::getSupportedOrientations() const
{
    if (!m_printerSettings)
        return {};
    return Values(m_printerSettings->GetEditableSettings()->GetOriginal()->GetOrientation()->GetSupportedValue());
}

XmlManager::FormatIds XmlManager::getSupportedMediaSizes(int sizeCheck) const
{
    FormatIds supported;
    if (!m_printerSettings)
        return supported;
    const auto sizes = m_printerSettings->GetEditableSettings()->GetMedia()->GetMediaSizeID()->GetSupportedValue();
    for (E::FORMAT_ID_ENUM size : Values(sizes)) {
        // These entries are dropped before the size check, so no choice of sizeCheck brings them
        // into the result.
        if (size == E::FORMAT_ID_ENUM_ANY || size == E::FORMAT_ID_ENUM_ANY_LOADED || size == E::FORMAT_ID_ENUM_CUSTOM)
            continue;
        if (checkMediaSize(size, sizeCheck))
            supported.push_back(size);
    }
    return supported;
}

XmlManager::MediaTypes XmlManager::getSupportedMediaTypes() const
{
    MediaTypes supported;
    if (!m_printerSettings)
        return supported;
    const auto types = m_printerSettings->GetEditableSettings()->GetMedia()->GetMediaTypeID()->GetSupportedValue();
    for (E::MEDIA_TYPE_ENUM type : Values(types)) {
        if (type != E::MEDIA_TYPE_ENUM_ANY && type != E::MEDIA_TYPE_ENUM_CUSTOM)
            supported.push_back(type);
    }
    return supported;
}

// Compares the width only, in hundredths of an inch: with a maximum of 36 inches the limit is
// 3600, so a format 3600 wide still fits and one 3601 wide does not. The height plays no part.
bool XmlManager::fitsMaxWidth(int formatId) const
{
    try {
        const FormatSize size = FormatService::GetFormat(formatId).GetSize(Inch_100_Strategy());
        return size.width <= static_cast<double>(m_maxWidthInInch) * 100.0;
    } catch (const FormatServiceException&) {
        // A format the service cannot supply is not ruled out by the width check.
        return true;
    }
}

bool XmlManager::acceptsAnySize(int) const
{
    return true;
}

// Only sizeCheck 1 can reject a format; 2 and any other number accept it.
bool XmlManager::checkMediaSize(int formatId, int sizeCheck) const
{
    if (sizeCheck == 1)
        return fitsMaxWidth(formatId);
    if (sizeCheck == 2)
        return acceptsAnySize(formatId);
    return true;
}

// The document lists the exceptions, so a type counts as foldable unless it is named there.
// Without a document or without the list the answer is true.
bool XmlManager::isFoldableMediaType(int mediaType) const
{
    if (!m_printerSettings)
        return true;
    const auto list = m_printerSettings->GetFixedSettings()->GetNonFoldableMediaTypes();
    return !list || !Contains(list->GetNonFoldableMediaType(), mediaType);
}

// Works by exclusion like isFoldableMediaType(), but against the list of types not meant for the
// TD table.
bool XmlManager::isTDTableMediaType(int mediaType) const
{
    if (!m_printerSettings)
        return true;
    const auto list = m_printerSettings->GetFixedSettings()->GetNonTDTableMediaTypes();
    return !list || !Contains(list->GetNonTDTableMediaType(), mediaType);
}

} // namespace vexa
