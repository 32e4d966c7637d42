# The FM tunes: each score assets/tunes/NAME.tune becomes NAME.CMF in the data directory (upper
# case, as the game's file search lists them). The game plays CALIOPE.CMF at the title and a
# random one of all of them whenever nothing plays.
file(GLOB ZZ_TUNE_SCORES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tunes/*.tune)
foreach(zz_score ${ZZ_TUNE_SCORES})
  get_filename_component(zz_tune ${zz_score} NAME_WE)
  string(TOUPPER ${zz_tune} zz_tune)
  add_custom_command(OUTPUT ${ZZ_DATA_DIR}/${zz_tune}.CMF
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZZ_DATA_DIR}
    COMMAND $<TARGET_FILE:zigzaggo-tool> tune-build ${zz_score} ${ZZ_DATA_DIR}/${zz_tune}.CMF
    DEPENDS zigzaggo-tool ${zz_score}
    COMMENT "Building the tune ${zz_tune}.CMF"
    VERBATIM)
  list(APPEND ZZ_DATA_FILES ${ZZ_DATA_DIR}/${zz_tune}.CMF)
endforeach()
