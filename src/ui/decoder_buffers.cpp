#include "ui/decoder_buffers.h"

#include <cstdlib>
#include <cstring>

namespace tansy {
namespace {

// Each block starts with its usable size, so that a kept block can be
// matched against the size asked for, and a reallocation within it is free.
struct alignas(16) Header {
    std::size_t capacity;
};

// Smaller blocks come from the heap's own free lists at no cost.
constexpr std::size_t kLargeBlock = 256 * 1024;
// A picture needs three or four large buffers at once.
constexpr int kMaxKept = 8;

// Plain data, so that the thread needs no clean-up at its end: the last
// KeepDecoderBuffers has freed what was kept.
struct ThreadBuffers {
    int keeping;
    int count;
    Header* kept[kMaxKept];
};

thread_local ThreadBuffers tBuffers;

Header* headerOf(void* block) {
    return static_cast<Header*>(block) - 1;
}

// The smallest kept block of at least size bytes, taken from the list; null
// when there is none.
Header* takeKept(std::size_t size) {
    int best = -1;
    for (int i = 0; i < tBuffers.count; ++i)
        if (tBuffers.kept[i]->capacity >= size &&
            (best < 0 || tBuffers.kept[i]->capacity < tBuffers.kept[best]->capacity))
            best = i;
    if (best < 0) return nullptr;
    Header* h = tBuffers.kept[best];
    tBuffers.kept[best] = tBuffers.kept[--tBuffers.count];
    return h;
}

} // namespace

KeepDecoderBuffers::KeepDecoderBuffers() {
    ++tBuffers.keeping;
}

KeepDecoderBuffers::~KeepDecoderBuffers() {
    if (--tBuffers.keeping > 0) return;
    while (tBuffers.count > 0)
        std::free(tBuffers.kept[--tBuffers.count]);
}

void* decoderAllocate(std::size_t size) {
    if (size >= kLargeBlock && tBuffers.keeping > 0)
        if (Header* h = takeKept(size)) return h + 1;
    if (size > static_cast<std::size_t>(-1) - sizeof(Header)) return nullptr;
    Header* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!h) return nullptr;
    h->capacity = size;
    return h + 1;
}

void decoderFree(void* block) {
    if (!block) return;
    Header* h = headerOf(block);
    if (h->capacity >= kLargeBlock && tBuffers.keeping > 0 && tBuffers.count < kMaxKept) {
        tBuffers.kept[tBuffers.count++] = h;
        return;
    }
    std::free(h);
}

void* decoderReallocate(void* block, std::size_t size) {
    if (!block) return decoderAllocate(size);
    Header* h = headerOf(block);
    if (h->capacity >= size) return block;
    void* larger = decoderAllocate(size);
    if (!larger) return nullptr; // the old block stays, as with realloc
    std::memcpy(larger, block, h->capacity);
    decoderFree(block);
    return larger;
}

} // namespace tansy
