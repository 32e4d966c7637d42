# The pictures: each source assets/pictures/NAME.txt becomes the picture's three files in the
# data directory, STEM.DOT, STEM.1 and STEM.2, STEM being the source's name in capitals (the
# shipped sources name themselves after their files). Each built picture is then checked as the
# game shows it; a fault fails the build, and the check runs again until it passes.
file(GLOB ZZ_PICTURE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pictures/*.txt)
set(ZZ_PICTURE_CHECKS ${CMAKE_CURRENT_BINARY_DIR}/picture-checks)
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
  set(zz_checked ${ZZ_PICTURE_CHECKS}/${zz_picture}.checked)
  add_custom_command(OUTPUT ${zz_checked}
    COMMAND $<TARGET_FILE:zigzaggo-tool> check-picture ${ZZ_DATA_DIR}/${zz_picture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZZ_PICTURE_CHECKS}
    COMMAND ${CMAKE_COMMAND} -E touch ${zz_checked}
    DEPENDS zigzaggo-tool ${zz_outputs}
    COMMENT "Checking the picture ${zz_picture}"
    VERBATIM)
  list(APPEND ZZ_DATA_FILES ${zz_outputs} ${zz_checked})
endforeach()

# The pictures made from drawings: each assets/drawings/NAME.svg becomes the picture NAME as
# picture-from-image makes it with its defaults (which checks it too), then checked again as
# the shipped sources are.
file(GLOB ZZ_DRAWING_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/drawings/*.svg)
foreach(zz_source ${ZZ_DRAWING_SOURCES})
  get_filename_component(zz_picture ${zz_source} NAME_WE)
  string(TOUPPER ${zz_picture} zz_picture)
  set(zz_outputs ${ZZ_DATA_DIR}/${zz_picture}.DOT ${ZZ_DATA_DIR}/${zz_picture}.1
    ${ZZ_DATA_DIR}/${zz_picture}.2)
  add_custom_command(OUTPUT ${zz_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZZ_DATA_DIR}
    COMMAND $<TARGET_FILE:zigzaggo-tool> picture-from-image ${zz_source} ${zz_picture}
      ${ZZ_DATA_DIR}
    DEPENDS zigzaggo-tool ${zz_source}
    COMMENT "Making the picture ${zz_picture} from its drawing"
    VERBATIM)
  set(zz_checked ${ZZ_PICTURE_CHECKS}/${zz_picture}.checked)
  add_custom_command(OUTPUT ${zz_checked}
    COMMAND $<TARGET_FILE:zigzaggo-tool> check-picture ${ZZ_DATA_DIR}/${zz_picture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZZ_PICTURE_CHECKS}
    COMMAND ${CMAKE_COMMAND} -E touch ${zz_checked}
    DEPENDS zigzaggo-tool ${zz_outputs}
    COMMENT "Checking the picture ${zz_picture}"
    VERBATIM)
  list(APPEND ZZ_DATA_FILES ${zz_outputs} ${zz_checked})
endforeach()

# The title picture, drawn inside the title window at (144, 130).
add_custom_command(OUTPUT ${ZZ_DATA_DIR}/TITLE.TNY
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZZ_DATA_DIR}
  COMMAND $<TARGET_FILE:zigzaggo-tool> image ${CMAKE_CURRENT_SOURCE_DIR}/title.txt
    ${ZZ_DATA_DIR}/TITLE.TNY --width 270 --height 225
  DEPENDS zigzaggo-tool ${CMAKE_CURRENT_SOURCE_DIR}/title.txt
  COMMENT "Building the title picture TITLE.TNY"
  VERBATIM)
list(APPEND ZZ_DATA_FILES ${ZZ_DATA_DIR}/TITLE.TNY)
