#include "standin/Script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace standin {

namespace {

constexpr std::size_t kMaximumScript = 64 * 1024;

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

Script Script::FromEnvironment()
{
    const char* file = std::getenv(kScriptVariable);
    if (!file || !*file)
        return {};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::string text(kMaximumScript + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > kMaximumScript)
        return {};
    text.resize(got);
    return FromText(text);
}

Script Script::FromText(std::string_view text)
{
    Script script;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        script.m_values[std::string(Trim(line.substr(0, equals)))] = std::string(Trim(line.substr(equals + 1)));
    }
    return script;
}

std::optional<std::string> Script::Get(std::string_view key) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::int64_t> Script::GetNumber(std::string_view key) const
{
    const auto text = Get(key);
    if (!text || text->empty())
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc {} || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

std::string Script::GetOr(std::string_view key, std::string_view fallback) const
{
    return Get(key).value_or(std::string(fallback));
}

void Script::Trace(std::string_view line) const
{
    const auto file = Get("trace");
    if (!file || file->empty())
        return;
    const int fd = ::open(file->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    std::string whole(line);
    whole += '\n';
    // One write with O_APPEND: lines of several threads and processes never interleave.
    const ssize_t written = ::write(fd, whole.data(), whole.size());
    (void)written;
    ::close(fd);
}

} // namespace standin
