#include "generator/QZ_Attribute.h"

#include <cstdio>
#include <new>
#include <typeinfo>

template <class T> const void* QZ_AttributeValueT<T>::getData(uint32_t& bytes) const
{
    if (elements.empty()) {
        bytes = 0;
        return nullptr;
    }
    bytes = static_cast<uint32_t>(elements.size() * sizeof(T));
    return elements.data();
}

template <> const void* QZ_AttributeValueT<std::string>::getData(uint32_t& bytes) const
{
    if (elements.empty()) {
        bytes = 0;
        return nullptr;
    }
    bytes = static_cast<uint32_t>(elements.front().size());
    return elements.front().data();
}

template class QZ_AttributeValueT<tagQZ_BOOLEAN>;
template class QZ_AttributeValueT<QZ_RGBColor>;
template class QZ_AttributeValueT<double>;
template class QZ_AttributeValueT<float>;
template class QZ_AttributeValueT<int16_t>;
template class QZ_AttributeValueT<int32_t>;
template class QZ_AttributeValueT<QZ_Matrix>;
template class QZ_AttributeValueT<std::string>;
template class QZ_AttributeValueT<uint8_t>;
template class QZ_AttributeValueT<uint16_t>;
template class QZ_AttributeValueT<uint32_t>;

namespace {

template <class T> QZ_AttributeValue* make(int32_t type, const T& v)
{
    auto* value = new (std::nothrow) QZ_AttributeValueT<T>(type, { v });
    if (!value)
        throw 1u;
    return value;
}

} // namespace

#define QZ_ATTRIBUTE_CONSTRUCTOR(T, CODE)                                                                              \
    QZ_Attribute::QZ_Attribute(const std::string& name, T v) : m_name(name) { setValue(make(CODE, v)); }

QZ_ATTRIBUTE_CONSTRUCTOR(tagQZ_BOOLEAN, QZ_TYPE_BOOLEAN)
QZ_ATTRIBUTE_CONSTRUCTOR(double, QZ_TYPE_DOUBLE)
QZ_ATTRIBUTE_CONSTRUCTOR(float, QZ_TYPE_FLOAT)
QZ_ATTRIBUTE_CONSTRUCTOR(int16_t, QZ_TYPE_SHORT)
QZ_ATTRIBUTE_CONSTRUCTOR(int32_t, QZ_TYPE_INT)
QZ_ATTRIBUTE_CONSTRUCTOR(uint8_t, QZ_TYPE_UCHAR)
QZ_ATTRIBUTE_CONSTRUCTOR(uint16_t, QZ_TYPE_USHORT)
QZ_ATTRIBUTE_CONSTRUCTOR(uint32_t, QZ_TYPE_UINT)
QZ_ATTRIBUTE_CONSTRUCTOR(const QZ_RGBColor&, QZ_TYPE_COLOR)
QZ_ATTRIBUTE_CONSTRUCTOR(const QZ_Matrix&, QZ_TYPE_MATRIX)
QZ_ATTRIBUTE_CONSTRUCTOR(const std::string&, QZ_TYPE_STRING)

QZ_Attribute::QZ_Attribute(const std::string& name, uint32_t count, const double* values) : m_name(name)
{
    auto* value = new (std::nothrow) QZ_AttributeValueT<double>(QZ_TYPE_DOUBLE, std::vector<double>(values, values + count));
    if (!value)
        throw 1u;
    setValue(value);
}

QZ_Attribute::QZ_Attribute(const QZ_Attribute& other)
{
    assign(other);
}

QZ_Attribute& QZ_Attribute::operator=(const QZ_Attribute& other)
{
    assign(other);
    return *this;
}

QZ_Attribute::~QZ_Attribute()
{
    drop();
}

void QZ_Attribute::drop()
{
    if (m_value && --m_value->m_refs == 0)
        delete m_value;
    m_value = nullptr;
}

void QZ_Attribute::setValue(QZ_AttributeValue* value)
{
    if (value)
        ++value->m_refs;
    drop();
    m_value = value;
    m_status = QZ_ATTRIBUTE_VALID;
}

