// Column and row edges: hovering, dragging and the UWM_TRACE the owner gets on release.
#include <gtest/gtest.h>

#include <windows.h>

#include "ResizeTracker.h"
#include "quormessages.h"
#include "testkit.h"

namespace {

TEST(ResizeTracker, DragAVerticalEdge) {
    testkit::RecorderWindow owner(false);
    ResizeTracker tracker;
    tracker.Reset(owner.hwnd(), 3);
    EXPECT_EQ(tracker.capacity, 16);
    tracker.AddVertical(7, 100, 0, 50);
    tracker.AddHorizontal(0x20003, 0, 300, 80);

    EXPECT_EQ(tracker.OnMouseMove({90, 10}), 0);     // more than 3 px away
    EXPECT_EQ(tracker.OnLButtonDown({90, 10}), 0);
    EXPECT_EQ(tracker.OnMouseMove({102, 10}), 1);    // within 3 px
    EXPECT_EQ(tracker.hovering, 1);
    EXPECT_EQ(tracker.OnLButtonDown({102, 10}), 1);
    EXPECT_EQ(::GetCapture(), owner.hwnd());
    EXPECT_EQ(tracker.OnMouseMove({140, 30}), 1);
    EXPECT_EQ(tracker.dragLine[0], 140);
    EXPECT_EQ(tracker.dragLine[1], 0);
    EXPECT_EQ(tracker.dragLine[3], 50);
    EXPECT_EQ(tracker.OnLButtonUp({150, 30}), 1);
    EXPECT_NE(::GetCapture(), owner.hwnd());
    EXPECT_EQ(tracker.hovering, 0);
    EXPECT_EQ(tracker.dragLine[0], 0);
    ASSERT_TRUE(owner.WaitFor(UWM_TRACE));
    EXPECT_EQ(owner.messages().back().wParam, 7u);
    EXPECT_EQ(owner.messages().back().lParam, 150);
    EXPECT_EQ(tracker.OnLButtonUp({150, 30}), 0);   // no drag any more
}

TEST(ResizeTracker, HorizontalEdgeReportsTheNewY) {
    testkit::RecorderWindow owner(false);
    ResizeTracker tracker;
    tracker.Reset(owner.hwnd(), 16);
    tracker.AddHorizontal(0x20003, 0, 300, 80);
    ASSERT_EQ(tracker.OnMouseMove({150, 82}), 1);
    tracker.OnLButtonDown({150, 82});
    tracker.OnMouseMove({150, 120});
    EXPECT_EQ(tracker.dragLine[1], 120);
    EXPECT_EQ(tracker.dragLine[2], 300);
    tracker.OnLButtonUp({151, 125});
    ASSERT_TRUE(owner.WaitFor(UWM_TRACE));
    EXPECT_EQ(owner.messages().back().wParam, 0x20003u);
    EXPECT_EQ(owner.messages().back().lParam, 125);
}

TEST(ResizeTracker, CapacityBoundsTheHandles) {
    ResizeTracker tracker;
    tracker.Reset(nullptr, 17);
    EXPECT_EQ(tracker.capacity, 32);
    for (int i = 0; i < 40; ++i) tracker.AddVertical(i, 10 * i, 0, 5);
    EXPECT_EQ(tracker.count, 32);                        // the rest are ignored
    EXPECT_EQ(tracker.OnMouseMove({10 * 35, 2}), 0);     // never added
    EXPECT_EQ(tracker.OnMouseMove({10 * 31, 2}), 1);
    tracker.Reset(nullptr, 4);                            // smaller: the array stays
    EXPECT_EQ(tracker.capacity, 32);
    EXPECT_EQ(tracker.count, 0);
    EXPECT_EQ(tracker.OnMouseMove({10 * 31, 2}), 0);
}

// The owner lays out and repaints while the mouse moves (a list's paint resets the tracker and
// adds its handles again): the drag goes on and the release still reports the edge.
TEST(ResizeTracker, DragGoesOnOverAResetThatAddsItsHandleAgain) {
    testkit::RecorderWindow owner(false);
    ResizeTracker tracker;
    tracker.Reset(owner.hwnd(), 16);
    tracker.AddVertical(5, 40, 0, 50);
    tracker.AddVertical(7, 100, 0, 50);
    ASSERT_EQ(tracker.OnMouseMove({101, 10}), 1);
    ASSERT_EQ(tracker.OnLButtonDown({101, 10}), 1);
    tracker.OnMouseMove({120, 10});
    tracker.Reset(owner.hwnd(), 16);   // a paint in the middle of the drag
    EXPECT_EQ(tracker.dragging, 1);
    EXPECT_EQ(tracker.dragLine[0], 0) << "the old line is erased";
    tracker.AddVertical(7, 100, 0, 50);   // the handles come back in another order
    tracker.AddVertical(5, 40, 0, 50);
    EXPECT_EQ(tracker.OnMouseMove({130, 10}), 1);
    EXPECT_EQ(tracker.dragLine[0], 130);
    EXPECT_EQ(tracker.dragLine[3], 50);
    EXPECT_EQ(tracker.OnLButtonUp({135, 10}), 1);
    ASSERT_TRUE(owner.WaitFor(UWM_TRACE));
    EXPECT_EQ(owner.messages().back().wParam, 7u);
    EXPECT_EQ(owner.messages().back().lParam, 135);
    // A drag whose handle does not come back reports nothing on release.
    tracker.Reset(owner.hwnd(), 16);
    tracker.AddVertical(7, 100, 0, 50);
    ASSERT_EQ(tracker.OnMouseMove({100, 10}), 1);
    ASSERT_EQ(tracker.OnLButtonDown({100, 10}), 1);
    tracker.Reset(owner.hwnd(), 16);
    tracker.AddVertical(5, 40, 0, 50);
    owner.Clear();
    EXPECT_EQ(tracker.OnLButtonUp({90, 10}), 1);
    testkit::PumpPending();
    EXPECT_EQ(owner.Count(UWM_TRACE), 0u);
    EXPECT_NE(::GetCapture(), owner.hwnd());
}

}  // namespace
