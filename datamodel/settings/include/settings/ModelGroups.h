#pragma once
// The printer models, one named row per model of PRINTER_MODEL_ENUM, in the enumeration's order:
// the model's name and number, the code its printer reports over the back channel, its groups and
// its other facts. Every rule across the data model, the dialog, the document processor, the
// device-settings page and the back channel that depends on a model reads its row, so that a new
// model joins every rule at once. Header only: the back channel reads it without the data model.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexa {

// The media size limits the XML command writer checks, by the printer's width class and generation.
enum class CommandSizeLimits : unsigned char { None, Narrow48, Middle48, Wide48, Narrow54, Middle54, Wide54 };

struct PrinterModelRow {
    const wchar_t* name = L""; // PRINTER_MODEL_ENUM's name of the model
    int model = -1; // PRINTER_MODEL_ENUM's number of the model (stored in settings documents)
    std::int32_t reportedCode = 0; // the model number its printer reports over the back channel; 0 none
    // The back-channel request expects any model (0) rather than the reported code.
    bool requestsAnyModel = false;
    bool controllerName = false; // the print controller (VRT) reports the model by its name
    bool webServiceName = false; // the web-service back channel (FENZ) reports the model by its name
    bool truxName = false; // the command-protocol back channel (TRUX) reports the model by its name
    bool commandProtocol = false; // takes the XML command document; every other model the text ticket
    bool photoMedia = false; // a command-protocol model with photo media (print content PHOTO)
    bool lineMedia = false; // a command-protocol model without photo media: LINES_TEXT, output bins
    CommandSizeLimits sizeLimits = CommandSizeLimits::None;
    bool varnfoldFolder = false; // its folder is always of the varnfold type
    bool keepsFolderType = false; // its folder keeps the type its settings document gives
    bool symbolicBlack = false; // the ink details draw its (single) black ink as a symbolic bar
};

