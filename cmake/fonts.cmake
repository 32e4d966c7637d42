# The three character fonts (8x8, 8x14, 8x16, code page 437 order), converted at build time from
# the public-domain VGA console fonts of Debian's console-setup-linux package.
set(ZZ_CONSOLE_FONT_DIR /usr/share/consolefonts CACHE PATH "Directory of the Uni2-VGA console fonts")

add_executable(zz-fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp)
set_target_properties(zz-fontgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(ZZ_FONT_PSFS "")
foreach(height 8 14 16)
  set(packed ${ZZ_CONSOLE_FONT_DIR}/Uni2-VGA${height}.psf.gz)
  if(NOT EXISTS ${packed})
    message(FATAL_ERROR "${packed} is missing: install the console-setup-linux package")
  endif()
  set(psf ${ZZ_GENERATED_DIR}/Uni2-VGA${height}.psf)
  add_custom_command(OUTPUT ${psf}
    COMMAND sh -c "gzip -dc \"$1\" > \"$2\"" sh ${packed} ${psf}
    DEPENDS ${packed}
    COMMENT "Unpacking the ${height}-row console font"
    VERBATIM)
  list(APPEND ZZ_FONT_PSFS ${height} ${psf})
endforeach()

set(ZZ_FONT_SOURCE ${ZZ_GENERATED_DIR}/font_data.cpp)
add_custom_command(OUTPUT ${ZZ_FONT_SOURCE}
  COMMAND zz-fontgen ${ZZ_FONT_SOURCE} ${ZZ_FONT_PSFS}
  DEPENDS zz-fontgen ${ZZ_GENERATED_DIR}/Uni2-VGA8.psf ${ZZ_GENERATED_DIR}/Uni2-VGA14.psf
          ${ZZ_GENERATED_DIR}/Uni2-VGA16.psf
  COMMENT "Making the character fonts"
  VERBATIM)
list(APPEND ZZ_GENERATED_SOURCES ${ZZ_FONT_SOURCE})
