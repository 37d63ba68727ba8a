/*
 * Stores a command's parameters as tagged entries in linked blocks and converts them when they are
 * read. Adding walks to the first block with room and links a new one when the last is full;
 * reading by index walks the same chain. Blocks fill in order, so only the last can have room, and
 * the index arithmetic relies on that. The getters write their output only on success, and
 * otherwise return kMissing for an index past the end or kWrongType for a tag they can't convert.
 */
#include "frontend/ParameterList.h"

#include <cmath>
#include <new>

namespace {
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double awayFromZero(double x) { return x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); }

// Float to 64-bit, saturated where the value lies outside (no undefined conversion).
int64_t toInt64(double x)
{
    if (std::isnan(x))
        return 0;
    // The limit is 2^63, which a double holds exactly, unlike INT64_MAX; from here up the cast
    // below would be undefined.
    if (x >= 9.2233720368547758e18)
        return INT64_MAX;
    if (x <= -9.2233720368547758e18)
        return INT64_MIN;
    return static_cast<int64_t>(x);
}
} // namespace

ParameterList::~ParameterList() { freeChain(); }

// Needs m_count still intact to find the strings, so clear() calls it before zeroing the count.
// Deleting m_next runs its destructor, which frees the rest of the chain the same way.
void ParameterList::freeChain()
{
    if (m_ownsStrings) {
        for (uint16_t i = 0; i < m_count; ++i)
            if (m_entries[i].type == 'S') {
                delete m_entries[i].value.s;
                m_entries[i].value.s = nullptr;
            }
        m_ownsStrings = 0;
    }
    delete m_next;
    m_next = nullptr;
}

int16_t ParameterList::chainCount() const
{
    int total = 0;
    for (const ParameterList* b = this; b; b = b->m_next)
        total += b->m_count;
    // Fits, since append() stops at kMaxCount, 32700, below the 16-bit limit of 32767.
    return static_cast<int16_t>(total);
}

const ParameterList::Entry* ParameterList::find(uint16_t index) const
{
    const ParameterList* b = this;
    uint32_t i = index;
    // Index 250 passes two blocks and ends at entry 50 of the third.
    while (i >= kBlock) {
        i -= kBlock;
        b = b->m_next;
        if (!b)
            return nullptr;
    }
    return i < b->m_count ? &b->m_entries[i] : nullptr;
}

char ParameterList::typeAt(uint16_t index) const
{
    const Entry* e = find(index);
    return e ? e->type : ' ';
}

uint32_t ParameterList::getChar(uint16_t index, char& out) const
{
    const Entry* e = find(index);
    if (!e)
        return kMissing;
    if (e->type != 'C')
        return kWrongType;
    out = e->value.c;
    return 0;
}

uint32_t ParameterList::getFloatFound(uint16_t index, float& out) const
{
    const Entry* e = find(index);
    if (!e)
        return kMissing;
    switch (e->type) {
    case 'F': out = e->value.f; return 0;
    case 'I': out = static_cast<float>(e->value.i); return 0;
    case 'U': out = static_cast<float>(e->value.u); return 0;
    default: return kWrongType;
    }
}

uint32_t ParameterList::getInt(uint16_t index, int32_t& out) const
{
    const Entry* e = find(index);
    if (!e)
        return kMissing;
    switch (e->type) {
    // Goes through 64 bits and keeps the low 32, so 3e9 comes out as -1294967296, the same bits
    // getUnsigned gives, instead of an undefined conversion.
    case 'F': out = static_cast<int32_t>(static_cast<uint32_t>(toInt64(awayFromZero(e->value.f)))); return 0;
    // Both tags share the union's storage, so an unsigned 4294967295 reads as -1.
    case 'I': case 'U': out = e->value.i; return 0;
    default: return kWrongType;
    }
}

