# The bank sounds of dots.pow (1 click, 2 miss, 3 hint): each synthesised from its recipe in
# assets/sounds/ into a WAV beside the build, then the three packed into one bank.
set(ZZ_SOUND_WAVS "")
foreach(zz_sound click miss hint)
  set(zz_recipe ${CMAKE_CURRENT_SOURCE_DIR}/sounds/${zz_sound}.txt)
  set(zz_wave ${CMAKE_CURRENT_BINARY_DIR}/sounds/${zz_sound}.wav)
  add_custom_command(OUTPUT ${zz_wave}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/sounds
    COMMAND $<TARGET_FILE:zigzaggo-tool> wave-synth ${zz_recipe} ${zz_wave}
    DEPENDS zigzaggo-tool ${zz_recipe}
    COMMENT "Synthesising the ${zz_sound} sound"
    VERBATIM)
  list(APPEND ZZ_SOUND_WAVS ${zz_wave})
endforeach()
add_custom_command(OUTPUT ${ZZ_DATA_DIR}/dots.pow
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZZ_DATA_DIR}
  COMMAND $<TARGET_FILE:zigzaggo-tool> bank-build ${ZZ_DATA_DIR}/dots.pow ${ZZ_SOUND_WAVS}
  DEPENDS zigzaggo-tool ${ZZ_SOUND_WAVS}
  COMMENT "Packing the bank sounds into dots.pow"
  VERBATIM)
list(APPEND ZZ_DATA_FILES ${ZZ_DATA_DIR}/dots.pow)
