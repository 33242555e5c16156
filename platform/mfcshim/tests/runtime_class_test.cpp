/*
 * Checks run-time class information on small classes that differ in what they declare: CShape can
 * only be identified, while CCircle and CPaneWnd can also be created through their CRuntimeClass.
 * The tests create objects, walk the base chain and provoke failing creations. The throw flag is
 * shared by all CPaneWnd objects, so the test that sets it clears it again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "CWnd.h"

namespace {

class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    int radius = 3;
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

class CPaneWnd : public CWnd {
    DECLARE_DYNCREATE(CPaneWnd)
public:
    // Static because CreateObject takes no arguments: the test has no other way to reach the
    // constructor.
    static bool throwOnConstruction;
    CPaneWnd() {
        if (throwOnConstruction) throw std::runtime_error("no");
    }
};
bool CPaneWnd::throwOnConstruction = false;
IMPLEMENT_DYNCREATE(CPaneWnd, CWnd)

TEST(RuntimeClass, CreateObjectMakesTheDerivedClass) {
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CCircle)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CCircle));
    // The 3 comes from the member initializer, so it shows that CCircle's constructor really ran.
    EXPECT_EQ(static_cast<CCircle*>(made.get())->radius, 3);
    EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CCircle");

    std::unique_ptr<CObject> pane(RUNTIME_CLASS(CPaneWnd)->CreateObject());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsKindOf(RUNTIME_CLASS(CWnd)));
}

TEST(RuntimeClass, IsKindOfFollowsTheBaseChain) {
    CCircle circle;
    struct Case {
        CRuntimeClass* cls;
        bool kind;
    } cases[] = {
        {RUNTIME_CLASS(CCircle), true}, {RUNTIME_CLASS(CShape), true}, {RUNTIME_CLASS(CObject), true},
        {RUNTIME_CLASS(CWnd), false},   {RUNTIME_CLASS(CCmdTarget), false},
    };
    for (const Case& c : cases) EXPECT_EQ(circle.IsKindOf(c.cls) != FALSE, c.kind) << c.cls->m_lpszClassName;
    EXPECT_TRUE(RUNTIME_CLASS(CPaneWnd)->IsDerivedFrom(RUNTIME_CLASS(CCmdTarget)));
    // A null base must not count as a match with the end of the chain.
    EXPECT_FALSE(RUNTIME_CLASS(CWnd)->IsDerivedFrom(nullptr));
}

TEST(RuntimeClass, CreationFailuresAreReportedNotThrown) {
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr) << "not dynamically creatable";
    CPaneWnd::throwOnConstruction = true;
    EXPECT_EQ(RUNTIME_CLASS(CPaneWnd)->CreateObject(), nullptr) << "a throwing constructor gives null";
    CPaneWnd::throwOnConstruction = false;
}

}  // namespace
