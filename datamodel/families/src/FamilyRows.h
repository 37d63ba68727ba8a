#pragma once
// The rows of a family's setting table (ImageSettings.inc and the like), one per setting:
//   FAMILY_SETTING(row, getter, interface, class, store key, tree path, tree form, reset, missing text
//                  [, DEVMODE form])
// - row: the name of the row's type in the family's `rows` namespace;
// - getter, interface: the family's getter and what it hands out;
// - class: the class the setting is stored and looked up as;
// - store key: its name in the family's collection;
// - tree path: where the family trees hold it (nullptr: not in the trees);
// - tree form: TREE_ENUM(enumeration) for a value written as its schema text, TREE_PLAIN for a
//   number or a boolean, TREE_TEXT for a free text (encoded, an empty one written empty),
//   TREE_OWN where the family reads and writes it itself; TREE_WHEN(form, condition) for a value
//   written only while the condition holds of the record `v` being written (its members are
//   named by the rows), TREE_WITH(form, condition) for one also read only while the condition
//   holds of the values read before it, TREE_READ_OWN(form) for one that the family reads itself;
// - reset: what resetToDefaults does to it, in the table's order: RESET_DEFAULT (its default),
//   RESET_NONE (kept), RESET_PRINTER (the printer's defaults), RESET_WITH_LENGTH (its default
//   and its length's);
// - missing text: logged when the collection lacks it;
// - DEVMODE form, where the table makes the setting from the DEVMODE (by the settings' maker of its
//   class, document_settings::Make<class>): DM_ENUM(field) for an enumeration kept as its
//   number, DM_NUMBER(field) for a number kept as it is (in the field's type),
//   DM_FLAG(field) for a boolean kept as 1 or 0, DM_MAP(field, from, to) for a number through the
//   conversions `from` (to the setting's value) and `to` (to the DEVMODE's); DM_READ(field) and
//   DM_READ(field, from) for a field that the table reads and the family's writer writes itself.
//   Without one the family makes the setting and writes its field itself.
// A group of settings that the family holds only for some printer models has a row of its own:
//   FAMILY_GROUP(row, getter, interface, class, store key, subtree path)
// Its getter hands out null when the family has none, and a reset resets the whole group.
// A family's source includes its table for the row types, the resets and the getters; where its
// trees are the table's, for the record of its values and the tree writer and reader; where rows
// have a DEVMODE form, for its build and its DEVMODE writer.

#define TREE_ENUM(Enum)                                                                                                \
    static constexpr auto toText = &E::Enum##ToString;                                                                 \
    static constexpr auto fromText = &E::Enum##FromString;
#define TREE_PLAIN
#define TREE_TEXT static constexpr bool text = true;
#define TREE_OWN static constexpr bool own = true;
#define TREE_WHEN(Form, Condition)                                                                                     \
    Form static bool written(const auto& v) { return Condition; }
#define TREE_WITH(Form, Condition) TREE_WHEN(Form, Condition) static constexpr bool readWhenWritten = true;
#define TREE_READ_OWN(Form) Form static constexpr bool readOwn = true;

#define RESET_DEFAULT setting->resetToDefault();
#define RESET_NONE (void)setting;
#define RESET_PRINTER setting->ResetToPrinterDefaults(*m_config);
#define RESET_WITH_LENGTH                                                                                              \
    setting->resetToDefault();                                                                                         \
    setting->getCutLength()->resetToDefault();

#define DM_VALUE ::vexa::family_rows::ValueOf<Interface>
#define DM_READS(Field, ...)                                                                                           \
    static constexpr bool devmode = true;                                                                              \
    static DM_VALUE fromDevMode(const PlotDevMode& dm) { return static_cast<DM_VALUE>(__VA_ARGS__(dm.Field)); }
#define DM_WRITES(Field, ...)                                                                                          \
    static constexpr bool devmodeWritten = true;                                                                       \
    static void toDevMode(PlotDevMode& dm, DM_VALUE value)                                                             \
    {                                                                                                                  \
        dm.Field = static_cast<std::remove_cvref_t<decltype(dm.Field)>>(__VA_ARGS__(value));                           \
    }
#define DM_ENUM(Field) DM_READS(Field) DM_WRITES(Field)
#define DM_NUMBER(Field) DM_READS(Field) DM_WRITES(Field)
#define DM_FLAG(Field) DM_READS(Field, ::vexa::isFlagSet) DM_WRITES(Field, ::vexa::toFlag)
#define DM_MAP(Field, From, To) DM_READS(Field, From) DM_WRITES(Field, To)
#define DM_READ(...) DM_READS(__VA_ARGS__)

#define QEL_FAMILY_ROW_TYPE(Row, Getter, Face, Class, Key, Path, Form, Reset, Missing, ...)                            \
    struct Row {                                                                                                       \
        using Setting = ::vexa::Class;                                                                                 \
        using Interface = Face;                                                                                        \
        static constexpr const char* key = Key;                                                                        \
        static constexpr const wchar_t* path = Path;                                                                   \
        static constexpr const wchar_t* missing = Missing;                                                             \
        Form __VA_ARGS__ __VA_OPT__(static auto make(auto& document, const PlotDevMode& dm) {                          \
            return ::vexa::document_settings::Make##Class(document, fromDevMode(dm));                                  \
        })                                                                                                             \
    };

#define QEL_FAMILY_ROW_RESET(Row, Getter, Face, Class, Key, Path, Form, Reset, Missing, ...)                           \
    {                                                                                                                  \
        auto* setting = rowSetting<rows::Row>();                                                                       \
        Reset                                                                                                          \
    }

#define QEL_FAMILY_ROW_GETTERS(Family, Row, Getter, Face, Class, Key, Path, Form, Reset, Missing, ...)                 \
    const Face* Family::Getter() const { return rowSetting<rows::Row>(); }                                             \
    Face* Family::Getter() { return rowSetting<rows::Row>(); }

#define QEL_FAMILY_GROUP_TYPE(Row, Getter, Face, Class, Key, Path)                                                     \
    struct Row {                                                                                                       \
        using Setting = ::vexa::Class;                                                                                 \
        using Interface = Face;                                                                                        \
        static constexpr const char* key = Key;                                                                        \
        static constexpr const wchar_t* path = Path;                                                                   \
    };

#define QEL_FAMILY_GROUP_RESET(Row, Getter, Face, Class, Key, Path)                                                    \
    if (auto* group = optionalRowSetting<rows::Row>())                                                                 \
        group->resetToDefaults();

#define QEL_FAMILY_GROUP_GETTERS(Family, Row, Getter, Face, Class, Key, Path)                                          \
    const Face* Family::Getter() const { return optionalRowSetting<rows::Row>(); }                                     \
    Face* Family::Getter() { return optionalRowSetting<rows::Row>(); }
