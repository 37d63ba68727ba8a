#pragma once
// The document processor's two failures. Components' own exceptions are turned into these at the
// component's edge, so the message loop and the processing thread deal with these alone.
#include <exception>
#include <string>

namespace docproc {

class ConstructionFailure : public std::exception {
public:
    ConstructionFailure() = default;
    explicit ConstructionFailure(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text { "Object creation failure." };
};

class InvalidOperation : public std::exception {
public:
    InvalidOperation() = default;
    explicit InvalidOperation(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text { "Invalid operation." };
};

} // namespace docproc
