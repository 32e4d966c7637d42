# Writes one language's manual page: the English page with its summary line (the NAME section)
# in that language, taken from the language's catalogue.
# Usage: cmake -DPO=po/fr.po -DPAGE=dist/zigzaggo.6 -DOUT=man/fr/zigzaggo.6 -P manual-page.cmake
file(READ ${PO} po)
set(english "dot-to-dot and colouring game for young children")
string(REGEX MATCH "msgctxt \"manual\"\nmsgid \"${english}\"\nmsgstr \"([^\"]*)\"" found "${po}")
set(summary "${CMAKE_MATCH_1}")
file(READ ${PAGE} page)
if(summary)
  string(REPLACE "zigzaggo \\- ${english}" "zigzaggo \\- ${summary}" page "${page}")
endif()
file(WRITE ${OUT} "${page}")
