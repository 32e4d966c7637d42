# The pictures: each source assets/pictures/NAME.txt becomes the picture's three files in the
# data directory, STEM.DOT, STEM.1 and STEM.2, STEM being the source's name in capitals (the
# shipped sources name themselves after their files).
file(GLOB ZZ_PICTURE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pictures/*.txt)
foreach(zz_source ${ZZ_PICTURE_SOURCES})
  get_filename_component(zz_picture ${zz_source} NAME_WE)
  string(TOUPPER ${zz_picture} zz_picture)
  set(zz_outputs ${ZZ_DATA_DIR}/${zz_picture}.DOT ${ZZ_DATA_DIR}/${zz_picture}.1
    ${ZZ_DATA_DIR}/${zz_picture}.2)
  add_custom_command(OUTPUT ${zz_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZZ_DATA_DIR}
    COMMAND $<TARGET_FILE:zigzaggo-tool> picture ${zz_source} ${ZZ_DATA_DIR}
    DEPENDS zigzaggo-tool ${zz_source}
    COMMENT "Building the picture ${zz_picture}"
    VERBATIM)
  list(APPEND ZZ_DATA_FILES ${zz_outputs})
endforeach()
