/*
 * Maps class ids to factory functions in one mutex-guarded table and creates components through
 * it. The table starts with five entries, the colour converter among them, so registration is
 * needed only to add a class or replace a factory. Creation looks the factory up under the lock,
 * then runs it unlocked.
 */
#include "imaging/ComponentFactories.h"

#include "colour/QZ_C_ColorConverter.h"
#include "colour/QZ_I_ColorConverter.h"
#include "halftone/QZ_C_Halftoner.h"
#include "image/QZ_C_Merger.h"
#include "imaging/ImagingInterfaces.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "scaling/QZ_C_ImageScaler.h"

#include <mutex>
#include <vector>

const CBA_UUID& QZ_I_ImageElement::iid()
{
    static const CBA_UUID id("d53edfb7-a0e8-4e56-afdb-efb0211e0b8a");
    return id;
}

const CBA_UUID& QZ_I_ImageProcessor::iid()
{
    static const CBA_UUID id("ceb31ab6-4d51-489c-9a14-5f1627a138d8");
    return id;
}

namespace {

struct Registry {
    std::mutex lock;
    std::vector<std::pair<CBA_UUID, ComponentFactory>> factories {
        { QZ_C_ImageScaler::classId(), &QZ_C_ImageScaler::CreateInstance },
        { QZ_C_Halftoner::classId(), &QZ_C_Halftoner::CreateInstance },
        { QZ_C_Merger::classId(), &QZ_C_Merger::CreateInstance },
        { QZ_C_ImageProcessor::classId(), &QZ_C_ImageProcessor::CreateInstance },
        { QZ_C_ColorConverter::classId(), &QZ_C_ColorConverter::CreateInstance },
    };
};

// Built on first call, so registering from another file's static initialiser works whatever the
// initialisation order.
Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

void registerComponentFactory(const CBA_UUID& classId, ComponentFactory factory)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto& f : r.factories)
        if (f.first == classId) {
            // Replacing in place keeps one entry per class id; components already made are
            // unaffected.
            f.second = factory;
            return;
        }
    r.factories.emplace_back(classId, factory);
}

int createComponent(const CBA_UUID& classId, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out)
{
    out.release();
    ComponentFactory factory = nullptr;
    {
        // The lock covers only the lookup: std::mutex is not recursive, so a factory that itself
        // creates or registers components would deadlock if called under it.
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        for (const auto& f : r.factories)
            if (f.first == classId)
                factory = f.second;
    }
    if (!factory)
        return 0;
    try {
        // A factory answering 1 with out empty counts as failure, so 1 here guarantees a usable
        // pointer.
        return factory(classId, interfaceId, out) == 1 && out ? 1 : 0;
    } catch (const CBA_Exception&) {
        out.release();
        return 0;
    }
}
