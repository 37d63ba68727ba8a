#pragma once
// A display list that passes every call on to another one, except that one option answers 0x200
// (memory short) a given number of times before it reaches the list: what a list does whose
// memory runs out while a front-end sets an option.
#include "support/ForwardingList.h"

#include <cstdint>

namespace outlinetest {

class ShortOptionList final : public qeltest::ForwardingList {
public:
    explicit ShortOptionList(IDisplayList& list) : ForwardingList(list) { }
    // The next `times` settings of option `number` answer 0x200 and are not stored.
    void refuse(uint16_t number, int times) { m_number = number, m_short = times, m_refused = 0; }
    int refused() const { return m_refused; }

    uint32_t setOption(uint16_t number, const DlOption& args) override
    {
        if ((number == m_number) && m_short > 0) {
            --m_short;
            ++m_refused;
            return 0x200;
        }
        return ForwardingList::setOption(number, args);
    }

private:
    uint16_t m_number { 0 };
    int m_short { 0 };
    int m_refused { 0 };
};

} // namespace outlinetest
