/*
 * Keeps a named, flagged array of values that share one type, and a set of such parameters looked
 * up by name. Each value setter checks the index and then calls switchTo, so the type follows from
 * the kind of value set last. Copy replays the values through the destination's public setters,
 * which lets it fill another implementation of IParameter as well. The set stores copies and hands
 * out copies, so changing a parameter obtained from it leaves the set unchanged.
 */
#include "framework/Parameter.h"

#include "framework/ParameterSet.h"

#include <algorithm>
#include <cstring>
#include <new>

const CBA_UUID& IParameter::iid()
{
    static const CBA_UUID id("2835dae2-ca9d-11d4-8062-000629ee2d57");
    return id;
}

Parameter::Parameter()
{
    RegisterInterface(IParameter::iid(), static_cast<IParameter*>(this), "IParameter");
}

PtrOf<IParameter>& Parameter::create(PtrOf<IParameter>& out)
{
    out.assign(new (std::nothrow) Parameter());
    return out;
}

// With the initial count of 0 every index is refused, so Init has to come before the value setters
// and getters.
void Parameter::checkIndex(uint32_t index) const
{
    if (index >= m_count)
        throw BasicError_OutOfRange();
}

void Parameter::discardValues()
{
    m_ints.clear();
    m_unsigneds.clear();
    m_doubles.clear();
    m_texts.clear();
    m_wideTexts.clear();
    m_objects.clear();
    m_type = 0;
}

// A new type drops the values of the old one and sizes its own vector to m_count, so an index that
// passed checkIndex is valid in it. With count 3, SetDouble(1, 2.5) on an integer parameter leaves
// type 5 and the values 0, 2.5, 0.
void Parameter::switchTo(int type)
{
    if (m_type == type)
        return;
    discardValues();
    m_type = type;
    switch (type) {
    case 1: m_ints.assign(m_count, 0); break;
    case 2: m_unsigneds.assign(m_count, 0u); break;
    case 3: m_texts.resize(m_count); break;
    case 4: m_wideTexts.resize(m_count); break;
    case 5: m_doubles.assign(m_count, 0.0); break;
    case 6: m_objects.resize(m_count); break;
    default: break;
    }
}

// Keeps at most 64 bytes, which leaves room for the terminator in m_name: a name of 70 bytes is
// cut to 64 and gives 3, while one of 64 fits and gives 1.
int Parameter::storeName(const char* name)
{
    const size_t length = std::strlen(name);
    const size_t kept = length > 64 ? 64 : length;
    std::memcpy(m_name, name, kept);
    m_name[kept] = '\0';
    return length > 64 ? 3 : 1;
}

void Parameter::reinit(const char* name, uint32_t count, int flags)
{
    discardValues();
    m_count = count;
    m_flags = flags;
    storeName(name);
}

// Both checks run before anything changes, so a refused call keeps the old values. Afterwards the
// type is 0 until a setter picks one.
int Parameter::Init(const char* name, uint32_t count, int flags)
{
    if (!name)
        throw CBA_NullObject();
    if (count == 0)
        throw BasicError_OutOfRange();
    discardValues();
    m_count = count;
    m_flags = flags;
    return storeName(name);
}

int Parameter::SetName(const char* name)
{
    if (!name)
        throw CBA_NullObject();
    return storeName(name);
}

int Parameter::SetInteger(uint32_t index, int32_t value)
{
    checkIndex(index);
    switchTo(1);
    m_ints[index] = value;
    return 1;
}

int Parameter::SetUnsigned(uint32_t index, uint32_t value)
{
    checkIndex(index);
    switchTo(2);
    m_unsigneds[index] = value;
    return 1;
}

int Parameter::SetDouble(uint32_t index, double value)
{
    checkIndex(index);
    switchTo(5);
    m_doubles[index] = value;
    return 1;
}

int Parameter::SetString(uint32_t index, const char* text)
{
    if (!text)
        throw CBA_NullObject();
    // The index is checked before the switch, so a bad index cannot discard the values held so
    // far.
    checkIndex(index);
    switchTo(3);
    try {
        m_texts[index] = std::string(text);
    } catch (const std::bad_alloc&) {
        // When memory runs out the entry becomes empty, but the type is already 3 and values of
        // another type are gone.
        m_texts[index].reset();
        return 0;
    }
    return 1;
}

int Parameter::SetWideString(uint32_t index, const wchar_t* text)
{
    if (!text)
        throw CBA_NullObject();
    checkIndex(index);
    switchTo(4);
    try {
        m_wideTexts[index] = std::wstring(text);
    } catch (const std::bad_alloc&) {
        m_wideTexts[index].reset();
        return 0;
    }
    return 1;
}

int Parameter::SetObject(uint32_t index, PtrOf<CBA_IBase> value)
{
    if (!value)
        throw CBA_NullObject();
    checkIndex(index);
    switchTo(6);
    m_objects[index] = value;
    return 1;
}

PtrOf<CBA_IBase>& Parameter::GetObject(PtrOf<CBA_IBase>& out, uint32_t index)
{
    checkIndex(index);
    out.assign(m_type == 6 ? m_objects[index].raw() : nullptr);
    return out;
}

