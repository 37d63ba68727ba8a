# The data model's folders as layers, lowest first, each with its include prefixes: a folder's
# product files include headers of its own and lower layers only, and its libraries link
# libraries of its own and lower layers only (cmake/IncludeLayers.cmake).
include(IncludeLayers)
qel_include_layers(NAME qeldm ROOT ${CMAKE_CURRENT_SOURCE_DIR}
  LAYERS
    foundation:foundation
    devmode:devmode
    registry:registry
    units:units
    settings:settings,bccom
    tables:dmtables
    accounting:accounting
    device:device
    presets:presets
    families:families
    observers:observers
    roots:roots
    dm:model)

# The check itself, on a planted folder: the source's include of the higher layer is named, the
# header's include of its own layer and the test's include of the higher layer are not.
if(QEL_BUILD_TESTS)
  add_test(NAME qeldm_layering_check
    COMMAND ${CMAKE_COMMAND} -DDIRS=${CMAKE_SOURCE_DIR}/cmake/tests/layers/low "-DUPPER_PREFIXES=high;top"
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludeLayers.cmake)
  set_tests_properties(qeldm_layering_check PROPERTIES LABELS unit TIMEOUT 60
    PASS_REGULAR_EXPRESSION "low/src/Low.cpp: high/High.h"
    FAIL_REGULAR_EXPRESSION "LowTests|Other.h")
  # And on a planted project whose lower library links the higher one.
  add_test(NAME qeldm_layering_links_check
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/cmake/tests/layers/links
            -B ${CMAKE_CURRENT_BINARY_DIR}/layering-links -DQEL_CMAKE_DIR=${CMAKE_SOURCE_DIR}/cmake)
  set_tests_properties(qeldm_layering_links_check PROPERTIES LABELS unit TIMEOUT 60
    PASS_REGULAR_EXPRESSION "low_lib \\(low/\\) links high_lib \\(high/\\)"
    FAIL_REGULAR_EXPRESSION "high_lib \\(high/\\) links|low_base \\(")
endif()
