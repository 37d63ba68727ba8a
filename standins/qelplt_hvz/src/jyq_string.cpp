/*
 * Holds text in a heap std::string that each jyq_string owns through m_text, so copies are deep
 * and the destructor deletes its own. The assignments from a char pointer and append build a
 * separate string first and only then change m_text, which lets the source text lie inside the
 * target. Null text counts as empty.
 */
#include "quorb/jyq_string.h"

#include <cstring>
#include <utility>

namespace quorb {

namespace {

std::size_t TextLength(const char* text, std::size_t start, std::size_t count)
{
    const std::size_t length = std::strlen(text);
    // A start at or past the end gives 0, which also keeps length - start from wrapping around.
    if (start >= length)
        return 0;
    return count == jyq_string::npos ? length - start : std::min(count, length - start);
}

} // namespace

jyq_string::jyq_string() : m_text(new std::string) { }

jyq_string::jyq_string(const char* text) : m_text(new std::string(text ? text : "")) { }

jyq_string::jyq_string(const jyq_string& other) : m_text(new std::string(*other.m_text)) { }

jyq_string::~jyq_string() { delete m_text; }

jyq_string& jyq_string::operator=(const jyq_string& other)
{
    if (this != &other)
        *m_text = *other.m_text;
    return *this;
}

jyq_string& jyq_string::operator=(const char* text)
{
    // The text may point into this string's own storage.
    std::string copy(text ? text : "");
    m_text->swap(copy);
    return *this;
}

jyq_string& jyq_string::assign(const char* text, std::size_t count)
{
    std::string copy;
    if (text)
        copy.assign(text, TextLength(text, 0, count));
    m_text->swap(copy);
    return *this;
}

jyq_string& jyq_string::append(const char* text, std::size_t count, std::size_t position)
{
    if (!text)
        return *this;
    // Position is clamped to the terminator, so the pointer stays within the text: "cdef" with
    // position 9 and count 1 appends nothing.
    std::string part(text + std::min(position, std::strlen(text)), TextLength(text, position, count));
    m_text->append(part);
    return *this;
}

void jyq_string::swap(jyq_string& other) noexcept { std::swap(m_text, other.m_text); }

const char* jyq_string::chars() const { return m_text->c_str(); }

std::size_t jyq_string::size() const { return m_text->size(); }

void internal_swap(jyq_string& a, std::string& b) noexcept { a.m_text->swap(b); }

hvz_compiler_info_type hvz_compiler_info() { return { 1600 }; }

} // namespace quorb
