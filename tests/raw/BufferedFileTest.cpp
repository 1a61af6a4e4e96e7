/*
 * Exercises CBufferedFile, which reads from a file on disk or in memory and can unpack a bzip2
 * stream at the current position into a buffer. The order is: open, Seek to the stream,
 * LoadCompressed with the packed length and the unpacked size, then Read until it returns 0, with
 * Seek and GetLength still acting on the file underneath. The helpers build deterministic
 * payloads, compress them with libbzip2 and place them between filler bytes, so each test knows
 * exactly where the stream starts and what it should unpack to. Other tests cover size edge cases,
 * broken input, progress reports and a block unpacked ahead of time on another thread.
 */
#include "raw/BufferedFile.h"

#include "tests/support/TestBasics.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace velmo {
namespace {

// The i >> 9 term changes the pattern every 512 bytes, so the data does not simply repeat every
// 256 bytes the way i * 7 alone would.
std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 7) ^ (i >> 9));
    return v;
}

std::vector<uint8_t> Bzip2(const std::vector<uint8_t>& data)
{
    // The output capacity is the input size plus one percent plus 1024 bytes; on success the
    // compressor replaces size with the actual compressed length, which the resize below applies.
    unsigned int size = static_cast<unsigned int>(data.size() + data.size() / 100 + 1024);
    std::vector<uint8_t> out(size);
    // An empty vector's data() may be null, so an empty literal is passed instead. The arguments
    // 9, 0 and 0 are the block size level, verbosity and the default work factor.
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                       const_cast<char*>(data.empty() ? "" : reinterpret_cast<const char*>(data.data())),
                                       static_cast<unsigned int>(data.size()), 9, 0, 0),
              BZ_OK);
    out.resize(size);
    return out;
}

// A file of some leading bytes, then a bzip2 stream of the payload, then trailing bytes.
struct StreamFile {
    std::vector<uint8_t> payload;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> bytes;
    // Offset at which the stream starts inside bytes.
    static constexpr size_t kLead = 100;

    // Layout: kLead bytes of 0xAB, the stream, then 16 bytes of 0xCD. This means a read past the
    // stream's end finds other data.
    explicit StreamFile(size_t n) : payload(Pattern(n)), stream(Bzip2(payload))
    {
        bytes.assign(kLead, 0xAB);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        bytes.insert(bytes.end(), 16, 0xCD);
    }
};

// Collects everything Read returns in pieces of chunk bytes; the last piece may be short, and a
// return of 0 ends the loop.
std::vector<uint8_t> ReadAll(CBufferedFile& f, size_t chunk)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(chunk);
    for (;;) {
        uint32_t n = f.Read(buffer.data(), static_cast<uint32_t>(chunk));
        if (n == 0)
            return out;
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
}

TEST(BufferedFile, ReadsUnpackedDataFromMemoryUntilMemoryModeIsLeft)
{
    StreamFile s(100000);
    CBufferedFile f;
    ASSERT_TRUE(f.OpenMemory(s.bytes.data(), s.bytes.size()));
    ASSERT_TRUE(f.Seek(StreamFile::kLead));
    ASSERT_TRUE(f.LoadCompressed(true, static_cast<uint32_t>(s.stream.size()), 100000));
    EXPECT_TRUE(f.InMemory());
    EXPECT_EQ(f.DataSize(), 100000u);
    // Reads in odd pieces return what is left, then 0.
    EXPECT_EQ(ReadAll(f, 4093), s.payload);
    uint8_t byte = 0;
    // Once the unpacked data is used up, Read keeps returning 0 instead of falling back to the
    // file.
    EXPECT_EQ(f.Read(&byte, 1), 0u);
    // Seek and GetLength keep acting on the file itself.
    EXPECT_EQ(f.GetLength(), s.bytes.size());
    ASSERT_TRUE(f.Seek(0));
    // Seeking the file does not rewind the unpacked buffer, which is still empty.
    EXPECT_EQ(f.Read(&byte, 1), 0u);
    // With false the call only leaves memory mode, after which Read serves file bytes again: the
    // first one is a lead byte.
    EXPECT_TRUE(f.LoadCompressed(false, 0, 0));
    EXPECT_FALSE(f.InMemory());
    ASSERT_TRUE(f.Seek(0));
    EXPECT_EQ(f.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 0xAB);
}

TEST(BufferedFile, SecondUnpackReplacesTheFirst)
{
    StreamFile s(5000);
    CBufferedFile f;
    ASSERT_TRUE(f.OpenMemory(s.bytes.data(), s.bytes.size()));
    // The second round unpacks again over the first, and reading restarts from the new data's
    // beginning.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(f.Seek(StreamFile::kLead));
        ASSERT_TRUE(f.LoadCompressed(true, static_cast<uint32_t>(s.stream.size()), 5000));
        EXPECT_EQ(ReadAll(f, 777), s.payload);
    }
}

