#include "device/MediaTypeObserverFromMediaSource.h"

#include "device/DeviceExceptions.h"
#include "device/Feeder.h"
#include "settings/IPrinterConfig.h"
#include "settings/SettingLog.h"
#include "settings/ModelGroups.h"

namespace vexa {

namespace {

// Models whose printers report a medium of their own by the name of its media type.
bool NamesCustomMediaTypes(int printerModel) { return vexa::IsCommandProtocolModel(printerModel); }

} // namespace

void MediaTypeObserverFromMediaSource::onValueChanged(dm::CEnumerations::MEDIA_SOURCE_ENUM source)
{
    m_dependencyHandler->Mark(L"mediaSource", 1);
    IFeeder* feeder = nullptr;
    try {
        feeder = m_printerConfig->GetFeeder(source);
    } catch (const ObjectNotFoundInCollection&) {
        return;
    }
    if (!feeder)
        return;

    using E = dm::CEnumerations;
    auto type = static_cast<E::MEDIA_TYPE_ENUM>(feeder->getMediaType());
    if (type == E::MEDIA_TYPE_ENUM_CUSTOM && NamesCustomMediaTypes(m_printerConfig->GetPrinterModel())) {
        const wchar_t* name = feeder->getMediaTypeText();
        try {
            type = E::MEDIA_TYPE_ENUMFromString(name ? name : L"");
            setting_log::Plain(L"DataModel - MediaTypeObserverFromMediaSource",
                L"This should only be seen when changing media source (BC) for iKVs.", 2);
        } catch (const LtXmlLib20::CLtException&) {
            type = E::MEDIA_TYPE_ENUM_CUSTOM;
        }
    }
    if (type == m_target->getValue())
        return;
    m_dependencyHandler->Mark(L"mediaType", 1);
    m_target->setValue(type);
}

} // namespace vexa
