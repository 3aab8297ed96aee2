// The one header program code includes for the system it runs on.
//
// On Windows these are the real Win32, multimedia and DirectDraw declarations.
// Everywhere else they are our own declarations of exactly the subset the
// program calls, with the same names, signatures, members and values, so the
// same source builds for both.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>
#include <ddraw.h>
#else
#include "platform/api/WinTypes.h"
#include "platform/api/WinUser.h"
#include "platform/api/WinGdi.h"
#include "platform/api/WinKernel.h"
#include "platform/api/Multimedia.h"
#include "platform/api/DirectDrawErrors.h"
#include "platform/api/DirectDraw.h"
#endif
