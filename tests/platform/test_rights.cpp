// The rights string: "0" refuses, anything else or a missing position allows;
// only "1" grants explicitly; the action's test says its refusal.
#include "platform/Rights.h"
#include "support/PromptFixture.h"

#include <gtest/gtest.h>

TEST(Rights, Table) {
    struct Case {
        const char* rights;
        int pos;
        bool allows, grants;
    };
    const Case cases[] = {
        {"", 1, true, false},                           // empty string: nothing refused
        {"0", 1, false, false},                         // "0" refuses
        {"1", 1, true, true},    {"2", 1, true, false}, // neither "0" nor "1"
        {" ", 1, true, false},   {"10", 1, true, true}, {"10", 2, false, false}, {"10", 3, true, false}, // past the end
        {"01", 0, true, false}, // positions start at 1
        {"01", -1, true, false},
    };
    for (const Case& c : cases) {
        const QString r = QString::fromLatin1(c.rights);
        EXPECT_EQ(Rights::allows(r, c.pos), c.allows) << '"' << c.rights << "\" at " << c.pos;
        EXPECT_EQ(Rights::grantsExplicitly(r, c.pos), c.grants) << '"' << c.rights << "\" at " << c.pos;
    }
}

TEST(Rights, PositionsCountFromOneInAFullString) {
    QString r(100, QLatin1Char('1'));
    r[99] = QLatin1Char('0');
    r[0] = QLatin1Char('0');
    EXPECT_FALSE(Rights::allows(r, 1));
    EXPECT_TRUE(Rights::allows(r, 2));
    EXPECT_TRUE(Rights::allows(r, 99));
    EXPECT_FALSE(Rights::allows(r, 100));
    EXPECT_TRUE(Rights::allows(r, 101));
}

class RightsCheck : public PromptFixture {};

TEST_F(RightsCheck, RefusesWithItsMessageAndGrantsSilently) {
    const QString r = QStringLiteral("10");
    EXPECT_TRUE(Rights::check(r, 1));
    EXPECT_TRUE(Rights::check(r, 3)); // a missing position grants
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    EXPECT_FALSE(Rights::check(r, 2));
}
