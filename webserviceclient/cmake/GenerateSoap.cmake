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
# wsdl2h drops nillable from element references, where XML Schema takes it from the referenced
# global element: a required reference to a nillable global element becomes a nillable member.
file(GLOB xsds ${WSDL_DIR}/*.xsd)
set(nillable "")
foreach(xsd ${xsds})
  file(STRINGS ${xsd} globals REGEX "^  <xsd:element name=\"[A-Za-z]+\"[^>]*nillable=\"true\"")
  foreach(line ${globals})
    string(REGEX REPLACE "^  <xsd:element name=\"([A-Za-z]+)\".*" "\\1" name "${line}")
    list(APPEND nillable ${name})
  endforeach()
endforeach()
file(READ ${OUT_DIR}/fenz.h header)
set(before "${header}")
foreach(name ${nillable})
  string(REGEX REPLACE "(/// Element reference [^\n]*\"${name}\\.\n +[A-Za-z_0-9]+\\* +([A-Za-z0-9]+__)?${name} +)1;"
    "\\1nullptr 1;" header "${header}")
endforeach()
if(header STREQUAL before)
  message(FATAL_ERROR "no reference to a nillable element found in wsdl2h's output: update cmake/GenerateSoap.cmake")
endif()
# The schema uses no binary type, so wsdl2h declares none; the layer still reads and writes an
# element typed xsd:base64Binary (a trailing independent element, a fault detail) as binary data.
string(FIND "${header}" "class xsd__base64Binary" at)
if(at EQUAL -1)
  string(APPEND header "
/// Binary data of an element typed xsd:base64Binary.
class xsd__base64Binary
{ public:
    unsigned char *__ptr;
    int __size;
    char *id;
    char *type;
    char *options;
};
")
endif()
if(MODE STREQUAL "client")
  # The client's stubs take the response by pointer: a null response reads nothing and closes the
  # connection, and every response class has its pointer type (wsdl2h declares references).
  set(before "${header}")
  string(REGEX REPLACE "([A-Za-z]+__[A-Za-z]+Response)&([A-Za-z]+__[A-Za-z]+Response\t///< Output parameter)"
    "\\1* \\2" header "${header}")
  string(REGEX MATCHALL "Response\\* [A-Za-z]+__[A-Za-z]+Response\t///< Output parameter" outputs "${header}")
  list(LENGTH outputs n)
  if(NOT n EQUAL 20)
    message(FATAL_ERROR "${n} response parameters made pointers, the layer has 20: update cmake/GenerateSoap.cmake")
  endif()
endif()
file(WRITE ${OUT_DIR}/fenz.h "${header}")
if(MODE STREQUAL "client")
  # -z1: the classic proxies (SystemBinding, ClientSessionManagementBinding,
  # PrinterMonitoringBinding), one per service, whose contexts the client's requests use.
  set(args -C -L -x -z1)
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
# The stubs have no default endpoint (soapcpp2 takes the WSDL's port address): a request without
# one fails at once. The runtime would otherwise write it to standard output and wait for the
# answer on standard input.
if(MODE STREQUAL "client")
  file(READ ${OUT_DIR}/soapClient.cpp text)
  string(REGEX MATCHALL "\tif \\(soap_endpoint == NULL\\)\n\t\tsoap_endpoint = \"" defaults "${text}")
  list(LENGTH defaults n)
  if(NOT n EQUAL 20)
    message(FATAL_ERROR "${n} default endpoints in soapClient.cpp, the layer has 20 stubs: update cmake/GenerateSoap.cmake")
  endif()
  string(REGEX REPLACE "\tif \\(soap_endpoint == NULL\\)\n\t\tsoap_endpoint = \"[^\"\n]*\";\n"
    "\tif (soap_endpoint == NULL)\n\t\treturn soap->error = SOAP_TCP_ERROR;\n" text "${text}")
  file(WRITE ${OUT_DIR}/soapClient.cpp "${text}")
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
  # The readers pass the context's own identifier buffer, which the runtime copies onto itself:
  # they use ours (fenzsoap/IdEnter.h), which passes a copy.
  set(rewritten 0)
  foreach(part ${parts})
    file(READ ${part} text)
    string(FIND "${text}" "soap_id_enter(soap, soap->id," at)
    if(at GREATER -1)
      string(REPLACE "soap_id_enter(soap, soap->id," "fenzsoap::EnterId(soap, soap->id," text "${text}")
      file(WRITE ${part} "#include \"fenzsoap/IdEnter.h\"\n${text}")
      math(EXPR rewritten "${rewritten} + 1")
    endif()
  endforeach()
  if(rewritten EQUAL 0)
    message(FATAL_ERROR "soapcpp2 wrote no identifier registration: update cmake/GenerateSoap.cmake")
  endif()
endif()
# A derived class writes its own type name as xsi:type wherever it stands, also under a member of
# its own class (the generated writer lets the caller's empty type win there).
set(derived fenzDataSystem__PrintDeviceDescription fenzDataSystem:PrintDeviceDescription
  fenzDataSystem__ScanDeviceDescription fenzDataSystem:ScanDeviceDescription
  fenzDataDevice__PrinterQueueEntry fenzDataDevice:PrinterQueueEntry
  fenzDataDevice__PrinterQueueEvent fenzDataDevice:PrinterQueueEvent
  fenzDataDevice__InstalledMediaCategory fenzDataDevice:InstalledMediaCategory
  fenzDataDevice__InstalledMediaType fenzDataDevice:InstalledMediaType
  fenzDataJob__PrintJob fenzDataJob:PrintJob fenzDataJob__ScanJob fenzDataJob:ScanJob
  fenzDataJob__PrintJobTicket fenzDataJob:PrintJobTicket)
set(named 0)
foreach(part ${parts})
  file(READ ${part} text)
  set(before "${text}")
  set(rest ${derived})
  while(rest)
    list(POP_FRONT rest class qname)
    string(REPLACE "SOAP_TYPE_${class}), type ? type : \"${qname}\"))" "SOAP_TYPE_${class}), \"${qname}\"))"
      text "${text}")
  endwhile()
  if(NOT text STREQUAL before)
    file(WRITE ${part} "${text}")
    string(REGEX MATCHALL "SOAP_TYPE_fenz[A-Za-z_]+\\), \"fenz[A-Za-z]+:[A-Za-z]+\"\\)\\)" hits "${text}")
    list(LENGTH hits n)
    math(EXPR named "${named} + ${n}")
  endif()
endforeach()
if(NOT named EQUAL 9)
  message(FATAL_ERROR "${named} derived writers name their own type, the layer expects 9: update cmake/GenerateSoap.cmake")
endif()
# A text list whose entries are read by the wide-string reader registers a reference from an entry
# under the entry type's own id, while the element it refers to is entered as a wide string: the
# runtime then fails the answer with SOAP_HREF. Such entries await a wide string, and the reference
# completion accepts one.
if(MODE STREQUAL "client")
  file(READ ${OUT_DIR}/soapH.h soaph)
  string(REGEX MATCHALL "#define soap_in_[A-Za-z0-9_]+ soap_in_std__wstring\n" aliases "${soaph}")
  set(patched 0)
  foreach(part ${parts})
    file(READ ${part} text)
    set(before "${text}")
    foreach(alias ${aliases})
      string(REGEX REPLACE "#define soap_in_([A-Za-z0-9_]+) .*" "\\1" t "${alias}")
      string(REPLACE "SOAP_TYPE_${t}, SOAP_TYPE_std__vectorTemplateOf${t}, sizeof(std::wstring), 0, soap_finsert"
        "SOAP_TYPE_std__wstring, SOAP_TYPE_std__vectorTemplateOf${t}, sizeof(std::wstring), 0, soap_finsert" text "${text}")
      string(REPLACE "case SOAP_TYPE_std__vectorTemplateOf${t}:\n\t\tif (t == SOAP_TYPE_${t})"
        "case SOAP_TYPE_std__vectorTemplateOf${t}:\n\t\tif (t == SOAP_TYPE_${t} || t == SOAP_TYPE_std__wstring)" text "${text}")
    endforeach()
    if(NOT text STREQUAL before)
      file(WRITE ${part} "${text}")
      math(EXPR patched "${patched} + 1")
    endif()
  endforeach()
  if(patched LESS 2)
    message(FATAL_ERROR "no text list reader or reference completion patched: update cmake/GenerateSoap.cmake")
  endif()
endif()
# The schema's enumerations are held as int: without a fixed type the compiler picks an unsigned
# one, and a value outside the list (-1) would be written as 4294967295.
file(READ ${OUT_DIR}/soapStub.h stub)
string(REGEX REPLACE "\nenum ([A-Za-z_0-9]+) \\{\n" "\nenum \\1 : int {\n" fixed "${stub}")
if(fixed STREQUAL stub)
  message(FATAL_ERROR "soapcpp2 wrote no enumeration in soapStub.h: update cmake/GenerateSoap.cmake")
endif()
file(WRITE ${OUT_DIR}/soapStub.h "${fixed}")
# The namespace table in the layer's fixed order (wsdl2h orders the schema namespaces as it meets
# them); contexts write their declarations in this order.
set(order SOAP-ENV SOAP-ENC xsi xsd fenzDataSystem fenzDataClient fenzDataCommon fenzDataDevice fenzDataResource
  fenzDataJob ns1 fenzFaults fenzServicesClientSessionManagement fenzServicesPrinterMonitoring fenzServicesSystem)
file(GLOB maps ${OUT_DIR}/*.nsmap)
foreach(map ${maps})
  file(READ ${map} text)
  string(REGEX MATCH "^.*namespaces\\[\\] = {\n" head "${text}")
  string(REGEX MATCH "        { NULL, NULL, NULL, NULL}.*$" tail "${text}")
  if(NOT head OR NOT tail)
    message(FATAL_ERROR "unexpected namespace table in ${map}: update cmake/GenerateSoap.cmake")
  endif()
  set(entries "")
  foreach(prefix ${order})
    string(REGEX MATCH "        { \"${prefix}\", [^\n]*\n" line "${text}")
    if(NOT line)
      message(FATAL_ERROR "no namespace ${prefix} in ${map}: update cmake/GenerateSoap.cmake")
    endif()
    string(APPEND entries "${line}")
  endforeach()
  string(REGEX MATCHALL "\n        { \"" all "${text}")
  list(LENGTH all n)
  list(LENGTH order m)
  if(NOT n EQUAL m)
    message(FATAL_ERROR "${map} has ${n} namespaces, the layer expects ${m}: update cmake/GenerateSoap.cmake")
  endif()
  file(WRITE ${map} "${head}${entries}${tail}")
endforeach()
# Build rules track these outputs; touch them so an unchanged file does not re-run the step.
file(TOUCH ${OUT_DIR}/fenz.h)
