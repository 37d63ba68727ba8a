// The page's bounding box.

#include <cstdint>

#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "roots/PageSettings.h"

namespace vexa {

namespace {

void LogBox(const wchar_t* text, std::int32_t value)
{
    LogClient::LogWithNumber(GetLogger(), L"Data Model", text, value, 1);
}

} // namespace

void BoundingBox::SetWidth(std::int32_t width)
{
    m_width = width;
    LogBox(L"TesselManager::Run -> BBX's width in micron:", width);
}

void BoundingBox::SetLength(std::int32_t length)
{
    m_length = length;
    LogBox(L"TesselManager::Run -> BBX's length in micron:", length);
}

void BoundingBox::SetOffsetWidth(std::int32_t offset)
{
    m_offsetWidth = offset;
    LogBox(L"TesselManager::Run -> BBX's offset width in micron:", offset);
}

void BoundingBox::SetOffsetHeight(std::int32_t offset)
{
    m_offsetHeight = offset;
    LogBox(L"TesselManager::Run -> BBX's offset height in micron:", offset);
}

} // namespace vexa
