#pragma once
// Installs a ScriptedPrompt for each test and fails the test on any prompt the
// script did not expect, or on script steps left unused.
#include "platform/Clock.h"
#include "platform/ScriptedPrompt.h"

#include <gtest/gtest.h>

class PromptFixture : public ::testing::Test {
protected:
    void SetUp() override { m_previous = Prompt::install(&prompt); }
    void TearDown() override {
        Prompt::install(m_previous);
        Clock::reset();
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join("\n").toStdString();
        EXPECT_EQ(prompt.remaining(), 0) << "scripted prompt steps left unused";
    }
    ScriptedPrompt prompt;

private:
    Prompt* m_previous = nullptr;
};
