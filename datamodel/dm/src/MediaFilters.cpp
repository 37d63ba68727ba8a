/*
 * Tests feeders against a wanted media size or type, and collects the sizes and types that feeders
 * hold. An unset criterion lets every feeder through a filter. The list managers pair a membership
 * test with an append on the same list; the dynamic ones first look up the feeder's Qjt name in
 * the device configuration, so both calls need the same configuration to agree.
 */
#include "model/MediaFilters.h"

#include <algorithm>
#include <cwchar>

namespace vexa {

namespace {

// Null counts as empty text, so null equals L"" and wcscmp never receives a null pointer. Case
// matters.
bool SameText(const wchar_t* left, const wchar_t* right)
{
    return std::wcscmp(left ? left : L"", right ? right : L"") == 0;
}

template <class T>
bool Holds(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

IDynamicMediaSizeDescription* SizeOf(const IFeeder& feeder, const DynamicDeviceConfig* config)
{
    return config ? config->findMediaSizeDescription(feeder.getMediaSizeQjtName()) : nullptr;
}

IMedia* MediaOf(const IFeeder& feeder, const DynamicDeviceConfig* config)
{
    return config ? config->findMedia(feeder.getMediaQjtName()) : nullptr;
}

} // namespace

bool MediaSizeFilter::Accepts(const IFeeder& feeder) const
{
    // 0 means no restriction: with m_mediaSize 0 a feeder of size 5 passes, with 4 it is rejected.
    return m_mediaSize == 0 || feeder.getMediaSize() == m_mediaSize;
}

bool MediaTypeFilter::Accepts(const IFeeder& feeder) const
{
    return m_mediaType == 0 || feeder.getMediaType() == m_mediaType;
}

bool DynamicMediaSizeFilter::Accepts(const IFeeder& feeder) const
{
    // Both names must match; an equal getName() with a different Qjt name is rejected.
    return !m_description
        || (SameText(m_description->getName(), feeder.getMediaSizeName())
            && SameText(m_description->getQjtName(), feeder.getMediaSizeQjtName()));
}

bool DynamicMediaTypeFilter::Accepts(const IFeeder& feeder) const
{
    return !m_media
        || (SameText(m_media->getName(), feeder.getMediaTypeText())
            && SameText(m_media->getQjtName(), feeder.getMediaQjtName()));
}

bool MediaSizeListManager::Contains(const IFeeder& feeder, const DynamicDeviceConfig*) const
{
    return Holds(m_list, feeder.getMediaSize());
}

void MediaSizeListManager::Add(const IFeeder& feeder, const DynamicDeviceConfig*)
{
    // Duplicates are not checked here: two feeders of size 5 leave 5 in the list twice unless the
    // caller asks Contains first.
    m_list.push_back(feeder.getMediaSize());
}

bool MediaTypeListManager::Contains(const IFeeder& feeder, const DynamicDeviceConfig*) const
{
    return Holds(m_list, feeder.getMediaType());
}

void MediaTypeListManager::Add(const IFeeder& feeder, const DynamicDeviceConfig*)
{
    m_list.push_back(feeder.getMediaType());
}

bool DynamicMediaSizeListManager::Contains(const IFeeder& feeder, const DynamicDeviceConfig* config) const
{
    IDynamicMediaSizeDescription* size = SizeOf(feeder, config);
    // Compares pointers, not names. A feeder whose size cannot be resolved is reported as absent,
    // even after Add.
    return size && Holds(m_list, size);
}

void DynamicMediaSizeListManager::Add(const IFeeder& feeder, const DynamicDeviceConfig* config)
{
    if (IDynamicMediaSizeDescription* size = SizeOf(feeder, config))
        m_list.push_back(size);
}

bool DynamicMediaTypeListManager::Contains(const IFeeder& feeder, const DynamicDeviceConfig* config) const
{
    IMedia* media = MediaOf(feeder, config);
    return media && Holds(m_list, media);
}

void DynamicMediaTypeListManager::Add(const IFeeder& feeder, const DynamicDeviceConfig* config)
{
    // Stores the pointer the configuration returned, not a copy of the media; an unresolved feeder
    // adds nothing, so no null gets in here.
    if (IMedia* media = MediaOf(feeder, config))
        m_list.push_back(media);
}

} // namespace vexa
