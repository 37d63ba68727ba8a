#pragma once
// One command from a decoder to its interpreter: a chain of blocks of 100 typed parameters (the
// first block embedded in its owner), read back by index through typed getters.
#include "framework/TokenBuffer.h"

#include <cstdint>

class ParameterList {
public:
    static constexpr uint16_t kBlock = 100;
    // The most values one command holds (count() is 16-bit).
    static constexpr uint32_t kMaxCount = 32700;
    static constexpr uint32_t kMissing = 0x10000;
    static constexpr uint32_t kWrongType = 0x20000;
    static constexpr uint32_t kNoMemory = 0x200000;

    ParameterList() = default;
    ~ParameterList();
    ParameterList(const ParameterList&) = delete;
    ParameterList& operator=(const ParameterList&) = delete;

    // Without strings or further blocks (most commands) only the count and command go back.
    void clear()
    {
        if (m_ownsStrings || m_next)
            freeChain();
        m_count = 0;
        command = -1;
    }
    // The first block answers alone while no other follows it (most commands).
    int16_t count() const { return m_next ? chainCount() : static_cast<int16_t>(m_count); }
    char typeAt(uint16_t index) const;

    uint32_t getChar(uint16_t index, char& out) const;
    uint32_t getFloat(uint16_t index, float& out) const
    {
        if (index < m_count && m_entries[index].type == 'F') {
            out = m_entries[index].value.f;
            return 0;
        }
        return getFloatFound(index, out);
    }
    uint32_t getInt(uint16_t index, int32_t& out) const;
    uint32_t getIntTruncated(uint16_t index, int32_t& out) const;
    uint32_t getUnsigned(uint16_t index, uint32_t& out) const;
    uint32_t getUnsignedTruncated(uint16_t index, uint32_t& out) const;
    uint32_t getString(uint16_t index, TokenBuffer& out) const;

    uint32_t addDefault();
    uint32_t addChar(char c);
    uint32_t addFloat(float f);
    // addFloat without a call while the first block has room (the decoder's numbers).
    uint32_t addFloatQuick(float f)
    {
        if (m_count < kBlock) {
            Entry& e = m_entries[m_count++];
            e.type = 'F';
            e.value.f = f;
            return 0;
        }
        return addFloat(f);
    }
    uint32_t addInt(int32_t i);
    uint32_t addUnsigned(uint32_t u);
    uint32_t addString(const TokenBuffer& text);

    int16_t command { -1 };

private:
    struct Entry {
        char type { ' ' };
        union {
            char c;
            float f;
            int32_t i;
            uint32_t u;
            TokenBuffer* s;
        } value {};
    };

    const Entry* find(uint16_t index) const;
    int16_t chainCount() const;
    uint32_t getFloatFound(uint16_t index, float& out) const;
    // The entry to write, or null when a new block cannot be made.
    Entry* append(ParameterList*& block);
    void freeChain();

    uint16_t m_count { 0 };
    int32_t m_ownsStrings { 0 };
    Entry m_entries[kBlock] {};
    ParameterList* m_next { nullptr };
};
