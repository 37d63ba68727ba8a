#include "quorb/system/SharedLibrary.h"

#include <Poco/Path.h>

#include "BoundaryString.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "quorb/system/ModuleInfo.h"

namespace quorb::system {

jyq_string ModuleInfo::GetPathFromAddress(const void* address)
{
    if (!address)
        return jyq_string();
    const plat::HMODULE module = plat::ModuleFromAddress(address);
    if (!module)
        return jyq_string();
    const auto path = plat::ModuleFilePath(module);
    constexpr std::size_t kMaxPath = 260;
    if (!path || path->native().size() >= kMaxPath)
        return jyq_string();
    return ToBoundaryString(path->string());
}

LibraryLoadException::LibraryLoadException(const Poco::LibraryLoadException& cause,
    const char* argumentName, const std::string& path)
    : ArgumentException(nullptr, nullptr, nullptr)
    , Poco::LibraryLoadException(cause)
    , m_argumentName(argumentName ? argumentName : "")
    , m_path(path.c_str())
{
    // The argument name is kept here, so the subject stays valid for the exception's life.
    SetSubject(m_argumentName.c_str());
    MessageValue() = ("Could not load library with path \"" + path + "\"").c_str();
}

LibraryLoadException::LibraryLoadException(const LibraryLoadException& other)
    : IInterface(other)
    , ICloneable(other)
    , IException(other)
    , ISystemException(other)
    , IArgumentException(other)
    , ArgumentException(other)
    , Poco::LibraryLoadException(other)
    , m_argumentName(other.m_argumentName)
    , m_path(other.m_path)
{
    SetSubject(m_argumentName.c_str());
}

LibraryLoadException::~LibraryLoadException() noexcept = default;

std::string SharedLibrary::NormalizePath(const std::string& path)
{
    if (path.empty())
        return path;
    const Poco::Path parsed(path);
    std::string folder = path.substr(0, path.size() - parsed.getFileName().size());
    return folder + prefix() + parsed.getBaseName() + suffix();
}

SharedLibrary::SharedLibrary(const std::string& path) { load(path); }

SharedLibrary::~SharedLibrary() = default;

SharedLibrary::error_type SharedLibrary::load(const std::string& path, bool noThrow)
{
    const std::string normalized = NormalizePath(path);
    // The platform loader's rules: NAME.dll is NAME.so; a bare name lies beside the executable.
    std::string file = plat::ToUtf8(plat::MapModuleFileName(plat::FromUtf8(normalized)));
    if (file.find('/') == std::string::npos) {
        const auto executable = plat::ModuleFilePath(nullptr);
        if (executable)
            file = (executable->parent_path() / file).string();
    }
    try {
        Poco::SharedLibrary::load(file);
    } catch (const Poco::LibraryAlreadyLoadedException&) {
        return load_ok;
    } catch (const Poco::LibraryLoadException& error) {
        if (noThrow)
            return load_failed;
        throw LibraryLoadException(error, path.c_str(), normalized);
    }
    return load_ok;
}

void SharedLibrary::load(const std::string& path) { load(path, false); }

} // namespace quorb::system
