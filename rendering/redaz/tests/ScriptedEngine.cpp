// The engine of the test plug-in: a page file whose first line is a script key is a script of
// what the analysis finds; any other page file goes to the HP-GL/2 engine.
//   result = N           the run's last word (1: success; other: failure)
//   size = W,H           plot size in dots
//   resolution = X,Y     dots per inch (default 600,600)
//   ink = X0,Y0,X1,Y1    the inked box
//   throw = 1            the run step throws
//   delay_ms = N         the run step sleeps first
//   steps = N            run steps answering 0 before the last word
#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/QuorbHP2.h"
#include "quorb/io/Streams.h"
#include "redaz/Engine.h"

namespace rip {

namespace {

class ScriptedEngine final : public IAnalysisEngine {
public:
    ScriptedEngine(quorb::io::IInputFileStream& stream, PageAnalysisResult& result) : m_result(result)
    {
        std::string text;
        char chunk[512];
        for (;;) {
            const auto read = stream.Read(chunk, sizeof chunk);
            if (read == 0)
                break;
            text.append(chunk, static_cast<std::size_t>(read));
        }
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            const auto equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            std::string key = line.substr(0, equals);
            key.erase(key.find_last_not_of(' ') + 1);
            const std::string value = line.substr(equals + 1);
            if (key == "result")
                m_last = static_cast<std::uint32_t>(std::stoul(value, nullptr, 0));
            else if (key == "size")
                std::sscanf(value.c_str(), " %u,%u", &m_result.widthInDots, &m_result.heightInDots);
            else if (key == "resolution")
                std::sscanf(value.c_str(), " %u,%u", &m_resolutionX, &m_resolutionY);
            else if (key == "ink")
                m_ink = std::sscanf(value.c_str(), " %d,%d,%d,%d", &m_result.inkedX0, &m_result.inkedY0,
                            &m_result.inkedX1, &m_result.inkedY1)
                    == 4;
            else if (key == "throw")
                m_throw = std::stoi(value) != 0;
            else if (key == "delay_ms")
                m_delayMs = std::stoi(value);
            else if (key == "steps")
                m_steps = std::stoi(value);
        }
    }

    std::uint32_t Run() override
    {
        if (m_delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
            m_delayMs = 0;
        }
        if (m_throw)
            throw std::runtime_error("scripted engine failure");
        if (m_steps-- > 0)
            return kEngineContinue;
        m_result.resolutionX = m_resolutionX;
        m_result.resolutionY = m_resolutionY;
        m_result.hasInkedArea = m_ink ? 1 : 0;
        return m_last;
    }

private:
    PageAnalysisResult& m_result;
    std::uint32_t m_last { kEngineEndOfInput };
    std::uint32_t m_resolutionX { 600 };
    std::uint32_t m_resolutionY { 600 };
    bool m_ink { false };
    bool m_throw { false };
    int m_delayMs { 0 };
    int m_steps { 0 };
};

bool IsScript(quorb::io::IInputFileStream& stream)
{
    char head[16] {};
    const auto read = stream.Read(head, sizeof head - 1);
    stream.Seek(0, quorb::io::ISeekable::origin_begin);
    const std::string first(head, read > 0 ? static_cast<std::size_t>(read) : 0);
    for (const char* key : { "result", "size", "resolution", "ink", "throw", "delay_ms", "steps" })
        if (first.rfind(std::string(key) + " =", 0) == 0)
            return true;
    return false;
}

} // namespace

std::unique_ptr<IAnalysisEngine> CreateEngine(
    const EngineSettings& settings, quorb::io::IInputFileStream& stream, PageAnalysisResult& result)
{
    if (!IsScript(stream))
        return CreateHP2Engine(settings, stream, result);
    return std::make_unique<ScriptedEngine>(stream, result);
}

} // namespace rip