void QZ_Attribute::assign(const QZ_Attribute& other)
{
    if (this == &other)
        return;
    m_name = other.m_name;
    m_status = other.m_status;
    if (m_value != other.m_value) {
        QZ_AttributeValue* shared = other.m_value;
        if (shared)
            ++shared->m_refs;
        drop();
        m_value = shared;
    }
}

void QZ_Attribute::setStatus(int32_t status)
{
    m_status = status;
    if (status == QZ_ATTRIBUTE_INVALID_TYPE)
        std::fputs("Warning QZ_Attribute::setStatus QZ_ATTRIBUTE_INVALID_TYPE\n", stdout);
    else if (status == QZ_ATTRIBUTE_INVALID_VALUE)
        std::fputs("Warning QZ_Attribute::setStatus QZ_ATTRIBUTE_INVALID_VALUE\n", stdout);
}

namespace {

// The exceptions of a read of the wrong type or class, with the texts callers print.
struct BadRead : std::bad_alloc {
    const char* what() const noexcept override { return "bad allocation"; }
};
struct BadReadClass : std::bad_cast {
    const char* what() const noexcept override { return "bad cast"; }
};

} // namespace

template <class T> T QZ_Attribute::first(int32_t type) const
{
    if (!m_value || m_value->type() != type)
        throw BadRead();
    const auto* typed = dynamic_cast<const QZ_AttributeValueT<T>*>(m_value);
    if (!typed || typed->elements.empty())
        return T {};
    return typed->elements.front();
}

tagQZ_BOOLEAN QZ_Attribute::getBoolean() const { return first<tagQZ_BOOLEAN>(QZ_TYPE_BOOLEAN); }
QZ_RGBColor QZ_Attribute::getRGBColor() const { return first<QZ_RGBColor>(QZ_TYPE_COLOR); }
double QZ_Attribute::getDouble() const { return first<double>(QZ_TYPE_DOUBLE); }
float QZ_Attribute::getFloat() const { return first<float>(QZ_TYPE_FLOAT); }
int16_t QZ_Attribute::getShort() const { return first<int16_t>(QZ_TYPE_SHORT); }
QZ_Matrix QZ_Attribute::getMatrix() const
{
    if (!m_value || m_value->type() != QZ_TYPE_MATRIX)
        throw BadRead();
    const auto* typed = dynamic_cast<const QZ_AttributeValueT<QZ_Matrix>*>(m_value);
    if (!typed || typed->elements.empty()) {
        QZ_Matrix zero;
        for (double& v : zero.m)
            v = 0;
        return zero;
    }
    return typed->elements.front();
}
int32_t QZ_Attribute::getInt() const { return first<int32_t>(QZ_TYPE_INT); }
uint8_t QZ_Attribute::getUChar() const { return first<uint8_t>(QZ_TYPE_UCHAR); }
uint16_t QZ_Attribute::getUShort() const { return first<uint16_t>(QZ_TYPE_USHORT); }
uint32_t QZ_Attribute::getUInt() const { return first<uint32_t>(QZ_TYPE_UINT); }
std::string QZ_Attribute::getString() const { return first<std::string>(QZ_TYPE_STRING); }

std::vector<double> QZ_Attribute::getDoubles() const
{
    if (!m_value || m_value->type() != QZ_TYPE_DOUBLE)
        throw BadRead();
    const auto* typed = dynamic_cast<const QZ_AttributeValueT<double>*>(m_value);
    if (!typed)
        throw BadReadClass();
    return typed->elements;
}

int QZ_AttributeList::add(const QZ_Attribute& attribute, bool replace)
{
    try {
        if (replace) {
            for (QZ_Attribute& existing : m_attributes) {
                if (existing.name() != attribute.name())
                    continue;
                if (existing.value() && attribute.value() && existing.getType() != attribute.getType())
                    return 32;
                existing.assign(attribute);
                return 0;
            }
        }
        m_attributes.push_back(attribute);
        return 0;
    } catch (...) {
        return 1;
    }
}

uint32_t QZ_Serializable::setAttributes(QZ_AttributeList& list)
{
    uint32_t result = 0;
    for (QZ_Attribute& a : list.attributes())
        result |= setAttribute(a);
    return result;
}
