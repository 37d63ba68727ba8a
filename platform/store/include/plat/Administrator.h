#pragma once
// The administrator right of the platform: writing HKEY_LOCAL_MACHINE, printer data and the
// printer list needs it.
#include <optional>

namespace plat {

// True unless switched off. The owner of the platform root is administrator; the environment
// variable QEL_PLATFORM_ADMIN=0 takes the right away from a process and its children.
bool IsAdministrator();

// Overrides the rule above in this process (tests); nullopt goes back to the rule.
void SetAdministratorOverride(std::optional<bool> administrator);

} // namespace plat
