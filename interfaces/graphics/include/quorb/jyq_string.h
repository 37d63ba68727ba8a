#pragma once
// The string that crosses library boundaries. Its text lives in storage owned by this library,
// so a string made in one library may be changed and destroyed in another.
#include <cstddef>
#include <string>

#include "quorb/HvzExport.h"

namespace quorb {

class HVZ_API jyq_string {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    jyq_string();
    // A null text gives the empty string.
    jyq_string(const char* text);
    jyq_string(const jyq_string& other);
    virtual ~jyq_string();

    jyq_string& operator=(const jyq_string& other);
    jyq_string& operator=(const char* text);

    // The first `count` characters of text (npos: up to its zero); null gives the empty string.
    jyq_string& assign(const char* text, std::size_t count);
    // Appends `count` characters of text starting at `position` (count npos: up to its zero). A
    // null text appends nothing; a position past the end of the text appends nothing.
    jyq_string& append(const char* text, std::size_t count, std::size_t position);
    void swap(jyq_string& other) noexcept;

    // Never null.
    const char* chars() const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }

private:
    friend HVZ_API void internal_swap(jyq_string& a, std::string& b) noexcept;
    std::string* m_text;
};

// Exchanges the contents of the two strings.
HVZ_API void internal_swap(jyq_string& a, std::string& b) noexcept;

struct hvz_compiler_info_type {
    int compiler_version;
};
// The compiler version the library was built for; 1600 is the one whose string layout
// internal_swap relies on.
extern "C" HVZ_API hvz_compiler_info_type hvz_compiler_info();

} // namespace quorb
