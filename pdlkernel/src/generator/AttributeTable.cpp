#include "generator/AttributeTable.h"

#include <stdexcept>

AttributeTable::Field* AttributeTable::find(const std::string& name)
{
    for (Field& f : m_fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

const AttributeTable::Field* AttributeTable::find(const std::string& name) const
{
    return const_cast<AttributeTable*>(this)->find(name);
}

uint32_t AttributeTable::set(QZ_Attribute& attribute)
{
    Field* f = find(attribute.name());
    if (!f) {
        attribute.setStatus(QZ_ATTRIBUTE_UNRECOGNISED);
        return 16;
    }
    if (attribute.getType() != f->type) {
        attribute.setStatus(QZ_ATTRIBUTE_INVALID_TYPE);
        return f->wrongTypeAnswersZero ? 0 : 32;
    }
    if (f->accepts && !f->accepts(attribute)) {
        attribute.setStatus(QZ_ATTRIBUTE_INVALID_VALUE);
        return 64;
    }
    // The first element (or up to maxElements of a double array) becomes the field's own value.
    if (f->type == QZ_TYPE_DOUBLE && f->maxElements > 1) {
        std::vector<double> values = attribute.getDoubles();
        if (values.size() > f->maxElements)
            values.resize(f->maxElements);
        f->value = QZ_Attribute(f->name, static_cast<uint32_t>(values.size()), values.data());
        return 0;
    }
    QZ_AttributeValue* copy = attribute.value()->clone();
    f->value.setValue(copy);
    return 0;
}

uint32_t AttributeTable::get(QZ_Attribute& attribute) const
{
    const Field* f = find(attribute.name());
    if (!f || !f->readable) {
        attribute.setStatus(QZ_ATTRIBUTE_UNRECOGNISED);
        return 16;
    }
    attribute.setValue(f->value.value()->clone());
    return 0;
}

const QZ_Attribute& AttributeTable::field(const std::string& name) const
{
    const Field* f = find(name);
    if (!f)
        throw std::logic_error("AttributeTable::field: no field " + name);
    return f->value;
}

int32_t AttributeTable::getInt(const std::string& name) const
{
    const QZ_Attribute& a = field(name);
    switch (a.getType()) {
    case QZ_TYPE_SHORT: return a.getShort();
    case QZ_TYPE_UCHAR: return a.getUChar();
    case QZ_TYPE_USHORT: return a.getUShort();
    case QZ_TYPE_UINT: return static_cast<int32_t>(a.getUInt());
    case QZ_TYPE_BOOLEAN: return a.getBoolean();
    default: return a.getInt();
    }
}

uint32_t AttributeTable::getUInt(const std::string& name) const
{
    return static_cast<uint32_t>(getInt(name));
}

double AttributeTable::getDouble(const std::string& name) const
{
    const QZ_Attribute& a = field(name);
    return a.getType() == QZ_TYPE_FLOAT ? a.getFloat() : a.getDouble();
}

std::string AttributeTable::getString(const std::string& name) const
{
    return field(name).getString();
}

bool AttributeTable::getBool(const std::string& name) const
{
    return field(name).getBoolean() == QZ_TRUE;
}
