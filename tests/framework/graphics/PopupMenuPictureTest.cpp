// The toolkit's own context menu for window back-ends without menus: where
// it lies, which item a point hits, and that it draws every item.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "IFont.h"
#include "PngFile.h"
#include "PopupMenuPicture.h"

namespace {

const std::filesystem::path kFontFile =
    std::filesystem::path(CORVANE_TEST_RESOURCE_DIR) / "Roboto-Regular.ttf";

// An item's index is its place in this list, which is what itemAt() gives back.
IPopupMenu menuOf(std::initializer_list<const char*> items) {
    IPopupMenu m;
    for (const char* i : items)
        m.addItem(i);
    return m;
}

} // namespace

TEST(PopupMenuPicture, OpensBelowRightOfThePointerAndStaysInsideTheEditor) {
    const IFont font("Roboto", kFontFile);
    const IRect editor{0, 0, 1130, 840};
    const IPopupMenu menu = menuOf({"Learn MIDI CC", "Forget MIDI CC 74"});
    struct Case {
        double x, y;
    };
    // A point well inside, the last pixel of the far corner, the origin and a point outside the
    // editor, so the box has to be pushed in from more than one side.
    for (const Case c : {Case{460, 80}, Case{1129, 839}, Case{0, 0}, Case{-50, 2000}}) {
        const PopupMenuPicture p(menu, font, c.x, c.y, editor);
        // Two rows plus a border of one pixel above and below.
        EXPECT_EQ(p.rect().height(), 2 * PopupMenuPicture::kItemHeight + 2);
        EXPECT_EQ(p.rect().intersection(editor), p.rect()) << c.x << "," << c.y;
        // The release of the opening press never lands on an item.
        EXPECT_EQ(p.itemAt(c.x, c.y), -1) << c.x << "," << c.y;
    }
    const PopupMenuPicture p(menu, font, 460, 80, editor);
    EXPECT_EQ(p.rect().left, 461);
    EXPECT_EQ(p.rect().top, 81);
    // The box starts at 81 and its border takes a pixel, so the first row begins at 82; the 5
    // lands inside the row.
    EXPECT_EQ(p.itemAt(470, 82 + 5), 0);
    EXPECT_EQ(p.itemAt(470, 82 + PopupMenuPicture::kItemHeight + 5), 1);
    // The bottom and right edges are exclusive: a point exactly on them is outside.
    EXPECT_EQ(p.itemAt(470, p.rect().bottom), -1);
    EXPECT_EQ(p.itemAt(p.rect().right, 90), -1);
}

TEST(PopupMenuPicture, DrawsEachItemAndTheHighlight) {
    const IFont font("Roboto", kFontFile);
    const IPopupMenu menu = menuOf({"Learn MIDI CC", "Forget MIDI CC 74"});
    const PopupMenuPicture p(menu, font, 100, 100, IRect{0, 0, 1130, 840});
    // An index of -1 highlights no row.
    const ImageBuffer plain = p.render(-1);
    const ImageBuffer lit = p.render(1);
    ASSERT_EQ(plain.width(), p.rect().width());
    ASSERT_EQ(plain.height(), p.rect().height());
    // Every row holds dark text on the light face; the highlighted row differs.
    for (int item = 0; item < 2; ++item) {
        int dark = 0;
        // The 1 skips the border, so only pixels of the row itself count as dark.
        const int top = 1 + item * PopupMenuPicture::kItemHeight;
        for (int y = top; y < top + PopupMenuPicture::kItemHeight; ++y)
            for (int x = 1; x < plain.width() - 1; ++x)
                dark += plain.pixel(x, y)[0] < 128 ? 1 : 0;
        EXPECT_GT(dark, 20) << "item " << item;
    }
    // Two pixels into the second row; y = 3 below is the same spot in the first, 1 + 2.
    const int row = 1 + PopupMenuPicture::kItemHeight + 2;
    EXPECT_NE(plain.pixel(2, row)[0], lit.pixel(2, row)[0]);
    EXPECT_EQ(plain.pixel(2, 3)[0], lit.pixel(2, 3)[0]) << "the other row stays as it was";
    // No file is written unless the environment variable names one.
    if (const char* out = std::getenv("CORVANE_MENU_PICTURE")) png::write(out, lit);
}
