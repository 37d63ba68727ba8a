#pragma once
// The wide-format printer driver's rendering side as the plug-in meets it: a scriptable answerer
// of the private escapes and device-capability indices, with a log of every escape.
#include "plat/GdiPrint.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace heidi {

class ScriptedPrinter : public plat::gfx::PrinterDriver {
public:
    enum class Kind {
        Legacy,      // answers 6001 (and 6000 when 6001 is nonzero), not 6005
        NewProtocol, // 6005 nonzero: per-level codes and 6006
        NewZero,     // 6005 zero: 6004
        Silent,      // answers no escape
    };
    struct Paper {
        std::uint16_t code { 0 };
        std::wstring name;
        std::int32_t width { 0 };  // tenths of a millimetre
        std::int32_t length { 0 };
        std::int32_t status { 0 };
    };
    struct Escape {
        int code { 0 };
        std::vector<std::uint8_t> input;
        int outSize { 0 };
        int result { 0 };
    };

    Kind kind { Kind::Silent };
    std::int32_t legacyQuality { 0 };   // 6001
    std::int32_t legacyReduction { 0 }; // 6000
    int legacyTableResult { 0 }; // Legacy: the result of 6005; when nonzero, 1 in its area
    std::vector<int> unanswered; // codes answered with 0, their areas left as they are
    std::int32_t ismRange[6][2] {};     // 6007-6012
    std::int32_t oleReduction[6] {};    // 6013-6018
    std::int32_t quality[3] {};         // 6004
    std::int32_t maxMem[2] {};          // 6006
    int orientationResult { 0 };        // 6019: 0 = not supported
    std::int32_t maxLength { 0 };
    std::uint16_t portraitFlag { 0 };
    std::uint16_t landscapeFlag { 0 };
    std::vector<Paper> papers;
    int paperNameCount { -1 }; // index 16 answers this count when >= 0, else the papers'
    bool sizesFail { false };
    bool failCreateDc { false };
    // Every escape leaves the floating-point unit rounding toward zero, denormals flushed, as
    // some drivers do.
    bool changesFpu { false };
    Page page { 1000, 800, 300 };

    bool OpenDc(const std::wstring& driver, const std::wstring& device, const plat::DEVMODEW* devmode,
                Page& out) override;
    int Escape(plat::HDC dc, int code, int inSize, const char* in, int outSize, char* out) override;
    int Capabilities(const std::wstring& device, const std::wstring& port, plat::WORD index, void* output,
                     const plat::DEVMODEW* devmode) override;

    std::vector<struct Escape> Log() const;
    void ClearLog();
    // Escape codes in the order sent.
    std::vector<int> Codes() const;

private:
    int Answer(int code, int outSize, char* out);
    mutable std::mutex m_mutex;
    std::vector<struct Escape> m_log;
};

} // namespace heidi
