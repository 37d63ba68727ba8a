#pragma once
// Logger namespaces: named areas of the framework, each with an initialisation priority and
// one logger. Each area's namespace is a process-wide object made by its CurrentNS::NS.
#include <string>

#include "quorb/RurorExport.h"

namespace quorb {

class Framework;

namespace logging {
class Logger;
class ILogger;
class BasicLogger;
} // namespace logging

class QUORB_API Namespace {
public:
    Namespace(const char* name, double initPriority);
    virtual ~Namespace();
    Namespace(const Namespace&) = delete;
    Namespace& operator=(const Namespace&) = delete;

    virtual void Initialize(Framework& framework);
    virtual void Uninitialize();

    const char* Name() const { return m_name.c_str(); }
    double InitPriority() const { return m_initPriority; }
    logging::Logger& Logger();
    // Routes every framework message to `logger` (null: nowhere), which it then owns.
    void PipeLog(const logging::ILogger* logger);
    void Reinitialize(Framework& framework);

private:
    std::string m_name;
    double m_initPriority;
    logging::BasicLogger* m_logger;
};

// "quorb", 1000.0: installs the default console channel.
class QUORB_API QuorbNamespace : public Namespace {
public:
    QuorbNamespace();
    void Initialize(Framework& framework) override;
};

struct QUORB_API CurrentNS {
    static Namespace& NS();
};

namespace logging {
// "quorb.logging", 750.0: applies the configuration's logging section.
class QUORB_API LoggingNamespace : public Namespace {
public:
    LoggingNamespace();
    void Initialize(Framework& framework) override;
};
struct QUORB_API CurrentNS {
    static Namespace& NS();
};
} // namespace logging

namespace exceptions {
struct QUORB_API CurrentNS {
    static Namespace& NS();
};
} // namespace exceptions

namespace config {
struct QUORB_API CurrentNS {
    static Namespace& NS();
};
} // namespace config

namespace io {
struct QUORB_API CurrentNS {
    static Namespace& NS();
};
} // namespace io

namespace serialization {
struct QUORB_API CurrentNS {
    static Namespace& NS();
};
} // namespace serialization

} // namespace quorb
