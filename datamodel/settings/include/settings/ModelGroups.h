#pragma once
// The printer models (PRINTER_MODEL_ENUM) that have groups or limits of their own, one row per
// model. Every rule across the data model, the dialog, the document processor and the device-settings
// page that depends on a model's group reads this table, so that a new model joins every rule at once.
#include <array>
#include <cstddef>

namespace vexa {

// The media size limits the XML command writer checks, by the printer's width class and generation.
enum class CommandSizeLimits : unsigned char { None, Narrow48, Middle48, Wide48, Narrow54, Middle54, Wide54 };

struct PrinterModelRow {
    bool commandProtocol = false; // takes the XML command document; every other model the text ticket
    bool photoMedia = false; // a command-protocol model with photo media (print content PHOTO)
    bool lineMedia = false; // a command-protocol model without photo media: LINES_TEXT, output bins
    CommandSizeLimits sizeLimits = CommandSizeLimits::None;
};

namespace model_rows {
using L = CommandSizeLimits;
constexpr PrinterModelRow Photo(L limits) { return { true, true, false, limits }; }
constexpr PrinterModelRow Lines(L limits) { return { true, false, true, limits }; }
constexpr PrinterModelRow TicketOnly(L limits) { return { false, false, false, limits }; }

inline constexpr int kFirst = 48;
inline constexpr std::array<PrinterModelRow, 22> kRows = {
    Photo(L::Narrow48), // 48
    Photo(L::Middle48), // 49
    Photo(L::Wide48), // 50
    TicketOnly(L::Narrow48), // 51
    TicketOnly(L::Middle48), // 52
    TicketOnly(L::Wide48), // 53
    Photo(L::Narrow54), // 54
    Photo(L::Middle54), // 55
    Photo(L::Wide54), // 56
    Photo(L::Narrow54), // 57
    Photo(L::Middle54), // 58
    Photo(L::Wide54), // 59
    Lines(L::Middle48), // 60
    Lines(L::Middle48), // 61
    Lines(L::Middle48), // 62
    Lines(L::Middle48), // 63
    Photo(L::Narrow54), // 64
    Photo(L::Middle54), // 65
    Photo(L::Wide54), // 66
    Photo(L::Narrow54), // 67
    Photo(L::Middle54), // 68
    Photo(L::Wide54), // 69
};
} // namespace model_rows

// The row of a model; a model without a row has no group and no limits.
constexpr PrinterModelRow ModelRow(int model)
{
    const int index = model - model_rows::kFirst;
    if (index < 0 || static_cast<std::size_t>(index) >= model_rows::kRows.size())
        return {};
    return model_rows::kRows[static_cast<std::size_t>(index)];
}

// Models 48-50 and 54-69: the printers of the XML command protocol.
constexpr bool IsCommandProtocolModel(int model) { return ModelRow(model).commandProtocol; }

// The command-protocol models with photo media (48-50, 54-59 and 64-69).
constexpr bool IsCommandProtocolPhotoModel(int model) { return ModelRow(model).photoMedia; }

// The command-protocol models without photo media (60-63): lines and text by default, output bins.
constexpr bool IsCommandProtocolLineModel(int model) { return ModelRow(model).lineMedia; }

} // namespace vexa
