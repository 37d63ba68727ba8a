#pragma once
// The inks of colour patterns through the colour-conversion component: C, M, Y ink planes to one
// grey plane or to four planes C, M, Y, K (the converter's ink generation).
#include <cstdint>
#include <memory>
#include <vector>

namespace qz::patterns {

class PatternInks {
public:
    PatternInks();
    ~PatternInks();
    PatternInks(const PatternInks&) = delete;
    PatternInks& operator=(const PatternInks&) = delete;

    // `planes` receives 1 (grey ink) or 4 (C, M, Y, K) planes of width x height bytes one after
    // the other. False when the converter is missing or refuses the conversion.
    bool convert(const uint8_t* const (&cmy)[3], uint16_t width, uint16_t height, bool fourInks,
        std::vector<uint8_t>& planes);

private:
    struct Converter;
    std::unique_ptr<Converter> m_converter;
};

} // namespace qz::patterns
