#pragma once
// The outside client library qelkpx2bczarn as handler 0x80002 calls it: its export GetClass
// gives a new CZarnClient; the client reaches the printer through its pipe and hands out
// information objects. Every object belongs to the library: the caller only calls the Release
// operations listed here and destroys the client with Destroy.
//
// Operations are declared in the library's slot order. Text answers follow the size query: the
// caller passes an empty string and a length of 0 and hears the number of characters needed,
// then calls again with a string of that size. Status answers: 0 success, 2 the printer did not
// answer in time, 4 refused, 7 not available; other codes are the library's own.
#include <cstdint>
#include <string>

#include "plat/Loader.h"

namespace zarn {

// The handler's key items, one (buffer, length) pair per item in item order.
using KeyCallback = std::int32_t (*)(unsigned char* item1, std::uint32_t* length1, unsigned char* item2,
    std::uint32_t* length2, unsigned char* item3, std::uint32_t* length3, unsigned char* item4,
    std::uint32_t* length4);

class ZarnStatusEntry {
public:
    virtual std::int32_t GetCode(std::wstring& text, std::uint32_t& length) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ZarnStatusEntry() = default;
};

class ZarnStatus {
public:
    virtual std::int32_t GetStateName(std::wstring& text, std::uint32_t& length) = 0;
    virtual std::int32_t GetEntryCount() = 0;
    virtual ZarnStatusEntry* GetEntry(std::int32_t index) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ZarnStatus() = default;
};

class ZarnSubStatus {
public:
    virtual std::int32_t GetStateName(std::wstring& text, std::uint32_t& length) = 0;

protected:
    virtual ~ZarnSubStatus() = default;
};

class ZarnInkLevels {
public:
    virtual std::int32_t GetLevel1() = 0;
    virtual std::int32_t GetLevel2() = 0;
    virtual std::int32_t GetLevel3() = 0;
    virtual std::int32_t GetLevel4() = 0;

protected:
    virtual ~ZarnInkLevels() = default;
};

class ZarnPrinterInfo {
public:
    virtual std::int32_t GetModelName(std::wstring& text, std::uint32_t& length) = 0;
    virtual ZarnStatus* GetStatus() = 0;
    virtual ZarnSubStatus* GetSubStatus() = 0;
    virtual std::int32_t GetAccountingAvailability(std::int32_t& value) = 0;
    virtual std::int32_t GetPivtrayStatus(std::int32_t& value) = 0;
    virtual std::int32_t GetControllerVersion(std::wstring& text, std::uint32_t& length) = 0;
    virtual std::int32_t GetMargin(std::int32_t& value) = 0;
    virtual ZarnInkLevels* GetInkLevels() = 0;
    virtual std::int32_t GetFontFlag1(std::int32_t& value) = 0;
    virtual std::int32_t GetFontFlag2(std::int32_t& value) = 0;
    virtual std::int32_t GetFontFlag3(std::int32_t& value) = 0;
    virtual std::int32_t GetFontFlag4(std::int32_t& value) = 0;
    virtual std::int32_t GetStampStatus(std::int32_t& value) = 0;

protected:
    virtual ~ZarnPrinterInfo() = default;
};

class ZarnMediaSize {
public:
    virtual std::int32_t GetName(std::wstring& text, std::uint32_t& length) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ZarnMediaSize() = default;
};

class ZarnMediaType {
public:
    virtual std::int32_t GetId(std::wstring& text, std::uint32_t& length) = 0;
    virtual std::int32_t GetName(std::wstring& text, std::uint32_t& length) = 0;
    virtual std::int32_t GetFlagA(bool& value) = 0;
    virtual std::int32_t GetFlagB(bool& value) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ZarnMediaType() = default;
};

class ZarnMedia {
public:
    virtual ZarnMediaSize* GetSize() = 0;
    virtual ZarnMediaType* GetType() = 0;
    virtual void Release() = 0;

protected:
    virtual ~ZarnMedia() = default;
};

class ZarnFeeder {
public:
    virtual void GetType(std::int32_t& value) = 0;
    virtual std::int32_t GetStateName(std::wstring& text, std::uint32_t& length) = 0;
    virtual ZarnMedia* GetMedia() = 0;
    virtual void Release() = 0;

protected:
    virtual ~ZarnFeeder() = default;
};

class ZarnFeederList {
public:
    virtual std::int32_t GetCount() = 0;
    virtual ZarnFeeder* GetFeeder(std::int32_t index) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ZarnFeederList() = default;
};

class ZarnMediaList {
public:
    virtual std::int32_t GetCount() = 0;
    virtual ZarnMediaType* GetItem(std::int32_t index) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ZarnMediaList() = default;
};

class ZarnFeederInfo {
public:
    virtual ZarnFeederList* GetFeeders() = 0;
    virtual ZarnMediaList* GetMediaList() = 0;

protected:
    virtual ~ZarnFeederInfo() = default;
};

class ZarnFinisher {
public:
    virtual std::int32_t GetTypeName(std::wstring& text, std::uint32_t& length) = 0;
    virtual std::int32_t GetModelName(std::wstring& text, std::uint32_t& length) = 0;
    virtual void GetCapability1(bool& value) = 0;
    virtual void GetCapability2(bool& value) = 0;
    virtual void GetCapability3(bool& value) = 0;
    virtual void GetCapability4(bool& value) = 0;
    virtual void GetCapability5(bool& value) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ZarnFinisher() = default;
};

class ZarnFinisherStatus {
public:
    virtual std::int32_t GetStateName(std::wstring& text, std::uint32_t& length) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ZarnFinisherStatus() = default;
};

class ZarnFinisherList {
public:
    virtual std::int32_t GetCount() = 0;
    virtual ZarnFinisher* GetFinisher(std::int32_t index) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ZarnFinisherList() = default;
};

class ZarnFinishingInfo {
public:
    virtual ZarnFinisherList* GetFinishers() = 0;
    virtual ZarnFinisherStatus* GetFinisherStatus(ZarnFinisher* finisher) = 0;

protected:
    virtual ~ZarnFinishingInfo() = default;
};

class ZarnPipe {
public:
    virtual std::int32_t Open(const std::wstring& agent, const std::wstring& host, std::int32_t port,
        std::int32_t reserved1, std::int32_t reserved2)
        = 0;
    virtual void Close() = 0;

protected:
    virtual ~ZarnPipe() = default;
};

class CZarnClient {
public:
    virtual void SetModule(plat::HMODULE module) = 0;
    virtual plat::HMODULE GetModule() = 0;
    virtual std::int32_t Initialize(const std::wstring& secondLibrary, const std::wstring& extension,
        KeyCallback callback)
        = 0;
    virtual ZarnPipe* GetPipe() = 0;
    virtual ZarnFeederInfo* GetFeederInfo() = 0;
    virtual ZarnPrinterInfo* GetPrinterInfo() = 0;
    virtual ZarnFinishingInfo* GetFinishingInfo() = 0;
    // Destroys the client and every object it handed out.
    virtual void Destroy() = 0;

protected:
    virtual ~CZarnClient() = default;
};

// The library's export "GetClass".
using GetClassFunction = CZarnClient* (*)();

// Sizes of the four key items.
inline constexpr std::uint32_t kKeyItemSizes[4] = { 162, 47, 963, 8 };

} // namespace zarn
