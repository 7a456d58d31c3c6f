# Release builds (and so the packages) are hardened as Debian builds its own packages: the
# flags come from dpkg-buildflags (fortify, stack protector, format checks, relro with
# bindnow; Debian's compiler builds position-independent executables by default). Its
# optimisation, debug and path-mapping flags are left out: the release preset sets its own.
# The sanitizer presets build RelWithDebInfo and stay without them: fortify and the
# sanitizers replace the same library functions.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    set(hardening_env
        "DEB_BUILD_MAINT_OPTIONS=hardening=+all optimize=-all reproducible=-all qa=-all"
        "DEB_CFLAGS_MAINT_STRIP=-g -O2" "DEB_CXXFLAGS_MAINT_STRIP=-g -O2")
    foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${hardening_env} "${DPKG_BUILDFLAGS}" --get ${kind}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(hardening_${kind} UNIX_COMMAND "${flags}")
    endforeach()
    add_compile_options(${hardening_CPPFLAGS} ${hardening_CXXFLAGS})
    add_link_options(${hardening_LDFLAGS})
    message(STATUS "Hardening: ${hardening_CPPFLAGS} ${hardening_CXXFLAGS} ${hardening_LDFLAGS}")
endif()
