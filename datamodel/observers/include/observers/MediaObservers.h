#pragma once
// The media observers: the media deposit must fit the medium (and the medium the deposit), a new
// medium releases the media source, and the medium follows a newly chosen media source.
//
// Names in the dependency handler's marks: "mediaSize" (media size and the printer's size by
// name), "mediaType" (media type and the printer's medium), "mediaSource", "mediaDeposit".
#include <optional>

#include "observers/DependencyObserver.h"
#include "settings/DiscreteSetting.h"

namespace vexa {

class IMedia;
class IDynamicMediaSizeDescription;

namespace observer_names {
inline constexpr const wchar_t* MediaSize = L"mediaSize";
inline constexpr const wchar_t* MediaType = L"mediaType";
inline constexpr const wchar_t* MediaSource = L"mediaSource";
inline constexpr const wchar_t* MediaDeposit = L"mediaDeposit";
} // namespace observer_names

// The media deposit must fit a new medium (source values E).
template <class E>
class MediaDepositObserver : public DependencyObserver<DiscreteSetting<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>, E> {
public:
    using Deposit = dm::CEnumerations::MEDIA_DEPOSIT_ENUM;
    using Target = DiscreteSetting<Deposit>;

    // Marks the source touched. When the deposit does not fit the new medium, marks the source
    // forced and moves the deposit (marked forced) to the replacement deposit; without a
    // replacement the deposit stays.
    void onValueChanged(E value) override
    {
        this->markChange(m_sourceName, true);
        if (this->isApplicable(value))
            return;
        const std::optional<Deposit> deposit = replacementDeposit();
        if (!deposit)
            return;
        this->markChange(m_sourceName, false);
        if (*deposit == this->m_target->getValue())
            return;
        this->markChange(observer_names::MediaDeposit, false);
        this->m_target->setValue(*deposit);
    }

    // A deposit this chain forced goes back to its previous value.
    void onRestore() override
    {
        if (this->wasForced(observer_names::MediaDeposit))
            this->m_target->restorePrevious();
    }

protected:
    MediaDepositObserver(Target* target, PrinterConfig* config, DependencyHandler* handler, const wchar_t* sourceName)
        : DependencyObserver<Target, E>(target, config, handler), m_sourceName(sourceName)
    {
    }

    // The deposit judged against the medium: a deposit this chain forced is judged by the value it
    // had before.
    Deposit judgedDeposit() const
    {
        return this->wasForced(observer_names::MediaDeposit) ? this->m_target->getPreviousValue()
                                                             : this->m_target->getValue();
    }

