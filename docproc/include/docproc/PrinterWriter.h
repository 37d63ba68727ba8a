#pragma once
// The spooler connection of a submission: RAW spool jobs of one page each, the bytes of every
// Write in call order. No operation throws; failures are logged with the error code.
#include <cstdint>
#include <string>

#include "plat/Handle.h"
#include "plat/WinTypes.h"

class IPrinterWriter {
public:
    virtual ~IPrinterWriter() = default;
    virtual bool Initialize(const wchar_t* printerName) = 0;
    // outputFile may be null or empty: the job goes to the printer.
    virtual bool StartDocument(const wchar_t* documentName, const wchar_t* outputFile) = 0;
    // True only when every byte was taken.
    virtual bool Write(const void* data, std::uint32_t size) = 0;
    // True when the spooler ended and delivered the job.
    virtual bool EndDocument() = 0;
    // Aborts a spool job left open before it is closed.
    virtual void Close() = 0;
    virtual void Cancel(const wchar_t* printerName, std::uint32_t jobId) = 0;
    // Deletes the open spool job with what was written: a job that could not be completed is
    // never delivered.
    virtual void AbortDocument() = 0;
};

class PrinterWriter : public IPrinterWriter {
public:
    PrinterWriter() = default;
    PrinterWriter(const PrinterWriter&) = delete;
    PrinterWriter& operator=(const PrinterWriter&) = delete;

    bool Initialize(const wchar_t* printerName) override;
    bool StartDocument(const wchar_t* documentName, const wchar_t* outputFile) override;
    bool Write(const void* data, std::uint32_t size) override;
    bool EndDocument() override;
    void Close() override;
    void Cancel(const wchar_t* printerName, std::uint32_t jobId) override;
    void AbortDocument() override;

    bool HasOpenDocument() const { return m_documentOpen; }

protected:
    // The spooler's WritePrinter on the handle.
    virtual plat::BOOL SpoolerWrite(const void* data, std::uint32_t size, plat::DWORD* written);

private:
    plat::HANDLE m_printerHandle { nullptr };
    bool m_documentOpen { false };
    // The open document's output file, empty for the printer's port.
    std::wstring m_outputFile;
};
