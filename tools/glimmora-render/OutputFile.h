// A file that appears under its name only when completely written: the bytes
// go to a temporary file beside the target, which Commit renames over it.
// Until then an existing file of that name is untouched, and a file that is
// never committed (an error, an early return) is removed again.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the temporary file in the target's folder; a target that is
    // an existing folder is refused at once. On failure returns false and
    // sets *error to one line naming the path and the reason.
    bool Open(const std::string& path, std::string* error);

    // The target's path, as given to Open.
    const std::string& Path() const { return path_; }

    // The stream to write to, valid between Open and Commit.
    FILE* Stream() const { return stream_; }

    // Flushes, closes and renames the temporary file to the target. On
    // failure removes it, returns false and sets *error.
    bool Commit(std::string* error);

  private:
    void Discard();

    std::string path_;
    std::string tempPath_;
    FILE* stream_ = nullptr;
};
