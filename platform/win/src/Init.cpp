// Linked into every program that links the window system (an object file, not an archive
// member): installs the window system over the message windows before main runs.
#include "plat/WindowExtension.h"

namespace plat::win {
detail::WindowExtension& TheExtension();
}

namespace {

struct Install {
    Install() { plat::detail::SetWindowExtension(&plat::win::TheExtension()); }
} g_install;

} // namespace
