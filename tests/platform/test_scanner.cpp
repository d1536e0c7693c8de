// Scanning through SANE, on its test backend: the devices found, the image read at the
// resolution, mode and area asked for, and the failures of a missing device and of reading.
#include "platform/Scanner.h"
#include "support/SaneConfig.h"

#include <gtest/gtest.h>
#include <sane/sane.h>

namespace {

// The image's mean grey, 0 (black) to 255 (white).
int meanGrey(const QImage& image) {
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 sum = 0;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            sum += g.constScanLine(y)[x];
    return int(sum / (qint64(g.width()) * g.height()));
}
} // namespace

TEST(Scanner, FindsTheTestBackendsDevicesOnly) {
    SaneConfig config({QStringLiteral("number_of_devices 2")});
    const std::vector<Scanner::Device> devices = Scanner::devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, QStringLiteral("test:0"));
    EXPECT_EQ(devices[1].name, QStringLiteral("test:1"));
    EXPECT_EQ(devices[0].vendor, QStringLiteral("Noname"));
}

TEST(Scanner, WithoutABackendThereIsNoDevice) {
    SaneConfig config({}, false);
    EXPECT_TRUE(Scanner::devices().empty());
}

// The area is given in pixels at the resolution; the device counts millimetres.
TEST(Scanner, ReadsTheAreaAtTheResolutionInTheModeAskedFor) {
    SaneConfig config({QStringLiteral("test-picture \"Solid white\"")});
    const struct {
        int resolution;
        Scanner::Mode mode;
        Scanner::Area area;
        QSize size;
        QImage::Format format;
    } cases[] = {
        {100, Scanner::Mode::Gray, {0, 70, 450, 400}, {450, 330}, QImage::Format_Grayscale8},
        {50, Scanner::Mode::Gray, {0, 35, 225, 200}, {225, 165}, QImage::Format_Grayscale8},
        {100, Scanner::Mode::Color, {10, 10, 110, 60}, {100, 50}, QImage::Format_RGB888},
        // Line art: one bit per pixel.
        {100, Scanner::Mode::Lineart, {0, 0, 200, 100}, {200, 100}, QImage::Format_Grayscale8},
        // Beyond the device's bed (200 mm, 787 pixels at 100 dpi) the area stops at its edge.
        {100, Scanner::Mode::Gray, {0, 0, 2000, 100}, {787, 100}, QImage::Format_Grayscale8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        Scanner::Settings s;
        s.resolution = c.resolution;
        s.mode = c.mode;
        s.area = c.area;
        const QImage image = Scanner::scan(QStringLiteral("test:0"), s);
        // The device places the area in whole millimetres (4 pixels at 100 dpi).
        EXPECT_NEAR(image.width(), c.size.width(), 4 * c.resolution / 100);
        EXPECT_NEAR(image.height(), c.size.height(), 4 * c.resolution / 100);
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(meanGrey(image), 255);
    }
    config.setTestSettings({QStringLiteral("test-picture \"Solid black\"")});
    EXPECT_EQ(meanGrey(Scanner::scan(QStringLiteral("test:0"), {})), 0);

    // The black and white grid read at one bit per pixel is the grid read in grey.
    config.setTestSettings({QStringLiteral("test-picture \"Grid\"")});
    Scanner::Settings s;
    s.area = Scanner::Area{0, 0, 200, 100};
    const QImage grey = Scanner::scan(QStringLiteral("test:0"), s);
    s.mode = Scanner::Mode::Lineart;
    const QImage lineart = Scanner::scan(QStringLiteral("test:0"), s);
    EXPECT_GT(meanGrey(grey), 50);
    EXPECT_LT(meanGrey(grey), 205);
    EXPECT_EQ(lineart, grey);
}

TEST(Scanner, FailuresCarrySanesStatus) {
    SaneConfig config({QStringLiteral("read-status-code \"SANE_STATUS_IO_ERROR\"")});
    const struct {
        const char* device;
        SANE_Status status;
    } cases[] = {{"test:0", SANE_STATUS_IO_ERROR}, {"nosuch:0", SANE_STATUS_INVAL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        try {
            Scanner::scan(QString::fromLatin1(c.device), {});
            ADD_FAILURE() << "no error";
        } catch (const Scanner::Error& e) {
            EXPECT_EQ(e.status(), int(c.status));
            EXPECT_EQ(e.text(), QString::fromUtf8(sane_strstatus(c.status)));
        }
    }
}
