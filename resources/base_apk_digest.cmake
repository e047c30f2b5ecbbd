# cmake -DAPK=<file> -DOUT=<source> -P base_apk_digest.cmake
# Writes the C++ source that returns the MD5 of the shipped base APK.
file(MD5 ${APK} digest)
string(TOUPPER ${digest} digest)
file(WRITE ${OUT}
  "// Generated at build time from the shipped tools\\Basic.apk; do not edit.\n"
  "#include \"config/shipped_base_apk.h\"\n\n"
  "namespace tansy {\n\n"
  "const char* shippedBaseApkDigest() { return \"${digest}\"; }\n\n"
  "} // namespace tansy\n")
