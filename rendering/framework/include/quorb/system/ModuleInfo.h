#pragma once
#include "quorb/RurorExport.h"
#include "quorb/jyq_string.h"

namespace quorb::system {

class QUORB_API ModuleInfo {
public:
    // The full path of the loaded module that holds `address`; empty when none does or when the
    // path does not fit the system's 260-character limit. Takes no module reference.
    static jyq_string GetPathFromAddress(const void* address);
};

} // namespace quorb::system
