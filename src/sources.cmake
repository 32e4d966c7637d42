# The sources of each layer, one list a layer, for the native build and the page alike.
#   ZZ_GAME_SOURCES      the game: app, play, ui, files, sound, print
#   ZZ_PLATFORM_SOURCES  the machine the game runs on, the message catalogue, and the printout
#                        that the desktop and the page both render
#   ZZ_DESKTOP_SOURCES   what only the desktop game needs: options, data directory, PNG, the
#                        print back ends
#   ZZ_HEADLESS_SOURCES, ZZ_SDL_SOURCES, ZZ_WEB_SOURCES   the three hosts
set(zz_src ${CMAKE_CURRENT_LIST_DIR})
file(GLOB ZZ_GAME_SOURCES CONFIGURE_DEPENDS
  ${zz_src}/app/*.cpp ${zz_src}/play/*.cpp ${zz_src}/ui/*.cpp ${zz_src}/files/*.cpp
  ${zz_src}/sound/*.cpp ${zz_src}/print/*.cpp)
file(GLOB ZZ_PLATFORM_SOURCES CONFIGURE_DEPENDS
  ${zz_src}/platform/*.cpp ${zz_src}/platform/printing/*.cpp)
file(GLOB ZZ_DESKTOP_SOURCES CONFIGURE_DEPENDS ${zz_src}/desktop/*.cpp)
file(GLOB ZZ_HEADLESS_SOURCES CONFIGURE_DEPENDS ${zz_src}/platform/host/headless/*.cpp)
file(GLOB ZZ_SDL_SOURCES CONFIGURE_DEPENDS ${zz_src}/platform/host/sdl/*.cpp)
file(GLOB ZZ_WEB_SOURCES CONFIGURE_DEPENDS ${zz_src}/platform/host/web/*.cpp)
