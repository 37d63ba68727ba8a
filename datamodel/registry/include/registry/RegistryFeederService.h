#pragma once
// The stored feeder list of the printer's device configuration, the same in the per-user key
// and in the printer's shared data ("FeedersNumber_N" and, per feeder i, "FeedersNumber" + i
// with the suffixes "", "_T", "_O", "_Type", "_Orient" and "_MSize"; all REG_BINARY).
//
// Reads take the per-user values first and then the shared ones, except when the printer's
// shared data holds no host name: then the shared ones only.
#include <cstdint>
#include <vector>

#include "registry/RegistryFeeder.h"
#include "registry/RegistryOperations.h"

class RegistryFeederService {
public:
    RegistryFeederService(const wchar_t* printerName, plat::HANDLE printer);
    virtual ~RegistryFeederService();

    // The service's list, valid until the next call. Raises RegistryOperationFailure.
    const std::vector<RegistryFeeder>& GetFeeders();
    void SetFeeders(const std::vector<RegistryFeeder>& feeders);

    // shared = true: the shared data, false: the per-user key.
    std::vector<RegistryFeeder> ReadFeeders(bool shared);
    void WriteFeeders(const std::vector<RegistryFeeder>& feeders, bool shared);
    void DeleteFeeders(bool shared);
    void DeleteAllFeeders();

    // Per-user "Rolls" and "Trays".
    std::int32_t GetRolls();
    std::int32_t GetTrays();
    void SetRolls(std::int32_t rolls);
    void SetTrays(std::int32_t trays);
    void DeleteRolls();

protected:
    RegistryOperations m_operations;

private:
    std::vector<RegistryFeeder> m_feeders;
};