namespace model_rows {
using L = CommandSizeLimits;

// The facts of a row, joined with |.
enum Fact : unsigned {
    AnyModel = 1u << 0,
    Vrt = 1u << 1,
    Fenz = 1u << 2,
    Trux = 1u << 3,
    Photo = 1u << 4, // command protocol, photo media
    Lines = 1u << 5, // command protocol, lines and text
    Varnfold = 1u << 6,
    OwnFolder = 1u << 7,
    SymbolicBlack = 1u << 8,
};

constexpr PrinterModelRow Row(const wchar_t* name, int model, std::int32_t code, unsigned facts, L limits = L::None)
{
    PrinterModelRow row;
    row.name = name;
    row.model = model;
    row.reportedCode = code;
    row.requestsAnyModel = (facts & AnyModel) != 0;
    row.controllerName = (facts & Vrt) != 0;
    row.webServiceName = (facts & Fenz) != 0;
    row.truxName = (facts & Trux) != 0;
    row.commandProtocol = (facts & (Photo | Lines)) != 0;
    row.photoMedia = (facts & Photo) != 0;
    row.lineMedia = (facts & Lines) != 0;
    row.sizeLimits = limits;
    row.varnfoldFolder = (facts & Varnfold) != 0;
    row.keepsFolderType = (facts & OwnFolder) != 0;
    row.symbolicBlack = (facts & SymbolicBlack) != 0;
    return row;
}

// Row i is the model of number i; "NOT_APPLICABLE" (70) has none. A model of the command-protocol
// back channel that is neither Photo nor Lines takes the text ticket, with the size limits.
inline constexpr std::array<PrinterModelRow, 70> kRows = {
    Row(L"QW2400", 0, 17, Vrt | SymbolicBlack),
    Row(L"QW3600", 1, 26, Vrt | Fenz | SymbolicBlack),
    Row(L"QW3600MF", 2, 33, Vrt | Fenz | SymbolicBlack),
    Row(L"QW4000", 3, 22, Vrt | SymbolicBlack),
    Row(L"QW6000", 4, 27, Vrt | Fenz | SymbolicBlack),
    Row(L"QW6500", 5, 34, Vrt | Fenz | SymbolicBlack),
    Row(L"QW7000", 6, 35, Vrt | Fenz | Varnfold | SymbolicBlack),
    Row(L"QW7500", 7, 30, Vrt | Fenz | SymbolicBlack),
    Row(L"QW9000", 8, 36, Vrt | Fenz | Varnfold | SymbolicBlack),
    Row(L"QW9600", 9, 28, Vrt | SymbolicBlack),
    Row(L"TVX20", 10, 20, Vrt | SymbolicBlack),
    Row(L"TVX30", 11, 18, Vrt),
    Row(L"TVX40", 12, 31, Vrt | Fenz),
    Row(L"TVX40LS", 13, 25, Vrt | Fenz),
    Row(L"TVX50", 14, 16, Vrt | Fenz),
    Row(L"TVX60", 15, 23, Vrt | Fenz),
    Row(L"TVX100", 16, 21, Fenz),
    Row(L"TVX200", 17, 24, Fenz),
    Row(L"RMX650", 18, 32, Vrt | Fenz),
    Row(L"RMX750", 19, 13, Vrt),
    Row(L"RMX850", 20, 2, Vrt),
    Row(L"RMX950", 21, 4, Vrt),
    Row(L"RMX1050", 22, 6, Vrt),
    Row(L"RMX1550", 23, 14, Vrt),
    Row(L"RMX2050", 24, 19, Vrt),
    Row(L"RMX2550", 25, 8, Vrt),
    Row(L"RCX300", 26, 9, Vrt),
    Row(L"RCX350", 27, 37, AnyModel | Vrt | Fenz),
    Row(L"RCX400", 28, 0, 0),
    Row(L"RCX450", 29, 38, Vrt | Fenz),
    Row(L"RCX500", 30, 0, 0),
    Row(L"RCX600", 31, 39, Vrt | Fenz),
    Row(L"RCX700", 32, 40, Vrt | Fenz),
    Row(L"RCX800", 33, 41, Vrt | Fenz),
    Row(L"RCX900", 34, 46, Vrt | Fenz | SymbolicBlack),
    Row(L"RCX1000", 35, 45, Vrt | Fenz | SymbolicBlack),
    Row(L"QLP1240", 36, 44, Vrt | Fenz | OwnFolder | SymbolicBlack),
    Row(L"QLP1290", 37, 43, Vrt | Fenz | OwnFolder | SymbolicBlack),
    Row(L"QLP1440", 38, 42, Vrt | Fenz | OwnFolder | SymbolicBlack),
    Row(L"QLP1490", 39, 53, Vrt | Fenz | SymbolicBlack),
    Row(L"QLP_GEN2", 40, 52, Vrt | Fenz | SymbolicBlack),
    Row(L"QLP_GEN3", 41, 51, Vrt | Fenz | OwnFolder | SymbolicBlack),
    Row(L"QLP2240", 42, 50, Vrt | Fenz | OwnFolder | SymbolicBlack),
    Row(L"QLP2440", 43, 49, Vrt | Fenz | OwnFolder | SymbolicBlack),
    Row(L"QLP3240", 44, 47, Vrt | Fenz),
    Row(L"QLP3440", 45, 48, Vrt | Fenz),
    Row(L"QLP4240", 46, 54, Vrt | Fenz),
    Row(L"QLP4440", 47, 55, Vrt | Fenz),
    Row(L"TC12", 48, 56, AnyModel | Trux | Photo, L::Narrow48),
    Row(L"TC15", 49, 59, Trux | Photo, L::Middle48),
    Row(L"TC18", 50, 62, AnyModel | Trux | Photo, L::Wide48),
    Row(L"TC22", 51, 65, AnyModel | Trux, L::Narrow48), // text ticket
    Row(L"TC26", 52, 68, AnyModel | Trux, L::Middle48), // text ticket
    Row(L"TC32", 53, 71, AnyModel | Trux, L::Wide48), // text ticket
    Row(L"TC36", 54, 57, Trux | Photo, L::Narrow54),
    Row(L"TC42", 55, 60, Trux | Photo, L::Middle54),
    Row(L"TC46", 56, 63, Trux | Photo, L::Wide54),
    Row(L"TC52", 57, 66, Trux | Photo, L::Narrow54),
    Row(L"TC56", 58, 69, Trux | Photo, L::Middle54),
    Row(L"TC62", 59, 72, Trux | Photo, L::Wide54),
    Row(L"TC66", 60, 76, Trux | Lines, L::Middle48),
    Row(L"TC72", 61, 77, Trux | Lines, L::Middle48),
    Row(L"TC76", 62, 74, Trux | Lines, L::Middle48),
    Row(L"TC82", 63, 75, Trux | Lines, L::Middle48),
    Row(L"TC86", 64, 58, Trux | Photo, L::Narrow54),
    Row(L"TC92", 65, 61, Trux | Photo, L::Middle54),
    Row(L"DVW31500", 66, 64, Trux | Photo, L::Wide54),
    Row(L"DVW31800", 67, 67, Trux | Photo, L::Narrow54),
    Row(L"DVW41500", 68, 70, Trux | Photo, L::Middle54),
    Row(L"DVW41800", 69, 73, Trux | Photo, L::Wide54),
};

constexpr bool InEnumerationOrder()
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].model != static_cast<int>(i))
            return false;
    return true;
}
static_assert(InEnumerationOrder(), "row i holds the model of number i");
} // namespace model_rows

// The row of a model (PRINTER_MODEL_ENUM); a number without a row has no group, facts or limits.
constexpr PrinterModelRow ModelRow(int model)
{
    if (model < 0 || static_cast<std::size_t>(model) >= model_rows::kRows.size())
        return {};
    return model_rows::kRows[static_cast<std::size_t>(model)];
}

// The row of the model named so (PRINTER_MODEL_ENUM's name); an empty row for another name.
constexpr PrinterModelRow ModelRowNamed(std::wstring_view name)
{
    for (const PrinterModelRow& row : model_rows::kRows)
        if (name == row.name)
            return row;
    return {};
}

// The row of the model whose printer reports this code; an empty row for a code no model has.
constexpr PrinterModelRow ModelRowReporting(std::int32_t code)
{
    if (code == 0)
        return {};
    for (const PrinterModelRow& row : model_rows::kRows)
        if (row.reportedCode == code)
            return row;
    return {};
}

// The code the printer of the named model reports; a name without a code does not compile where a
// constant is asked for.
consteval std::int32_t ReportedCodeOf(std::wstring_view name)
{
    const std::int32_t code = ModelRowNamed(name).reportedCode;
    if (code == 0)
        throw "no model of this name reports a code";
    return code;
}

// The printers of the XML command protocol (TC12-TC18 and TC36 to DVW41800).
constexpr bool IsCommandProtocolModel(int model) { return ModelRow(model).commandProtocol; }

// The command-protocol models with photo media.
constexpr bool IsCommandProtocolPhotoModel(int model) { return ModelRow(model).photoMedia; }

// The command-protocol models without photo media (TC66 to TC82): lines and text by default, output bins.
constexpr bool IsCommandProtocolLineModel(int model) { return ModelRow(model).lineMedia; }

} // namespace vexa
