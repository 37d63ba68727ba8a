#pragma once
// The calling thread's Pango objects over the pinned font set (Pango objects are per thread).
#include <pango/pango.h>

namespace plat::gfx::detail {

PangoFontMap* ThreadFontMap();
// A context with the fixed font options; owned by the thread.
PangoContext* ThreadContext();

} // namespace plat::gfx::detail
