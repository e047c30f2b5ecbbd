/*
 * Hands out one SelectionLists for the whole program, a function-local static built on the first
 * call.
 */
#include "project/selection_lists.h"

namespace tansy {

SelectionLists& selectionLists() {
    static SelectionLists lists;
    return lists;
}

} // namespace tansy
