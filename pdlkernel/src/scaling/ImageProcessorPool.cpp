#include "scaling/ImageProcessorPool.h"

#include "component/I_QZ_Compressor.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"

namespace {

constexpr int CannotConfigure = 1190000;

} // namespace

int ImageProcessorPool::configureProcessor(PtrOf<CBA_IBase> processor)
{
    ParameterSet* raw = ParameterSet::create();
    if (raw == nullptr)
        return CannotConfigure;
    PtrOf<IParameterSet> set;
    set.assign(static_cast<IParameterSet*>(raw));
    PtrOf<IParameter> parameter;
    Parameter::create(parameter);
    if (!parameter || !processor)
        return CannotConfigure;
    struct Limit {
        const char* name;
        int32_t value;
    } const limits[] = { { "MaxNumberOfLines", 1 }, { "MaxNumberOfPixelsPerLine", 21600 }, { "MaxNumberOfInks", 4 } };
    for (const Limit& l : limits) {
        parameter->Init(l.name, 1, 1);
        parameter->SetInteger(0, l.value);
        raw->addParameter(parameter);
    }
    // Not offered: 0. Offered but handed back empty: calling through it throws CBA_NullObject.
    PtrOf<CBA_IBase> part;
    if (processor->QueryInterface(QZ_I_MemoryReceiver::iid(), part) != 1)
        return 0;
    return interfaceCast<QZ_I_MemoryReceiver>(part)->GetRequiredMemory(set);
}
