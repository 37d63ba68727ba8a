#pragma once
// One printf-style line through the framework's logging facade: the current namespace's
// logger, at the given level, without source file or line.
#include "quorb/Namespace.h"
#include "quorb/logging/Logging.h"

#define QEL_FRAMEWORK_LOG(level, ...)                                                                                 \
    (quorb::logging::variadic_log { &quorb::CurrentNS::NS().Logger(), (level), nullptr, nullptr, 0 }(__VA_ARGS__))
