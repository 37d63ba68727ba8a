#include <algorithm>
#include <cstdio>

#include <Poco/File.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>
#include <Poco/String.h>
#include <Poco/Util/MapConfiguration.h>
#include <Poco/Util/PropertyFileConfiguration.h>
#include <Poco/Util/SystemConfiguration.h>
#include <Poco/Util/XMLConfiguration.h>

#include "FrameworkInternal.h"
#include "quorb/Exceptions.h"
#include "quorb/Namespace.h"
#include "quorb/config/ConfigurationView.h"
#include "quorb/logging/Logging.h"
#include "quorb/nio/Encodings.h"
#include "quorb/system/ModuleInfo.h"

namespace quorb {

namespace {

constexpr const char* kUninitialized = "uninitialized paint framework";

// Holds the framework's reference; released when the library's statics are destroyed.
struct FrameworkHolder {
    Framework* framework { nullptr };
    bool destroyed { false };
    ~FrameworkHolder()
    {
        destroyed = true;
        if (framework)
            framework->release();
        framework = nullptr;
    }
};

FrameworkHolder& Holder()
{
    static FrameworkHolder holder;
    return holder;
}

// The framework file's keys under "quorb.", seen without that prefix. Unlike POCO's own view it
// does not fall back to the unprefixed key, so the file's other keys stay out of the global
// configuration.
class PrefixView : public Poco::Util::AbstractConfiguration {
public:
    PrefixView(const std::string& prefix, Poco::Util::AbstractConfiguration::Ptr file)
        : m_prefix(prefix)
        , m_file(file)
    {
    }

protected:
    bool getRaw(const std::string& key, std::string& value) const override
    {
        const std::string full = m_prefix + "." + key;
        if (!m_file->has(full))
            return false;
        value = m_file->getRawString(full);
        return true;
    }
    void setRaw(const std::string&, const std::string&) override
    {
        throw Poco::InvalidAccessException("The framework configuration file is read-only");
    }
    void enumerate(const std::string& key, Keys& range) const override
    {
        m_file->keys(key.empty() ? m_prefix : m_prefix + "." + key, range);
    }

private:
    std::string m_prefix;
    Poco::Util::AbstractConfiguration::Ptr m_file;
};

} // namespace

Framework* TheFramework()
{
    FrameworkHolder& holder = Holder();
    if (!holder.framework && !holder.destroyed)
        holder.framework = new Framework;
    return holder.framework;
}

Framework* ExistingFramework()
{
    FrameworkHolder& holder = Holder();
    return holder.destroyed ? nullptr : holder.framework;
}

Framework::Framework() = default;

void Framework::ForgetNamespace(Namespace* ns)
{
    m_namespaces.erase(std::remove(m_namespaces.begin(), m_namespaces.end(), ns), m_namespaces.end());
}

Framework::~Framework()
{
    try {
        UninitializeNamespaces();
        Poco::Logger::shutdown();
    } catch (...) {
    }
    QuorbErrorHandler::RestoreDefault();
    delete m_view;
    m_view = nullptr;
    m_namespaces.clear();
    m_global = nullptr;
}

void Framework::StartUp()
{
    Poco::ErrorHandler::set(&QuorbErrorHandler::Instance());
    m_global = new Poco::Util::LayeredConfiguration;
    m_global->add(new Poco::Util::SystemConfiguration, 100, false);
    m_global->add(new Poco::Util::MapConfiguration, -100, true);
    LoadFrameworkConfiguration(0);
    // The encodings are registered for lookup by code page in this order.
    nio::Encodings::UTF8();
    nio::Encodings::ASCII();
    nio::Encodings::Unicode();
    RegisterNamespace(&CurrentNS::NS());
    RegisterNamespace(&logging::CurrentNS::NS());
    RegisterNamespace(&config::CurrentNS::NS());
    RegisterNamespace(&exceptions::CurrentNS::NS());
    RegisterNamespace(&io::CurrentNS::NS());
    RegisterNamespace(&serialization::CurrentNS::NS());
    for (Namespace* ns : m_namespaces)
        ns->Initialize(*this);
    m_initialized = true;
}

void Framework::UninitializeNamespaces()
{
    if (!m_initialized)
        return;
    for (auto it = m_namespaces.rbegin(); it != m_namespaces.rend(); ++it)
        (*it)->Uninitialize();
    m_initialized = false;
}

void Framework::uninitialize()
{
    UninitializeNamespaces();
    Poco::Logger::shutdown();
}

void Framework::reinitialize(Poco::Util::Application&)
{
    for (Namespace* ns : m_namespaces)
        ns->Reinitialize(*this);
}

void Framework::LoadFrameworkConfiguration(int priority)
{
    std::exception_ptr failure;
    try {
        for (const char* extension : { "properties", "xml" }) {
            const std::string path = std::string(name()) + "." + extension;
            if (Poco::File(path).exists()) {
                LoadConfiguration(path.c_str(), priority);
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    const jyq_string library = system::ModuleInfo::GetPathFromAddress(
        reinterpret_cast<const void*>(&TheFramework));
    const Poco::Path libraryPath(library.chars());
    m_global->setString("quorb.rurorDirectory", libraryPath.parent().toString());
    m_global->setString("quorb.rurorFilename", libraryPath.getFileName());
    if (failure)
        std::rethrow_exception(failure);
}

void Framework::LoadConfiguration(const char* path, int priority)
{
    const std::string extension = Poco::Path(path ? path : "").getExtension();
    Poco::AutoPtr<Poco::Util::AbstractConfiguration> file;
    if (Poco::icompare(extension, "properties") == 0)
        file = new Poco::Util::PropertyFileConfiguration(path);
    else if (Poco::icompare(extension, "xml") == 0)
        file = new Poco::Util::XMLConfiguration(path);
    config::IConfigurationView* view =
        config::Configurator::CreateConfiguration(file, factory_strategy_managed, false);
    if (file)
        m_global->add(new PrefixView(name(), file), priority, false);
    delete m_view;
    m_view = view;
}

void Framework::RegisterNamespace(Namespace* ns)
{
    if (!ns || std::find(m_namespaces.begin(), m_namespaces.end(), ns) != m_namespaces.end())
        return;
    // Highest priority first; equal priorities in the order of registration.
    auto position = std::find_if(m_namespaces.begin(), m_namespaces.end(),
        [ns](const Namespace* other) { return other->InitPriority() < ns->InitPriority(); });
    m_namespaces.insert(position, ns);
}

Namespace* Framework::FindNamespace(const char* name) const
{
    if (!name)
        return nullptr;
    Namespace* found = nullptr;
    for (Namespace* ns : m_namespaces)
        if (std::string_view(ns->Name()) == name)
            found = ns;
    return found;
}

std::int64_t Framework::StartTime() const { return m_start.epochMicroseconds() * 10; }

std::int64_t Framework::UpTime() const { return m_start.elapsed(); }

void Framework::PipeLog(const logging::ILogger* logger)
{
    Namespace* ns = FindNamespace("quorb");
    if (!ns)
        throw InvalidOperationException("PipeLog while Quorb framework is not initialized");
    ns->PipeLog(logger);
}

IFramework::ErrorCallback Framework::SetErrorHandler(ErrorCallback callback)
{
    return std::exchange(QuorbErrorHandler::Instance().callback, callback);
}

IFramework& QuorbFramework()
{
    Framework* framework = TheFramework();
    if (!framework || !framework->IsInitialized())
        throw kUninitialized;
    return *framework;
}

Poco::Util::LayeredConfiguration& GlobalConfiguration()
{
    Framework* framework = TheFramework();
    if (!framework || !framework->IsInitialized() || !framework->Global())
        throw kUninitialized;
    return *framework->Global();
}

QuorbErrorHandler& QuorbErrorHandler::Instance()
{
    static QuorbErrorHandler handler;
    return handler;
}

void QuorbErrorHandler::RestoreDefault()
{
    if (Poco::ErrorHandler::get() == &Instance())
        Poco::ErrorHandler::set(defaultHandler());
}

QuorbErrorHandler::~QuorbErrorHandler()
{
    callback = nullptr;
    if (Poco::ErrorHandler::get() == this)
        Poco::ErrorHandler::set(defaultHandler());
}

void QuorbErrorHandler::Report(const char* logged, unsigned int code, const char* message)
{
    logging::variadic_log log { &CurrentNS::NS().Logger(), 600, "quorb::error_handler", nullptr, 0 };
    log("%s", logged);
    if (callback) {
        const SystemException error(code, message, nullptr);
        callback(error);
    }
}

void QuorbErrorHandler::exception(const Poco::Exception& error)
{
    const std::string logged = "Poco:Exception (" + error.displayText() + ") ";
    Report(logged.c_str(), static_cast<unsigned int>(error.code()), error.message().c_str());
}

void QuorbErrorHandler::exception(const std::exception& error)
{
    const std::string logged = std::string("std::exception (") + error.what() + ") ";
    Report(logged.c_str(), 0, error.what());
}

void QuorbErrorHandler::exception() { Report("Unknown exception", 0, "Unknown exception"); }

namespace {

// Load and unload notifications of the library.
__attribute__((constructor)) void OnLibraryLoad()
{
    try {
        TheFramework()->StartUp();
    } catch (const IException& error) {
        std::fprintf(stderr, "quorb: framework start-up failed: %s\n", error.Message());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorb: framework start-up failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "quorb: framework start-up failed\n");
    }
}

__attribute__((destructor)) void OnLibraryUnload()
{
    try {
        if (Framework* framework = ExistingFramework())
            framework->UninitializeNamespaces();
    } catch (...) {
    }
}

} // namespace

} // namespace quorb
