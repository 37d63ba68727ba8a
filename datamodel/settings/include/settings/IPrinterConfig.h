#pragma once
// What the print settings ask of the printer configuration. Only the operations the settings
// use; the printer configuration implements them.
namespace vexa {

class IFeeder;

class IPrinterConfig {
public:
    // The first feeder of the device configuration whose media source is feederNumber (a
    // MEDIA_SOURCE_ENUM value); throws vexa::ObjectNotFoundInCollection when there is none.
    virtual IFeeder* GetFeeder(int feederNumber) = 0;
    // The printer model (PRINTER_MODEL_ENUM) of the printer's settings document.
    virtual int GetPrinterModel() = 0;
    virtual ~IPrinterConfig() = default;
};

} // namespace vexa
