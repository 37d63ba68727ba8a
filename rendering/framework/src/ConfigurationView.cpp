#include "quorb/config/ConfigurationView.h"

#include "BoundaryString.h"

#include <sstream>

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/NumberParser.h>
#include <Poco/Path.h>
#include <Poco/String.h>
#include <Poco/Util/LayeredConfiguration.h>
#include <Poco/Util/PropertyFileConfiguration.h>
#include <Poco/Util/XMLConfiguration.h>

#include "FrameworkInternal.h"
#include "quorb/Exceptions.h"

namespace quorb::config {

namespace {

using ConfigPtr = Poco::AutoPtr<Poco::Util::AbstractConfiguration>;

class ConfigurationView : public virtual IConfigurationView {
public:
    ConfigurationView(ConfigPtr source, const char* baseDirectory, bool layered)
        : m_source(source)
        , m_working(source)
        , m_baseDirectory(baseDirectory)
    {
        if (layered) {
            Poco::AutoPtr<Poco::Util::LayeredConfiguration> layers(new Poco::Util::LayeredConfiguration);
            if (source)
                layers->add(source, 0, true);
            layers->add(ConfigPtr(&GlobalConfiguration(), true), -100, false);
            m_working = layers;
        }
    }

    bool HasKey(const char* key) const override
    {
        return m_working && key && m_source && m_source->has(key);
    }

    bool GetValue(const char* key, bool defaultValue) const override
    {
        return WithDefault([&] { return GetBool(key); }, defaultValue);
    }
    double GetValue(const char* key, double defaultValue) const override
    {
        return WithDefault([&] { return GetDouble(key); }, defaultValue);
    }
    std::int64_t GetValue(const char* key, std::int64_t defaultValue) const override
    {
        return WithDefault([&] { return GetInt64(key); }, defaultValue);
    }
    int GetValue(const char* key, int defaultValue) const override
    {
        return WithDefault([&] { return GetInt(key); }, defaultValue);
    }

    jyq_string GetString(const char* key, const char* defaultValue) const override
    {
        if (!m_working || !key)
            return jyq_string();
        try {
            return ToBoundaryString(m_working->getString(key));
        } catch (const Poco::NotFoundException& error) {
            if (defaultValue)
                return jyq_string(defaultValue);
            throw NotFoundException(key, error.message().c_str());
        } catch (const Poco::CircularReferenceException& error) {
            if (defaultValue)
                return jyq_string(defaultValue);
            throw CircularReferenceException(error.message().c_str());
        }
    }

    jyq_string GetRawString(const char* key, const char* defaultValue) const override
    {
        if (!m_working || !key)
            return jyq_string(defaultValue);
        try {
            return ToBoundaryString(m_working->getRawString(key));
        } catch (const Poco::NotFoundException& error) {
            if (defaultValue)
                return jyq_string(defaultValue);
            throw NotFoundException(key, error.message().c_str());
        }
    }

    int GetInt(const char* key) const override
    {
        return Typed(key, [&] { return m_working->getInt(key); });
    }

    std::int64_t GetInt64(const char* key) const override
    {
        return Typed(key, [&]() -> std::int64_t {
            const std::string value = m_working->getString(key);
            if (value.size() >= 2 && value[0] == '0' && value[1] == 'x')
                return static_cast<std::int64_t>(Poco::NumberParser::parseHex64(value.substr(2)));
            return Poco::NumberParser::parse64(value);
        });
    }

    double GetDouble(const char* key) const override
    {
        return Typed(key, [&] { return m_working->getDouble(key); });
    }

    bool GetBool(const char* key) const override
    {
        return Typed(key, [&] { return m_working->getBool(key); });
    }

    jyq_string Expand(const char* value) const override
    {
        if (!m_working || !value)
            return jyq_string(value);
        try {
            return ToBoundaryString(m_working->expand(value));
        } catch (const Poco::CircularReferenceException& error) {
            throw CircularReferenceException(error.message().c_str());
        }
    }

    void SetValue(const char* key, bool value) override { Set(key, value ? "1" : "0"); }
    void SetValue(const char* key, double value) override
    {
        std::ostringstream text;
        text << value;
        Set(key, text.str());
    }
    void SetValue(const char* key, std::int64_t value) override { Set(key, std::to_string(value)); }
    void SetValue(const char* key, int value) override { Set(key, std::to_string(value)); }
    void SetValue(const char* key, const char* value) override
    {
        if (!value) {
            CheckWritable(key);
            Remove(key);
            return;
        }
        Set(key, value);
    }

    std::size_t KeyCount() const override
    {
        if (!m_source)
            return 0;
        Poco::Util::AbstractConfiguration::Keys keys;
        m_source->keys(keys);
        return keys.size();
    }

