// Uses every name the platform layer declares, with the values the program
// relies on. It builds against our own declarations here and, in the
// cross-compile check, against the real Windows headers: both passing proves
// the two sides agree.
#include "platform/platform.h"

#include <cstddef>

// Values.
static_assert(WM_CREATE == 0x0001 && WM_DESTROY == 0x0002 && WM_SETTEXT == 0x000C, "messages");
static_assert(WM_PAINT == 0x000F && WM_CLOSE == 0x0010 && WM_QUIT == 0x0012, "messages");
static_assert(WM_ERASEBKGND == 0x0014 && WM_SHOWWINDOW == 0x0018, "messages");
static_assert(WM_ACTIVATEAPP == 0x001C && WM_SETCURSOR == 0x0020 && WM_HELP == 0x0053, "messages");
static_assert(WM_CONTEXTMENU == 0x007B && WM_KEYDOWN == 0x0100 && WM_SYSKEYDOWN == 0x0104,
              "messages");
static_assert(WM_SYSCOMMAND == 0x0112 && WM_TIMER == 0x0113 && WM_MOUSEMOVE == 0x0200, "messages");
static_assert(WM_LBUTTONDOWN == 0x0201 && WM_RBUTTONDOWN == 0x0204 && WM_MBUTTONDOWN == 0x0207,
              "messages");
// Messages from 0x8000 up to 0xBFFF are left to applications, so a private message built on WM_APP
// cannot collide with the system ones checked above.
static_assert(WM_APP == 0x8000, "the program's own messages");
// The low four bits of each command are zero. WM_SYSCOMMAND uses those bits of wParam internally,
// so a handler must mask with 0xFFF0 before comparing against these values.
static_assert(SC_CLOSE == 0xF060 && SC_NEXTWINDOW == 0xF040 && SC_PREVWINDOW == 0xF050 &&
                  SC_SCREENSAVE == 0xF140,
              "system commands");
// 0x01 + 0x02 + 0x08 + 0x20 = 0x2B. Checking the combined value pins all four flags at once, since
// a wrong bit in one of them changes the result.
static_assert((CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC) == 0x002B, "class style");
// 0x80000000 + 0x10000000 + 0x04000000 + 0x02000000. The cast makes the comparison unsigned
// whatever type a header gives WS_POPUP, whose top bit would make a signed 32-bit value negative.
static_assert((DWORD)(WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN) == 0x96000000u,
              "full-screen style");
static_assert((DWORD)(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) == 0x52000000u, "preview style");
static_assert(WS_EX_TOPMOST == 0x00000008, "topmost");
static_assert(SM_CXSCREEN == 0 && SM_CYSCREEN == 1, "metrics");
static_assert(MB_OK == 0 && IDOK == 1 && SW_SHOWDEFAULT == 10, "boxes and show");
static_assert(BLACK_BRUSH == 4, "stock brush");
static_assert(FW_DONTCARE == 0 && ANSI_CHARSET == 0 && OUT_DEFAULT_PRECIS == 0 &&
                  CLIP_DEFAULT_PRECIS == 0 && NONANTIALIASED_QUALITY == 3,
              "font");
static_assert((FIXED_PITCH | FF_DONTCARE) == 1, "font pitch");
// A real COLORREF keeps its top byte zero, so all ones cannot be mistaken for a colour.
static_assert(CLR_INVALID == 0xFFFFFFFF, "invalid colour");

// 0x40 + 0x10 + 0x01.
static_assert((DDSCL_ALLOWMODEX | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) == 0x51, "cooperation");
static_assert(DDSCL_NORMAL == 8, "cooperation");
static_assert((DDSD_CAPS | DDSD_BACKBUFFERCOUNT) == 0x21, "description flags");
static_assert(DDSD_HEIGHT == 2 && DDSD_WIDTH == 4 && DDSD_PITCH == 8 && DDSD_PIXELFORMAT == 0x1000,
              "description flags");
// 0x200 + 0x10 + 0x08.
static_assert((DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX) == 0x218, "caps");
static_assert(DDSCAPS_BACKBUFFER == 4 && DDSCAPS_FRONTBUFFER == 0x20, "caps");
static_assert(DDPF_PALETTEINDEXED8 == 0x20 && DDPF_RGB == 0x40, "pixel format");
static_assert(DDPCAPS_8BIT == 4 && DDPCAPS_ALLOW256 == 0x40, "palette caps");
static_assert(DDFLIP_WAIT == 1 && DDWAITVB_BLOCKBEGIN == 1, "wait flags");
static_assert(DDWAITVB_BLOCKBEGINEVENT == 2 && DDWAITVB_BLOCKEND == 4, "wait flags");

