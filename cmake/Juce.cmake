# Brings in JUCE 8 from the module sources that scripts/setup unpacks. Only the module
# support and plug-in helpers are used: the package's own config imports tools built
# for another Debian release.
#
# The cache folder is found as scripts/setup finds it ($BRAMMOLT_CACHE, else
# $XDG_CACHE_HOME/brammolt when that is an absolute path, else ~/.cache/brammolt); setup
# writes the Debian version it unpacked there into juce-version.
if(DEFINED ENV{BRAMMOLT_CACHE} AND NOT "$ENV{BRAMMOLT_CACHE}" STREQUAL "")
    set(brammolt_cache "$ENV{BRAMMOLT_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND IS_ABSOLUTE "$ENV{XDG_CACHE_HOME}")
    set(brammolt_cache "$ENV{XDG_CACHE_HOME}/brammolt")
else()
    set(brammolt_cache "$ENV{HOME}/.cache/brammolt")
endif()
set(juce_version_file "${brammolt_cache}/juce-version")
if(NOT EXISTS "${juce_version_file}")
    message(FATAL_ERROR "JUCE not found in ${brammolt_cache} (no juce-version): run scripts/setup first")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${juce_version_file}")
file(STRINGS "${juce_version_file}" juce_version LIMIT_COUNT 1)
set(BRAMMOLT_JUCE_ROOT "${brammolt_cache}/juce-${juce_version}")

file(GLOB juce_cmake_dir LIST_DIRECTORIES true "${BRAMMOLT_JUCE_ROOT}/usr/lib/*/cmake/JUCE-*")
set(JUCE_MODULES_DIR "${BRAMMOLT_JUCE_ROOT}/usr/share/juce/modules" CACHE INTERNAL "The path to JUCE modules")

if(NOT EXISTS "${juce_cmake_dir}/JUCEUtils.cmake" OR NOT EXISTS "${BRAMMOLT_JUCE_ROOT}/.complete")
    message(FATAL_ERROR "JUCE ${juce_version} not found in ${BRAMMOLT_JUCE_ROOT}: run scripts/setup first")
endif()
message(STATUS "JUCE ${juce_version} from ${BRAMMOLT_JUCE_ROOT}")

include("${juce_cmake_dir}/JUCEModuleSupport.cmake")
include("${juce_cmake_dir}/JUCEUtils.cmake")

foreach(module IN ITEMS
        juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
        juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
        juce_audio_plugin_client juce_dsp)
    juce_add_module("${JUCE_MODULES_DIR}/${module}" ALIAS_NAMESPACE juce)
endforeach()

# Debian's module sources drop the bundled codecs and image libraries: use the system's.
find_package(PkgConfig REQUIRED)
pkg_check_modules(brammolt_system_libs REQUIRED IMPORTED_TARGET zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg)
