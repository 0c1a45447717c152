#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A file on a POSIX descriptor. Reads and writes loop over short transfers
// and EINTR, so a count below the one asked means end of file or an error.
class PosixFile {
public:
    PosixFile() = default;
    ~PosixFile();
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    PosixFile(PosixFile&& other) noexcept;
    PosixFile& operator=(PosixFile&& other) noexcept;

    bool OpenRead(const std::string& path);
    // Creates the file or truncates an existing one.
    bool Create(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }

    size_t Read(void* buffer, size_t n);
    size_t Write(const void* buffer, size_t n);
    // Reads at an absolute offset without moving the file position.
    size_t ReadAt(void* buffer, size_t n, int64_t offset);
    bool Seek(int64_t offset);  // absolute
    int64_t Position() const;
    std::optional<int64_t> Size() const;
    bool Sync();
    bool SetMode(unsigned mode);
    bool Close();

private:
    int fd_ = -1;
};

std::optional<std::string> ReadWholeFile(const std::string& path);

// The station's own text files hold a few kilobytes; one of this size is
// not one of them.
inline constexpr size_t kMaxTextFileBytes = size_t{256} << 10;

// A file read whole unless it holds more than `maxBytes`: then nothing is
// read and `tooLarge` says why.
struct BoundedRead {
    std::optional<std::string> bytes;
    bool tooLarge = false;
};
BoundedRead ReadFileUpTo(const std::string& path, size_t maxBytes);
// "1 МБ", "64 КБ": a cap as the operator reads it.
std::string SizeText(size_t bytes);
// What the operator is told about a file beyond its cap.
std::string TooLargeMessage(const std::string& file, size_t maxBytes);

// Removes the temporary files a save interrupted before its rename left in
// `folder` (not below it); the count removed.
int RemoveLeftTemporaries(const std::string& folder);

// Replaces `path` by `bytes` so that a crash leaves either the old file or the
// new one: a temporary file beside it is written, flushed and renamed.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// The temporary name WriteFileAtomic and other savers use beside `path`.
std::string TemporaryPathFor(const std::string& path);

// Renames `from` over `to` and flushes the folder, so the rename survives a crash.
bool ReplaceFile(const std::string& from, const std::string& to);

bool FileExists(const std::string& path);

}  // namespace platform
