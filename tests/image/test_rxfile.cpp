/*
 * Tests the two file wrappers: RxMemFile, a growable block in memory, and RxIOFile, built on a C
 * stdio stream. MemProbe exposes RxMemFile's capacity, block pointer and ownership flag, so the
 * tests can check growth, ownership hand-over and copying, not just the bytes read and written.
 * RxIOFile tests check which streams the wrapper closes and how it behaves once closed.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/RxIOFile.h"
#include "image/RxMemFile.h"

namespace {

class MemProbe : public RxMemFile {
public:
    using RxMemFile::RxMemFile;
    // Capacity in bytes, as the tests observe it: 4096 after a first small write and 8192 after
    // 5000 bytes.
    int32_t Edge() const { return edge; }
    unsigned char* Block() const { return buffer; }
    bool FreesOnClose() const { return freeOnClose; }
};

TEST(RxMemFile, ByteWiseWritingGrowsInSteps) {
    MemProbe file;
    ASSERT_TRUE(file.Open());
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(file.PutC(static_cast<unsigned char>(i)));
    // Capacity grows in 4096-byte steps, so 5000 bytes need two steps.
    EXPECT_EQ(file.Edge(), 8192);
    EXPECT_EQ(file.Size(), 5000);
    // Seeking past the end is allowed. At 5100, Eof is true and Error returns 1.
    ASSERT_TRUE(file.Seek(100, SEEK_END));
    EXPECT_EQ(file.Tell(), 5100);
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.Error(), 1);
}

TEST(RxMemFile, ReadCountsWholeItemsAndAdvancesByBytes) {
    unsigned char block[20];
    for (int i = 0; i < 20; ++i) block[i] = static_cast<unsigned char>(i);
    RxMemFile file(block, sizeof(block));
    ASSERT_TRUE(file.Seek(11, SEEK_SET));
    uint32_t items[10] = {};
    // Only 9 bytes remain after position 11. That is two whole 4-byte items, so the count is 2,
    // but the position still moves to 20. Byte 8 of the items holds the ninth byte, 19.
    EXPECT_EQ(file.Read(items, 4, 10), 2u);
    EXPECT_EQ(file.Tell(), 20);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(items)[8], 19);
    EXPECT_EQ(file.GetC(), -1);
}

TEST(RxMemFile, WritingPastACallersBlockLeavesItUntouched) {
    unsigned char block[4] = {1, 2, 3, 4};
    MemProbe file(block, sizeof(block));
    // A block supplied by the caller is not owned by the file.
    EXPECT_FALSE(file.FreesOnClose());
    ASSERT_TRUE(file.Seek(0, SEEK_END));
    const char more[] = "more";
    // Writing past the caller's 4 bytes moves the data into a new block, which the file owns. The
    // caller's array is never changed.
    EXPECT_EQ(file.Write(more, 1, 4), 4u);
    EXPECT_NE(file.Block(), block);
    EXPECT_TRUE(file.FreesOnClose());
    EXPECT_EQ(file.Size(), 8);
    EXPECT_EQ(std::memcmp(file.Block(), "\1\2\3\4more", 8), 0);
    EXPECT_EQ(block[3], 4);
}

TEST(RxMemFile, FailedGrowthFailsTheWriteAndKeepsTheBlock) {
    MemProbe file;
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(file.Write("abc", 1, 3), 3u);
    unsigned char* before = file.Block();
    // Sizes whose total cannot be counted or lies beyond the 32-bit range.
    EXPECT_EQ(file.Write("x", SIZE_MAX / 2, 4), 0u);
    EXPECT_EQ(file.Write("x", 1, size_t(1) << 31), 0u);
    ASSERT_TRUE(file.Seek(INT32_MAX, SEEK_SET));
    EXPECT_FALSE(file.PutC('x'));
    // The failed writes must leave the block, the size and the 4096 capacity from the first write
    // as they were.
    EXPECT_EQ(file.Block(), before);
    EXPECT_EQ(file.Size(), 3);
    EXPECT_EQ(file.Edge(), 4096);
}

TEST(RxMemFile, WithoutABlock) {
    // Without Open there is no block. Every operation fails, Tell and Size return -1, and Error
    // returns -1, but Close still succeeds.
    RxMemFile file;
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1, 1), 0u);
    EXPECT_EQ(file.Write(&byte, 1, 1), 0u);
    EXPECT_FALSE(file.PutC('a'));
    EXPECT_EQ(file.GetC(), -1);
    EXPECT_FALSE(file.Seek(0, SEEK_SET));
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Size(), -1);
    EXPECT_FALSE(file.Flush());
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.Error(), -1);
    EXPECT_TRUE(file.Close());
}

TEST(RxMemFile, SeekRules) {
    unsigned char block[10] = {};
    RxMemFile file(block, sizeof(block));
    struct Case {
        int32_t offset;
        int origin;
        bool ok;
        int32_t position;
    } cases[] = {
        {4, SEEK_SET, true, 4},    {2, SEEK_CUR, true, 6}, {-1, SEEK_END, true, 9},
        {-20, SEEK_CUR, false, 9}, {5, 7, false, 9},       {30, SEEK_SET, true, 30},
    };
    // The cases run in order on one file, so each seek starts where the previous one ended: 4,
    // then 6, then 9. A seek to -11 and an unknown origin both fail and leave the position at 9. A
    // seek to 30 beyond the 10-byte end succeeds.
    for (const Case& c : cases) {
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.ok) << c.offset << "/" << c.origin;
        EXPECT_EQ(file.Tell(), c.position) << c.offset << "/" << c.origin;
    }
    // Beyond the end nothing can be read.
    char byte;
    EXPECT_EQ(file.Read(&byte, 1, 1), 0u);
}

TEST(RxMemFile, GetBufferHandsTheBlockOver) {
    unsigned char* block;
    {
        MemProbe file;
        ASSERT_TRUE(file.Open());
        ASSERT_EQ(file.Write("hello", 1, 5), 5u);
        // GetBuffer gives up ownership, so destroying the file leaves the block alive. The caller
        // must release it with std::free.
        block = file.GetBuffer();
        EXPECT_FALSE(file.FreesOnClose());
    }
    EXPECT_EQ(std::memcmp(block, "hello", 5), 0);
    std::free(block);
}

TEST(RxMemFile, CopiesShareTheBlockWithoutFreeingIt) {
    MemProbe file;
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(file.Write("xyz", 1, 3), 3u);
    ASSERT_TRUE(file.Seek(0, SEEK_SET));
    {
        // A copy shares the block but not ownership, and it keeps its own position. Reading 'x'
        // here does not move the original, which reads 'x' again below.
        MemProbe copy(file);
        EXPECT_EQ(copy.Block(), file.Block());
        EXPECT_FALSE(copy.FreesOnClose());
        EXPECT_EQ(copy.GetC(), 'x');
        MemProbe assigned;
        ASSERT_TRUE(assigned.Open());
        assigned = file;
        EXPECT_EQ(assigned.Block(), file.Block());
    }
    // The copies are gone; the block is still ours (ASan would see a double free).
    EXPECT_EQ(file.GetC(), 'x');
}

TEST(RxMemFile, WritingBeyondTheEndFillsTheGapWithZeros) {
    MemProbe file;
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Seek(5, SEEK_SET));
    ASSERT_TRUE(file.PutC('!'));
    // Seeking to 5 in an empty file and writing one byte gives a size of 6, and the five bytes
    // before it are zero.
    EXPECT_EQ(file.Size(), 6);
    EXPECT_EQ(std::memcmp(file.Block(), "\0\0\0\0\0!", 6), 0);
}

TEST(RxIOFile, CallersStreamStaysOpen) {
    TempFile temp("io.bin", "abcdef");
    FILE* stream = std::fopen(temp.Path(), "rb");
    ASSERT_NE(stream, nullptr);
    {
        RxIOFile file(stream);
        EXPECT_EQ(file.Size(), 6);
        EXPECT_EQ(file.GetC(), 'a');
        // Close does not close a stream that the caller supplied. Reading continues, and the
        // caller's own fgetc gets 'c' after the wrapper is gone.
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(file.GetC(), 'b');
    }
    EXPECT_EQ(std::fgetc(stream), 'c');
    std::fclose(stream);
}

TEST(RxIOFile, CopiesShareTheStreamWithoutClosingIt) {
    TempFile temp("io3.bin", "pq");
    RxIOFile file;
    ASSERT_TRUE(file.Open(temp.Path(), "rb"));
    {
        RxIOFile copy(file);
        // Copy and original share one stream and its position. After the copy reads 'p', the
        // original reads 'q', and destroying the copy leaves the stream open.
        EXPECT_EQ(copy.GetC(), 'p');
    }
    EXPECT_EQ(file.GetC(), 'q');
}

TEST(RxIOFile, OpenedFileIsClosedAndCannotBeReopened) {
    TempFile temp("io2.bin", "xy");
    RxIOFile file;
    ASSERT_TRUE(file.Open(temp.Path(), "rb"));
    // A second Open on a file that is already open fails.
    EXPECT_FALSE(file.Open(temp.Path(), "rb"));
    char two[2];
    EXPECT_EQ(file.Read(two, 1, 2), 2u);
    EXPECT_EQ(file.GetC(), -1);
    EXPECT_TRUE(file.Eof());
    EXPECT_TRUE(file.Close());
    // Once closed, the stream pointer is null, Eof is true, Error and Size return -1, and writing
    // fails.
    EXPECT_EQ(file.GetStream(), nullptr);
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.Error(), -1);
    EXPECT_EQ(file.Size(), -1);
    EXPECT_FALSE(file.PutC('z'));
}

TEST(RxIOFile, WideNames) {
    TempFile temp("wide.bin", "w");
    std::wstring name(temp.Path(), temp.Path() + std::strlen(temp.Path()));
    RxIOFile file;
    // The wide Open overload takes both the name and the mode as wide strings.
    ASSERT_TRUE(file.Open(name.c_str(), L"rb"));
    EXPECT_EQ(file.GetC(), 'w');
}

}  // namespace
