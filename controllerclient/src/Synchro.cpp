#include "Synchro.h"
#include "plat/Errors.h"
#include "plat/Sync.h"

namespace qel_mt {

namespace {
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
} // namespace

SynchroBase::~SynchroBase()
{
    if (m_handle)
        plat::CloseHandle(m_handle);
}

std::int32_t SynchroBase::Wait(std::uint32_t milliseconds)
{
    plat::DWORD r = plat::WaitForSingleObject(m_handle, milliseconds);
    if (r <= 63 || (r >= 128 && r <= 191))
        return static_cast<std::int32_t>(r);
    return r == static_cast<plat::DWORD>(plat::WAIT_TIMEOUT) ? 256 : -1;
}

bool SynchroBase::IsSignaled()
{
    if (Wait(0) != 0)
        return false;
    Release();
    return true;
}

void SynchroBase::Duplicate(const qel_security::ISecurityAttributes* attributes, bool closeSource)
{
    plat::HANDLE copy = nullptr;
    if (!m_name.empty())
        copy = plat::OpenSemaphoreW(
            plat::SEMAPHORE_ALL_ACCESS, attributes && attributes->Inherit() ? 1 : 0, Wide(m_name).c_str());
    if (closeSource && m_handle)
        plat::CloseHandle(m_handle);
    m_handle = copy;
}

// The platform's named objects take no security attributes: they live in the platform root,
// and no handle is inherited by a started program; the attributes change nothing here.
Semaphore::Semaphore(std::int32_t maximumCount, std::int32_t initialCount, const char* name,
    const qel_security::ISecurityAttributes*, bool* existed)
    : SynchroBase(name)
{
    std::wstring wide = Wide(m_name);
    m_handle = plat::CreateSemaphoreW(initialCount, maximumCount, m_name.empty() ? nullptr : wide.c_str());
    if (!m_handle)
        throw SynchroException(static_cast<std::int32_t>(plat::GetLastError()));
    if (existed)
        *existed = !m_name.empty() && plat::GetLastError() == static_cast<plat::DWORD>(plat::ERROR_ALREADY_EXISTS);
}

std::int32_t Semaphore::Release(std::int32_t count, std::int32_t* previous)
{
    plat::LONG before = 0;
    if (!plat::ReleaseSemaphore(m_handle, count, &before))
        return -1;
    if (previous)
        *previous = before;
    return 0;
}

} // namespace qel_mt

namespace vrt {

std::string MakeLockName(std::uint32_t key)
{
    return key == 10018 ? std::string() : "SEM32/HURRY/" + std::to_string(key);
}

qel_mt::Semaphore* CreateNamedLock(std::uint32_t key, std::int32_t initialCount)
{
    qel_security::SecurityAttributes attributes(1, nullptr);
    std::string name = MakeLockName(key);
    try {
        return new qel_mt::Semaphore(150, initialCount, name.c_str(), &attributes, nullptr);
    } catch (const qel_mt::SynchroException&) {
        return nullptr;
    }
}

std::int32_t Lock(qel_mt::Semaphore* lock, std::int32_t mode)
{
    if (!lock)
        return 1;
    return lock->Wait(mode == 1 ? 0 : 0xFFFFFFFFu);
}

void Unlock(qel_mt::Semaphore* lock)
{
    if (lock)
        lock->Release(1, nullptr);
}

void DestroyLock(qel_mt::Semaphore* lock) { delete lock; }

} // namespace vrt
