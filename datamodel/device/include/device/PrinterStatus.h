#pragma once
// The printer's status as the back channel reported it, and its feed preference.
#include <cstdint>
#include <map>

namespace vexa {

class IPrinterStatus {
public:
    using StatusEntries = std::multimap<std::int32_t, std::int32_t>; // class to code

    virtual std::int32_t getConnectionState() const = 0;
    virtual std::int32_t getPrinterState() const = 0;
    virtual std::int32_t getSslState() const = 0;
    virtual bool getHandlerFlag() const = 0;
    virtual const StatusEntries& getStatusEntries() const = 0;
    virtual ~IPrinterStatus() = default;
    // Why the last connection failed: 0 it did not, 1 nobody answered, 2 the printer answered
    // but its answer could not be read.
    virtual std::int32_t getExchangeFailure() const = 0;
};

class PrinterStatus : public IPrinterStatus {
public:
    std::int32_t getConnectionState() const override { return connectionState; }
    std::int32_t getPrinterState() const override { return printerState; }
    std::int32_t getSslState() const override { return sslState; }
    bool getHandlerFlag() const override { return handlerFlag; }
    const StatusEntries& getStatusEntries() const override { return statusEntries; }
    std::int32_t getExchangeFailure() const override { return exchangeFailure; }

    void addStatus(std::int32_t statusClass, std::int32_t code) { statusEntries.emplace(statusClass, code); }

    std::int32_t printerState { 0 };
    std::int32_t connectionState { 1 };
    StatusEntries statusEntries;
    std::int32_t sslState { 2 };
    bool handlerFlag { false };
    std::int32_t exchangeFailure { 0 };
};

class IFeedPreference {
public:
    virtual std::int32_t getValue() const = 0;
    virtual ~IFeedPreference() = default;
};

class FeedPreference : public IFeedPreference {
public:
    std::int32_t getValue() const override { return value; }

    std::int32_t value { 1 };
};

} // namespace vexa
