#pragma once
// The log lines that the setting templates write through the data model's logging client.
namespace vexa::setting_log {

// "An invalid computed value has been set." with the number 1, level 1.
void InvalidComputedValue() noexcept;
// "An invalid value has been set." with the number 1, level 2.
void InvalidValue() noexcept;
// Any other line of the settings: the message followed by the number 1.
void WithNumberOne(const wchar_t* component, const wchar_t* message, int level) noexcept;
// A plain line.
void Plain(const wchar_t* component, const wchar_t* message, int level) noexcept;

} // namespace vexa::setting_log