static_assert(DD_OK == 0 && S_OK == 0, "success");
// HRESULT is signed and failure codes have the top bit set, so they are negative; the cast to
// DWORD lets them be compared with the unsigned hexadecimal form.
static_assert((DWORD)E_NOTIMPL == 0x80004001u && (DWORD)E_NOINTERFACE == 0x80004002u &&
                  (DWORD)E_FAIL == 0x80004005u,
              "COM codes");
static_assert((DWORD)CO_E_NOTINITIALIZED == 0x800401F0u && (DWORD)E_OUTOFMEMORY == 0x8007000Eu &&
                  (DWORD)E_INVALIDARG == 0x80070057u,
              "COM codes");
// These DirectDraw names are aliases of COM codes, not values of DirectDraw's own facility. A
// switch that lists both names of a pair would not compile, because the case labels repeat.
static_assert(DDERR_UNSUPPORTED == E_NOTIMPL && DDERR_GENERIC == E_FAIL &&
                  DDERR_NOTINITIALIZED == CO_E_NOTINITIALIZED &&
                  DDERR_OUTOFMEMORY == E_OUTOFMEMORY && DDERR_INVALIDPARAMS == E_INVALIDARG,
              "shared codes");
// 540 is 0x21C, placed in the low 16 bits under 0x8876: the failure bit plus facility 0x876. The
// same number returns below as DDERR_WASSTILLDRAWING.
static_assert((DWORD)MAKE_DDHRESULT(540) == 0x8876021Cu, "facility");

