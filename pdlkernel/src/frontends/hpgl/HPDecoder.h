#pragma once
// The HP-GL byte decoder: two-letter mnemonics with numbers and quoted strings, label text up to
// the terminator, one-character parameters, packed polylines (PE) turned into pen commands, and
// the device-control instructions after ESC. Table-driven, one table per parsing mode; all state
// lives in the object, so a command may span input blocks.
#include "frontend/Decoder.h"
#include "frontend/ParameterList.h"
#include "frontend/QuorbAutomate.h"

#include <cstdint>

// What the decoder needs of the interpreter behind it.
class HPTarget {
public:
    // Executes a command (its number is the list's command).
    virtual uint32_t dispatch(ParameterList& list) = 0;
    virtual bool pageBlank() const = 0;
    virtual bool relativePlotting() const = 0;
    virtual int32_t errorNumber() const = 0;
    // Sets the error number and status bit 5.
    virtual void setErrorNumber(int32_t number) = 0;
    // The label terminator in force (two-byte sets have their own) and whether it is printed.
    virtual uint8_t labelTerminator() const = 0;
    virtual int32_t terminatorMode() const = 0;
    // The two-byte flag of the active character set.
    virtual int32_t twoByteFlag() const = 0;
    virtual int32_t setDeviceControlError(int32_t code) = 0;
    // The end of a page before the command begun so far (message 157).
    virtual uint32_t pageEnd(int32_t bytes) = 0;
    // Where a failed command began, for the kernel to read its bytes again.
    virtual void errorPosition(int32_t bytes) = 0;

protected:
    ~HPTarget() = default;
};

class HPDecoder final : public Decoder {
public:
    static constexpr uint32_t kErrors = kErrorClasses;
    static constexpr size_t kMaxPeValues = 4097;
    // The transition tables' shapes (states x byte classes) of commands and device control.
    static constexpr int kNormalStates = 10, kNormalClasses = 8;
    static constexpr int kDeviceStates = 9, kDeviceClasses = 6;

    HPDecoder(QzInputStream& input, HPTarget& target);

    uint32_t decode() override;
    uint32_t finish() override;
    uint32_t restart() override;

    int32_t mode() const { return m_mode; }
    int32_t state() const { return m_state; }
    // The mnemonic of the command that failed last ("" when none was read) and whether the
    // command table does not know it.
    const char* lastErrorName() const { return m_errorName; }
    bool lastErrorUnknown() const { return m_errorUnknown; }

private:
    uint32_t run(uint8_t b);
    uint32_t normal(int action, uint8_t b);
    uint32_t text(int action, uint8_t b);
    uint32_t packed(int action, uint8_t b);
    uint32_t device(int action, uint8_t b);
    uint32_t lookup(ParameterList& list);
    uint32_t dispatch(ParameterList& list);
    uint32_t dispatchMnemonic(const char* mnemonic, bool withParameters);
    uint32_t lookupAndDispatch();
    void setCommand(const char* mnemonic);
    uint32_t appendNumber();
    uint32_t second(uint8_t b);
    uint32_t first(uint8_t b);
    uint32_t resync(uint8_t letter);
    uint32_t fail();
    uint32_t other(uint8_t b);
    // Packed polylines.
    float peValue() const;
    uint32_t peBegin(uint8_t contribution);
    uint32_t pePending();
    uint32_t peRestoreMode();
    uint32_t peEndWithColon();
    uint8_t peContribution(uint8_t b) const;
    // Device control.
    uint32_t resume(uint32_t result);
    uint32_t deviceLookupAndDispatch(int32_t errorWhenMissing);
    void reportError(uint32_t& result);
    void errorPosition(int32_t bytes) override { m_target.errorPosition(bytes); }

    QzInputStream& m_input;
    HPTarget& m_target;
    ParameterList m_command;
    int32_t m_state { 0 }, m_mode { 0 };
    uint8_t m_mnemonic[2] { 0, 0 };
    char m_errorName[4] {};
    bool m_errorUnknown { false };
    bool m_errorNamed { false };
    bool m_afterEscape { false }; // no mnemonic begun since the last ESC
    // Takes the mnemonic in hand as the failed command's name (once per decode call).
    void nameError(bool unknown);
    int32_t m_keepState { 0 };
    TokenBuffer m_token;
    int32_t m_pageEndDone { 1 };
    int32_t m_peBits { 6 };
    uint16_t m_peDivisor { 0 };
    int32_t m_peAbsolutePending { 0 }, m_peMode { 2 }, m_pePenUpPending { 0 }, m_pePen { 2 };
    int32_t m_peRelativeBefore { 0 };
    int32_t m_savedState { 0 }, m_savedMode { 0 };
    ParameterList m_deviceCommand;
    TokenBuffer m_deviceToken;
    uint8_t m_savedMnemonic[2] { 0, 0 };
    uint8_t m_charCount { 0 };
};
