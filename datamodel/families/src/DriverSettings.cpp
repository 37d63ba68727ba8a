/*
 * Gives typed access to the settings families held in one collection, each found by a fixed text
 * key and handed out as its interface. Every getter comes as a pair: the non-const one forwards to
 * the const one, which does the lookup. A missing family ends in an exception and not in a null
 * pointer, so callers need no null check for that case.
 */
#include "families/DriverSettings.h"

#include "families/FinishingSettings.h"
#include "families/ImageSettings.h"
#include "families/JobSettings.h"
#include "families/LayoutSettings.h"
#include "families/MediaSettings.h"
#include "families/OriginalSettings.h"
#include "foundation/LogClient.h"

namespace vexa {

namespace {

// Looks a family up; an absent one logs the text (when there is one) and is rethrown.
template <class Family>
Family* FindFamily(const MapCollection& collection, const char* key, const wchar_t* notFoundText)
{
    try {
        return collection.get<Family>(key);
    } catch (const ObjectNotFoundInCollection&) {
        // A null text means that the family's absence is not logged here; the exception still
        // reaches the caller.
        if (notFoundText)
            LogClient::Log(GetLogger(), L"DataModel", notFoundText, 2);
        throw;
    }
}

} // namespace

DriverSettings::DriverSettings() = default;

DriverSettings::~DriverSettings()
{
    // The body of a destructor runs before the members are destroyed, so the handler goes while
    // the collection and its families still exist.
    m_dependencyHandler.reset();
}

void DriverSettings::SetDependencyHandler(std::unique_ptr<DependencyHandler> handler)
{
    // The old handler is destroyed before the new one is put in place, so the member never refers
    // to the new handler while the old one is being torn down. A null argument just removes the
    // handler.
    m_dependencyHandler.reset();
    m_dependencyHandler = std::move(handler);
}

IJobSettings* DriverSettings::GetJobSettings()
{
    // The cast selects the const overload; without it the call would recurse without end. The
    // qualified name also bypasses virtual dispatch, so an override in a derived class is not
    // called from here.
    return static_cast<const DriverSettings*>(this)->DriverSettings::GetJobSettings();
}

IJobSettings* DriverSettings::GetJobSettings() const
{
    return FindFamily<JobSettings>(m_collection, "jobSettings",
        L"DriverSettings: JobSettings not found in collection.");
}

ILayoutSettings* DriverSettings::GetLayoutSettings()
{
    return static_cast<const DriverSettings*>(this)->DriverSettings::GetLayoutSettings();
}

ILayoutSettings* DriverSettings::GetLayoutSettings() const
{
    return FindFamily<LayoutSettings>(m_collection, "layoutSettings",
        L"DriverSettings: LayoutSettings not found in collection.");
}

IMediaSettings* DriverSettings::GetMediaSettings()
{
    return static_cast<const DriverSettings*>(this)->DriverSettings::GetMediaSettings();
}

IMediaSettings* DriverSettings::GetMediaSettings() const
{
    // Passes no text, so a missing media family is rethrown without a log entry from this lookup.
    return FindFamily<MediaSettings>(m_collection, "mediaSettings", nullptr);
}

IOriginalSettings* DriverSettings::GetOriginalSettings()
{
    return static_cast<const DriverSettings*>(this)->DriverSettings::GetOriginalSettings();
}

IOriginalSettings* DriverSettings::GetOriginalSettings() const
{
    return FindFamily<OriginalSettings>(m_collection, "originalSettings",
        L"DriverSettings: OriginalSettings not found in collection.");
}

IImageSettings* DriverSettings::GetImageSettings()
{
    return static_cast<const DriverSettings*>(this)->DriverSettings::GetImageSettings();
}

IImageSettings* DriverSettings::GetImageSettings() const
{
    return FindFamily<ImageSettings>(m_collection, "imageSettings",
        L"DriverSettings: Image settings not found in collection.");
}

IFinishingSettings* DriverSettings::GetFinishingSettings()
{
    return static_cast<const DriverSettings*>(this)->DriverSettings::GetFinishingSettings();
}

IFinishingSettings* DriverSettings::GetFinishingSettings() const
{
    return FindFamily<FinishingSettings>(m_collection, "finishingSettings", nullptr);
}

} // namespace vexa
