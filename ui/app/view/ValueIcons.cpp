/*
 * Picks icons for setting values by building resource keys: ValueIconId looks them up, while
 * MediaSourceIconKey only composes a key from the feeder's present state.
 */
#include "view/ValueIcons.h"

#include "device/Feeder.h"
#include "uimodel/Model.h"
#include "resources/ResourceManager.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"

std::uint16_t ValueIconId(const ResourceManager& resources, const std::wstring& settingName, const std::wstring& value)
{
    constexpr std::uint16_t kFallback = 200;
    const std::wstring family = L"icon." + settingName;
    const std::uint16_t own = resources.GetIconId((family + L"." + value).c_str());
    // An id of 200 counts as not found; the second lookup is returned unchecked, so 200 can still
    // come out.
    if (own != kFallback)
        return own;
    return resources.GetIconId(family.c_str());
}

std::wstring MediaSourceIconKey(Model& model, int value, const std::wstring& valueName)
{
    std::wstring key = L"icon.mediaSource." + valueName;
    vexa::IPrinterConfig* config = model.GetPrinterConfig();
    if (!config)
        return key;
    vexa::IFeeder* feeder = nullptr;
    try {
        feeder = config->GetFeeder(value);
    } catch (const vexa::ObjectNotFoundInCollection&) {
        return key;
    }
    if (!feeder)
        return key;
    if (feeder->getKind() == 1)
        key += feeder->getOrientation() == 1 ? L".LANDSCAPE" : L".PORTRAIT";
    // State 3 hides condition 2. Kind 1, orientation 1 and state 3 append ".LANDSCAPE.empty".
    if (feeder->getState() == 3)
        key += L".empty";
    else if (feeder->getCondition() == 2)
        key += L"S";
    return key;
}