int32_t Parameter::GetInteger(uint32_t index)
{
    checkIndex(index);
    return m_type == 1 ? m_ints[index] : 0;
}

uint32_t Parameter::GetUnsigned(uint32_t index)
{
    checkIndex(index);
    return m_type == 2 ? m_unsigneds[index] : 0u;
}

double Parameter::GetDouble(uint32_t index)
{
    checkIndex(index);
    return m_type == 5 ? m_doubles[index] : 0.0;
}

const char* Parameter::GetString(uint32_t index)
{
    checkIndex(index);
    // Null stands for a different type as well as for an entry that is not set. The pointer
    // returned below is valid only until the entry or the type changes.
    if (m_type != 3 || !m_texts[index])
        return nullptr;
    return m_texts[index]->c_str();
}

const wchar_t* Parameter::GetWideString(uint32_t index)
{
    checkIndex(index);
    if (m_type != 4 || !m_wideTexts[index])
        return nullptr;
    return m_wideTexts[index]->c_str();
}

int Parameter::Copy(PtrOf<IParameter> destination)
{
    if (!destination)
        throw CBA_Exception("Parameter::Copy() - null destination pointer is not allowed", 1);
    // A Parameter is reset through reinit because its Init would throw for count 0. Name, count
    // and flags have to be in place before the setters below check their index.
    if (auto* own = dynamic_cast<Parameter*>(destination.raw()))
        own->reinit(m_name, m_count, m_flags);
    else
        destination->Init(m_name, m_count, m_flags);
    for (uint32_t i = 0; i < m_count; ++i) {
        switch (m_type) {
        case 1: destination->SetInteger(i, m_ints[i]); break;
        case 2: destination->SetUnsigned(i, m_unsigneds[i]); break;
        case 5: destination->SetDouble(i, m_doubles[i]); break;
        case 3:
            if (m_texts[i])
                destination->SetString(i, m_texts[i]->c_str());
            break;
        case 4:
            if (m_wideTexts[i])
                destination->SetWideString(i, m_wideTexts[i]->c_str());
            break;
        case 6:
            if (m_objects[i])
                destination->SetObject(i, m_objects[i]);
            break;
        default: break;
        }
    }
    return m_type == 0 ? 0 : 1;
}

PtrOf<IParameter>& Parameter::Clone(PtrOf<IParameter>& out)
{
    PtrOf<IParameter> copy;
    create(copy);
    if (copy)
        Copy(copy);
    out = copy;
    return out;
}

const CBA_UUID& IParameterSet::iid()
{
    static const CBA_UUID id("5F1448A2-6C64-11d4-8046-000629EE2D57");
    return id;
}

ParameterSet::ParameterSet()
{
    RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
}

ParameterSet* ParameterSet::create()
{
    return new (std::nothrow) ParameterSet();
}

// The index found in m_names also addresses m_parameters, so both vectors must grow together and
// in the same order.
int ParameterSet::find(const char* name) const
{
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name)
            return static_cast<int>(i);
    return -1;
}

uint32_t ParameterSet::GetParameterCount(int mask)
{
    if (mask == 7)
        return static_cast<uint32_t>(m_parameters.size());
    uint32_t n = 0;
    for (auto& p : m_parameters)
        if (p->GetFlags() & mask)
            ++n;
    return n;
}

int ParameterSet::SetParameter(PtrOf<IParameter> source)
{
    const int i = find(source->GetName());
    if (i < 0)
        return 0;
    IParameter* stored = m_parameters[static_cast<size_t>(i)].get();
    // Count is compared first, so when count and type both differ the result is 5, not 4.
    if (source->GetCount() != stored->GetCount())
        return 5;
    if (source->GetType() != stored->GetType())
        return 4;
    if (stored->GetFlags() == 2)
        return 6;
    // A Parameter as source also overwrites the stored flags here, so one with flags 2 locks the
    // entry against later calls.
    source->Copy(m_parameters[static_cast<size_t>(i)]);
    return 1;
}

int ParameterSet::GetParameter(const char* name, PtrOf<IParameter> destination)
{
    if (!destination)
        throw CBA_NullObject();
    const int i = name ? find(name) : -1;
    if (i < 0)
        return 3;
    m_parameters[static_cast<size_t>(i)]->Copy(destination);
    return 1;
}

// The array needs room for every match; GetParameterCount with the same mask gives a sufficient
// size. Matches are packed from index 0 in the order they were added.
int ParameterSet::GetParameters(PtrOf<IParameter>* array, int mask)
{
    if (!array)
        throw CBA_NullObject();
    size_t out = 0;
    for (auto& p : m_parameters)
        if (p->GetFlags() & mask)
            p->Clone(array[out++]);
    return 1;
}

int ParameterSet::addParameter(PtrOf<IParameter> source)
{
    if (!source)
        throw CBA_NullObject();
    const char* name = source->GetName();
    if (find(name) >= 0)
        return 0;
    PtrOf<IParameter> copy;
    Parameter::create(copy);
    source->Copy(copy);
    // The copy is complete before either vector grows, so an exception from Copy leaves the set as
    // it was.
    m_parameters.push_back(copy);
    m_names.emplace_back(name, std::min<size_t>(std::strlen(name), 255));
    return 1;
}
