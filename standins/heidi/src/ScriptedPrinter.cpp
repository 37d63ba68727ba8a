// The printer driver's side of the private escapes, answered from the script's values.
#include "heidi/ScriptedPrinter.h"

#include <algorithm>
#include <cfenv>
#include <xmmintrin.h>
#include <cstring>

namespace heidi {

namespace {
template <class T> int Put(char* out, int outSize, std::initializer_list<T> values)
{
    int need = static_cast<int>(values.size() * sizeof(T));
    if (outSize < need)
        return -1;
    int offset = 0;
    for (T v : values) {
        std::memcpy(out + offset, &v, sizeof v);
        offset += sizeof v;
    }
    return 1;
}
} // namespace

bool ScriptedPrinter::OpenDc(const std::wstring&, const std::wstring&, const plat::DEVMODEW*, Page& out)
{
    if (failCreateDc)
        return false;
    out = page;
    return true;
}

int ScriptedPrinter::Answer(int code, int outSize, char* out)
{
    if (kind == Kind::Silent || std::find(unanswered.begin(), unanswered.end(), code) != unanswered.end())
        return 0;
    switch (code) {
    case 6000:
        return kind == Kind::Legacy ? Put<std::int32_t>(out, outSize, { legacyReduction }) : 0;
    case 6001:
        return kind == Kind::Legacy ? Put<std::int32_t>(out, outSize, { legacyQuality }) : 0;
    case 6002:
    case 6003:
        return 1;
    case 6004:
        return kind == Kind::NewZero ? Put<std::int32_t>(out, outSize, { quality[0], quality[1], quality[2] }) : 0;
    case 6005:
        if (kind == Kind::Legacy) {
            if (legacyTableResult != 0)
                Put<std::int32_t>(out, outSize, { 1 });
            return legacyTableResult;
        }
        return Put<std::int32_t>(out, outSize, { kind == Kind::NewProtocol ? 1 : 0 });
    case 6006:
        return kind == Kind::NewProtocol ? Put<std::int32_t>(out, outSize, { maxMem[0], maxMem[1] }) : 0;
    case 6019:
        if (!orientationResult)
            return 0;
        if (outSize < 8)
            return -1;
        std::memcpy(out, &maxLength, 4);
        std::memcpy(out + 4, &portraitFlag, 2);
        std::memcpy(out + 6, &landscapeFlag, 2);
        return orientationResult;
    case 6020:
        return 1;
    default:
        if (kind != Kind::NewProtocol)
            return 0;
        if (code >= 6007 && code <= 6012)
            return Put<std::int32_t>(out, outSize, { ismRange[code - 6007][0], ismRange[code - 6007][1] });
        if (code >= 6013 && code <= 6018)
            return Put<std::int32_t>(out, outSize, { oleReduction[code - 6013] });
        return 0;
    }
}

int ScriptedPrinter::Escape(plat::HDC, int code, int inSize, const char* in, int outSize, char* out)
{
    std::lock_guard lock(m_mutex);
    struct Escape e;
    e.code = code;
    e.input.assign(in, in + inSize);
    e.outSize = outSize;
    e.result = Answer(code, outSize, out);
    m_log.push_back(e);
    if (changesFpu) {
        std::fesetround(FE_TOWARDZERO);
        _mm_setcsr(_mm_getcsr() | 0x8040); // flush to zero, denormals are zero
    }
    return e.result;
}

int ScriptedPrinter::Capabilities(const std::wstring&, const std::wstring&, plat::WORD index, void* output,
                                  const plat::DEVMODEW*)
{
    std::lock_guard lock(m_mutex);
    const int n = static_cast<int>(papers.size());
    auto* bytes = static_cast<std::uint8_t*>(output);
    switch (index) {
    case 2: // paper codes
        for (int i = 0; output && i < n; ++i)
            std::memcpy(bytes + 2 * i, &papers[i].code, 2);
        return n;
    case 3: // paper sizes
        if (sizesFail)
            return -1;
        for (int i = 0; output && i < n; ++i) {
            std::memcpy(bytes + 8 * i, &papers[i].width, 4);
            std::memcpy(bytes + 8 * i + 4, &papers[i].length, 4);
        }
        return n;
    case 16: { // paper names, 64 characters each
        int count = paperNameCount >= 0 ? paperNameCount : n;
        for (int i = 0; output && i < std::min(count, n); ++i) {
            wchar_t name[64] {};
            std::copy_n(papers[i].name.c_str(), std::min<std::size_t>(papers[i].name.size(), 63), name);
            std::memcpy(bytes + sizeof name * i, name, sizeof name);
        }
        return count;
    }
    case 20480: // paper status
        for (int i = 0; output && i < n; ++i)
            std::memcpy(bytes + 4 * i, &papers[i].status, 4);
        return n;
    default:
        return -1;
    }
}

std::vector<struct ScriptedPrinter::Escape> ScriptedPrinter::Log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void ScriptedPrinter::ClearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

std::vector<int> ScriptedPrinter::Codes() const
{
    std::lock_guard lock(m_mutex);
    std::vector<int> codes;
    for (const auto& e : m_log)
        codes.push_back(e.code);
    return codes;
}

} // namespace heidi
