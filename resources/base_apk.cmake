# The MD5 digest of the base APK that the build ships as tools\Basic.apk,
# which a first start records as "nuv_checksum". It is taken from the shipped
# file at build time, so it can never drift from it.
#
# The file itself comes from programs/basicapk (target basicapk). To ship
# another base APK, make that target produce it at TANSY_SHIPPED_APK, or set
# TANSY_SHIPPED_APK to a file of your own; the digest follows either way.
set(TANSY_SHIPPED_APK ${CMAKE_BINARY_DIR}/tools/Basic.apk CACHE FILEPATH
    "The base APK whose digest the program records on a first start")

set(TANSY_DIGEST_SOURCE ${CMAKE_BINARY_DIR}/generated/shipped_base_apk.cpp)
add_custom_command(
  OUTPUT ${TANSY_DIGEST_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DAPK=${TANSY_SHIPPED_APK} -DOUT=${TANSY_DIGEST_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/resources/base_apk_digest.cmake
  DEPENDS ${TANSY_SHIPPED_APK} ${CMAKE_SOURCE_DIR}/resources/base_apk_digest.cmake
  COMMENT "Digest of the shipped base APK")
target_sources(tansycore PRIVATE ${TANSY_DIGEST_SOURCE})

# The program directories are added after this file; order the build once
# they are known.
function(tansy_order_base_apk_digest)
  if(TARGET basicapk)
    add_dependencies(tansycore basicapk)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tansy_order_base_apk_digest)