// The # operator takes the argument unexpanded, so a failing check prints the DDERR name and not
// its number. The semicolon is part of the macro, which is why the uses below have none. Adding n
// equals or-ing it in, because each n here fits in 16 bits.
#define CHECK_DD(name, n) static_assert((DWORD)(name) == 0x88760000u + (n), #name);
// The second argument is the decimal code inside the facility: 5 here stands for 0x88760005.
CHECK_DD(DDERR_ALREADYINITIALIZED, 5)
CHECK_DD(DDERR_CANNOTATTACHSURFACE, 10)
CHECK_DD(DDERR_CANNOTDETACHSURFACE, 20)
CHECK_DD(DDERR_CURRENTLYNOTAVAIL, 40)
CHECK_DD(DDERR_EXCEPTION, 55)
CHECK_DD(DDERR_HEIGHTALIGN, 90)
CHECK_DD(DDERR_INCOMPATIBLEPRIMARY, 95)
CHECK_DD(DDERR_INVALIDCAPS, 100)
CHECK_DD(DDERR_INVALIDCLIPLIST, 110)
CHECK_DD(DDERR_INVALIDMODE, 120)
CHECK_DD(DDERR_INVALIDOBJECT, 130)
CHECK_DD(DDERR_INVALIDPIXELFORMAT, 145)
CHECK_DD(DDERR_INVALIDRECT, 150)
CHECK_DD(DDERR_LOCKEDSURFACES, 160)
CHECK_DD(DDERR_NO3D, 170)
CHECK_DD(DDERR_NOALPHAHW, 180)
CHECK_DD(DDERR_NOCLIPLIST, 205)
CHECK_DD(DDERR_NOCOLORCONVHW, 210)
CHECK_DD(DDERR_NOCOOPERATIVELEVELSET, 212)
CHECK_DD(DDERR_NOCOLORKEY, 215)
CHECK_DD(DDERR_NOCOLORKEYHW, 220)
CHECK_DD(DDERR_NODIRECTDRAWSUPPORT, 222)
CHECK_DD(DDERR_NOEXCLUSIVEMODE, 225)
CHECK_DD(DDERR_NOFLIPHW, 230)
CHECK_DD(DDERR_NOGDI, 240)
CHECK_DD(DDERR_NOMIRRORHW, 250)
CHECK_DD(DDERR_NOTFOUND, 255)
CHECK_DD(DDERR_NOOVERLAYHW, 260)
CHECK_DD(DDERR_NORASTEROPHW, 280)
CHECK_DD(DDERR_NOROTATIONHW, 290)
CHECK_DD(DDERR_NOSTRETCHHW, 310)
CHECK_DD(DDERR_NOT4BITCOLOR, 316)
CHECK_DD(DDERR_NOT4BITCOLORINDEX, 317)
CHECK_DD(DDERR_NOT8BITCOLOR, 320)
CHECK_DD(DDERR_NOTEXTUREHW, 330)
CHECK_DD(DDERR_NOVSYNCHW, 335)
CHECK_DD(DDERR_NOZBUFFERHW, 340)
CHECK_DD(DDERR_NOZOVERLAYHW, 350)
CHECK_DD(DDERR_OUTOFCAPS, 360)
CHECK_DD(DDERR_OUTOFVIDEOMEMORY, 380)
CHECK_DD(DDERR_OVERLAYCANTCLIP, 382)
CHECK_DD(DDERR_OVERLAYCOLORKEYONLYONEACTIVE, 384)
CHECK_DD(DDERR_PALETTEBUSY, 387)
CHECK_DD(DDERR_COLORKEYNOTSET, 400)
CHECK_DD(DDERR_SURFACEALREADYATTACHED, 410)
CHECK_DD(DDERR_SURFACEALREADYDEPENDENT, 420)
CHECK_DD(DDERR_SURFACEBUSY, 430)
CHECK_DD(DDERR_CANTLOCKSURFACE, 435)
CHECK_DD(DDERR_SURFACEISOBSCURED, 440)
CHECK_DD(DDERR_SURFACELOST, 450)
CHECK_DD(DDERR_SURFACENOTATTACHED, 460)
CHECK_DD(DDERR_TOOBIGHEIGHT, 470)
CHECK_DD(DDERR_TOOBIGSIZE, 480)
CHECK_DD(DDERR_TOOBIGWIDTH, 490)
CHECK_DD(DDERR_UNSUPPORTEDFORMAT, 510)
CHECK_DD(DDERR_UNSUPPORTEDMASK, 520)
CHECK_DD(DDERR_VERTICALBLANKINPROGRESS, 537)
CHECK_DD(DDERR_WASSTILLDRAWING, 540)
CHECK_DD(DDERR_XALIGN, 560)
CHECK_DD(DDERR_INVALIDDIRECTDRAWGUID, 561)
CHECK_DD(DDERR_DIRECTDRAWALREADYCREATED, 562)
CHECK_DD(DDERR_NODIRECTDRAWHW, 563)
CHECK_DD(DDERR_PRIMARYSURFACEALREADYEXISTS, 564)
CHECK_DD(DDERR_NOEMULATION, 565)
CHECK_DD(DDERR_REGIONTOOSMALL, 566)
CHECK_DD(DDERR_CLIPPERISUSINGHWND, 567)
CHECK_DD(DDERR_NOCLIPPERATTACHED, 568)
CHECK_DD(DDERR_NOHWND, 569)
CHECK_DD(DDERR_HWNDSUBCLASSED, 570)
CHECK_DD(DDERR_HWNDALREADYSET, 571)
CHECK_DD(DDERR_NOPALETTEATTACHED, 572)
CHECK_DD(DDERR_NOPALETTEHW, 573)
CHECK_DD(DDERR_BLTFASTCANTCLIP, 574)
CHECK_DD(DDERR_NOBLTHW, 575)
CHECK_DD(DDERR_NODDROPSHW, 576)
CHECK_DD(DDERR_OVERLAYNOTVISIBLE, 577)
CHECK_DD(DDERR_NOOVERLAYDEST, 578)
CHECK_DD(DDERR_INVALIDPOSITION, 579)
CHECK_DD(DDERR_NOTAOVERLAYSURFACE, 580)
CHECK_DD(DDERR_EXCLUSIVEMODEALREADYSET, 581)
CHECK_DD(DDERR_NOTFLIPPABLE, 582)
CHECK_DD(DDERR_CANTDUPLICATE, 583)
CHECK_DD(DDERR_NOTLOCKED, 584)
CHECK_DD(DDERR_CANTCREATEDC, 585)
CHECK_DD(DDERR_NODC, 586)
CHECK_DD(DDERR_WRONGMODE, 587)
CHECK_DD(DDERR_IMPLICITLYCREATED, 588)
CHECK_DD(DDERR_NOTPALETTIZED, 589)
CHECK_DD(DDERR_UNSUPPORTEDMODE, 590)
CHECK_DD(DDERR_NOMIPMAPHW, 591)
CHECK_DD(DDERR_INVALIDSURFACETYPE, 592)
CHECK_DD(DDERR_NOOPTIMIZEHW, 600)
CHECK_DD(DDERR_NOTLOADED, 601)
CHECK_DD(DDERR_DCALREADYCREATED, 620)
CHECK_DD(DDERR_NONONLOCALVIDMEM, 630)
CHECK_DD(DDERR_CANTPAGELOCK, 640)
CHECK_DD(DDERR_CANTPAGEUNLOCK, 660)
CHECK_DD(DDERR_NOTPAGELOCKED, 680)
CHECK_DD(DDERR_MOREDATA, 690)
CHECK_DD(DDERR_VIDEONOTACTIVE, 695)
CHECK_DD(DDERR_DEVICEDOESNTOWNSURFACE, 699)
#undef CHECK_DD

