// The page's side of the browser: what the C++ program asks of the page's
// script (web/page.js, linked in as a library of JavaScript
// functions). Everything here runs on the page's one thread.
#pragma once

extern "C" {

// Sets up the canvas, the controls, the input listeners and
// window.glimmora, once, before the first run. keepAwake: hold a screen
// wake lock while in full screen and visible.
void glimmora_page_start(int simulatedClock, int keepAwake);
// The address's search part ("?seed=1"), as a string the caller frees.
char* glimmora_page_query();
// The canvas's size in device pixels, first brought up to date with the
// space the page gives it.
int glimmora_page_canvas_width();
int glimmora_page_canvas_height();
// Shows a picture of width x height RGBA pixels on the canvas at the
// screen's next frame, scaled into the place glimmora_place gives (the bars
// around it black). The pixels stay readable until the next call. lit: some
// pixel is not black.
void glimmora_page_show(const unsigned char* rgba, int width, int height, int lit);
// Fills a rectangle of the canvas (device pixels) with a colour.
void glimmora_page_fill(int x, int y, int width, int height, int red, int green, int blue);
// Draws a line of text on the canvas; the top-left corner of the text at x, y.
void glimmora_page_text(int x, int y, const char* text, int length, int fontHeight,
                        const char* fontFace, int fixedPitch, int red, int green, int blue);
// Marks in `mask` (width x height bytes, 1 for ink) the glyphs of a line of
// text drawn from its top-left corner.
void glimmora_page_text_mask(const char* text, int length, int fontHeight, const char* fontFace,
                             int fixedPitch, unsigned char* mask, int width, int height);
// Hides the mouse pointer over the canvas (0) or shows it again (1).
void glimmora_page_cursor(int visible);
// A line on the browser's console: 0 information, 1 warning, 2 error.
void glimmora_page_log(int level, const char* text);
// Leaves full screen, if the page is in it.
void glimmora_page_leave_full_screen();
// The simulated clock stands still after `ticks` ticks, waiting for more.
void glimmora_page_idle(int ticks);
// Gives the browser its turn until the page wakes the program (shown
// again, played, full screen entered or left, input, ticks granted).
void glimmora_page_sleep();
// Gives the browser its turn and goes on as soon as it has had it: a task
// of its own, without a timer's delay.
void glimmora_page_yield();
// Says on the page, in plain words, why the saver cannot go on.
void glimmora_page_trouble(const char* text);
}
