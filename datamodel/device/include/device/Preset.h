#pragma once
// The preset framework: built-in presets (one pool per family), the user's custom presets of a
// family for one printer (at most five, stored one record each), and the setting that selects
// a preset and keeps it in step with the family's member settings.
//
// Family numbers (sections of the custom-preset store): 0 media, 1 layout, 2 job, 3 image,
// 4 finishing.
#include <algorithm>
#include <exception>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/DebugOutput.h"
#include "registry/RegistryCustomPresetsService.h"
#include "settings/DiscreteSetting.h"

namespace vexa {

class DeviceConfig;
class IDependencyHandler;

template <class E>
class IPreset {
public:
    class PresetException : public std::exception {
    };
    class NullPreset : public PresetException {
    public:
        const char* what() const noexcept override { return "Null Preset"; }
    };
    class DynamicPresetIsMatching : public PresetException {
    public:
        const char* what() const noexcept override { return "Dynamic preset is matching"; }
    };
    class NoPresetIsMatching : public PresetException {
    public:
        const char* what() const noexcept override { return "No preset is matching"; }
    };

    virtual E getId() const = 0;
    virtual const wchar_t* getName() const = 0;
    virtual bool isAvailable() const = 0;
    virtual ~IPreset() = default;
};

template <class E>
class Preset : public IPreset<E> {
public:
    Preset(std::wstring name, E id) : m_name(std::move(name)), m_id(id) { }

    E getId() const override { return m_id; }
    const wchar_t* getName() const override { return m_name.c_str(); }
    bool isAvailable() const override { return m_available; }

    // One record in the family's section; store failures are the family's to drop.
    virtual void save(RegistryCustomPresetsService& store) = 0;
    virtual void remove(RegistryCustomPresetsService& store) = 0;
    // Recomputes availability from the connected printer (media family only).
    virtual void refresh(DeviceConfig&) { }
    virtual void setAvailable(bool available) { m_available = available; }

private:
    std::wstring m_name;
    E m_id;
    bool m_available { true };
};

template <class E>
class PresetPool {
public:
    class PresetPoolException : public std::exception {
    };
    class PresetNotFound : public PresetPoolException {
    public:
        const char* what() const noexcept override { return "Preset not found"; }
    };

    virtual ~PresetPool() = default;

    IPreset<E>* find(E id) const
    {
        const auto found = m_presets.find(id);
        if (found == m_presets.end())
            throw PresetNotFound();
        return found->second.get();
    }

protected:
    // An id already present keeps its first preset.
    void add(std::unique_ptr<IPreset<E>> preset)
    {
        const E id = preset->getId();
        m_presets.emplace(id, std::move(preset));
    }

private:
    std::map<E, std::unique_ptr<IPreset<E>>> m_presets;
};

template <class E>
class PresetConfig {
public:
    class PresetConfigException : public std::exception {
    };
    class PresetNotFound : public PresetConfigException {
    public:
        const char* what() const noexcept override { return "Preset not found"; }
    };

    // Builds a preset from a stored record, or nothing; each family installs its reader.
    using RecordReader = std::function<std::unique_ptr<Preset<E>>(const TaggedRegistryValue&)>;
    static inline RecordReader recordReader;

    static constexpr std::size_t MaximumPresets = 5;

    // Loads the family's stored records; a store that cannot be read loads nothing.
    PresetConfig(const wchar_t* printerName, plat::HANDLE printerHandle, std::int32_t family)
        : m_store(printerName, printerHandle), m_family(family)
    {
        LoadPresets();
    }
    PresetConfig(const PresetConfig&) = delete;
    PresetConfig& operator=(const PresetConfig&) = delete;

    // Adds the family's stored presets, in the store's order; reports nothing.
    void LoadPresets()
    {
        try {
            const auto& records = m_store.LoadPresets(m_family);
            for (const auto& record : records)
                if (auto preset = CreatePreset(*record))
                    AddPreset(std::move(preset));
        } catch (const RegistryOperationFailure&) {
            plat::OutputDebugStringW(L"\r\ncatch(RegistryOperationFailure& - PresetConfig: LoadPresets\r\n)");
        }
    }

