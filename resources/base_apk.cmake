# The interpreter's base APK that the build ships as tools\Basic.apk, and its
# MD5 digest, which a first start records as "nuv_checksum". The digest is
# taken from the shipped file at build time, so it can never drift from it.
#
# TANSY_BASE_APK names the real base APK. Left empty, the build zips a small
# stand-in from resources/base_apk so that the program runs end to end.
set(TANSY_BASE_APK "" CACHE FILEPATH "Base APK shipped as tools\\Basic.apk (empty: a stand-in)")

set(TANSY_SHIPPED_APK ${CMAKE_BINARY_DIR}/tools/Basic.apk)
if(TANSY_BASE_APK)
  add_custom_command(
    OUTPUT ${TANSY_SHIPPED_APK}
    COMMAND ${CMAKE_COMMAND} -E copy ${TANSY_BASE_APK} ${TANSY_SHIPPED_APK}
    DEPENDS ${TANSY_BASE_APK}
    COMMENT "Shipping the base APK")
else()
  file(GLOB TANSY_STAND_IN_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources/base_apk
       ${CMAKE_SOURCE_DIR}/resources/base_apk/*)
  list(TRANSFORM TANSY_STAND_IN_FILES PREPEND ${CMAKE_SOURCE_DIR}/resources/base_apk/
       OUTPUT_VARIABLE TANSY_STAND_IN_DEPENDS)
  add_custom_command(
    OUTPUT ${TANSY_SHIPPED_APK}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools
    COMMAND ${CMAKE_COMMAND} -E tar cf ${TANSY_SHIPPED_APK} --format=zip --mtime=2016-07-27
            -- ${TANSY_STAND_IN_FILES}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/resources/base_apk
    DEPENDS ${TANSY_STAND_IN_DEPENDS}
    COMMENT "Zipping the stand-in base APK")
endif()

set(TANSY_DIGEST_SOURCE ${CMAKE_BINARY_DIR}/generated/shipped_base_apk.cpp)
add_custom_command(
  OUTPUT ${TANSY_DIGEST_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DAPK=${TANSY_SHIPPED_APK} -DOUT=${TANSY_DIGEST_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/resources/base_apk_digest.cmake
  DEPENDS ${TANSY_SHIPPED_APK} ${CMAKE_SOURCE_DIR}/resources/base_apk_digest.cmake
  COMMENT "Digest of the shipped base APK")
target_sources(tansycore PRIVATE ${TANSY_DIGEST_SOURCE})
