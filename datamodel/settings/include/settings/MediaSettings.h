#pragma once
// The media settings: media source, media type, media size and media deposit (enumerations of
// the settings document), and the two dynamic settings whose values are the medium and the
// media-size description that the printer itself reported.
#include <vector>

#include "settings/DeviceObjectSetting.h"
#include "settings/SettingCollections.h"

namespace vexa {

// Objects of the device configuration; the settings only hold and compare their addresses.
class IMedia;
class IDynamicMediaSizeDescription;

QEL_ENUM_SETTING(MediaSource, MEDIA_SOURCE_ENUM);

// Allowed values computed by the family, handed over as a list.
#define QEL_LIST_SETTING(Name, ENUM)                                                                          \
    class Name : public DiscreteSetting<dm::CEnumerations::ENUM> {                                             \
    public:                                                                                                    \
        using Value = dm::CEnumerations::ENUM;                                                                 \
        Name(Value initial, Value defaultValue, std::vector<Value> values)                                     \
            : DiscreteSetting<Value>(initial, defaultValue, values.cbegin(), values.cend())                    \
        {                                                                                                      \
        }                                                                                                      \
        ~Name() override = default;                                                                            \
    }

QEL_LIST_SETTING(MediaSize, FORMAT_ID_ENUM);
QEL_LIST_SETTING(MediaDeposit, MEDIA_DEPOSIT_ENUM);

class IMediaType : public virtual IDiscreteSetting<dm::CEnumerations::MEDIA_TYPE_ENUM> {
};

class MediaType : public IMediaType, public DiscreteSetting<dm::CEnumerations::MEDIA_TYPE_ENUM> {
public:
    using Value = dm::CEnumerations::MEDIA_TYPE_ENUM;
    MediaType(Value initial, Value defaultValue, std::vector<Value> values)
        : DiscreteSetting<Value>(initial, defaultValue, values.cbegin(), values.cend())
    {
    }
    ~MediaType() override = default;
};

class IDynamicMediaType : public virtual IDiscreteSetting<IMedia*> {
};

// The loaded medium; null when none is chosen.
class DynamicMediaType : public IDynamicMediaType, public DeviceObjectSetting<IMedia> {
public:
    using DeviceObjectSetting<IMedia>::DeviceObjectSetting;
    ~DynamicMediaType() override = default;
};

class IDynamicMediaSize : public virtual IDiscreteSetting<IDynamicMediaSizeDescription*> {
};

// The printer's media-size description; null when none is chosen.
class DynamicMediaSize : public IDynamicMediaSize, public DeviceObjectSetting<IDynamicMediaSizeDescription> {
public:
    using DeviceObjectSetting<IDynamicMediaSizeDescription>::DeviceObjectSetting;
    ~DynamicMediaSize() override = default;
};

} // namespace vexa
