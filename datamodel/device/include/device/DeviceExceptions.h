#pragma once
// Failures of the device configuration.
#include <exception>

#include "settings/Exceptions.h"

namespace vexa {

// Only its subclasses are thrown.
class BackchannelFailure : public std::exception {
};

// The printer did not answer (or there is no host to ask).
class BackchannelConnectionFailed : public BackchannelFailure {
public:
    const char* what() const noexcept override { return "The backchannel connection failed"; }
};

// A per-job DEVMODE file that is missing, empty, short or not ours.
class ConversionFileToDevModeFailure : public ConversionFailure {
public:
    const char* what() const noexcept override { return "Conversion file to devmode failure"; }
};

} // namespace vexa
