#include "driver/DriverModel.h"

#include "core/UiLog.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IJobSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "roots/IPrintSettings.h"
#include "settings/DependencyHandler.h"
#include "settings/Exceptions.h"

DriverModel::DriverModel(vexa::IPrintSettings* printSettings, vexa::IPrinterConfig* printerConfig, std::int32_t mode)
    : Model(printerConfig), m_mode(mode), m_printSettings(printSettings)
{
    UiLog::Write(UiLog::kTrace, L"Driver Model", L"Constructing the Driver Model");
    vexa::IJobSettings* job = printSettings->GetJobSettings();
    vexa::IMediaSettings* media = printSettings->GetMediaSettings();
    vexa::ILayoutSettings* layout = printSettings->GetLayoutSettings();
    vexa::IImageSettings* image = printSettings->GetImageSettings();
    vexa::IFinishingSettings* finishing = printSettings->GetFinishingSettings();
    InitJobSettings(job, job->getJobPreset());
    InitMediaSettings(job, media, media->getMediaPreset());
    InitLayoutSettings(job, layout, layout->getLayoutPreset());
    InitImageSettings(job, image, image->getImagePreset());
    InitOriginalSettings(printSettings->GetOriginalSettings());
    InitFinishingSettings(job, finishing, finishing->getFinishingPreset());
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
