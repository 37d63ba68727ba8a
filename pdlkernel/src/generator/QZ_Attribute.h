#pragma once
// Named, typed attribute values through which the generator, its pages and images are configured.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

enum tagQZ_BOOLEAN : int32_t { QZ_FALSE = 0, QZ_TRUE = 1 };

struct QZ_RGBColor {
    double red { 0 }, green { 0 }, blue { 0 };
};

struct QZ_Matrix {
    double m[6] { 1, 0, 0, 0, 1, 0 };
};

enum QZ_AttributeType : int32_t {
    QZ_TYPE_NONE = 0,
    QZ_TYPE_BOOLEAN = 1,
    QZ_TYPE_COLOR = 3,
    QZ_TYPE_DOUBLE = 4,
    QZ_TYPE_FLOAT = 5,
    QZ_TYPE_SHORT = 6,
    QZ_TYPE_INT = 7,
    QZ_TYPE_MATRIX = 8,
    QZ_TYPE_STRING = 9,
    QZ_TYPE_UCHAR = 10,
    QZ_TYPE_USHORT = 11,
    QZ_TYPE_UINT = 12,
};

enum QZ_AttributeStatus : int32_t {
    QZ_ATTRIBUTE_VALID = 0,
    QZ_ATTRIBUTE_UNRECOGNISED = 1,
    QZ_ATTRIBUTE_INVALID_TYPE = 2,
    QZ_ATTRIBUTE_INVALID_VALUE = 3,
};

class QZ_AttributeValue {
public:
    explicit QZ_AttributeValue(int32_t type) : m_type(type) { }
    virtual ~QZ_AttributeValue() = default;
    virtual QZ_AttributeValue* clone() const = 0;
    virtual const void* getData(uint32_t& bytes) const = 0;

    int32_t type() const { return m_type; }
    int32_t m_refs { 0 };

private:
    int32_t m_type;
};

template <class T> class QZ_AttributeValueT : public QZ_AttributeValue {
public:
    QZ_AttributeValueT(int32_t type, std::vector<T> elements) : QZ_AttributeValue(type), elements(std::move(elements)) { }
    QZ_AttributeValue* clone() const override { return new QZ_AttributeValueT<T>(type(), elements); }
    const void* getData(uint32_t& bytes) const override;

    std::vector<T> elements;
};

class QZ_Attribute {
public:
    QZ_Attribute() = default;
    QZ_Attribute(const std::string& name, tagQZ_BOOLEAN v);
    QZ_Attribute(const std::string& name, double v);
    QZ_Attribute(const std::string& name, float v);
    QZ_Attribute(const std::string& name, int16_t v);
    QZ_Attribute(const std::string& name, int32_t v);
    QZ_Attribute(const std::string& name, uint8_t v);
    QZ_Attribute(const std::string& name, uint16_t v);
    QZ_Attribute(const std::string& name, uint32_t v);
    QZ_Attribute(const std::string& name, const QZ_RGBColor& v);
    QZ_Attribute(const std::string& name, const QZ_Matrix& v);
    QZ_Attribute(const std::string& name, const std::string& v);
    QZ_Attribute(const std::string& name, uint32_t count, const double* values);
    QZ_Attribute(const QZ_Attribute& other);
    QZ_Attribute& operator=(const QZ_Attribute& other);
    ~QZ_Attribute();

    void assign(const QZ_Attribute& other);
    // Stores the status; the type and value errors print their warning line.
    void setStatus(int32_t status);
    int32_t status() const { return m_status; }
    const std::string& name() const { return m_name; }
    int32_t getType() const { return m_value ? m_value->type() : QZ_TYPE_NONE; }
    // Replaces the value by a fresh one (status 0), keeping the name.
    void setValue(QZ_AttributeValue* value);
    const QZ_AttributeValue* value() const { return m_value; }

    tagQZ_BOOLEAN getBoolean() const;
    QZ_RGBColor getRGBColor() const;
    double getDouble() const;
    std::vector<double> getDoubles() const;
    float getFloat() const;
    int16_t getShort() const;
    QZ_Matrix getMatrix() const;
    int32_t getInt() const;
    uint8_t getUChar() const;
    uint16_t getUShort() const;
    uint32_t getUInt() const;
    std::string getString() const;

private:
    template <class T> T first(int32_t type) const;
    void drop();

    std::string m_name;
    int32_t m_status { QZ_ATTRIBUTE_VALID };
    QZ_AttributeValue* m_value { nullptr };
};

class QZ_AttributeList {
public:
    // Append (replace false) or replace the first of the same name (true): 0, 32 when the value
    // types differ, 1 when the work failed.
    int add(const QZ_Attribute& attribute, bool replace);
    int addShort(const std::string& name, int16_t v, bool replace) { return addMade(name, v, replace); }
    int addInt(const std::string& name, int32_t v, bool replace) { return addMade(name, v, replace); }
    int addUChar(const std::string& name, uint8_t v, bool replace) { return addMade(name, v, replace); }
    int addUInt(const std::string& name, uint32_t v, bool replace) { return addMade(name, v, replace); }
    int addString(const std::string& name, const std::string& v, bool replace) { return addMade(name, v, replace); }
    void clear() { m_attributes.clear(); }
    size_t count() const { return m_attributes.size(); }
    std::list<QZ_Attribute>& attributes() { return m_attributes; }

private:
    template <class V> int addMade(const std::string& name, const V& v, bool replace)
    {
        try {
            return add(QZ_Attribute(name, v), replace);
        } catch (...) {
            return 1;
        }
    }

    std::list<QZ_Attribute> m_attributes;
};

class QZ_Serializable {
public:
    virtual ~QZ_Serializable() = default;
    virtual uint32_t getAttribute(QZ_Attribute& attribute) = 0;
    virtual uint32_t setAttribute(QZ_Attribute& attribute) = 0;
    // setAttribute for each attribute, front to back; the OR of the results.
    uint32_t setAttributes(QZ_AttributeList& list);
};
