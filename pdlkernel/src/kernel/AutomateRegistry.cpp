/*
 * Keeps one factory for each language code from 0 to 63: registering again replaces the entry, and
 * a lookup gives null for an empty slot or a code out of range.
 */
#include "kernel/AutomateRegistry.h"

#include <array>
#include <cstddef>

namespace {
std::array<QzAutomateFactory, 64>& factories()
{
    // Built on first use, so registration also works from static initialisers.
    static std::array<QzAutomateFactory, 64> table {};
    return table;
}
} // namespace

extern "C" int qzRegisterAutomate(int32_t languageCode, QzAutomateFactory factory)
{
    if (languageCode < 0 || languageCode >= 64)
        return 0;
    factories()[std::size_t(languageCode)] = factory;
    return 1;
}

QzAutomateFactory qz::automateFactory(int32_t languageCode)
{
    if (languageCode < 0 || languageCode >= 64)
        return nullptr;
    return factories()[std::size_t(languageCode)];
}
