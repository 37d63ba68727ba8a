#pragma once
// Executes decoded HP-GL commands: the commands HP-GL shares with HP-GL/2 run through the same
// handlers (by mnemonic), the HP-GL-only ones (IN, DF, BP, FR, OL, CA, CS, the buffered label,
// the character-set designation and the 8-bit label walk) are here.
#include "framework/TokenBuffer.h"
#include "frontends/hp2/HP2Interpreter.h"
#include "frontends/hpgl/HPDecoder.h"

#include <cstdint>
#include <initializer_list>

// The message of a device-control instruction: its code and reply items (per item a flag, 1 for
// an integer, and the integer), one of which may be text instead.
struct HPDeviceReply {
    static constexpr int kItems = 5;
    int32_t code { 0 };
    int count { 0 };
    int32_t flag[kItems] {}, value[kItems] {};
    int textItem { -1 };
    TokenBuffer text;
};

class HPDeviceControl {
public:
    virtual uint32_t deviceReply(const HPDeviceReply& reply) = 0;

protected:
    ~HPDeviceControl() = default;
};

class HPInterpreter final : public HP2Interpreter, public HPTarget {
public:
    explicit HPInterpreter(HP2Graphics& graphics);

    // HPTarget.
    uint32_t dispatch(ParameterList& list) override;
    bool pageBlank() const override { return m_draw.pageBlank; }
    bool relativePlotting() const override { return relative(); }
    int32_t errorNumber() const override { return m_device.errorNumber; }
    void setErrorNumber(int32_t number) override
    {
        m_device.errorNumber = number;
        m_device.statusByte = static_cast<uint8_t>(m_device.statusByte | 32);
    }
    uint8_t labelTerminator() const override
    {
        return twoByteFlag() != 0 ? m_label.twoByteTerminator : m_label.labelTerminator;
    }
    int32_t terminatorMode() const override { return m_label.terminatorMode; }
    int32_t twoByteFlag() const override { return m_label.sets[m_label.activeSet & 3].twoByteSet; }
    int32_t setDeviceControlError(int32_t code) override;
    uint32_t pageEnd(int32_t bytes) override { return pageBoundary(static_cast<uint32_t>(bytes)); }
    void errorPosition(int32_t bytes) override { m_errorBytes = bytes; }

    // The HP-GL character defaults and label walk (SO/SI, single shifts, 8-bit bytes).
    void resetCharacterState() override;
    float labelWidth(const TokenBuffer& text) override;
    uint32_t drawLabel(const TokenBuffer& text) override;

    void setDeviceControl(HPDeviceControl* control) { m_deviceControl = control; }
    int32_t errorBytes() const { return m_errorBytes; }
    int32_t deviceControlError() const { return m_deviceControlError; }
    const TokenBuffer& bufferedLabel() const { return m_bufferedLabel; }
    int shiftedSet() const { return m_shiftedSet; }
    int eightBitSet() const { return m_eightBitSet; }
    int eightBitMode() const { return m_eightBitMode; }
    const CharacterSet& characterSet(int slot) const { return m_label.sets[slot & 3]; }

private:
    // Runs the shared handler of a mnemonic with the given numbers.
    uint32_t run(const char* mnemonic, std::initializer_list<float> values = {});
    uint32_t runList(const char* mnemonic, ParameterList& list);
    uint32_t initialiseHPGL(const ParameterList& p);
    uint32_t userFillHPGL(const ParameterList& p);
    // The text replies of the output commands (OA ... OW); 0 when the key is none of them.
    uint32_t outputReply(uint16_t key, const ParameterList& p);
    uint32_t defaultsHPGL(const ParameterList& p);
    uint32_t plotSizeOfMedia();
    uint32_t designate(const ParameterList& p, int slot);
    uint32_t designateSet(const ParameterList& p);
    uint32_t outputLabelLength(const ParameterList& p);
    uint32_t beginPlotHPGL(const ParameterList& p);
    uint32_t frameAdvance(const ParameterList& p);
    uint32_t userCharacter(const ParameterList& p);
    uint32_t bufferLabel(const ParameterList& p);
    uint32_t printBufferedLabel(const ParameterList& p);
    uint32_t label(ParameterList& p);
    uint32_t characterMode(const ParameterList& p);
    uint32_t invokeSet(const ParameterList& p);
    uint32_t walk(const TokenBuffer& text, bool draw, float& width);
    void activate(int set);
    uint32_t deviceInstruction(uint8_t letter, const ParameterList& p);
    uint32_t tickLength(const ParameterList& p);
    uint32_t tick(const ParameterList& p, bool alongY);

    HPDeviceControl* m_deviceControl { nullptr };
    int32_t m_deviceControlError { 0 };
    int32_t m_errorBytes { 0 };
    TokenBuffer m_bufferedLabel;
    int m_shiftedSet { 0 };
    int m_eightBitSet { 2 };
    int m_eightBitMode { 0 };
    int m_defaultTicks { 1 };
    float m_tickLength[2] { 0, 0 }; // positive and negative, as shares of the P1-P2 size
    int32_t m_masks[3] { 223, 0, 0 };
};