    // A new preset of the family from a stored record, or null when the record is rejected.
    std::unique_ptr<Preset<E>> CreatePreset(const TaggedRegistryValue& record) const
    {
        return recordReader ? recordReader(record) : nullptr;
    }

    // Throws PresetNotFound.
    Preset<E>* find(const std::wstring& name) const
    {
        const auto found = m_presets.find(name);
        if (found == m_presets.end())
            throw PresetNotFound();
        return found->second.get();
    }

    bool contains(const std::wstring& name) const
    {
        return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
    }

    // Under the preset's name; a preset of that name that is another object goes. Nothing is
    // written to the store.
    Preset<E>* add(std::unique_ptr<Preset<E>> preset)
    {
        const std::wstring name = preset->getName();
        auto& slot = m_presets[name];
        if (slot.get() != preset.get())
            slot = std::move(preset);
        if (!contains(name))
            m_names.push_back(name);
        return slot.get();
    }

    // The load's entry of a preset created from a record: add.
    Preset<E>* AddPreset(std::unique_ptr<Preset<E>> preset) { return add(std::move(preset)); }

    // Takes the entry of the preset's name out (map and names, the others keep their order) and
    // hands the held preset over; null when none is held under that name.
    std::unique_ptr<Preset<E>> erase(const IPreset<E>& preset)
    {
        const std::wstring name = preset.getName();
        std::unique_ptr<Preset<E>> held;
        const auto found = m_presets.find(name);
        if (found != m_presets.end()) {
            held = std::move(found->second);
            m_presets.erase(found);
        }
        m_names.remove(name);
        return held;
    }

    // add, then the preset's record into the store.
    void save(std::unique_ptr<Preset<E>> preset) { add(std::move(preset))->save(m_store); }

    // A preset already held (updated in place).
    void save(Preset<E>* preset) { preset->save(m_store); }

    // find (PresetNotFound passes on), erase, then the preset's record out of the store.
    void deletePreset(const std::wstring& name)
    {
        std::unique_ptr<Preset<E>> preset = erase(*find(name));
        preset->remove(m_store);
    }

    // Every preset of the names list, in list order, re-checks its availability on the device.
    void UpdateAvailability(DeviceConfig& device)
    {
        for (const std::wstring& name : m_names)
            find(name)->refresh(device);
    }

    const std::list<std::wstring>& names() const { return m_names; }
    std::size_t size() const { return m_presets.size(); }
    std::int32_t family() const { return m_family; }
    RegistryCustomPresetsService& store() { return m_store; }

private:
    std::map<std::wstring, std::unique_ptr<Preset<E>>> m_presets;
    std::list<std::wstring> m_names;
    RegistryCustomPresetsService m_store;
    std::int32_t m_family { 0 };
};

template <class E>
class IPresetSetting : public virtual IDiscreteSetting<E> {
public:
    class InvalidCustomPreset : public std::exception {
    public:
        const char* what() const noexcept override { return "InvalidCustomPreset"; }
    };
    class InvalidSaving : public std::exception {
    public:
        const char* what() const noexcept override { return "InvalidSaving"; }
    };

    // Writes the selected preset's values into the family's settings. The media and finishing
    // presets mark, in a handler given (the one of the settings root whose changes the caller
    // collects), each setting they change with 1 before writing it; the job, layout and image
    // presets mark nothing. Null: no marks.
    virtual void apply(IDependencyHandler* handler) = 0;
    virtual void savePreset(const std::wstring& name) = 0;
    virtual void deletePreset(const std::wstring& name) = 0;
    virtual void setPresetName(const std::wstring& name) = 0;
    virtual const wchar_t* getPresetName() = 0;
    virtual IPreset<E>* getMatchingPreset() = 0;
    virtual const std::list<std::wstring>& getCustomPresetNames() const = 0;
    virtual IPreset<E>* getCustomPreset(const std::wstring& name) const = 0;
    virtual bool isCustomPresetLimitReached() const = 0;
    virtual bool isPresetAvailable(E id, bool printerDefaultsAllowed) = 0;
    virtual bool isCustomPresetAvailable(const std::wstring& name, bool printerDefaultsAllowed) = 0;
};

template <class E>
class PresetSetting : public DiscreteSetting<E>, public virtual IPresetSetting<E> {
public:
    using Matching = IPreset<E>;

