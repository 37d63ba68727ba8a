#pragma once
// Failures of the settings roots.
#include "families/FamilyExceptions.h"

namespace vexa {

class PageSettingsConstructionFailure : public ConstructionFailure {
public:
    const char* what() const noexcept override { return "Page settings construction failure"; }
};

// The same text as the print settings' failure.
class DocumentSettingsConstructionFailure : public ConstructionFailure {
public:
    const char* what() const noexcept override { return "Print settings construction failure"; }
};

} // namespace vexa
