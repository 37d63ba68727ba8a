#include <algorithm>
#include <cstdlib>
#include "bccom/CallData.h"

namespace bccom {
namespace {

void DestroyMedia(BackchannelMedia* media)
{
    if (!media)
        return;
    for (std::int32_t i = 0; i < media->attributeCount; ++i) {
        delete[] media->attributes[i].name;
        delete[] media->attributes[i].subName;
        delete[] media->attributes[i].value;
    }
    delete[] media->attributes;
    for (std::int32_t i = 0; i < media->standardCutLengthCount; ++i)
        delete media->standardCutLengths[i];
    delete[] media->standardCutLengths;
    delete media;
}

} // namespace

void RemoteDeleteImpl(BackchannelResult* result)
{
    if (!result)
        return;
    std::free(result->accountingConfiguration);
    std::free(result->accountingHeader);
    for (std::int32_t i = 0; i < result->mediaCount; ++i)
        DestroyMedia(result->mediaCatalog[i]);
    delete[] result->mediaCatalog;
    for (std::int32_t i = 0; i < result->feederCount; ++i) {
        DestroyMedia(result->feeders[i]->loadedMedia);
        delete result->feeders[i];
    }
    delete[] result->feeders;
    for (std::int32_t i = 0; i < result->statusItemCount; ++i)
        delete result->statusItems[i];
    delete[] result->statusItems;
    for (std::int32_t i = 0; i < result->foldProgramCount; ++i) {
        delete[] result->foldPrograms[i]->name;
        delete result->foldPrograms[i];
    }
    delete[] result->foldPrograms;
    SetBackchannelResultDefaults(result);
}

} // namespace bccom
