/*
 * Traces the kernel's host calls as text, in three layers. PdlPilSpy takes the place of the host's
 * IPil and reports to an IFunctionCall; InterfaceSpyGenerator implements that interface by
 * formatting text for an ILog; InterfaceSpyLogger implements ILog over a C FILE. The layers meet
 * only at the two abstract interfaces, so either end can be exchanged without touching the other.
 * One type list generates both the interface of the generator and its overrides, which keeps the
 * two in step.
 */
#pragma once
// The call spy: a log component that appends to a file, a generator that formats call records
// (one argument or return line per value, typed and named) into it, and the IPil wrapper that
// logs each call the kernel makes on its host.
#include "framework/CBA_BaseComponent.h"
#include "framework/IParameterSet.h"
#include "kernel/include/QzPdlApi.h"

#include <cstdio>

// The text sink the generator depends on. It knows nothing of files, so another sink can be put
// behind the generator by implementing Write.
class ILog : public CBA_IBase {
public:
    virtual void Write(int, int, const char* text) = 0;

protected:
    // Protected and not virtual: deleting through an ILog pointer does not compile, so an
    // implementation has to end its own life, as the logger does in FinalRelease.
    ~ILog() = default;
};

// Lives on the heap only. Constructor and destructor are private, so an object comes from create()
// and goes when FinalRelease deletes it; a local or static instance does not compile.
class InterfaceSpyLogger final : public CBA_BaseComponent, public ILog {
public:
    static InterfaceSpyLogger* create(const char* path);
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }
    void Write(int, int, const char* text) override;

private:
    explicit InterfaceSpyLogger(const char* path);
    ~InterfaceSpyLogger() override;
    std::FILE* m_file { nullptr };
};

// Argument operations take (name, value, direction) and write one line; return operations take
// the value. 1 done, 2 when formatting failed or the name is null.
#define QZ_SPY_TYPES(X)                                                                                                \
    X(SignedLongLong, long long)                                                                                       \
    X(VoidPointer, const void*)                                                                                        \
    X(WideString, const char16_t*)                                                                                     \
    X(String, const char*)                                                                                             \
    X(Double, double)                                                                                                  \
    X(Float, float)                                                                                                    \
    X(UnsignedLong, uint32_t)                                                                                          \
    X(SignedLong, int32_t)                                                                                             \
    X(UnsignedInt, unsigned int)                                                                                       \
    X(SignedInt, int)                                                                                                  \
    X(UnsignedShort, int)                                                                                              \
    X(SignedShort, int)                                                                                                \
    X(UnsignedChar, int)                                                                                               \
    X(SignedChar, int)                                                                                                 \
    X(Enum, int)

// The record interface the IPil wrapper talks to. The typed operations are generated from
// QZ_SPY_TYPES; a new row there adds one argument and one return operation, and each
// implementation then has to supply both.
class IFunctionCall : public CBA_IBase {
public:
// The row X(Float, float) becomes LogArgumentFloat(const char* name, float value, int direction).
#define QZ_SPY_ARG(Name, Type) virtual int LogArgument##Name(const char* name, Type value, int direction) = 0;
// The same row gives LogReturnFloat(float value); a return value has neither name nor direction.
#define QZ_SPY_RET(Name, Type) virtual int LogReturn##Name(Type value) = 0;
    // The argument operations are declared first in list order, then the return operations, then
    // BeginCall. Moving or inserting a row changes the order of the virtual functions, so callers
    // and implementations have to be built from the same list.
    QZ_SPY_TYPES(QZ_SPY_ARG)
    QZ_SPY_TYPES(QZ_SPY_RET)
#undef QZ_SPY_ARG
#undef QZ_SPY_RET
    virtual int BeginCall(const char* operation, const char* interfaceName) = 0;

protected:
    ~IFunctionCall() = default;
};

// Lives on the heap like the logger, ending in FinalRelease. The text buffers are members, so they
// last as long as the object and are shared by its formatting methods.
class InterfaceSpyGenerator final : public CBA_BaseComponent, public IFunctionCall {
public:
    // Writes the header; throws CBA_NullObject without a log.
    static InterfaceSpyGenerator* create(PtrOf<ILog> log, PtrOf<IParameterSet> configuration);
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

// The override keyword makes the compiler reject a signature here that differs from the one
// generated in IFunctionCall. These macros are separate from those above, which were undefined
// after use, so a change of signature has to be made in both places.
#define QZ_SPY_ARG(Name, Type) int LogArgument##Name(const char* name, Type value, int direction) override;
#define QZ_SPY_RET(Name, Type) int LogReturn##Name(Type value) override;
    QZ_SPY_TYPES(QZ_SPY_ARG)
    QZ_SPY_TYPES(QZ_SPY_RET)
#undef QZ_SPY_ARG
#undef QZ_SPY_RET
    int BeginCall(const char* operation, const char* interfaceName) override;

private:
    // Private, which leaves create() as the way for outside code to get a generator.
    InterfaceSpyGenerator(PtrOf<ILog> log, PtrOf<IParameterSet> configuration);
    ~InterfaceSpyGenerator() override = default;

    // The attribute counts the hidden this as parameter 1, so the format is parameter 2 and the
    // checked values start at 3.
    int out(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int argumentHead(const char* label, const char* name, int direction);
    int returnHead(const char* label);
    int value(const char* label, long long integer, double real, const void* text, int kind);
    void dump(IParameterSet& set, int indent);
    const char* translated(const char* label);

    char m_buffer[4096] {};
    char m_typeText[256] {};
    // Members are initialised in this order, the table before the log, whatever order an
    // initialiser list uses, and are destroyed in reverse.
    PtrOf<IParameterSet> m_table;
    PtrOf<ILog> m_log;
};

// Logs each IPil call through the generator (when there is one) and forwards it.
class PdlPilSpy final : public IPil {
public:
    // The generator may be null, which turns logging off while calls still go through.
    PdlPilSpy(IPil* host, PtrOf<IFunctionCall> generator) : m_host(host), m_spy(std::move(generator)) { }

    int pilSeekSectionData(long long offset, int origin) override;
    long long pilTellSectionData() override;
    int pilReadData(void** buffer) override;
    int pilReadSectionData(void* buffer, int size) override;
    int pilIsEndOfSectionReached() override;
    void pilReportError(uint32_t error) override;
    void pilScheduleFrame(const QZ_FRAME_TAG* frameTag, int completionState, int surviveBitmap) override;
    void pilFrameTransformed(double maxScalingFactorApplied, int frameId, int minX, int minY, int maxX, int maxY) override;
    void pilFrameRendered(int frameId, int copies, int state, int timeout, int surviveBitmap) override;
    void pilSecureFrame(int frameId) override;
    void pilEndOfSection() override;
    void pilSectionAborted() override;
    void pilPoll(int block) override;

private:
    bool begin(const char* operation);

    // A plain pointer that the spy does not delete: the host has to outlive it.
    IPil* m_host;
    PtrOf<IFunctionCall> m_spy;
};
