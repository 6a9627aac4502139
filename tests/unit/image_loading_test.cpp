// Loading the resource image from the Data Flash: the messages of each failure, the early splash
// and the user font that must not outlive the image it came from.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "firmware/board/interrupt.h"
#include "firmware/board/lcd_driver.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/core/startup.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/gui/context.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/resources/image_loading.h"
#include "firmware/resources/resource_commands.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/storage/serial_flash.h"
#include "sim/board/board.h"
#include "tests/unit/host_capture.h"
#include "tests/unit/image_builder.h"

namespace {

using namespace test_image;

const std::string BAD_HEADER = "!Data Flash header is not valid!  Magic was 0x%04X, not 0xFEEB\r";
const std::string NO_IMAGE = "!No SD Card and failed to load from Data Flash(1)\r\n";

class ImageLoadingTest : public ::testing::Test {
  protected:
    sim::BoardStorage storage{};
    std::unique_ptr<sim::Board> board;
    std::unique_ptr<test_host::Port0Capture> host;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim::openBoardStorage({"", true, 0x16}, storage, error)) << error;
        board = std::make_unique<sim::Board>(sim::Board::Options{0, irq_handler, storage});
        host = std::make_unique<test_host::Port0Capture>(*board);
        std::memset(&eepromData, 0xFF, sizeof eepromData);
        fillSettingsDefaults(eepromData);
        interrupt_init();
        ZQ_TimerInit();
        ZQ_COM_Init0();
        InitSerialFlash();
        ZQ_SerialFlash_Identify();
        guiResetContext();
        startupDrawingState();
        GUIDEMO_SetFont("16");
        std::memset(ExtMemBuffer, 0, 64);
        std::memset(vram, 0, LCD_PIXELS * sizeof vram[0]);
        splashShown = 0;
    }
    void TearDown() override {
        board.reset();
        sim::closeBoardStorage(storage);
    }

    void flash(const std::vector<uint8_t>& bytes) { std::memcpy(storage.flash, bytes.data(), bytes.size()); }
    std::string received() { return host->received(); }
    static std::string badHeader(unsigned magic) {
        char text[96];
        std::snprintf(text, sizeof text, BAD_HEADER.c_str(), magic);
        return text;
    }
};

ImageBuilder splashImage() {
    ImageBuilder image(3);
    image.macros({{"z"}});
    image.bitmap(1, RECORD_BITMAP, 2, 2, pixels({0xF800, 0x07E0, 0x001F, 0xFFFF}));
    image.font(2, "tiny", storedFont('A', 2, 2, {0x80, 0x40}));
    return image;
}

TEST_F(ImageLoadingTest, LoadsAndRelocatesTheImage) {
    const std::vector<uint8_t> bytes = splashImage().bytes();
    flash(bytes);
    EXPECT_EQ(ZQ_Load_ExtMem(), 1);
    EXPECT_EQ(received(), ":loading 0KB bitmap/macro file from data flash\r");
    EXPECT_EQ(std::memcmp(ExtMemBuffer, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(extRelocatedRecords(), 3u);
    EXPECT_NE(ZQ_GetExtBitmap(1), nullptr);
    EXPECT_NE(ZQ_FindFont("tiny"), nullptr);
    EXPECT_EQ(splashShown, 0); // the splash setting is off
}

TEST_F(ImageLoadingTest, FailuresSayWhy) {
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
    for (const Case& c : cases) {
        splashImage().load(); // a good image in RAM before
        std::memset(storage.flash, 0xFF, storage.flashSize);
        c.spoil(storage.flash);
        EXPECT_EQ(ZQ_Load_ExtMem(), 0) << c.what;
        EXPECT_EQ(received(), c.messages) << c.what;
        // Whatever the load left in the buffer, the lookups see no image.
        EXPECT_FALSE(extMemValid()) << c.what;
        EXPECT_EQ(extRecordCount(), 0u) << c.what;
        EXPECT_EQ(ZQ_GetExtBitmap(1), nullptr) << c.what;
        EXPECT_EQ(ZQ_GetMacro(1), nullptr) << c.what;
        EXPECT_EQ(ZQ_FindFont("tiny"), nullptr) << c.what;
        EXPECT_EQ(test_host::runHandler(CmdListBitmaps, "ls"), 0u) << c.what;
        EXPECT_EQ(received().rfind("external memory invalid (found ", 0), 0u) << c.what;
    }
}

TEST_F(ImageLoadingTest, SplashBitmapOneIsDrawnWhileLoading) {
    flash(splashImage().bytes());
    eepromData.splashOn = MARKER_ON;
    eepromData.SPL = 1;
    EXPECT_EQ(ZQ_Load_ExtMem(), 1);
    EXPECT_EQ(splashShown, 1);
    EXPECT_EQ(vram[0], 0xF800);
    EXPECT_EQ(vram[1], 0x07E0);
    EXPECT_EQ(vram[LCD_WIDTH], 0x001F);
    EXPECT_EQ(vram[LCD_WIDTH + 1], 0xFFFF);
}

TEST_F(ImageLoadingTest, NoEarlySplashUnlessItIsBitmapOne) {
    ImageBuilder image(3);
    image.macros({});
    image.font(1, "tiny", storedFont('A', 2, 2, {0x80, 0x40}));
    image.bitmap(2, RECORD_BITMAP, 1, 1, pixels({0xF800}));
    flash(image.bytes());
    eepromData.splashOn = MARKER_ON;
    eepromData.SPL = 1;
    EXPECT_EQ(ZQ_Load_ExtMem(), 1);
    EXPECT_EQ(splashShown, 0);
    EXPECT_EQ(vram[0], 0);
}

// A user font in use when a new image arrives is chosen again from the new image by name, or
// given up for the start-up font; either way no font points into bytes that were replaced.
TEST_F(ImageLoadingTest, CurrentUserFontFollowsTheNewImage) {
    flash(splashImage().bytes());
    ASSERT_EQ(ZQ_Load_ExtMem(), 1);
    ASSERT_TRUE(GUIDEMO_SetFont("tiny"));
    ASSERT_EQ(ZQ_Load_ExtMem(), 1);
    EXPECT_STREQ(ZQ_GetCurrentFontName(), "tiny");
    EXPECT_EQ(GUI_GetFont(), &CmdFont);

    ImageBuilder other(2);
    other.macros({});
    other.font(1, "other", storedFont('B', 3, 3, {0x80, 0x40, 0x20}));
    std::memset(storage.flash, 0xFF, 4096);
    flash(other.bytes());
    ASSERT_EQ(ZQ_Load_ExtMem(), 1);
    EXPECT_STREQ(ZQ_GetCurrentFontName(), "16");
    EXPECT_NE(GUI_GetFont(), &CmdFont);
    received();
}

} // namespace
