#pragma once
// The process-wide framework, started when the framework library is loaded.
#include <cstdint>

#include "quorb/RurorExport.h"

namespace quorb {

class IException;
class Namespace;
namespace config {
class IConfigurationView;
}
namespace logging {
class ILogger;
}

class QUORB_API IFramework {
public:
    using ErrorCallback = void (*)(const IException& error);

    virtual bool IsInitialized() const = 0;
    virtual void LoadConfiguration(const char* path, int priority) = 0;
    virtual void LoadFrameworkConfiguration(int priority) = 0;
    // Owned by the framework; null until LoadConfiguration has run.
    virtual config::IConfigurationView* Configuration() const = 0;
    virtual void RegisterNamespace(Namespace* ns) = 0;
    virtual Namespace* FindNamespace(const char* name) const = 0;
    // 100-nanosecond units since 1970-01-01 00:00 UTC.
    virtual std::int64_t StartTime() const = 0;
    // Microseconds since the start time.
    virtual std::int64_t UpTime() const = 0;
    virtual void PipeLog(const logging::ILogger* logger) = 0;
    // Returns the callback installed before.
    virtual ErrorCallback SetErrorHandler(ErrorCallback callback) = 0;

protected:
    ~IFramework() = default;
};

// The framework once its start-up has completed; otherwise throws the C string
// "uninitialized paint framework".
QUORB_API IFramework& QuorbFramework();

} // namespace quorb
