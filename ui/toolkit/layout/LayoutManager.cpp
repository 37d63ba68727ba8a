/*
 * Places drawables in a window by solving rules that tie an item's edge to an edge of another item
 * or of the container. SetSideRule stores a rule as offsets from the base's near edge (top or
 * left) and far edge; ApplyContainerSize then solves the four edges of each item, recursing into
 * the edges they rest on. Rectangles are assigned after the whole set is solved, so a cycle or a
 * missing base leaves the drawables where they were. Bind drops the stored rules, so it comes
 * before SetSideRule.
 */
#include "toolkit/layout/LayoutManager.h"

namespace qelan {
namespace {

// Marks an edge whose base is being resolved; meeting it again during the recursion means the
// rules form a cycle.
constexpr int kResolving = 0x7FFE;
// Side indexes in a LayoutItem, and their masks.
constexpr int kTop = 0, kBottom = 1, kLeft = 2, kRight = 3;
constexpr int kMasks[4] = { COXLayoutManager::Top, COXLayoutManager::Bottom, COXLayoutManager::Left,
                            COXLayoutManager::Right };

bool IsNear(int side) { return side == kTop || side == kLeft; }
bool IsVertical(int side) { return side == kTop || side == kBottom; }
int Opposite(int side) { return side ^ 1; }

int Edge(const RECT& r, int side)
{
    switch (side) {
    case kTop:
        return r.top;
    case kBottom:
        return r.bottom;
    case kLeft:
        return r.left;
    default:
        return r.right;
    }
}

} // namespace

COXLayoutManager::COXLayoutManager(plat::HWND window, IDraw* container) { Bind(window, container); }

COXLayoutManager::~COXLayoutManager() = default;

void COXLayoutManager::Bind(plat::HWND window, IDraw* container)
{
    m_items.clear();
    m_index.clear();
    m_window = window;
    m_container = container;
}

void COXLayoutManager::Unbind()
{
    m_items.clear();
    m_index.clear();
    m_window = nullptr;
}

// Zero is ignored because the value becomes a divisor in ResolveSide. Rules copy the base when
// they are set, so a change here leaves the existing ones as they were.
void COXLayoutManager::SetProportionBase(int base)
{
    if (base != 0)
        m_proportionBase = base;
}

COXLayoutManager::LayoutItem* COXLayoutManager::FindId(int id, std::size_t* index)
{
    auto it = m_index.find(id);
    if (it == m_index.end())
        return nullptr;
    if (index)
        *index = it->second;
    return m_items[it->second].get();
}

COXLayoutManager::LayoutItem* COXLayoutManager::Find(IDraw* drawable) { return FindId(drawable->GetId()); }

COXLayoutManager::LayoutItem* COXLayoutManager::Add(IDraw* drawable)
{
    auto item = std::make_unique<LayoutItem>();
    item->id = drawable->GetId();
    item->drawable = drawable;
    m_index.emplace(item->id, m_items.size());
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

// Without a base, the near edge is 0 and the far edge the container's size: Right with
// OppositeEdge 220 gives x = 220, while Right with SameEdge -5 in a width of 800 gives 795. A new
// rule replaces the side's old one whole.
bool COXLayoutManager::SetSideRule(IDraw* drawable, int sides, int kind, int offset, IDraw* base)
{
    if (!drawable)
        return false;
    // The base needs an item of its own, since ResolveSide fails on a base it cannot find; without
    // rules its present bounds count.
    if (base && !Find(base))
        Add(base);
    LayoutItem* item = Find(drawable);
    if (!item)
        item = Add(drawable);
    for (int side = 0; side < 4; ++side) {
        if (!(sides & kMasks[side]))
            continue;
        SideRule rule;
        rule.base = base;
        switch (kind) {
        case SameEdge:
            (IsNear(side) ? rule.nearOffset : rule.farOffset) = offset;
            break;
        case OppositeEdge:
            (IsNear(side) ? rule.farOffset : rule.nearOffset) = offset;
            break;
        case Proportional:
            rule.nearOffset = offset;
            rule.farOffset = m_proportionBase;
            break;
        default:
            rule.nearOffset = offset;
            break;
        }
        item->sides[side] = rule;
    }
    return true;
}

bool COXLayoutManager::RemoveLayoutItem(IDraw* drawable)
{
    if (!drawable)
        return false;
    int id = drawable->GetId();
    std::size_t at = m_items.size();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        for (const SideRule& rule : m_items[i]->sides)
            if (rule.base && rule.base->GetId() == id)
                return false;
        if (m_items[i]->id == id && at == m_items.size())
            at = i;
    }
    if (at == m_items.size())
        return false;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(at));
    // Erasing moves the later items down by one, so the index is rebuilt; a stale baseIndex in a
    // rule is caught by the id check in ResolveSide.
    m_index.clear();
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_index.emplace(m_items[i]->id, i);
    return true;
}