uint32_t ParameterList::getIntTruncated(uint16_t index, int32_t& out) const
{
    const Entry* e = find(index);
    if (!e)
        return kMissing;
    switch (e->type) {
    case 'F': out = static_cast<int32_t>(static_cast<uint32_t>(toInt64(std::trunc(double(e->value.f))))); return 0;
    case 'I': case 'U': out = e->value.i; return 0;
    default: return kWrongType;
    }
}

uint32_t ParameterList::getUnsigned(uint16_t index, uint32_t& out) const
{
    const Entry* e = find(index);
    if (!e)
        return kMissing;
    switch (e->type) {
    case 'F': out = static_cast<uint32_t>(toInt64(awayFromZero(e->value.f))); return 0;
    case 'I': case 'U': out = e->value.u; return 0;
    default: return kWrongType;
    }
}

uint32_t ParameterList::getUnsignedTruncated(uint16_t index, uint32_t& out) const
{
    const Entry* e = find(index);
    if (!e)
        return kMissing;
    switch (e->type) {
    case 'F':
        out = static_cast<uint32_t>(toInt64(std::trunc(double(e->value.f))));
        return 0;
    case 'I':
    case 'U':
        out = e->value.u;
        return 0;
    default:
        return kWrongType;
    }
}

uint32_t ParameterList::getString(uint16_t index, TokenBuffer& out) const
{
    const Entry* e = find(index);
    if (!e)
        return kMissing;
    if (e->type != 'S' || !e->value.s)
        return kWrongType;
    // The copy brings no terminator along; the reader must go by the length or call terminate().
    out.copyFrom(*e->value.s);
    return 0;
}

ParameterList::Entry* ParameterList::append(ParameterList*& block)
{
    block = this;
    // Handlers count parameters in 16 bits: a command is refused past kMaxCount values (as when
    // memory runs out) rather than read with a count that wraps.
    uint32_t before = 0;
    while (block->m_count == kBlock) {
        before += kBlock;
        // Reached once 327 full blocks have been passed, as 327 * 100 is 32700.
        if (before >= kMaxCount)
            return nullptr;
        if (!block->m_next) {
            block->m_next = new (std::nothrow) ParameterList();
            if (!block->m_next)
                return nullptr;
        }
        block = block->m_next;
    }
    // The entry isn't counted yet: the caller raises the block's count after writing it, so a
    // failed add leaves the stored parameters as they were.
    return &block->m_entries[block->m_count];
}

#define QZ_APPEND(letter, field, v)                                                                                    \
    ParameterList* block = nullptr;                                                                                    \
    Entry* e = append(block);                                                                                          \
    if (!e)                                                                                                            \
        return kNoMemory;                                                                                              \
    e->type = letter;                                                                                                  \
    e->value.field = v;                                                                                                \
    ++block->m_count;                                                                                                  \
    return 0;

// A default takes up an index as a value does, so later parameters keep their places; the typed
// getters answer kWrongType for it.
uint32_t ParameterList::addDefault() { QZ_APPEND('D', u, 0) }
uint32_t ParameterList::addChar(char c) { QZ_APPEND('C', c, c) }
uint32_t ParameterList::addFloat(float f) { QZ_APPEND('F', f, f) }
uint32_t ParameterList::addInt(int32_t i) { QZ_APPEND('I', i, i) }
uint32_t ParameterList::addUnsigned(uint32_t u) { QZ_APPEND('U', u, u) }

uint32_t ParameterList::addString(const TokenBuffer& text)
{
    auto* copy = new (std::nothrow) TokenBuffer();
    if (!copy)
        return kNoMemory;
    copy->copyFrom(text);
    ParameterList* block = nullptr;
    Entry* e = append(block);
    if (!e) {
        // The copy isn't in the list yet, so freeChain() would never reach it.
        delete copy;
        return kNoMemory;
    }
    e->type = 'S';
    e->value.s = copy;
    ++block->m_count;
    // The flag belongs to the block that holds the string, as freeChain() looks at one block at a
    // time. clear() still notices a string in a later block, because m_next is set then.
    block->m_ownsStrings = 1;
    return 0;
}
