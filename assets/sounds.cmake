# The bank sounds of dots.pow (1 click, 2 miss, 3 hint): each synthesised from its recipe in
# assets/sounds/ into a WAV beside the build, then the three packed into one bank. The hint, the
# longest of them, is stored as 4-bit ADPCM (packing 1), the others as plain 8-bit samples.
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
set(ZZ_SOUND_BANK_INPUTS ${ZZ_SOUND_WAVS})
list(TRANSFORM ZZ_SOUND_BANK_INPUTS APPEND ":1" REGEX "/hint\\.wav$")
add_custom_command(OUTPUT ${ZZ_DATA_DIR}/dots.pow
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZZ_DATA_DIR}
  COMMAND $<TARGET_FILE:zigzaggo-tool> bank-build ${ZZ_DATA_DIR}/dots.pow ${ZZ_SOUND_BANK_INPUTS}
  DEPENDS zigzaggo-tool ${ZZ_SOUND_WAVS}
  COMMENT "Packing the bank sounds into dots.pow"
  VERBATIM)
list(APPEND ZZ_DATA_FILES ${ZZ_DATA_DIR}/dots.pow)

# The WAV effects of the effect groups: each recipe assets/sounds/effects/NAME.txt becomes
# NAME.WAV in the data directory. Recipes that speak take their voice from assets/sounds/voices/.
file(GLOB ZZ_EFFECT_RECIPES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sounds/effects/*.txt)
file(GLOB ZZ_VOICE_WAVS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sounds/voices/*.wav)
foreach(zz_recipe ${ZZ_EFFECT_RECIPES})
  get_filename_component(zz_effect ${zz_recipe} NAME_WE)
  string(TOUPPER ${zz_effect} zz_effect)
  add_custom_command(OUTPUT ${ZZ_DATA_DIR}/${zz_effect}.WAV
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZZ_DATA_DIR}
    COMMAND $<TARGET_FILE:zigzaggo-tool> wave-synth ${zz_recipe} ${ZZ_DATA_DIR}/${zz_effect}.WAV
    DEPENDS zigzaggo-tool ${zz_recipe} ${ZZ_VOICE_WAVS}
    COMMENT "Synthesising the effect ${zz_effect}.WAV"
    VERBATIM)
  list(APPEND ZZ_DATA_FILES ${ZZ_DATA_DIR}/${zz_effect}.WAV)
endforeach()
