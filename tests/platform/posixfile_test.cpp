/*
 * Tests the platform file helpers, each in its own TempFolder: whole-file writes through
 * WriteFileAtomic, whole and bounded reads, positioned reads on an open PosixFile, and removal of
 * files an interrupted save left behind. Writing is also how the other tests make their input
 * files, so later tests depend on the atomic write working.
 */
#include "platform/posixfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>

#include "support/temp_folder.h"

namespace {

TEST(PosixFile, WriteFileAtomicReplacesAndLeavesNoTemporary) {
    testsupport::TempFolder dir;
    const std::string path = dir.File("a.bin");
    ASSERT_TRUE(platform::WriteFileAtomic(path, "first"));
    // The length argument keeps the bytes after the embedded NUL; without it the string would stop
    // at "se".
    ASSERT_TRUE(platform::WriteFileAtomic(path, std::string("se\0cond", 7)));
    EXPECT_EQ(platform::ReadWholeFile(path), std::string("se\0cond", 7));
    EXPECT_FALSE(platform::FileExists(platform::TemporaryPathFor(path)));
}

TEST(PosixFile, AtomicWriteKeepsThePermissions) {
    testsupport::TempFolder dir;
    const std::string path = dir.File("c.ini");
    ASSERT_TRUE(platform::WriteFileAtomic(path, "a"));
    // Once the mode is narrowed to 0600, the second write must carry it over to the replacing
    // file. Masking st_mode with 0777 drops the file-type bits.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(platform::WriteFileAtomic(path, "b"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(PosixFile, FailedAtomicWriteKeepsNothingHalfWritten) {
    testsupport::TempFolder dir;
    // The folder "missing" is never created, so the write fails, and the read confirms that
    // nothing was left at the target.
    EXPECT_FALSE(platform::WriteFileAtomic(dir.File("missing/a.bin"), "x"));
    EXPECT_FALSE(platform::ReadWholeFile(dir.File("missing/a.bin")).has_value());
}

TEST(PosixFile, ReadAtAndSizeDoNotMoveThePosition) {
    testsupport::TempFolder dir;
    const std::string path = dir.File("b.bin");
    ASSERT_TRUE(platform::WriteFileAtomic(path, "0123456789"));
    platform::PosixFile f;
    ASSERT_TRUE(f.OpenRead(path));
    char two[2];
    ASSERT_EQ(f.Read(two, 2), 2u);
    char tail[4];
    // Offset 6 of "0123456789" gives "6789", while Position stays at 2 from the Read before it.
    EXPECT_EQ(f.ReadAt(tail, 4, 6), 4u);
    EXPECT_EQ(std::string(tail, 4), "6789");
    EXPECT_EQ(f.Position(), 2);
    EXPECT_EQ(f.Size(), 10);
    char rest[20];
    // Ten bytes minus the two already read leaves 8.
    EXPECT_EQ(f.Read(rest, sizeof rest), 8u);  // a short count means end of file
}

TEST(PosixFile, OpenFailsOnMissingFileAndOnFolder) {
    testsupport::TempFolder dir;
    platform::PosixFile f;
    EXPECT_FALSE(f.OpenRead(dir.File("none")));
    EXPECT_FALSE(f.OpenRead(dir.path()));
    EXPECT_FALSE(f.IsOpen());
}

// A file is read whole up to its cap and refused beyond it, also where
// its size is not known beforehand (a pipe or a device).
TEST(PosixFile, ReadFileUpToReadsUpToTheCapAndRefusesBeyond) {
    testsupport::TempFolder dir;
    constexpr size_t kCap = 100000;  // more than one read's chunk
    // A file of exactly kCap bytes is still read; only kCap + 1 is refused.
    const std::pair<size_t, bool> cases[] = {
        {0, true}, {kCap - 1, true}, {kCap, true}, {kCap + 1, false}};
    for (const auto& [size, read] : cases) {
        const std::string path = dir.File("t.ini");
        ASSERT_TRUE(platform::WriteFileAtomic(path, std::string(size, '\n')));
        const platform::BoundedRead r = platform::ReadFileUpTo(path, kCap);
        EXPECT_EQ(r.bytes.has_value(), read) << size;
        EXPECT_EQ(r.tooLarge, !read) << size;
        if (r.bytes) {
            EXPECT_EQ(r.bytes->size(), size);
        }
    }
    // No size beforehand: the reading stops one byte past the cap.
    EXPECT_TRUE(platform::ReadFileUpTo("/dev/zero", kCap).tooLarge);
    // A missing file sets neither field, which tells it apart from an oversized one.
    const platform::BoundedRead missing = platform::ReadFileUpTo(dir.File("none"), kCap);
    EXPECT_FALSE(missing.bytes);
    EXPECT_FALSE(missing.tooLarge);
}

TEST(PosixFile, WhatAnInterruptedSaveLeftIsRemovedAndNothingElse) {
    testsupport::TempFolder dir;
    // Only "a.ipc.tmp~" and "b.tmp~" may go. A bare ".tmp~" and the folder made below must
    // survive, which is why the count is 2.
    for (const char* name : {"a.ipc.tmp~", "b.tmp~", "keep.ipc", "keep.tmp", ".tmp~"})
        ASSERT_TRUE(platform::WriteFileAtomic(dir.File(name), "x"));
    ASSERT_EQ(::mkdir(dir.File("sub.tmp~").c_str(), 0755), 0);
    EXPECT_EQ(platform::RemoveLeftTemporaries(dir.path()), 2);
    for (const char* name : {"keep.ipc", "keep.tmp", ".tmp~", "sub.tmp~"})
        EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.ipc.tmp~")));
}

}  // namespace
