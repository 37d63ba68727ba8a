#include "device/DynamicDeviceConfig.h"

#include <algorithm>

#include "device/DeviceExceptions.h"
#include "device/DynamicDeviceConfigState.h"
#include "plat/DebugOutput.h"
#include "registry/RegistryHostNameService.h"

namespace vexa {

namespace {

std::wstring TextOrEmpty(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

} // namespace

void applyDestinationMode(DestinationSetting* setting, std::int32_t mode)
{
    if (!setting)
        return;
    try {
        switch (mode) {
        case 0:
            setting->setValue(setting->getDefaultValue());
            break;
        case 1:
            if (setting->getComputedValue() != dm::CEnumerations::DESTINATION_ENUM_PASSWORD_PRINT)
                setting->setValue(dm::CEnumerations::DESTINATION_ENUM_INBOX_ONLY);
            break;
        case 3:
            setting->setValue(dm::CEnumerations::DESTINATION_ENUM_DIRECTPRINT_ONLY);
            break;
        default:
            break;
        }
    } catch (const InvalidValue&) {
    }
}

bool Media::equals(const IMedia& other) const
{
    return m_name == other.getName() && m_qjtName == other.getQjtName() && m_foldable == other.isFoldable()
        && m_tdtable == other.isTDTable() && m_attributes == other.getAttributes();
}

bool DynamicMediaSizeDescription::equals(const IDynamicMediaSizeDescription& other) const
{
    return m_name == other.getName() && m_qjtName == other.getQjtName() && m_width == other.getWidth()
        && m_standardCutLengths == other.getStandardCutLengths();
}

DynamicDeviceConfig::DynamicDeviceConfig(const wchar_t* printerName, plat::HANDLE printerHandle,
    std::int32_t printerModel, std::int32_t backchannelProtocol)
    : m_currentState(XmlDeviceConfigState::instance()), m_printerName(TextOrEmpty(printerName)),
      m_printerHandle(printerHandle), m_printerModel(printerModel), m_backchannelProtocol(backchannelProtocol)
{
    try {
        RegistryHostNameService hostNames(m_printerName.c_str(), m_printerHandle);
        m_hostName = hostNames.GetHostName();
    } catch (const RegistryOperationFailure&) {
        plat::OutputDebugStringW(L"\r\ncatch(RegistryOperationFailure& - RegistryDeviceConfigState: cannot retrieve "
                                 L"hostname on connect\r\n)");
        m_hostName.clear();
    }
    refresh();
}

DynamicDeviceConfig::~DynamicDeviceConfig() { clear(); }

IFeeder* DynamicDeviceConfig::addFeeder(std::int32_t kind)
{
    std::unique_ptr<IFeeder> feeder;
    if (kind == 0)
        feeder = std::make_unique<ContinuousRollFeeder>();
    else if (kind == 1)
        feeder = std::make_unique<CutSheet>();
    else
        feeder = std::make_unique<ManualFeeder>();
    m_feeders.push_back(std::move(feeder));
    return m_feeders.back().get();
}

void DynamicDeviceConfig::addFoldProgram(const wchar_t* name)
{
    m_foldPrograms.push_back(std::make_shared<FoldProgram>(TextOrEmpty(name)));
}

void DynamicDeviceConfig::store()
{
    if (m_currentState)
        m_currentState->store(*this);
}

void DynamicDeviceConfig::connect(const wchar_t* hostName, std::int32_t languageCode)
{
    if (hostName)
        m_hostName = hostName;
    m_languageCode = languageCode;
    refresh();
}

void DynamicDeviceConfig::refresh()
{
    if (!m_currentState)
        return;
    clear();
    m_currentState->load(*this);
}

void DynamicDeviceConfig::clear()
{
    clearFeeders();
    clearMedia();
    clearFoldPrograms();
    clearMediaSizeDescriptions();
}

void DynamicDeviceConfig::useXmlDeviceConfig()
{
    m_hostName.clear();
    m_currentState = XmlDeviceConfigState::instance();
    refresh();
    store();
}

void DynamicDeviceConfig::addMedia(const wchar_t* name, const wchar_t* qjtName, bool foldable, bool tdtable,
    IMedia::Attributes attributes)
{
    m_media.push_back(
        std::make_shared<Media>(TextOrEmpty(name), TextOrEmpty(qjtName), foldable, tdtable, std::move(attributes)));
}

void DynamicDeviceConfig::addMediaSizeDescription(const wchar_t* name, const wchar_t* qjtName, std::int32_t width,
    std::vector<std::int32_t> standardCutLengths)
{
    m_mediaSizeDescriptions.push_back(std::make_shared<DynamicMediaSizeDescription>(
        TextOrEmpty(name), TextOrEmpty(qjtName), width, std::move(standardCutLengths)));
}

void DynamicDeviceConfig::addMediaTypeMapping(std::int32_t printerMediaTypeId, std::int32_t mediaType)
{
    m_mediaTypeMapping.emplace(printerMediaTypeId, mediaType);
}

std::int32_t DynamicDeviceConfig::countFeeders(std::int32_t kind) const
{
    return static_cast<std::int32_t>(std::count_if(m_feeders.begin(), m_feeders.end(),
        [kind](const std::unique_ptr<IFeeder>& feeder) { return feeder->getKind() == kind; }));
}

IMedia* DynamicDeviceConfig::findMedia(const wchar_t* qjtName) const
{
    const std::wstring name = TextOrEmpty(qjtName);
    for (const auto& media : m_media)
        if (name == media->getQjtName())
            return media.get();
    return nullptr;
}

IDynamicMediaSizeDescription* DynamicDeviceConfig::findMediaSizeDescription(const wchar_t* qjtName) const
{
    const std::wstring name = TextOrEmpty(qjtName);
    for (const auto& description : m_mediaSizeDescriptions)
        if (name == description->getQjtName())
            return description.get();
    return nullptr;
}

IFoldProgram* DynamicDeviceConfig::findFoldProgram(const wchar_t* name) const
{
    const std::wstring wanted = TextOrEmpty(name);
    for (const auto& program : m_foldPrograms)
        if (wanted == program->getName())
            return program.get();
    return nullptr;
}

IFeeder* DynamicDeviceConfig::getFeederById(std::int32_t mediaSource) const
{
    for (const auto& feeder : m_feeders)
        if (feeder->getMediaSource() == mediaSource)
            return feeder.get();
    throw ObjectNotFoundInCollection();
}

void DynamicDeviceConfig::setDestinationMode(std::int32_t mode)
{
    m_destinationMode = mode;
    applyDestinationMode(m_destinationSetting, mode);
}

void DynamicDeviceConfig::setMargins(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom)
{
    m_leftMargin = left;
    m_rightMargin = right;
    m_topMargin = top;
    m_bottomMargin = bottom;
}

} // namespace vexa
