# Resources of TansyAPK.exe: the language files, the artwork and the manifest.
# The artwork is drawn from the sources in resources/art at build time.
enable_language(RC)

set(TANSY_ART_DIR ${CMAKE_BINARY_DIR}/art)
file(GLOB TANSY_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/art/*)
add_custom_command(
  OUTPUT ${TANSY_ART_DIR}/stamp
  COMMAND bash ${CMAKE_SOURCE_DIR}/resources/art/render.sh ${TANSY_ART_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${TANSY_ART_DIR}/stamp
  DEPENDS ${TANSY_ART_SOURCES}
  COMMENT "Drawing the artwork")
add_custom_target(tansy_art DEPENDS ${TANSY_ART_DIR}/stamp)

file(GLOB TANSY_LANG_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/lang/*.xml)
set(TANSY_RC ${CMAKE_SOURCE_DIR}/resources/tansy.rc)
# What every resource script of ours reads besides itself: the version
# resource, the version header and the manifests.
set(TANSY_RC_DEPENDS ${TANSY_ART_DIR}/stamp ${CMAKE_SOURCE_DIR}/resources/versioninfo.rc
    ${CMAKE_BINARY_DIR}/generated/tansy_version.h ${CMAKE_SOURCE_DIR}/resources/tansy.manifest
    ${CMAKE_SOURCE_DIR}/resources/console.manifest)
set_source_files_properties(${TANSY_RC} PROPERTIES
  OBJECT_DEPENDS "${TANSY_RC_DEPENDS};${TANSY_LANG_FILES}")
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I ${TANSY_ART_DIR} -I ${CMAKE_SOURCE_DIR}/resources -I ${CMAKE_BINARY_DIR}/generated")

# The resources of a console program of ours: its version, its manifest and
# the program's icon, from the script rc beside its sources.
function(tansy_console_resources target rc)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${TANSY_RC_DEPENDS}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} tansy_art)
endfunction()

include(${CMAKE_SOURCE_DIR}/resources/base_apk.cmake)
