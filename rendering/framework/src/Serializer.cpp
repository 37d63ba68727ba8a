#include "quorb/serialization/Serializer.h"

#include <memory>
#include <sstream>
#include <string>

#include <Poco/FileStream.h>
#include <Poco/HexBinaryEncoder.h>
#include <Poco/SAX/AttributesImpl.h>
#include <Poco/XML/XMLWriter.h>

namespace quorb {

namespace {

constexpr const char* kTypeNames[] = { "void", "bool", "char", "utf7_t", "utf8_t", "utf16_t",
    "utf32_t", "wchar_t", "int8", "uint8", "int16", "uint16", "int", "uint", "int32", "uint32",
    "int64", "uint64", "float32", "float64", "float64", "jyq_string" };
constexpr const char* kPointerNames[] = { "void*", "bool*", "char*", "utf7_t*", "utf8_t*",
    "utf16_t*", "utf32_t*", "wchar_t*", "int8*", "uint8*", "int16*", "uint16*", "int*", "uint*",
    "int32*", "uint32*", "int64*", "uint64*", "float32*", "float64*", "float64*", "jyq_string*" };
constexpr int kKinds = 22;

enum Kind {
    kBool = 1, kChar = 2, kInt8 = 8, kUint8 = 9, kInt16 = 10, kUint16 = 11, kInt = 12, kUint = 13,
    kInt32 = 14, kUint32 = 15, kInt64 = 16, kUint64 = 17, kFloat32 = 18, kFloat64 = 19,
    kLongDouble = 20,
};

// The text of a value as a default string stream writes it; small integer types as numbers.
template <class T>
std::string ValueText(const T& value)
{
    std::ostringstream text;
    if constexpr (std::is_same_v<T, bool>)
        text << (value ? "true" : "false");
    else if constexpr (std::is_same_v<T, long32> || std::is_same_v<T, ulong32>)
        text << static_cast<std::underlying_type_t<T>>(value);
    else if constexpr (std::is_integral_v<T> && sizeof(T) < sizeof(int))
        text << static_cast<int>(value);
    else if constexpr (std::is_same_v<T, float>)
        text << static_cast<double>(value);
    else
        text << value;
    return text.str();
}

template <class T>
std::string ItemText(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? "1" : "0";
    else
        return ValueText(value);
}

} // namespace

const char* type_name(int kind)
{
    if (kind >= 0 && kind < kKinds)
        return kTypeNames[kind];
    if ((kind & 0x10000) && (kind & ~0x10000) >= 0 && (kind & ~0x10000) < kKinds)
        return kPointerNames[kind & ~0x10000];
    return nullptr;
}

namespace serialization {

// One level of nesting.
template <class T>
class PocoContext {
public:
    explicit PocoContext(T* parent) : m_parent(parent) { }
    virtual ~PocoContext() = default;
    // Leaves this level: returns the parent.
    virtual T* Close(const char*)
    {
        T* parent = m_parent;
        delete this;
        return parent;
    }

protected:
    T* m_parent;
    int m_count { 0 };
    std::string m_generated;
};

class PocoOutputContext : public PocoContext<PocoOutputContext> {
public:
    // The root: creates the writer and starts the fragment.
    explicit PocoOutputContext(std::ostream& stream)
        : PocoContext(nullptr)
        , m_writer(new Poco::XML::XMLWriter(stream, Poco::XML::XMLWriter::PRETTY_PRINT))
        , m_ownsWriter(true)
    {
        m_writer->setNewLine(Poco::XML::XMLWriter::NEWLINE_CRLF);
        m_writer->startFragment();
    }

    ~PocoOutputContext() override
    {
        if (m_ownsWriter)
            delete m_writer;
    }

    PocoOutputContext* Close(const char* name) override
    {
        if (m_parent) {
            const std::string element = name ? name : m_openedAs;
            m_writer->endElement("", element, element);
        } else {
            m_writer->endFragment();
        }
        return PocoContext::Close(name);
    }

    std::string NextName(const char* name)
    {
        ++m_count;
        m_generated = "_" + std::to_string(m_count);
        return name ? name : m_generated;
    }

