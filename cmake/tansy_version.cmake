# The program's version has one place: kProgramVersion in
# src/config/install_layout.h ("v" + the release date, the form the update
# check compares). The window caption, the About screen and the update check
# use it there; this reads it for the Windows version resources, and the
# release script (scripts/release.sh) reads it the same way.
function(tansy_version_header root out_dir)
  set(source ${root}/src/config/install_layout.h)
  file(STRINGS ${source} line REGEX "kProgramVersion = \"v[0-9-]+\"")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  if(NOT line MATCHES "\"v(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9]))\"")
    message(FATAL_ERROR "no kProgramVersion = \"vYYYY-MM-DD\" in ${source}")
  endif()
  set(TANSY_VERSION ${CMAKE_MATCH_1})
  set(TANSY_VERSION_YEAR ${CMAKE_MATCH_2})
  # Without leading zeros: the resource compiler reads 08 as a bad octal number.
  math(EXPR TANSY_VERSION_MONTH "${CMAKE_MATCH_3} + 0")
  math(EXPR TANSY_VERSION_DAY "${CMAKE_MATCH_4} + 0")
  configure_file(${root}/cmake/tansy_version.h.in ${out_dir}/tansy_version.h @ONLY)
endfunction()
