// Loading the resource image from the Data Flash: the messages of each failure, the early splash
// and the user font that must not outlive the image it came from.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "firmware/config/settings.h"
#include "firmware/core/startup.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/resources/image_loading.h"
#include "firmware/resources/resource_commands.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/image_builder.h"
#include "tests/unit/screen_compare.h"

namespace {

using namespace test_image;

const std::string BAD_HEADER = "!Data Flash header is not valid!  Magic was 0x%04X, not 0xFEEB\r";
const std::string NO_IMAGE = "!No SD Card and failed to load from Data Flash(1)\r\n";

std::string badHeader(unsigned magic) {
    char text[96];
    std::snprintf(text, sizeof text, BAD_HEADER.c_str(), magic);
    return text;
}

// The controller brought up to the step before the load, with `flash` in the Data Flash and, when
// given, settings saved before.
test_rig::RigOptions beforeTheLoad(const std::vector<uint8_t>& flash = {},
                                   std::function<void(EepromRecord&)> settings = {}) {
    return {.through = StartupStep::Panel, .settings = std::move(settings), .flash = flash};
}

ImageBuilder splashImage() {
    ImageBuilder image(3);
    image.macros({{"z"}});
    image.bitmap(1, RECORD_BITMAP, 2, 2, pixels({0xF800, 0x07E0, 0x001F, 0xFFFF}));
    image.font(2, "tiny", storedFont('A', 2, 2, {0x80, 0x40}));
    return image;
}

TEST(ImageLoading, LoadsAndRelocatesTheImage) {
    const std::vector<uint8_t> bytes = splashImage().bytes();
    test_rig::FirmwareRig rig{beforeTheLoad(bytes)};
    EXPECT_EQ(ZQ_Load_ExtMem(), 1);
    EXPECT_EQ(rig.received(), ":loading 0KB bitmap/macro file from data flash\r");
    EXPECT_EQ(std::memcmp(ExtMemBuffer, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(extRelocatedRecords(), 3u);
    EXPECT_NE(ZQ_GetExtBitmap(1), nullptr);
    EXPECT_NE(ZQ_FindFont("tiny"), nullptr);
    EXPECT_EQ(splashShown, 0); // the splash setting is off
}

TEST(ImageLoading, StartUpLoadsTheImageBeforeTheFirstPrompt) {
    test_rig::FirmwareRig rig{{.flash = splashImage().bytes()}};
    EXPECT_EQ(rig.startup, ":loading 0KB bitmap/macro file from data flash\r>\r");
    EXPECT_EQ(extRelocatedRecords(), 3u);
    EXPECT_NE(ZQ_FindFont("tiny"), nullptr);
}

TEST(ImageLoading, FailuresSayWhy) {
    struct Case {
        const char* what;
        void (*spoil)(uint8_t* flash);
        std::string messages;
    } cases[] = {
        {"blank Data Flash", [](uint8_t*) {}, badHeader(0xFFFF) + NO_IMAGE},
        {"another file", [](uint8_t* f) { std::memcpy(f, "PK\3\4", 4); }, badHeader(0x4B50) + NO_IMAGE},
        {"size above the capacity",
         [](uint8_t* f) {
             writeLe16(f, MAGIC);
             writeLe32(f + HEADER_IMAGE_SIZE, ExtMemSize + 1);
         },
         "!Data Flash size is not valid! (11534337)\r" + NO_IMAGE},
        {"a download cut after the magic", [](uint8_t* f) { writeLe16(f, MAGIC); },
         "!Data Flash size is not valid! (-1)\r" + NO_IMAGE},
    };
    test_rig::FirmwareRig rig{beforeTheLoad()};
    sim::BoardStorage& storage = rig.storage();
    for (const Case& c : cases) {
        splashImage().load(); // a good image in RAM before
        std::memset(storage.flash, 0xFF, storage.flashSize);
        c.spoil(storage.flash);
        EXPECT_EQ(ZQ_Load_ExtMem(), 0) << c.what;
        EXPECT_EQ(rig.received(), c.messages) << c.what;
        // Whatever the load left in the buffer, the lookups see no image.
        EXPECT_FALSE(extMemValid()) << c.what;
        EXPECT_EQ(extRecordCount(), 0u) << c.what;
        EXPECT_EQ(ZQ_GetExtBitmap(1), nullptr) << c.what;
        EXPECT_EQ(ZQ_GetMacro(1), nullptr) << c.what;
        EXPECT_EQ(ZQ_FindFont("tiny"), nullptr) << c.what;
        EXPECT_EQ(rig.run(CmdListBitmaps, "ls"), 0u) << c.what;
        EXPECT_EQ(rig.received().rfind("external memory invalid (found ", 0), 0u) << c.what;
    }
}

void splashOne(EepromRecord& r) {
    r.splashOn = MARKER_ON;
    r.SPL = 1;
}

TEST(ImageLoading, SplashBitmapOneIsDrawnWhileLoading) {
    test_rig::FirmwareRig rig{beforeTheLoad(splashImage().bytes(), splashOne)};
    EXPECT_EQ(ZQ_Load_ExtMem(), 1);
    EXPECT_EQ(splashShown, 1);
    EXPECT_TRUE(test_screen::showsAt(0, 0, 2, {0xF800, 0x07E0, 0x001F, 0xFFFF}));
}

TEST(ImageLoading, NoEarlySplashUnlessItIsBitmapOne) {
    ImageBuilder image(3);
    image.macros({});
    image.font(1, "tiny", storedFont('A', 2, 2, {0x80, 0x40}));
    image.bitmap(2, RECORD_BITMAP, 1, 1, pixels({0xF800}));
    test_rig::FirmwareRig rig{beforeTheLoad(image.bytes(), splashOne)};
    EXPECT_EQ(ZQ_Load_ExtMem(), 1);
    EXPECT_EQ(splashShown, 0);
    EXPECT_EQ(test_screen::at(0, 0), 0);
}

// A user font in use when a new image arrives is chosen again from the new image by name, or
// given up for the start-up font; either way no font points into bytes that were replaced.
TEST(ImageLoading, CurrentUserFontFollowsTheNewImage) {
    test_rig::FirmwareRig rig{{.flash = splashImage().bytes()}}; // loaded at start-up
    ASSERT_TRUE(GUIDEMO_SetFont("tiny"));
    ASSERT_EQ(ZQ_Load_ExtMem(), 1);
    EXPECT_STREQ(ZQ_GetCurrentFontName(), "tiny");
    EXPECT_EQ(GUI_GetFont(), &CmdFont);

    ImageBuilder other(2);
    other.macros({});
    other.font(1, "other", storedFont('B', 3, 3, {0x80, 0x40, 0x20}));
    const std::vector<uint8_t> bytes = other.bytes();
    std::memset(rig.storage().flash, 0xFF, 4096);
    std::memcpy(rig.storage().flash, bytes.data(), bytes.size());
    ASSERT_EQ(ZQ_Load_ExtMem(), 1);
    EXPECT_STREQ(ZQ_GetCurrentFontName(), "16");
    EXPECT_NE(GUI_GetFont(), &CmdFont);
}

} // namespace
