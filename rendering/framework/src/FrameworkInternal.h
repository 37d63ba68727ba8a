#pragma once
#include <vector>

#include <Poco/AutoPtr.h>
#include <Poco/ErrorHandler.h>
#include <Poco/Timestamp.h>
#include <Poco/Util/LayeredConfiguration.h>
#include <Poco/Util/Subsystem.h>

#include "quorb/IFramework.h"

namespace quorb {

// The one framework object of the process: created when the library is loaded, started up
// there, wound down when it is unloaded.
class Framework : public Poco::Util::Subsystem, public IFramework {
public:
    Framework();

    // Subsystem.
    const char* name() const override { return "quorb"; }
    void initialize(Poco::Util::Application&) override { StartUp(); }
    void uninitialize() override;
    void reinitialize(Poco::Util::Application&) override;
    void defineOptions(Poco::Util::OptionSet&) override { }

    // IFramework.
    bool IsInitialized() const override { return m_initialized; }
    void LoadConfiguration(const char* path, int priority) override;
    void LoadFrameworkConfiguration(int priority) override;
    config::IConfigurationView* Configuration() const override { return m_view; }
    void RegisterNamespace(Namespace* ns) override;
    Namespace* FindNamespace(const char* name) const override;
    std::int64_t StartTime() const override;
    std::int64_t UpTime() const override;
    void PipeLog(const logging::ILogger* logger) override;
    ErrorCallback SetErrorHandler(ErrorCallback callback) override;

    void StartUp();
    void UninitializeNamespaces();
    // A namespace that is destroyed (at exit) leaves the set.
    void ForgetNamespace(Namespace* ns);
    // The global configuration, also while the start-up runs (null before the first).
    Poco::Util::LayeredConfiguration* Global() const { return const_cast<Poco::Util::LayeredConfiguration*>(m_global.get()); }

protected:
    ~Framework() override;

private:
    Poco::AutoPtr<Poco::Util::LayeredConfiguration> m_global;
    std::vector<Namespace*> m_namespaces;
    bool m_initialized { false };
    Poco::Timestamp m_start;
    config::IConfigurationView* m_view { nullptr };
};

// The framework object, created on first use (null once destroyed).
Framework* TheFramework();
// The framework object if it exists, without creating it.
Framework* ExistingFramework();

// The framework's global configuration; throws the C string "uninitialized paint framework"
// while the framework is not initialised.
Poco::Util::LayeredConfiguration& GlobalConfiguration();

// Reports an exception that escaped a POCO thread to the log and the component's callback.
class QuorbErrorHandler : public Poco::ErrorHandler {
public:
    static QuorbErrorHandler& Instance();
    static void RestoreDefault();
    ~QuorbErrorHandler() override;

    void exception(const Poco::Exception& error) override;
    void exception(const std::exception& error) override;
    void exception() override;

    IFramework::ErrorCallback callback { nullptr };

private:
    void Report(const char* logged, unsigned int code, const char* message);
};

} // namespace quorb