    // The first allowed deposit that is neither the folder nor the TDT deposit.
    virtual std::optional<Deposit> replacementDeposit() const
    {
        using Enums = dm::CEnumerations;
        for (const Deposit deposit : this->m_target->getAllowedValues())
            if (deposit != Enums::MEDIA_DEPOSIT_ENUM_FOLDER && deposit != Enums::MEDIA_DEPOSIT_ENUM_TDT)
                return deposit;
        return std::nullopt;
    }

private:
    const wchar_t* m_sourceName;
};

class MediaDepositObserverFromMediaSize : public MediaDepositObserver<dm::CEnumerations::FORMAT_ID_ENUM> {
public:
    MediaDepositObserverFromMediaSize(Target* target, PrinterConfig* config, DependencyHandler* handler);
    // The folder takes only foldable formats.
    bool isApplicable(dm::CEnumerations::FORMAT_ID_ENUM size) override;
};

class MediaDepositObserverFromDynamicMediaSize : public MediaDepositObserver<IDynamicMediaSizeDescription*> {
public:
    MediaDepositObserverFromDynamicMediaSize(Target* target, PrinterConfig* config, DependencyHandler* handler);
    // The folder takes only foldable widths; no size fits every deposit.
    bool isApplicable(IDynamicMediaSizeDescription* size) override;
};

class MediaDepositObserverFromMediaType : public MediaDepositObserver<dm::CEnumerations::MEDIA_TYPE_ENUM> {
public:
    MediaDepositObserverFromMediaType(Target* target, PrinterConfig* config, DependencyHandler* handler);
    // The folder and the TDT deposit take only the media types the document allows them.
    bool isApplicable(dm::CEnumerations::MEDIA_TYPE_ENUM type) override;

protected:
    // The printer's fallback finisher when folding is off.
    std::optional<Deposit> replacementDeposit() const override;
};

class MediaDepositObserverFromDynamicMediaType : public MediaDepositObserver<IMedia*> {
public:
    MediaDepositObserverFromDynamicMediaType(Target* target, PrinterConfig* config, DependencyHandler* handler);
    // The folder and the TDT deposit take only media that say so; no medium fits every deposit.
    bool isApplicable(IMedia* medium) override;
};

// A medium (target values T) must fit a new media deposit.
template <class T>
class MediumObserverFromMediaDeposit
    : public DependencyObserver<DiscreteSetting<T>, dm::CEnumerations::MEDIA_DEPOSIT_ENUM> {
public:
    using Deposit = dm::CEnumerations::MEDIA_DEPOSIT_ENUM;
    using Target = DiscreteSetting<T>;

    // Marks the deposit touched. When the medium does not fit the new deposit, marks the deposit
    // forced and resets the medium (marked forced) to its default.
    void onValueChanged(Deposit deposit) override
    {
        this->markChange(observer_names::MediaDeposit, true);
        if (this->isApplicable(deposit))
            return;
        this->markChange(observer_names::MediaDeposit, false);
        const T defaultValue = this->m_target->getDefaultValue();
        if (defaultValue == this->m_target->getValue())
            return;
        this->markChange(m_targetName, false);
        this->m_target->setValue(defaultValue);
    }

    // A medium this chain forced goes back to its previous value.
    void onRestore() override
    {
        if (this->wasForced(m_targetName))
            this->m_target->restorePrevious();
    }

protected:
    MediumObserverFromMediaDeposit(Target* target, PrinterConfig* config, DependencyHandler* handler,
        const wchar_t* targetName)
        : DependencyObserver<Target, Deposit>(target, config, handler), m_targetName(targetName)
    {
    }

private:
    const wchar_t* m_targetName;
};

class MediaSizeObserverFromMediaDeposit : public MediumObserverFromMediaDeposit<dm::CEnumerations::FORMAT_ID_ENUM> {
public:
    MediaSizeObserverFromMediaDeposit(Target* target, PrinterConfig* config, DependencyHandler* handler);
    bool isApplicable(Deposit deposit) override;
};

class DynamicMediaSizeObserverFromMediaDeposit : public MediumObserverFromMediaDeposit<IDynamicMediaSizeDescription*> {
public:
    DynamicMediaSizeObserverFromMediaDeposit(Target* target, PrinterConfig* config, DependencyHandler* handler);
    bool isApplicable(Deposit deposit) override;
};

class MediaTypeObserverFromMediaDeposit : public MediumObserverFromMediaDeposit<dm::CEnumerations::MEDIA_TYPE_ENUM> {
public:
    MediaTypeObserverFromMediaDeposit(Target* target, PrinterConfig* config, DependencyHandler* handler);
    bool isApplicable(Deposit deposit) override;
};

class DynamicMediaTypeObserverFromMediaDeposit : public MediumObserverFromMediaDeposit<IMedia*> {
public:
    DynamicMediaTypeObserverFromMediaDeposit(Target* target, PrinterConfig* config, DependencyHandler* handler);
    bool isApplicable(Deposit deposit) override;
};

// A new medium (source values E) releases the media source to its default, unless the media
// source itself started or already settled the chain.
template <class E>
class MediaSourceObserver : public DependencyObserver<DiscreteSetting<dm::CEnumerations::MEDIA_SOURCE_ENUM>, E> {
public:
    using Source = dm::CEnumerations::MEDIA_SOURCE_ENUM;
    using Target = DiscreteSetting<Source>;

