#include "quorb/Exceptions.h"

namespace quorb {

namespace {

constexpr const char* kUnknown = "Unknown exception";

IException* CloneInner(const IException* inner)
{
    if (!inner)
        return nullptr;
    return dynamic_cast<IException*>(inner->Clone());
}

} // namespace

Exception::Exception(const char* message, const IException* inner)
    : m_message(message ? message : kUnknown)
    , m_inner(CloneInner(inner))
{
}

Exception::Exception(const Exception& other)
    : IInterface(other)
    , ICloneable(other)
    , IException(other)
    , m_message(other.m_message)
    , m_inner(CloneInner(other.m_inner))
{
}

Exception::~Exception()
{
    delete m_inner;
    m_inner = nullptr;
}

Exception& Exception::operator=(const Exception& other)
{
    if (this == &other)
        return *this;
    m_message = other.m_message;
    IException* inner = CloneInner(other.m_inner);
    delete m_inner;
    m_inner = inner;
    return *this;
}

void* Exception::QueryRurorInterface(const char*) { return nullptr; }

const void* Exception::QueryRurorConstInterface(const char*) const { return nullptr; }

const char* Exception::Message() const { return m_message.chars(); }

const IException* Exception::InnerException() const { return m_inner; }

SystemException::SystemException(const char* message, const IException* inner, const char* subject)
    : Exception(message, inner)
    , m_subject(subject)
{
}

SystemException::SystemException(unsigned int code, const char* message, const char* subject)
    : Exception(message, nullptr)
    , m_code(code)
    , m_subject(subject)
{
    if (!message) {
        if (const char* text = SystemMessageText(code))
            MessageValue() = text;
    }
}

SystemException& SystemException::operator=(const SystemException& other)
{
    if (this == &other)
        return *this;
    Exception::operator=(other);
    m_code = other.m_code;
    m_subject = other.m_subject;
    return *this;
}

int SystemException::SystemError() const { return static_cast<int>(m_code); }

#define QUORB_DEFINE_EXCEPTION(Name)                                                            \
    ICloneable* Name::Clone() const { return new Name(*this); }                                  \
    void Name::Rethrow() const { throw Name(*this); }

QUORB_DEFINE_EXCEPTION(SystemException)

ArgumentException::ArgumentException(const char* argumentName, const char* message,
    const IException* inner)
    : SystemException(message, inner, argumentName)
{
}
const char* ArgumentException::ArgumentName() const { return Subject(); }
QUORB_DEFINE_EXCEPTION(ArgumentException)
QUORB_DEFINE_EXCEPTION(ArgumentNullException)
QUORB_DEFINE_EXCEPTION(ArgumentOutOfRangeException)
QUORB_DEFINE_EXCEPTION(DuplicateObjectException)

NotFoundException::NotFoundException(const char* key, const char* message, const IException* inner)
    : SystemException(message, inner, key)
{
}
const char* NotFoundException::NotFound() const { return Subject(); }
QUORB_DEFINE_EXCEPTION(NotFoundException)

QUORB_DEFINE_EXCEPTION(InvalidOperationException)
QUORB_DEFINE_EXCEPTION(ObjectDisposedException)
QUORB_DEFINE_EXCEPTION(NotSupportedException)
QUORB_DEFINE_EXCEPTION(NotImplementedException)
QUORB_DEFINE_EXCEPTION(SyntaxException)
QUORB_DEFINE_EXCEPTION(CircularReferenceException)

InvalidCastException::InvalidCastException(const char*, const char*)
    : SystemException("Invalid cast", nullptr, nullptr)
{
}
QUORB_DEFINE_EXCEPTION(InvalidCastException)

namespace serialization {
SerializationException::SerializationException(int, const char* message)
    : SystemException(message, nullptr, nullptr)
{
}
QUORB_DEFINE_EXCEPTION(SerializationException)
} // namespace serialization

namespace io {

IOException::IOException(const char* message, const IException* inner)
    : SystemException(message, inner, nullptr)
{
}
IOException::IOException(unsigned int code) : SystemException(code, nullptr, nullptr) { }
QUORB_DEFINE_EXCEPTION(IOException)

FileException::FileException(const char* path, const char* message, const IException* inner)
    : SystemException(message, inner, path)
{
}
const char* FileException::FilePath() const { return Subject(); }
QUORB_DEFINE_EXCEPTION(FileException)

FileNotFoundException::FileNotFoundException(const char* path, const char* message,
    const IException* inner)
    : FileException(path, message, inner)
{
}
QUORB_DEFINE_EXCEPTION(FileNotFoundException)

FileCorruptedException::FileCorruptedException(const char* path, filecorruption_type kind,
    const char* message, const IException* inner)
    : FileException(path, message, inner)
    , m_kind(kind)
{
}
QUORB_DEFINE_EXCEPTION(FileCorruptedException)

} // namespace io

namespace nio {
QUORB_DEFINE_EXCEPTION(BufferException)
QUORB_DEFINE_EXCEPTION(BufferOverflowException)
QUORB_DEFINE_EXCEPTION(BufferUnderflowException)
QUORB_DEFINE_EXCEPTION(InvalidMarkException)
} // namespace nio

namespace {

struct SystemMessage {
    unsigned int code;
    const char* text;
};

// The system's texts for the codes the platform layer reports, as the system words them.
constexpr SystemMessage kSystemMessages[] = {
    { 0, "The operation completed successfully.\r\n" },
    { 1, "Incorrect function.\r\n" },
    { 2, "The system cannot find the file specified.\r\n" },
    { 3, "The system cannot find the path specified.\r\n" },
    { 5, "Access is denied.\r\n" },
    { 6, "The handle is invalid.\r\n" },
    { 8, "Not enough memory resources are available to process this command.\r\n" },
    { 13, "The data is invalid.\r\n" },
    { 14, "Not enough memory resources are available to complete this operation.\r\n" },
    { 29, "The system cannot write to the specified device.\r\n" },
    { 30, "The system cannot read from the specified device.\r\n" },
    { 32, "The process cannot access the file because it is being used by another process.\r\n" },
    { 38, "Reached the end of the file.\r\n" },
    { 50, "The request is not supported.\r\n" },
    { 80, "The file exists.\r\n" },
    { 87, "The parameter is incorrect.\r\n" },
    { 112, "There is not enough space on the disk.\r\n" },
    { 122, "The data area passed to a system call is too small.\r\n" },
    { 123, "The filename, directory name, or volume label syntax is incorrect.\r\n" },
    { 126, "The specified module could not be found.\r\n" },
    { 131, "An attempt was made to move the file pointer before the beginning of the file.\r\n" },
    { 183, "Cannot create a file when that file already exists.\r\n" },
    { 206, "The filename or extension is too long.\r\n" },
    { 267, "The directory name is invalid.\r\n" },
    { 487, "Attempt to access invalid address.\r\n" },
    { 1006, "The volume for a file has been externally altered so that the opened file is no "
            "longer valid.\r\n" },
    { 1132, "The base address or the file offset specified does not have the proper "
            "alignment.\r\n" },
    { 1921, "The name of the file cannot be resolved by the system.\r\n" },
};

} // namespace

const char* SystemMessageText(unsigned int code)
{
    for (const SystemMessage& message : kSystemMessages)
        if (message.code == code)
            return message.text;
    return nullptr;
}

} // namespace quorb
