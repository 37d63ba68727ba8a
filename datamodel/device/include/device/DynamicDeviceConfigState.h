#pragma once
// The sources of the dynamic device configuration. One instance of each state exists; a
// configuration points at its current one and never owns it.
//
//   document (settings document)  -> back channel after a load (document again when the
//                                     document cannot be read)
//   back channel (the printer)    -> registry on a failed connection, then an immediate refresh
//   registry (stored values)      -> back channel after a load
#include "device/DynamicDeviceConfig.h"

namespace vexa {

class DynamicDeviceConfigState {
public:
    virtual void load(DynamicDeviceConfig& config) = 0;
    // Saves the configuration into the printer's data; reports nothing.
    virtual void store(DynamicDeviceConfig& config);
    virtual ~DynamicDeviceConfigState() = default;
};

class XmlDeviceConfigState : public DynamicDeviceConfigState {
public:
    void load(DynamicDeviceConfig& config) override;
    static XmlDeviceConfigState* instance();
};

class RegistryDeviceConfigState : public DynamicDeviceConfigState {
public:
    void load(DynamicDeviceConfig& config) override;
    static RegistryDeviceConfigState* instance();
};

class BackchannelDeviceConfigState : public DynamicDeviceConfigState {
public:
    void load(DynamicDeviceConfig& config) override;
    static BackchannelDeviceConfigState* instance();
};

// One connection to the printer, for one load.
class BackchannelConnection {
public:
    // Throws BackchannelConnectionFailed; passes the binding's ConstructionFailure.
    void connect(DynamicDeviceConfig& config);

private:
    std::int32_t m_nextTray { 1 };
};

} // namespace vexa
