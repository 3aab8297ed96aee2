// Reads a fuzzer's bytes as numbers; past the end every read is 0.
#pragma once

#include <cstddef>
#include <cstdint>

// Aborts with a message: the fuzzer keeps the input that led here.
[[noreturn]] void FuzzFailure(const char* what);

class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }

    uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }

    // Little-endian, `bytes` bytes (at most 8).
    uint64_t Bytes(int bytes) {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(U8()) << (8 * i);
        return value;
    }
    uint32_t U32() { return static_cast<uint32_t>(Bytes(4)); }
    uint64_t U64() { return Bytes(8); }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
