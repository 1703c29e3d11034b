# One object library per layer, lowest first: each layer may use only the layers before it, and
# links the nearest one so that it sees them all and nothing above. A layer is the folder of its
# name, or the folders TROVEL_LAYER_<name> lists; a folder's sub-folders (platform/sound) belong
# to it unless they are listed themselves. scripts/check-layers reads the same lists. Object
# libraries keep every object file, so static registrars survive into Trovel.bin and into the
# tests.
set(TROVEL_LAYERS port core object draw platform ui script playfield game editor)
# Pixels, images and shapes call each other: a renderable's hit test probes a frame, a frame's
# wide lines and transformed blits use the vector renderers.
set(TROVEL_LAYER_draw blit frame vector)
# The game core, its elements, the game manager and the player data call each other throughout
# play.
set(TROVEL_LAYER_game game game/elements game/manager player)
set(TROVEL_FOLDERS)
foreach(layer IN LISTS TROVEL_LAYERS)
  string(REPLACE "/" "_" key "${layer}")
  if(NOT DEFINED TROVEL_LAYER_${key})
    set(TROVEL_LAYER_${key} ${layer})
  endif()
  list(APPEND TROVEL_FOLDERS ${TROVEL_LAYER_${key}})
endforeach()
set(TROVEL_ENGINE_OBJECTS)
set(TROVEL_FOLDER_LIBRARIES)

foreach(layer IN LISTS TROVEL_LAYERS)
  string(REPLACE "/" "_" key "${layer}")
  set(lib "trovel_${key}")
  set(sources)
  foreach(folder IN LISTS TROVEL_LAYER_${key})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/src/${folder}/*.c)
    list(APPEND sources ${found})
  endforeach()
  list(REMOVE_DUPLICATES sources)
  foreach(other IN LISTS TROVEL_FOLDERS)
    if(other IN_LIST TROVEL_LAYER_${key})
      continue()
    endif()
    foreach(folder IN LISTS TROVEL_LAYER_${key})
      string(FIND "${other}" "${folder}/" nested)
      if(nested EQUAL 0)
        list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/${other}/")
      endif()
    endforeach()
  endforeach()
  if(NOT sources)
    continue()
  endif()
  add_library(${lib} OBJECT ${sources})
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(TROVEL_FOLDER_LIBRARIES)
    list(GET TROVEL_FOLDER_LIBRARIES -1 below)
    target_link_libraries(${lib} PUBLIC ${below})
  endif()
  # Only StartGame leaves Trovel.bin.
  set_target_properties(${lib} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  list(APPEND TROVEL_ENGINE_OBJECTS $<TARGET_OBJECTS:${lib}>)
  list(APPEND TROVEL_FOLDER_LIBRARIES ${lib})
endforeach()

# Libraries from outside, each only where its headers are needed. SDL2 and the system's own
# libraries are the port layer's alone: an <SDL.h> anywhere else does not compile.
target_link_libraries(trovel_port PRIVATE PkgConfig::SDL2 PkgConfig::XINPUT X11::X11 X11::Xfixes Freetype::Freetype Threads::Threads ${CMAKE_DL_LIBS})
# The player-data upload's transfers (port/FileUpload.h).
target_link_libraries(trovel_port PRIVATE CURL::libcurl)
target_link_libraries(trovel_core PRIVATE ZLIB::ZLIB)
# AGG stays inside the drawing (the transformed blit and the vector renderers);
# FreeTypeGlyphSource.h shows FreeType types to its users.
target_link_libraries(trovel_draw PRIVATE JPEG::JPEG PkgConfig::AGG PUBLIC Freetype::Freetype)
target_link_libraries(trovel_platform PRIVATE PkgConfig::VORBISFILE Threads::Threads)
# Filled polygon props build their shapes from the vector headers, which show AGG types.
target_link_libraries(trovel_script PRIVATE PkgConfig::AGG)
# Board cells fill their outlines through the same vector headers; worms build their bodies as
# shapes; the obelisk pulley's rope is a textured outline.
target_link_libraries(trovel_game PRIVATE PkgConfig::AGG)
# The laser-worm transition draws its burns and trails as shapes.
target_link_libraries(trovel_playfield PRIVATE PkgConfig::AGG)
# The shape editor tools edit shapes in the toolkit and in the level editor.
target_link_libraries(trovel_ui PRIVATE PkgConfig::AGG)
target_link_libraries(trovel_editor PRIVATE PkgConfig::AGG)

# The library graph as built, one line per layer (name|linked libraries|sources), for the test
# that docs/ENGINEERING.md's layer list says the same (tests/scripts/LayerDocsTest.py).
set(graph "")
foreach(lib IN LISTS TROVEL_FOLDER_LIBRARIES)
  string(APPEND graph "${lib}|$<TARGET_PROPERTY:${lib},LINK_LIBRARIES>|$<TARGET_PROPERTY:${lib},SOURCES>\n")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/LayerGraph.txt CONTENT "${graph}")

# trovel_engine: everything in Trovel.bin, for the tests and benchmarks to link whole.
add_library(trovel_engine INTERFACE)
target_include_directories(trovel_engine INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_sources(trovel_engine INTERFACE ${TROVEL_ENGINE_OBJECTS})
target_link_libraries(trovel_engine INTERFACE trovel_deps)

add_library(Trovel SHARED ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(Trovel PRIVATE trovel_engine)
set_target_properties(Trovel PROPERTIES PREFIX "" OUTPUT_NAME "Trovel" SUFFIX ".bin")
# Static libraries linked in (AGG) and library templates keep default visibility: the
# version script keeps every one of them inside.
target_link_options(Trovel PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL
                    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/Trovel.map)
set_target_properties(Trovel PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/Trovel.map)

# The launcher: a program of its own beside Trovel.bin, with only the port layer inside.
file(GLOB launcher_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/launcher/*.cpp)
add_executable(launcher ${launcher_sources} $<TARGET_OBJECTS:trovel_port>)
target_include_directories(launcher PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(launcher PRIVATE trovel_deps)
set_target_properties(launcher PROPERTIES OUTPUT_NAME "Trovel")
add_dependencies(launcher Trovel)
