// Every platform call can be watched: an observer (the test bench) sees each
// call with its arguments and result, in the order the calls were made (a
// call made from inside another one, such as the window procedure's calls
// during CreateWindowExA, comes after it), and may answer a call itself with
// a chosen result instead of letting it run. Without an observer this costs
// one test of a pointer per call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/api/WinTypes.h"

namespace glimmora::platform {

struct CallRecord {
    std::string name;    // "SetTimer", "IDirectDrawSurface::Lock", ...
    std::string object;  // the object a method was called on ("primary", "back", ...), else ""
    std::vector<std::string> args;  // decimal numbers, "NULL", "0x..." pointers, "\"text\""
    long long result = 0;           // HRESULT, BOOL, handle or value; 0 for void calls

    // "object.name(arg, ...) = result"
    std::string ToString() const;
};

class CallObserver {
  public:
    // A call begins. Returning true with *result set answers the call with
    // that result, and the call does nothing else. The token names the call
    // in End.
    virtual bool Begin(const CallRecord& call, long long* result, std::size_t* token) = 0;
    // The call ended with this result.
    virtual void End(std::size_t token, long long result) = 0;

  protected:
    ~CallObserver() = default;
};

void SetCallObserver(CallObserver* observer);

// Formats a handle or pointer as the records show it.
std::string FormatPointer(const void* pointer);

// One call being made: collects its arguments, then Intercepted() (or, for a
// call that cannot be answered by the observer, Finish()) reports it.
class TracedCall {
  public:
    explicit TracedCall(const char* name, const std::string& object = std::string());
    TracedCall(const TracedCall&) = delete;
    TracedCall& operator=(const TracedCall&) = delete;

    TracedCall& Int(long long value);
    TracedCall& Text(const char* text);
    TracedCall& TextN(const char* text, int length);
    TracedCall& Pointer(const void* pointer);

    // Reports the start of the call. True when the observer answers it: the
    // caller then returns Finish(its result type from *result) at once.
    bool Intercepted(long long* result);

    // Reports the end of the call with its result and hands the result back.
    template <typename T>
    T Finish(T result) {
        End(ToNumber(result));
        return result;
    }
    void Finish() { End(0); }

    template <typename T>
    static long long ToNumber(T value) {
        if constexpr (std::is_pointer_v<T>) {
            return static_cast<long long>(reinterpret_cast<std::uintptr_t>(value));
        } else {
            return static_cast<long long>(value);
        }
    }

    template <typename T>
    static T FromNumber(long long value) {
        if constexpr (std::is_pointer_v<T>) {
            return reinterpret_cast<T>(static_cast<std::uintptr_t>(value));
        } else {
            return static_cast<T>(value);
        }
    }

  private:
    void End(long long result);

    bool active_;
    bool begun_ = false;
    std::size_t token_ = 0;
    CallRecord record_;
};

}  // namespace glimmora::platform
