# A Release build takes the compiler and linker flags that dpkg-buildflags
# gives a Debian package build with every hardening feature on: stack
# protector, fortify source, format checks, relro and bindnow; PIE is the
# compiler's own default on Debian. They go in front of the build type's
# flags, as a Debian package build passes them, so Release keeps its -O3.
option(PARCELDB_DEBIAN_HARDENING "Release builds use the hardening flags of dpkg-buildflags" ON)

if(PARCELDB_DEBIAN_HARDENING AND CMAKE_BUILD_TYPE STREQUAL "Release")
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS)
    message(WARNING "dpkg-buildflags not found (package dpkg-dev): this Release build is not hardened")
    return()
  endif()

  function(parceldb_dpkg_buildflags flag_kind out_var)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${flag_kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${flag_kind} failed (${status})")
    endif()
    set(${out_var} "${flags}" PARENT_SCOPE)
  endfunction()

  parceldb_dpkg_buildflags(CPPFLAGS hardening_cppflags)
  parceldb_dpkg_buildflags(CXXFLAGS hardening_cxxflags)
  parceldb_dpkg_buildflags(LDFLAGS hardening_ldflags)
  message(STATUS "Hardening (dpkg-buildflags): ${hardening_cppflags} ${hardening_cxxflags} ${hardening_ldflags}")

  string(PREPEND CMAKE_CXX_FLAGS "${hardening_cppflags} ${hardening_cxxflags} ")
  foreach(kind EXE SHARED MODULE)
    string(PREPEND CMAKE_${kind}_LINKER_FLAGS "${hardening_ldflags} ")
  endforeach()
endif()
