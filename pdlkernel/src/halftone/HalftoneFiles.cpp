/*
 * Reads two kinds of keyed text file: dot orders per ink colour, and inking functions. LineReader
 * supplies trimmed lines, splitKey cuts each into key and value, and the readers act on the keys
 * they know and skip others. A table begins on its key's line and draws more lines from the same
 * reader until it has all its cells or values, so sizes and counts must come before it. After a
 * syntax error, the output keeps what was stored up to then.
 */
#include "halftone/HalftoneFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

namespace {

// These equal the handler's codes of the same names, which matters because it passes the readers'
// results on to its own callers.
constexpr int Ok = 0, CannotOpen = 1, Syntax = 2;

// Lines of the file, trailing CR, LF, blanks and tabs removed; at most 1,023 characters each.
class LineReader {
public:
    explicit LineReader(const std::string& path) : m_in(path, std::ios::binary) { }
    bool open() const { return m_in.is_open(); }
    bool next(std::string& line)
    {
        if (!std::getline(m_in, line))
            return false;
        // The excess of a long line is dropped, not returned as a further line, so a table row
        // beyond the limit loses its last entries.
        if (line.size() > 1023)
            line.resize(1023);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        return true;
    }

private:
    std::ifstream m_in;
};

std::string lower(std::string s)
{
    // The cast is needed because tolower is undefined for negative char values, which bytes above
    // 127 can be.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void skipBlanks(const std::string& s, size_t& i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
}

// An unsigned number at i; false when there is none.
bool number(const std::string& s, size_t& i, long& value)
{
    const size_t start = i;
    value = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && value <= 0x7fffffff)
        value = value * 10 + (s[i++] - '0');
    return i > start && value <= 0x7fffffff;
}

// Splits "key: value": false when there is no colon or it comes first.
bool splitKey(const std::string& line, std::string& key, std::string& value)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    // The key keeps its colon, which is why the keys compared below end in one. "Samples Number:
    // 17" becomes "samples number:" and "17"; the value keeps its case.
    key = lower(line.substr(0, colon + 1));
    size_t i = colon + 1;
    skipBlanks(line, i);
    value = line.substr(i);
    return true;
}

// The colour index of a matrix key ("cyan ", … or none for black) before `tail`; -1 when the key
// is not one of them.
int colourOf(const std::string& key, const std::string& tail)
{
    static const char* const colours[] = { "cyan ", "magenta ", "yellow ", "black " };
    // A key without a colour means black, so "dithering matrix:" and "black dithering matrix:"
    // both give 3.
    if (key == tail)
        return 3;
    for (int c = 0; c < 4; ++c)
        if (key == std::string(colours[c]) + tail)
            return c;
    return -1;
}

// "h, w", each optionally in blanks and parentheses.
bool heightWidth(const std::string& v, long& h, long& w)
{
    size_t i = 0;
    // Both calls advance the same i. "32, 32" and "(32), (32)" are accepted, but "(32, 32)" is
    // not, since a parenthesis must close before the comma.
    auto part = [&](long& out) {
        skipBlanks(v, i);
        const bool open = i < v.size() && v[i] == '(';
        if (open)
            ++i;
        skipBlanks(v, i);
        if (!number(v, i, out))
            return false;
        skipBlanks(v, i);
        if (open) {
            if (i >= v.size() || v[i] != ')')
                return false;
            ++i;
            skipBlanks(v, i);
        }
        return true;
    };
    if (!part(h) || i >= v.size() || v[i] != ',')
        return false;
    ++i;
    // The upper limits let both sizes fit the 16-bit fields of DotOrderMatrix.
    return part(w) && i == v.size() && h > 0 && w > 0 && h <= 0xffff && w <= 0xffff;
}

} // namespace

