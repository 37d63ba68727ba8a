#pragma once
// Constants of the data model's back-channel request and the maps that turn the
// printer's status, connection-result and feeder numbers into the data model's values.
// Every map yields 0 for a key without a row, except the connection state (see below).
#include "dmtables/ConstLookupTable.h"
#include "settings/ModelGroups.h"

#include <cstddef>
#include <cstdint>

// Client libraries named in the request (loaded as NAME.so here).
inline constexpr const wchar_t* VrtLibraryName = L"qelkpx2vrt.dll";
inline constexpr const wchar_t* PingLibraryName = L"qelkpx2bcnet.dll";
inline constexpr const wchar_t* FenzLibraryName = L"qelkpx2fenzbc.dll";

// BACKCHANNEL_PROTOCOL_ENUM -> protocol selector of the request; "TRUX" and "NONE" give 0.
inline constexpr auto BackchannelProtocolSelectorMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 0, 1 }, { 1, 2 }, { 2, 3 },
});

namespace dmtables::detail {
// Whether the request names the model by the code its printer reports.
constexpr bool RequestNamesModel(const vexa::PrinterModelRow& row)
{
    return row.reportedCode != 0 && !row.requestsAnyModel;
}

constexpr std::size_t RequestNamedModelCount()
{
    std::size_t count = 0;
    for (const vexa::PrinterModelRow& row : vexa::model_rows::kRows)
        count += RequestNamesModel(row) ? 1 : 0;
    return count;
}

consteval auto MakePrinterModelNumberMap()
{
    LookupRow<std::int32_t, std::int32_t> rows[RequestNamedModelCount()] {};
    std::size_t i = 0;
    for (const vexa::PrinterModelRow& row : vexa::model_rows::kRows)
        if (RequestNamesModel(row))
            rows[i++] = { row.model, row.reportedCode };
    return MakeLookupTable(rows);
}
} // namespace dmtables::detail

// PRINTER_MODEL_ENUM -> model number the printer reports (the model rows' reported codes); 0 (no
// row) means any model: a model without a code, or one whose row asks the request for any model.
inline constexpr auto PrinterModelNumberMap = dmtables::detail::MakePrinterModelNumberMap();

// Result code of the back-channel connection -> connection state of the printer status.
// Result 8 (state 0) is the only success.
inline constexpr auto ConnectionStateMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 8, 0 }, { 6, 1 }, { 0, 2 }, { 1, 3 }, { 2, 4 }, { 3, 5 },
    { 4, 6 }, { 5, 7 }, { 7, 8 }, { 10, 9 }, { 15, 11 }, { 12, 10 },
});

// The connection state of a "not connected" printer (that of result 6).
inline constexpr std::int32_t ConnectionStateNotConnected = 1;

// The connection state for a result code. A code without a row is a failure the map
// does not name; it reads as not connected, never as the success state 0.
constexpr std::int32_t ConnectionStateForResult(std::int32_t resultCode)
{
    return ConnectionStateMap.ValueOr(resultCode, ConnectionStateNotConnected);
}

// Printer state of the status block -> second getter of the printer status.
inline constexpr auto PrinterStateMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 },
});

// First number of the status block -> third getter of the printer status.
inline constexpr auto PrinterStatusKindMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 0, 2 }, { 1, 0 }, { 2, 1 },
});

// Default job settings of the result -> the device configuration's job-settings value.
inline constexpr auto JobSettingsModeMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 0, 1 }, { 1, 0 }, { 2, 2 }, { 4, 3 }, { 3, 0 },
});

// Status entries: first and second number.
inline constexpr auto StatusEntryFirstMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 },
});

inline constexpr auto StatusEntrySecondMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 },
    { 6, 6 }, { 7, 7 }, { 8, 8 }, { 9, 9 }, { 10, 10 }, { 11, 11 },
});

// Feeder type -> kind of the added feeder (0 roll, 1 cut sheet, 2 manual).
inline constexpr auto FeederKindMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 1, 0 }, { 2, 1 }, { 3, 2 },
});

// Third number of a feeder entry -> first value of the feeder.
inline constexpr auto FeederFirstStateMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 },
});

// Fourth number of a feeder entry -> second value of the feeder.
inline constexpr auto FeederSecondStateMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 0, 0 }, { 1, 1 }, { 2, 2 },
});

// Second number of a feeder entry (used only when not 0) -> thirteenth value of the feeder.
inline constexpr auto FeederOptionMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 1, 0 }, { 2, 1 },
});
