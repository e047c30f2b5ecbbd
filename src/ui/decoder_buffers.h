// The memory of the image decoder (stb_image). Decoding a large picture takes
// a few buffers of megabytes each; under some systems (Wine among them) every
// page of fresh memory costs more than decoding into it. While a
// KeepDecoderBuffers lives on a thread, the large buffers the decoder frees
// on that thread are kept and handed out again for the next picture; the
// last one to go frees them.
#pragma once

#include <cstddef>

namespace tansy {

class KeepDecoderBuffers {
  public:
    KeepDecoderBuffers();
    ~KeepDecoderBuffers();
    KeepDecoderBuffers(const KeepDecoderBuffers&) = delete;
    KeepDecoderBuffers& operator=(const KeepDecoderBuffers&) = delete;
};

// malloc, realloc and free for the decoder; the blocks are only for these.
void* decoderAllocate(std::size_t size);
void* decoderReallocate(void* block, std::size_t size);
void decoderFree(void* block);

} // namespace tansy