// Types and records.
static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(DWORD) == 4, "integers");
// On 64-bit Linux a plain long has 8 bytes, so LONG and ULONG cannot simply be long there; a wider
// LONG would also shift the fields of RECT, POINT and DDSURFACEDESC.
static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(UINT) == 4, "integers");
static_assert(sizeof(BOOL) == 4 && sizeof(HRESULT) == 4 && sizeof(COLORREF) == 4, "integers");
static_assert(sizeof(ATOM) == 2, "atom");
// Messages carry pointers in these parameters, as WM_CREATE does with its CREATESTRUCTA, so they
// must grow with the pointer size or an address would be cut.
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*) &&
                  sizeof(LRESULT) == sizeof(void*),
              "message parameters");
static_assert(sizeof(UINT_PTR) == sizeof(void*) && sizeof(LONG_PTR) == sizeof(void*) &&
                  sizeof(ULONG_PTR) == sizeof(void*) && sizeof(DWORD_PTR) == sizeof(void*),
              "pointer-sized integers");
// Size alone does not settle the type: an unsigned HRESULT would also have 4 bytes, yet a test for
// failure by "less than zero" would then never succeed.
static_assert((HRESULT)-1 < 0 && (LONG)-1 < 0 && (LPARAM)-1 < 0, "signed types");
static_assert((DWORD)-1 > 0 && (WPARAM)-1 > 0, "unsigned types");
static_assert(sizeof(PALETTEENTRY) == 4, "palette entry");
// Red comes first in memory. Palettes are handed over as whole arrays of these records, so a
// swapped member would still build but exchange colours.
static_assert(offsetof(PALETTEENTRY, peRed) == 0 && offsetof(PALETTEENTRY, peGreen) == 1 &&
                  offsetof(PALETTEENTRY, peBlue) == 2 && offsetof(PALETTEENTRY, peFlags) == 3,
              "palette entry order");
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(GUID) == 16, "records");
static_assert(sizeof(DDSCAPS) == 4 && sizeof(DDCOLORKEY) == 8 && sizeof(DDPIXELFORMAT) == 32,
              "DirectDraw records");
// With 4-byte pointers the members add up to 108 bytes. With 8-byte pointers lpSurface moves from
// 36 to 40 and takes 8 bytes, bringing the end to 116, which is rounded up to 120 so that the
// pointer stays aligned in arrays.
static_assert(sizeof(DDSURFACEDESC) == (sizeof(void*) == 4 ? 108 : 120), "surface description");
// Pitch and linear size are one union: both names read the same four bytes.
static_assert(offsetof(DDSURFACEDESC, lPitch) == 16 && offsetof(DDSURFACEDESC, dwLinearSize) == 16,
              "pitch");
static_assert(offsetof(DDSURFACEDESC, dwBackBufferCount) == 20, "back buffer count");
// Three names for one union again; writing one of these counts overwrites the other two.
static_assert(offsetof(DDSURFACEDESC, dwMipMapCount) == 24 &&
                  offsetof(DDSURFACEDESC, dwZBufferBitDepth) == 24 &&
                  offsetof(DDSURFACEDESC, dwRefreshRate) == 24,
              "counts");
