# Every library the engine links, found once here so that folders only link them.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(AGG REQUIRED IMPORTED_TARGET libagg)
find_package(GTest REQUIRED)
if(TROVEL_BENCH)
  find_package(benchmark REQUIRED)
endif()

add_library(trovel_deps INTERFACE)
target_link_libraries(trovel_deps INTERFACE
  ZLIB::ZLIB JPEG::JPEG Freetype::Freetype Threads::Threads
  PkgConfig::SDL2 PkgConfig::VORBISFILE PkgConfig::AGG ${CMAKE_DL_LIBS})
