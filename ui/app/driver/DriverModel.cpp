#include "driver/DriverModel.h"

#include "core/UiLog.h"
#include "roots/IPrintSettings.h"
#include "settings/DependencyHandler.h"
#include "settings/Exceptions.h"

DriverModel::DriverModel(vexa::IPrintSettings* printSettings, vexa::IPrinterConfig* printerConfig, std::int32_t mode)
    : Model(printerConfig), m_mode(mode), m_printSettings(printSettings)
{
    UiLog::Write(UiLog::kTrace, L"Driver Model", L"Constructing the Driver Model");
    vexa::IJobSettings* job = printSettings->GetJobSettings();
    InitJobSettings(job);
    InitMediaSettings(job, printSettings->GetMediaSettings());
    InitLayoutSettings(job, printSettings->GetLayoutSettings());
    InitImageSettings(job, printSettings->GetImageSettings());
    InitOriginalSettings(printSettings->GetOriginalSettings());
    InitFinishingSettings(job, printSettings->GetFinishingSettings());
    ConfigureMediaTypeHandling();
}

DriverModel::~DriverModel() = default;

vexa::IDependencyHandler* DriverModel::GetDependencyHandler() { return m_printSettings->GetDependencyHandler(); }

void DriverModel::ApplyDefaultTemplate()
{
    try {
        m_printSettings->ResetToDefaults();
    } catch (const vexa::InvalidValue&) {
        UiLog::Write(UiLog::kAbsorbed, L"Morvui DriverModel",
            L"Cannot apply the default template, continue with the current value");
    }
}

vexa::IOriginalSettings* DriverModel::GetOriginalSettings() { return m_printSettings->GetOriginalSettings(); }