    std::size_t EnumKeys(const char* key, IKeyVisitor& visitor, void* context) const override
    {
        if (!m_source || !key)
            return 0;
        Poco::Util::AbstractConfiguration::Keys keys;
        m_source->keys(key, keys);
        std::size_t count = 0;
        for (const std::string& name : keys) {
            ++count;
            if (!visitor.Visit(name.c_str(), context))
                break;
        }
        return count;
    }

    std::size_t EnumKeys(IKeyVisitor& visitor, void* context) const override
    {
        return EnumKeys("", visitor, context);
    }

    bool HasKeys(const char* key) const override
    {
        if (!m_source || !key)
            return false;
        Poco::Util::AbstractConfiguration::Keys keys;
        m_source->keys(key, keys);
        return !keys.empty();
    }

    IConfigurationView* FindView(const char* key) const override
    {
        return HasKeys(key) ? CreateView(key) : nullptr;
    }

    IConfigurationView* CreateView(const char* key) const override
    {
        if (!m_source || !key)
            return nullptr;
        return new (true) ConfigurationView(m_working->createView(key), m_baseDirectory.chars(), true);
    }

    void Remove(const char* key) override
    {
        if (m_source && key)
            m_source->remove(key);
    }

    jyq_string BaseDirectory() const override { return m_baseDirectory; }
    void SetBaseDirectory(const char* directory) override { m_baseDirectory = directory; }

    jyq_string GetPath(const char* key, bool makeAbsolute, const char* defaultValue) const override
    {
        const jyq_string value = GetString(key, defaultValue);
        if (!makeAbsolute)
            return value;
        return ToBoundaryString(Resolve(value.chars()));
    }

    void SetPath(const char* key, const char* path, bool makeAbsolute) override
    {
        Poco::Path parsed(path ? path : "", Poco::Path::PATH_GUESS);
        if (makeAbsolute)
            SetValue(key, Resolve(path ? path : "").c_str());
        else
            SetValue(key, parsed.toString().c_str());
    }

private:
    std::string Resolve(const char* text) const
    {
        Poco::Path path(text, Poco::Path::PATH_GUESS);
        if (path.isRelative() && !m_baseDirectory.empty())
            path.makeAbsolute(Poco::Path(m_baseDirectory.chars(), Poco::Path::PATH_GUESS));
        return path.toString();
    }

    template <class F>
    auto Typed(const char* key, F read) const -> decltype(read())
    {
        if (!m_working || !key)
            throw NotFoundException(key);
        try {
            return read();
        } catch (const Poco::NotFoundException& error) {
            throw NotFoundException(key, error.message().c_str());
        } catch (const Poco::CircularReferenceException& error) {
            throw CircularReferenceException(error.message().c_str());
        } catch (const Poco::SyntaxException& error) {
            throw SyntaxException(error.message().c_str());
        }
    }

    template <class F, class T>
    static T WithDefault(F read, T defaultValue)
    {
        try {
            return read();
        } catch (const INotFoundException&) {
            return defaultValue;
        }
    }

    void CheckWritable(const char* key) const
    {
        if (!m_working)
            throw InvalidOperationException("Invalid configuration view");
        if (!key)
            throw ArgumentNullException("key");
    }

    void Set(const char* key, const std::string& value)
    {
        CheckWritable(key);
        m_working->setString(key, value);
    }

    ConfigPtr m_source;
    ConfigPtr m_working;
    jyq_string m_baseDirectory;
};

int KindOf(const std::string& path)
{
    const std::string extension = Poco::Path(path).getExtension();
    if (Poco::icompare(extension, "properties") == 0)
        return 1;
    if (Poco::icompare(extension, "xml") == 0 || Poco::icompare(extension, "config") == 0)
        return 2;
    return 0;
}

} // namespace

IConfigurationView* Configurator::CreateConfigurationFromFile(const char* path, int flags,
    factory_stategy_enum strategy, bool layered)
{
    if (!path || !*path || !Poco::File(path).exists()) {
        const std::string message = std::string("Invalid configfile path ") + (path ? "'" + std::string(path) + "'" : "null");
        throw ArgumentOutOfRangeException("path", message.c_str());
    }
    if (flags == -1)
        flags = KindOf(path);
    ConfigPtr configuration;
    if (flags & 1)
        configuration = new Poco::Util::PropertyFileConfiguration(path);
    else if (flags & 2)
        configuration = new Poco::Util::XMLConfiguration(path);
    else
        throw ArgumentOutOfRangeException("flags", "Invalid configfile type");
    return CreateConfiguration(configuration, strategy, layered);
}

IConfigurationView* Configurator::CreateConfiguration(ConfigPtr configuration,
    factory_stategy_enum strategy, bool layered)
{
    return new (strategy != 0) ConfigurationView(configuration, nullptr, layered);
}

} // namespace quorb::config
