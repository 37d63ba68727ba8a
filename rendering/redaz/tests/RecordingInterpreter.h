/*
 * Runs a decoder over bytes written to a temporary page and keeps a text trace of what it asks
 * for. RunDecoder calls decode in a loop; the decoder reads the stream that PageFile opened and
 * calls back into RecordingInterpreter, which appends to log and answers a scripted word, or 0
 * where none is set. Plot mode, terminator and font flag set by one call are reported to later
 * ones. Answers have to be filled in before the run, and the log is read after it.
 */
#pragma once
// A recording stand-in for the HP-GL/2 interpreter: it logs every command and RTL operation the
// decoder runs, keeps plot mode and label terminator as the real handlers set them, and answers
// the result words a test asks for.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "quorb/io/Streams.h"
#include "redaz/hp2/EngineResult.h"
#include "redaz/hp2/HP2Decoder.h"
#include "redaz/hp2/HP2Interpreter.h"
#include "redaz/hp2/HP2Mnemonics.h"

namespace rip::test {

// %g keeps six significant digits and drops trailing zeros: 1.0f is logged as 1, 0.5f as 0.5 and
// 1234567 as 1.23457e+06. Expected log lines must be written the same way.
inline std::string FormatNumber(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

class RecordingInterpreter : public IHP2Interpreter {
public:
    std::vector<std::string> log;
    std::map<std::string, std::uint32_t> answers; // mnemonic -> result word
    int mode { 0 };
    std::uint8_t terminator { 3 };
    int terminatorPrinted { 1 };
    std::vector<int> errors;
    int resets { 0 };
    bool fontId { false };

    std::uint32_t execute(const CommandRecord& record) override
    {
        // The two letters are packed into 16 bits with the first in the high byte, so 0x5041 gives
        // PA.
        const std::uint16_t m = MnemonicAt(record.tag);
        std::string name { static_cast<char>(m >> 8), static_cast<char>(m & 0xFF) };
        std::string line = name;
        for (std::size_t i = 0; i < record.size(); ++i) {
            line += i == 0 ? " " : ",";
            const CommandParameter& p = record[i];
            if (p.kind == CommandParameter::Kind::Number)
                line += FormatNumber(p.number);
            else if (p.kind == CommandParameter::Kind::String)
                line += "\"" + std::string(record.text(p)) + "\"";
            else
                line += "'" + std::string(record.text(p)) + "'";
        }
        log.push_back(line);
        if (name == "PA")
            mode = 0;
        if (name == "PR")
            mode = 1;
        // Both terminator fields change together, and a DT without a character parameter leaves
        // them as they were. An omitted second parameter counts as 1; an explicit 0 gives 0.
        if (name == "DT" && record.size() >= 1 && record[0].kind == CommandParameter::Kind::Character) {
            terminator = static_cast<std::uint8_t>(record.text(record[0])[0]);
            terminatorPrinted = record.size() >= 2 && record[1].number == 0.0f ? 0 : 1;
        }
        // The state above is updated before the lookup, so it changes even when the scripted
        // answer is an error word. An answer is not used up: each later command of that name gets
        // it again.
        const auto answer = answers.find(name);
        return answer == answers.end() ? 0 : answer->second;
    }
    int plotMode() const override { return mode; }
    void setPlotMode(int m) override
    {
        mode = m;
        log.push_back("mode" + std::to_string(m));
    }
    std::uint8_t labelTerminator() const override { return terminator; }
    int terminatorMode() const override { return terminatorPrinted; }
    void recordDecodeError(int number) override { errors.push_back(number); }
    std::uint32_t escReset() override
    {
        ++resets;
        fontId = false;
        log.push_back("ESC E");
        return 0;
    }
    std::uint32_t rtl(RtlOp op, std::int32_t value, char sign) override
    {
        // The operation's numeric value is the index, so the entries have to stay in the order of
        // RtlOp's values, and a new operation needs its name here at the same position.
        static const char* const names[] = { "LinePath", "Compression", "YOffset", "FontId", "CharacterCode",
            "PatternId", "PatternControl", "LogicalOperation", "PaletteStack", "CursorX", "CursorY",
            "CursorDecipoints", "NegativeMotion", "StartRaster", "EndRaster", "SourceWidth", "SourceHeight",
            "SimpleColour", "DestinationWidth", "DestinationHeight", "RasterResolution", "Component1",
            "Component2", "Component3", "AssignColour", "SourceTransparency", "ColourTriple", "Foreground",
            "PrimaryFont", "EnterRtl", "LeaveRtl", "UniversalExit" };
        std::string line = names[static_cast<int>(op)];
        line += "=" + std::to_string(value);
        // A space marks a value given without a sign; CursorX with value 5 and sign + is logged as
        // CursorX=5+.
        if (sign != ' ')
            line += std::string(1, sign);
        log.push_back(line);
        if (op == RtlOp::FontId)
            fontId = true;
        const auto answer = rtlAnswers.find(op);
        return answer == rtlAnswers.end() ? 0 : answer->second;
    }
    std::map<RtlOp, std::uint32_t> rtlAnswers;
    std::uint32_t transferRow(std::int32_t n, std::int32_t& consumed) override
    {
        consumed = n;
        log.push_back("row " + std::to_string(n));
        return 0;
    }
    std::uint32_t configureImage(const std::uint8_t* bytes, std::int32_t count) override
    {
        log.push_back("configure " + std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count)));
        return 0;
    }
    bool fontIdFlag() const override { return fontId; }
};

// A page file on disk, read through the framework's 4096-byte buffered reader.
class PageFile {
public:
    PageFile(const std::filesystem::path& folder, const std::string& bytes)
        : m_path(folder / ("page" + std::to_string(s_next++) + ".plt"))
    {
        // The temporary ofstream is destroyed at the end of this statement, which flushes and
        // closes the file before the reader below opens it.
        std::ofstream(m_path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        m_stream = new quorb::io::BufferedInputFileStream(m_path.c_str(), 4096);
    }
    ~PageFile() { m_stream->release(); }
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    quorb::io::IInputFileStream& stream() { return *m_stream; }

private:
    // Shared by all instances in the process, so two pages in the same folder get different names.
    static inline int s_next = 0;
    std::filesystem::path m_path;
    quorb::io::BufferedInputFileStream* m_stream;
};

// Calls decode as the engine's run step does, until end of input, end of page or a failure;
// answers the last word. Counts the calls so that a test can bound them.
struct DecodeRun {
    std::uint32_t last { 0 };
    std::size_t calls { 0 };
};

inline DecodeRun RunDecoder(HP2Decoder& decoder, std::size_t maxCalls)
{
    DecodeRun run;
    while (run.calls < maxCalls) {
        ++run.calls;
        std::uint32_t r = decoder.decode();
        run.last = r;
        if (r & (result::kEndOfInput | result::kEndOfPage))
            break;
        // A decode error does not end the run: its bits are masked and the loop goes on, while
        // last keeps the unmasked word. What remains after masking ends the loop unless it is 0 or
        // exactly kCommandDone.
        if (result::IsError(r))
            r &= ~(result::kErrorMask | result::kCommandDone);
        r &= ~result::kIgnored;
        if (r != 0 && r != result::kCommandDone)
            break;
    }
    return run;
}

} // namespace rip::test
