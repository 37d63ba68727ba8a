#pragma once
// Plug-in libraries loaded by a path with or without the platform suffix. A name spelled
// NAME.dll is loaded as NAME.so by the platform loader's mapping; a bare name is taken from
// the executable's folder, never from the system's search path.
#include <string>

#include <Poco/Exception.h>
#include <Poco/SharedLibrary.h>

#include "quorb/Exceptions.h"
#include "quorb/RurorExport.h"

namespace quorb::system {

class QUORB_API LibraryLoadException : public ArgumentException, public Poco::LibraryLoadException {
public:
    LibraryLoadException(const Poco::LibraryLoadException& cause, const char* argumentName,
        const std::string& path);
    LibraryLoadException(const LibraryLoadException& other);
    ~LibraryLoadException() noexcept override;
    // A clone is an ArgumentException.
    using ArgumentException::Clone;
    const char* Path() const { return m_path.chars(); }

private:
    std::string m_argumentName;
    jyq_string m_path;
};

class QUORB_API SharedLibrary : public Poco::SharedLibrary {
public:
    enum error_type { load_ok = 0, load_failed = 1 };

    SharedLibrary() = default;
    explicit SharedLibrary(const std::string& path);
    virtual ~SharedLibrary();

    error_type load(const std::string& path, bool noThrow);
    void load(const std::string& path);
    static const char* prefix() { return ""; }
    // The suffix the callers' paths carry; the platform loader maps it.
    static std::string suffix() { return ".dll"; }
    // The path as load() gives it to the loader: folder + prefix + base name + ".dll".
    static std::string NormalizePath(const std::string& path);
};

} // namespace quorb::system
