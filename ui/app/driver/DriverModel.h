#pragma once
// The model of the driver dialog: the strategies of the caller's print settings, which every
// change edits in place.
#include <cstdint>

#include "uimodel/Model.h"

class DriverModel : public Model {
public:
    DriverModel(vexa::IPrintSettings* printSettings, vexa::IPrinterConfig* printerConfig, std::int32_t mode);
    ~DriverModel() override;

    vexa::IDependencyHandler* GetDependencyHandler() override;
    // Resets the print settings to their defaults; a refused value keeps what was applied so far.
    void ApplyDefaultTemplate() override;
    vexa::IOriginalSettings* GetOriginalSettings() override;
    vexa::IPrintSettings* GetPrintSettings() const { return m_printSettings; }
    std::int32_t GetMode() const { return m_mode; }

private:
    std::int32_t m_mode { 0 };
    vexa::IPrintSettings* m_printSettings { nullptr };
};
