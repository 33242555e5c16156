// Timer scripts drive modal loops step by step: a step that opens a message box is answered by
// the next step from inside the box's own loop, and a script that ends early runs nothing more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit.h"

namespace {

TEST(TimerScript, NextStepAnswersTheBoxThatTheLastOneOpened) {
    std::vector<std::string> log;
    int boxResult = 0;
    std::wstring text;
    bool insideBox = false;
    testkit::TimerScript script({
        [&] {
            log.push_back("open");
            insideBox = true;
            boxResult = ::MessageBoxW(nullptr, L"请输入一个整数。", L"testkit", MB_OK);
            insideBox = false;
            log.push_back("closed");
        },
        [&] {
            log.push_back(insideBox ? "answer inside" : "answer outside");
            HWND box = testkit::FindThreadDialog(::GetCurrentThreadId());
            if (box) text = testkit::DialogStaticTexts(box);
            if (box) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        },
        [&] { log.push_back("last"); },
    });
    ASSERT_TRUE(testkit::PumpUntil([&] { return log.size() == 4; }));
    EXPECT_EQ(log, (std::vector<std::string>{"open", "answer inside", "closed", "last"}));
    EXPECT_EQ(boxResult, IDOK);
    EXPECT_EQ(text, L"请输入一个整数。");
    EXPECT_EQ(script.started(), 3u);
}

TEST(TimerScript, EndedScriptRunsNoMoreStepsWhileAnotherGoesOn) {
    int firstRan = 0, secondRan = 0;
    auto first = std::make_unique<testkit::TimerScript>(testkit::TimerScript::Step([&] { ++firstRan; }));
    testkit::TimerScript second({[&] { ++secondRan; }, [&] { ++secondRan; }});
    first.reset();
    ASSERT_TRUE(testkit::PumpUntil([&] { return secondRan == 2; }));
    EXPECT_EQ(firstRan, 0);
}

}  // namespace