int readDitheringMatrixFile(const std::string& path, DitheringFile& out)
{
    if (path.empty())
        return CannotOpen;
    LineReader r(path);
    if (!r.open())
        return CannotOpen;
    std::string line, key, value;
    while (r.next(line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // A line starting with a dollar sign ends the file early and successfully; what follows is
        // not read.
        if (line[0] == '$')
            return Ok;
        if (!splitKey(line, key, value))
            return Syntax;
        if (const int c = colourOf(key, "dithering matrix height, width:"); c >= 0) {
            long h = 0, w = 0;
            if (!heightWidth(value, h, w))
                return Syntax;
            // A size line starts a fresh, empty tile for its colour and replaces an earlier one.
            auto m = std::make_shared<DotOrderMatrix>();
            m->height = static_cast<uint16_t>(h);
            m->width = static_cast<uint16_t>(w);
            out.matrices[c] = m;
            continue;
        }
        const int c = colourOf(key, "dithering matrix:");
        if (c < 0)
            continue;
        ++out.matricesRead;
        // A second table for a colour needs a new size line before it, because a tile that already
        // has cells is refused.
        DotOrderMatrix* m = out.matrices[c].get();
        // A matrix without its size has nothing to hold its cells.
        if (!m || !m->cells.empty())
            return Syntax;
        const size_t cells = static_cast<size_t>(m->height) * m->width;
        bool malformed = false;
        std::string text = value;
        size_t i = 0;
        while (m->cells.size() < 2 * cells) {
            skipBlanks(text, i);
            if (i >= text.size()) {
                if (!r.next(text))
                    return Syntax;
                // A continuation line must have its first parenthesis after at least one other
                // character, such as an indent. Blank and comment lines are therefore errors
                // inside a table.
                const size_t open = text.find('(');
                if (open == std::string::npos || open == 0)
                    return Syntax;
                i = 0;
                continue;
            }
            long row = 0, column = 0;
            bool good = text[i] == '(';
            if (good) {
                ++i;
                skipBlanks(text, i);
                good = number(text, i, row);
            }
            if (good) {
                skipBlanks(text, i);
                // The comma is optional: "(3 5)" reads as row 3, column 5.
                if (i < text.size() && text[i] == ',')
                    ++i;
                skipBlanks(text, i);
                good = number(text, i, column);
            }
            if (good) {
                skipBlanks(text, i);
                good = i < text.size() && text[i] == ')';
            }
            if (good)
                ++i;
            else {
                // Skip to the end of this cell and go on counting.
                const size_t close = text.find(')', i);
                i = close == std::string::npos ? text.size() : close + 1;
            }
            // Cells outside the tile count as malformed, since the pairs later serve as indexes
            // into the threshold matrix.
            good = good && row < m->height && column < m->width;
            malformed = malformed || !good;
            // A bad cell is stored as (0, 0) so that the count still reaches its end and the whole
            // table is consumed before the error is returned.
            m->cells.push_back(static_cast<uint16_t>(good ? row : 0));
            m->cells.push_back(static_cast<uint16_t>(good ? column : 0));
        }
        if (malformed)
            return Syntax;
    }
    return Ok;
}

int readInkingFunctionFile(const std::string& path, InkingFile& out)
{
    if (path.empty())
        return CannotOpen;
    LineReader r(path);
    if (!r.open())
        return CannotOpen;
    std::string line, key, value;
    auto wholeNumber = [](const std::string& v, long& n) {
        size_t i = 0;
        return number(v, i, n) && i == v.size();
    };
    // Values of a table: comma-separated numbers over lines, each function optionally in
    // parentheses, nothing after a closing parenthesis on its line.
    auto readTable = [&](std::string text, size_t values, std::vector<long>& got) {
        size_t i = 0;
        while (got.size() < values) {
            skipBlanks(text, i);
            if (i >= text.size()) {
                if (!r.next(text))
                    return Syntax;
                i = 0;
                continue;
            }
            // Opening parentheses and commas are skipped wherever a value may start, so they do
            // not affect the count.
            if (text[i] == '(' || text[i] == ',') {
                ++i;
                continue;
            }
            if (text[i] == ')') {
                ++i;
                skipBlanks(text, i);
                if (i != text.size())
                    return Syntax;
                continue;
            }
            long v = 0;
            if (!number(text, i, v))
                return Syntax;
            skipBlanks(text, i);
            if (i < text.size() && text[i] != ',' && text[i] != ')')
                return Syntax;
            got.push_back(v);
        }
        // After the last value only a closing parenthesis may follow, so surplus values on that
        // line are an error.
        skipBlanks(text, i);
        if (i < text.size() && text[i] == ')') {
            ++i;
            skipBlanks(text, i);
        }
        return i == text.size() ? Ok : Syntax;
    };
    while (r.next(line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (!splitKey(line, key, value))
            return Syntax;
        long n = 0;
        if (key == "inking functions number:") {
            if (!wholeNumber(value, n) || n > 255)
                return Syntax;
            out.functionCount = static_cast<int>(n);
        } else if (key == "samples number:") {
            if (!wholeNumber(value, n) || n > 65535)
                return Syntax;
            out.sampleCount = static_cast<int>(n);
        } else if (key == "inking functions table:") {
            // Both counts must be known and non-zero here, because their product tells readTable
            // when to stop.
            if (out.functionCount == 0 || out.sampleCount == 0)
                return Syntax;
            std::vector<long> got;
            const int rt = readTable(value, static_cast<size_t>(out.functionCount) * out.sampleCount, got);
            if (rt != Ok)
                return rt;
            // Values are stored function after function: with 17 samples, sample 3 of function 2
            // is value 2 * 17 + 3 = 37, all counted from 0. Values above 65535 are lowered to it.
            out.functions.assign(static_cast<size_t>(out.functionCount), {});
            for (size_t k = 0; k < out.functions.size(); ++k)
                for (int j = 0; j < out.sampleCount; ++j)
                    out.functions[k].push_back(
                        static_cast<uint16_t>(std::min<long>(got[k * out.sampleCount + j], 65535)));
        } else if (key == "black ink usage table:") {
            // These 256 values are not kept, but they must be consumed, or their lines would be
            // taken for keys.
            std::vector<long> discarded;
            const int rt = readTable(value, 256, discarded);
            if (rt != Ok)
                return rt;
        }
    }
    // A file without a function table also ends here with no functions; loadInkingFunctions
    // detects that by comparing their number with the one requested.
    return Ok;
}