    void WriteValue(const char* name, const std::string& text, const char* type,
        const char* extraName = nullptr, const char* extraValue = nullptr)
    {
        const std::string element = NextName(name);
        Poco::XML::AttributesImpl attributes;
        if (type)
            attributes.addAttribute("", "", "type", "CDATA", type);
        if (extraName && extraValue)
            attributes.addAttribute("", "", extraName, "CDATA", extraValue);
        m_writer->startElement("", element, element, attributes);
        if (!text.empty())
            m_writer->characters(text);
        m_writer->endElement("", element, element);
    }

    PocoOutputContext* OpenElement(const char* name, const char* type, int version)
    {
        const std::string element = NextName(name);
        Poco::XML::AttributesImpl attributes;
        attributes.addAttribute("", "", "type", "CDATA", type ? type : "");
        if (version != 0)
            attributes.addAttribute("", "", "version", "CDATA", std::to_string(version));
        m_writer->startElement("", element, element, attributes);
        return new PocoOutputContext(this, m_writer, element);
    }

private:
    PocoOutputContext(PocoOutputContext* parent, Poco::XML::XMLWriter* writer, std::string openedAs)
        : PocoContext(parent)
        , m_writer(writer)
        , m_openedAs(std::move(openedAs))
    {
    }

    Poco::XML::XMLWriter* m_writer;
    bool m_ownsWriter { false };
    // The element's name: destruction closes an element left open with it.
    std::string m_openedAs;
};

namespace {

class PocoXMLOutputSerializer : public virtual ISerializer {
public:
    // Over a new file.
    explicit PocoXMLOutputSerializer(const char* path)
        : m_file(new Poco::FileOutputStream(path))
        , m_out(m_file.get())
    {
        m_current = new PocoOutputContext(*m_out);
    }

    // Over the caller's stream.
    explicit PocoXMLOutputSerializer(std::ostream& stream) : m_out(&stream)
    {
        m_current = new PocoOutputContext(*m_out);
    }

    ~PocoXMLOutputSerializer() override
    {
        // Closes what is still open, innermost first; nothing leaves a destructor.
        while (m_current) {
            try {
                m_current = m_current->Close(nullptr);
            } catch (...) {
                // The writer refused: drop the level without writing.
                PocoOutputContext* level = m_current;
                m_current = level->PocoContext::Close(nullptr);
            }
        }
        try {
            m_file.reset();
        } catch (...) {
        }
    }

    bool IsOutput() const override { return true; }

    ISerializer& Serialize(const long double* v, std::size_t n, const char* name) override { return Array(v, n, name, kLongDouble); }
    ISerializer& Serialize(const float* v, std::size_t n, const char* name) override { return Array(v, n, name, kFloat32); }
    ISerializer& Serialize(const unsigned int* v, std::size_t n, const char* name) override { return Array(v, n, name, kUint); }
    ISerializer& Serialize(const std::uint64_t* v, std::size_t n, const char* name) override { return Array(v, n, name, kUint64); }
    ISerializer& Serialize(const std::int64_t* v, std::size_t n, const char* name) override { return Array(v, n, name, kInt64); }
    ISerializer& Serialize(const ulong32* v, std::size_t n, const char* name) override { return Array(v, n, name, kUint32); }
    ISerializer& Serialize(const long32* v, std::size_t n, const char* name) override { return Array(v, n, name, kInt32); }
    ISerializer& Serialize(const unsigned short* v, std::size_t n, const char* name) override { return Array(v, n, name, kUint16); }
    ISerializer& Serialize(const short* v, std::size_t n, const char* name) override { return Array(v, n, name, kInt16); }
    ISerializer& Serialize(const signed char* v, std::size_t n, const char* name) override { return Array(v, n, name, kInt8); }
    ISerializer& Serialize(const unsigned char* v, std::size_t n, const char* name) override { return Array(v, n, name, kUint8); }
    ISerializer& Serialize(const double* v, std::size_t n, const char* name) override { return Array(v, n, name, kFloat64); }
    ISerializer& Serialize(const int* v, std::size_t n, const char* name) override { return Array(v, n, name, kInt); }
    ISerializer& Serialize(const char* v, std::size_t n, const char* name) override { return Array(v, n, name, kChar); }
    ISerializer& Serialize(const bool* v, std::size_t n, const char* name) override { return Array(v, n, name, kBool); }

