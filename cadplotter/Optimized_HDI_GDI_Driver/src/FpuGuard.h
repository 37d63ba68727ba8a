#pragma once
// Keeps the caller's floating-point control settings: on the way out, the denormal controls,
// exception masks and rounding fields of the x87 control word and of MXCSR are put back as they
// were on entry (when they could be read).
#include <cfenv>

class FpuGuard {
public:
    FpuGuard() { m_valid = fegetenv(&m_saved) == 0; }
    ~FpuGuard()
    {
        fenv_t now;
        if (!m_valid || fegetenv(&now) != 0)
            return;
        constexpr unsigned short kX87 = 0x0C3F;     // rounding control, exception masks
        constexpr unsigned int kMxcsr = 0xFFC0;     // flush-to-zero, rounding, masks, denormals-are-zero
        now.__control_word = static_cast<unsigned short>((now.__control_word & ~kX87) | (m_saved.__control_word & kX87));
        now.__mxcsr = (now.__mxcsr & ~kMxcsr) | (m_saved.__mxcsr & kMxcsr);
        fesetenv(&now);
    }
    FpuGuard(const FpuGuard&) = delete;
    FpuGuard& operator=(const FpuGuard&) = delete;

private:
    fenv_t m_saved {};
    bool m_valid { false };
};
