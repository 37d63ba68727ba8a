#pragma once
// The data model of one printer, loaded from qelkpx2dm beside this library for one question,
// with its capabilities. Empty when the library, its export or the object is missing; the
// configuration or capabilities stay null when they cannot be built.
#include "plat/Loader.h"
#include "plat/WinTypes.h"

namespace vexa {
class ICaps;
class IDataModel;
class IPrinterConfig;
} // namespace vexa

namespace driverevents {

class DataModelHolder {
public:
    // Loads the data model for the printer; builds a configuration with the flags given and,
    // with withCaps, the capabilities.
    DataModelHolder(plat::HANDLE printer, bool connectDevice, bool withCaps);
    ~DataModelHolder();
    DataModelHolder(const DataModelHolder&) = delete;
    DataModelHolder& operator=(const DataModelHolder&) = delete;

    vexa::IDataModel* model() const { return m_model; }
    vexa::IPrinterConfig* config() const { return m_config; }
    vexa::ICaps* caps() const { return m_caps; }

private:
    vexa::IDataModel* m_model { nullptr };
    vexa::IPrinterConfig* m_config { nullptr };
    vexa::ICaps* m_caps { nullptr };
};

// Loads a sibling library by module id from the folder of this library (module 9); null when
// the path cannot be built or the load fails.
plat::HMODULE LoadSibling(int moduleId);

} // namespace driverevents
