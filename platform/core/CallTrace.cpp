/*
 * Turns a platform call into a text record and reports it to the process's single observer, which
 * may answer the call in its place. Whether a call is recorded is settled when its TracedCall is
 * built, so an observer set midway sees nothing of it. Begin goes out at most once, from
 * Intercepted or else from End, and the token it yields ties the later result to the record.
 */
#include "platform/core/CallTrace.h"

#include <cstdio>

namespace glimmora::platform {

namespace {
CallObserver* observer = nullptr;
}  // namespace

void SetCallObserver(CallObserver* newObserver) {
    observer = newObserver;
}

std::string FormatPointer(const void* pointer) {
    if (pointer == nullptr) return "NULL";
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
    return text;
}

std::string CallRecord::ToString() const {
    std::string text = object.empty() ? name : object + "." + name;
    text += "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += args[i];
    }
    text += ") = " + std::to_string(result);
    return text;
}

TracedCall::TracedCall(const char* name, const std::string& object) : active_(observer != nullptr) {
    if (active_) {
        record_.name = name;
        record_.object = object;
    }
}

TracedCall& TracedCall::Int(long long value) {
    if (active_) record_.args.push_back(std::to_string(value));
    return *this;
}

TracedCall& TracedCall::Text(const char* text) {
    if (active_) record_.args.push_back(text ? "\"" + std::string(text) + "\"" : "NULL");
    return *this;
}

TracedCall& TracedCall::TextN(const char* text, int length) {
    if (active_) {
        // A negative length would turn into a huge size_t in the string constructor, so such text
        // is shown as a pointer, and null as NULL.
        record_.args.push_back(text && length >= 0 ? "\"" + std::string(text, length) + "\""
                                                   : FormatPointer(text));
    }
    return *this;
}

TracedCall& TracedCall::Pointer(const void* pointer) {
    if (active_) record_.args.push_back(FormatPointer(pointer));
    return *this;
}

bool TracedCall::Intercepted(long long* result) {
    // The observer is tested again because it may have been removed since the constructor ran.
    if (!active_ || observer == nullptr || begun_) return false;
    begun_ = true;
    return observer->Begin(record_, result, &token_);
}

void TracedCall::End(long long result) {
    if (!active_ || observer == nullptr) return;
    if (!begun_) {
        // The call has already run by now, so an answer from the observer comes too late and is
        // dropped.
        long long ignored = 0;
        begun_ = true;
        observer->Begin(record_, &ignored, &token_);
    }
    observer->End(token_, result);
}

}  // namespace glimmora::platform
