#pragma once
// One stored feeder of the printer's device configuration.
#include <cstdint>
#include <string>

struct RegistryFeeder {
    RegistryFeeder() = default;
    // All numbers 0, all texts empty.
    explicit RegistryFeeder(std::int32_t kindOnly) : kind(kindOnly) { }
    // A null text stays empty.
    RegistryFeeder(std::int32_t status, std::int32_t loadState, std::int32_t number, std::int32_t mediaTypeId,
        std::int32_t mediaSizeId, const wchar_t* mediaTypeName, const wchar_t* mediaTypeQjt, std::int32_t kind,
        std::int32_t orientation, const wchar_t* mediaSizeName, const wchar_t* mediaSizeQjt,
        std::int32_t mediaSizeWidth, std::int32_t extra);

    bool operator==(const RegistryFeeder&) const = default;

    std::int32_t status { 0 };
    std::int32_t loadState { 0 };
    std::int32_t number { 0 };
    std::int32_t mediaTypeId { 0 };
    std::int32_t mediaSizeId { 0 };
    std::wstring mediaTypeName;
    std::wstring mediaTypeQjt;
    std::int32_t kind { 0 }; // 0 continuous roll, 1 cut sheet, 2 manual
    std::int32_t orientation { 0 };
    std::wstring mediaSizeName;
    std::wstring mediaSizeQjt;
    std::int32_t mediaSizeWidth { 0 }; // micrometres
    std::int32_t extra { 0 };          // not stored
};
