/*
 * Wraps a POSIX descriptor in a movable owner and builds whole-file reading, capped reading and
 * crash-safe saving on it. Transfers loop over EINTR and short counts, so a shorter result means
 * end of file or an error. A save writes a temporary beside the target, flushes and closes it,
 * renames it over the target and then flushes the folder. RemoveLeftTemporaries clears temporaries
 * that an interrupted save left behind.
 */
#include "platform/posixfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

namespace platform {

PosixFile::~PosixFile() {
    Close();
}

PosixFile::PosixFile(PosixFile&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool PosixFile::OpenRead(const std::string& path) {
    Close();
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return false;
    struct stat st {};
    // open succeeds on a folder for reading, so this mode check is what refuses folders.
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        Close();
        return false;
    }
    return true;
}

bool PosixFile::Create(const std::string& path) {
    Close();
    do {
        // The 0644 mode applies only when the file is new, and the process umask narrows it.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (fd_ < 0 && errno == EINTR);
    return fd_ >= 0;
}

size_t PosixFile::Read(void* buffer, size_t n) {
    if (fd_ < 0) return 0;
    auto* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd_, p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        // Zero from read is end of file, and any other negative result is an error; both end the
        // loop with the count so far.
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

size_t PosixFile::Write(const void* buffer, size_t n) {
    if (fd_ < 0) return 0;
    const auto* p = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::write(fd_, p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

size_t PosixFile::ReadAt(void* buffer, size_t n, int64_t offset) {
    if (fd_ < 0 || offset < 0) return 0;
    auto* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t r =
            ::pread(fd_, p + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

bool PosixFile::Seek(int64_t offset) {
    if (fd_ < 0 || offset < 0) return false;
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

int64_t PosixFile::Position() const {
    if (fd_ < 0) return -1;
    return ::lseek(fd_, 0, SEEK_CUR);
}

std::optional<int64_t> PosixFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_size);
}

bool PosixFile::SetMode(unsigned mode) {
    return fd_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode)) == 0;
}

bool PosixFile::Sync() {
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

bool PosixFile::Close() {
    if (fd_ < 0) return false;
    const int r = ::close(fd_);
    // The descriptor is forgotten even when close fails, so it is never closed twice.
    fd_ = -1;
    return r == 0;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    PosixFile f;
    if (!f.OpenRead(path)) return std::nullopt;
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const size_t n = f.Read(chunk, sizeof chunk);
        bytes.append(chunk, n);
        if (n < sizeof chunk) break;
    }
    return bytes;
}

BoundedRead ReadFileUpTo(const std::string& path, size_t maxBytes) {
    BoundedRead result;
    PosixFile f;
    if (!f.OpenRead(path)) return result;
    // A size known beforehand costs no reading; a device or a pipe is read
    // one byte past the cap at most.
    if (const std::optional<int64_t> size = f.Size();
        size && static_cast<uint64_t>(*size) > maxBytes) {
        result.tooLarge = true;
        return result;
    }
    std::string bytes;
    char chunk[65536];
    for (;;) {
        // Never asks for more than one byte past the cap: with a 256 KB cap and 64 KB chunks, four
        // full reads bring 262144 bytes and the fifth asks for 1. Getting that byte marks the file
        // too large; getting 0 ends the read.
        const size_t n = f.Read(chunk, std::min(sizeof chunk, maxBytes + 1 - bytes.size()));
        bytes.append(chunk, n);
        if (bytes.size() > maxBytes) {
            result.tooLarge = true;
            return result;
        }
        if (n == 0) break;
    }
    result.bytes = std::move(bytes);
    return result;
}

std::string SizeText(size_t bytes) {
    // Only exact multiples use a larger unit: 262144 is not a multiple of 1048576 but is one of
    // 1024, giving "256 КБ", while 1500 stays in bytes.
    if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " МБ";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " КБ";
    return std::to_string(bytes) + " байт";
}

std::string TooLargeMessage(const std::string& file, size_t maxBytes) {
    return "Файл '" + file + "' не прочитан: он больше " + SizeText(maxBytes) +
           ", такого файла у станции не бывает";
}

namespace {
constexpr std::string_view kTemporarySuffix = ".tmp~";
}  // namespace

std::string TemporaryPathFor(const std::string& path) {
    return path + std::string(kTemporarySuffix);
}

int RemoveLeftTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        // The name must be longer than the suffix, so a file named only ".tmp~" is left alone.
        if (name.size() <= kTemporarySuffix.size() || !name.ends_with(kTemporarySuffix)) continue;
        const std::string path = folder + "/" + std::string(name);
        struct stat st {};
        // lstat keeps symbolic links and folders out; only regular files are unlinked.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    const size_t slash = to.find_last_of('/');
    // The folder keeps its trailing slash, and a bare file name means the current folder.
    const std::string folder = slash == std::string::npos ? "." : to.substr(0, slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);  // best effort: some file systems refuse it on folders
        ::close(dir);
    }
    return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
    const std::string temp = TemporaryPathFor(path);
    PosixFile f;
    if (!f.Create(temp)) return false;
    struct stat old {};
    // The temporary takes the old file's permission bits; with no old file it keeps the ones it
    // was created with.
    if (::stat(path.c_str(), &old) == 0) f.SetMode(old.st_mode & 07777);  // keep its permissions
    const bool written = f.Write(bytes.data(), bytes.size()) == bytes.size() && f.Sync();
    const bool closed = f.Close();
    // On any failure the temporary is removed and the target stays as it was.
    if (!written || !closed || !ReplaceFile(temp, path)) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts, while folders and other
    // kinds do not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform
