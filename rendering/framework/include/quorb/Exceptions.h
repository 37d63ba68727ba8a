#pragma once
// The framework's exception family. Exceptions are thrown by value and caught by reference to
// an interface; interfaces derive virtually from their parents, so a handler for any ancestor
// interface catches. They are no std::exception and no reference-counted objects.
#include "quorb/IObject.h"
#include "quorb/RurorExport.h"
#include "quorb/jyq_string.h"

namespace quorb {

class QUORB_API ICloneable : public extends<IInterface> {
public:
    virtual ICloneable* Clone() const = 0;
};

class QUORB_API IException : public extends<ICloneable> {
public:
    virtual const char* Message() const = 0;
    virtual const IException* InnerException() const = 0;
};

class QUORB_API ISystemException : public extends<IException> { };

class QUORB_API INotFoundException : public extends<ISystemException> {
public:
    virtual const char* NotFound() const = 0;
};

class QUORB_API IArgumentException : public extends<ISystemException> {
public:
    virtual const char* ArgumentName() const = 0;
};

class QUORB_API IArgumentNullException : public extends<IArgumentException> { };
class QUORB_API IArgumentOutOfRangeException : public extends<IArgumentException> { };
class QUORB_API IDuplicateObjectException : public extends<IArgumentException> { };
class QUORB_API IInvalidOperationException : public extends<ISystemException> { };
class QUORB_API IObjectDisposedException : public extends<IInvalidOperationException> { };
class QUORB_API INotSupportedException : public extends<ISystemException> { };
class QUORB_API INotImplementedException : public extends<ISystemException> { };
class QUORB_API IInvalidCastException : public extends<ISystemException> { };
class QUORB_API ISyntaxException : public extends<ISystemException> { };
class QUORB_API ICircularReferenceException : public extends<ISystemException> { };
class QUORB_API ISerializationException : public extends<ISystemException> { };

namespace io {
class QUORB_API IIOException : public extends<ISystemException> { };
class QUORB_API IFileException : public extends<IIOException> {
public:
    virtual const char* FilePath() const = 0;
};
class QUORB_API IFileNotFoundException : public extends<IFileException> { };
} // namespace io

namespace nio {
class QUORB_API IBufferException : public extends<ISystemException> { };
class QUORB_API IBufferOverflowException : public extends<IBufferException> { };
class QUORB_API IBufferUnderflowException : public extends<IBufferException> { };
class QUORB_API IInvalidMarkException : public extends<IBufferException> { };
} // namespace nio

class QUORB_API Exception : public virtual IException {
public:
    ~Exception() override;
    Exception& operator=(const Exception& other);

    // An exception exposes no interface by name.
    void* QueryRurorInterface(const char* name) override;
    const void* QueryRurorConstInterface(const char* name) const override;
    const char* Message() const override;
    const IException* InnerException() const override;

protected:
    // A null message stands for "Unknown exception". The inner exception is kept as an owned
    // clone.
    explicit Exception(const char* message = nullptr, const IException* inner = nullptr);
    Exception(const Exception& other);
    jyq_string& MessageValue() { return m_message; }

private:
    jyq_string m_message;
    IException* m_inner { nullptr };
};

class QUORB_API SystemException : public virtual ISystemException, public Exception {
public:
    explicit SystemException(const char* message = nullptr, const IException* inner = nullptr,
        const char* subject = nullptr);
    // With a null message the message is the system's text for the code.
    SystemException(unsigned int code, const char* message, const char* subject);
    SystemException(const SystemException& other) = default;
    SystemException& operator=(const SystemException& other);

    virtual int SystemError() const;
    ICloneable* Clone() const override;
    void Rethrow() const;

protected:
    // Borrowed, never copied: the raiser's text must outlive the exception.
    const char* Subject() const { return m_subject; }
    void SetSubject(const char* subject) { m_subject = subject; }

private:
    unsigned int m_code { 0 };
    const char* m_subject { nullptr };
};

#define QUORB_EXCEPTION_COMMON(Name)                                                            \
    Name(const Name& other) = default;                                                           \
    ICloneable* Clone() const override;                                                          \
    void Rethrow() const;

// A member of the family built from a message and an inner exception.
#define QUORB_DECLARE_EXCEPTION(Name, Parent)                                                   \
    class QUORB_API Name : public virtual I##Name, public Parent {                               \
    public:                                                                                      \
        explicit Name(const char* message = nullptr, const IException* inner = nullptr)          \
            : Parent(message, inner) { }                                                         \
        QUORB_EXCEPTION_COMMON(Name)                                                             \
    };

class QUORB_API ArgumentException : public virtual IArgumentException, public SystemException {
public:
    ArgumentException(const char* argumentName, const char* message = nullptr,
        const IException* inner = nullptr);
    QUORB_EXCEPTION_COMMON(ArgumentException)
    const char* ArgumentName() const override;
};

// A member built from an argument name, a message and an inner exception.
#define QUORB_DECLARE_ARGUMENT_EXCEPTION(Name)                                                  \
    class QUORB_API Name : public virtual I##Name, public ArgumentException {                    \
    public:                                                                                      \
        Name(const char* argumentName, const char* message = nullptr,                            \
            const IException* inner = nullptr)                                                   \
            : ArgumentException(argumentName, message, inner) { }                                \
        QUORB_EXCEPTION_COMMON(Name)                                                             \
    };

QUORB_DECLARE_ARGUMENT_EXCEPTION(ArgumentNullException)
QUORB_DECLARE_ARGUMENT_EXCEPTION(ArgumentOutOfRangeException)
QUORB_DECLARE_ARGUMENT_EXCEPTION(DuplicateObjectException)

class QUORB_API NotFoundException : public virtual INotFoundException, public SystemException {
public:
    NotFoundException(const char* key, const char* message = nullptr,
        const IException* inner = nullptr);
    QUORB_EXCEPTION_COMMON(NotFoundException)
    const char* NotFound() const override;
};

QUORB_DECLARE_EXCEPTION(InvalidOperationException, SystemException)
// Derives from SystemException, not from InvalidOperationException.
QUORB_DECLARE_EXCEPTION(ObjectDisposedException, SystemException)
QUORB_DECLARE_EXCEPTION(NotSupportedException, SystemException)
QUORB_DECLARE_EXCEPTION(NotImplementedException, SystemException)
QUORB_DECLARE_EXCEPTION(SyntaxException, SystemException)
QUORB_DECLARE_EXCEPTION(CircularReferenceException, SystemException)

class QUORB_API InvalidCastException : public virtual IInvalidCastException, public SystemException {
public:
    // The message is always "Invalid cast"; the texts are not kept.
    InvalidCastException(const char* from, const char* to);
    QUORB_EXCEPTION_COMMON(InvalidCastException)
};

namespace serialization {
class QUORB_API SerializationException : public virtual ISerializationException,
                                         public SystemException {
public:
    // The int is not kept.
    SerializationException(int code, const char* message);
    SerializationException& operator=(const SerializationException& other) = default;
    QUORB_EXCEPTION_COMMON(SerializationException)
};
} // namespace serialization

namespace io {

class QUORB_API IOException : public virtual IIOException, public SystemException {
public:
    explicit IOException(const char* message = nullptr, const IException* inner = nullptr);
    // The system's text for the code is the message.
    explicit IOException(unsigned int code);
    QUORB_EXCEPTION_COMMON(IOException)
};

// Derives from SystemException, not from IOException.
class QUORB_API FileException : public virtual IFileException, public SystemException {
public:
    FileException(const char* path, const char* message = nullptr, const IException* inner = nullptr);
    QUORB_EXCEPTION_COMMON(FileException)
    const char* FilePath() const override;
};

class QUORB_API FileNotFoundException : public virtual IFileNotFoundException, public FileException {
public:
    FileNotFoundException(const char* path, const char* message = nullptr,
        const IException* inner = nullptr);
    QUORB_EXCEPTION_COMMON(FileNotFoundException)
};

class QUORB_API FileCorruptedException : public FileException {
public:
    enum filecorruption_type { corruption_unknown = 0, corruption_header = 1, corruption_data = 2 };
    FileCorruptedException(const char* path, filecorruption_type kind, const char* message = nullptr,
        const IException* inner = nullptr);
    QUORB_EXCEPTION_COMMON(FileCorruptedException)

private:
    [[maybe_unused]] filecorruption_type m_kind;
};

} // namespace io

namespace nio {

// No error code and no subject: derives from Exception directly.
class QUORB_API BufferException : public virtual IBufferException, public Exception {
public:
    explicit BufferException(const char* message = nullptr, const IException* inner = nullptr)
        : Exception(message, inner) { }
    QUORB_EXCEPTION_COMMON(BufferException)
};

QUORB_DECLARE_EXCEPTION(BufferOverflowException, BufferException)
QUORB_DECLARE_EXCEPTION(BufferUnderflowException, BufferException)
QUORB_DECLARE_EXCEPTION(InvalidMarkException, BufferException)

} // namespace nio

// The system's message text for a Windows error code, or null when it has none.
QUORB_API const char* SystemMessageText(unsigned int code);

} // namespace quorb
