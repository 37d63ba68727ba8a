#pragma once
// The kernel's one message path: printf-style text, cut to 255 characters, sent to the host's
// IMsgLog with severity 0 (failed allocation or set-up), 1 (error that skips work) or 2 (warning).
#include "kernel/include/QzPdlApi.h"

namespace qz {
void setMessageLog(IMsgLog* log);
IMsgLog* messageLog();
void message(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An asserted condition that is false: the text, then the source tag and line.
void assertFailed(const char* text, const char* sourceTag, int line);
} // namespace qz
