#pragma once
// The stamp behaviour ("StampBehavior", one byte) and the stamp settings ("StampSettings", a
// packed value), both in the printer's shared data so that they apply to every user.
#include <cstddef>
#include <cstdint>
#include <string>

#include "registry/RegistryService.h"

struct StampRecord {
    static constexpr std::size_t TextCapacity = 260;

    std::int32_t fontName { 0 };
    std::int32_t fontSize { 0 };
    std::int32_t fontColor { 0 };
    std::int32_t location { 0 };
    std::int32_t position { 0 };
    std::int32_t content { 0 };
    wchar_t text[TextCapacity] {}; // zero-terminated
    std::int32_t available { 0 };
};

class RegistryStampBehaviorService : public RegistryService {
public:
    RegistryStampBehaviorService(const wchar_t* printerName, plat::HANDLE printer);

    // Shared data only; raises RegistryOperationFailure.
    std::int32_t GetStampBehavior();
    void SetStampBehavior(std::int32_t behavior);
    void WriteStampSettings(const StampRecord& record);
    // Updates the fields found in the stored value; never fails. A stored text that does not
    // fit the record leaves `text` unchanged.
    void ReadStampSettings(StampRecord& record);

private:
    std::wstring m_printerName;
    plat::HANDLE m_printer { nullptr };
};