// The members before it end at byte 36. An 8-byte pointer needs an address divisible by 8, so four
// bytes of padding push it to 40.
static_assert(offsetof(DDSURFACEDESC, lpSurface) == (sizeof(void*) == 4 ? 36 : 40), "memory");
// Red sits in the lowest byte: 0 + (200 << 8) + (10 << 16) is 0x0AC800, the reverse of the usual
// RRGGBB order.
static_assert(RGB(0, 200, 10) == 0x0AC800 && RGB(255, 255, 255) == 0x00FFFFFF, "colours");
static_assert(GetRValue(0x0AC800) == 0 && GetGValue(0x0AC800) == 200 && GetBValue(0x0AC800) == 10,
              "colour parts");
static_assert(LOWORD(0x12345678) == 0x5678 && HIWORD(0x12345678) == 0x1234, "words");
static_assert(LOBYTE(0x1234) == 0x34 && MAKEWORD(0x34, 0x12) == 0x1234, "bytes");
// The low word is the first argument, as with the low byte in MAKEWORD.
static_assert(MAKELONG(0x5678, 0x1234) == 0x12345678, "long");
static_assert(TRUE == 1 && FALSE == 0, "truth");

namespace {

// Assigning this function to lpfnWndProc and to a WNDPROC below builds only if the return type,
// the parameters and the calling convention all match the declared pointer type.
LRESULT CALLBACK UsesEveryNameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

void CALLBACK UsesEveryNameTimerProc(HWND, UINT, UINT_PTR, DWORD) {}

}  // namespace

