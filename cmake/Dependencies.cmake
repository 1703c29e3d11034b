# Every library the engine links, found once here; cmake/Engine.cmake gives each folder the
# ones it uses, and trovel_deps gathers them all for the links of Trovel.bin, tests and tools.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(Threads REQUIRED)
find_package(X11 REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(AGG REQUIRED IMPORTED_TARGET libagg)
pkg_check_modules(XINPUT REQUIRED IMPORTED_TARGET xi x11)
find_package(CURL REQUIRED)
find_package(GTest REQUIRED)
if(TROVEL_BENCH)
  find_package(benchmark REQUIRED)
endif()

add_library(trovel_deps INTERFACE)
target_link_libraries(trovel_deps INTERFACE
  ZLIB::ZLIB JPEG::JPEG Freetype::Freetype Threads::Threads
  PkgConfig::SDL2 X11::X11 X11::Xfixes PkgConfig::VORBISFILE PkgConfig::AGG PkgConfig::XINPUT ${CMAKE_DL_LIBS})
# The player-data upload's transfer library, inside the port layer.
target_link_libraries(trovel_deps INTERFACE CURL::libcurl)
