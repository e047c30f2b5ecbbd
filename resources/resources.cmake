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
set_source_files_properties(${TANSY_RC} PROPERTIES
  OBJECT_DEPENDS "${TANSY_ART_DIR}/stamp;${TANSY_LANG_FILES};${CMAKE_SOURCE_DIR}/resources/tansy.manifest")
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I ${TANSY_ART_DIR} -I ${CMAKE_SOURCE_DIR}/resources")

include(${CMAKE_SOURCE_DIR}/resources/base_apk.cmake)