    void onValueChanged(E value) override
    {
        this->markChange(m_sourceName, true);
        if (this->isMarked(observer_names::MediaSource))
            return;
        if (keepsSource(value))
            return;
        const Source defaultValue = this->m_target->getDefaultValue();
        if (defaultValue == this->m_target->getValue())
            return;
        this->markChange(observer_names::MediaSource, true);
        this->m_target->setValue(defaultValue);
    }

protected:
    MediaSourceObserver(Target* target, PrinterConfig* config, DependencyHandler* handler, const wchar_t* sourceName)
        : DependencyObserver<Target, E>(target, config, handler), m_sourceName(sourceName)
    {
    }

    virtual bool keepsSource(E) const { return false; }

private:
    const wchar_t* m_sourceName;
};

class MediaSourceObserverFromMediaSize : public MediaSourceObserver<dm::CEnumerations::FORMAT_ID_ENUM> {
public:
    MediaSourceObserverFromMediaSize(Target* target, PrinterConfig* config, DependencyHandler* handler);

protected:
    // The manual feed stays when the size becomes "ANY".
    bool keepsSource(dm::CEnumerations::FORMAT_ID_ENUM size) const override;
};

class MediaSourceObserverFromDynamicMediaSize : public MediaSourceObserver<IDynamicMediaSizeDescription*> {
public:
    MediaSourceObserverFromDynamicMediaSize(Target* target, PrinterConfig* config, DependencyHandler* handler);
};

class MediaSourceObserverFromMediaType : public MediaSourceObserver<dm::CEnumerations::MEDIA_TYPE_ENUM> {
public:
    MediaSourceObserverFromMediaType(Target* target, PrinterConfig* config, DependencyHandler* handler);
};

class MediaSourceObserverFromDynamicMediaType : public MediaSourceObserver<IMedia*> {
public:
    MediaSourceObserverFromDynamicMediaType(Target* target, PrinterConfig* config, DependencyHandler* handler);
};

// The media size follows a newly chosen media source: the format of the medium loaded on it.
class MediaSizeObserverFromMediaSource
    : public DependencyObserver<DiscreteSetting<dm::CEnumerations::FORMAT_ID_ENUM>,
          dm::CEnumerations::MEDIA_SOURCE_ENUM> {
public:
    using Target = DiscreteSetting<dm::CEnumerations::FORMAT_ID_ENUM>;
    MediaSizeObserverFromMediaSource(Target* target, PrinterConfig* config, DependencyHandler* handler);
    // A source without a feeder (any, manual feed, not installed) changes nothing.
    void onValueChanged(dm::CEnumerations::MEDIA_SOURCE_ENUM source) override;
};

// The printer's size by name follows a newly chosen media source whose medium has a custom size.
class DynamicMediaSizeObserverFromMediaSource
    : public DependencyObserver<DiscreteSetting<IDynamicMediaSizeDescription*>, dm::CEnumerations::MEDIA_SOURCE_ENUM> {
public:
    using Target = DiscreteSetting<IDynamicMediaSizeDescription*>;
    DynamicMediaSizeObserverFromMediaSource(Target* target, PrinterConfig* config, DependencyHandler* handler);
    void onValueChanged(dm::CEnumerations::MEDIA_SOURCE_ENUM source) override;
};

// The printer's medium follows a newly chosen media source whose medium is of a custom type.
class DynamicMediaTypeObserverFromMediaSource
    : public DependencyObserver<DiscreteSetting<IMedia*>, dm::CEnumerations::MEDIA_SOURCE_ENUM> {
public:
    using Target = DiscreteSetting<IMedia*>;
    DynamicMediaTypeObserverFromMediaSource(Target* target, PrinterConfig* config, DependencyHandler* handler);
    void onValueChanged(dm::CEnumerations::MEDIA_SOURCE_ENUM source) override;
};

} // namespace vexa
