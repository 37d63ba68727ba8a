/*
 * Each accessor holds its rows in a function-local static, so the first call builds the map and
 * later calls return the same object. The language guards that first build when several threads
 * call at once. The braces go to TwoWayIntMap's list constructor, which enters each pair in a
 * forward and a reverse map. One row therefore serves both lookups, and a value or number without
 * a row comes back as an empty optional.
 */
#include "dmtables/DevModeValueMaps.h"

// Pairs (enumeration value, DEVMODE number) in list order; the order matters only
// where a value or a number repeats (the motor quality's AUTO).

// "440x594mm" (50) has no DEVMODE number.
const vexa::TwoWayIntMap& DevModeMediaSizeMap()
{
    // The numbers follow no single offset: 8 jumps to 39, 9 to 35 give one less, 38 to 40 give
    // three less, 43 drops to 38, and 44 to 49 stay equal. Together the rows use each number from
    // 0 to 80 once, so no reverse entry is dropped.
    static const vexa::TwoWayIntMap map {
        { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 },
        { 6, 6 }, { 7, 7 }, { 8, 39 }, { 9, 8 }, { 10, 9 }, { 11, 10 },
        { 12, 11 }, { 13, 12 }, { 14, 13 }, { 15, 14 }, { 16, 15 }, { 17, 16 },
        { 18, 17 }, { 19, 18 }, { 20, 19 }, { 21, 20 }, { 22, 21 }, { 23, 22 },
        { 24, 23 }, { 25, 24 }, { 26, 25 }, { 27, 26 }, { 28, 27 }, { 29, 28 },
        { 30, 29 }, { 31, 30 }, { 32, 31 }, { 33, 32 }, { 34, 33 }, { 35, 34 },
        { 36, 40 }, { 37, 41 }, { 38, 35 }, { 39, 36 }, { 40, 37 }, { 41, 42 },
        { 42, 43 }, { 43, 38 }, { 44, 44 }, { 45, 45 }, { 46, 46 }, { 47, 47 },
        { 48, 48 }, { 49, 49 }, { 51, 50 }, { 52, 51 }, { 53, 52 }, { 54, 53 },
        { 55, 54 }, { 56, 55 }, { 57, 56 }, { 58, 57 }, { 59, 58 }, { 60, 59 },
        { 61, 60 }, { 62, 61 }, { 63, 62 }, { 64, 63 }, { 65, 64 }, { 66, 65 },
        { 67, 66 }, { 68, 67 }, { 69, 68 }, { 70, 69 }, { 71, 70 }, { 72, 71 },
        { 73, 72 }, { 74, 73 }, { 75, 74 }, { 76, 75 }, { 77, 76 }, { 78, 77 },
        { 79, 78 }, { 80, 79 }, { 81, 80 },
    };
    return map;
}

// Presets 35-38 and 45 have no number.
const vexa::TwoWayIntMap& DevModeImagePresetMap()
{
    // Value 5 takes number 30, which fills the hole between 30 -> 29 and 31 -> 31. The order of
    // the rows has no effect here, since no value or number repeats.
    static const vexa::TwoWayIntMap map {
        { 0, 4 }, { 1, 0 }, { 2, 1 }, { 5, 30 }, { 3, 2 }, { 4, 3 },
        { 6, 5 }, { 7, 6 }, { 8, 7 }, { 9, 8 }, { 10, 9 }, { 11, 10 },
        { 12, 11 }, { 13, 12 }, { 14, 13 }, { 15, 14 }, { 16, 15 }, { 17, 16 },
        { 18, 17 }, { 19, 18 }, { 20, 19 }, { 21, 20 }, { 22, 21 }, { 23, 22 },
        { 24, 23 }, { 25, 24 }, { 26, 25 }, { 27, 26 }, { 28, 27 }, { 29, 28 },
        { 30, 29 }, { 31, 31 }, { 32, 32 }, { 33, 33 }, { 34, 34 }, { 39, 35 },
        { 40, 36 }, { 41, 37 }, { 42, 38 }, { 43, 39 }, { 44, 40 },
    };
    return map;
}

// "NOT_APPLICABLE" (10) has no number.
const vexa::TwoWayIntMap& DevModeMediaDepositMap()
{
    // With no row for 10, both FindForward(10) and FindReverse(10) come back empty.
    static const vexa::TwoWayIntMap map {
        { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 },
        { 6, 6 }, { 7, 7 }, { 8, 8 }, { 9, 9 }, { 11, 11 },
    };
    return map;
}

// Identity for 0-8.
const vexa::TwoWayIntMap& DevModePrintContentMap()
{
    static const vexa::TwoWayIntMap map {
        { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 },
        { 6, 6 }, { 7, 7 }, { 8, 8 },
    };
    return map;
}

// AUTO (1) goes to 36; 36 and 6 both lead back to AUTO; 1 and 4 lead nowhere.
const vexa::TwoWayIntMap& MotorQualityMap()
{
    // The pair { 1, 36 } must stay ahead of { 1, 6 }: with the two swapped, FindForward(1) would
    // give 6, though both reverse lookups would be unchanged.
    static const vexa::TwoWayIntMap map {
        { 1, 36 }, { 2, 0 }, { 4, 9 }, { 6, 2 }, { 3, 3 }, { 5, 5 },
        { 1, 6 }, { 7, 7 }, { 8, 8 }, { 9, 10 }, { 10, 11 }, { 11, 12 },
        { 12, 13 }, { 13, 14 }, { 14, 15 }, { 15, 16 }, { 16, 17 }, { 17, 18 },
        { 18, 19 }, { 19, 20 }, { 20, 21 }, { 21, 22 }, { 22, 23 }, { 23, 24 },
        { 24, 25 }, { 25, 26 }, { 0, 27 }, { 26, 28 }, { 27, 29 }, { 28, 30 },
        { 29, 31 }, { 30, 32 }, { 31, 33 }, { 32, 34 }, { 33, 35 }, { 34, 37 },
    };
    return map;
}

// Dots per inch; 999 is automatic. "RES_NOT_APPLICABLE" (5) has no row.
const vexa::TwoWayIntMap& DevModeResolutionMap()
{
    // Lookups are exact: FindReverse(300) gives 2, while 250 gives nothing rather than the nearest
    // resolution.
    static const vexa::TwoWayIntMap map {
        { 0, 999 }, { 1, 200 }, { 2, 300 }, { 3, 400 }, { 4, 600 },
    };
    return map;
}

// "RO_PRINTER_DEFAULT" (9) goes to 9999.
const vexa::TwoWayIntMap& DevModeRotationMap()
{
    // Values 6 to 8 are not identical in both directions: 6 goes to 8, but 8 goes to 6, and number
    // 7 leads nowhere.
    static const vexa::TwoWayIntMap map {
        { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 },
        { 6, 8 }, { 7, 9 }, { 8, 6 }, { 9, 9999 },

    };
    return map;
}
