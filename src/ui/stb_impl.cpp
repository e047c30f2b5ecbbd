// The one translation unit that holds the stb image implementations. The
// decoder's memory goes through decoder_buffers.h, so that a run of pictures
// can use the same large buffers again.
#include "ui/decoder_buffers.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_WRITE_NO_STDIO
#define STBI_MALLOC(size) tansy::decoderAllocate(size)
#define STBI_REALLOC(block, size) tansy::decoderReallocate(block, size)
#define STBI_FREE(block) tansy::decoderFree(block)
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>
