#pragma once
// Failures of the data model: one small type per failure kind, each with a fixed text.
#include <exception>

namespace vexa {

// A value that a setting does not allow.
class InvalidValue : public std::exception {
public:
    const char* what() const noexcept override { return "Invalid value"; }
};

class ConstructionFailure : public std::exception {
public:
    const char* what() const noexcept override { return "Construction failure"; }
};

// Only its subclasses are thrown.
class ConversionFailure : public std::exception {
};

class ConvertPrintSettingToDevModeFailure : public ConversionFailure {
public:
    const char* what() const noexcept override { return "Conversion from print settings failed"; }
};

// A text setting built from a null text.
class SettingConstructionFailure : public ConstructionFailure {
public:
    const char* what() const noexcept override { return "setting construction failure"; }
};

// Base of the failures of the user-level configuration stores.
class ConfigExceptions : public std::exception {
public:
    const char* what() const noexcept override { return "User config exceptions"; }
};

// Failures of the name-keyed collections.
class CollectionException : public std::exception {
};

// A look-up by number or name that found nothing.
class ObjectNotFoundInCollection : public CollectionException {
public:
    const char* what() const noexcept override { return "Object Not Found In Collection"; }
};

// A null object stored into a collection.
class NullObjectInCollection : public CollectionException {
public:
    const char* what() const noexcept override { return "Null Object In Collection"; }
};

} // namespace vexa
