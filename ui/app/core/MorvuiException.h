#pragma once
// The one exception type of the user-interface library. The message is a string literal of the
// library and is held, not copied.
#include <exception>

class MorvuiException : public std::exception {
public:
    explicit MorvuiException(const char* message) noexcept : m_message(message) {}
    MorvuiException(const MorvuiException&) noexcept = default;
    MorvuiException& operator=(const MorvuiException&) noexcept = default;
    ~MorvuiException() override = default;

    const char* what() const noexcept override { return m_message; }

private:
    const char* m_message { "" };
};
