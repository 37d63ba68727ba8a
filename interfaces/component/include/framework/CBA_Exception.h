/*
 * Gives the component framework a small exception hierarchy whose base carries a text and a
 * numeric code. Derived classes add no data; they exist so that a handler can catch one kind of
 * failure or a whole family through its base. Some supply a fixed text and code 0 by default.
 */
#pragma once
// Exceptions of the kernel's component framework: thrown by value, caught by reference.
#include <cstring>

// The text lives in a buffer inside the object, so it stays valid after the caller's string is
// gone, and neither creating nor copying the exception allocates memory for it.
class CBA_Exception {
public:
    CBA_Exception(const char* message, int code) : m_code(code) { setMessage(message); }
    CBA_Exception(const CBA_Exception& other) : m_code(other.m_code)
    {
        std::memcpy(m_message, other.m_message, sizeof m_message);
    }
    CBA_Exception& operator=(const CBA_Exception& other)
    {
        std::memcpy(m_message, other.m_message, sizeof m_message);
        m_code = other.m_code;
        return *this;
    }
    virtual ~CBA_Exception() { m_code = 0; }

    const char* message() const { return m_message; }
    int code() const { return m_code; }

private:
    // A null message becomes an empty text, and one longer than 127 characters is cut.
    void setMessage(const char* message)
    {
        m_message[0] = '\0';
        if (message) {
            std::strncpy(m_message, message, sizeof m_message - 1);
            // strncpy writes no terminator when the source fills the space, so it is set here.
            m_message[sizeof m_message - 1] = '\0';
        }
    }

    char m_message[128] {};
    int m_code { 0 };
};

// Thrown by PtrOf when an empty pointer is used.
class CBA_NullObject : public CBA_Exception {
public:
    CBA_NullObject() : CBA_Exception("Null Pointer to Object", 0) { }
};

class BasicError_ProgramError : public CBA_Exception {
public:
    using CBA_Exception::CBA_Exception;
};

// Also caught by handlers for BasicError_ProgramError, so a more specific handler must come first.
class BasicError_OutOfMemory : public BasicError_ProgramError {
public:
    using BasicError_ProgramError::BasicError_ProgramError;
};

class BasicError_RangeError : public CBA_Exception {
public:
    using CBA_Exception::CBA_Exception;
};

class BasicError_OutOfRange : public BasicError_RangeError {
public:
    BasicError_OutOfRange() : BasicError_RangeError("Out Of Range Error", 0) { }
    BasicError_OutOfRange(const char* message, int code) : BasicError_RangeError(message, code) { }
};

class BasicError_NullValue : public BasicError_RangeError {
public:
    BasicError_NullValue() : BasicError_RangeError("Null Value Error", 0) { }
    BasicError_NullValue(const char* message, int code) : BasicError_RangeError(message, code) { }
};

class InOutStreamException : public CBA_Exception {
public:
    using CBA_Exception::CBA_Exception;
};

class InOutStreamException_NotSupported : public InOutStreamException {
public:
    InOutStreamException_NotSupported() : InOutStreamException("Stream Direction Error", 0) { }
};

class InOutStreamException_NotAvailable : public InOutStreamException {
public:
    InOutStreamException_NotAvailable() : InOutStreamException("Stream not opened Error", 0) { }
};
