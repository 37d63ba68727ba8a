#pragma once
// The two failures the module reports to its callers: a module that cannot be set up for the
// page, and a page that cannot be laid out. Both cross the library boundary, so their type
// information is visible to the callers.
#include "plat/WinTypes.h"

#include <exception>
#include <string>

namespace ab {

class QEL_EXPORT ABInitializationFailure : public std::exception {
public:
    ABInitializationFailure() = default;
    explicit ABInitializationFailure(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message { "AB Initialization failure" };
};

class QEL_EXPORT ABRunFailure : public std::exception {
public:
    explicit ABRunFailure(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

} // namespace ab