TEST(BufferedFile, StreamFillingTheBufferExactlyIsAccepted)
{
    // A buffer exactly the payload's size must work for empty, tiny and window-sized payloads
    // alike.
    for (size_t n : {size_t(0), size_t(1), size_t(4096), size_t(8192), size_t(12345)}) {
        StreamFile s(n);
        CBufferedFile f;
        ASSERT_TRUE(f.OpenMemory(s.bytes.data(), s.bytes.size()));
        ASSERT_TRUE(f.Seek(StreamFile::kLead));
        EXPECT_TRUE(f.LoadCompressed(true, static_cast<uint32_t>(s.stream.size()), static_cast<uint32_t>(n))) << n;
        EXPECT_EQ(ReadAll(f, 1000), s.payload) << n;
    }
}

TEST(BufferedFile, StreamShorterThanTheBufferKeepsItsOwnSize)
{
    StreamFile s(3000);
    CBufferedFile f;
    ASSERT_TRUE(f.OpenMemory(s.bytes.data(), s.bytes.size()));
    ASSERT_TRUE(f.Seek(StreamFile::kLead));
    ASSERT_TRUE(f.LoadCompressed(true, static_cast<uint32_t>(s.stream.size()), 9000));
    // The buffer offered is 9000 bytes, but DataSize reports only the 3000 bytes actually
    // unpacked.
    EXPECT_EQ(f.DataSize(), 3000u);
    EXPECT_EQ(ReadAll(f, 4096), s.payload);
}

// The unpack never writes past its buffer and refuses broken input; the
// sanitizer build checks the first part.
TEST(BufferedFile, RefusesBrokenStreams)
{
    struct Case {
        const char* name;
        size_t payload;
        // 0 means "use the payload size", so the value 0xFFFFFFFF stands in for a real zero-byte
        // buffer, which is mapped at the resolution step below.
        uint32_t unpacked;     // buffer size; 0 = the payload size
        int64_t packedDelta;   // added to the stream length
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"longer than its buffer by one byte", 10000, 9999, 0, nullptr},
        {"longer than its buffer by a window", 20000, 20000 - 4096, 0, nullptr},
        {"into a buffer of zero bytes", 100, 0xFFFFFFFF, 0, nullptr},
        {"packed length past the end of the file", 1000, 0, 1000, nullptr},
        {"stream cut before its end marker", 30000, 0, -40, nullptr},
        {"corrupt block data", 30000, 0, 0,
         [](std::vector<uint8_t>& b) {
             // Flips bytes 40 to 59 of the stream, past its header and inside the compressed
             // block.
             for (size_t i = StreamFile::kLead + 40; i < StreamFile::kLead + 60; ++i)
                 b[i] ^= 0x3C;
         }},
        {"no bzip2 signature", 1000, 0, 0, [](std::vector<uint8_t>& b) { b[StreamFile::kLead] = 'X'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamFile s(c.payload);
        if (c.damage)
            c.damage(s.bytes);
        CBufferedFile f;
        ASSERT_TRUE(f.OpenMemory(s.bytes.data(), s.bytes.size()));
        ASSERT_TRUE(f.Seek(StreamFile::kLead));
        // For example, 10000 with 9999 gives 9999, the 0xFFFFFFFF row gives 0, and a row with 0
        // gets its payload size.
        const uint32_t unpacked = c.unpacked == 0xFFFFFFFF ? 0 : c.unpacked ? c.unpacked : static_cast<uint32_t>(c.payload);
        // +1000 reaches past the file, which has only 16 bytes after the stream; -40 cuts off the
        // stream's end.
        const uint32_t packed = static_cast<uint32_t>(static_cast<int64_t>(s.stream.size()) + c.packedDelta);
        // The failure is the caller's to report (through the document's
        // messages); nothing goes to the standard error stream.
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(f.LoadCompressed(true, packed, unpacked));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        // A failure leaves the object out of memory mode, with no data and with error text set.
        EXPECT_FALSE(f.InMemory());
        EXPECT_EQ(f.DataSize(), 0u);
        EXPECT_FALSE(f.LastError().empty());
    }
}

TEST(BufferedFile, DiskFileAndLargePercentages)
{
    test::TempDir dir;
    StreamFile s(200000);
    std::string path = dir.File("stream.bin");
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(s.bytes.data(), 1, s.bytes.size(), out);
        std::fclose(out);
    }
    CBufferedFile f(path);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetLength(), s.bytes.size());
    ASSERT_TRUE(f.Seek(StreamFile::kLead));
    struct Progress final : IProgress {
        int Report(int percent, const char* label) override
        {
            last = percent;
            EXPECT_STREQ(label, "Unzipping");
            ++calls;
            return 1; // an abort request does not stop the unpack
        }
        int last = -1;
        int calls = 0;
    } progress;
    ASSERT_TRUE(f.LoadCompressed(true, static_cast<uint32_t>(s.stream.size()), 200000, &progress));
    EXPECT_GT(progress.calls, 0);
    EXPECT_GE(progress.last, 0);
    // The share of the packed bytes: it ends near 100 whatever the ratio of
    // packed to unpacked bytes.
    EXPECT_GE(progress.last, 50);
    EXPECT_LE(progress.last, 100);
    EXPECT_EQ(ReadAll(f, 65536), s.payload);

    // A path that does not exist leaves the object unopened, and Read then returns 0.
    CBufferedFile missing(dir.File("none.bin"));
    EXPECT_FALSE(missing.IsOpen());
    uint8_t byte;
    EXPECT_EQ(missing.Read(&byte, 1), 0u);
}

