/*
 * Reads the ink configuration from a text file of "key: value" lines into the object's counts,
 * rate and tables. The main loop recognises a key, stores a single number directly, or hands the
 * rest of the line to a list reader that goes on through the following lines of the same file.
 * Tables are sized by the counts read so far, so the ink and sample counts must come before the
 * tables in the file. Malformed text is reported on standard output and reading goes on; only a
 * failed allocation ends it with 0. Replaced tables are retired, not freed.
 */
#include "colour/InkConfiguration.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

namespace {

const char* const kMessageA = "[Config] Error while reading the configuration file: '%s'\n";
const char* const kMessageB = "Error while reading the pdl configuration file: '%s'\n";

void say(const char* message, const char* text) { std::printf(message, text); }

bool blank(char c) { return c == ' ' || c == '\t'; }

void trimEnd(char* s, bool blanksToo)
{
    size_t n = std::strlen(s);
    while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r' || (blanksToo && blank(s[n - 1]))))
        s[--n] = '\0';
}

// The key passed in includes its colon, so a line with a colon has to match the whole known key;
// one without a colon matches on its beginning alone. The casts matter because tolower is
// undefined for negative char values.
bool isPrefixOf(const char* key, size_t keyLength, const char* of)
{
    if (keyLength > std::strlen(of))
        return false;
    for (size_t i = 0; i < keyLength; ++i)
        if (std::tolower(static_cast<unsigned char>(key[i])) != std::tolower(static_cast<unsigned char>(of[i])))
            return false;
    return true;
}

// The pieces of a line split at delimiters, as a cursor that skips leading delimiters.
struct Splitter {
    // Splits in place by writing terminators into the line buffer, so pieces are valid only until
    // the next line is read. Empty pieces vanish: "10,,20" gives "10" and "20".
    char* rest { nullptr };

    char* next(const char* delimiters)
    {
        if (!rest)
            return nullptr;
        rest += std::strspn(rest, delimiters);
        if (*rest == '\0') {
            rest = nullptr;
            return nullptr;
        }
        char* piece = rest;
        char* end = piece + std::strcspn(piece, delimiters);
        if (*end == '\0') {
            rest = nullptr;
        } else {
            *end = '\0';
            rest = end + 1;
        }
        return piece;
    }
};

} // namespace

// Accepts blanks and brackets around the digits: "( 12 )" gives 12. Text without leading digits
// gives 0, and large numbers wrap at 16 bits, so 70000 becomes 4464. Anything left over sets
// trailing, but the number still counts.
uint16_t readNumberField(const char* text, bool& trailing)
{
    const char* p = text;
    while (blank(*p) || *p == '(')
        ++p;
    uint16_t value = 0;
    while (*p >= '0' && *p <= '9')
        value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*p++ - '0'));
    while (blank(*p) || *p == ')')
        ++p;
    trailing = *p != '\0';
    return value;
}

struct InkConfiguration::Lines {
    std::FILE* file;
    char buffer[1024];
    Splitter split;
    bool ended { false };

    bool read()
    {
        // Once the end is reached it stays reached, for the list readers and the main loop alike.
        // A line longer than 1023 characters arrives in several reads.
        if (ended || !std::fgets(buffer, sizeof buffer, file)) {
            ended = true;
            return false;
        }
        return true;
    }
};

// Reads `count` values: all but the last from the current line's pieces or from new lines,
// the last only from a piece left on the current line; text after it up to a ')' becomes
// `pending`, the next list's first piece. `store` keeps one parsed value.
template <class Store> static void readListImpl(InkConfiguration::Lines& lines, char*& pending, uint32_t count, Store store)
{
    // The value is stored before the leftover text is reported, so a doubtful entry still takes
    // its place in the table.
    auto take = [&](char* piece, uint32_t index) {
        bool trailing = false;
        store(index, readNumberField(piece, trailing));
        if (trailing)
            say(kMessageB, piece);
    };
    // A piece left over from the previous list goes first; after that the current line is split
    // further.
    auto nextPiece = [&]() -> char* {
        if (pending) {
            char* p = pending;
            pending = nullptr;
            return p;
        }
        return lines.split.next(",");
    };
    for (uint32_t v = 0; v + 1 < count; ++v) {
        char* piece = nextPiece();
        if (!piece) {
            if (!lines.read())
                return;
            trimEnd(lines.buffer, true);
            lines.split.rest = lines.buffer;
            if (std::strlen(lines.buffer) == 1) {
                // A one-character line: this value and the rest of the function are skipped.
                for (; v + 1 < count; ++v)
                    say(kMessageB, lines.buffer);
                lines.split.rest = nullptr;
                return;
            }
            piece = lines.split.next(",");
            // An empty line, or one of commas only, uses up one value, which keeps the 0 it was
            // allocated with.
            if (!piece) {
                say(kMessageB, lines.buffer);
                continue;
            }
        }
        take(piece, v);
    }
    if (count == 0)
        return;
    char* last = nextPiece();
    if (!last)
        return;
    take(last, count - 1);
    if (char* more = lines.split.next(")")) {
        say(kMessageB, more);
        pending = more;
    }
}

