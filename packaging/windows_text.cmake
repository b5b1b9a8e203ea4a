# cmake -DSOURCE=<file> -DOUTPUT=<file> [-DGROFF=<groff>] -P windows_text.cmake
# writes SOURCE to OUTPUT with CR LF line ends, as every Windows editor reads them. With
# GROFF, SOURCE is a manual page, rendered first as plain text: no word broken across lines,
# which a search in an editor would not find, no bold or underline made by overstriking and
# no escape sequences, which an editor would show as they are.
if(DEFINED GROFF)
  execute_process(COMMAND ${GROFF} -rHY=0 -man -t -Tascii -P-cbou ${SOURCE}
    OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
else()
  file(READ ${SOURCE} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
