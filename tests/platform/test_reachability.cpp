// The connection test's forcing setting.
#include "platform/Reachability.h"

#include <gtest/gtest.h>

// Checks that a forced setting, kept between calls, overrides the system's answer until it is
// cleared, and that its text form parses to on, off or unset.
TEST(Reachability, ForcedSettingOverridesTheSystem) {
    const bool system = Reachability::systemConnected();
    Reachability::setForced(true);
    EXPECT_TRUE(Reachability::isConnected());
    Reachability::setForced(false);
    EXPECT_FALSE(Reachability::isConnected());
    Reachability::setForced(std::nullopt);
    EXPECT_EQ(Reachability::isConnected(), system);
    EXPECT_FALSE(Reachability::forced().has_value());
}

TEST(Reachability, ParsesTheForcingText) {
    // Blanks around "1" and the case of "TRUE" do not matter; an empty or unknown text leaves the
    // setting unset.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"是", true}, {" 1 ", true},    {"TRUE", true}, {"on", true},       {"否", false},
        {"0", false}, {"False", false}, {"off", false}, {"", std::nullopt}, {"自动", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Reachability::parseForced(QString::fromUtf8(text)), expected) << text;
}
