#pragma once
// The finishing setting classes: the eight fold settings of the fold-details group, the folder
// assistant, the full-raster mode and the fold-program setting.
#include <vector>

#include "settings/DeviceObjectSetting.h"
#include "settings/NumericSetting.h"
#include "settings/SettingCollections.h"

namespace vexa {

class IFoldProgram;

// An enumeration setting whose allowed values arrive as an iterator range of a list the group
// has filtered.
#define QEL_RANGE_SETTING(Name, ENUM)                                                                         \
    class Name : public DiscreteSetting<dm::CEnumerations::ENUM> {                                             \
    public:                                                                                                    \
        using Value = dm::CEnumerations::ENUM;                                                                 \
        using Iterator = std::vector<Value>::const_iterator;                                                   \
        Name(Value initial, Value defaultValue, Iterator first, Iterator last)                                 \
            : DiscreteSetting<Value>(initial, defaultValue, first, last)                                       \
        {                                                                                                      \
        }                                                                                                      \
        ~Name() override = default;                                                                            \
    }

// Lengths in micrometres; nothing is checked at construction.
#define QEL_LENGTH_SETTING(Name)                                                                              \
    class Name : public NumericSetting<int> {                                                                  \
    public:                                                                                                    \
        using NumericSetting<int>::NumericSetting;                                                             \
        ~Name() override = default;                                                                            \
    }

QEL_RANGE_SETTING(FoldMethod, DRAWING_METHOD_ENUM);
QEL_RANGE_SETTING(FoldOption, FOLD_DIRECTION_ENUM);
QEL_RANGE_SETTING(FoldDeposit, FOLD_DEPOSIT_ENUM);
QEL_RANGE_SETTING(Binding, BINDING_ENUM);
QEL_LENGTH_SETTING(BindingEdge);
QEL_LENGTH_SETTING(BindingEdgeForPunch);
QEL_LENGTH_SETTING(FoldPacketWidth);
QEL_LENGTH_SETTING(FoldPacketLength);

QEL_ENUM_SETTING(folderAssistant, YES_NO_NA_ENUM);
QEL_BOOL_SETTING(FullRasterMode);

class IFoldProgramSetting : public virtual IDiscreteSetting<IFoldProgram*> {
};

// The fold program of the job; null (no program) is always allowed, any other program only as
// one of the allowed objects, by identity.
class FoldProgramSetting : public IFoldProgramSetting, public DeviceObjectSetting<IFoldProgram> {
public:
    using DeviceObjectSetting<IFoldProgram>::DeviceObjectSetting;
    ~FoldProgramSetting() override = default;
};

} // namespace vexa
