#pragma once
// Failures of the settings families.
#include <exception>

#include "settings/Exceptions.h"

namespace vexa {

#define QEL_FAMILY_FAILURE(Name, Text)                                        \
    class Name : public ConstructionFailure {                                 \
    public:                                                                   \
        const char* what() const noexcept override { return Text; }          \
    }

QEL_FAMILY_FAILURE(JobSettingsConstructionFailure, "JobSettings construction failure");
QEL_FAMILY_FAILURE(LayoutSettingsConstructionFailure, "LayoutSettings construction failure");
QEL_FAMILY_FAILURE(MediaSettingsConstructionFailure, "MediaSettings construction failure");
QEL_FAMILY_FAILURE(OriginalSettingsConstructionFailure, "OriginalSettings construction failure");
QEL_FAMILY_FAILURE(ImageSettingsConstructionFailure, "ImageSettings construction failure");
QEL_FAMILY_FAILURE(FinishingSettingsConstructionFailure, "FinishingSettings construction failure");
QEL_FAMILY_FAILURE(PrintSettingsConstructionFailure, "Print settings construction failure");

#undef QEL_FAMILY_FAILURE

// A caller's DEVMODE that is too short or lacks the driver's private part.
class InvalidDevMode : public std::exception {
public:
    const char* what() const noexcept override { return "Invalid DEVMODE"; }
};

} // namespace vexa
