# Writes the bytes of IN as a C++ array, tansyapk::kDefaultSplash, to OUT.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# One line for every 32 bytes keeps the file readable by editors.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.part "// Generated from ${IN}; do not edit.\n"
     "#include \"default_splash.h\"\n\nnamespace tansyapk {\n"
     "const unsigned char kDefaultSplash[] = {\n${bytes}\n};\n"
     "const size_t kDefaultSplashSize = ${size};\n} // namespace tansyapk\n")
file(RENAME ${OUT}.part ${OUT})
