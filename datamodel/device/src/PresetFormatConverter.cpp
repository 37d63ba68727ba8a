#include "device/PresetFormatConverter.h"

#include <map>
#include <vector>

#include "LtXmlLib20/Base.h"
#include "dm/CEnumerations.h"

namespace vexa {

namespace {

using E = dm::CEnumerations;

std::map<std::int32_t, PresetFamilyConversion>& Factories()
{
    static std::map<std::int32_t, PresetFamilyConversion> factories;
    return factories;
}

std::int32_t Int(const TaggedRegistryValue& record, const wchar_t* field)
{
    std::int32_t value = 0;
    record.GetInt(field, value);
    return value;
}

} // namespace

void PresetFormatConverter::convertFamily(RegistryCustomPresetsService& store, std::int32_t family)
{
    std::vector<TaggedRegistryValue> records;
    try {
        for (const auto& record : store.LoadPresets(family))
            records.push_back(*record);
    } catch (const RegistryOperationFailure&) {
        return;
    }
    for (const TaggedRegistryValue& oldRecord : records) {
        TaggedRegistryValue newRecord(oldRecord.GetName());
        try {
            convertRecord(oldRecord, newRecord);
        } catch (const RegistryOperationFailure&) {
            continue; // not in the old form: kept as stored
        } catch (const LtXmlLib20::CLtException&) {
            continue; // an enumeration number out of range: kept as stored
        }
        store.SavePreset(family, newRecord);
    }
}

void JobPresetFormatConverter::convertRecord(const TaggedRegistryValue& oldRecord, TaggedRegistryValue& newRecord)
{
    newRecord.SetString(L"id", E::JOB_PRESET_ENUMToString(static_cast<E::JOB_PRESET_ENUM>(Int(oldRecord, L"id"))));
    std::uint8_t collate = 0;
    oldRecord.GetBool(L"collate", collate);
    newRecord.SetBool(L"collate", collate);
    newRecord.SetString(L"pageOrder",
        E::PAGEORDER_ENUMToString(static_cast<E::PAGEORDER_ENUM>(Int(oldRecord, L"pageOrder"))));
}

void LayoutPresetFormatConverter::convertRecord(const TaggedRegistryValue& oldRecord, TaggedRegistryValue& newRecord)
{
    newRecord.SetString(L"id",
        E::LAYOUT_PRESET_ENUMToString(static_cast<E::LAYOUT_PRESET_ENUM>(Int(oldRecord, L"id"))));
    newRecord.SetString(L"cutMethod",
        E::CUT_METHOD_ENUMToString(static_cast<E::CUT_METHOD_ENUM>(Int(oldRecord, L"cutMethod"))));
    for (const wchar_t* field : { L"cutLengthInMicrons", L"leadingEdgeInMicrons", L"trailingEdgeInMicrons" })
        newRecord.SetInt(field, Int(oldRecord, field));
    newRecord.SetString(L"rotation",
        E::ROTATION_ENUMToString(static_cast<E::ROTATION_ENUM>(Int(oldRecord, L"rotation"))));
    newRecord.SetString(L"alignment",
        E::ALIGNMENT_ENUMToString(static_cast<E::ALIGNMENT_ENUM>(Int(oldRecord, L"alignment"))));
    newRecord.SetInt(L"HShift", Int(oldRecord, L"HShift"));
    newRecord.SetInt(L"VShift", Int(oldRecord, L"VShift"));
    newRecord.SetString(L"scaleStrategy",
        E::SCALE_STRATEGY_ENUMToString(static_cast<E::SCALE_STRATEGY_ENUM>(Int(oldRecord, L"scaleStrategy"))));
    for (const wchar_t* field : { L"scaleX", L"scaleY" }) {
        float value = 0;
        oldRecord.GetFloat(field, value);
        newRecord.SetFloat(field, value);
    }
    // The older form has no enable flags, and the reader needs all four: every value of an older
    // preset applied, so each flag is set.
    for (const wchar_t* flag : { L"alignmentEnabled", L"shiftEnabled", L"leadingEdgeEnabled", L"trailingEdgeEnabled" })
        newRecord.SetBool(flag, 1);
}

void registerPresetFamilyConversion(std::int32_t family, PresetFamilyConversion conversion)
{
    Factories()[family] = conversion;
}

void convertCustomPresets(RegistryCustomPresetsService& store, const std::wstring&, const std::wstring& previousVersion)
{
    if (previousVersion != L"2.90")
        return;
    for (std::int32_t family : { 0, 1, 3, 2, 4 }) {
        if (family == 1) {
            LayoutPresetFormatConverter converter;
            converter.convert(store);
        } else if (family == 2) {
            JobPresetFormatConverter converter;
            converter.convert(store);
        } else if (const auto found = Factories().find(family); found != Factories().end() && found->second) {
            found->second(store);
        }
    }
}

} // namespace vexa
