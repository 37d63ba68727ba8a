# Writes the manual page OUT of PROGRAM from what PROGRAM --help prints (run by the build):
#   cmake -DPROGRAM=path -DNAME=name -DDESCRIPTION=text -DDETAILS=text -DSEE_ALSO=text -DOUT=file -P ManPage.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help exited with ${status}")
endif()
# The program's own "Exit status:" paragraph, when its help has one, is its EXIT STATUS.
set(exit_status "0: done; 1: the program could not do what it was asked (the reason on standard error); 2: the command line is wrong (the word at fault and the usage on standard error).")
string(FIND "${help}" "Exit status: " at)
if(NOT at EQUAL -1)
  string(SUBSTRING "${help}" ${at} -1 exit_status)
  string(REGEX REPLACE "^Exit status: " "" exit_status "${exit_status}")
  string(REGEX REPLACE "\n\n.*" "" exit_status "${exit_status}")
  string(REPLACE "\n" " " exit_status "${exit_status}")
  string(STRIP "${exit_status}" exit_status)
endif()
# roff: a backslash is written \e, and a line may not start with a control character.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REGEX REPLACE "^usage:[ \n]" "" help "${help}")
string(TOUPPER "${NAME}" title)
file(WRITE ${OUT}
".TH ${title} 1 \"\" \"qelkpx2\" \"User Commands\"\n"
".SH NAME\n${NAME} \\- ${DESCRIPTION}\n"
".SH SYNOPSIS\n.nf\n${help}.fi\n"
".SH DESCRIPTION\n${DETAILS}\n"
".SH EXIT STATUS\n${exit_status}\n"
".SH ENVIRONMENT\n.TP\n.B QEL_PLATFORM_ROOT\nThe platform root (default: \\fI$XDG_DATA_HOME/qelkpx2\\fR, "
"else \\fI~/.local/share/qelkpx2\\fR); \\fBqelplat init\\fR makes it.\n"
".SH SEE ALSO\n${SEE_ALSO}\n")
