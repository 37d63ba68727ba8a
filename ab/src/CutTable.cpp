/*
 * Keeps a list of media sizes with the corners to use for them, and finds the entry that suits an
 * image. Matching entries are gathered in batches while walking the table; each batch offers its
 * narrowest entry, and these then compete by area. A length of 0 means no length limit, and 0 for
 * both sides means no limit at all.
 */
#include "ab/CutTable.h"

#include "ab/Codes.h"
#include "ab/EngineErrors.h"

namespace ab {
namespace {

bool IsCorner(std::int32_t c) { return code::InBand(c, code::kCornerFirst, code::kNoCorner); }

bool StrictlyBetween(std::int32_t v, std::int32_t low, std::int32_t high) { return low < v && v < high; }

// Two entries clash if they share a side or if a side of one lies strictly inside the other's span
// from width to length. 297 by 420 clashes with 400 by 600, as 400 lies between 297 and 420, but
// not with 420 by 594.
bool Collide(const CutEntry& a, const CutEntry& b)
{
    if (a.width == b.width || a.length == b.length)
        return true;
    return StrictlyBetween(a.width, b.width, b.length) || StrictlyBetween(a.length, b.width, b.length)
        || StrictlyBetween(b.width, a.width, a.length) || StrictlyBetween(b.length, a.width, a.length);
}

bool Fits(const CutEntry& e, double w, double h)
{
    if (e.width == 0 && e.length == 0)
        return true;
    if (e.length == 0)
        return e.width >= h || e.width >= w;
    // Either orientation will do, so an image of 400 by 290 fits an entry of 297 by 420.
    return (e.width >= h && e.length >= w) || (e.width >= w && e.length >= h);
}

// The narrowest entry of the batch; later entries without any limit are passed over.
const CutEntry& Narrowest(const GrowArray<CutEntry>& batch)
{
    // The batch must not be empty. An unlimited first entry stays the pick, because no stored
    // width is below its 0.
    const CutEntry* pick = &batch[0];
    for (std::int32_t i = 1; i < batch.Count(); ++i) {
        const CutEntry& e = batch[i];
        if (e.width == 0 && e.length == 0)
            continue;
        if (e.width < pick->width)
            pick = &e;
    }
    return *pick;
}

// Media with a length limit beat those without; among them the smaller area wins.
bool Replaces(const CutEntry& picked, const CutEntry& result)
{
    if (result.width < 0)
        return true;
    // Multiplied as doubles, since the product of two large integers could overflow. On equal
    // areas the earlier result stays.
    if (result.length != 0 && picked.length != 0)
        return double(result.width) * result.length > double(picked.width) * picked.length;
    return result.length == 0 && picked.length != 0;
}

} // namespace

bool CutTable::AddCutEntry(std::int32_t width, std::int32_t length, std::int32_t portraitCorner,
    std::int32_t landscapeCorner, std::int32_t key, std::int32_t group, std::int32_t option)
{
    if (width < 0 || length < 0 || !IsCorner(portraitCorner) || !IsCorner(landscapeCorner))
        return false;
    CutEntry entry { width, length, portraitCorner, landscapeCorner, key, group, option };
    // Stored with the shorter side as width, but a length of 0 is no side and must not be swapped
    // in.
    if (width > length && length != 0) {
        entry.width = length;
        entry.length = width;
    }
    for (const CutEntry& e : m_entries) {
        if (e.key == key && e.group == group && Collide(e, entry))
            return false;
    }
    m_entries.Append(entry);
    return true;
}

CutEntry CutTable::BestEntry(double w, double h, std::int32_t key) const
{
    if (m_entries.Empty())
        throw Refusal {};
    CutEntry result;
    GrowArray<CutEntry> batch;
    auto close = [&] {
        const CutEntry& picked = Narrowest(batch);
        // The pick refers into the batch, so it must be copied before the batch is cleared.
        if (Replaces(picked, result))
            result = picked;
        batch.Clear();
    };
    std::int32_t group = m_entries[0].group;
    for (const CutEntry& e : m_entries) {
        if (e.group != group && !batch.Empty()) {
            close();
            group = e.group;
        }
        if (e.key == key && Fits(e, w, h))
            batch.Append(e);
    }
    // No later entry closes the last batch, so its matches would be lost without this.
    if (!batch.Empty())
        close();
    return result;
}

std::int32_t CutTable::PortraitCorner(const SizeD& size, std::int32_t key) const
{
    // Answers -1 for an empty table, where BestEntry would throw.
    if (m_entries.Empty())
        return -1;
    // Taking off the tolerance lets a slightly larger image match: with a tolerance of 2, a width
    // of 299 still fits 297.
    return BestEntry(size.width - m_tolerance, size.height - m_tolerance, key).portraitCorner;
}

std::int32_t CutTable::LandscapeCorner(const SizeD& size, std::int32_t key) const
{
    if (m_entries.Empty())
        return -1;
    return BestEntry(size.width - m_tolerance, size.height - m_tolerance, key).landscapeCorner;
}

} // namespace ab
