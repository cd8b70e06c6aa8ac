// Several crop ranges, several fills and the byte swap of the image items
// beside srec_cat's -crop, -fill and -byte-swap over the same file: srec_cmp
// finds the same bytes at the same addresses in both outputs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "algo/image/image_write.h"
#include "items/image/image_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

bool haveSrecord()
{
    // The static keeps the answer, so the shell is started once per process.
    static const bool have = std::system("srec_cat -version >/dev/null 2>&1") == 0;
    return have;
}

class EditBesideSrecCat : public testing::Test {
protected:
    void SetUp() override
    {
        if (!haveSrecord())
            GTEST_SKIP() << "srec_cat is not installed (scripts/setup.sh installs it)";
        dir_ = test::makeTestFolder("image-edit");
        // Segments of odd lengths at odd addresses, so words are partly held.
        std::mt19937 rng(35);
        // The fixed seed gives each test the same input, so a failure can be repeated.
        image::ImageBuilder b;
        std::uniform_int_distribution<std::uint32_t> len(1, 300), gap(1, 200), byte(0, 255);
        std::uint32_t at = 0x08000003;
        for (int i = 0; i < 24; ++i) {
            std::string data(len(rng), '\0');
            for (char& c : data)
                c = static_cast<char>(byte(rng));
            b.add(at, reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
            // The gap is at least 1, so segments never touch or overlap: 5 bytes at 0x08000003
            // with gap 1 put the next segment at 0x08000009, leaving 0x08000008 empty.
            at += static_cast<std::uint32_t>(data.size()) + gap(rng);
        }
        const image::Image img = b.finish();
        image::StringSink sink;
        image::WriteOptions o;
        o.format = image::Format::IntelHex;
        ASSERT_EQ(image::writeImage(sink, image::selectPieces(img, {}), o), "");
        std::ofstream(path("in.hex"), std::ios::binary) << sink.text;
    }
    void TearDown() override { test::removeTestFolder(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    // srec_cat's output of the same edit, then srec_cmp of both.
    void expectSame(const std::string& srecCatFilters)
    {
        const std::string theirs = path("theirs.hex");
        // A failed ASSERT leaves only this helper; the calling test goes on with its next case.
        ASSERT_EQ(std::system(("srec_cat " + path("in.hex") + " -intel " + srecCatFilters + " -o " + theirs +
                               " -intel 2>/dev/null")
                                  .c_str()),
                  0)
            << srecCatFilters;
        EXPECT_EQ(std::system(("srec_cmp " + path("ours.hex") + " -intel " + theirs + " -intel").c_str()), 0)
            << srecCatFilters << "\n"
            << test::u8(b.result());
    }
    Outcome run(Outcome (*fn)(Workbench&), std::initializer_list<std::pair<Field, std::string>> fields)
    {
        // The bench outlives a call, so fields of an earlier case are cleared first; otherwise a
        // crop or width would leak into the next. The caller's fields are set last and can replace
        // the default paths.
        b.set(Field::Result, u"");
        for (Field f : {Field::InputA, Field::InputB, Field::InputC, Field::InputD, Field::InputE, Field::InputF,
                        Field::InputG, Field::InputH})
            b.set(f, u"");
        b.set(Field::InputA, test::u16(path("in.hex")));
        b.set(Field::InputB, test::u16(path("ours.hex")));
        for (const auto& [f, text] : fields)
            b.set(f, test::u16(text));
        return fn(b.wb);
    }

    std::filesystem::path dir_;
    test::Bench b;
};

TEST_F(EditBesideSrecCat, CropToSeveralRanges)
{
    // The second case lists its ranges out of order and overlapping: 0x08000000-0x08000100 and
    // 0x08000050-0x08000180 together keep 0x08000000-0x08000180, hence srec_cat's end of
    // 0x08000181.
    struct Case {
        const char* ours;
        const char* theirs;  // srec_cat's ranges end one past the last address
    } cases[] = {
        {"0x08000100-0x080001FF, 0x08000400+0x80", "-crop 0x08000100 0x08000200 0x08000400 0x08000480"},
        {"0x08000800+0x10 0x08000000-0x08000100 0x08000050-0x08000180",
         "-crop 0x08000000 0x08000181 0x08000800 0x08000810"},
        {"0x08001000-0x08FFFFFF", "-crop 0x08001000 0x09000000"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(calcImageConvert, {{Field::InputD, c.ours}}), Outcome::Ok) << test::u8(b.result());
        expectSame(c.theirs);
    }
}

TEST_F(EditBesideSrecCat, FillSeveralRangesThenCrop)
{
    // Fills run in order and only reach addresses still empty: in the second case
    // 0x08000200-0x080002FF already holds 0xFF, so 0x00 lands in the gaps from 0x08000300 to
    // 0x080003FF. The third case fills from below the data, and the crop afterwards removes what
    // lies outside it.
    struct Case {
        const char* crop;
        const char* fill;
        const char* theirs;
    } cases[] = {
        {"", "0xFF 0x08000000-0x080002FF", "-fill 0xFF 0x08000000 0x08000300"},
        {"", "0xFF 0x08000000-0x080002FF, 0x08000400+0x400; 0x00 0x08000200-0x080005FF",
         "-fill 0xFF 0x08000000 0x08000300 -fill 0xFF 0x08000400 0x08000800 -fill 0x00 0x08000200 0x08000600"},
        {"0x08000100-0x080004FF", "0xA5 0x07FFFF00-0x08000FFF",
         "-fill 0xA5 0x07FFFF00 0x08001000 -crop 0x08000100 0x08000500"},
        // A fill byte alone fills each kept range whole.
        {"0x08000100-0x080001FF, 0x08000300+0x100", "0x5A",
         "-crop 0x08000100 0x08000200 0x08000300 0x08000400 -fill 0x5A 0x08000100 0x08000200 -fill 0x5A 0x08000300 "
         "0x08000400"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(calcImageConvert, {{Field::InputD, c.crop}, {Field::InputE, c.fill}}), Outcome::Ok)
            << test::u8(b.result());
        expectSame(c.theirs);
    }
}

TEST_F(EditBesideSrecCat, ByteSwapOfSixteenThirtyTwoAndSixtyFourBitWords)
{
    // Bytes trade addresses within their aligned word, holes included: the first byte, at
    // 0x08000003, moves to 0x08000002, 0x08000000 or 0x08000004 for widths 2, 4 and 8.
    for (const char* width : {"2", "4", "8"}) {
        ASSERT_EQ(run(calcImageByteSwap, {{Field::InputF, width}}), Outcome::Ok) << test::u8(b.result());
        expectSame(std::string("-byte-swap ") + width);
    }
    // In bits, the same words.
    ASSERT_EQ(run(calcImageByteSwap, {{Field::InputF, "32"}, {Field::InputD, "0x08000010-0x080003FF"}}), Outcome::Ok);
    // Both crop bounds are multiples of 4, so no word straddles an edge and swapping before or
    // after the crop gives the same bytes.
    expectSame("-byte-swap 4 -crop 0x08000010 0x08000400");
}

}  // namespace
}  // namespace korvex
