// The multimedia clock.
#pragma once

#include "platform/api/WinTypes.h"

// Milliseconds since an arbitrary start, wrapping at 2^32.
DWORD WINAPI timeGetTime(void);
