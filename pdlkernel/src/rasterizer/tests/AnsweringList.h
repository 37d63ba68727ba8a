#pragma once
// A display list that passes its calls on to another one, but answers for itself whether black is
// made per band (operation 33) and generated after a band (57): a list that leaves black to its
// output's own planes.
#include "support/ForwardingList.h"

namespace rastertest {

class AnsweringList final : public qeltest::ForwardingList {
public:
    AnsweringList(IDisplayList& list, int blackPerBand, int generatesBlack)
        : ForwardingList(list), m_blackPerBand(blackPerBand), m_generatesBlack(generatesBlack)
    {
    }
    int blackPerBand() override { return m_blackPerBand; }
    int generatesBlack() override { return m_generatesBlack; }

private:
    int m_blackPerBand;
    int m_generatesBlack;
};

} // namespace rastertest
