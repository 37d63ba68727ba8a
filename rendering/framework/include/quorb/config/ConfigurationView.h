#pragma once
// Views of properties and XML configurations, optionally layered over the framework's global
// configuration.
#include <cstddef>
#include <cstdint>

#include "quorb/FactoryStrategy.h"
#include "quorb/IObject.h"
#include "quorb/RurorExport.h"
#include "quorb/jyq_string.h"

namespace Poco {
template <class C>
class AutoPtr;
namespace Util {
class AbstractConfiguration;
}
} // namespace Poco

namespace quorb::config {

class QUORB_API IConfigurationView : public extends<IObject> {
public:
    class QUORB_API IKeyVisitor {
    public:
        virtual ~IKeyVisitor() = default;
        // True to go on.
        virtual bool Visit(const char* key, void* context) = 0;
    };

    virtual bool HasKey(const char* key) const = 0;
    virtual bool GetValue(const char* key, bool defaultValue) const = 0;
    virtual double GetValue(const char* key, double defaultValue) const = 0;
    virtual std::int64_t GetValue(const char* key, std::int64_t defaultValue) const = 0;
    virtual int GetValue(const char* key, int defaultValue) const = 0;
    virtual jyq_string GetString(const char* key, const char* defaultValue = nullptr) const = 0;
    virtual jyq_string GetRawString(const char* key, const char* defaultValue = nullptr) const = 0;
    virtual int GetInt(const char* key) const = 0;
    virtual std::int64_t GetInt64(const char* key) const = 0;
    virtual double GetDouble(const char* key) const = 0;
    virtual bool GetBool(const char* key) const = 0;
    virtual jyq_string Expand(const char* value) const = 0;
    virtual void SetValue(const char* key, bool value) = 0;
    virtual void SetValue(const char* key, double value) = 0;
    virtual void SetValue(const char* key, std::int64_t value) = 0;
    virtual void SetValue(const char* key, int value) = 0;
    virtual void SetValue(const char* key, const char* value) = 0;
    virtual std::size_t KeyCount() const = 0;
    virtual std::size_t EnumKeys(const char* key, IKeyVisitor& visitor, void* context) const = 0;
    virtual std::size_t EnumKeys(IKeyVisitor& visitor, void* context) const = 0;
    virtual bool HasKeys(const char* key) const = 0;
    // New views, owned by the caller.
    virtual IConfigurationView* FindView(const char* key) const = 0;
    virtual IConfigurationView* CreateView(const char* key) const = 0;
    virtual void Remove(const char* key) = 0;
    virtual jyq_string BaseDirectory() const = 0;
    virtual void SetBaseDirectory(const char* directory) = 0;
    virtual jyq_string GetPath(const char* key, bool makeAbsolute, const char* defaultValue = nullptr) const = 0;
    virtual void SetPath(const char* key, const char* path, bool makeAbsolute) = 0;
};

class QUORB_API Configurator {
public:
    // flags: -1 by extension, bit 0 properties, bit 1 XML.
    static IConfigurationView* CreateConfigurationFromFile(const char* path, int flags,
        factory_stategy_enum strategy, bool layered);
    static IConfigurationView* CreateConfiguration(
        Poco::AutoPtr<Poco::Util::AbstractConfiguration> configuration,
        factory_stategy_enum strategy, bool layered);
};

} // namespace quorb::config