// Never called: it only has to build (and, natively, link).
int UsesEveryName() {
    // Collects results so that the calls and members count as used. The total itself has no
    // meaning.
    int sum = 0;
    HINSTANCE instance = GetModuleHandleA(NULL);
    // The braces zero every member, so nothing indeterminate reaches RegisterClassA.
    WNDCLASSA windowClass{};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = UsesEveryNameWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    // MAKEINTRESOURCE hides a small integer in a string pointer. The result is an identifier and
    // must not be read as text.
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCE(100));
    windowClass.hCursor = NULL;
    // GetStockObject returns the general HGDIOBJ, hence the cast. Stock objects belong to the
    // system and need no deletion.
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass.lpszMenuName = NULL;
    windowClass.lpszClassName = "WindowsScreenSaverClass";
    // Registration has to come before CreateWindowExA, which looks the class up by this name. An
    // atom of 0 means failure.
    ATOM atom = RegisterClassA(&windowClass);
    sum += atom;
    (void)MAKEINTRESOURCEA(2003);

    HWND window = CreateWindowExA(WS_EX_TOPMOST, "WindowsScreenSaverClass", "Screen Saver",
                                  WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                  NULL, NULL, instance, NULL);
    HWND found = FindWindowA("WindowsScreenSaverClass", "Screen Saver");
    if (found && IsWindow(found)) sum += SetForegroundWindow(found);
    sum += GetParent(window) != NULL;
    RECT rect{};
    LPRECT rectPointer = &rect;
    sum += GetClientRect(window, rectPointer);
    sum += rect.left + rect.top + rect.right + rect.bottom;
    // A null pointer made from an integer the way a WM_CREATE handler makes its pointer from
    // lParam. The block below is therefore skipped when run, but its member names and types are
    // still compiled.
    CREATESTRUCTA* create = reinterpret_cast<CREATESTRUCTA*>(LPARAM(0));
    if (create) {
        sum += create->cx + create->cy + create->x + create->y + (int)create->style;
        sum += create->hwndParent == NULL && create->hInstance == NULL && create->hMenu == NULL;
        sum += create->lpCreateParams == NULL && create->lpszName && create->lpszClass &&
               create->dwExStyle;
    }

    // With a window and no callback the timer arrives as WM_TIMER, carrying the id chosen here,
    // 200.
    UINT_PTR timer = SetTimer(window, 200, 30, NULL);
    sum += LOWORD(timer) + HIWORD(timer);
    // Without a window the id passed in is ignored and the system picks one, so the return value
    // is the only way to know it.
    sum += (int)SetTimer(NULL, 0, 30, UsesEveryNameTimerProc);
    sum += KillTimer(window, 200);
    // MAKELPARAM puts its first argument in the low word: (1, 2) gives 0x00020001.
    sum += PostMessageA(window, WM_CLOSE, 0, MAKELPARAM(1, 2));
    sum += PostMessageA(window, WM_CONTEXTMENU, MAKEWPARAM(1, 2), 0);
    MSG msg{};
    LPMSG msgPointer = &msg;
    // GetMessageA returns zero when it takes WM_QUIT off the queue, and that ends the loop.
    while (GetMessageA(msgPointer, NULL, 0, 0)) {
        // Must precede the dispatch: it turns key presses into character messages, posted to the
        // queue for a later turn of the loop.
        TranslateMessage(&msg);
        sum += (int)DispatchMessageA(&msg);
        sum += (int)msg.time + msg.pt.x + msg.pt.y + (msg.hwnd == window) + (int)msg.lParam;
    }
    // After WM_QUIT, msg.wParam holds the exit code given to PostQuitMessage, so this passes the
    // same code on.
    PostQuitMessage((int)msg.wParam);
    sum += (int)msg.message;

    SetCursor(NULL);
    HDC dc = GetDC(window);
    HFONT font = CreateFontA(24, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_DONTCARE,
                             "Arial");
    // Text is drawn with whatever font is selected in the device context, so this has to happen
    // before TextOutA.
    SelectObject(dc, font);
    COLORREF previous = SetBkColor(dc, RGB(0, 0, 0));
    previous += SetTextColor(dc, RGB(0, 200, 10));
    sum += previous == CLR_INVALID;
    // The last argument is the length, 10 for "glimmora 2". TextOutA goes by this count and not by
    // the terminator, so text and count must change together.
    sum += TextOutA(dc, 18, 42, "glimmora 2", 10);
    sum += FillRect(dc, &rect, (HBRUSH)GetStockObject(BLACK_BRUSH));
    sum += ReleaseDC(window, dc);
    sum += DestroyWindow(window);
    sum += MessageBoxA(NULL, "text", "caption", MB_OK) == IDOK;

    LPSTR commandLine = GetCommandLineA();
    // Builds only if LPCSTR is the const form of the same character pointer as LPSTR.
    LPCSTR constLine = commandLine;
    sum += *CharNextA(constLine);
    Sleep(0);
    OutputDebugStringA("debug");
    DWORD now = timeGetTime();
    sum += (int)now;
    BYTE bytes[4];
    // The array starts indeterminate; without this, reading bytes[0] next would be undefined.
    ZeroMemory(bytes, sizeof bytes);
    sum += bytes[0];

    HICON icon = NULL;
    // No cast: cursors and icons must share one handle type, or convert implicitly, for this to
    // build.
    HCURSOR cursor = icon;
    HMENU menu = NULL;
    HGDIOBJ object = NULL;
    HANDLE handle = NULL;
    LPVOID nothing = NULL;
    LPSTR text = NULL;
    ULONG count = 0;
    GUID guid{};
    sum += (cursor == NULL) + (menu == NULL) + (object == NULL) + (handle == NULL) +
           (nothing == NULL) + (text == NULL) + (int)count + (int)guid.Data1 + guid.Data2 +
           guid.Data3 + guid.Data4[0];
    WNDPROC procedure = UsesEveryNameWindowProc;
    TIMERPROC timerProcedure = UsesEveryNameTimerProc;
    sum += procedure != NULL && timerProcedure != NULL;
    POINT point{};
    sum += point.x;
    LONG_PTR longPointer = 0;
    ULONG_PTR unsignedPointer = 0;
    DWORD_PTR dwordPointer = 0;
    sum += (int)(longPointer + unsignedPointer + dwordPointer);

    LPDIRECTDRAW ddraw = NULL;
    LPDIRECTDRAWSURFACE primary = NULL;
    LPDIRECTDRAWSURFACE back = NULL;
    LPDIRECTDRAWPALETTE palette = NULL;
    PALETTEENTRY entries[256] = {};
    LPPALETTEENTRY entryPointer = entries;
    // A null first argument selects the active display driver. The interface pointer is usable
    // only on success, so the early return keeps the method calls below from going through a null
    // pointer.
    HRESULT result = DirectDrawCreate(NULL, &ddraw, NULL);
    if (result != DD_OK) return sum;
    // Comes before the mode change and the flipping surface, since both depend on exclusive
    // full-screen access.
    result =
        ddraw->SetCooperativeLevel(window, DDSCL_ALLOWMODEX | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    result = ddraw->SetDisplayMode(640, 480, 8);
    DDSURFACEDESC description{};
    LPDDSURFACEDESC descriptionPointer = &description;
    // DirectDraw checks dwSize to recognise the structure, so it must be filled in before the
    // description is passed.
    description.dwSize = sizeof(description);
    // Names the members that hold valid input, here ddsCaps and dwBackBufferCount; the others are
    // not read.
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    description.dwBackBufferCount = 1;
    result = ddraw->CreateSurface(descriptionPointer, &primary, NULL);
    DDSCAPS caps{};
    LPDDSCAPS capsPointer = &caps;
    // Tells GetAttachedSurface which surface of the flipping chain to look for.
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    result = primary->GetAttachedSurface(capsPointer, &back);
    result = ddraw->CreatePalette(DDPCAPS_8BIT, entryPointer, &palette, NULL);
    result = primary->SetPalette(palette);
    // Fills the description in with the surface's memory address and pitch, which the pixel write
    // relies on. The address is valid only until Unlock.
    result = primary->Lock(NULL, &description, 0, NULL);
    BYTE* pixels = static_cast<BYTE*>(description.lpSurface);
    // Row 1, column 2, at one byte per pixel. Rows are lPitch bytes apart, which may be more than
    // the width: a pitch of 1024 puts this pixel at byte 1026, not 642.
    pixels[description.lPitch * 1 + 2] = 7;
    sum +=
        (int)(description.dwWidth + description.dwHeight + description.dwFlags +
              description.dwLinearSize + description.dwMipMapCount + description.dwZBufferBitDepth +
              description.dwRefreshRate + description.dwAlphaBitDepth + description.dwReserved);
    sum += (int)(description.ddckCKDestOverlay.dwColorSpaceLowValue +
                 description.ddckCKDestBlt.dwColorSpaceHighValue +
                 description.ddckCKSrcOverlay.dwColorSpaceLowValue +
                 description.ddckCKSrcBlt.dwColorSpaceHighValue);
    const DDPIXELFORMAT& format = description.ddpfPixelFormat;
    sum +=
        (int)(format.dwSize + format.dwFlags + format.dwFourCC + format.dwRGBBitCount +
              format.dwRBitMask + format.dwGBitMask + format.dwBBitMask + format.dwRGBAlphaBitMask);
    // The surface must be unlocked before the flip; a locked one cannot be flipped.
    result = primary->Unlock(NULL);
    // DDFLIP_WAIT makes the call retry while the hardware is busy instead of returning
    // DDERR_WASSTILLDRAWING.
    result = primary->Flip(NULL, DDFLIP_WAIT);
    result = ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, NULL);
    result = palette->SetEntries(0, 0, 256, entries);
    result = palette->GetEntries(0, 0, 256, entries);
    HDC surfaceDc = NULL;
    // The release is tied to success: the surface stays locked while its device context is held,
    // and after a failure there is none to give back.
    if (back->GetDC(&surfaceDc) == DD_OK) back->ReleaseDC(surfaceDc);
    result = ddraw->FlipToGDISurface();
    LPDIRECTDRAWSURFACE gdiSurface = NULL;
    LPDIRECTDRAWPALETTE gdiPalette = NULL;
    // Each getter that succeeds adds a reference for the caller, so the palette and then the
    // surface are released here.
    if (ddraw->GetGDISurface(&gdiSurface) == DD_OK) {
        if (gdiSurface->GetPalette(&gdiPalette) == DD_OK) gdiPalette->Release();
        gdiSurface->Release();
    }
    // The implicit conversion builds only if the palette interface derives from IUnknown. AddRef
    // and Release then balance, leaving the count as it was.
    IUnknown* unknown = palette;
    unknown->AddRef();
    sum += (int)unknown->Release();
    sum += (int)palette->Release() + (int)primary->Release() + (int)ddraw->Release();
    // Only the last HRESULT, from FlipToGDISurface, is left in result; each assignment replaced
    // the one before.
    return sum + (int)result;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand) {
    (void)instance;
    (void)previousInstance;
    (void)commandLine;
    // The comparison happens at run time, so UsesEveryName stays referenced and the linker has to
    // resolve each function it calls. An ordinary start does not pass this value and returns 0.
    if (showCommand == -12345) ExitProcess((UINT)UsesEveryName());
    return 0;
}
