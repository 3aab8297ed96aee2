/*
 * Keeps one process-wide mirror pointer without owning it; null detaches.
 */
#include "engine/PageMirror.h"

namespace {

PageMirror* attached = nullptr;

}  // namespace

void AttachPageMirror(PageMirror* mirror) {
    attached = mirror;
}

PageMirror* AttachedPageMirror() {
    return attached;
}
