#pragma once
// The common base of the settings roots (print, document and page settings): the families of the
// root in a name-keyed collection, the root's dependency handler, and one accessor per family.
//
// Keys: "jobSettings", "layoutSettings", "mediaSettings", "originalSettings", "imageSettings",
// "finishingSettings"; a root holds those it builds.
#include <memory>

#include "families/FamilyExceptions.h"
#include "settings/MapCollection.h"
#include "settings/DependencyHandler.h"

namespace vexa {

class IJobSettings;
class ILayoutSettings;
class IMediaSettings;
class IOriginalSettings;
class IImageSettings;
class IFinishingSettings;

class DriverSettings {
public:
    // Empty collection, no dependency handler.
    DriverSettings();
    // Deletes the dependency handler (and with it every observer) before the families go, so
    // no observer is left behind on a setting and none outlives the settings it targets.
    virtual ~DriverSettings();
    DriverSettings(const DriverSettings&) = delete;
    DriverSettings& operator=(const DriverSettings&) = delete;

    // The roots add their families here before they create the handler; a family must not be
    // replaced while a handler is wired to it.
    MapCollection& GetCollection() { return m_collection; }
    const MapCollection& GetCollection() const { return m_collection; }

    // Null until the root sets one.
    DependencyHandler* GetDependencyHandler() const { return m_dependencyHandler.get(); }
    // Takes the handler over; a handler held before is deleted first (its observers leave their
    // settings), then the new one is kept.
    void SetDependencyHandler(std::unique_ptr<DependencyHandler> handler);

    // Each family's interface part. An absent family throws vexa::ObjectNotFoundInCollection
    // (the job, layout, original and image accessors log a line first); a member of another
    // class under the key throws boost::bad_any_cast. The non-const accessors are the ones the
    // roots override with their own interface getters; they forward to this class's const
    // lookups (not through the roots' overrides, so the two can call each other safely).
    virtual IJobSettings* GetJobSettings();
    virtual IJobSettings* GetJobSettings() const;
    virtual ILayoutSettings* GetLayoutSettings();
    virtual ILayoutSettings* GetLayoutSettings() const;
    virtual IMediaSettings* GetMediaSettings();
    virtual IMediaSettings* GetMediaSettings() const;
    virtual IOriginalSettings* GetOriginalSettings();
    virtual IOriginalSettings* GetOriginalSettings() const;
    virtual IImageSettings* GetImageSettings();
    virtual IImageSettings* GetImageSettings() const;
    virtual IFinishingSettings* GetFinishingSettings();
    virtual IFinishingSettings* GetFinishingSettings() const;

private:
    // Declared first, so that it outlives the handler also if the destructor body changes.
    MapCollection m_collection;
    std::unique_ptr<DependencyHandler> m_dependencyHandler;
};

} // namespace vexa