    PresetSetting(const std::wstring& presetName, E initial, E defaultValue, const std::vector<E>& allowed,
        PresetConfig<E>* config)
        : DiscreteSetting<E>(initial, defaultValue, allowed.cbegin(), allowed.cend()), m_config(config),
          m_presetName(presetName)
    {
    }

    void apply(IDependencyHandler*) override { }

    void savePreset(const std::wstring& name) override
    {
        if (isCustomPresetLimitReached() || name.empty())
            throw typename IPresetSetting<E>::InvalidSaving();
        if (m_config->contains(name)) {
            Preset<E>* existing = m_config->find(name);
            updatePreset(*existing);
            m_config->save(existing);
        } else {
            std::unique_ptr<Preset<E>> preset = createPreset(name);
            if (!preset)
                throw typename Matching::NullPreset();
            m_config->save(std::move(preset));
        }
        setPresetName(name);
    }

    void deletePreset(const std::wstring& name) override
    {
        m_config->deletePreset(name);
        if (getPresetName() == name)
            setPresetName(L"");
    }

    void setPresetName(const std::wstring& name) override { m_presetName = name; }

    const wchar_t* getPresetName() override
    {
        if (!m_presetName.empty()) {
            if (!m_config->contains(m_presetName))
                m_presetName.clear();
        } else if (IPreset<E>* custom = matchCustomPresets()) {
            m_presetName = custom->getName();
        }
        return m_presetName.c_str();
    }

    IPreset<E>* getMatchingPreset() override
    {
        for (E id : this->getAllowedValues())
            if (IPreset<E>* preset = matchPoolPreset(id))
                return preset;
        if (isDynamicPresetMatching())
            throw typename Matching::DynamicPresetIsMatching();
        if (IPreset<E>* custom = matchCustomPresets())
            return custom;
        throw typename Matching::NoPresetIsMatching();
    }

    const std::list<std::wstring>& getCustomPresetNames() const override { return m_config->names(); }

    IPreset<E>* getCustomPreset(const std::wstring& name) const override
    {
        try {
            return m_config->find(name);
        } catch (const typename PresetConfig<E>::PresetNotFound&) {
            throw typename IPresetSetting<E>::InvalidCustomPreset();
        }
    }

    bool isCustomPresetLimitReached() const override { return m_config->size() == PresetConfig<E>::MaximumPresets; }

    // Sets the value of the matching preset; without one, the fallback and no preset name.
    virtual void synchronize(E fallback)
    {
        try {
            this->setValue(getMatchingPreset()->getId());
        } catch (const typename Matching::DynamicPresetIsMatching&) {
        } catch (const typename Matching::NoPresetIsMatching&) {
            setPresetName(L"");
            this->setValue(fallback);
        }
    }

    PresetConfig<E>* getConfig() const { return m_config; }

protected:
    virtual bool isDynamicPresetMatching() { return false; }
    virtual IPreset<E>* matchPoolPreset(E) { return nullptr; }
    virtual IPreset<E>* matchCustomPreset(const std::wstring&) { return nullptr; }
    // A new preset of the family holding the current member values.
    virtual std::unique_ptr<Preset<E>> createPreset(const std::wstring& name) = 0;
    virtual void updatePreset(Preset<E>& preset) = 0;

private:
    IPreset<E>* matchCustomPresets()
    {
        for (const std::wstring& name : m_config->names())
            if (IPreset<E>* preset = matchCustomPreset(name))
                return preset;
        return nullptr;
    }

    PresetConfig<E>* m_config { nullptr };
    std::wstring m_presetName;
};

} // namespace vexa
