#pragma once
// Failures of the device configuration.
#include <exception>

namespace vexa {

// A look-up by number or name that found nothing.
class ObjectNotFoundInCollection : public std::exception {
public:
    const char* what() const noexcept override { return "Object Not Found In Collection"; }
};

// Only its subclasses are thrown.
class BackchannelFailure : public std::exception {
};

// The printer did not answer (or there is no host to ask).
class BackchannelConnectionFailed : public BackchannelFailure {
public:
    const char* what() const noexcept override { return "The backchannel connection failed"; }
};

// A per-job DEVMODE file that is missing, empty, short or not ours.
class ConversionFileToDevModeFailure : public std::exception {
public:
    const char* what() const noexcept override { return "Conversion file to devmode failure"; }
};

} // namespace vexa
