/*
 * Checks the pixel, file and resource layers below the controls, from blending bytes in memory up
 * to loading bitmaps and fonts through IGraphics. Tests that need files write them into a
 * temporary folder that lasts as long as the test body, then pass its path to the PNG functions or
 * to a ResourceLocator. Failed loads are expected as a ResourceError, often with the file name in
 * its text, and a FAIL after the call reports the case where nothing was thrown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ExecutablePath.h"
#include "IBitmap.h"
#include "IFont.h"
#include "IGraphics.h"
#include "PngFile.h"
#include "ResourceError.h"
#include "ResourceLocator.h"

namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    // Must be created inside a running test, because current_test_info() is null elsewhere. The
    // test's name in the path keeps tests apart, and removing the folder first clears what an
    // aborted run may have left.
    TempFolder() {
        path = fs::temp_directory_path() /
               ("corvane-graphics-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

void writeBytes(const fs::path& file, const std::string& bytes) {
    // Binary mode keeps line-end bytes as given. The unnamed stream is closed at the end of the
    // statement, so the file is complete before anything reads it.
    std::ofstream(file, std::ios::binary) << bytes;
}

bool mentions(const std::exception& e, const std::string& what) {
    return std::string(e.what()).find(what) != std::string::npos;
}

TEST(ImageBuffer, SourceOverUsesPremultipliedAlpha) {
    ImageBuffer dst(2, 1);
    dst.fill(dst.bounds(), 200, 100, 0, 255);
    // Straight alpha: colour is not yet scaled. The second pixel becomes (0, 0, 64, 64) once
    // premultiplied.
    const uint8_t rgba[8] = {0, 0, 255, 255, 0, 0, 255, 64}; // opaque blue, quarter blue
    const ImageBuffer src = ImageBuffer::fromStraightRgba(2, 1, rgba);
    dst.blend(src, src.bounds(), 0, 0, dst.bounds());
    const uint8_t* a = dst.pixel(0, 0);
    const uint8_t* b = dst.pixel(1, 0);
    EXPECT_EQ((std::vector<int>{a[0], a[1], a[2], a[3]}), (std::vector<int>{0, 0, 255, 255}));
    // 64/255 of blue over (200, 100, 0): keep 191/255 of the destination.
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{150, 75, 64, 255}));
}

TEST(ImageBuffer, BlendIsClippedToTheClipAndBothImages) {
    ImageBuffer dst(4, 4);
    ImageBuffer src(4, 4);
    src.fill(src.bounds(), 9, 9, 9, 255);
    // Placed at (2, -1), the source would cover x 2 to 5 and y -1 to 2. The destination cuts that
    // to x 2 to 3 and y 0 to 2, and the clip, which ends before x 3, leaves one column.
    dst.blend(src, src.bounds(), 2, -1, IRect{0, 0, 3, 4});
    int painted = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            painted += dst.pixel(x, y)[0] == 9;
    EXPECT_EQ(painted, 3); // column 2, rows 0..2
}

TEST(PngFile, RoundTripKeepsPixelsAndAlpha) {
    TempFolder tmp;
    ImageBuffer p(3, 2);
    p.fill(IRect{0, 0, 1, 2}, 255, 0, 0, 255);
    // PNG stores straight alpha while the buffer is premultiplied, so both directions convert. 200
    // at alpha 128 is held as about 100, written as about 199, and must come back as the same 100
    // for the bytes to match.
    const uint8_t half[4] = {0, 200, 0, 128};
    const ImageBuffer green = ImageBuffer::fromStraightRgba(1, 1, half);
    p.blend(green, green.bounds(), 2, 1, p.bounds());
    png::write(tmp.path / "x.png", p);
    const ImageBuffer back = png::read(tmp.path / "x.png");
    ASSERT_EQ(back.width(), 3);
    ASSERT_EQ(back.height(), 2);
    EXPECT_EQ(back.bytes(), p.bytes());
}

TEST(PngFile, DamagedAndMissingFilesGiveErrorsNamingTheFile) {
    TempFolder tmp;
    // The eight signature bytes are valid, so the reader gets past that check and has to fail on
    // the chunks behind it.
    writeBytes(tmp.path / "broken.png", "\x89PNG\r\n\x1a\nthis is not a real chunk stream");
    try {
        png::read(tmp.path / "broken.png");
        FAIL();
    } catch (const ResourceError& e) {
        EXPECT_TRUE(mentions(e, "broken.png")) << e.what();
    }
    try {
        png::read(tmp.path / "absent.png");
        FAIL();
    } catch (const ResourceError& e) {
        EXPECT_TRUE(mentions(e, "absent.png")) << e.what();
    }
}

TEST(ResourceLocator, SearchesFoldersInOrderAndNamesWhatItSearched) {
    TempFolder tmp;
    fs::create_directories(tmp.path / "a");
    fs::create_directories(tmp.path / "b");
    // k.png exists only in the second folder and both.png in each, so one lookup shows the
    // fall-through and the other that the earlier folder wins.
    writeBytes(tmp.path / "b" / "k.png", "x");
    writeBytes(tmp.path / "a" / "both.png", "x");
    writeBytes(tmp.path / "b" / "both.png", "x");
    const ResourceLocator locator({tmp.path / "a", tmp.path / "b"});
    EXPECT_EQ(locator.find("k.png"), tmp.path / "b" / "k.png");
    EXPECT_EQ(locator.find("both.png"), tmp.path / "a" / "both.png");
    try {
        locator.find("nothing.png");
        FAIL();
    } catch (const ResourceError& e) {
        EXPECT_TRUE(mentions(e, "nothing.png")) << e.what();
        EXPECT_TRUE(mentions(e, (tmp.path / "a").string())) << e.what();
    }
    // Seen from folder a this path leads to a real file, so the error comes from the name stepping
    // out of the folder, not from a missing file.
    EXPECT_THROW(locator.find("../b/k.png"), ResourceError);
    EXPECT_THROW(locator.find(""), ResourceError);
}

TEST(ResourceLocator, BesideTheExecutableLooksInItsFolderAndShare) {
    const ResourceLocator locator = ResourceLocator::besideExecutable("corvane");
    // Stops the test before the indexing below could run past the end. The order matters too,
    // since find takes the first match.
    ASSERT_EQ(locator.folders().size(), 3u);
    const fs::path exeDir = executablePath().parent_path();
    // An empty path here would make the comparisons below run on relative paths and prove little.
    ASSERT_FALSE(exeDir.empty());
    EXPECT_EQ(locator.folders()[0], exeDir);
    EXPECT_EQ(locator.folders()[1], exeDir / "resources");
    EXPECT_EQ(locator.folders()[2], exeDir.parent_path() / "share" / "corvane");
}

TEST(IBitmap, FramesSideBySideOrStacked) {
    auto pixels = std::make_shared<ImageBuffer>(204, 42);
    const IBitmap across(pixels, 2, true, "across");
    // 204 pixels divided by 2 frames give 102 each, so frame 1 starts at x 102; the height is not
    // divided.
    EXPECT_EQ(across.frameWidth(), 102);
    EXPECT_EQ(across.frameHeight(), 42);
    EXPECT_EQ(across.frameRect(1), IRect::fromSize(102, 0, 102, 42));
    EXPECT_EQ(across.frameRect(7), across.frameRect(1)); // clamped
    auto strip = std::make_shared<ImageBuffer>(100, 12700);
    const IBitmap down(strip, 127, false, "down");
    EXPECT_EQ(down.frameWidth(), 100);
    EXPECT_EQ(down.frameHeight(), 100);
    // 12700 / 127 = 100 rows per frame, so the last frame starts at 126 * 100 = 12600.
    EXPECT_EQ(down.frameRect(126), IRect::fromSize(0, 12600, 100, 100));
    // Eleven frames in ten pixels would leave each less than one pixel wide, so the constructor
    // refuses.
    EXPECT_THROW(IBitmap(std::make_shared<ImageBuffer>(10, 10), 11, true, "tiny"), ResourceError);
}

TEST(IGraphicsResources, LoadBitmapReusesPixelsAndReportsMissingFiles) {
    TempFolder tmp;
    ImageBuffer p(4, 2);
    p.fill(p.bounds(), 1, 2, 3, 255);
    png::write(tmp.path / "two.png", p);
    // No control is attached, so loading resources works without a plug-in.
    IGraphics g(nullptr, 10, 10);
    g.setResources(ResourceLocator({tmp.path}));
    const IBitmap a = g.loadBitmap("two.png", 2, true);
    const IBitmap b = g.loadBitmap("two.png", 2, false);
    // Same address, so the file's pixels are shared even though the frame layouts differ. The
    // layout belongs to each IBitmap: 4 / 2 = 2 wide side by side, 2 / 2 = 1 high stacked.
    EXPECT_EQ(&a.pixmap(), &b.pixmap());
    EXPECT_EQ(a.frameWidth(), 2);
    EXPECT_EQ(b.frameHeight(), 1);
    EXPECT_THROW(g.loadBitmap("gone.png"), ResourceError);
}

TEST(IGraphicsResources, FontsMustBeTrueTypeOrOpenType) {
    TempFolder tmp;
    // The length 4 is needed because the text starts with a zero byte, where a plain string would
    // end. These four bytes open a TrueType file; only zeros follow, so a successful load does not
    // show that the font has usable glyphs.
    writeBytes(tmp.path / "fake.ttf", std::string("\x00\x01\x00\x00", 4) + std::string(20, '\0'));
    // The extension is right and the content is not, so the refusal must come from reading the
    // file.
    writeBytes(tmp.path / "text.ttf", "hello, this is not a font");
    IGraphics g(nullptr, 10, 10);
    g.setResources(ResourceLocator({tmp.path}));
    g.loadFont("Fake", "fake.ttf");
    ASSERT_NE(g.font("Fake"), nullptr);
    EXPECT_EQ(g.font("Fake")->file(), tmp.path / "fake.ttf");
    try {
        g.loadFont("Text", "text.ttf");
        FAIL();
    } catch (const ResourceError& e) {
        EXPECT_TRUE(mentions(e, "text.ttf")) << e.what();
    }
    // A failed load leaves no entry behind under the name.
    EXPECT_EQ(g.font("Text"), nullptr);
    EXPECT_THROW(g.loadFont("Missing", "missing.ttf"), ResourceError);
}

} // namespace