bool InkConfiguration::readFunctionTable(Lines& lines, char* firstPiece)
{
    // Every array holds at least 256 values and the reference array at least four entries, so
    // a generator reading four functions of 256 samples stays inside them.
    const uint32_t count = m_inkCount;
    const uint64_t perFunction = std::max<uint64_t>(m_samples, 256);
    std::vector<std::vector<uint16_t>> functions;
    std::vector<uint16_t*> refs;
    // Everything is allocated in locals first, so running out of memory leaves the current tables
    // intact.
    try {
        functions.resize(count);
        for (auto& f : functions)
            f.assign(static_cast<size_t>(perFunction), 0);
        refs.assign(std::max<uint32_t>(count, 4), nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // References beyond the ink count stay null: with 2 inks, entries 2 and 3 of the four are
    // null.
    for (uint32_t r = 0; r < count; ++r)
        refs[r] = functions[r].data();
    // Moving a vector keeps its heap block, so pointers taken from the old tables stay valid while
    // m_retired holds them.
    if (!m_functions.empty()) {
        auto old = std::make_shared<std::vector<std::vector<uint16_t>>>(std::move(m_functions));
        m_retired.push_back(old);
        m_retired.push_back(std::make_shared<std::vector<uint16_t*>>(std::move(m_functionRefs)));
    }
    // The references point into the inner vectors' blocks, which do not move when the outer vector
    // is moved.
    m_functions = std::move(functions);
    m_functionRefs = std::move(refs);
    // Kept apart from m_samples, which a later line of the file can change without resizing these
    // tables.
    m_functionSamples = m_samples;

    char* pending = firstPiece;
    // The piece found on the key's line feeds the first function; pending then carries any
    // leftover from one function to the next.
    for (uint32_t r = 0; r < count; ++r) {
        std::vector<uint16_t>& f = m_functions[r];
        readListImpl(lines, pending, m_samples, [&f](uint32_t i, uint16_t v) { f[i] = v; });
    }
    return true;
}

bool InkConfiguration::readBlackTable(Lines& lines, char* firstPiece)
{
    std::vector<uint8_t> table;
    try {
        table.assign(std::max<size_t>(m_samples, 256), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!m_black.empty())
        m_retired.push_back(std::make_shared<std::vector<uint8_t>>(std::move(m_black)));
    m_black = std::move(table);
    char* pending = firstPiece;
    // Entries keep only their low 8 bits: 300 is stored as 44.
    readListImpl(lines, pending, m_samples, [this](uint32_t i, uint16_t v) { m_black[i] = static_cast<uint8_t>(v); });
    return true;
}

int InkConfiguration::readInkConfiguration(std::FILE* file)
{
    static const char* const keys[] = { "Inking functions number:", "samples number:", "Inking functions table:",
        "black ink usage table:", "under color removal rate:" };
    Lines lines { file, {}, {} };
    while (lines.read()) {
        char* line = lines.buffer;
        trimEnd(line, false);
        if (line[0] == '\0' || line[0] == '#')
            continue;
        trimEnd(line, true);
        // A copy for messages, because the splitter cuts the buffer at commas.
        const std::string whole(line);
        char* colon = std::strchr(line, ':');
        if (!colon || colon == line)
            say(kMessageA, line);
        const size_t keyLength = colon ? static_cast<size_t>(colon - line) + 1 : std::strlen(line);
        char* value = line + keyLength;
        while (blank(*value))
            ++value;
        int key = -1;
        for (int k = 0; k < 5 && key < 0; ++k)
            if (isPrefixOf(line, keyLength, keys[k]))
                key = k;
        bool trailing = false;
        switch (key) {
        case 0:
            // The count is kept in 8 bits, so 256 becomes 0.
            m_inkCount = static_cast<uint8_t>(readNumberField(value, trailing));
            if (trailing)
                say(kMessageA, whole.c_str());
            break;
        case 1:
            m_samples = readNumberField(value, trailing);
            if (trailing)
                say(kMessageA, whole.c_str());
            break;
        case 4:
            // The rate is capped at 100 before it is narrowed to 8 bits.
            m_rate = static_cast<uint8_t>(std::min<uint16_t>(readNumberField(value, trailing), 100));
            if (trailing)
                say(kMessageB, whole.c_str());
            break;
        case 2:
        case 3: {
            lines.split.rest = value;
            char* first = lines.split.next(",");
            // With nothing after the key, the table read earlier, if there is one, stays in force.
            if (!first) {
                say(kMessageB, whole.c_str());
                break;
            }
            if (!(key == 2 ? readFunctionTable(lines, first) : readBlackTable(lines, first)))
                return 0;
            break;
        }
        // Lines with an unknown key are skipped without ending the read.
        default:
            break;
        }
    }
    return 1;
}
