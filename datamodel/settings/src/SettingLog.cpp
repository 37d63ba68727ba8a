#include "settings/SettingLog.h"

#include "foundation/LogClient.h"

namespace vexa::setting_log {

void InvalidComputedValue() noexcept
{
    LogClient::LogWithNumber(vexa::GetLogger(), L"DataModel", L"An invalid computed value has been set.", 1, 1);
}

void InvalidValue() noexcept
{
    LogClient::LogWithNumber(vexa::GetLogger(), L"DataModel", L"An invalid value has been set.", 1, 2);
}

void WithNumberOne(const wchar_t* component, const wchar_t* message, int level) noexcept
{
    LogClient::LogWithNumber(vexa::GetLogger(), component, message, 1, level);
}

void Plain(const wchar_t* component, const wchar_t* message, int level) noexcept
{
    LogClient::Log(vexa::GetLogger(), component, message, level);
}

} // namespace vexa::setting_log
