# Brings in JUCE 8 from the module sources that scripts/setup unpacks. Only the module
# support and plug-in helpers are used: the package's own config imports tools built
# for another Debian release.
set(BRAMMOLT_JUCE_ROOT "$ENV{HOME}/.cache/brammolt/juce-8.0.6+ds-2" CACHE PATH "Unpacked JUCE packages")
if(DEFINED ENV{BRAMMOLT_CACHE})
    set(BRAMMOLT_JUCE_ROOT "$ENV{BRAMMOLT_CACHE}/juce-8.0.6+ds-2" CACHE PATH "Unpacked JUCE packages" FORCE)
endif()

set(juce_cmake_dir "${BRAMMOLT_JUCE_ROOT}/usr/lib/x86_64-linux-gnu/cmake/JUCE-8.0.6")
set(JUCE_MODULES_DIR "${BRAMMOLT_JUCE_ROOT}/usr/share/juce/modules" CACHE INTERNAL "The path to JUCE modules")

if(NOT EXISTS "${juce_cmake_dir}/JUCEUtils.cmake")
    message(FATAL_ERROR "JUCE not found in ${BRAMMOLT_JUCE_ROOT}: run scripts/setup first")
endif()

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
