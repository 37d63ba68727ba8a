# Runs the gSOAP generators on the service's WSDL (cmake -P).
# In: WSDL2H, SOAPCPP2, WSDL_DIR, OUT_DIR, MODE (client|server), SPLIT, FILES (expected soapC count),
#     IMPORT_DIR.
file(MAKE_DIRECTORY ${OUT_DIR})
file(GLOB old ${OUT_DIR}/*.cpp ${OUT_DIR}/*.h)
if(old)
  file(REMOVE ${old})
endif()
execute_process(COMMAND ${WSDL2H} -t ${WSDL_DIR}/typemap.dat -o ${OUT_DIR}/fenz.h ${WSDL_DIR}/fenz.wsdl
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "wsdl2h failed (${rc})")
endif()
if(MODE STREQUAL "client")
  set(args -C -L -x)
else()
  # The stand-in's server: a program of its own, so its serializers never meet the client's.
  set(args -S -L -x)
endif()
execute_process(COMMAND ${SOAPCPP2} ${args} -f${SPLIT} -d ${OUT_DIR} -I${IMPORT_DIR} ${OUT_DIR}/fenz.h
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "soapcpp2 failed (${rc}): ${err}")
endif()
file(GLOB parts ${OUT_DIR}/soapC_0*.cpp)
list(LENGTH parts n)
if(NOT n EQUAL FILES)
  message(FATAL_ERROR "soapcpp2 wrote ${n} serializer files, the build expects ${FILES}: update the count in webserviceclient/CMakeLists.txt")
endif()
# The runtime's collapsing text read garbles a text with leading blanks: the client's readers use
# ours (fenzsoap/CollapsedText.h). Attribute values are collapsed by the runtime correctly.
if(MODE STREQUAL "client")
  set(rewritten 0)
  foreach(part ${parts})
    file(READ ${part} text)
    string(FIND "${text}" "soap_wstring_in(soap, 5," at)
    if(at GREATER -1)
      string(REPLACE "soap_wstring_in(soap, 5," "fenzsoap::ReadCollapsedText(soap, 5," text "${text}")
      file(WRITE ${part} "#include \"fenzsoap/CollapsedText.h\"\n${text}")
      math(EXPR rewritten "${rewritten} + 1")
    endif()
  endforeach()
  if(rewritten EQUAL 0)
    message(FATAL_ERROR "soapcpp2 wrote no collapsing text reader: update cmake/GenerateSoap.cmake")
  endif()
endif()
# Build rules track these outputs; touch them so an unchanged file does not re-run the step.
file(TOUCH ${OUT_DIR}/fenz.h)
