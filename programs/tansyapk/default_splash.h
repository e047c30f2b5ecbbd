// The default splash picture (the "POWERED" JPEG, 660 x 660), carried inside
// the program; the build writes it as nuv-basic\data\splash.jpg when the
// project has no picture of its own.
#pragma once

#include <cstddef>

namespace tansyapk {

extern const unsigned char kDefaultSplash[];
extern const size_t kDefaultSplashSize;

} // namespace tansyapk
