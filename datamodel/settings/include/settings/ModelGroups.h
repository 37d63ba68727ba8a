#pragma once
// Groups of printer models (PRINTER_MODEL_ENUM) that share behaviour across the data model, the
// dialog and the device-settings page. One place for each group, so that a new model joins every
// rule at once.

namespace vexa {

// Models 48-50 and 54-69: the printers of the XML command protocol.
constexpr bool IsCommandProtocolModel(int model) { return (model >= 48 && model <= 50) || (model >= 54 && model <= 69); }

// The command-protocol models with photo media (48-50, 54-59 and 64-69; not 60-63).
constexpr bool IsCommandProtocolPhotoModel(int model)
{
    return (model >= 48 && model <= 50) || (model >= 54 && model <= 59) || (model >= 64 && model <= 69);
}

} // namespace vexa
