#include "PDFReader.h"

#include "PDFDecodeFilter.h"

#include <cstring>
#include <istream>

namespace qzpdf {

namespace {
bool isWhite(int c)
{
    return c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

bool endsName(int c)
{
    return c < 0 || std::strchr("\n\r %()/<>[]{}", c) != nullptr || c == 0;
}

bool endsRegular(int c)
{
    return c < 0 || c == 0 || std::strchr("\t\n\f\r %()<>[]{}/#", c) != nullptr;
}

bool allDigits(const std::string& t)
{
    return !t.empty() && t.find_first_not_of("1234567890") == std::string::npos;
}

int hexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string decodeName(const std::string& token)
{
    std::string text;
    for (size_t i = 1; i < token.size(); ++i) {
        if (token[i] == '#' && i + 2 < token.size() + 0 && hexValue(token[i + 1]) >= 0 && hexValue(token[i + 2]) >= 0) {
            text += static_cast<char>(hexValue(token[i + 1]) << 4 | hexValue(token[i + 2]));
            i += 2;
        } else {
            text += token[i];
        }
    }
    return text;
}

std::string decodeLiteral(const std::string& body)
{
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 >= body.size()) {
            out += body[i];
            continue;
        }
        const char c = body[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case '\r':
            if (i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            break;
        case '\n': break;
        default:
            if (c >= '0' && c <= '7') {
                int v = c - '0';
                for (int k = 0; k < 2 && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7'; ++k)
                    v = v * 8 + (body[++i] - '0');
                out += static_cast<char>(v & 0xFF);
            } else {
                out += c;
            }
        }
    }
    return out;
}

ObjRef parseString(const std::string& token, uint32_t& status)
{
    auto s = pdfNew<PDFString>();
    if (!s)
        return s;
    const std::string body = token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string();
    if (token[0] == '<') {
        s->setHexForm(1);
        std::string bytes;
        int high = -1;
        for (const char c : body) {
            if (isWhite(static_cast<uint8_t>(c)))
                continue;
            const int v = hexValue(static_cast<uint8_t>(c));
            if (v < 0) {
                status |= kPdfSyntax;
                continue;
            }
            if (high < 0) {
                high = v;
            } else {
                bytes += static_cast<char>(high << 4 | v);
                high = -1;
            }
        }
        if (high >= 0)
            bytes += static_cast<char>(high << 4);
        s->setBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } else if (token[0] == '(') {
        const std::string bytes = decodeLiteral(body);
        s->setBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } else {
        status |= kPdfSyntax;
    }
    return s;
}

ObjRef parseNumber(const std::string& t, uint32_t& status)
{
    if (t.find('.') != std::string::npos) {
        char* end = nullptr;
        const float v = std::strtof(t.c_str(), &end);
        if (!end || *end)
            status |= kPdfSyntax;
        return pdfNew<PDFNumber>(v);
    }
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    int64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (t[i] - '0'), INT32_MAX);
    if (i != t.size() || t.empty())
        status |= kPdfSyntax;
    return pdfNew<PDFInteger>(static_cast<int32_t>(negative ? -v : v));
}
} // namespace

TokenReader::TokenReader(std::istream& in) : m_in(&in)
{
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    m_length = end < 0 ? 0 : static_cast<int64_t>(end);
    seek(0);
}

bool TokenReader::refill()
{
    m_windowPosition += static_cast<int64_t>(m_end);
    m_scan = m_end = 0;
    if (m_windowPosition >= m_length)
        return false;
    if (!m_in->good())
        m_in->clear();
    m_in->seekg(m_windowPosition);
    m_in->read(m_window, static_cast<std::streamsize>(sizeof m_window - 1));
    m_end = static_cast<size_t>(std::max<std::streamsize>(m_in->gcount(), 0));
    m_window[m_end] = 0;
    return m_end > 0;
}

int TokenReader::peek()
{
    if (m_scan == m_end && !refill())
        return -1;
    return static_cast<uint8_t>(m_window[m_scan]);
}

int TokenReader::get()
{
    const int c = peek();
    if (c >= 0)
        ++m_scan;
    return c;
}

void TokenReader::seek(int64_t position)
{
    if (position > m_length)
        return;
    m_windowPosition = position;
    m_end = m_scan = 0;
    refill();
    nextToken();
}

const std::string& TokenReader::nextToken()
{
    m_token.clear();
    while (isWhite(peek()))
        get();
    m_tokenPosition = m_windowPosition + static_cast<int64_t>(m_scan);
    const int first = get();
    if (first < 0)
        return m_token;
    m_token += static_cast<char>(first);
    switch (first) {
    case '%':
        while (peek() >= 0 && peek() != '\r' && peek() != '\n')
            m_token += static_cast<char>(get());
        break;
    case '(': {
        int depth = 1;
        while (depth > 0 && peek() >= 0) {
            const int c = get();
            m_token += static_cast<char>(c);
            if (c == '\\' && peek() >= 0)
                m_token += static_cast<char>(get());
            else if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
        }
        break;
    }
    case '/':
        while (!endsName(peek()))
            m_token += static_cast<char>(get());
        break;
    case '<':
        if (peek() == '<') {
            m_token += static_cast<char>(get());
            break;
        }
        while (peek() >= 0) {
            const int c = get();
            m_token += static_cast<char>(c);
            if (c == '>')
                break;
        }
        break;
    case '>':
        if (peek() == '>')
            m_token += static_cast<char>(get());
        break;
    case '[':
    case ']':
    case '{':
    case '}': break;
    default:
        while (!endsRegular(peek()))
            m_token += static_cast<char>(get());
    }
    return m_token;
}

bool TokenReader::isReferenceAhead()
{
    if (!allDigits(m_token))
        return false;
    const int64_t at = m_tokenPosition;
    bool reference = false;
    if (allDigits(nextToken()))
        reference = nextToken() == "R";
    seek(at);
    return reference;
}

int64_t TokenReader::dataStart()
{
    const int64_t after = m_tokenPosition + static_cast<int64_t>(m_token.size());
    seek(after);
    m_in->clear();
    m_in->seekg(after);
    const int c = m_in->get();
    return after + (c == '\n' ? 1 : 2);
}

ObjRef parseObject(TokenReader& reader, uint32_t& status)
{
    const std::string t = reader.token();
    if (t.empty()) {
        status |= kPdfSyntax;
        return pdfNew<PDFObject>();
    }
    if (t == "null") {
        reader.nextToken();
        return pdfNew<PDFObject>();
    }
    if (t == "true" || t == "false") {
        reader.nextToken();
        return pdfNew<PDFBoolean>(t == "true");
    }
    if (t[0] == '/') {
        reader.nextToken();
        return pdfNew<PDFName>(decodeName(t).c_str());
    }
    if (t[0] == '(' || (t[0] == '<' && t != "<<")) {
        reader.nextToken();
        return parseString(t, status);
    }
    if (t == "[") {
        auto array = pdfNew<PDFArray>();
        reader.nextToken();
        while (!reader.token().empty() && reader.token() != "]")
            array->append(parseObject(reader, status));
        if (reader.token() == "]")
            reader.nextToken();
        else
            status |= kPdfSyntax;
        return array;
    }
    if (t == "<<") {
        std::vector<std::pair<std::string, ObjRef>> entries;
        reader.nextToken();
        while (!reader.token().empty() && reader.token()[0] == '/') {
            const std::string key = decodeName(reader.token());
            reader.nextToken();
            entries.emplace_back(key, parseObject(reader, status));
        }
        if (reader.token() == ">>")
            reader.nextToken();
        else
            status |= kPdfSyntax;
        if (reader.token() != "stream") {
            auto d = pdfNew<PDFDictionary>();
            for (auto& [key, value] : entries)
                d->add(key.c_str(), value);
            return d;
        }
        auto s = pdfNew<PDFStream>();
        for (auto& [key, value] : entries) {
            if (s->slots.has(key.c_str()) && !s->slots[key.c_str()])
                s->slots[key.c_str()] = value;
            else
                s->add(key.c_str(), value);
        }
        s->inputDataStart = reader.dataStart();
        const auto* length = dynamic_cast<const PDFInteger*>(s->slots["Length"].get());
        if (length && !dynamic_cast<const PDFIndirectReference*>(s->slots["Length"].get())) {
            reader.seek(s->inputDataStart + length->value);
            if (reader.token() == "endstream")
                reader.nextToken();
            else
                status |= kPdfSyntax;
        }
        return s;
    }
    if (reader.isReferenceAhead()) {
        const uint32_t n = static_cast<uint32_t>(std::stoul(t));
        reader.nextToken();
        if (std::stoul(reader.token()) > 65535)
            status |= kPdfSyntax;
        reader.nextToken();
        reader.nextToken();
        return pdfNew<PDFIndirectReference>(n);
    }
    reader.nextToken();
    return parseNumber(t, status);
}

uint32_t readStreamData(TokenReader& reader, const PDFStream& stream, std::vector<uint8_t>& out)
{
    const auto* length = dynamic_cast<const PDFInteger*>(stream.slots.get("Length").get());
    if (!length || stream.inputDataStart < 0 || dynamic_cast<const PDFIndirectReference*>(length))
        return kPdfMissing;
    std::vector<int> kinds;
    const ObjRef& filter = stream.slots.get("Filter");
    if (auto* names = dynamic_cast<PDFArray*>(filter.get())) {
        for (uint32_t i = 0; i < names->itemCount(); ++i)
            if (auto* n = dynamic_cast<PDFName*>(names->item(i).get()))
                kinds.push_back(kindOfName(n->text()));
    } else if (auto* n = dynamic_cast<PDFName*>(filter.get())) {
        kinds.push_back(kindOfName(n->text()));
    }
    PDFDecoderChain chain;
    for (const int kind : kinds) {
        auto decoder = PDFDecodeFilter::makeDecoder(kind);
        if (!decoder)
            break;
        chain.add(std::move(decoder));
    }
    std::istream& in = reader.input();
    const auto keep = in.tellg();
    in.clear();
    in.seekg(stream.inputDataStart);
    uint32_t r = 0;
    uint32_t left = static_cast<uint32_t>(std::max(length->value, 0));
    uint8_t raw[1024], decoded[4096];
    while (left > 0 && in.good()) {
        in.read(reinterpret_cast<char*>(raw), std::min<uint32_t>(left, sizeof raw));
        const uint32_t got = static_cast<uint32_t>(in.gcount());
        if (got == 0)
            break;
        left -= got;
        if (chain.empty()) {
            out.insert(out.end(), raw, raw + got);
            continue;
        }
        r |= chain.pushInput(raw, got);
        for (uint32_t n = sizeof decoded; n > 0;) {
            n = sizeof decoded;
            r |= chain.read(decoded, n);
            out.insert(out.end(), decoded, decoded + n);
        }
    }
    in.clear();
    in.seekg(keep);
    return r;
}

} // namespace qzpdf
