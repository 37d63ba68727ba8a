#pragma once
// Write-only XML serialization: every write adds one element whose "type" attribute names the
// value's type; the output is a fragment written with CR LF line ends.
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "quorb/FactoryStrategy.h"
#include "quorb/IObject.h"
#include "quorb/RurorExport.h"
#include "quorb/jyq_string.h"

namespace quorb {

// Type names of the serializer: kinds 0 to 21; with bit 16 set the pointer name ("bool*").
// Null for any other value.
QUORB_API const char* type_name(int kind);

class ISerializer;

// What the serializer writes as one object. Serialize, TypeName and Version are its first three
// virtual slots; the serializer never owns an object, so it is not destroyed through this
// interface.
class QUORB_API ISerializable {
public:
    virtual void Serialize(ISerializer& serializer, int version) = 0;
    // Never null.
    virtual const char* TypeName() = 0;
    virtual int Version() = 0;

protected:
    ~ISerializable() = default;
};

// 32-bit integers kept apart from int and unsigned int ("int32", "uint32").
enum class long32 : std::int32_t {};
enum class ulong32 : std::uint32_t {};

class QUORB_API ISerializer : public extends<IObject> {
public:
    virtual bool IsOutput() const = 0;
    virtual ISerializer& Serialize(const long double* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const float* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const unsigned int* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const std::uint64_t* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const std::int64_t* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const ulong32* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const long32* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const unsigned short* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const short* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const signed char* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const unsigned char* values, std::size_t count, const char* name) = 0;
    // A block of bytes, hex-encoded.
    virtual ISerializer& Serialize(const void* data, std::size_t size, const char* name) = 0;
    // Writes nothing.
    virtual ISerializer& SerializeNothing(const char* name) = 0;
    virtual ISerializer& Serialize(const double* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const int* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const char* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const bool* values, std::size_t count, const char* name) = 0;
    virtual ISerializer& Serialize(const jyq_string& value, const char* name) = 0;
    virtual ISerializer& Serialize(const long double& value, const char* name) = 0;
    virtual ISerializer& Serialize(const float& value, const char* name) = 0;
    virtual ISerializer& Serialize(const unsigned int& value, const char* name) = 0;
    virtual ISerializer& Serialize(const std::uint64_t& value, const char* name) = 0;
    virtual ISerializer& Serialize(const std::int64_t& value, const char* name) = 0;
    virtual ISerializer& Serialize(const ulong32& value, const char* name) = 0;
    virtual ISerializer& Serialize(const long32& value, const char* name) = 0;
    virtual ISerializer& Serialize(const unsigned short& value, const char* name) = 0;
    virtual ISerializer& Serialize(const short& value, const char* name) = 0;
    virtual ISerializer& Serialize(const signed char& value, const char* name) = 0;
    virtual ISerializer& Serialize(const unsigned char& value, const char* name) = 0;
    virtual ISerializer& Serialize(ISerializable& object, const char* name) = 0;
    virtual ISerializer& Serialize(const double& value, const char* name) = 0;
    virtual ISerializer& Serialize(const int& value, const char* name) = 0;
    virtual ISerializer& Serialize(const char& value, const char* name) = 0;
    virtual ISerializer& Serialize(const bool& value, const char* name) = 0;
    // A zero-terminated text; size counts the terminating zero.
    virtual ISerializer& SerializeText(const char* text, std::size_t size, const char* name) = 0;
};

namespace serialization {

class QUORB_API SerializerFactory {
public:
    // A new serializer writing into a new file at `path` (UTF-8), closed when the serializer
    // is destroyed; null when output is false.
    static ISerializer* CreateXMLSerializer(const char* path, bool output, factory_stategy_enum strategy);
    // Writes into the caller's stream, which must outlive the serializer; null for 1600.
    static ISerializer* CreateXMLSerializer(std::ostream& stream, factory_stategy_enum strategy, int version);
    // Reading is not offered: always null.
    static ISerializer* CreateXMLSerializer(std::istream& stream, factory_stategy_enum strategy, int version);
};

} // namespace serialization
} // namespace quorb
