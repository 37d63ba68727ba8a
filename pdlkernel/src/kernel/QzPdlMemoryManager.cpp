#include "kernel/QzPdlMemoryManager.h"

#include "kernel/KernelMessages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// The size header in front of every block; 16 bytes keep the handed-out address aligned, the
// charge stays size + 4.
constexpr int32_t kHeader = 16;
constexpr int32_t kCharge = 4;
} // namespace

void* QzPdlPartition::allocate(int32_t size)
{
    if (size <= 0)
        return nullptr;
    const int64_t charge = int64_t(size) + kCharge;
    if (charge > m_available && !m_mayOverdraw)
        return nullptr;
    auto* raw = static_cast<unsigned char*>(std::malloc(size_t(size) + kHeader));
    if (!raw)
        return nullptr;
    std::memcpy(raw, &charge, sizeof charge);
    m_available -= charge;
    m_lowest = std::min(m_lowest, m_available);
    return raw + kHeader;
}

void QzPdlPartition::free(void* block)
{
    auto* raw = static_cast<unsigned char*>(block) - kHeader;
    int64_t charge = 0;
    std::memcpy(&charge, raw, sizeof charge);
    m_available += charge;
    std::memset(raw, 0, sizeof charge);
    std::free(raw);
}

int32_t QzPdlPartition::available() const
{
    return static_cast<int32_t>(std::clamp<int64_t>(m_available - kCharge, 0, INT32_MAX));
}

void QzPdlPartition::adjust(int64_t delta)
{
    m_available += delta;
    m_lowest = std::min(m_lowest, m_available);
}

QzPdlMemoryManager* QzPdlMemoryManager::create(int64_t heapSize, int64_t kernelBudget, bool fileBackedDisplayList)
{
    auto* core = new (std::nothrow) QzPdlMemoryManager();
    if (!core) {
        qz::message(0, "[QzPdlMemoryManager::QzPdlMemoryManager] new operator failed");
        return nullptr;
    }
    core->m_kernel.reset(new (std::nothrow) QzPdlPartition(std::max<int64_t>(kernelBudget, 0), true));
    core->m_shared.reset(new (std::nothrow) QzPdlSharedPartition(std::max<int64_t>(heapSize - kernelBudget, 0)));
    if (!core->m_kernel || !core->m_shared || !core->m_shared->valid()) {
        qz::message(0, "[QzPdlSharedPartition] Allocation of DL partition failed!");
        delete core;
        return nullptr;
    }
    core->m_defaultKind = fileBackedDisplayList ? qz::kKernel : qz::kDisplayList;
    return core;
}

QzPdlPartition* QzPdlMemoryManager::partition(int kind) const
{
    switch (kind) {
    case qz::kKernel: return m_kernel.get();
    case qz::kDisplayList:
        return m_shared ? m_shared->displayList() : nullptr;
    case qz::kLanguage:
        return m_shared ? m_shared->language() : nullptr;
    default: return nullptr;
    }
}

void* QzPdlMemoryManager::allocate(int kind, int32_t size)
{
    QzPdlPartition* p = partition(kind);
    return p ? p->allocate(size) : nullptr;
}

void QzPdlMemoryManager::free(int kind, void* block)
{
    QzPdlPartition* p = partition(kind);
    if (!p)
        return;
    if (!block) {
        qz::message(0, "[QzPdlPartition::memFree] NULL memory pointer");
        return;
    }
    p->free(block);
}

int32_t QzPdlMemoryManager::available(int kind) const
{
    const QzPdlPartition* p = partition(kind);
    return p ? p->available() : 0;
}

bool QzPdlMemoryManager::initializeLanguagePartition(int32_t size)
{
    if (!m_shared) {
        qz::message(0, "[QzPdlMemoryManager::initializeLanguagePartition] Inexistent user shared partition.");
        return false;
    }
    return m_shared->initializeLanguagePartition(size);
}

QzPdlSharedPartition::QzPdlSharedPartition(int64_t displayListBudget)
    : m_displayList(new (std::nothrow) QzPdlPartition(displayListBudget, false))
{
}

bool QzPdlSharedPartition::initializeLanguagePartition(int32_t size)
{
    if (!m_displayList)
        return false;
    if (m_language) {
        m_displayList->adjust(m_language->budget());
        m_language.reset();
    }
    if (size < 1)
        return true;
    if (m_displayList->rawAvailable() > size) {
        m_language.reset(new (std::nothrow) QzPdlPartition(size, true));
        if (m_language) {
            m_displayList->adjust(-int64_t(size));
            return true;
        }
    }
    qz::message(0, "[QzPdlMemoryManager::initializeLanguagePartition] Allocation of LANGUAGE partition failed!");
    return false;
}

QuorbMemoryManager::QuorbMemoryManager(QzPdlMemoryManager* core)
    : m_core(core), m_defaultKind(core ? core->defaultKind() : qz::kDisplayList)
{
    RegisterInterface(IMemoryManager::iid(), static_cast<IMemoryManager*>(this), "IMemoryManager");
}

int QuorbMemoryManager::CreateInstance(const CBA_UUID& classId, PtrOf<IMemoryManager>& out, QzPdlMemoryManager* core)
{
    QuorbMemoryManager* made = nullptr;
    if (classId == IMemoryManager::iid())
        made = new (std::nothrow) QuorbMemoryManager(core);
    if (!made) {
        qz::message(0, "[QuorbMemoryManager::CreateInstance] Creation of memory manager failed!");
        return 0;
    }
    PtrOf<CBA_IBase> hold(static_cast<IMemoryManager*>(made));
    return queryAs(*hold, IMemoryManager::iid(), out);
}

int QuorbMemoryManager::CreateInstance(const CBA_UUID&, PtrOf<CBA_IBase>& out)
{
    out.release();
    qz::message(0, "[QuorbMemoryManager::CreateInstance] PDL memory manager not defined!");
    return 0;
}

void* QuorbMemoryManager::allocate(int kind, int32_t size)
{
    if (!m_core) {
        qz::message(0, "[QuorbMemoryManager::allocate] PDL memory manager not defined!");
        return nullptr;
    }
    return m_core->allocate(kind == qz::kDisplayList ? qz::kDisplayList : qz::kKernel, size);
}

void* QuorbMemoryManager::allocate(int32_t size) { return allocate(m_defaultKind, size); }

void QuorbMemoryManager::deallocate(int kind, void* block)
{
    if (!m_core) {
        qz::message(0, "[QuorbMemoryManager::deallocate] PDL memory manager not defined!");
        return;
    }
    m_core->free(kind == qz::kDisplayList ? qz::kDisplayList : qz::kKernel, block);
}

void QuorbMemoryManager::deallocate(void* block) { deallocate(m_defaultKind, block); }

int32_t QuorbMemoryManager::getAvailableSize(int kind)
{
    if (!m_core) {
        qz::message(0, "[QuorbMemoryManager::getAvailableSize] PDL memory manager not defined!");
        return 0;
    }
    return m_core->available(kind == qz::kDisplayList ? qz::kDisplayList : qz::kKernel);
}

int32_t QuorbMemoryManager::getAvailableSize() { return getAvailableSize(m_defaultKind); }