int COXLayoutManager::ResolveSide(LayoutItem& item, int side)
{
    SideRule& rule = item.sides[side];
    if (rule.resolved == kResolving)
        return kUnset;
    if (rule.resolved != kUnset)
        return rule.resolved;
    // A side without a rule keeps the drawable's present extent beside a ruled opposite side, or
    // its present edge when neither has a rule.
    if (!rule.HasRule()) {
        const RECT& bounds = *item.drawable->GetRect();
        int value;
        if (!item.sides[Opposite(side)].HasRule()) {
            value = Edge(bounds, side);
        } else {
            int other = ResolveSide(item, Opposite(side));
            if (other == kUnset)
                return kUnset;
            int extent = IsVertical(side) ? bounds.bottom - bounds.top : bounds.right - bounds.left;
            value = IsNear(side) ? other - extent : other + extent;
        }
        rule.resolved = value;
        return value;
    }
    int nearEdge = 0, farEdge = 0;
    int nearSide = IsVertical(side) ? kTop : kLeft;
    if (rule.base) {
        rule.resolved = kResolving;
        LayoutItem* baseItem = nullptr;
        int baseId = rule.base->GetId();
        if (rule.baseIndex < m_items.size() && m_items[rule.baseIndex]->id == baseId)
            baseItem = m_items[rule.baseIndex].get();
        else
            baseItem = FindId(baseId, &rule.baseIndex);
        if (!baseItem) {
            rule.resolved = kUnset;
            return kUnset;
        }
        if (rule.nearOffset != kUnset) {
            nearEdge = ResolveSide(*baseItem, nearSide);
            if (nearEdge == kUnset) {
                rule.resolved = kUnset;
                return kUnset;
            }
        }
        if (rule.farOffset != kUnset) {
            farEdge = ResolveSide(*baseItem, nearSide + 1);
            if (farEdge == kUnset) {
                rule.resolved = kUnset;
                return kUnset;
            }
        }
    } else {
        farEdge = IsVertical(side) ? m_height : m_width;
    }
    // With both offsets set, nearOffset is the share and farOffset the denominator, rounded to
    // nearest: 50 of 100 over 0..301 is (301 * 50 + 50) / 100 = 151.
    int value;
    if (rule.farOffset == kUnset)
        value = nearEdge + rule.nearOffset;
    else if (rule.nearOffset == kUnset)
        value = farEdge + rule.farOffset;
    else
        // 64-bit product: a 32767-pixel extent at a proportion of 100000 does not fit 32 bits.
        value = nearEdge
            + static_cast<int>((static_cast<long long>(farEdge - nearEdge) * rule.nearOffset + rule.farOffset / 2)
                               / rule.farOffset);
    rule.resolved = value;
    return value;
}

bool COXLayoutManager::SolveLayout()
{
    // Both sides of a pair are cleared when either has a rule, because the free side is derived
    // from the ruled one. A pair without rules keeps the value of its first solve.
    for (auto& item : m_items) {
        SideRule* s = item->sides;
        if (s[kTop].HasRule() || s[kBottom].HasRule())
            s[kTop].resolved = s[kBottom].resolved = kUnset;
        if (s[kLeft].HasRule() || s[kRight].HasRule())
            s[kLeft].resolved = s[kRight].resolved = kUnset;
    }
    for (auto& item : m_items)
        for (int side = 0; side < 4; ++side)
            if (ResolveSide(*item, side) == kUnset)
                return false;
    return true;
}

bool COXLayoutManager::RefreshLayout()
{
    if (!m_window || !plat::IsWindow(m_window))
        return false;
    RECT client { 0, 0, 0, 0 };
    plat::GetClientRect(m_window, &client);
    return ApplyContainerSize(client.right - client.left, client.bottom - client.top);
}

bool COXLayoutManager::ApplyContainerSize(int width, int height)
{
    if (!m_window || !plat::IsWindow(m_window) || width == 0 || height == 0 || m_items.empty())
        return true;
    m_width = width;
    m_height = height;
    if (width < 1 || width > 32767 || height < 1 || height > 32767)
        return false;
    if (!SolveLayout())
        return false;
    int dx = 0, dy = 0;
    if (m_container) {
        dx = m_container->GetRect()->left;
        dy = m_container->GetRect()->top;
    }
    // The container's offset is added after solving, because the solved edges are relative to its
    // top left corner. Drawing waits until the last rectangle is set.
    for (auto& item : m_items) {
        SideRule* s = item->sides;
        RECT r { s[kLeft].resolved + dx, s[kTop].resolved + dy, s[kRight].resolved + dx, s[kBottom].resolved + dy };
        item->drawable->SetRect(r);
    }
    for (auto& item : m_items)
        item->drawable->Draw();
    return true;
}

} // namespace qelan
