#pragma once
// Soft-proof mode and ticket generation of the job family, and the trailing edge of the layout
// family.
#include "settings/NumericSetting.h"
#include "settings/SettingCollections.h"

namespace vexa {

QEL_ENUM_SETTING(SoftProofMode, SOFT_PROOF_MODE_ENUM);
QEL_BOOL_SETTING(TicketGeneration);

// Trailing edge in micrometres.
class TrailingEdge : public EnhancedNumericSetting<int> {
public:
    using EnhancedNumericSetting<int>::EnhancedNumericSetting;
    ~TrailingEdge() override = default;
};

} // namespace vexa
