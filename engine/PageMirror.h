// A copy in memory of the engine's two pages, for showing the picture where
// the display surfaces do not reach (the monitors beside the full-screen one
// on Windows). Nothing is copied unless a mirror is attached: the renderer
// then evaluates each row into the copy of the page it renders into and
// copies it on to the surface, and every flip that succeeds swaps the roles
// of the two copies, so pages[shown] always holds what the visible page holds.
#pragma once

struct PageMirror {
    unsigned char* pages[2];  // width x height bytes each, rows width bytes apart
    int width;                // must be the engine's field size, or nothing is copied
    int height;
    int shown;  // which copy mirrors the visible page
};

// The mirror the renderer keeps up to date; null (the default) for none. The
// mirror stays the caller's and must live until it is detached.
void AttachPageMirror(PageMirror* mirror);
PageMirror* AttachedPageMirror();