    ISerializer& Serialize(const void* data, std::size_t size, const char* name) override
    {
        std::ostringstream hex;
        {
            Poco::HexBinaryEncoder encoder(hex);
            encoder.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
            encoder.close();
        }
        m_current->WriteValue(name, hex.str(), "void*", "encoding", "hexbinary");
        return *this;
    }

    ISerializer& SerializeNothing(const char*) override { return *this; }

    ISerializer& Serialize(const jyq_string& value, const char* name) override
    {
        m_current->WriteValue(name, value.chars(), "jyq_string");
        return *this;
    }
    ISerializer& Serialize(const long double& v, const char* name) override { return Value(v, name, kLongDouble); }
    ISerializer& Serialize(const float& v, const char* name) override { return Value(v, name, kFloat32); }
    ISerializer& Serialize(const unsigned int& v, const char* name) override { return Value(v, name, kUint); }
    ISerializer& Serialize(const std::uint64_t& v, const char* name) override { return Value(v, name, kUint64); }
    ISerializer& Serialize(const std::int64_t& v, const char* name) override { return Value(v, name, kInt64); }
    ISerializer& Serialize(const ulong32& v, const char* name) override { return Value(v, name, kUint32); }
    ISerializer& Serialize(const long32& v, const char* name) override { return Value(v, name, kInt32); }
    ISerializer& Serialize(const unsigned short& v, const char* name) override { return Value(v, name, kUint16); }
    ISerializer& Serialize(const short& v, const char* name) override { return Value(v, name, kInt16); }
    ISerializer& Serialize(const signed char& v, const char* name) override { return Value(v, name, kInt8); }
    ISerializer& Serialize(const unsigned char& v, const char* name) override { return Value(v, name, kUint8); }
    ISerializer& Serialize(const double& v, const char* name) override { return Value(v, name, kFloat64); }
    ISerializer& Serialize(const int& v, const char* name) override { return Value(v, name, kInt); }
    ISerializer& Serialize(const char& v, const char* name) override { return Value(v, name, kChar); }
    ISerializer& Serialize(const bool& v, const char* name) override { return Value(v, name, kBool); }

    ISerializer& Serialize(ISerializable& object, const char* name) override
    {
        m_current = m_current->OpenElement(name, object.TypeName(), object.Version());
        object.Serialize(*this, object.Version());
        m_current = m_current->Close(name);
        return *this;
    }

    ISerializer& SerializeText(const char* text, std::size_t size, const char* name) override
    {
        const std::string value = text ? std::string(text, size ? size - 1 : 0) : std::string("0");
        m_current->WriteValue(name, value, "char string");
        return *this;
    }

private:
    template <class T>
    ISerializer& Value(const T& value, const char* name, int kind)
    {
        m_current->WriteValue(name, ValueText(value), type_name(kind));
        return *this;
    }

    template <class T>
    ISerializer& Array(const T* values, std::size_t count, const char* name, int kind)
    {
        if (!values) {
            m_current->WriteValue(name, "0", type_name(kind | 0x10000));
            return *this;
        }
        const std::string type = std::string(type_name(kind)) + " array";
        m_current = m_current->OpenElement(name, type.c_str(), 0);
        for (std::size_t i = 0; i < count; ++i)
            m_current->WriteValue("item", ItemText(values[i]), nullptr);
        m_current = m_current->Close(name);
        return *this;
    }

    PocoOutputContext* m_current { nullptr };
    std::unique_ptr<Poco::FileOutputStream> m_file;
    std::ostream* m_out { nullptr };
};

} // namespace

ISerializer* SerializerFactory::CreateXMLSerializer(const char* path, bool output,
    factory_stategy_enum strategy)
{
    if (!output || !path)
        return nullptr;
    return new (strategy == factory_strategy_managed) PocoXMLOutputSerializer(path);
}

ISerializer* SerializerFactory::CreateXMLSerializer(std::ostream& stream,
    factory_stategy_enum strategy, int version)
{
    if (version == 1600)
        return nullptr;
    return new (strategy == factory_strategy_managed) PocoXMLOutputSerializer(stream);
}

ISerializer* SerializerFactory::CreateXMLSerializer(std::istream&, factory_stategy_enum, int)
{
    return nullptr;
}

} // namespace serialization
} // namespace quorb
