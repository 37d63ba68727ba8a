#pragma once
// The one exception of the registry services. Callers catch it by type, keep their previous
// value or take a default; the message is not meant for them.
#include <exception>

class RegistryOperationFailure : public std::exception {
public:
    RegistryOperationFailure() = default;
    // `message` must outlive the exception (a literal).
    explicit RegistryOperationFailure(const char* message) : m_message(message ? message : "") { }

    const char* what() const noexcept override { return m_message; }

private:
    const char* m_message { "" };
};