// Two streams one after the other, as a two-frame file stores its frames.
// The second unpacks on another thread while the first unpacks here; both
// give exactly the bytes a plain unpack gives, and the file position ends
// where a plain unpack leaves it.
TEST(BufferedFile, PrefetchedBlockGivesTheSameBytes)
{
    const std::vector<uint8_t> first = Pattern(300000);
    std::vector<uint8_t> second(300000);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<uint8_t>((i * 13) ^ (i >> 7) ^ 0x5A);
    const std::vector<uint8_t> a = Bzip2(first), b = Bzip2(second);
    // Layout: 64 bytes of 0x11, the first stream at 64, the second at secondAt, then 8 bytes of
    // 0x22.
    const size_t secondAt = 64 + a.size();
    std::vector<uint8_t> bytes(secondAt + b.size() + 8, 0x22);
    std::fill(bytes.begin(), bytes.begin() + 64, uint8_t(0x11));
    std::copy(a.begin(), a.end(), bytes.begin() + 64);
    std::copy(b.begin(), b.end(), bytes.begin() + std::ptrdiff_t(secondAt));

    struct Counting final : IProgress {
        int Report(int, const char* label) override
        {
            EXPECT_STREQ(label, "Unzipping");
            ++calls;
            return 0;
        }
        int calls = 0;
    };
    // Three rounds repeat the race between the background unpack and the foreground one.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CBufferedFile f;
        ASSERT_TRUE(f.OpenMemory(bytes.data(), bytes.size()));
        ASSERT_TRUE(f.Seek(64));
        // Starts unpacking the second block on another thread, named by its offset, packed length
        // and unpacked size.
        f.PrefetchCompressed(secondAt, static_cast<uint32_t>(b.size()), 300000);
        EXPECT_TRUE(f.HasPrefetch());
        EXPECT_EQ(f.GetPosition(), 64u) << "the caller's position is kept";
        Counting progress;
        ASSERT_TRUE(f.LoadCompressed(true, static_cast<uint32_t>(a.size()), 300000, &progress));
        EXPECT_EQ(ReadAll(f, 5000), first);
        // Loading the first block leaves the prefetched result in place for the second.
        EXPECT_TRUE(f.HasPrefetch()) << "another block does not take it";
        ASSERT_TRUE(f.Seek(secondAt));
        // The same offset and sizes as the prefetch, so this load takes the prefetched result, and
        // afterwards the file position sits just after the second stream.
        ASSERT_TRUE(f.LoadCompressed(true, static_cast<uint32_t>(b.size()), 300000, &progress));
        EXPECT_FALSE(f.HasPrefetch());
        EXPECT_EQ(f.GetPosition(), secondAt + b.size());
        EXPECT_EQ(ReadAll(f, 5000), second);
    }

    // A damaged prefetched block fails as a plain unpack of it would.
    std::vector<uint8_t> damaged = bytes;
    for (size_t i = secondAt + 40; i < secondAt + 60; ++i)
        damaged[i] ^= 0x3C;
    CBufferedFile f;
    ASSERT_TRUE(f.OpenMemory(damaged.data(), damaged.size()));
    f.PrefetchCompressed(secondAt, static_cast<uint32_t>(b.size()), 300000);
    ASSERT_TRUE(f.Seek(secondAt));
    EXPECT_FALSE(f.LoadCompressed(true, static_cast<uint32_t>(b.size()), 300000));
    // The prefetched damage surfaces only at this load, with the same error text a plain unpack
    // gives.
    EXPECT_EQ(f.LastError(), "the compressed data is corrupt");
    EXPECT_FALSE(f.InMemory());

    // A block past the end is not prefetched; closing with one running waits for it.
    CBufferedFile g;
    ASSERT_TRUE(g.OpenMemory(bytes.data(), bytes.size()));
    // bytes.size() - 4 plus 100 packed bytes runs past the end, so no prefetch starts.
    g.PrefetchCompressed(bytes.size() - 4, 100, 1000);
    EXPECT_FALSE(g.HasPrefetch());
    g.PrefetchCompressed(secondAt, static_cast<uint32_t>(b.size()), 300000);
    // Close waits for the running prefetch before returning, and no prefetch remains afterwards.
    g.Close();
    EXPECT_FALSE(g.HasPrefetch());
}

} // namespace
} // namespace velmo
