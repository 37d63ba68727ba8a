#pragma once
// What the five family preset settings share beyond the framework: a synchronisation that a
// stored value outside the allowed values cannot break.
#include <string>

#include "device/Preset.h"
#include "settings/Exceptions.h"

namespace vexa {

namespace preset_support {
// One line under "DataModel" at level 2: the family and why the preset value fell back.
void LogFallback(const wchar_t* family, const wchar_t* what);
} // namespace preset_support

template <class E>
class FamilyPresetSetting : public PresetSetting<E> {
public:
    FamilyPresetSetting(const wchar_t* family, E initial, E defaultValue, const std::vector<E>& allowed,
        PresetConfig<E>* config)
        : PresetSetting<E>(L"", initial, defaultValue, allowed, config), m_family(family)
    {
    }

    // A matching custom preset whose stored id is not allowed falls back as no match does; a
    // fallback that is not allowed either leaves the value as it is. Both are logged.
    void synchronize(E fallback) override
    {
        try {
            PresetSetting<E>::synchronize(fallback);
            return;
        } catch (const InvalidValue&) {
            preset_support::LogFallback(m_family, L"the matching preset's id is not allowed");
        }
        this->setPresetName(L"");
        try {
            this->setValue(fallback);
        } catch (const InvalidValue&) {
            preset_support::LogFallback(m_family, L"the fallback id is not allowed");
        }
    }

protected:
    // The built-in preset with that id, or the custom preset of that name, when `matches` says it
    // describes the current values; null otherwise, and for the family's CUSTOM id.
    template <class P, class Matches>
    IPreset<E>* matchingPoolPreset(const PresetPool<E>& pool, E id, E custom, Matches matches)
    {
        if (id == custom)
            return nullptr;
        try {
            auto* preset = dynamic_cast<P*>(pool.find(id));
            return preset && matches(*preset) ? preset : nullptr;
        } catch (const typename PresetPool<E>::PresetNotFound&) {
            return nullptr;
        }
    }
    template <class P, class Matches>
    IPreset<E>* matchingCustomPreset(const std::wstring& name, Matches matches)
    {
        auto* preset = dynamic_cast<P*>(this->getConfig()->find(name));
        return preset && matches(*preset) ? preset : nullptr;
    }

private:
    const wchar_t* m_family;
};

// Registers the record readers and the stored-preset converters of the five families. The
// preset sources register themselves while the program loads; this makes sure they are linked
// and is harmless to call again.
void installPresetFamilies();

} // namespace vexa
